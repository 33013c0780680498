// The records of the shear verification: the shear data (packet 4102 while a verification runs,
// its first 296 bytes kept with the document as packet 4101), the shear actions (packet 4012) and
// their results (packet 6301, not saved). Byte-exact: packed, little-endian, lengths in metres,
// forces in newtons, stresses in pascals, temperatures in kelvin.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kBoxShearData = 4101;     // saved: the entered part
inline constexpr int32_t kBoxShearWork = 4102;     // the whole record during a verification
inline constexpr int32_t kBoxShearActions = 4012;  // saved
inline constexpr int32_t kBoxShearResults = 6301;  // not saved
inline constexpr int32_t kShearDataSaved = 296;
inline constexpr int32_t kMaxShearActions = 60;
inline constexpr int32_t kShearLegs = 4;

#pragma pack(push, 1)
// One leg of the stirrups.
struct BraccioStaffa {
    int32_t Presente;
    double Diametro;
    double Passo;
    double X;
    double Y;
    double Inclinazione;
};

struct DatiTaglio {
    double Fck, Fcd, Fctd, Cs, V, Fyk, Fyd;
    double Ha1, Ha2, He1, He2;
    double DNegT, DPosT, ZNegT, ZPosT;
    BraccioStaffa Bracci[kShearLegs];
    int32_t ConCavi;
    int32_t unused;
    double YMin, YMax;
    double Ac, Bw, DNeg, DPos, ZNeg, ZPos, Ast;
    double Als, Ali, YAls, YAli;
    double Aps, Api, YAps, YApi, Npd;
    double AcT, BwT, YBwT;
    double AstT[kShearLegs];
    double YAstT[kShearLegs];
    double TAstT[kShearLegs];
    double AlsT, AliT, YAlsT, YAliT;
    double ApsT, ApiT, YApsT, YApiT, NpdT;
};

// A row of packet 4012: the three actions, then room the rows keep for a label.
struct AzioneTaglio {
    double NEd; // positive in tension
    double MEd; // positive when it stretches the fibres at greater y
    double VEd;
    double reserved[16];
};

// A row of packet 6301, for the action row of the same number.
struct RisultatoTaglio {
    double VRdMax;
    double VRds;
    double VRd;
    double Rapporto;
    double SigmaCp;
    double AlfaC;
    double CotTeta;
};
#pragma pack(pop)

static_assert(sizeof(BraccioStaffa) == 44);
static_assert(sizeof(DatiTaglio) == 640 && offsetof(DatiTaglio, Bracci) == 120 &&
              offsetof(DatiTaglio, ConCavi) == 296 && offsetof(DatiTaglio, YMin) == 304 &&
              offsetof(DatiTaglio, Ac) == 320 && offsetof(DatiTaglio, Ast) == 368 &&
              offsetof(DatiTaglio, Npd) == 440 && offsetof(DatiTaglio, AstT) == 472 &&
              offsetof(DatiTaglio, YAstT) == 504 && offsetof(DatiTaglio, TAstT) == 536 &&
              offsetof(DatiTaglio, AlsT) == 568 && offsetof(DatiTaglio, NpdT) == 632);
static_assert(offsetof(DatiTaglio, Ha1) % 8 == 0 && offsetof(DatiTaglio, YMin) % 8 == 0,
              "the exchanges reach these fields through pointers into a record aligned as a double");
static_assert(sizeof(AzioneTaglio) == 152 && sizeof(RisultatoTaglio) == 56);

// The places of the shear globals in RecordDOC::shearParameters: cot θ of the struts (0: computed)
// and the web's inclination from the vertical (radians).
inline constexpr int32_t kShearCotTeta = 0;
inline constexpr int32_t kShearAngoloAnima = 1;

// The working values of a verification (not kept with the document): 1 while the warning about
// stirrups outside the concrete may still be shown, and the effective depths at temperature found
// by the last CorrentiVTAG.
struct ShearWork {
    int32_t avvisoStaffe = 0;
    double dTempMyNeg = 0;
    double dTempMyPos = 0;
};
ShearWork& ShearWorkValues();
