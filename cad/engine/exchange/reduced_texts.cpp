// Texts and module instances of the reduced exchange kind: OBJ_MODULE, TTEXT when a text's lines
// stack plainly, else one RTEXT per line piece (and one per character for styles the converter
// cannot reproduce), and the frame of a framed label as a closed POLYLINE.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/line_widths.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_layout.h"
#include "platform/core/whole_chars.h"

using namespace ridotto;

namespace {

constexpr uint8_t kSpecchiato = 2;
constexpr int32_t kPezzoRiga = 255; // units of one RTEXT, as a label holds them
constexpr int32_t kOffScrittaColore = 120;
constexpr int32_t kOffScrittaStile = 128;
constexpr int32_t kOffTestoRifColore = 136;
constexpr int32_t kOffTestoColore = 144;
constexpr int32_t kOffTestoStile = 152;
constexpr int32_t kOffScrittaRifColore = 112;

// How far across its box a text's anchor lies: left 0, centre 0.5, right 1.
double FrazioneAncora(int32_t anchor) {
    return anchor >= 1 && anchor <= 9 ? ((anchor - 1) / 3) * 0.5 : 0.0;
}

// The units from the start of text (n units) that one RTEXT holds: as many as a label does
// (kPezzoRiga), a surrogate pair kept whole. The DXF plug-in reads the row whatever its bytes, so
// the escapes of characters the code page lacks cut nothing.
int32_t CaratteriPezzo(const char16_t* text, int32_t n) {
    return static_cast<int32_t>(
        platform::WholeCharsPrefix(std::u16string_view(text, static_cast<size_t>(n)), kPezzoRiga));
}

bool StilePiano(const RecordStileTesto& s) {
    return (s.MD & 2) != 0 && (s.MD & 64) == 0 && (s.MD & 128) == 0 && s.PB == 100 && s.PH == 0;
}

void StiliTesto(ContestoGIF& ctx, const uint8_t* colour, const uint8_t* style) {
    EsportaGIF_StileColoreOggetto(ctx, *reinterpret_cast<const RecordStileColore*>(colour));
    EsportaGIF_StileTestoOggetto(ctx, *reinterpret_cast<const RecordStileTesto*>(style));
}

// Loads the label's style into the view's text state with its size factor and anchor.
void CaricaStile(uint8_t* grc, const OggettoEspanso& label) {
    RecordStileTesto style;
    std::memcpy(&style, label.fissa + kOffScrittaStile, sizeof style);
    StileTestoToGRC(grc, style, Rd(label.fissa, kOffScrittaFattore));
    const int32_t anchor = static_cast<int8_t>(label.fissa[kOffScrittaAncora]);
    std::memcpy(grc + kGRCTestoAncora, &anchor, sizeof anchor);
    StileTestoSetGRC(grc, style, static_cast<int8_t>(label.fissa[kOffScrittaModo]));
}

void RecordRText(ContestoGIF& ctx, const OggettoEspanso& label, const Vettore3& at, int32_t anchor,
                 const char16_t* text, int32_t n) {
    const uint8_t* p = label.fissa;
    const Frame f = Frame::Di(p);
    Testa(ctx, "RTEXT", label.layer);
    Punto(ctx, "xo", "yo", at);
    SaveGIFReal(ctx, "xy", f.Theta());
    SaveGIFReal(ctx, "ms", Rd(p, kOffScrittaFattore));
    SaveGIFInt(ctx, "VS", (p[kOffScrittaModo] & kSpecchiato) ? 1 : 0);
    SaveGIFInt(ctx, "LG", anchor);
    SaveGIFInt(ctx, "FL", p[kOffScrittaModo]);
    SaveGIFUText(ctx, "TX", text, n, kPezzoRiga);
    StiliTesto(ctx, p + kOffScrittaColore, p + kOffScrittaStile);
}

} // namespace

void OModulo_DXF(ContestoGIF& ctx, OggettoEspanso& o, int32_t moduleNumber) {
    const uint8_t* p = o.fissa;
    const Frame f = Frame::Di(p);
    SaveGIFKey(ctx, "<>");
    SaveGIFText(ctx, RdI(p, kOffModuloTipo) == 10201 ? "OBJ_MODULE !!! Block  " : "OBJ_MODULE !!! Disegno");
    SaveGIFInt(ctx, "HM", ctx.HM);
    SaveGIFInt(ctx, "HO", ctx.HO);
    SaveGIFInt(ctx, "HH", moduleNumber);
    SaveGIFInt(ctx, "LY", o.layer);
    Punto(ctx, "xo", "yo", f.O);
    SaveGIFReal(ctx, "xy", f.Theta());
    SaveGIFReal(ctx, "mx", Rd(p, kOffModuloScala));
    SaveGIFReal(ctx, "my", Rd(p, kOffModuloScala + 8));
    // The instance draws its module through the frame's x and y axes (TrasformazioneOModulo): it
    // shows mirrored in the drawing plane exactly when the frame is seen from below. The mode's
    // mirror bit turns only the z axis, which the plane does not show; Modifica > Specchio sets
    // it together with a frame seen from below, so the two must not cancel out here.
    SaveGIFInt(ctx, "VS", f.Senso() < 0 ? 1 : 0);
}

void ScrittaBordo_DXF(uint8_t* grc, ContestoGIF& ctx, const OggettoEspanso& label) {
    const uint8_t* p = label.fissa;
    RecordStileTesto style;
    std::memcpy(&style, p + kOffScrittaStile, sizeof style);
    char16_t text[kMaxCaratteriScritta] = {};
    const int32_t n = CaratteriScritta(label, text);
    if ((style.TY & 8) == 0 || n == 0 || !grc) return;
    CaricaStile(grc, label);
    Vettore3 corners[6] = {};
    int32_t count = 0;
    PennaTesto pen;
    CreatePenText(grc, pen);
    StringToBordo(grc, corners, text, n, static_cast<int8_t>(p[kOffScrittaAncora]), count);
    DeletePenText(grc, pen);
    count = std::clamp(count, 0, 6);
    if (count == 0) return;

    RecordStileLinea line;
    InitStileLinea(line);
    line.LC = 2;
    line.LJ = 3;
    line.sp = SpessoreDaCodice(style.hc, style.FS, 2);
    if (style.MD & 1) line.MD |= 1;
    if (line.sp != 0) line.MD |= 8;

    Lavoro w(kTipoPolilinea);
    w.o.layer = label.layer;
    // The segments run from corner to corner, so the polyline starts on the first corner.
    const Frame f = Frame::Di(p);
    const Vettore3 origin = f.Mondo(corners[0]);
    std::memcpy(w.o.fissa + kOffOrigine, &origin, 24);
    std::memcpy(w.o.fissa + kOffMatrice, f.M.m, 72);
    w.o.fissa[104] = p[kOffScrittaModo];
    w.o.fissa[kOffPolilineaChiusa] = 1;
    std::memcpy(w.o.fissa + 112, p + kOffScrittaRifColore, 4);
    std::memcpy(w.o.fissa + 120, p + kOffScrittaColore, sizeof(RecordStileColore));
    std::memcpy(w.o.fissa + 128, &line, sizeof line);
    Vettore3 rel[6];
    for (int32_t k = 0; k < count; ++k)
        rel[k] = {corners[k].x - corners[0].x, corners[k].y - corners[0].y, corners[k].z - corners[0].z};
    PolilineaDaPunti(w.o, rel, count, count);
    const int32_t lineStyle = ctx.stile[kIndiceLinea];
    ctx.stile[kIndiceLinea] = 0; // the frame's style is its own: always inline
    EsportaGIF_WritePolyline(ctx, w.o);
    ctx.stile[kIndiceLinea] = lineStyle;
}

void Scritta_DXF(uint8_t* grc, ContestoGIF& ctx, OggettoEspanso& label, int32_t& written) {
    uint8_t* p = label.fissa;
    char16_t text[kMaxCaratteriScritta] = {};
    const int32_t n = CaratteriScritta(label, text);
    written = n == 0 ? 0 : 1;
    if (n == 0) return;
    const Frame f = Frame::Di(p);
    if (f.M.m[8] < 0) p[kOffScrittaModo] ^= kSpecchiato;
    RecordStileTesto style;
    std::memcpy(&style, p + kOffScrittaStile, sizeof style);
    const int32_t anchor = static_cast<int8_t>(p[kOffScrittaAncora]);
    // A plain label goes out whole, as one RTEXT: it holds no more than one RTEXT does.
    const bool piano = StilePiano(style);
    if ((piano && CaratteriPezzo(text, n) == n) || !grc) {
        // Without a device to measure on, the text goes out whole.
        RecordRText(ctx, label, f.O, anchor, text, n);
        ScrittaBordo_DXF(grc, ctx, label);
        return;
    }
    CaricaStile(grc, label);
    std::vector<CELL> cells(static_cast<size_t>(n));
    PennaTesto pen;
    CreatePenText(grc, pen);
    StringToCELLAncora(grc, text, n, cells.data(), n);
    DeletePenText(grc, pen);
    for (int32_t i = 0, len = 1; i < n; i += len) {
        len = piano ? CaratteriPezzo(text + i, n - i) : 1;
        bool blank = true;
        for (int32_t k = i; k < i + len && blank; ++k)
            blank = text[k] == u' ';
        if (blank) continue;
        const CELL& c = cells[static_cast<size_t>(i)];
        RecordRText(ctx, label, f.Mondo(c.x, c.y, 0), 1, text + i, len);
    }
    if (piano) ScrittaBordo_DXF(grc, ctx, label);
}

void Testo_DXF(uint8_t* grc, ContestoGIF& ctx, OggettoEspanso& o, int32_t& written) {
    uint8_t* p = o.fissa;
    const int32_t bytes = RdI(p, kOffTestoCaratteri);
    written = 0;
    if (bytes >= -1 && bytes <= 1) return;
    written = 1;
    RecordStileTesto style;
    std::memcpy(&style, p + kOffTestoStile, sizeof style);
    const double xi = Rd(p, kOffTestoPassoX);
    const double yi = Rd(p, kOffTestoPassoY);
    const Frame f = Frame::Di(p);
    const std::vector<RigaTesto> lines = RigheTesto(o);
    if (xi == 0 && (yi >= 0 || (p[kOffTestoModo] & kSpecchiato)) && StilePiano(style)) {
        if (f.M.m[8] < 0) p[kOffTestoModo] ^= kSpecchiato;
        Testa(ctx, "TTEXT", o.layer);
        Punto(ctx, "xo", "yo", f.O);
        SaveGIFReal(ctx, "xy", f.Theta());
        SaveGIFReal(ctx, "ms", Rd(p, kOffTestoFattore));
        SaveGIFReal(ctx, "xi", xi);
        SaveGIFReal(ctx, "yi", yi);
        SaveGIFInt(ctx, "VS", (p[kOffTestoModo] & kSpecchiato) ? 1 : 0);
        SaveGIFInt(ctx, "LG", static_cast<int8_t>(p[kOffTestoAncora]));
        SaveGIFInt(ctx, "FL", p[kOffTestoModo]);
        for (const RigaTesto& r : lines) {
            std::u16string line(static_cast<size_t>(r.caratteri), u'\0');
            if (r.caratteri > 0) std::memcpy(line.data(), o.variabile + r.inizio, 2 * line.size());
            SaveGIFUText(ctx, "TX", line.data(), r.caratteri);
        }
        StiliTesto(ctx, p + kOffTestoColore, p + kOffTestoStile);
        return;
    }

    // One RTEXT per piece of every line, of at most the units a label holds.
    Lavoro w(kTipoScritta);
    w.o.layer = o.layer;
    uint8_t* q = w.o.fissa;
    std::memcpy(q + kOffMatrice, f.M.m, 72);
    Wr(q, kOffScrittaFattore, Rd(p, kOffTestoFattore));
    q[kOffScrittaAncora] = p[kOffTestoAncora];
    std::memcpy(q + kOffScrittaRifColore, p + kOffTestoRifColore, 8);
    std::memcpy(q + kOffScrittaColore, p + kOffTestoColore, sizeof(RecordStileColore));
    std::memcpy(q + kOffScrittaStile, p + kOffTestoStile, sizeof(RecordStileTesto));
    for (size_t k = 0; k < lines.size(); ++k) {
        const RigaTesto& r = lines[k];
        if (r.caratteri <= 0) continue;
        std::u16string line(static_cast<size_t>(r.caratteri), u'\0');
        std::memcpy(line.data(), o.variabile + r.inizio, 2 * line.size());
        // Where each character starts in the line as laid out around its anchor, so every piece
        // sits where its characters stand in the whole line instead of over the pieces before it.
        std::vector<CELL> cells;
        const int32_t first = CaratteriPezzo(line.data(), r.caratteri);
        if (first < r.caratteri && grc) {
            q[kOffScrittaModo] = p[kOffTestoModo];
            CaricaStile(grc, w.o);
            cells.resize(line.size() + 1);
            PennaTesto pen;
            CreatePenText(grc, pen);
            StringToCELLAncora(grc, line.data(), r.caratteri, cells.data(), r.caratteri + 1);
            DeletePenText(grc, pen);
        }
        for (int32_t start = 0, len = 0; start < r.caratteri; start += len) {
            len = CaratteriPezzo(line.data() + start, r.caratteri - start);
            // A piece keeps the line's anchor: its anchor point lies that far across its own part.
            double along = 0;
            if (!cells.empty()) {
                const double left = cells[static_cast<size_t>(start)].x;
                const double right = cells[static_cast<size_t>(start + len)].x;
                along = left + FrazioneAncora(static_cast<int8_t>(p[kOffTestoAncora])) * (right - left);
            }
            const double step = static_cast<double>(k);
            const Vettore3 origin = f.Mondo(step * xi + along, step * yi, 0);
            std::memcpy(q + kOffOrigine, &origin, 24);
            std::memcpy(q + kOffMatrice, f.M.m, 72);
            q[kOffScrittaModo] = p[kOffTestoModo];
            q[kOffScrittaNumCaratteri] = static_cast<uint8_t>(len);
            std::memset(q + kOffScrittaTesto, 0, 2 * kMaxCaratteriScritta);
            std::memcpy(q + kOffScrittaTesto, line.data() + start, 2 * static_cast<size_t>(len));
            bool blank = true;
            for (int32_t i = 0; i < len && blank; ++i)
                blank = line[static_cast<size_t>(start + i)] == u' ';
            if (blank) continue;
            int32_t done = 0;
            Scritta_DXF(grc, ctx, w.o, done);
        }
    }
}
