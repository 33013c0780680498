/*
 * Works out which window of the drawing goes on paper, at what scale and on how many sheets, shows
 * this over the view, and runs the job that picks the window or the sheet position.
 * CalcolaFinestraStampa puts the effective window, scale and sheet origin into the settings block,
 * from which the page and drawing functions read them. In InputStampa a pick advances through
 * InputStampa_Comandi, is written by InputStampa_Store and ends in Fine. Shading and sheet outline
 * are drawn in XOR, so they vanish only when drawn again with unchanged values.
 */
#include "cad/engine/commands/print_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/point_entry.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/engine_services.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kPromptPrimoVertice = 11473;   // "Punto del primo vertice"
constexpr int32_t kPromptSecondoVertice = 11474; // "Punto del secondo vertice"
constexpr int32_t kPromptPosizione = 11457;      // "Posizione"
// The Ctrl-key options of a point step (snap, grid, ortho) come from the document's list of
// input mode 401.
constexpr int32_t kTabellaOpzioni = 401;
// A point with no ortho reference (the builder mode and ortho base of a step).
constexpr int32_t kOrtoNessuno = -100;
// A sheet grid larger than this is not a print anybody wants: the page count stops there.
constexpr int64_t kMaxPagine = 9999;
// Relative slack of the page grid, so that a window that ends on a sheet edge takes no sheet more.
constexpr double kTolleranzaPagina = 1e-9;

// The member order matches printRect and effectiveWindow, which are filled from it with memcpy.
// Picked corners may come in any order.
struct Finestra {
    double x1, y1, x2, y2;
};

Finestra FinestraVista(const uint8_t* grc) {
    const double x0 = grc::Real(grc, grc::Stored(kGRCOriginX));
    const double y0 = grc::Real(grc, grc::Stored(kGRCOriginY));
    return {x0, y0, x0 + grc::Real(grc, grc::Stored(kGRCMondoX)), y0 + grc::Real(grc, grc::Stored(kGRCMondoY))};
}

HDC Uscita(const uint8_t* grc) {
    return static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
}

POINT Pixel(const uint8_t* grc, double x, double y) {
    int32_t pixel[2];
    const double world[3] = {x, y, 0.0};
    TrasMondoPixel(grc, pixel, world);
    return POINT{pixel[0], pixel[1]};
}

int32_t Colore(const uint8_t* grc) {
    return ColoreFoglio(grc::Int(grc, grc::Stored(kGRCColoreSfondo)));
}

void Rettangolo(uint8_t* grc, const Finestra& f) {
    const Vettore3 corners[5] = {
        {f.x1, f.y1, 0}, {f.x2, f.y1, 0}, {f.x2, f.y2, 0}, {f.x1, f.y2, 0}, {f.x1, f.y1, 0}};
    DisegnaPolilineaXOR(grc, corners, 5, Colore(grc), false);
}

// The print window outlined and the rest of the view covered by a sparse diagonal hatch, all in
// XOR, so that the same call erases it.
void Ombreggiatura(uint8_t* grc, const Finestra& stampa) {
    const HDC dc = Uscita(grc);
    if (!dc) return;
    const Finestra vista = FinestraVista(grc);
    const Finestra rings[2] = {vista, stampa};
    std::vector<POINT> points;
    for (const Finestra& f : rings)
        for (const auto& [x, y] : {std::pair{f.x1, f.y1}, {f.x2, f.y1}, {f.x2, f.y2}, {f.x1, f.y2}})
            points.push_back(Pixel(grc, x, y));
    const int32_t counts[2] = {4, 4};
    // The colour has red in its low byte and the pattern has blue there, so the two swap places:
    // 0x00102030 becomes 0x00302010.
    const auto colour = static_cast<uint32_t>(Colore(grc));
    // 32-bit pattern pixels are 0x00RRGGBB; black pixels leave the picture unchanged under XOR.
    const uint32_t ink = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    uint32_t pattern[64] = {};
    for (int32_t i = 0; i < 8; ++i)
        pattern[i * 8 + (7 - i)] = ink;
    const HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, pattern);
    const HBRUSH brush = bitmap ? CreatePatternBrush(bitmap) : 0;
    if (brush) {
        const int32_t state = SaveDC(dc);
        SetROP2(dc, R2_XORPEN);
        // Under ALTERNATE an area inside both rings stays empty and an area inside one is filled,
        // so the hatch covers the view except the print window, whatever the order of its corners.
        SetPolyFillMode(dc, ALTERNATE);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        PolyPolygon(dc, points.data(), counts, 2);
        RestoreDC(dc, state);
        DeleteObject(brush);
    }
    if (bitmap) DeleteObject(bitmap);
    Rettangolo(grc, stampa);
}

void Foglio(uint8_t* grc, const PrintSettingsBlock& s, double x, double y) {
    // printScale is paper size over drawing size, so dividing by it gives the sheet's size in the
    // drawing: a paper width of 210 at 0.005 covers 42000.
    const double p = s.printScale > 0 ? s.printScale : 1.0;
    Rettangolo(grc, {x, y, x + s.paperWidth / p, y + s.paperHeight / p});
}

Vettore3 Voce(const RecordInput& r, int32_t k) {
    return r.pointBuffer[k - 1].punto;
}

// The preview of the pick: the shading up to the pointer, or the sheet at the pointer.
void Anteprima(RecordModulo& module, RecordInput& r) {
    if (r.pointCount < 1 || r.pointBuffer == nullptr) return;
    uint8_t* grc = module.grc;
    const Vettore3 last = Voce(r, r.pointCount);
    if (r.command == kStampaRiquadro) {
        if (r.pointCount < 2) return;
        const Vettore3 first = Voce(r, 1);
        Ombreggiatura(grc, {first.x, first.y, last.x, last.y});
    } else {
        Foglio(grc, LoadPrintSettings(module), last.x, last.y);
    }
}

void MostraAnteprima(RecordModulo& module, RecordInput& r, int32_t state) {
    // Drawing toggles the preview, so a call for the state already recorded must do nothing, or a
    // second show would erase it.
    if (r.objectPreview != 1 || r.previewShown == state) return;
    r.previewShown = state;
    Anteprima(module, r);
}

// The marker, the cross-hair, the preview and the working objects, shown or hidden together.
void Tutti(RecordModulo& module, RecordInput& r, int32_t state) {
    FeedbackMarker(module, r, state);
    FeedbackCursore(module, r, state);
    MostraAnteprima(module, r, state);
    FeedbackOggettiLavoro(module, r, state);
}

// After a redraw the feedback is gone from the view while the flags still say shown. Clearing a
// flag first lets its feedback function draw again; the preview is drawn directly, because
// MostraAnteprima would return at the equal state.
void Ridisegna(RecordModulo& module, RecordInput& r) {
    if (r.markerShown == 1) r.markerShown = 0, FeedbackMarker(module, r, 1);
    if (r.cursorShown == 1) r.cursorShown = 0, FeedbackCursore(module, r, 1);
    if (r.previewShown == 1) Anteprima(module, r);
    if (r.workObjectsShown == 1) r.workObjectsShown = 0, FeedbackOggettiLavoro(module, r, 1);
}

// After a step: a point step takes the Ctrl-key options of the common table unless it chose its
// own; a step that takes no point has none.
void TabellaOpzioni(RecordDocumento& document, RecordInput& r) {
    if (r.inputKind != kInputPoint) {
        r.inputModes = nullptr;
        r.inputModeCount = 0;
    } else if (r.inputModes == nullptr && r.done != 1) {
        SelectKeyTable(document, r, kTabellaOpzioni);
    }
}

void Fine(RecordModulo& module, RecordInput& r, EventoJob& e) {
    // The feedback goes first: erasing the preview reads the point buffer, which the lines below
    // release and empty.
    Tutti(module, r, 0);
    r.lastSnapCode = 0;
    LiberaBufferJob(r);
    r.pointCount = 0;
    r.inputKind = kInputFinish;
    r.inputModes = nullptr;
    r.inputModeCount = 0;
    e.event = kJobAnswerFinished;
}

// The grid of sheets around the window: first and last column and row, counted from the sheet at
// paperOrigin.
struct Griglia {
    int64_t col0, col1, row0, row1;
    double w, h;
};

Griglia GrigliaPagine(const PrintSettingsBlock& s) {
    Griglia g{0, 0, 0, 0, 0, 0};
    const double p = s.printScale > 0 ? s.printScale : 1.0;
    g.w = s.paperWidth / p;
    g.h = s.paperHeight / p;
    // The negated tests also catch NaN. A sheet without a usable size leaves the grid at column 0
    // and row 0, which counts as one page.
    if (!(g.w > 0) || !(g.h > 0) || !std::isfinite(g.w) || !std::isfinite(g.h)) return g;
    const double* f = s.effectiveWindow;
    // Finds the sheets along one axis. With origin 0 and size 210, a window from 0 to 420 gives a
    // = 0 and b = 2, so first is 0 and last is 2 - 1 = 1; up to 421, b is about 2.005 and last
    // becomes 2. Values that are not finite leave the indices at 0.
    auto span = [](double lo, double hi, double origin, double size, int64_t& first, int64_t& last) {
        const double a = (lo - origin) / size, b = (hi - origin) / size;
        if (!std::isfinite(a) || !std::isfinite(b)) return;
        first = static_cast<int64_t>(std::floor(a + kTolleranzaPagina * std::max(1.0, std::abs(a))));
        last = static_cast<int64_t>(std::ceil(b - kTolleranzaPagina * std::max(1.0, std::abs(b)))) - 1;
        // An empty window on a sheet edge would end before it begins: at 2 it gives first 2 and
        // last 1, which is raised to 2, so one sheet remains.
        if (last < first) last = first;
        if (last - first >= kMaxPagine) last = first + kMaxPagine - 1;
    };
    span(std::min(f[0], f[2]), std::max(f[0], f[2]), s.paperOrigin[0], g.w, g.col0, g.col1);
    span(std::min(f[1], f[3]), std::max(f[1], f[3]), s.paperOrigin[1], g.h, g.row0, g.row1);
    return g;
}

} // namespace

// Colours whose red, green and blue add up to less than 100 give way to a grey of 100 each,
// because a nearly black XOR pen would hardly change the picture. Black becomes 0x00646464, while
// a red of 100 alone is kept; the top byte passes through.
int32_t ColoreFoglio(int32_t background) {
    const int32_t r = background & 0xFF, g = background >> 8 & 0xFF, b = background >> 16 & 0xFF;
    if (r + g + b >= 100) return background;
    return static_cast<int32_t>(static_cast<uint32_t>(background) & 0xFF000000u) | 100 | 100 << 8 | 100 << 16;
}

// Modes still at 0 become 1. Window mode 1 takes the current view, mode 2 the stored printRect.
// Example in scale mode 1: a window 42000 by 20000 from (0, 0) on paper of 210 by 297 has ratios
// 200 and about 67.3; fit is 200, printScale 0.005 and the sheet 42000 by 59400, so centring puts
// paperOrigin at (0, -19700).
void CalcolaFinestraStampa(PrintSettingsBlock& s, const uint8_t* grc) {
    const Finestra vista = FinestraVista(grc);
    if (s.windowMode == 0) {
        s.windowMode = 1;
        std::memcpy(s.printRect, &vista, sizeof vista);
    }
    if (s.scaleMode == 0) s.scaleMode = 1;
    if (s.windowMode == 1) std::memcpy(s.effectiveWindow, &vista, sizeof vista);
    if (s.windowMode == 2) std::memcpy(s.effectiveWindow, s.printRect, sizeof s.printRect);
    const double x1 = s.effectiveWindow[0], y1 = s.effectiveWindow[1];
    const double x2 = s.effectiveWindow[2], y2 = s.effectiveWindow[3];
    const double rx = s.paperWidth > 0 ? std::abs(x2 - x1) / s.paperWidth : 0.0;
    const double ry = s.paperHeight > 0 ? std::abs(y2 - y1) / s.paperHeight : 0.0;
    // The larger ratio is taken so that both sides of the window fit on the sheet.
    double fit = std::max(rx, ry);
    if (!(fit > 0) || !std::isfinite(fit)) fit = 1.0;
    s.fitRatio = fit;
    const double scale = s.scaleMode == 2 ? s.fixedScale : fit;
    s.printScale = scale > 0 && std::isfinite(scale) ? 1.0 / scale : 1.0;
    // Only the fitted scale centres the sheet; with a fixed scale the stored paperOrigin, which
    // the user may have picked, is kept.
    if (s.scaleMode == 1) {
        s.paperOrigin[0] = (x1 + x2 - s.paperWidth / s.printScale) / 2;
        s.paperOrigin[1] = (y1 + y2 - s.paperHeight / s.printScale) / 2;
    }
}

void CalcolaFinestraStampa(RecordModulo& module) {
    if (!module.grc) return;
    PrintSettingsBlock settings = LoadPrintSettings(module);
    CalcolaFinestraStampa(settings, module.grc);
    StorePrintSettings(module, settings);
}

// A second call with the same parts and unchanged settings erases what the first drew, so the
// erasing call must come before new settings are stored.
void DisegnaFinestraStampa(RecordDocumento&, RecordModulo& module, int32_t parts) {
    uint8_t* grc = module.grc;
    const PrintSettingsBlock s = LoadPrintSettings(module);
    if (!grc || s.printFrameOff != 0 || !Uscita(grc)) return;
    if (parts & kFrameWindow) {
        const double* f = s.effectiveWindow;
        Ombreggiatura(grc, {f[0], f[1], f[2], f[3]});
    }
    if (parts & kFrameSheet) Foglio(grc, s, s.paperOrigin[0], s.paperOrigin[1]);
}

void ClipAreaDisegno(uint8_t* grc) {
    if (!grc) return;
    const double x1 = grc::Real(grc, kGRCBoxRidisegno), y1 = grc::Real(grc, kGRCBoxRidisegno + 8);
    const double x3 = grc::Real(grc, kGRCBoxRidisegno + 48), y3 = grc::Real(grc, kGRCBoxRidisegno + 56);
    const POINT a = Pixel(grc, x1, y1), c = Pixel(grc, x3, y3);
    // The far corner's own pixel row and column belong to the area.
    const int32_t left = std::min(a.x, c.x), right = std::max(a.x, c.x) + 1;
    const int32_t top = std::min(a.y, c.y), bottom = std::max(a.y, c.y) + 1;
    const HDC output = Uscita(grc);
    const auto second = static_cast<HDC>(grc::Int(grc, kGRCDcSecondo));
    for (HDC dc : {output, second == output ? HDC(0) : second}) {
        if (!dc) continue;
        if (const HRGN region = CreateRectRgn(left, top, right, bottom)) {
            // RGN_AND can only narrow the clip the device context already has. The call works on a
            // copy of the region, so ours is deleted right after.
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
    }
}

int32_t PagineStampa(const PrintSettingsBlock& s) {
    const Griglia g = GrigliaPagine(s);
    return static_cast<int32_t>(std::min<int64_t>((g.col1 - g.col0 + 1) * (g.row1 - g.row0 + 1), kMaxPagine));
}

// Pages run from 1, left to right and from the top row down. With columns 0 to 1 and rows 0 to 2,
// page 4 gives 3 / 2 = 1, so row 2 - 1 = 1, and 3 % 2 = 1, so column 1. A page outside the range
// returns false and leaves record untouched.
bool PaginaStampa(const PrintSettingsBlock& s, int32_t page, RecordStampa& record) {
    const Griglia g = GrigliaPagine(s);
    if (page < 1 || page > PagineStampa(s)) return false;
    const int64_t columns = g.col1 - g.col0 + 1;
    const int64_t row = g.row1 - (page - 1) / columns; // top row first
    const int64_t column = g.col0 + (page - 1) % columns;
    record.origine[0] = s.paperOrigin[0] + static_cast<double>(column) * g.w;
    record.origine[1] = s.paperOrigin[1] + static_cast<double>(row) * g.h;
    record.sfondo = s.backgroundColour;
    record.regole[0] = s.switchC;
    record.regole[1] = s.switchS;
    record.regole[2] = s.switchZ;
    record.scala = s.printScale;
    std::memcpy(record.finestra, s.effectiveWindow, sizeof record.finestra);
    record.carta[0] = s.paperWidth;
    record.carta[1] = s.paperHeight;
    return true;
}

// Clearing the label makes the next move onto the same labelled snap point count as another place,
// so the hidden feedback is drawn again.
void TracciaOffStampa(RecordDocumento&, RecordModulo& module, RecordInput& r) {
    Tutti(module, r, 0);
    r.lastSnapCode = 0;
}

// Advances to the next step and sets it up; called at the start and again after each accepted
// point. A window pick takes two points and is done at step 3, a sheet pick takes one and is done
// at step 2.
void InputStampa_Comandi(RecordModulo& module, RecordInput& r) {
    ++r.step;
    r.numericInput = kNumericInputLive;
    if (r.command == kStampaRiquadro) {
        if (r.step == 1) {
            r.inputKind = kInputPoint;
            r.promptId = kPromptPrimoVertice;
            r.cursorKind = 1;
            InputNumericSet(module, r, kNumericoPunto, 0x1101, 0, 0);
        } else if (r.step == 2) {
            r.promptId = kPromptSecondoVertice;
            r.objectPreview = 1;
            r.builderMode = kOrtoNessuno;
            SetOrthoBase(r, kOrtoNessuno);
            InputNumericSet(module, r, kNumericoPunto, 0x1203, 1, 0);
        } else {
            r.done = 1;
        }
        return;
    }
    if (r.command == kStampaFoglio && r.subCommand == kStampaFoglioPunto) {
        if (r.step == 1) {
            r.inputKind = kInputPoint;
            r.promptId = kPromptPosizione;
            r.objectPreview = 1;
            r.cursorKind = 1;
            r.builderMode = kOrtoNessuno;
            SetOrthoBase(r, kOrtoNessuno);
            InputNumericSet(module, r, kNumericoPunto, 0x1101, 0, 0);
        } else {
            r.done = 1;
        }
        return;
    }
    CADFatalError("InputStampa_Comandi");
}

void InputStampa_Store(RecordModulo& module, RecordInput& r) {
    PrintSettingsBlock s = LoadPrintSettings(module);
    if (r.command == kStampaRiquadro && r.pointCount >= 2) {
        const Vettore3 a = Voce(r, 1), b = Voce(r, 2);
        // The corners are stored as picked, unsorted; CalcolaFinestraStampa copies them into the
        // effective window only in window mode 2.
        s.printRect[0] = a.x, s.printRect[1] = a.y, s.printRect[2] = b.x, s.printRect[3] = b.y;
    } else if (r.command == kStampaFoglio && r.pointCount >= 1) {
        const Vettore3 a = Voce(r, 1);
        s.paperOrigin[0] = a.x, s.paperOrigin[1] = a.y;
    } else {
        CADFatalError("InputStampa_Store");
        return;
    }
    StorePrintSettings(module, s);
}

void InputStampa(RecordDocumento& document, RecordModulo& module, RecordInput& r, EventoJob& e) {
    // e carries the event in and the answer out, so the event is copied before the answer
    // overwrites it.
    int32_t event = e.event;
    int32_t param = e.param;
    e.event = kJobAnswerGoOn;
    uint8_t* grc = module.grc;
    if (grc == nullptr) {
        e.event = kJobAnswerFinished;
        return;
    }
    RecordPRO& pro = ValoriPRO();
    switch (event) {
    case kJobEventStart:
        r.jobKind = kJobPrint;
        r.command = param;
        r.subCommand = e.subCommand;
        r.step = 0;
        r.done = 0;
        r.pointCount = 0;
        r.previewShown = 0;
        r.objectPreview = 0;
        switch (param) {
        case kStampaInizio:
            // The copy must be taken before the calculation changes the settings, because
            // kStampaAnnulla puts these bytes back.
            std::memcpy(pro.stampaSalvata, module.stampa, kSizePrintSettings);
            CalcolaFinestraStampa(module);
            break;
        case kStampaAnteprima:
            break;
        case kStampaAnnulla:
            std::memcpy(module.stampa, pro.stampaSalvata, kSizePrintSettings);
            pro.stampaAccettata = 0;
            break;
        case kStampaAccetta:
            pro.stampaAccettata = 1;
            break;
        case kStampaRiquadro:
        case kStampaFoglio:
            // Brings printScale up to date before the sheet preview uses it. The two picks return
            // with the job still running, whereas the commands above finish at once.
            CalcolaFinestraStampa(module);
            CreaBufferJob(r, false);
            InputStampa_Comandi(module, r);
            TabellaOpzioni(document, r);
            return;
        default:
            CADFatalError("InputStampa");
            return;
        }
        r.inputKind = kInputFinish;
        e.event = kJobAnswerFinished;
        return;
    case kJobEventRedraw:
        Ridisegna(module, r);
        return;
    case kJobEventEnd:
        Fine(module, r, e);
        return;
    default:
        break;
    }
    if (r.inputKind != kInputPoint) return;
    // The point routine snaps the cursor and hides the feedback when the point changes.
    int32_t redrawn = 0;
    ControlPoint(document, module, r, event, param, redrawn);
    if (event == kJobEventMouse && param == kMouseRight) {
        Fine(module, r, e);
        return;
    }
    if (event != kJobEventMouse && event != kJobEventNumbers) return;
    // The point buffer may change only now that ControlPoint has hidden the preview, which is
    // erased from the old entries. A code of 0 accepts no point and just lets the feedback follow.
    AddPointSK(r, event, param);
    if (param == 0) {
        if (redrawn) Tutti(module, r, 1);
        return;
    }
    DisegnaMarkerPunto(grc, r.point);
    InputStampa_Comandi(module, r);
    TabellaOpzioni(document, r);
    if (r.done != 1) return;
    // Storing comes before Fine, which frees the point buffer and sets pointCount to 0.
    InputStampa_Store(module, r);
    Fine(module, r, e);
}
