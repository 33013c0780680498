// Explode of rectangles, polygons, polylines, labels and texts, and the deletion of the source that
// joins the pieces' undo records.
#include "cad/engine/commands/explode.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

// From the colour reference to the end of the fixed part, every curve type holds the same 48
// bytes: colour and line-style references, two attribute words and the attribute block.
constexpr int32_t kDimCodaCurva = 48;
// From the colour reference to the end of the fixed part, labels and texts hold the same 160
// bytes: colour and text-style references and their own colour and text style.
constexpr int32_t kDimCodaTesto = 160;
constexpr int32_t kOffTestoColore = 136;
constexpr int32_t kOffScrittaColore = 112;
constexpr int32_t kBlank = 32;

// Set when the object list refused a piece: the explode is then taken back whole by its store.
bool g_pezzoRifiutato = false;

void InserisciPezzo(RecordDocumento& d, RecordModulo& module, OggettoEspanso& piece, int32_t& position) {
    const int32_t count = module.oggetti.count;
    AccessMDOgg(d, module, piece, position, kAccessoInserisci, kInserisciDopo, kNodoDopo);
    if (module.oggetti.count == count + 1)
        ++position;
    else
        g_pezzoRifiutato = true;
}

int32_t CodaCurva(int32_t tipo) {
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    return layout ? layout->riferimento[kIndiceColore] : -1;
}

Vettore3 Mondo(const Vettore3& origin, const MatriceRotazione& M, const Vettore3& p) {
    return {origin.x + M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z,
            origin.y + M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
            origin.z + M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
}

double Distanza(const Vettore3& a, const Vettore3& b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// A new curve piece of type tipo with the source's layer, placement matrix, origin and curve tail.
struct Pezzo {
    OggettoEspanso o{};
    Pezzo(const OggettoEspanso& source, int32_t tipo, const Vettore3& origin, const MatriceRotazione& M) {
        CreateOggettoTipo(o, tipo);
        o.layer = source.layer;
        ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
        std::memcpy(o.fissa + kOffMatrice, &M, sizeof M);
        const int32_t from = CodaCurva(source.tipo), to = CodaCurva(tipo);
        if (from >= 0 && to >= 0 && from + kDimCodaCurva <= source.dimFissa &&
            to + kDimCodaCurva <= o.dimFissa)
            std::memcpy(o.fissa + to, source.fissa + from, kDimCodaCurva);
        int32_t mode = 0;
        ModoOggetto(o, mode, 2);
    }
    ~Pezzo() { TerminateOggetto(o); }
    Pezzo(const Pezzo&) = delete;
    Pezzo& operator=(const Pezzo&) = delete;

    void Spessori(double t0, double t1) {
        if (o.dimReali < 2 * kDimReale) {
            Reallocate(o.reali, 2 * kDimReale);
            o.dimReali = 2 * kDimReale;
        }
        if (!o.reali) return;
        o.reali[0] = t0;
        o.reali[1] = t1;
        o.numReali = 2;
    }
    // Stored right after position, which then names the piece.
    void Inserisci(RecordDocumento& d, RecordModulo& module, int32_t& position) {
        InserisciPezzo(d, module, o, position);
    }
};

// The sides of a closed outline of n corners (in the source's frame) as lines; a thickness pair of
// the source is spread along the outline by length.
void Lati(RecordDocumento& d, RecordModulo& module, const OggettoEspanso& source, const Vettore3* corners,
          int32_t n, int32_t& position) {
    Vettore3 origin;
    MatriceRotazione M;
    RiferimentoFissa(source.fissa, origin, M);
    double perimeter = 0;
    for (int32_t i = 0; i < n; ++i)
        perimeter += Distanza(corners[i], corners[(i + 1) % n]);
    if (perimeter == 0) perimeter = 1;
    const bool thick = source.numReali >= 2 && source.reali;
    const double t0 = thick ? source.reali[0] : 0, t1 = thick ? source.reali[1] : 0;
    double before = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Vettore3& a = corners[i];
        const Vettore3& b = corners[(i + 1) % n];
        Pezzo line(source, kTipoRetta, Mondo(origin, M, a), M);
        ScriviVettoreFissa(line.o.fissa, kDimRiferimento, {b.x - a.x, b.y - a.y, b.z - a.z});
        const double after = before + Distanza(a, b);
        if (thick) line.Spessori(t0 + (t1 - t0) * before / perimeter, t0 + (t1 - t0) * after / perimeter);
        before = after;
        line.Inserisci(d, module, position);
    }
}

// A label or text piece: the source's fixed part from the colour reference on (references and own
// styles), its size factor, mode byte and matrix; anchor code 1.
void Scritta(const OggettoEspanso& source, OggettoEspanso& label, const Vettore3& origin,
             const char16_t* text, int32_t n) {
    CreateOggettoTipo(label, kTipoScritta);
    label.layer = source.layer;
    if (source.tipo == kTipoScritta) {
        std::memcpy(label.fissa, source.fissa, static_cast<size_t>(label.dimFissa));
    } else {
        std::memcpy(label.fissa + kOffMatrice, source.fissa + kOffMatrice, sizeof(MatriceRotazione));
        std::memcpy(label.fissa + kOffScrittaFattore, source.fissa + kOffTestoFattore, 8);
        label.fissa[kOffScrittaModo] = source.fissa[kOffTestoModo];
        std::memcpy(label.fissa + kOffScrittaColore, source.fissa + kOffTestoColore, kDimCodaTesto);
    }
    ScriviVettoreFissa(label.fissa, kOffOrigine, origin);
    label.fissa[kOffScrittaAncora] = 1;
    label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(n);
    std::memset(label.fissa + kOffScrittaTesto, 0, 2 * kMaxCaratteriScritta);
    std::memcpy(label.fissa + kOffScrittaTesto, text, 2 * static_cast<size_t>(n));
}

void InserisciScritta(RecordDocumento& d, RecordModulo& module, OggettoEspanso& label, int32_t& position) {
    InserisciPezzo(d, module, label, position);
    TerminateOggetto(label);
}

// Sets the text's style up on the module's view as for drawing and selects its font; false when
// the text cannot be measured (then nothing was selected).
bool PreparaTesto(RecordModulo& module, OggettoEspanso& text, PennaTesto& pen) {
    if (!module.grc || !CaricaStileTesto(module, text) || !TestoMisurabile(module.grc)) return false;
    CreatePenText(module.grc, pen);
    return true;
}

// One label per character that is not a blank, each where the character was laid out; a
// character of two units (a surrogate pair) is one label, placed where its first unit was.
void CaratteriScrittaPezzi(RecordDocumento& d, RecordModulo& module, OggettoEspanso& source,
                           int32_t& position) {
    char16_t text[kMaxCaratteriScritta] = {};
    const int32_t n = CaratteriScritta(source, text);
    PennaTesto pen;
    if (n <= 0 || !PreparaTesto(module, source, pen)) return;
    std::vector<CELL> cells(static_cast<size_t>(n) + 1);
    StringToCELLAncora(module.grc, text, n, cells.data(), n + 1);
    DeletePenText(module.grc, pen);
    Vettore3 origin;
    MatriceRotazione M;
    RiferimentoFissa(source.fissa, origin, M);
    const std::u16string_view units(text, static_cast<size_t>(n));
    for (int32_t i = 0, length = 1; i < n; i += length) {
        length = static_cast<int32_t>(platform::CharUnitsAt(units, static_cast<size_t>(i)));
        if (text[i] == kBlank) continue;
        const CELL& cell = cells[static_cast<size_t>(i)];
        OggettoEspanso label{};
        Scritta(source, label, Mondo(origin, M, {cell.x, cell.y, 0}), &text[i], length);
        InserisciScritta(d, module, label, position);
    }
}

// One label per line that has characters other than blanks (and fewer than a label holds), where
// the line was laid out.
void RigheTestoPezzi(RecordDocumento& d, RecordModulo& module, OggettoEspanso& source, int32_t& position) {
    const std::vector<RigaTesto> righe = RigheTesto(source);
    PennaTesto pen;
    if (righe.empty() || !PreparaTesto(module, source, pen)) return;
    std::vector<Vettore3> origins(righe.size());
    TestoPosizioniCaratteri(module.grc, source, origins.data());
    // A line is drawn from its origin unanchored; a label of anchor code 1 puts the lower-left
    // corner of its box at its own origin, so the piece goes to the line's box corner.
    std::vector<std::vector<char16_t>> lines;
    for (size_t i = 0; i < righe.size(); ++i) {
        lines.push_back(CaratteriRigaTesto(source, righe[i]));
        Vettore3 box[2];
        StringToBox(module.grc, box, lines.back().data(), righe[i].caratteri, 0);
        origins[i].x += box[0].x;
        origins[i].y += box[0].y;
    }
    DeletePenText(module.grc, pen);
    Vettore3 origin;
    MatriceRotazione M;
    RiferimentoFissa(source.fissa, origin, M);
    for (size_t i = 0; i < righe.size(); ++i) {
        const std::vector<char16_t>& chars = lines[i];
        const int32_t n = static_cast<int32_t>(chars.size());
        if (n == 0 || n >= kMaxCaratteriScritta) continue;
        bool blank = true;
        for (char16_t c : chars)
            blank = blank && c == kBlank;
        if (blank) continue;
        OggettoEspanso label{};
        Scritta(source, label, Mondo(origin, M, origins[i]), chars.data(), n);
        InserisciScritta(d, module, label, position);
    }
}

int32_t Parola(const void* at, int64_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(at) + offset, 4);
    return v;
}
void ScriviParola(void* at, int64_t offset, int32_t v) {
    std::memcpy(static_cast<uint8_t*>(at) + offset, &v, 4);
}

void EliminaSorgente(RecordDocumento& d, RecordModulo& module, int32_t code) {
    OggettoEspanso unused{};
    const int32_t pos = BoxElementFind(module.oggetti, code);
    if (pos != 0) AccessMDOgg(d, module, unused, pos, kAccessoElimina, 0, 0);
}

// Deletes the source so that its deletion joins the records of its pieces; a buffer that holds no
// piece (no object-step record) keeps the source.
void EliminaSeHaPezzi(RecordDocumento& d, RecordModulo& module, int32_t code) {
    void* undo = module.undo;
    if (!undo || TestUndoVuoto(undo) == 1) return;
    const int32_t kind = Parola(undo, 4);
    if (kind == kUndoOggetti) return EliminaSorgente(d, module, code);
    if (kind != kUndoGruppo) return;
    // A group (left by the merge of a module's copies): its object-step record is taken out as
    // the module's buffer, grows by the deletion and goes back in its place.
    const int32_t length = Parola(undo, 0);
    int64_t at = kDimTestaGruppo;
    while (at + kDimTestaUndo <= length) {
        const int32_t size = Parola(undo, at);
        if (size < kDimTestaUndo || at + size > length) return;
        if (Parola(undo, at + 4) == kUndoOggetti) break;
        at += size;
    }
    if (at + kDimTestaUndo > length) return;
    const int32_t size = Parola(undo, at);
    void* steps = nullptr;
    Allocate(steps, size);
    if (!steps) return;
    std::memcpy(steps, static_cast<uint8_t*>(undo) + at, static_cast<size_t>(size));
    module.undo = steps;
    EliminaSorgente(d, module, code);
    const int32_t grown = Parola(module.undo, 0);
    void* group = nullptr;
    Allocate(group, length - size + grown);
    if (group) {
        auto* out = static_cast<uint8_t*>(group);
        const auto* in = static_cast<const uint8_t*>(undo);
        std::memcpy(out, in, static_cast<size_t>(at));
        std::memcpy(out + at, module.undo, static_cast<size_t>(grown));
        std::memcpy(out + at + grown, in + at + size, static_cast<size_t>(length - at - size));
        ScriviParola(group, 0, length - size + grown);
    }
    Deallocate(module.undo);
    Deallocate(undo);
    module.undo = group;
}

} // namespace

void ModificaOggettoEsplodi_Polilinea(RecordDocumento& d, OggettoEspanso& polyline, RecordModulo& module,
                                      int32_t& position) {
    const int32_t n = NumeroElementiLista(polyline);
    if (n <= 0) return;
    Vettore3 origin;
    MatriceRotazione M;
    RiferimentoFissa(polyline.fissa, origin, M);
    Vettore3 current{0, 0, 0};
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* header = nullptr;
        uint8_t* body = nullptr;
        if (!ElementoLista(polyline, i, header, body)) return;
        const int32_t kind = Parola(header, 0);
        const Vettore3 start = Mondo(origin, M, current);
        Vettore3 end{};
        int32_t tipo = 0;
        switch (kind) {
        case kElementoSegmento:
            tipo = kTipoRetta;
            end = VettoreFissa(body, 0);
            break;
        case kElementoQSpline:
            tipo = kTipoQSpline;
            end = VettoreFissa(body, 24);
            break;
        case kElementoCSpline:
            tipo = kTipoCSpline;
            end = VettoreFissa(body, 48);
            break;
        case kElementoArco:
            tipo = kTipoArcoCerchio;
            end = VettoreFissa(body, 24);
            break;
        default:
            CADFatalError("ModificaOggettoEsplodi_Polilinea");
            return;
        }
        Pezzo piece(polyline, tipo, start, M);
        if (tipo == kTipoArcoCerchio) {
            const Vettore3 mid = VettoreFissa(body, 0);
            Vettore3 centre;
            MatriceRotazione frame;
            double radius = 0, sweep = 0;
            ArcoCerchio3Punti(start,
                              Mondo(origin, M, {current.x + mid.x, current.y + mid.y, current.z + mid.z}),
                              Mondo(origin, M, {current.x + end.x, current.y + end.y, current.z + end.z}),
                              centre, frame, radius, sweep);
            ScriviVettoreFissa(piece.o.fissa, kOffOrigine, centre);
            std::memcpy(piece.o.fissa + kOffMatrice, &frame, sizeof frame);
            ScriviRealeFissa(piece.o.fissa, kDimRiferimento, radius);
            ScriviRealeFissa(piece.o.fissa, kDimRiferimento + 8, 0.0);
            ScriviRealeFissa(piece.o.fissa, kDimRiferimento + 16, sweep);
        } else {
            std::memcpy(piece.o.fissa + kDimRiferimento, body, static_cast<size_t>(DimCorpoElementoPL(kind)));
        }
        if (polyline.reali && polyline.numReali >= 2 * i)
            piece.Spessori(polyline.reali[2 * i - 2], polyline.reali[2 * i - 1]);
        piece.Inserisci(d, module, position);
        current = {current.x + end.x, current.y + end.y, current.z + end.z};
    }
}

void ModificaOggettoEsplodi(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (!r.selList || r.selCount < 1) return;
    const int32_t code = r.selList[0].codice;
    int32_t position = BoxElementFind(module.oggetti, code);
    if (position == 0) {
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    OggettoEspanso source{};
    CreateOggetto(source);
    EspandiOggettoModulo(module, position, source);
    ParametriOggetto(module, source);
    g_pezzoRifiutato = false;
    const uint32_t refused = OggettiRifiutati();
    switch (source.tipo) {
    case kTipoRettangolo: {
        Vettore3 corners[4];
        RettangoloToRP(source.fissa, corners);
        Lati(d, module, source, corners, 4, position);
        break;
    }
    case kTipoPoligono: {
        const int32_t n = InteroFissa(source.fissa, kOffPoligonoLati);
        if (n >= 3 && n <= (1 << 16)) {
            std::vector<Vettore3> corners(static_cast<size_t>(n));
            PoligonoToRP(source.fissa, corners.data());
            Lati(d, module, source, corners.data(), n, position);
        }
        break;
    }
    case kTipoPolilinea:
        ModificaOggettoEsplodi_Polilinea(d, source, module, position);
        break;
    case kTipoScritta:
        CaratteriScrittaPezzi(d, module, source, position);
        break;
    case kTipoTesto:
        RigheTestoPezzi(d, module, source, position);
        break;
    case kTipoModulo:
        EsplodiOggetto_Modulo(d, module, source, position);
        break;
    default:
        CADFatalError("ModificaOggettoEsplodi");
        break;
    }
    TerminateOggetto(source);
    if (g_pezzoRifiutato || OggettiRifiutati() != refused) {
        r.result = kRisultatoStoreRifiutato;
        return;
    }
    EliminaSeHaPezzi(d, module, code);
    for (int32_t i = 1; i < r.selCount; ++i)
        r.selList[i - 1] = r.selList[i];
    --r.selCount;
}
