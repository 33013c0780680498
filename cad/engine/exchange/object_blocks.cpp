// The native object blocks of exchange files: head, simple objects, width rows, value lists and
// the dispatch by type. The list objects are in object_blocks_lists.cpp, the fill in
// fill_blocks.cpp.
#include "cad/engine/exchange/object_blocks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/object_block_reading.h"
#include "cad/engine/exchange/object_block_values.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/rotation.h"

using namespace gif_valori;

namespace {

// A real field of a simple object and the check its row makes.
enum Controllo : uint8_t { kNessuno, kPositivo, kNonNegativo, kResto, kNormalizza };
// Offsets are bytes from the start of the fixed part. The frame takes the first 96 bytes, so the
// fields of the simple objects begin at 96.
struct CampoReale {
    const char* chiave;
    int32_t off;
    Controllo controllo;
};

// One row of the table that drives both LeggiSemplice and ScriviSemplice, so the keys and offsets
// of a type cannot differ between reading and writing. numReali says how many of the four places
// in reali are in use.
struct Semplice {
    int32_t tipo;
    const char* parola;
    CampoReale reali[4];
    int32_t numReali;
    int32_t punti; // member rows after "PT"
};

// The order of the reals is the order in which they are written; the reader takes them in any
// order. A type added here also needs its keyword in kParole, which is where a keyword is turned
// into a type. With more than four reals the array in Semplice must grow too.
constexpr Semplice kSemplici[] = {
    {kTipoPunto, "POINT", {{"ms", 96, kPositivo}}, 1, 0},
    {kTipoRetta, "LINE", {}, 0, 1},
    {kTipoQSpline, "QSPLINE", {}, 0, 2},
    {kTipoCSpline, "CSPLINE", {}, 0, 3},
    {kTipoArcoCerchio,
     "CIRCLEARC",
     {{"rc", 96, kNonNegativo}, {"an", 104, kResto}, {"da", 112, kNormalizza}},
     3,
     0},
    {kTipoArcoEllisse,
     "ELLIPSEARC",
     {{"rx", 96, kNonNegativo}, {"ry", 104, kNonNegativo}, {"an", 112, kResto}, {"da", 120, kNormalizza}},
     4,
     0},
    {kTipoRettangolo, "RECTANGLE", {{"bx", 96, kNonNegativo}, {"by", 104, kNonNegativo}}, 2, 0},
    {kTipoCerchio, "CIRCLE", {{"rc", 96, kNonNegativo}}, 1, 0},
    {kTipoEllisse, "ELLIPSE", {{"rx", 96, kNonNegativo}, {"ry", 104, kNonNegativo}}, 2, 0},
    {kTipoPoligono, "POLYGON", {{"rc", 96, kNonNegativo}}, 1, 0},
};
constexpr int32_t kOffPoligonoLatiGIF = kOffPoligonoLati;

// A null result means that the type has its own reader and writer. Both dispatch functions ask
// here first, so their switches list just the remaining types.
const Semplice* SempliceDelTipo(int32_t tipo) {
    for (const Semplice& s : kSemplici)
        if (s.tipo == tipo) return &s;
    return nullptr;
}

struct Parola {
    int32_t tipo;
    const char* parola;
};
constexpr Parola kParole[] = {
    {kTipoPunto, "POINT"},           {kTipoRetta, "LINE"},
    {kTipoQSpline, "QSPLINE"},       {kTipoCSpline, "CSPLINE"},
    {kTipoArcoCerchio, "CIRCLEARC"}, {kTipoArcoEllisse, "ELLIPSEARC"},
    {kTipoRettangolo, "RECTANGLE"},  {kTipoCerchio, "CIRCLE"},
    {kTipoEllisse, "ELLIPSE"},       {kTipoPoligono, "POLYGON"},
    {kTipoPolilinea, "POLYLINE"},    {kTipoQuota, "DIMENSION"},
    {kTipoRiempimento, "FILL"},      {kTipoScritta, "RTEXT"},
    {kTipoTesto, "TTEXT"},           {kTipoModulo, "OBJ_MODULE"},
    {kTipoSuperficie, "SURFACE"},    {kTipoPrisma, "PRISMA"},
    {kTipoCilindro, "CILINDRO"},
};

// Reals written with a sign, as the width rows carry them.
std::string RealeConSegno(double v) {
    return RealTextGIF(v, true);
}

// Expands the determinant from the nine values in storage order. A rotation gives 1 and a rotation
// with one column negated gives -1, so the sign alone tells a reflection.
double Determinante(const MatriceRotazione& M) {
    const double* m = M.m;
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
           m[6] * (m[1] * m[5] - m[4] * m[2]);
}

} // namespace

std::string_view ParolaChiaveOggettoGIF(int32_t tipo) {
    for (const Parola& p : kParole)
        if (p.tipo == tipo) return p.parola;
    return {};
}

// Trailing spaces are cut and the rest must match exactly, case included: "LINE  " gives
// kTipoRetta, "line" gives 0. Text after the word also gives 0, so the caller passes the bare
// keyword.
int32_t TipoDaParolaChiaveGIF(std::string_view keyword) {
    while (!keyword.empty() && keyword.back() == ' ')
        keyword.remove_suffix(1);
    for (const Parola& p : kParole)
        if (keyword == p.parola) return p.tipo;
    return 0;
}

// The answer is inverted against a usual bool: 0 is yes. The || binds before the ?:, so either
// condition gives 0.
void TestContornoFill(int32_t tipo, int32_t& result) {
    // A text's outline bounds a fill too, here.
    result = TipoBordoRiempimento(tipo) || tipo == kTipoScritta ? 0 : 1;
}

// ---- frame, head and reflection -----------------------------------------------------------------

int32_t ImportaGIF_ElemHead(std::string_view value, uint8_t* frame) {
    // Fields 1 to 5 end at the next comma, field 6 is the rest: a seventh field fails it. The
    // frame changes only when all six are reals.
    double f[6] = {};
    if (ImportaGIF_ListaReali(value, f, 6) != 0) return 1;
    Wr(frame, 0, f[0]);
    Wr(frame, 8, f[1]);
    Wr(frame, 16, f[2]);
    MatriceRotazione M;
    // Three angles can build nothing but a rotation, which is why a reflected frame has to go
    // through RaddrizzaRiflessione before it is written.
    MatRotazZYX(M, f[3], f[4], f[5]);
    std::memcpy(frame + kOffMatrice, M.m, sizeof M.m);
    return 0;
}

// Turns the matrix back into the three angles that ImportaGIF_ElemHead reads. When all six values
// are 0 no "sr" row is written, and the reader then keeps the starting matrix set by AllocaFissa.
void EsportaGIF_ElemHead(ContestoGIF& ctx, const uint8_t* frame) {
    MatriceRotazione M;
    std::memcpy(M.m, frame + kOffMatrice, sizeof M.m);
    double v[6] = {Rd(frame, 0), Rd(frame, 8), Rd(frame, 16), 0, 0, 0};
    MatRotazToAngoli(M, v[3], v[4], v[5]);
    // Absolute values keep opposite signs from cancelling: an origin of 5, -5, 0 sums to 10 and
    // its row is written, where a plain sum would give 0 and lose it.
    double sum = 0;
    for (double x : v)
        sum += std::fabs(x);
    if (sum != 0) SaveGIFReals(ctx, "sr", v, 6);
}

// Writes the opening "<>" row, the keyword cut to 80 characters, and the common rows. HM and HO
// come from the context and not from the object, so the caller must set both for this object
// before its writer runs.
void EsportaGIF_ObjectHead(ContestoGIF& ctx, const OggettoEspanso& oggetto, std::string_view keyword) {
    SaveGIFKey(ctx, "<>");
    SaveGIFText(ctx, keyword.substr(0, 80));
    SaveGIFInt(ctx, "HM", ctx.HM);
    SaveGIFInt(ctx, "HO", ctx.HO);
    SaveGIFInt(ctx, "LY", oggetto.layer);
    EsportaGIF_ElemHead(ctx, oggetto.fissa);
}

// Numbers are stored before their range is checked, so after a result of 1 the context or the
// object may hold the refused value and must not be used. handled starts true and is cleared at
// the end, when no head key matched.
int32_t ImportaGIF_ObjectHead(ContestoGIF& ctx, OggettoEspanso& oggetto, bool& handled) {
    const std::string_view key = Chiave(ctx);
    const std::string_view value = Valore(ctx);
    handled = true;
    int32_t n = 0;
    if (key == "HM") {
        if (!Intero(value, n)) return 1;
        ctx.HM = n;
        return n <= 0 ? 1 : 0;
    }
    if (key == "HO") {
        if (!Intero(value, n)) return 1;
        ctx.HO = n;
        return n < 0 ? 1 : 0;
    }
    if (key == "LY") {
        if (!Intero(value, n)) return 1;
        oggetto.layer = n;
        // Layers from -127 to 127 are accepted: 127 passes, 128 is refused.
        return (n > 127 || n < -127) ? 1 : 0;
    }
    if (key == "sr") return ImportaGIF_ElemHead(value, oggetto.fissa);
    handled = false;
    return 0;
}

namespace {

// offPunto is the offset of the point's x; its z lies two doubles, 16 bytes, further on.
void NegaZ(uint8_t* p, int32_t offPunto) {
    Wr(p, offPunto + 16, -Rd(p, offPunto + 16));
}

// Negates the z of every point of a polyline element list (all headers, then all bodies).
void NegaZElementi(uint8_t* lista, int32_t count) {
    // The bodies start behind the whole header table. With two elements of 24 and 48 bytes the
    // bodies lie at 2 * kDimTestaElementoPL and 24 bytes after that.
    int32_t body = count * kDimTestaElementoPL;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t size = RdI(lista, i * kDimTestaElementoPL + 4);
        // Steps over whole points of three doubles. A size of 48 gives k 0 and 24; a remainder
        // shorter than 24 bytes is left alone.
        for (int32_t k = 0; k + 24 <= size; k += 24)
            NegaZ(lista, body + k);
        body += size;
    }
}

} // namespace

// Turns a reflected frame into a rotation: z column negated, the points' local z negated. The
// caller has checked the frame. For a fill boundary record this is the whole change.
void RaddrizzaFrame(uint8_t* frame) {
    // The z column is the last three doubles of the matrix, 48 bytes in. Negating one column
    // changes the sign of the determinant, so a reflection becomes a rotation and a second call
    // would undo the first.
    for (int32_t r = 0; r < 3; ++r)
        Wr(frame, kOffMatrice + 48 + 8 * r, -Rd(frame, kOffMatrice + 48 + 8 * r));
}

// Copies the matrix out of the byte record before using it as doubles. A determinant of exactly 0
// does not count as reflected, so such a frame is left as it is.
bool FrameRiflesso(const uint8_t* frame) {
    MatriceRotazione M;
    std::memcpy(M.m, frame + kOffMatrice, sizeof M.m);
    return Determinante(M) < 0;
}

// Works on a boundary record held in one piece, where a polyline's element list follows its fixed
// part directly; in a full object that list is in variabile. The frame test comes first, as
// negating the points of a proper frame would move them.
void RaddrizzaRecordCurva(int32_t tipo, uint8_t* record, int32_t size) {
    if (!FrameRiflesso(record)) return;
    RaddrizzaFrame(record);
    switch (tipo) {
    case kTipoQSpline:
        NegaZ(record, 96);
        NegaZ(record, 120);
        break;
    case kTipoCSpline:
        NegaZ(record, 96);
        NegaZ(record, 120);
        NegaZ(record, 144);
        break;
    case kTipoPolilinea: {
        const int32_t count = RdI(record, kOffPolilineaNumElementi);
        // Entered just when the record has room for the whole header table, because the element
        // sizes are read from there.
        if (count > 0 && size >= kDimFissaPolilineaBordo + count * kDimTestaElementoPL)
            NegaZElementi(record + kDimFissaPolilineaBordo, count);
        break;
    }
    default:
        break;
    }
}

void RaddrizzaRiflessione(OggettoEspanso& o) {
    uint8_t* p = o.fissa;
    if (!p) return;
    if (o.tipo == kTipoRiempimento) {
        // The boundary records carry their own absolute frames.
        const int32_t n = NumeroElementiLista(o);
        // Runs before the fill's own frame is tested, as a boundary can be reflected when the fill
        // is not and the return below would pass it over. Elements count from 1; the head holds
        // the record's type at 0 and its size at 4.
        for (int32_t i = 1; i <= n; ++i) {
            uint8_t* head = nullptr;
            uint8_t* body = nullptr;
            if (ElementoLista(o, i, head, body)) RaddrizzaRecordCurva(RdI(head, 0), body, RdI(head, 4));
        }
    }
    if (!FrameRiflesso(p)) return;
    // Keeps the z axis as it was, because RaddrizzaFrame negates it in place and the solids below
    // move their base along the old direction.
    const double z[3] = {Rd(p, kOffMatrice + 48), Rd(p, kOffMatrice + 56), Rd(p, kOffMatrice + 64)};
    RaddrizzaFrame(p);
    switch (o.tipo) {
    case kTipoRetta:
        NegaZ(p, 96);
        break;
    case kTipoQSpline:
    case kTipoCSpline:
        NegaZ(p, 96);
        NegaZ(p, 120);
        if (o.tipo == kTipoCSpline) NegaZ(p, 144);
        break;
    case kTipoPolilinea: {
        const int32_t count = RdI(p, kOffPolilineaNumElementi);
        if (count > 0 && o.variabile && o.dimVariabile >= count * kDimTestaElementoPL)
            NegaZElementi(o.variabile, count);
        break;
    }
    case kTipoSuperficie: {
        const int32_t v = RdI(p, kOffSuperficieNumVertici);
        // Takes points of 24 bytes and stops at the last one that fits in dimVariabile, whatever
        // the stored vertex count says.
        for (int32_t i = 0; i < v && 24 * (i + 1) <= o.dimVariabile; ++i)
            NegaZ(o.variabile, 24 * i);
        break;
    }
    case kTipoModulo: {
        // The placement negates the z column of a mirrored instance itself.
        int32_t mode = 0;
        ModoOggetto(o, mode, 1);
        // Exclusive or and not a plain set: an instance that was already mirrored must lose the
        // bit, since its z column has just changed sign.
        ModoOggetto(o, mode ^= kModoSpecchiato, 2);
        break;
    }
    case kTipoPrisma:
    case kTipoCilindro: {
        // The solid stood on the reflected z side: its base moves to the far face.
        const double h = Rd(p, o.tipo == kTipoPrisma ? 112 : 104);
        for (int32_t r = 0; r < 3; ++r)
            Wr(p, 8 * r, Rd(p, 8 * r) + h * z[r]);
        break;
    }
    default:
        break;
    }
}

// ---- value lists ------------------------------------------------------------------------------------

namespace {

// Splits text into n fields (the first n − 1 end at the next comma, the last is the rest); a
// missing comma leaves the following fields empty. Each field goes to put(i, field).
template <class F> bool Dividi(std::string_view text, int32_t n, F&& put) {
    for (int32_t i = 0; i < n; ++i) {
        std::string_view field;
        if (i < n - 1) {
            const size_t c = text.find(',');
            if (c == std::string_view::npos) {
                field = {};
            } else {
                field = text.substr(0, c);
                text.remove_prefix(c + 1);
            }
        } else {
            field = text;
        }
        // Reading stops at the first field that put refuses; the fields before it have already
        // been delivered. For n 3 the text "4,,7" is delivered as "4", an empty field and "7".
        if (!put(i, field)) return false;
    }
    return true;
}

} // namespace

int32_t ImportaGIF_RigaInteri(ContestoGIF& ctx, int32_t* values, int32_t n) {
    // A list of no values has no row, so none is taken and the next row stays for the caller.
    if (n <= 0) return 0;
    if (TakeRowGIF(ctx) == 0) return 1;
    const std::string_view row = RigaGIF(ctx);
    if (n > 1 && row.find(',') == std::string_view::npos) return 1;
    return Dividi(row, n,
                  [&](int32_t i, std::string_view f) {
                      // Set before the test so that an empty field counts as 0: "4,,7" gives 4, 0,
                      // 7. A field that is not an integer refuses the row, with the earlier values
                      // already stored.
                      values[i] = 0;
                      return f.empty() || Intero(f, values[i]);
                  })
               ? 0
               : 1;
}

// ---- width rows ------------------------------------------------------------------------------------

void EsportaGIF_SPRows(ContestoGIF& ctx, const OggettoEspanso& oggetto) {
    // numReali counts single reals, two for an element. The number in the row is the element's
    // place from 1, so a pair of zeros can be left out: with the pairs 0, 0 and 1, 2 just the row
    // for element 2 is written.
    const int32_t n = oggetto.numReali / 2;
    for (int32_t i = 1; i <= n && oggetto.reali; ++i) {
        const double a = oggetto.reali[2 * i - 2];
        const double b = oggetto.reali[2 * i - 1];
        if (a == 0 && b == 0) continue;
        SaveGIFText(ctx, "SP " + std::to_string(i) + "," + RealeConSegno(a) + "," + RealeConSegno(b));
    }
}

// The value needs two commas: "3,1.5,0" gives element 3, a 1.5 and b 0. Negative widths are
// refused. The element number is not checked against a list here, as the list may still be
// growing.
int32_t ImportaGIF_SPRowPL(std::string_view value, double& a, double& b, int32_t& element) {
    const size_t c1 = value.find(',');
    if (c1 == std::string_view::npos) return 1;
    const size_t c2 = value.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return 1;
    if (!Intero(value.substr(0, c1), element)) return 1;
    if (!Reale(value.substr(c1 + 1, c2 - c1 - 1), a) || !Reale(value.substr(c2 + 1), b)) return 1;
    return (a < 0 || b < 0) ? 1 : 0;
}

// ---- the shared reading loop -----------------------------------------------------------------------

void AllocaFissa(OggettoEspanso& o, int32_t tipo) {
    // Must run before LeggiRigheOggetto, which picks the layout by o.tipo and writes into o.fissa.
    // SizeStOggetto adjusts the starting size to the type.
    int32_t size = kDimFissaIniziale;
    SizeStOggetto(size, tipo);
    Reallocate(o.fissa, size);
    o.dimFissa = size;
    o.tipo = tipo;
    // The frame needs a valid matrix from the start because the "sr" row may be absent.
    MatriceRotazione I;
    MatRotazN(I, 1);
    std::memcpy(o.fissa + kOffMatrice, I.m, sizeof I.m);
}

// dimReali is the allocated size in bytes and never below kDimBloccoIniziale, while numReali is
// the count in use. The values are not set here; both callers fill them right after.
void ImpostaLarghezze(OggettoEspanso& o, int32_t reals) {
    const int32_t bytes = std::max(kDimBloccoIniziale, reals * kDimReale);
    Reallocate(o.reali, bytes);
    o.dimReali = bytes;
    o.numReali = reals;
}

// The place in the list is the slot number that StileOggettoGIF and SubStileGIF switch on, so the
// order must not change: "HC" is 0, "HP" is 5.
int32_t SlotDaChiaveStile(std::string_view key) {
    static constexpr std::string_view kRiferimenti[kSlotStiliGIF] = {"HC", "HL", "HT", "HQ", "HF", "HP"};
    if (key.size() != 2 || key[0] != 'H') return -1; // most rows, passed over at once
    for (int32_t i = 0; i < kSlotStiliGIF; ++i)
        if (key == kRiferimenti[i]) return i;
    return -1;
}

int32_t SlotDaSottoblocco(std::string_view kind) {
    // Same slot order as the reference keys. "SP" here is a sub-block kind and does not clash with
    // the "SP" width row, because this list is asked just for the row after "<<".
    static constexpr std::string_view kInline[kSlotStiliGIF] = {"SC", "SL", "ST", "SQ", "SF", "SP"};
    for (int32_t i = 0; i < kSlotStiliGIF; ++i)
        if (kind == kInline[i]) return i;
    return -1;
}

// Offers a row to the common head first, then to the style references, the sub-blocks and last to
// the type's own handler. The end of the rows is success; a row that nobody takes refuses the
// object. Required fields are not checked here, so the readers test them after the loop.
int32_t LeggiRigheOggetto(ContestoGIF& ctx, OggettoEspanso& o, const GestoreRigheGIF& gestore) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    for (;;) {
        if (TakeRowGIF(ctx) == 0) return 0;
        if (ctx.nuovoRecord) return 1;
        bool handled = false;
        if (ImportaGIF_ObjectHead(ctx, o, handled) != 0) return 1;
        if (handled) continue;
        const std::string_view key = Chiave(ctx);
        const std::string_view value = Valore(ctx);
        const int32_t slot = SlotDaChiaveStile(key);
        // A negative offset means that the type has no such style. Its key then goes on to the
        // type's handler, where an unknown key is refused.
        if (slot >= 0 && layout && layout->slot[slot] >= 0) {
            if (!Intero(value, ctx.stile[slot])) return 1;
            continue;
        }
        if (key == "<<") {
            if (TakeRowGIF(ctx) == 0 || RigaGIF(ctx).size() < 2) return 1;
            if (gestore.nonChiaveDopoApertura && ctx.nuovoRecord) return 1;
            const std::string_view kind = RigaGIF(ctx);
            const int32_t sub = SlotDaSottoblocco(kind);
            if (sub >= 0 && layout && layout->slot[sub] >= 0) {
                // Marks the slot as given inline before its record is read into place within the
                // fixed part.
                ctx.inlinea[sub] = 1;
                if (SubStileGIF(ctx, sub, o.fissa + layout->slot[sub]) != 0) return 1;
                continue;
            }
            if (gestore.sottoblocco) {
                const int32_t r = gestore.sottoblocco(kind);
                if (r == 0) continue;
                if (r == 1) return 1;
            }
            continue; // another sub-block kind is passed over; its rows then fail as keys
        }
        // A handler returns 0 for a row it took, 1 for a bad value and 2 for an unknown key. The
        // last two both refuse the object, and so does a missing handler.
        const int32_t r = gestore.chiave ? gestore.chiave(key, value) : 2;
        if (r != 0) return 1;
    }
}

// ---- simple objects ---------------------------------------------------------------------------------

namespace {

int32_t LeggiSemplice(ContestoGIF& ctx, const Semplice& s, OggettoEspanso& o) {
    AllocaFissa(o, s.tipo);
    // A point has no width. The other simple objects get one pair, set to 0 here so that a block
    // without an "SP" row still has defined widths.
    if (s.tipo != kTipoPunto) {
        ImpostaLarghezze(o, 2);
        o.reali[0] = o.reali[1] = 0;
    }
    uint8_t* p = o.fissa;
    const LayoutOggetto* layout = LayoutTipoOggetto(s.tipo);
    bool spLetto = false;
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        for (int32_t i = 0; i < s.numReali; ++i) {
            const CampoReale& c = s.reali[i];
            if (key != c.chiave) continue;
            double v = 0;
            if (!Reale(value, v)) return 1;
            switch (c.controllo) {
            case kPositivo:
                if (v <= 0) return 1;
                break;
            case kNonNegativo:
                if (v < 0) return 1;
                break;
            case kResto:
                // fmod keeps the sign, so a negative start angle stays negative and just whole
                // turns are dropped.
                v = std::fmod(v, kDuePi);
                break;
            case kNormalizza:
                v = NormalizzaAngolo(v);
                break;
            case kNessuno:
                break;
            }
            // Reached after the check, so a refused value does not enter the record.
            Wr(p, c.off, v);
            return 0;
        }
        // The points go straight into the record from offset 96, 24 bytes apart; the three of a
        // CSPLINE fill 96 to 167.
        if (key == "PT" && s.punti > 0)
            return ImportaGIF_RighePunti(ctx, reinterpret_cast<double*>(p + 96), 3, s.punti);
        if (key == "NL" && s.tipo == kTipoPoligono) {
            int32_t n = 0;
            if (!Intero(value, n) || n < 3 || n > 20) return 1;
            WrI(p, kOffPoligonoLatiGIF, n);
            return 0;
        }
        if (key == "FL") {
            int32_t n = 0;
            if (!Intero(value, n)) return 1;
            p[layout->modo] = static_cast<uint8_t>(n);
            return 0;
        }
        if (key == "SP" && s.tipo != kTipoPunto) {
            // There is one pair of widths, so a second "SP" row refuses the object instead of
            // replacing the first.
            if (spLetto) return 1;
            spLetto = true;
            double a = 0, b = 0;
            int32_t i = 0;
            if (ImportaGIF_SPRowPL(value, a, b, i) != 0) return 1;
            o.reali[0] = a;
            o.reali[1] = b;
            return 0;
        }
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    // A side count below 3 is refused at its row, so 0 here means that the "NL" row was absent.
    if (s.tipo == kTipoPoligono && RdI(p, kOffPoligonoLatiGIF) == 0) return 1;
    return 0;
}

// Writes what LeggiSemplice reads, from the same table. The object must have its full fixed part,
// as the fields are read at their offsets without a size check. A point gets no width rows because
// its reader refuses them.
void ScriviSemplice(ContestoGIF& ctx, const Semplice& s, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    const LayoutOggetto* layout = LayoutTipoOggetto(s.tipo);
    EsportaGIF_ObjectHead(ctx, o, s.parola);
    for (int32_t i = 0; i < s.numReali; ++i)
        SaveGIFReal(ctx, s.reali[i].chiave, Rd(p, s.reali[i].off));
    if (s.punti > 0) {
        SaveGIFKey(ctx, "PT");
        for (int32_t k = 0; k < s.punti; ++k) {
            double pt[3] = {Rd(p, 96 + 24 * k), Rd(p, 104 + 24 * k), Rd(p, 112 + 24 * k)};
            SaveGIFMembriReali(ctx, pt, 3);
        }
    }
    if (s.tipo == kTipoPoligono) SaveGIFInt(ctx, "NL", RdI(p, kOffPoligonoLatiGIF));
    SaveGIFInt(ctx, "FL", p[layout->modo]);
    ScriviStiliOggetto(ctx, o);
    if (s.tipo != kTipoPunto) EsportaGIF_SPRows(ctx, o);
}

} // namespace

void ScriviStiliOggetto(ContestoGIF& ctx, const OggettoEspanso& o) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    for (int32_t slot = 0; slot < kSlotStiliGIF; ++slot)
        if (layout->slot[slot] >= 0) StileOggettoGIF(ctx, slot, o.fissa + layout->slot[slot]);
}

int32_t ImportaGIF_Oggetto(ContestoGIF& ctx, int32_t tipo, OggettoEspanso& oggetto) {
    if (const Semplice* s = SempliceDelTipo(tipo)) return LeggiSemplice(ctx, *s, oggetto);
    switch (tipo) {
    case kTipoPolilinea:
        return ImportaGIF_Polilinea(ctx, oggetto);
    case kTipoQuota:
        return ImportaGIF_Quota(ctx, oggetto);
    case kTipoScritta:
        return ImportaGIF_Scritta(ctx, oggetto);
    case kTipoTesto:
        return ImportaGIF_Testo(ctx, oggetto);
    case kTipoModulo:
        return ImportaGIF_OModulo(ctx, oggetto);
    case kTipoSuperficie:
        return ImportaGIF_Superficie(ctx, oggetto);
    case kTipoPrisma:
    case kTipoCilindro:
        return ImportaGIF_Solido(ctx, tipo, oggetto);
    case kTipoRiempimento:
        return ImportaGIF_Riempimento(ctx, oggetto);
    default:
        return 1;
    }
}

// An unknown type and an empty text both give false. moduleNumber matters for a module instance
// and a fill; the other writers do not receive it.
bool EsportaGIF_Oggetto(ContestoGIF& ctx, const OggettoEspanso& oggetto, int32_t moduleNumber) {
    if (const Semplice* s = SempliceDelTipo(oggetto.tipo)) {
        ScriviSemplice(ctx, *s, oggetto);
        return true;
    }
    switch (oggetto.tipo) {
    case kTipoPolilinea:
        EsportaGIF_Polilinea(ctx, oggetto);
        return true;
    case kTipoQuota:
        EsportaGIF_Quota(ctx, oggetto);
        return true;
    case kTipoScritta:
        return EsportaGIF_Scritta(ctx, oggetto);
    case kTipoTesto:
        return EsportaGIF_Testo(ctx, oggetto);
    case kTipoModulo:
        EsportaGIF_OModulo(ctx, oggetto, moduleNumber);
        return true;
    case kTipoSuperficie:
        EsportaGIF_Superficie(ctx, oggetto);
        return true;
    case kTipoPrisma:
    case kTipoCilindro:
        EsportaGIF_Solido(ctx, oggetto);
        return true;
    case kTipoRiempimento:
        EsportaGIF_Riempimento(ctx, oggetto, moduleNumber);
        return true;
    default:
        return false;
    }
}
