#include "cad/engine/commands/zoom_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_feedback.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/engine_services.h"

namespace {

// Prompts (string ids).
constexpr int32_t kPromptPrimoVertice = 11473;   // "Punto del primo vertice"
constexpr int32_t kPromptSecondoVertice = 11474; // "Punto del secondo vertice"
constexpr int32_t kPromptCentro = 11051;         // "Punto del centro"
constexpr int32_t kPromptScala = 11460;          // "Punto scala"
constexpr int32_t kPromptRotazione = 11465;      // "Punto di  rotazione"
// The rotation step's cross-hair: the cross and the circled rhombus.
constexpr int32_t kCursoreRotazione = 129;

struct Pixel2 {
    int32_t x, y;
};

double PixelCartaX(const uint8_t* grc) {
    return grc::Real(grc, kGRCPixelX);
}
double PixelCartaY(const uint8_t* grc) {
    return grc::Real(grc, kGRCPixelY);
}
double CartaX(const uint8_t* grc) {
    return grc::Real(grc, kGRCCartaX);
}
double CartaY(const uint8_t* grc) {
    return grc::Real(grc, kGRCCartaY);
}

void CentraScala(uint8_t* grc, const Vettore3& centre, double scale) {
    const double values[3] = {centre.x, centre.y, scale};
    SetVistaGRC(grc, values, 15);
}

Vettore3 Voce(const RecordInput& r, int32_t k) {
    return r.pointBuffer[k - 1].punto;
}

// The rubber band: the rectangle of the window zoom, the line of the dynamic zoom.
void DisegnaElastico(uint8_t* grc, const RecordInput& r) {
    if (r.pointCount < 2 || r.pointBuffer == nullptr) return;
    const Vettore3 a = Voce(r, 1), b = Voce(r, 2);
    // The view's draw switches stay as they are: the band is drawn straight into the context.
    const int32_t colour =
        grc::Int(grc, grc::Stored(kGRCColoreSfondo)) ^ grc::Int(grc, grc::Stored(kGRCColoreElastico));
    if (r.command == kZoomFinestra) {
        const Vettore3 corners[5] = {
            {a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {a.x, a.y, 0}};
        DisegnaPolilineaXOR(grc, corners, 5, colour, false);
    } else {
        const Vettore3 line[2] = {a, b};
        DisegnaPolilineaXOR(grc, line, 2, colour, false);
    }
}

void Elastico(RecordModulo& module, RecordInput& r, int32_t state) {
    if (r.linesShown == state) return;
    if (state == 1 && (r.constructionLines == 0 || r.pointCount < 2)) return;
    r.linesShown = state;
    DisegnaElastico(module.grc, r);
}

void MostraFeedback(RecordModulo& module, RecordInput& r) {
    Elastico(module, r, 1);
    FeedbackCursore(module, r, 1);
    FeedbackMarker(module, r, 1);
    FeedbackOggettiLavoro(module, r, 1);
}

void NascondiFeedback(RecordModulo& module, RecordInput& r) {
    Elastico(module, r, 0);
    FeedbackCursore(module, r, 0);
    FeedbackMarker(module, r, 0);
    FeedbackOggettiLavoro(module, r, 0);
}

struct Vista {
    double x, y, scale;
};

Vista VistaAttuale(const uint8_t* grc) {
    return {grc::OrigineX(grc), grc::OrigineY(grc), grc::Scala(grc)};
}

// How far one view is from another, as a fraction of the window: the ratio of the scales and the
// shift of the origin measured in windows.
double Distanza(const uint8_t* grc, const Vista& a, const Vista& b) {
    const double pixels = std::max(grc::Int(grc, kGRCLarghezzaPixel), grc::Int(grc, kGRCAltezzaPixel));
    const double pixel = grc::Real(grc, kGRCPixelX);
    const double shift = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) * b.scale;
    const double windows = pixels > 0 && pixel > 0 ? shift / (pixel * pixels) : 0.0;
    return std::max(std::fabs(std::log(b.scale / a.scale)), windows);
}

// The cached boxes of a module's objects are dropped, so the next extents are measured at the
// view's present scale.
void ScartaLimiti(RecordModulo& module) {
    ScartaIndiceOggetti(module);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(module.oggetti, pos));
        if (head->dataSize >= static_cast<int32_t>(sizeof(int32_t))) {
            const int32_t stale = 0;
            std::memcpy(BoxElementData(module.oggetti, pos), &stale, sizeof stale);
        }
    }
    module.limiti.tick = 0;
}

// The view one fit sets when the extents are measured at the given scale; the view's origin stays
// where it was while they are measured.
Vista Adatta(RecordDocumento& document, RecordModulo& module, double f, double scale) {
    uint8_t* grc = module.grc;
    const Vista at = VistaAttuale(grc);
    const double measured[3] = {at.x, at.y, scale};
    SetVistaGRC(grc, measured, 11);
    ScartaLimiti(module);
    LimitiModulo(document, module);
    ZoomLimitiMargine(module, f);
    return VistaAttuale(grc);
}

void Imposta(uint8_t* grc, const Vista& view) {
    const double values[3] = {view.x, view.y, view.scale};
    SetVistaGRC(grc, values, 11);
}

// Texts, labels and dimension symbols keep their size on paper, so their extent in the drawing
// follows the scale that the fit itself sets: the fit looks for the scale s that a fit measured
// at s sets again. Rounds that measure at the scale the round before set find it when the
// objects sized on paper are small next to the window; the view then stays where it is when it
// is within a hundredth of a pixel of it in a window of a thousand, so a second press changes
// nothing.
constexpr int32_t kGiriAdattamento = 8;
constexpr double kAdattamentoFermo = 1e-5;
// Otherwise the scale is bracketed and halved in ratio: a fit measured at a scale below the one
// sought sets a larger scale, one measured above it a smaller one. The search stops when the
// bracket is a millionth wide, and starts from the fit of the drawing as measured at a scale so
// large that the objects sized on paper shrink to their anchors. A scale below a four thousandth
// of that one would leave the drawing a dot in the window: the objects sized on paper then count
// as wider than the window at any scale, and that fit is the view.
constexpr double kScalaEnorme = 1e9;
constexpr int32_t kMezziMassimi = 12;
constexpr int32_t kDimezzamenti = 64;
constexpr double kForchettaStretta = 1e-6;

// The view of the fit, found from the view the module has.
Vista Cerca(RecordDocumento& document, RecordModulo& module, double f) {
    uint8_t* grc = module.grc;
    const Vista start = VistaAttuale(grc);
    const Vista first = Adatta(document, module, f, start.scale);
    const Vista bare = Adatta(document, module, f, first.scale * kScalaEnorme);
    double high = bare.scale;
    if (!(high > 0) || !std::isfinite(high)) return first;
    const double lowest = std::ldexp(high, -kMezziMassimi);
    Vista before = start;
    Vista after = first;
    for (int32_t round = 0; round < kGiriAdattamento && after.scale >= lowest; ++round) {
        if (!(Distanza(grc, before, after) > kAdattamentoFermo)) return after;
        before = after;
        after = Adatta(document, module, f, before.scale);
    }
    const auto rises = [&](double scale) { return Adatta(document, module, f, scale).scale >= scale; };
    if (rises(high)) return Adatta(document, module, f, high);
    double low = high;
    bool found = false;
    for (int32_t step = 0; step < kMezziMassimi && !found; ++step) {
        high = low;
        low *= 0.5;
        found = rises(low);
    }
    if (!found) return bare;
    for (int32_t step = 0; step < kDimezzamenti && high / low - 1.0 > kForchettaStretta; ++step) {
        const double middle = std::sqrt(low * high);
        if (rises(middle))
            low = middle;
        else
            high = middle;
    }
    return Adatta(document, module, f, low);
}

// Fits the module's extents, measured at the scale of the fit, with a margin of f of their size.
// When no scale fits (the objects sized on paper are wider than the window whatever the scale)
// the drawing is fitted as it is without them, which is where every press then ends. A view
// already within a hundredth of a pixel of the fit stays exactly as it is.
void ZoomLimiti(RecordDocumento& document, RecordModulo& module, double f) {
    uint8_t* grc = module.grc;
    const Vista start = VistaAttuale(grc);
    if (!(start.scale > 0) || !std::isfinite(start.scale)) {
        LimitiModulo(document, module);
        ZoomLimitiMargine(module, f);
        return;
    }
    const Vista fitted = Cerca(document, module, f);
    Imposta(grc, Distanza(grc, start, fitted) > kAdattamentoFermo ? fitted : start);
    // The boxes were last measured at a scale of the search: they are measured again at the one
    // shown, which the repaint reads them for.
    ScartaLimiti(module);
    LimitiModulo(document, module);
}

void Esegui(RecordDocumento& document, RecordModulo& module, RecordInput& r, EventoJob& e, int32_t event,
            int32_t param) {
    uint8_t* grc = module.grc;
    switch (r.command) {
    case kZoomIn:
    case kZoomOut: {
        const int32_t centre[2] = {grc::Int(grc, kGRCLarghezzaPixel) / 2,
                                   grc::Int(grc, kGRCAltezzaPixel) / 2};
        int32_t flipped[2];
        InvertiYPixel(grc, flipped, centre);
        struct {
            int32_t x, y;
            double factor;
        } values{flipped[0], flipped[1], r.command == kZoomIn ? 2.0 : 0.5};
        SetVistaGRC(grc, &values, 3);
        break;
    }
    case kZoomTutto:
        ZoomLimiti(document, module, kMargineTutto);
        break;
    case kZoomEsteso:
        ZoomLimiti(document, module, kMargineEsteso);
        break;
    case kZoomFinestra: {
        if (r.pointCount < 2) break;
        int32_t a[2], b[2];
        const Vettore3 p1 = Voce(r, 1), p2 = Voce(r, 2);
        const double w1[3] = {p1.x, p1.y, 0}, w2[3] = {p2.x, p2.y, 0};
        TrasMondoPixel(grc, a, w1);
        TrasMondoPixel(grc, b, w2);
        const int32_t rect[4] = {a[0], a[1], b[0], b[1]};
        SetVistaGRC(grc, rect, 2);
        break;
    }
    case kZoomDinamico:
        if (event == kJobEventNumbers) {
            const double s = r.rememberedValues.s701;
            CentraScala(grc, Voce(r, 1), s > 0.0 ? s : 1.0);
        } else if (event == kJobEventMouse && param == kMouseRight) {
            SetVistaGRC(grc, r.savedView, 11);
        }
        break;
    default:
        break;
    }
    e.param = kJobParamViewChanged;
    r.inputKind = kInputFinish;
}

// The dynamic zoom's drag: the scale at the start times a factor that grows with the distance
// dragged to the right (and shrinks to the left); every other move asks for a redraw.
void ZoomDinamico(RecordModulo& module, RecordInput& r, EventoJob& e) {
    if (r.objectPreview == 1) {
        const double width = CartaX(module.grc);
        double f = width > 0.0 ? 1.0 + 20.0 * std::fabs(r.dragCurX - r.dragPrevX) / width : 1.0;
        if (r.dragCurX < r.dragPrevX) f = 1.0 / f;
        CentraScala(module.grc, Voce(r, 1), f * r.savedView[2]);
        r.objectPreview = 2;
        MostraFeedback(module, r);
    } else if (r.objectPreview == 2) {
        r.objectPreview = 1;
        r.linesShown = 0;
        r.cursorShown = 0;
        e.param = kJobParamViewChanged;
    } else {
        MostraFeedback(module, r);
    }
}

Vettore3 Ruota(const MatriceRotazione& R, const Vettore3& v) {
    return {ElementoMatrice(R, 1, 1) * v.x + ElementoMatrice(R, 1, 2) * v.y + ElementoMatrice(R, 1, 3) * v.z,
            ElementoMatrice(R, 2, 1) * v.x + ElementoMatrice(R, 2, 2) * v.y + ElementoMatrice(R, 2, 3) * v.z,
            ElementoMatrice(R, 3, 1) * v.x + ElementoMatrice(R, 3, 2) * v.y + ElementoMatrice(R, 3, 3) * v.z};
}

// One drag step of a 3-D rotation (projection from the three view angles only).
void RuotaVista(RecordModulo& module, RecordInput& r) {
    uint8_t* grc = module.grc;
    if (grc::ModoVista(grc) != 3 || grc::TipoProiezione(grc) != 1) return;
    const int32_t interruption = grc::Int(grc, kGRCInterruzione);
    grc::SetInt(grc, kGRCInterruzione, 0);
    const double halfW = CartaX(grc) * 0.5, halfH = CartaY(grc) * 0.5;
    const double h = halfW > 0.0 ? (r.dragCurX - r.dragPrevX) / halfW : 0.0;
    const double v = halfH > 0.0 ? (r.dragCurY - r.dragPrevY) / halfH : 0.0;
    auto eye = grc::Get<Vettore3>(grc, grc::Stored(kGRCPuntoVista));
    if (r.subCommand == kRotazioneAllontana) {
        double f = std::fabs(h) + 1.0;
        if (h < 0) f = 1.0 / f;
        grc::Put(grc, grc::Stored(kGRCPuntoVista), Vettore3{eye.x * f, eye.y * f, eye.z * f});
        grc::SetInt(grc, kGRCInterruzione, interruption);
        return;
    }
    const double d = h + v;
    const auto P = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezione);
    double a[3] = {0, 0, 0};
    switch (r.subCommand) {
    case kRotazioneXMondo:
        a[0] = d;
        break;
    case kRotazioneYMondo:
        a[1] = d;
        break;
    case kRotazioneZMondo:
        a[2] = d;
        break;
    case kRotazioneXProiezione:
    case kRotazioneYProiezione:
    case kRotazioneZProiezione: {
        const int32_t column = r.subCommand - kRotazioneXProiezione + 1;
        for (int32_t i = 0; i < 3; ++i)
            a[i] = d * ElementoMatrice(P, i + 1, column);
        break;
    }
    case kRotazioneXYProiezione:
        for (int32_t i = 0; i < 3; ++i)
            a[i] = v * ElementoMatrice(P, i + 1, 1) + h * ElementoMatrice(P, i + 1, 2);
        break;
    default:
        break;
    }
    MatriceRotazione R;
    MatRotazZYX(R, a[0], a[1], a[2]);
    const Vettore3 c = r.pointCount >= 1 ? r.pointBuffer[0].puntoModello : Vettore3{0, 0, 0};
    const Vettore3 arm = Ruota(R, {eye.x - c.x, eye.y - c.y, eye.z - c.z});
    eye = {c.x + arm.x, c.y + arm.y, c.z + arm.z};
    grc::Put(grc, grc::Stored(kGRCPuntoVista), eye);
    const auto G = grc::Get<MatriceRotazione>(grc, kGRCMatriceProiezioneInversa);
    MatriceRotazione Rt;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            ElementoMatrice(Rt, i, j) = ElementoMatrice(R, j, i);
    const MatriceRotazione N = ProdottoMatrici(G, Rt);
    double angles[3];
    MatRotazToAngoli(N, angles[0], angles[1], angles[2]);
    grc::Put(grc, grc::Stored(kGRCAngoliVista), angles);
    ProiezioneSet(grc);
    grc::SetInt(grc, kGRCInterruzione, interruption);
}

void Rotazione(RecordModulo& module, RecordInput& r, EventoJob& e, int32_t redrawn) {
    if (redrawn) {
        FeedbackCursore(module, r, 1);
        FeedbackMarker(module, r, 1);
        FeedbackOggettiLavoro(module, r, 1);
    }
    if (r.objectPreview == 1) {
        r.objectPreview = 2;
        RuotaVista(module, r);
    } else if (r.objectPreview == 2) {
        r.objectPreview = 1;
        // The coming repaint draws the cross-hair again (event 5).
        r.cursorShown = 1;
        e.param = kJobParamViewChanged;
    }
}

void Ridisegna(RecordModulo& module, RecordInput& r) {
    if (r.linesShown == 1) {
        r.linesShown = 0;
        Elastico(module, r, 1);
    }
    if (r.cursorShown == 1) {
        r.cursorShown = 0;
        FeedbackCursore(module, r, 1);
    }
    if (r.markerShown == 1) {
        r.markerShown = 0;
        FeedbackMarker(module, r, 1);
    }
    if (r.workObjectsShown == 1) {
        r.workObjectsShown = 0;
        FeedbackOggettiLavoro(module, r, 1);
    }
}

} // namespace

void TracciaOffZoom(RecordDocumento&, RecordModulo& module, RecordInput& r) {
    NascondiFeedback(module, r);
}

void InputZoom_Comandi(RecordModulo& module, RecordInput& r) {
    (void)module;
    ++r.step;
    switch (r.command) {
    case kZoomIn:
    case kZoomOut:
    case kZoomTutto:
    case kZoomEsteso:
        r.done = 1;
        return;
    case kZoomFinestra:
        if (r.step == 1) {
            r.inputKind = kInputPoint;
            r.promptId = kPromptPrimoVertice;
            r.cursorKind = 1;
        } else if (r.step == 2) {
            r.promptId = kPromptSecondoVertice;
            r.constructionLines = 1;
        } else {
            r.done = 1;
        }
        return;
    case kZoomDinamico:
        if (r.step == 1) {
            r.inputKind = kInputPoint;
            r.promptId = kPromptCentro;
            r.cursorKind = 1;
        } else if (r.step == 2) {
            r.numericInput = kNumericInputLive;
            r.promptId = kPromptScala;
            r.constructionLines = 1;
            r.objectPreview = 1;
            InputNumericSet(module, r, 701, 0x1220B, 1, 0);
        } else {
            r.done = 1;
        }
        return;
    case kRotazione:
        if (r.step == 1) {
            r.inputKind = kInputPoint;
            r.numericInput = kNumericInputLive;
            r.promptId = kPromptRotazione;
            r.cursorKind = kCursoreRotazione;
            InputNumericSet(module, r, 100, 0x1101, 0, 0);
        } else if (r.step == 2) {
            r.promptId = 0;
            r.cursorKind = kCursoreRotazione;
            r.objectPreview = 1;
            r.lastSnapCode = 0;
            r.markerOn = 0;
        } else {
            r.done = 1;
        }
        return;
    default:
        CADFatalError("InputZoom_Comandi");
        return;
    }
}

void InputZoom(RecordDocumento& document, RecordModulo& module, RecordInput& r, EventoJob& e) {
    const int32_t event = e.event;
    int32_t param = e.param;
    e.event = kJobAnswerGoOn;
    if (module.grc == nullptr) return;

    switch (event) {
    case kJobEventStart:
        CreaBufferJob(r, true);
        r.command = param;
        r.subCommand = e.subCommand;
        r.jobKind = kJobZoom;
        r.savedView[0] = grc::OrigineX(module.grc);
        r.savedView[1] = grc::OrigineY(module.grc);
        r.savedView[2] = grc::Scala(module.grc);
        InputZoom_Comandi(module, r);
        if (r.done == 1) r.inputKind = kInputPerform;
        break;
    case kJobEventRedraw:
        Ridisegna(module, r);
        return;
    case kJobEventEnd:
        r.inputKind = kInputFinish;
        break;
    default:
        if (r.inputKind != kInputPoint) return;
        {
            int32_t redrawn = 0;
            int32_t ev = event;
            if (r.command == kRotazione && r.step == 1) {
                ControlPoint(document, module, r, ev, param, redrawn);
            } else {
                NascondiFeedback(module, r);
                if (event == kJobEventMouse) {
                    double world[3];
                    TrasPixelMondo(module.grc, world, {r.pixelX, r.pixelY});
                    r.point = {world[0], world[1], world[2]};
                    r.modelPoint = r.point;
                }
            }
            const bool accepted = (event == kJobEventMouse && param == kMouseLeft) ||
                                  (event == kJobEventNumbers && param == kNumbersConfirmed);
            const bool moved = (event == kJobEventMouse && param == kMouseMove) ||
                               (event == kJobEventNumbers && param == kNumbersCommitted);
            if (event == kJobEventMouse && param == kMouseRight) {
                if (r.command == kZoomDinamico) {
                    r.inputKind = kInputPerform;
                    r.done = 1;
                } else {
                    r.inputKind = kInputFinish;
                }
            } else if (!accepted && !moved) {
                return;
            } else {
                AddPointSK(r, event, param);
                bool stepAccepted = false;
                if (r.command == kZoomDinamico && r.step == 2) {
                    r.dragCurX = r.pixelX * PixelCartaX(module.grc);
                    if (!accepted) {
                        ZoomDinamico(module, r, e);
                        return;
                    }
                    stepAccepted = true;
                } else if (r.command == kZoomDinamico && r.step == 1 && accepted) {
                    // The pointer is not moved to the window centre (not every display allows
                    // it): the drag is measured from the press point instead.
                    CentraScala(module.grc, Voce(r, 1), r.savedView[2]);
                    r.dragPrevX = r.dragCurX = r.pixelX * PixelCartaX(module.grc);
                    e.param = kJobParamViewChanged;
                    stepAccepted = true;
                } else if (r.command == kRotazione) {
                    r.dragPrevX = r.dragCurX;
                    r.dragPrevY = r.dragCurY;
                    r.dragCurX = r.pixelX * PixelCartaX(module.grc);
                    r.dragCurY = r.pixelY * PixelCartaY(module.grc);
                    if (accepted) {
                        InputZoom_Comandi(module, r);
                        if (r.done == 1) r.inputKind = kInputFinish;
                        if (r.inputKind != kInputFinish) return;
                    } else {
                        Rotazione(module, r, e, redrawn);
                        return;
                    }
                } else if (!accepted) {
                    MostraFeedback(module, r);
                    return;
                } else {
                    stepAccepted = true;
                }
                if (stepAccepted) {
                    DisegnaMarkerPunto(module.grc, r.point);
                    InputZoom_Comandi(module, r);
                    if (r.done != 1) return;
                    r.inputKind = kInputPerform;
                }
            }
        }
        break;
    }

    if (r.inputKind == kInputPerform) Esegui(document, module, r, e, event, param);
    if (r.inputKind == kInputFinish) {
        NascondiFeedback(module, r);
        LiberaBufferJob(r);
        e.event = kJobAnswerFinished;
    }
}
