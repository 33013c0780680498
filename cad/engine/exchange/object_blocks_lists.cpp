// Native blocks of the objects that carry lists or texts: POLYLINE, DIMENSION, RTEXT, TTEXT,
// OBJ_MODULE, SURFACE, PRISMA and CILINDRO.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/object_block_reading.h"
#include "cad/engine/exchange/object_block_values.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/geometry/angle.h"
#include "cad/services/engine_services.h"
#include "platform/core/codepage.h"

using namespace gif_valori;

namespace {

// Keeps the low 8 bits: 255 stays 255 and 257 becomes 1. When the value is no integer the byte is
// left unchanged.
int32_t ModoByte(std::string_view value, uint8_t& out) {
    int32_t n = 0;
    if (!Intero(value, n)) return 1;
    out = static_cast<uint8_t>(n);
    return 0;
}

// Refusing 0 at the row lets the readers take a 0 still in the field, after the loop, as a sign
// that the row was missing.
int32_t RealeSopraZero(std::string_view value, uint8_t* p, int32_t off) {
    double v = 0;
    if (!Reale(value, v) || v <= 0) return 1;
    Wr(p, off, v);
    return 0;
}

// Characters of a value: its bytes through the 1252 code page, its escapes decoded (TestoGIF).
std::u16string Converti(std::string_view value) {
    return TestoGIF(value);
}

// righe is the number of point rows of the element and so fixes its body size at 24 bytes a row:
// "CS" has 3 rows and 72 bytes. The same table serves reading and writing.
struct TipoElemento {
    const char* chiave;
    int32_t tipo;
    int32_t righe;
};
constexpr TipoElemento kElementi[] = {{"RE", kElementoSegmento, 1},
                                      {"QS", kElementoQSpline, 2},
                                      {"CS", kElementoCSpline, 3},
                                      {"AC", kElementoArco, 2}};

} // namespace

// ---- polyline -----------------------------------------------------------------------------------

int32_t ImportaGIF_ElementiPL(ContestoGIF& ctx, OggettoEspanso& polilinea, std::string_view key) {
    for (const TipoElemento& e : kElementi) {
        if (key != e.chiave) continue;
        // Nine doubles hold the longest element, the three points of "CS"; shorter ones leave the
        // rest at 0. An element type with more rows would need a larger array.
        double punti[9] = {};
        const int32_t r = ImportaGIF_RighePunti(ctx, punti, 3, e.righe);
        int32_t header[2] = {e.tipo, 0};
        int32_t position = 0;
        AccessElemPL(polilinea, position, header, punti, 12);
        return r;
    }
    // Not an element key. LeggiRigheOggetto treats 2 as unknown and refuses the object.
    return 2;
}

// Writes the element rows of an element list (all headers, then all bodies).
void ScriviElementiPL(ContestoGIF& ctx, const uint8_t* lista, int32_t count, int32_t bytes) {
    // Bodies begin after all the headers. The position is kept in 64 bits so that a large count or
    // size cannot overflow before it is compared with bytes.
    int64_t body = int64_t{count} * kDimTestaElementoPL;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tipo = RdI(lista, i * kDimTestaElementoPL);
        const int32_t size = RdI(lista, i * kDimTestaElementoPL + 4);
        const TipoElemento* e = nullptr;
        for (const TipoElemento& k : kElementi)
            if (k.tipo == tipo) e = &k;
        // Ends the list at the first body that would run past the stored data or has a negative
        // size. The elements already written stay in the file.
        if (size < 0 || body + size > bytes) return;
        if (!e || size != 24 * e->righe) {
            CADFatalError("EsportaGIF_MOD_Polilinea");
        } else {
            SaveGIFKey(ctx, e->chiave);
            for (int32_t k = 0; k < e->righe; ++k) {
                double pt[3];
                std::memcpy(pt, lista + body + 24 * k, 24);
                SaveGIFMembriReali(ctx, pt, 3);
            }
        }
        // Moves on by the stored size even when the element was not written, so the next header is
        // still matched with its own body.
        body += size;
    }
}

// The allocated block can be larger than the list, and the recorded size could exceed the block,
// so the smaller of the two bounds the reading.
void EsportaGIF_MOD_Polilinea(ContestoGIF& ctx, const OggettoEspanso& o) {
    const int32_t count = RdI(o.fissa, kOffPolilineaNumElementi);
    if (count > 0 && o.variabile)
        ScriviElementiPL(ctx, o.variabile, count,
                         std::min(o.dimVariabile, RdI(o.fissa, kOffPolilineaDimVariabile)));
}

int32_t ImportaGIF_Polilinea(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoPolilinea);
    o.numReali = 0;
    uint8_t* p = o.fissa;
    // Width rows are held back until the whole block is read, because one may come before the
    // element it names. riga remembers where the row stood.
    struct Larghezza {
        int32_t elemento;
        double a, b;
        int32_t riga;
    };
    std::vector<Larghezza> larghezze;
    int32_t chiusa = 0;
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        if (key == "CH") {
            int32_t n = 0;
            if (!Intero(value, n) || (n != 0 && n != 1)) return 1;
            chiusa = n;
            return 0;
        }
        if (key == "FL") return ModoByte(value, p[104]);
        if (key == "SP") {
            Larghezza l{0, 0, 0, ctx.numeroRiga};
            if (ImportaGIF_SPRowPL(value, l.a, l.b, l.elemento) != 0) return 1;
            larghezze.push_back(l);
            return 0;
        }
        const int32_t r = ImportaGIF_ElementiPL(ctx, o, key);
        // Adding an element may move the object's memory, so the pointer is taken again before the
        // next row uses it.
        p = o.fissa;
        return r;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    // Without "SP" rows the object keeps numReali 0 and no width list is allocated. With one or
    // more, the list covers all the elements and those not named get 0.
    if (!larghezze.empty()) {
        const int32_t n = RdI(p, kOffPolilineaNumElementi);
        ImpostaLarghezze(o, 2 * n);
        std::fill(o.reali, o.reali + 2 * n, 0.0);
        // Indexed by element number from 1, hence the extra place; place 0 stays unused.
        std::vector<bool> usato(static_cast<size_t>(n) + 1, false);
        for (const Larghezza& l : larghezze) {
            // Refuses a number outside the list and a second row for the same element. With 3
            // elements, 1 to 3 pass once each; with none, any width row fails.
            if (l.elemento < 1 || l.elemento > n || usato[l.elemento]) {
                // Puts the row counter back to the faulty "SP" row. By now it stands at the end of
                // the block and would name the wrong place in the message.
                ctx.numeroRiga = l.riga;
                return 1;
            }
            usato[l.elemento] = true;
            // Element 2 uses reals 2 and 3, the same numbering EsportaGIF_SPRows writes from.
            o.reali[2 * l.elemento - 2] = l.a;
            o.reali[2 * l.elemento - 1] = l.b;
        }
    }
    // chiusa starts at 0, so a block without a "CH" row gives an open polyline.
    p[kOffPolilineaChiusa] = static_cast<uint8_t>(chiusa);
    return 0;
}

// The width rows come last and carry element numbers, which ImportaGIF_Polilinea resolves after it
// has read the elements.
void EsportaGIF_Polilinea(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    EsportaGIF_ObjectHead(ctx, o, "POLYLINE");
    SaveGIFInt(ctx, "CH", static_cast<int8_t>(p[kOffPolilineaChiusa]));
    SaveGIFInt(ctx, "FL", p[104]);
    EsportaGIF_MOD_Polilinea(ctx, o);
    ScriviStiliOggetto(ctx, o);
    EsportaGIF_SPRows(ctx, o);
}

// ---- dimension -----------------------------------------------------------------------------------

namespace {

constexpr int32_t kOffQuotaDistanza = 96;
constexpr int32_t kOffQuotaFattore = 104;
constexpr int32_t kOffQuotaTipo = 120;
constexpr int32_t kOffQuotaModo = 121;
// The place of a key is the place of its double in the point's body: "xp" at byte 0, "at" at byte
// 32. The text follows at 40.
constexpr const char* kCampiPunto[] = {"xp", "yp", "xt", "yt", "at"};

// One point sub-block after its "<<" and "PT" rows. A point whose values are all 0 writes no
// value rows, so ">>" alone closes a sound point.
int32_t ImportaGIF_PuntiQuota(ContestoGIF& ctx, OggettoEspanso& o) {
    // Collects one point in zeroed buffers, so rows that are left out count as 0 or as no text.
    // Nothing is added to the dimension until the closing row is seen.
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    int32_t result = 1;
    for (;;) {
        if (TakeRowGIF(ctx) == 0 || ctx.nuovoRecord) return result;
        const std::string_view key = Chiave(ctx);
        const std::string_view value = Valore(ctx);
        // The row must be exactly two characters long to close the point. This is the one place
        // where the point enters the object's list.
        if (key == ">>" && RigaGIF(ctx).size() == 2) {
            int32_t position = 0;
            AccessElemQU(o, position, head, body, 12);
            return 0;
        }
        if (key == "TX") {
            const std::u16string chars = Converti(value);
            // The text must be shorter than its field, so at least one zero character remains
            // behind it.
            if (chars.size() >= kMaxCaratteriElementoQuota) return 1;
            char16_t text[kMaxCaratteriElementoQuota] = {};
            std::copy(chars.begin(), chars.end(), text);
            head[9] = static_cast<uint8_t>(chars.size());
            // Copies the whole field with its zeros, so a second "TX" row leaves nothing of a
            // longer first one. The length is kept apart in head[9].
            std::memcpy(body + 40, text, sizeof text);
            result = 0;
            continue;
        }
        bool known = false;
        for (int32_t i = 0; i < 5; ++i) {
            if (key != kCampiPunto[i]) continue;
            double v = 0;
            if (!Reale(value, v)) return 1;
            // Just the angle, field 4, is reduced to less than a full turn, with its sign kept.
            // The other four are coordinates and are stored as read.
            Wr(body, 8 * i, i == 4 ? std::fmod(v, kDuePi) : v);
            known = true;
        }
        if (!known) return result;
        result = 0;
    }
}

} // namespace

int32_t ImportaGIF_Quota(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoQuota);
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        if (key == "ds") return RealeSopraZero(value, p, kOffQuotaDistanza);
        if (key == "ms") return RealeSopraZero(value, p, kOffQuotaFattore);
        if (key == "TQ") {
            int32_t n = 0;
            // Type 0 is refused so that 0 can stand for a missing "TQ" row in the check after the
            // loop.
            if (!Intero(value, n) || n < 1 || n > 109) return 1;
            p[kOffQuotaTipo] = static_cast<uint8_t>(n);
            return 0;
        }
        if (key == "FL") return ModoByte(value, p[kOffQuotaModo]);
        return 2;
    };
    // Returns 2 for kinds other than "PT"; the loop then carries on with the next row and does not
    // fail at once.
    g.sottoblocco = [&](std::string_view kind) -> int32_t {
        if (kind != "PT") return 2;
        return ImportaGIF_PuntiQuota(ctx, o);
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    const uint8_t* p = o.fissa;
    // The rows themselves refuse 0, so a 0 found here means that "ds", "ms" or "TQ" was missing.
    // All three are required, while points and styles are not.
    if (Rd(p, kOffQuotaDistanza) <= 0 || Rd(p, kOffQuotaFattore) == 0 || p[kOffQuotaTipo] == 0) return 1;
    return 0;
}

void EsportaGIF_Quota(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    EsportaGIF_ObjectHead(ctx, o, "DIMENSION");
    SaveGIFReal(ctx, "ds", Rd(p, kOffQuotaDistanza));
    SaveGIFReal(ctx, "ms", Rd(p, kOffQuotaFattore));
    SaveGIFInt(ctx, "TQ", static_cast<int8_t>(p[kOffQuotaTipo]));
    SaveGIFInt(ctx, "FL", p[kOffQuotaModo]);
    const int32_t n = NumeroElementiLista(o);
    // List elements are numbered from 1. A dimension whose list breaks off keeps the points
    // written so far and still gets its style rows.
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* head = nullptr;
        uint8_t* body = nullptr;
        if (!ElementoLista(o, i, head, body)) break;
        SaveGIFKey(ctx, "<<");
        SaveGIFKey(ctx, "PT");
        for (int32_t k = 0; k < 5; ++k)
            SaveGIFReal(ctx, kCampiPunto[k], Rd(body, 8 * k));
        // The stored length is cut to the size of the field, so that no more than the local buffer
        // is handed on.
        const int32_t units = std::min<int32_t>(head[9], kMaxCaratteriElementoQuota);
        if (units > 0) {
            char16_t text[kMaxCaratteriElementoQuota];
            std::memcpy(text, body + 40, sizeof text);
            // A point's text is read only when shorter than its field, in bytes as written.
            SaveGIFUText(ctx, "TX", text, units, kMaxCaratteriElementoQuota - 1);
        }
        SaveGIFKey(ctx, ">>");
    }
    ScriviStiliOggetto(ctx, o);
}

// ---- texts --------------------------------------------------------------------------------------

namespace {
constexpr int32_t kOffScrittaFattoreGIF = 96;
constexpr int32_t kOffScrittaModoGIF = 104;
constexpr int32_t kOffScrittaAncoraGIF = 105;

// Anchors run from 1 to 9. As 0 cannot be read, a 0 in the record after the loop means that no
// "LG" row came.
int32_t Ancora(std::string_view value, uint8_t& out) {
    int32_t n = 0;
    if (!Intero(value, n) || n < 1 || n > 9) return 1;
    out = static_cast<uint8_t>(n);
    return 0;
}
} // namespace

int32_t ImportaGIF_Scritta(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoScritta);
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        if (key == "ms") return RealeSopraZero(value, p, kOffScrittaFattoreGIF);
        if (key == "LG") return Ancora(value, p[kOffScrittaAncoraGIF]);
        if (key == "FL") return ModoByte(value, p[kOffScrittaModoGIF]);
        // The key is accepted so that the block is not refused, but its value is not used.
        if (key == "PC") return 0;
        if (key == "TX") {
            const std::u16string chars = Converti(value);
            if (chars.size() >= kMaxCaratteriScritta) return 1;
            // The buffer is cleared first and copied whole, so the field behind the text is zero
            // and a later "TX" row replaces an earlier one completely.
            char16_t text[kMaxCaratteriScritta] = {};
            std::copy(chars.begin(), chars.end(), text);
            const auto n = static_cast<int32_t>(chars.size());
            std::memcpy(p + kOffScrittaTesto, text, sizeof text);
            p[kOffScrittaNumCaratteri] = static_cast<uint8_t>(n);
            return 0;
        }
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    const uint8_t* p = o.fissa;
    // The scale and the anchor are required. A missing "TX" row is accepted and leaves whatever
    // text length the new record started with.
    return (Rd(p, kOffScrittaFattoreGIF) == 0 || p[kOffScrittaAncoraGIF] == 0) ? 1 : 0;
}

bool EsportaGIF_Scritta(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    const int32_t n = p[kOffScrittaNumCaratteri];
    // Tested before the head is written, so an empty label leaves no half block in the file.
    if (n == 0) return false;
    EsportaGIF_ObjectHead(ctx, o, "RTEXT");
    SaveGIFReal(ctx, "ms", Rd(p, kOffScrittaFattoreGIF));
    SaveGIFInt(ctx, "LG", static_cast<int8_t>(p[kOffScrittaAncoraGIF]));
    SaveGIFInt(ctx, "FL", p[kOffScrittaModoGIF]);
    char16_t text[kMaxCaratteriScritta];
    std::memcpy(text, p + kOffScrittaTesto, sizeof text);
    // A label is read only when shorter than its field, in bytes as written.
    SaveGIFUText(ctx, "TX", text, n, kMaxCaratteriScritta - 1);
    ScriviStiliOggetto(ctx, o);
    return true;
}

// Lines are gathered first and packed into the variable part after the loop, because the table
// behind the characters depends on the number of lines and on the total length.
int32_t ImportaGIF_Testo(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoTesto);
    std::vector<std::u16string> righe;
    GestoreRigheGIF g;
    // After "<<" the loop then refuses a row that has ctx.nuovoRecord set. The other readers in
    // this group leave the flag at its default.
    g.nonChiaveDopoApertura = true;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        if (key == "ms") return RealeSopraZero(value, p, kOffTestoFattore);
        if (key == "xi" || key == "yi") {
            double v = 0;
            if (!Reale(value, v)) return 1;
            Wr(p, key == "xi" ? kOffTestoPassoX : kOffTestoPassoY, v);
            return 0;
        }
        if (key == "LG") return Ancora(value, p[kOffTestoAncora]);
        if (key == "FL") return ModoByte(value, p[kOffTestoModo]);
        // Both keys are accepted without using their values, so blocks that carry them can still
        // be read.
        if (key == "PS" || key == "PC") return 0;
        if (key == "TX") {
            // A line's byte length is kept in 16 bits.
            std::u16string line = Converti(value);
            if (line.size() > kMaxCaratteriRigaTesto) return 1;
            // The order of the "TX" rows becomes the order of the lines; unlike in a label, a
            // further row adds to the text. An empty row is kept as an empty line.
            righe.push_back(std::move(line));
            return 0;
        }
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    uint8_t* p = o.fissa;
    if (Rd(p, kOffTestoFattore) <= 0 || p[kOffTestoAncora] == 0) return 1;
    // Characters of all lines, then the line count, the descriptor sizes and the descriptors.
    int64_t caratteri = 0;
    for (const std::u16string& r : righe)
        caratteri += 2 * static_cast<int64_t>(r.size());
    const int64_t L = static_cast<int64_t>(righe.size());
    // 4 bytes for the line count, then 4 for the descriptor size and 2 for the descriptor of a
    // line. For "AB" and "C" the characters take 6 bytes and the table 16: count at 6, sizes at 10
    // and 14, descriptors at 18 and 20, end at 22.
    const int64_t tabella = 4 + 6 * L;
    // Summed in 64 bits and bounded here, so the casts to 32 bits below cannot lose anything.
    if (caratteri + tabella > INT32_MAX / 2) return 1;
    const int32_t total = static_cast<int32_t>(caratteri + tabella);
    Reallocate(o.variabile, std::max(total, kDimBloccoIniziale));
    // The block may be larger than the text needs. The true sizes are the two numbers stored in
    // the fixed part at the end, so readers must go by those and not by dimVariabile.
    o.dimVariabile = std::max(total, kDimBloccoIniziale);
    uint8_t* v = o.variabile;
    int64_t at = 0;
    for (const std::u16string& r : righe) {
        std::memcpy(v + at, r.data(), 2 * r.size());
        at += 2 * static_cast<int64_t>(r.size());
    }
    WrI(v, static_cast<int32_t>(at), static_cast<int32_t>(L));
    at += 4;
    // A descriptor is one 16-bit number, hence the size 2 for all of them.
    for (int64_t i = 0; i < L; ++i, at += 4)
        WrI(v, static_cast<int32_t>(at), 2);
    for (const std::u16string& r : righe) {
        // The length is in bytes, not characters: "AB" is stored as 4. The limit checked at the
        // "TX" row is what makes the cast fit.
        const int16_t bytes = static_cast<int16_t>(2 * r.size());
        std::memcpy(v + at, &bytes, 2);
        at += 2;
    }
    WrI(p, kOffTestoCaratteri, static_cast<int32_t>(caratteri));
    WrI(p, kOffTestoTabella, static_cast<int32_t>(tabella));
    return 0;
}

bool EsportaGIF_Testo(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    // Counts characters and not lines, so a text made of empty lines alone also writes nothing and
    // returns false.
    if (RdI(p, kOffTestoCaratteri) <= 0) return false;
    EsportaGIF_ObjectHead(ctx, o, "TTEXT");
    SaveGIFReal(ctx, "ms", Rd(p, kOffTestoFattore));
    SaveGIFReal(ctx, "xi", Rd(p, kOffTestoPassoX));
    SaveGIFReal(ctx, "yi", Rd(p, kOffTestoPassoY));
    SaveGIFInt(ctx, "LG", static_cast<int8_t>(p[kOffTestoAncora]));
    SaveGIFInt(ctx, "FL", p[kOffTestoModo]);
    for (const RigaTesto& r : RigheTesto(o)) {
        std::u16string line(static_cast<size_t>(r.caratteri), u'\0');
        // inizio is used as a byte offset into the variable part, while caratteri counts 16-bit
        // characters, hence the factor 2. Empty lines skip the copy but still get their row, so
        // the line count is kept.
        if (r.caratteri > 0) std::memcpy(line.data(), o.variabile + r.inizio, 2 * line.size());
        SaveGIFUText(ctx, "TX", line.data(), r.caratteri);
    }
    ScriviStiliOggetto(ctx, o);
    return true;
}

// ---- module instance ------------------------------------------------------------------------------

int32_t ImportaGIF_OModulo(ContestoGIF& ctx, OggettoEspanso& o) {
    // The place of a key gives the offset of its factor: "my" is 1 and goes 8 bytes behind "mx".
    static constexpr std::string_view kScale[3] = {"mx", "my", "mz"};
    AllocaFissa(o, kTipoModulo);
    bool trovato = false;
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        for (int32_t i = 0; i < 3; ++i)
            if (key == kScale[i]) return RealeSopraZero(value, p, kOffModuloScala + 8 * i);
        if (key == "FL") return ModoByte(value, p[128]);
        if (key == "HH") {
            int32_t n = 0, kind = 0, code = 0;
            if (!Intero(value, n)) return 1;
            // Only a drawing or a block can be placed; a number naming anything else fails.
            if (!ModuloDaNumeroGIF(ctx, n, kind, code) || (kind != 10101 && kind != 10201)) return 1;
            // The record keeps the module's type and code from the map, not the file number, which
            // has a meaning just inside this file.
            WrI(p, kOffModuloTipo, kind);
            WrI(p, kOffModuloCodice, code);
            trovato = true;
            return 0;
        }
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    const uint8_t* p = o.fissa;
    // A factor of 0 is refused at its row, so 0 here means that the row was missing; all three are
    // required.
    for (int32_t i = 0; i < 3; ++i)
        if (Rd(p, kOffModuloScala + 8 * i) == 0) return 1;
    // An instance without an "HH" row places nothing and is refused, even when its scales are
    // sound.
    return trovato ? 0 : 1;
}

// The file number comes from the caller, as the record holds the type and code of the module and
// not its number in the file. The keyword row names the kind in words, with 10201 as the block and
// other kinds as the drawing. No style or width rows follow.
void EsportaGIF_OModulo(ContestoGIF& ctx, const OggettoEspanso& o, int32_t moduleNumber) {
    const uint8_t* p = o.fissa;
    EsportaGIF_ObjectHead(
        ctx, o, RdI(p, kOffModuloTipo) == 10201 ? "OBJ_MODULE !!! Block  " : "OBJ_MODULE !!! Disegno");
    SaveGIFReal(ctx, "mx", Rd(p, kOffModuloScala));
    SaveGIFReal(ctx, "my", Rd(p, kOffModuloScala + 8));
    SaveGIFReal(ctx, "mz", Rd(p, kOffModuloScala + 16));
    SaveGIFInt(ctx, "HH", moduleNumber);
    SaveGIFInt(ctx, "FL", p[128]);
}

// ---- surface ----------------------------------------------------------------------------------------

int32_t ImportaGIF_Superficie(ContestoGIF& ctx, OggettoEspanso& o) {
    AllocaFissa(o, kTipoSuperficie);
    std::vector<double> punti;
    // facce holds the number of vertices of a face, vertici the vertex numbers of all faces one
    // after another. Faces 3 and 4 mean that the first three numbers belong to the first face and
    // the next four to the second.
    std::vector<int32_t> facce, vertici;
    // A count stands alone in its row without a key, so the whole row is parsed. Negative counts
    // are refused, 0 passes here and is caught after the loop.
    auto conteggio = [&](int32_t& n) {
        if (TakeRowGIF(ctx) == 0) return false;
        return Intero(RigaGIF(ctx), n) && n >= 0;
    };
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        if (key == "FL") return ModoByte(value, p[kOffSuperficieModo]);
        if (key == "FT") return ModoByte(value, p[kOffSuperficieChiusura]);
        if (key == "PT") {
            int32_t n = 0;
            if (!conteggio(n)) return 1;
            // A second "PT" list replaces the first and is not added to it; "FC" does the same.
            punti.clear();
            for (int32_t i = 0; i < n; ++i) {
                double xyz[3];
                // Points are read one at a time, so memory grows with the rows really present and
                // not with the count the file claims.
                if (ImportaGIF_RighePunti(ctx, xyz, 3, 1) != 0) return 1;
                punti.insert(punti.end(), xyz, xyz + 3);
            }
            return 0;
        }
        if (key == "FC") {
            int32_t n = 0;
            if (!conteggio(n)) return 1;
            facce.clear();
            vertici.clear();
            for (int32_t f = 0; f < n; ++f) {
                int32_t k = 0;
                if (TakeRowGIF(ctx) == 0 || ctx.nuovoRecord || Chiave(ctx) != "fn" ||
                    !Intero(Valore(ctx), k) || k < 0)
                    return 1;
                facce.push_back(k);
                // Vertex numbers come ten to a row with the remainder in the last: 23 are read as
                // 10, 10 and 3. The writer splits them the same way, so the two tens must stay
                // equal.
                for (int32_t done = 0; done < k; done += 10) {
                    int32_t row[10];
                    const int32_t m = std::min(10, k - done);
                    if (ImportaGIF_RigaInteri(ctx, row, m) != 0) return 1;
                    vertici.insert(vertici.end(), row, row + m);
                }
            }
            return 0;
        }
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    const int64_t nv = static_cast<int64_t>(punti.size() / 3);
    if (nv == 0 || facce.empty()) return 1;
    // Vertex numbers count from 1. They are checked after the loop because the faces may come
    // before the points in the block.
    for (int32_t v : vertici)
        if (v < 1 || v > nv) return 1;
    // 8 bytes for a coordinate and 4 for a face count or vertex number. Four points and one face
    // of four give 96 + 4 + 16 = 116 bytes.
    const int64_t bytes =
        8 * static_cast<int64_t>(punti.size()) + 4 * static_cast<int64_t>(facce.size() + vertici.size());
    if (bytes > INT32_MAX / 2) return 1;
    Reallocate(o.variabile, std::max(static_cast<int32_t>(bytes), kDimBloccoIniziale));
    o.dimVariabile = std::max(static_cast<int32_t>(bytes), kDimBloccoIniziale);
    uint8_t* v = o.variabile;
    // The order is points, face counts, vertex numbers, without gaps. EsportaGIF_Superficie and
    // RaddrizzaRiflessione find their data by this order.
    std::memcpy(v, punti.data(), 8 * punti.size());
    std::memcpy(v + 8 * punti.size(), facce.data(), 4 * facce.size());
    std::memcpy(v + 8 * punti.size() + 4 * facce.size(), vertici.data(), 4 * vertici.size());
    uint8_t* p = o.fissa;
    WrI(p, kOffSuperficieNumVertici, static_cast<int32_t>(nv));
    WrI(p, kOffSuperficieNumFacce, static_cast<int32_t>(facce.size()));
    WrI(p, kOffSuperficieDimVariabile, static_cast<int32_t>(bytes));
    return 0;
}

void EsportaGIF_Superficie(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    const int32_t nv = RdI(p, kOffSuperficieNumVertici);
    const int32_t nf = RdI(p, kOffSuperficieNumFacce);
    EsportaGIF_ObjectHead(ctx, o, "SURFACE");
    SaveGIFInt(ctx, "FL", p[kOffSuperficieModo]);
    SaveGIFInt(ctx, "FT", p[kOffSuperficieChiusura]);
    const int64_t limit = o.dimVariabile;
    // Points are written when all of them fit in the variable part. The product is formed in 64
    // bits so that a large count cannot wrap and pass the test.
    if (nv > 0 && int64_t{24} * nv <= limit) {
        SaveGIFKey(ctx, "PT");
        SaveGIFMembriInteri(ctx, &nv, 1);
        for (int32_t i = 0; i < nv; ++i) {
            double xyz[3];
            std::memcpy(xyz, o.variabile + 24 * i, 24);
            SaveGIFMembriReali(ctx, xyz, 3);
        }
    }
    const int64_t offFacce = int64_t{24} * nv;
    if (nf > 0 && offFacce + int64_t{4} * nf <= limit) {
        SaveGIFKey(ctx, "FC");
        SaveGIFMembriInteri(ctx, &nf, 1);
        // The vertex numbers start behind all the face counts. at then moves from face to face, as
        // the faces differ in length and have no stored offsets.
        int64_t at = offFacce + int64_t{4} * nf;
        for (int32_t f = 0; f < nf; ++f) {
            const int32_t k = RdI(o.variabile, static_cast<int32_t>(offFacce + 4 * f));
            if (k < 0 || at + int64_t{4} * k > limit) break;
            SaveGIFInt(ctx, "fn", k);
            for (int32_t done = 0; done < k; done += 10) {
                int32_t row[10];
                const int32_t m = std::min(10, k - done);
                std::memcpy(row, o.variabile + at + 4 * done, 4 * static_cast<size_t>(m));
                SaveGIFMembriInteri(ctx, row, m);
            }
            at += int64_t{4} * k;
        }
    }
    ScriviStiliOggetto(ctx, o);
}

// ---- prism and cylinder -----------------------------------------------------------------------------

int32_t ImportaGIF_Solido(ContestoGIF& ctx, int32_t tipo, OggettoEspanso& o) {
    // The two solids share a reader but not a layout. A prism has three sizes at 96, 104 and 112
    // and its mode at 120; a cylinder has radius and height at 96 and 104, its side count as an
    // integer at 112 and its mode at 116.
    AllocaFissa(o, tipo);
    const bool prisma = tipo == kTipoPrisma;
    GestoreRigheGIF g;
    g.chiave = [&](std::string_view key, std::string_view value) -> int32_t {
        uint8_t* p = o.fissa;
        if (prisma) {
            if (key == "bx") return RealeSopraZero(value, p, 96);
            if (key == "by") return RealeSopraZero(value, p, 104);
            if (key == "bz") return RealeSopraZero(value, p, 112);
            if (key == "FL") return ModoByte(value, p[120]);
            return 2;
        }
        if (key == "rc") return RealeSopraZero(value, p, 96);
        if (key == "hc") return RealeSopraZero(value, p, 104);
        if (key == "NL") {
            int32_t n = 0;
            // A cylinder may have 3 to 80 sides, a wider range than the 3 to 20 of a POLYGON.
            if (!Intero(value, n) || n < 3 || n > 80) return 1;
            WrI(p, 112, n);
            return 0;
        }
        if (key == "FL") return ModoByte(value, p[116]);
        return 2;
    };
    if (LeggiRigheOggetto(ctx, o, g) != 0) return 1;
    const uint8_t* p = o.fissa;
    // All the sizes are required. Offset 112 is a real for the prism and an integer for the
    // cylinder, so the two tests must stay apart.
    if (prisma) return (Rd(p, 96) > 0 && Rd(p, 104) > 0 && Rd(p, 112) > 0) ? 0 : 1;
    return (Rd(p, 96) > 0 && Rd(p, 104) > 0 && RdI(p, 112) != 0) ? 0 : 1;
}

// Any type other than kTipoPrisma is written as a cylinder, so the caller must pass one of the two
// solids, as EsportaGIF_Oggetto does.
void EsportaGIF_Solido(ContestoGIF& ctx, const OggettoEspanso& o) {
    const uint8_t* p = o.fissa;
    if (o.tipo == kTipoPrisma) {
        EsportaGIF_ObjectHead(ctx, o, "PRISMA");
        SaveGIFReal(ctx, "bx", Rd(p, 96));
        SaveGIFReal(ctx, "by", Rd(p, 104));
        SaveGIFReal(ctx, "bz", Rd(p, 112));
        SaveGIFInt(ctx, "FL", p[120]);
    } else {
        EsportaGIF_ObjectHead(ctx, o, "CILINDRO");
        SaveGIFReal(ctx, "rc", Rd(p, 96));
        SaveGIFReal(ctx, "hc", Rd(p, 104));
        SaveGIFInt(ctx, "NL", RdI(p, 112));
        SaveGIFInt(ctx, "FL", p[116]);
    }
    ScriviStiliOggetto(ctx, o);
}
