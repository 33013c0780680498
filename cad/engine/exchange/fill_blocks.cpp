// The FILL block of exchange files: its rows, the boundary sub-blocks of a plain fill's own
// curves, the "Shade" sub-block and the "TI" rows of its ties.
#include <cmath>
#include <cstring>
#include <string_view>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/exchange/object_block_reading.h"
#include "cad/engine/exchange/object_block_values.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/hatch_patterns.h"

using namespace gif_valori;

namespace {

// These offsets address bytes of the fill's fixed record. The colour and style words at 120 and
// 124 also steer the export: while one of them is negative, the matching own block at 128 or 136
// is not written.
constexpr int32_t kOffFillScala = kOffRiempimentoScala;
constexpr int32_t kOffFillFlag = kOffRiempimentoModoOggetto;
constexpr int32_t kOffFillModo = kOffRiempimentoBordo;
constexpr int32_t kOffFillTipo = kOffRiempimentoModo;
constexpr int32_t kOffFillColore = 120;
constexpr int32_t kOffFillStile = 124;
constexpr int32_t kOffFillOwnColore = 128;
constexpr int32_t kOffFillOwnStile = 136;

// The values are those of the FT row, so they are part of the file format and must not be
// renumbered. The exporter also uses the value less one as an index into its list of head words.
enum TipoFill : int8_t { kFillPieno = 1, kFillLinee = 2, kFillBlocco = 3, kFillSfumato = 4 };

// What is done to a real after parsing: kNonNegativo refuses a value below zero, kResto keeps the
// remainder of a division by a full turn, with its sign, and kNormalizza passes the value through
// NormalizzaAngolo.
enum Controllo : uint8_t { kNonNegativo, kResto, kNormalizza };
struct CampoBordo {
    const char* chiave;
    int32_t off;
    Controllo controllo;
};
// One kind of boundary curve, used by reader and writer alike. Only the first numReali entries of
// reali count; punti is the number of 3D points stored from byte 96, and offFlag the place of the
// FL byte.
struct Bordo {
    const char* parola;
    int32_t tipo;
    // The exporter also takes this as the least size a stored element must have before its fields
    // are read.
    int32_t dimensione; // record size in bytes (a polyline's fixed piece)
    CampoBordo reali[4];
    int32_t numReali;
    int32_t punti;
    int32_t offFlag;
};

// The offsets follow the packed records: a QSpline has two points of 24 bytes from 96, so its flag
// sits at 96 + 48 = 144, and a CSpline with three has it at 168. The largest flat record here is
// 176 bytes, which is the size of the reader's buffer; a larger entry needs a larger buffer there.
constexpr Bordo kBordi[] = {
    {"QSpline", kTipoQSpline, 152, {}, 0, 2, 144},
    {"CSpline", kTipoCSpline, 176, {}, 0, 3, 168},
    {"CircleArc",
     kTipoArcoCerchio,
     128,
     {{"rc", 96, kNonNegativo}, {"an", 104, kResto}, {"da", 112, kNormalizza}},
     3,
     0,
     120},
    {"EllipseArc",
     kTipoArcoEllisse,
     136,
     {{"rx", 96, kNonNegativo}, {"ry", 104, kNonNegativo}, {"an", 112, kResto}, {"da", 120, kNormalizza}},
     4,
     0,
     128},
    {"Rectangle", kTipoRettangolo, 120, {{"bx", 96, kNonNegativo}, {"by", 104, kNonNegativo}}, 2, 0, 112},
    {"Circle", kTipoCerchio, 112, {{"rc", 96, kNonNegativo}}, 1, 0, 104},
    {"Ellipse", kTipoEllisse, 120, {{"rx", 96, kNonNegativo}, {"ry", 104, kNonNegativo}}, 2, 0, 112},
    {"Polygon", kTipoPoligono, 112, {{"rc", 96, kNonNegativo}}, 1, 0, 108},
    {"Polyline", kTipoPolilinea, kDimFissaPolilineaBordo, {}, 0, 0, 104},
};

// Trailing spaces are dropped, then the match is exact, case included. Null tells the caller that
// the word is no boundary kind, so it can still try "Shade".
const Bordo* BordoDaParola(std::string_view kind) {
    while (!kind.empty() && kind.back() == ' ')
        kind.remove_suffix(1);
    for (const Bordo& b : kBordi)
        if (kind == b.parola) return &b;
    return nullptr;
}
// Null for a type without a table row; the exporter then passes over that element.
const Bordo* BordoDaTipo(int32_t tipo) {
    for (const Bordo& b : kBordi)
        if (tipo == b.tipo) return &b;
    return nullptr;
}

void Identita(uint8_t* frame) {
    MatriceRotazione I;
    MatRotazN(I, 1);
    std::memcpy(frame + kOffMatrice, I.m, sizeof I.m);
}

// One boundary sub-block after its "<<" and kind rows, up to and including ">>".
int32_t ImportaGIF_ElementiFI(ContestoGIF& ctx, OggettoEspanso& fill, const Bordo& b) {
    // The buffer starts at zero, so a key that never appears in the sub-block leaves its field
    // zero.
    uint8_t record[176] = {};
    OggettoEspanso polilinea{};
    // A polyline carries a list of variable length, so it is gathered in a temporary object; the
    // other kinds fit the flat buffer. From here on r points at whichever of the two is in use.
    const bool pl = b.tipo == kTipoPolilinea;
    if (pl) {
        CreateOggetto(polilinea);
        AllocaFissa(polilinea, kTipoPolilinea);
    }
    uint8_t* r = pl ? polilinea.fissa : record;
    // The matrix is set before any row is read, so a sub-block without an "sr" row still has one.
    Identita(r);
    int32_t result = 1;
    bool chiuso = false;
    while (!chiuso) {
        // Running out of rows or meeting a new record leaves chiuso false, so an unclosed
        // sub-block is reported as failed and nothing is added to the fill.
        if (TakeRowGIF(ctx) == 0 || ctx.nuovoRecord) break;
        const std::string_view key = Chiave(ctx);
        const std::string_view value = Valore(ctx);
        // The length test makes sure that the closing row holds nothing beyond the two characters.
        if (key == ">>" && RigaGIF(ctx).size() == 2) {
            chiuso = true;
            break;
        }
        // 0 means read, 1 a bad value and 2 a key nobody took. The last two both leave the loop
        // with the sub-block unclosed, which refuses it.
        int32_t ok = 2;
        if (key == "sr") {
            ok = ImportaGIF_ElemHead(value, r);
        } else if (key == "FL") {
            int32_t n = 0;
            ok = Intero(value, n) ? 0 : 1;
            r[b.offFlag] = static_cast<uint8_t>(n);
        } else if (key == "PT" && b.punti > 0) {
            ok = ImportaGIF_RighePunti(ctx, reinterpret_cast<double*>(r + 96), 3, b.punti);
        } else if (key == "NL" && b.tipo == kTipoPoligono) {
            int32_t n = 0;
            ok = (Intero(value, n) && n >= 3 && n <= 21) ? 0 : 1;
            WrI(r, kOffPoligonoLati, n);
        } else if (pl && key == "CH") {
            int32_t n = 0;
            ok = (Intero(value, n) && (n == 0 || n == 1)) ? 0 : 1;
            polilinea.fissa[kOffPolilineaChiusa] = static_cast<uint8_t>(n);
        } else if (pl) {
            ok = ImportaGIF_ElementiPL(ctx, polilinea, key);
            // The pointer is taken again because reading list rows works on the whole object and
            // may replace its fixed block; later writes must go to the current one.
            r = polilinea.fissa;
        } else {
            for (int32_t i = 0; i < b.numReali; ++i) {
                const CampoBordo& c = b.reali[i];
                if (key != c.chiave) continue;
                double v = 0;
                ok = Reale(value, v) ? 0 : 1;
                if (c.controllo == kNonNegativo && v < 0) ok = 1;
                // The remainder keeps the sign of the value: 7.0 becomes about 0.717 and -7.0
                // about -0.717.
                if (c.controllo == kResto) v = std::fmod(v, kDuePi);
                if (c.controllo == kNormalizza) v = NormalizzaAngolo(v);
                Wr(r, c.off, v);
            }
        }
        if (ok != 0) break;
    }
    // NL accepts 3 to 21 only, so a side count still at zero shows that a polygon came without its
    // NL row, and it is refused.
    if (chiuso && !(b.tipo == kTipoPoligono && RdI(r, kOffPoligonoLati) == 0)) {
        // In module number 1 the first three doubles of the record, its position, are made
        // relative to ctx.origine: an x of 150 with an origin of 100 is stored as 50.
        if (ctx.HM == 1)
            for (int32_t k = 0; k < 3; ++k)
                Wr(r, 8 * k, Rd(r, 8 * k) - ctx.origine[k]);
        // Each element is stored behind this pair, type then size in bytes. The exporter reads
        // both words back to choose the table row and to check the length.
        int32_t head[2] = {b.tipo, b.dimensione};
        int32_t position = 0;
        if (pl) {
            const int32_t lista = RdI(r, kOffPolilineaDimVariabile);
            std::vector<uint8_t> body(static_cast<size_t>(kDimFissaPolilineaBordo + lista));
            std::memcpy(body.data(), r, kDimFissaPolilineaBordo);
            if (lista > 0)
                std::memcpy(body.data() + kDimFissaPolilineaBordo, polilinea.variabile,
                            static_cast<size_t>(lista));
            // For a polyline the size covers the fixed piece and its list, replacing the table's
            // fixed size. The exporter gets the list length by subtracting the fixed piece again.
            head[1] = static_cast<int32_t>(body.size());
            AccessElemFI(fill, position, head, body.data(), 12);
        } else {
            AccessElemFI(fill, position, head, record, 12);
        }
        result = 0;
    }
    // The loop leaves by break and not by return so that the temporary polyline is released on
    // failure too.
    if (pl) TerminateOggetto(polilinea);
    return result;
}

// Collects the rows in a local record and copies it into the fill only at ">>", so a refused block
// leaves the fill's shade data as they were. Rates without a row stay zero.
int32_t ImportaGIF_Shade(ContestoGIF& ctx, uint8_t* fissa) {
    // Aligned as a double: the rates below are written through pointers to its fields, which lie
    // at multiples of 8 in the packed record.
    alignas(double) DatiShadeFill d{};
    static constexpr std::string_view kRate[6] = {"rx", "ry", "gx", "gy", "bx", "by"};
    double* rates[6] = {&d.rosso[0], &d.rosso[1], &d.verde[0], &d.verde[1], &d.blu[0], &d.blu[1]};
    for (;;) {
        if (TakeRowGIF(ctx) == 0 || ctx.nuovoRecord) return 1;
        const std::string_view key = Chiave(ctx);
        const std::string_view value = Valore(ctx);
        if (key == ">>" && RigaGIF(ctx).size() == 2) {
            // TY accepts 1 to 4, so zero here means that the row was missing.
            if (d.tipo == 0) return 1;
            std::memcpy(fissa + kOffRiempimentoSfumatura, &d, sizeof d);
            return 0;
        }
        if (key == "TY") {
            if (!Intero(value, d.tipo) || d.tipo < 1 || d.tipo > 4) return 1;
            continue;
        }
        bool known = false;
        for (int32_t i = 0; i < 6; ++i)
            if (key == kRate[i]) {
                if (!Reale(value, *rates[i])) return 1;
                known = true;
            }
        if (!known) return 1;
    }
}

// Handles one TI row, which names a boundary object by its number in the file. The result is 0
// when the row is accepted, also when it repeats an object already tied.
int32_t ImportaGIF_Ties(ContestoGIF& ctx, std::string_view value, OggettoEspanso& fill) {
    int32_t n = 0;
    if (!Intero(value, n) || n < 1) return 1;
    VoceLegame tie{kLegameSemplice, 0, 0, 0, 0, 0};
    // While secondaLettura is 0 the number is not looked up; a tie with code 0 stands in for it,
    // and the code is resolved in the other reading.
    if (ctx.secondaLettura == 0) {
        AccessTie(fill, 0, tie, 12);
        return 0;
    }
    int32_t kind = 0, code = 0, tipo = 0, codice = 0;
    if (!ModuloDaNumeroGIF(ctx, ctx.HM, kind, code)) return 1;
    if (!OggettoDaNumeroGIF(ctx, kind, code, n, tipo, codice)) return 1;
    // The result starts as a refusal, so the object is accepted only if TestContornoFill sets it
    // to 0 for this type.
    int32_t result = 1;
    TestContornoFill(tipo, result);
    if (result != 0) return 1;
    for (int32_t i = 1; i <= fill.numLegami; ++i)
        if (LegameOggetto(fill, i).codice == codice) return 0;
    tie.codice = codice;
    AccessTie(fill, 0, tie, 12);
    return 0;
}

} // namespace

// Rows go through two callbacks, one for keys and one for "<<" sub-blocks, and the checks that
// depend on the fill type wait until all rows are in, since FT may come after the values it
// governs. Returns 0 when the fill is complete and 1 when it is refused.
int32_t ImportaGIF_Riempimento(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoRiempimento);
    bool moduloTrovato = false;
    int32_t tipoModulo = 0, codiceModulo = 0;
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        int32_t n = 0;
        if (key == "ms") {
            double v = 0;
            if (!Reale(value, v) || v <= 0) return 1;
            Wr(p, kOffFillScala, v);
            return 0;
        }
        if (key == "FM" || key == "FL" || key == "FT") {
            if (!Intero(value, n)) return 1;
            if (key == "FT" && (n < 1 || n > 4)) return 1;
            p[key == "FM"   ? kOffFillModo
              : key == "FL" ? kOffFillFlag
                            : kOffFillTipo] = static_cast<uint8_t>(n);
            return 0;
        }
        if (key == "HH") {
            if (!Intero(value, n) || !ModuloDaNumeroGIF(ctx, n, tipoModulo, codiceModulo)) return 1;
            // A block fill repeats a drawing or a block; any other entry is refused.
            if (tipoModulo != 10101 && tipoModulo != 10201) return 1;
            // The module is only remembered here; it is written into the record below, and only
            // for a block fill.
            moduloTrovato = true;
            return 0;
        }
        if (key == "TI") return ImportaGIF_Ties(ctx, value, o);
        return 2;
    };
    g.sottoblocco = [&](std::string_view kind) -> int32_t {
        if (const Bordo* b = BordoDaParola(kind)) return ImportaGIF_ElementiFI(ctx, o, *b);
        if (kind == "Shade") return ImportaGIF_Shade(ctx, o.fissa);
        return 1;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    uint8_t* p = o.fissa;
    switch (static_cast<int8_t>(p[kOffFillTipo])) {
    // The exporter writes no "ms" row for a solid fill, so the scale is set to 1 here; that also
    // lets it pass the positive-scale test after the switch.
    case kFillPieno:
        WrI(p, kOffFillStile, -1);
        Wr(p, kOffFillScala, 1.0);
        p[kOffFillFlag] &= static_cast<uint8_t>(~kModoSpecchiato);
        break;
    case kFillLinee:
        break;
    // A block fill must have had a valid HH row. Its colour and style words are set to -1, so no
    // own colour or style is written for it on export.
    case kFillBlocco:
        if (!moduloTrovato) return 1;
        WrI(p, kOffFillColore, -1);
        WrI(p, kOffFillStile, -1);
        WrI(p, kOffRiempimentoModulo, tipoModulo);
        WrI(p, kOffRiempimentoModulo + 4, codiceModulo);
        break;
    case kFillSfumato:
        WrI(p, kOffFillStile, -1);
        break;
    default:
        return 1;
    }
    if (Rd(p, kOffFillScala) <= 0) return 1;
    // The boundary comes either from ties or from the fill's own curves; a block giving both is
    // refused.
    if (o.numLegami > 0 && RdI(p, kOffRiempimentoNumBordi) > 0) return 1;
    return 0;
}

namespace {

void EsportaGIF_ElemFI(ContestoGIF& ctx, const OggettoEspanso& o) {
    // A fill bounded by its ties writes no curves here; its boundary goes out as TI rows.
    if (o.fissa[kOffFillModo] & kRiempimentoBordoDaLegami) return;
    const int32_t n = NumeroElementiLista(o);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* head = nullptr;
        uint8_t* r = nullptr;
        if (!ElementoLista(o, i, head, r)) return;
        const Bordo* b = BordoDaTipo(RdI(head, 0));
        // The size test protects the reads below, which use offsets up to the table's size. An
        // unknown or short element is skipped and the next ones are still written.
        if (!b || RdI(head, 4) < b->dimensione) continue;
        SaveGIFKey(ctx, "<<");
        SaveGIFText(ctx, b->parola);
        EsportaGIF_ElemHead(ctx, r);
        if (b->punti > 0) {
            SaveGIFKey(ctx, "PT");
            for (int32_t k = 0; k < b->punti; ++k) {
                double pt[3];
                // Points are copied out bytewise because the packed record need not be aligned for
                // doubles; the second point starts at 96 + 24 = 120.
                std::memcpy(pt, r + 96 + 24 * k, 24);
                SaveGIFMembriReali(ctx, pt, 3);
            }
        }
        for (int32_t k = 0; k < b->numReali; ++k)
            SaveGIFReal(ctx, b->reali[k].chiave, Rd(r, b->reali[k].off));
        if (b->tipo == kTipoPoligono) SaveGIFInt(ctx, "NL", RdI(r, kOffPoligonoLati));
        if (b->tipo == kTipoPolilinea) {
            SaveGIFInt(ctx, "CH", static_cast<int8_t>(r[kOffPolilineaChiusa]));
            const int32_t count = RdI(r, kOffPolilineaNumElementi);
            // The list begins right after the fixed piece, and the bytes left in the element are
            // passed along with the count.
            if (count > 0)
                ScriviElementiPL(ctx, r + kDimFissaPolilineaBordo, count,
                                 RdI(head, 4) - kDimFissaPolilineaBordo);
        }
        SaveGIFInt(ctx, "FL", r[b->offFlag]);
        SaveGIFKey(ctx, ">>");
    }
}

} // namespace

// Writes the rows in an order the reader accepts: head, type values, boundary curves, own colour
// and style, shade, then ties. A type outside 1 to 4 gets the bare word "FILL".
void EsportaGIF_Riempimento(ContestoGIF& ctx, const OggettoEspanso& o, int32_t moduleNumber) {
    const uint8_t* p = o.fissa;
    const int8_t tipo = static_cast<int8_t>(p[kOffFillTipo]);
    static constexpr const char* kParole[] = {"FILL  !!! Solid", "FILL  !!! Lines", "FILL  !!! Block",
                                              "FILL  !!! Shade"};
    EsportaGIF_ObjectHead(ctx, o, tipo >= 1 && tipo <= 4 ? kParole[tipo - 1] : "FILL");
    // Left out for a solid fill, whose scale the reader sets to 1 itself.
    if (tipo != kFillPieno) SaveGIFReal(ctx, "ms", Rd(p, kOffFillScala));
    SaveGIFInt(ctx, "FM", p[kOffFillModo]);
    SaveGIFInt(ctx, "FT", tipo);
    SaveGIFInt(ctx, "FL", p[kOffFillFlag]);
    SaveGIFInt(ctx, "HH", moduleNumber);
    EsportaGIF_ElemFI(ctx, o);
    if (RdI(p, kOffFillColore) >= 0) StileOggettoGIF(ctx, 0, p + kOffFillOwnColore);
    if (RdI(p, kOffFillStile) >= 0) StileOggettoGIF(ctx, 4, p + kOffFillOwnStile);
    if (tipo == kFillSfumato) {
        DatiShadeFill d;
        std::memcpy(&d, p + kOffRiempimentoSfumatura, sizeof d);
        SaveGIFKey(ctx, "<<");
        SaveGIFText(ctx, "Shade");
        SaveGIFInt(ctx, "TY", d.tipo);
        // The order of the rates must match the key list below, which pairs with it by index, and
        // the pairing used by ImportaGIF_Shade.
        const double rates[6] = {d.rosso[0], d.rosso[1], d.verde[0], d.verde[1], d.blu[0], d.blu[1]};
        static constexpr const char* kRate[6] = {"rx", "ry", "gx", "gy", "bx", "by"};
        for (int32_t i = 0; i < 6; ++i)
            SaveGIFReal(ctx, kRate[i], rates[i]);
        SaveGIFKey(ctx, ">>");
    }
    for (int32_t i = 1; i <= o.numLegami; ++i)
        SaveGIFInt(ctx, "TI", LegameOggetto(o, i).codice);
}
