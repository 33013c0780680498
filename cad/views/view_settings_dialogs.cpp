/*
 * Edits a module's view record through two dialogs that read with LoadValueGRC and write with
 * StoreValueGRC, each value named by its code. The first turns three stored codes into radio
 * indices when it opens and back into codes only on OK. The second holds nine numbers in m_values
 * and also writes while it is open: an edit that loses the focus stores its triple, while a slider
 * sends a relative step to the record and then reads the resulting triple back. Both paths end in
 * a repaint of the view, and m_bChanged records that something was written.
 */
#include "cad/views/view_settings_dialogs.h"

#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "cad/engine/database/view_record.h"
#include "cad/shell/module_record_check.h"
#include "cad/views/cad_view.h"
#include "cad/views/value_dialogs.h"

namespace {

constexpr int32_t kValueDimension = 271;
constexpr int32_t kValueRepresentation = 272;
constexpr int32_t kValueProjection = 273;
constexpr int32_t kValueTriples[3] = {274, 275, 276};
// Indexed by group like kValueTriples, kIdBars and kIdEdits, so all four must keep the same group
// order.
constexpr int32_t kStepCodes[3] = {kPassoOrigine, kPassoAngoli, kPassoLuce};

constexpr int kIdDimension = 1757;
constexpr int kIdRepresentation = 1759;
constexpr int kIdProjection = 1761;

constexpr const auto& kDimensionCodes = kCodiciDimensioneVista;
constexpr const auto& kRepresentationCodes = kCodiciRappresentazione;
constexpr const auto& kProjectionCodes = kCodiciProiezione;

// Track bar and edit of each group (origin, angles, light) and axis.
constexpr int kIdBars[3][3] = {{1765, 1767, 1769}, {1771, 1773, 1775}, {1777, 1779, 1781}};
constexpr int kIdEdits[3][3] = {{1766, 1768, 1770}, {1772, 1774, 1776}, {1778, 1780, 1782}};
constexpr int kBarRange = 100;
constexpr int kBarPage = 10;

template <size_t N> int32_t IndexOf(const int32_t (&codes)[N], int32_t code) {
    for (size_t i = 0; i < N; ++i)
        if (codes[i] == code) return static_cast<int32_t>(i);
    return -1;
}

template <size_t N>
void StoreChoice(RecordModulo& module, const int32_t (&codes)[N], int32_t index, int32_t value) {
    // An index of -1, which IndexOf gives for a code not in the list, leaves the record untouched.
    if (index < 0 || index >= static_cast<int32_t>(N)) return;
    int32_t code = codes[index];
    StoreValueGRC(module, &code, value);
}

} // namespace

// ---- Visualizzazione 2D/3D ----------------------------------------------------------------------

CImpostaVisualizzazione::CImpostaVisualizzazione(RecordModulo& module, QWidget* parent)
    : CDialog(CadTemplate(313), parent), m_module(module) {}

BOOL CImpostaVisualizzazione::OnInitDialog() {
    int32_t value = 0;
    LoadValueGRC(m_module, &value, kValueDimension);
    m_nDimension = IndexOf(kDimensionCodes, value);
    LoadValueGRC(m_module, &value, kValueRepresentation);
    m_nRepresentation = IndexOf(kRepresentationCodes, value);
    LoadValueGRC(m_module, &value, kValueProjection);
    m_nProjection = IndexOf(kProjectionCodes, value);
    // The indices must be set before this call, since the base class copies the members to the
    // controls through DoDataExchange.
    return CDialog::OnInitDialog();
}

void CImpostaVisualizzazione::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdDimension, m_nDimension);
    DDX_Radio(pDX, kIdRepresentation, m_nRepresentation);
    DDX_Radio(pDX, kIdProjection, m_nProjection);
}

void CImpostaVisualizzazione::OnOK() {
    if (!UpdateData(TRUE)) return;
    StoreChoice(m_module, kDimensionCodes, m_nDimension, kValueDimension);
    StoreChoice(m_module, kRepresentationCodes, m_nRepresentation, kValueRepresentation);
    StoreChoice(m_module, kProjectionCodes, m_nProjection, kValueProjection);
    EndDialog(IDOK);
}

// ---- Mondo 3D -----------------------------------------------------------------------------------

CImpostaVisualizzazione2::CImpostaVisualizzazione2(RecordModulo& module, CCADView* view, QWidget* parent)
    : CDialog(CadTemplate(314), parent), m_module(module), m_pView(view) {}

BOOL CImpostaVisualizzazione2::OnInitDialog() {
    for (int group = 0; group < 3; ++group) {
        ReadGroup(group);
        for (int axis = 0; axis < 3; ++axis) {
            QWidget* host = GetDlgItem(kIdBars[group][axis]);
            // A missing host leaves its m_pBars entry null, which OnTrackBarAction checks for.
            if (!host) continue;
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* bar = new QSlider(Qt::Horizontal, host);
            layout->addWidget(bar);
            bar->setRange(-kBarRange, kBarRange);
            bar->setSingleStep(1);
            bar->setPageStep(kBarPage);
            bar->setValue(0);
            bar->setFocusPolicy(Qt::StrongFocus);
            m_pBars[group][axis] = bar;
            // Qt emits actionTriggered after the slider position has moved but before the value
            // follows, and OnTrackBarAction relies on that gap. Setting the value from code does
            // not emit it, so returning a bar to 0 sends no step.
            connect(bar, &QAbstractSlider::actionTriggered, this,
                    [this, group, axis](int action) { OnTrackBarAction(group, axis, action); });
            // The end of a drag puts the bar back to its rest.
            connect(bar, &QAbstractSlider::sliderReleased, this, [bar] {
                const QSignalBlocker block(bar);
                bar->setValue(0);
            });
        }
    }
    return CDialog::OnInitDialog();
}

void CImpostaVisualizzazione2::OnTrackBarAction(int group, int axis, int action) {
    QSlider* bar = m_pBars[group][axis];
    if (!bar) return;
    int step = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        step = -1;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        step = 1;
        break;
    case QAbstractSlider::SliderPageStepSub:
        step = -kBarPage;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        step = kBarPage;
        break;
    case QAbstractSlider::SliderToMinimum:
        step = -kBarRange;
        break;
    case QAbstractSlider::SliderToMaximum:
        step = kBarRange;
        break;
    case QAbstractSlider::SliderMove:
        // Gives the movement since the previous event, not since the drag began: with the value at
        // 10 and the handle at 14 the step is 4. The value then catches up, so the steps of a drag
        // add up to its whole distance.
        step = bar->sliderPosition() - bar->value();
        break;
    default:
        return;
    }
    if (action != QAbstractSlider::SliderMove) {
        // A click or key moves the bar by one action, which then ends: the bar rests at 0 again.
        QTimer::singleShot(0, bar, [bar] {
            const QSignalBlocker block(bar);
            bar->setValue(0);
        });
    }
    if (step == 0) return;
    int32_t steps[3] = {0, 0, 0};
    // Only the moved axis gets a step: a page forward on axis 2 of group 1 sends {0, 0, 10} under
    // kStepCodes[1].
    steps[axis] = step;
    PassoVistaGRC(m_module, steps, kStepCodes[group]);
    m_bChanged = true;
    // The record decides what a step amounts to, so the triple is read back rather than computed
    // here.
    ReadGroup(group);
    for (int a = 0; a < 3; ++a) {
        // Only this group's edits are refreshed; a full UpdateData(FALSE) would also overwrite
        // text still being typed in the other groups.
        CDataExchange exchange(this, FALSE);
        DDX_Number(&exchange, kIdEdits[group][a], m_values[group][a]);
    }
    RepaintView();
}

void CImpostaVisualizzazione2::DoDataExchange(CDataExchange* pDX) {
    for (int group = 0; group < 3; ++group)
        for (int axis = 0; axis < 3; ++axis)
            DDX_Number(pDX, kIdEdits[group][axis], m_values[group][axis]);
}

BOOL CImpostaVisualizzazione2::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == EN_KILLFOCUS) {
        for (int group = 0; group < 3; ++group)
            for (int axis = 0; axis < 3; ++axis)
                if (kIdEdits[group][axis] == id) {
                    // UpdateData reads all nine edits, so one unreadable number elsewhere also
                    // prevents this store. A focus loss while the dialog is hidden stores nothing.
                    if (!isVisible() || !UpdateData(TRUE)) return TRUE;
                    StoreGroup(group);
                    RepaintView();
                    return TRUE;
                }
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CImpostaVisualizzazione2::OnOK() {
    // A failed read keeps the dialog open with nothing stored by this call.
    if (!UpdateData(TRUE)) return;
    for (int group = 0; group < 3; ++group)
        StoreGroup(group);
    EndDialog(IDOK);
}

void CImpostaVisualizzazione2::StoreGroup(int group) {
    double stored[3];
    LoadValueGRC(m_module, stored, kValueTriples[group]);
    // Compares exactly and skips equal triples, so leaving an edit unchanged does not set
    // m_bChanged. One differing axis writes all three.
    if (std::equal(std::begin(stored), std::end(stored), std::begin(m_values[group]))) return;
    StoreValueGRC(m_module, m_values[group], kValueTriples[group]);
    m_bChanged = true;
}

void CImpostaVisualizzazione2::ReadGroup(int group) {
    LoadValueGRC(m_module, m_values[group], kValueTriples[group]);
}

void CImpostaVisualizzazione2::RepaintView() {
    if (!m_pView) return;
    m_pView->InvalidateView();
    // Paints the invalidated view now instead of waiting for the event loop, so it follows a
    // slider during the drag.
    m_pView->UpdateWindow();
}
