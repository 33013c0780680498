/*
 * Keeps the controls, the module's stored print settings and the frame drawn in the view in step
 * while the dialog runs. Handlers read the settings from the module, change a copy and store it
 * whole; the private members are only a mirror for the data exchange, reloaded by RefreshControls.
 * A change of area or scale mode goes through Redraw, because the old frame has to be taken off
 * before the settings it was drawn from are replaced. The module pointer must be set before the
 * dialog runs, while a missing view merely leaves the frame undrawn. Closing hands the caller a
 * result code that selects its next step.
 */
#include "cad/views/print_dialog.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/print_settings.h"
#include "cad/shell/color_dialog.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "cad/views/cad_view.h"
#include "cad/views/print_job.h"
#include "platform/ui/resource_strings.h"
#include "uilib/window_placement.h"

namespace {

constexpr int32_t kTemplate = 215;
constexpr int kRadioWindow = 1555;
constexpr int kRadioRect = 1556;
constexpr int kRadioFit = 1558;
constexpr int kRadioScale = 1559;
constexpr int kFitLabel = 1515, kFitEdit = 1560;
constexpr int kScaleLabel = 1516, kScaleEdit = 1561;
constexpr int kCopiesEdit = 1564;
constexpr int kCopiesArrows = 1565;
constexpr int kPageSetup = 1570;
constexpr int kPrinterSetup = 1569;
constexpr int kPrint = 101;
constexpr int kGroupArea = 1513;
constexpr int kSwatch = 1519;
// The first three numbers must stay consecutive and in this order: mousePressEvent finds a switch
// as kSwitchC + i.
constexpr int kSwitchC = 1520, kSwitchS = 1521, kSwitchZ = 1522, kSwitchOM = 1523;
constexpr int kNote = 1524;
constexpr int32_t kMsgScalaPositiva = 2108;
constexpr int32_t kMsgNumeroNonValido = 244;
// Upper limit both for a typed number of copies and for the arrows.
constexpr int32_t kMaxCopies = 32767;
constexpr int kTimerMs = 100;
const QString kSection = QStringLiteral("Stampa");

// Twelve significant digits without padding zeros: 0.1 shows as 0.1 and one third as
// 0.333333333333, so a value read back may differ from the one shown beyond the twelfth digit.
QString Number(double value) {
    return QString::number(value, 'g', 12);
}

// The fit ratio as the dialog shows it: two decimals at most, none that are zero, and three
// significant digits for ratios below 0.01 (a window far smaller than the paper).
QString RatioText(double value) {
    // An infinite or undefined ratio leaves the edit empty.
    if (!std::isfinite(value)) return QString();
    // 0.004567 becomes 0.00457 here; with two decimals it would read as 0.
    if (value != 0 && std::fabs(value) < 0.01) return QString::number(value, 'g', 3);
    QString text = QString::number(value, 'f', 2);
    // The two decimals guarantee a point, which stops the loop: 100.00 is cut to "100." and not to
    // "1", and 12.50 to "12.5".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// A real of an edit in the C locale; false (the focus back on the edit) when it is no number.
void ExchangeReal(CDataExchange* pDX, int id, double& value) {
    QString text = Number(value);
    pDX->PrepareEditCtrl(id);
    DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate) return;
    // Read as every other dialog reads a number: "inf" and "nan" are no scale.
    double read = 0;
    const bool ok = ParseNumber(text, read);
    if (!ok) {
        ShowNumberRefusal(kMsgNumeroNonValido, text);
        pDX->Fail();
    }
    value = read;
}

} // namespace

// The comma expression registers the templates before the base constructor receives the template
// number.
CStampaCAD::CStampaCAD(QWidget* parent) : CCADDialog((RegisterCadDialogTemplates(), kTemplate), parent) {}

CStampaCAD::~CStampaCAD() = default;

// Returns a copy, so a change reaches the module only through Store. Reading again also picks up
// what the engine has written to the settings in the meantime.
PrintSettingsBlock CStampaCAD::Settings() const {
    return LoadPrintSettings(*m_pModule);
}

void CStampaCAD::Store(const PrintSettingsBlock& settings) {
    StorePrintSettings(*m_pModule, settings);
}

// The order matters. The first drawing takes the frame off and must still see the old settings, so
// it comes before Store; the print window is computed from the stored settings, so that comes
// after. Without a document the settings are changed and computed all the same, with nothing
// drawn.
template <typename Change> void CStampaCAD::Redraw(int32_t parts, Change change) {
    RecordDocumento* document = m_pView ? m_pView->Document() : nullptr;
    if (document) DisegnaFinestraStampa(*document, *m_pModule, parts);
    PrintSettingsBlock settings = Settings();
    change(settings);
    Store(settings);
    CalcolaFinestraStampa(*m_pModule);
    if (document) DisegnaFinestraStampa(*document, *m_pModule, parts);
    if (m_pView) m_pView->FlushBackBuffer();
}

BOOL CStampaCAD::OnInitDialog() {
    CCADDialog::OnInitDialog();
    // ShowSwitches shows the colour through the palette, which a plain widget paints only when it
    // fills its own background.
    if (QWidget* swatch = GetDlgItem(kSwatch)) swatch->setAutoFillBackground(true);
    // The pick button starts where the radio button ends, when there is a gap between them.
    QWidget* radio = GetDlgItem(kRadioRect);
    QWidget* pick = GetDlgItem(kPrintResultSelect);
    // QRect::right() is the last column inside the rectangle: a radio button at x 10 with width
    // 100 ends at 109, and a pick button further right than 110 moves to 110.
    if (radio && pick && pick->x() > radio->geometry().right() + 1)
        pick->move(radio->geometry().right() + 1, pick->y());
    RefreshControls();
    if (QWidget* note = GetDlgItem(kNote)) note->setVisible(m_nCallerMode != 0);
    if (m_nCallerMode == 0) {
        const QWidget* ok = GetDlgItem(kPrint);
        const QWidget* group = GetDlgItem(kGroupArea);
        // The group's distance from the top serves as the bottom margin too: a print button ending
        // at row 299 and a group at y 7 give a height of 307.
        if (ok && group) setFixedHeight(ok->geometry().bottom() + 1 + group->y());
    }
    // Back where it was last closed, at its size, so that it stays inside the screen whole; the
    // modal run shows it (showing it here would make it a window that is not modal).
    LVWindowPlacement placement{};
    LVLoadWindowPlacement(placement, kSection, FALSE);
    const RECT& at = placement.rcNormalPosition;
    // An empty rectangle, such as the zeroed one before loading, is no position and leaves the
    // dialog where it is.
    if (at.right > at.left && at.bottom > at.top) MoveWindowTo(this, at.left, at.top);
    // The delay lets the modal loop start and show the dialog first, so that a set-up opens over
    // it. With this as context object, the call is dropped if the dialog is destroyed earlier.
    QTimer::singleShot(kTimerMs, this, [this] {
        switch (m_nPendingSetup) {
        case 1:
            OnSetup(1);
            break;
        case 2:
            OnSetup(2);
            break;
        case 3:
            if (UpdateData(TRUE)) EndDialog(kPrintResultPreview);
            break;
        default:
            break;
        }
    });
    if (auto* arrows = qobject_cast<QScrollBar*>(GetDlgItem(kCopiesArrows))) {
        // Resting at 0 between -1 and 1, the bar has room for one step either way; it only reports
        // steps and holds no count.
        arrows->setRange(-1, 1);
        arrows->setValue(0);
        connect(arrows, &QScrollBar::actionTriggered, this, [this, arrows](int action) {
            // The up arrow asks for one copy more, the down arrow for one less.
            if (action == QAbstractSlider::SliderSingleStepSub) OnCopiesArrow(-1);
            if (action == QAbstractSlider::SliderSingleStepAdd) OnCopiesArrow(1);
            // The signal comes before the bar takes its new value, so the return to 0 waits for
            // the next turn of the event loop.
            QTimer::singleShot(0, arrows, [arrows] { arrows->setValue(0); });
        });
    }
    return TRUE;
}

void CStampaCAD::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kRadioWindow, m_nWindowRadio);
    // The fit ratio is shown only: it follows from the window and the paper.
    if (!pDX->m_bSaveAndValidate) {
        if (QWidget* edit = GetDlgItem(kFitEdit)) SetWindowText(edit, RatioText(m_dFit));
    }
    QString copies = QString::number(m_nCopies);
    pDX->PrepareEditCtrl(kCopiesEdit);
    DDX_Text(pDX, kCopiesEdit, copies);
    if (pDX->m_bSaveAndValidate) {
        bool ok = false;
        const int value = copies.trimmed().toInt(&ok);
        // Empty text fails the conversion and is refused like 0 or 32768.
        if (!ok || value < 1 || value > kMaxCopies) {
            ShellMessageBox(kMsgNumeroNonValido, platform::MessageIcon::Exclamation);
            pDX->Fail();
        }
        m_nCopies = value;
    }
    DDX_Radio(pDX, kRadioFit, m_nScaleRadio);
    // The scale is only checked for being a number here. The settings receive it from the edit's
    // kill-focus branch in OnCommand, which also demands a value above 0.
    ExchangeReal(pDX, kScaleEdit, m_dFixed);
}

// A switch has three states: 0 greys the letter, 1 shows it plain and 2 adds an x, so switchS at 2
// reads "Sx".
void CStampaCAD::ShowSwitches() {
    const PrintSettingsBlock s = Settings();
    const std::pair<int, int32_t> switches[] = {
        {kSwitchC, s.switchC}, {kSwitchS, s.switchS}, {kSwitchZ, s.switchZ}};
    const char* letters[] = {"C", "S", "Z"};
    for (int i = 0; i < 3; ++i) {
        QWidget* text = GetDlgItem(switches[i].first);
        if (!text) continue;
        SetWindowText(text, QString::fromLatin1(letters[i]) +
                                (switches[i].second == 2 ? QStringLiteral("x") : QString()));
        text->setEnabled(switches[i].second != 0);
    }
    if (QWidget* om = GetDlgItem(kSwitchOM)) om->setEnabled(s.switchOM == 1);
    if (QWidget* swatch = GetDlgItem(kSwatch)) {
        const auto c = static_cast<uint32_t>(s.backgroundColour);
        QPalette palette = swatch->palette();
        // Red is in the lowest byte: 0x00FF8040 gives red 64, green 128 and blue 255.
        palette.setColor(QPalette::Window, QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
        swatch->setPalette(palette);
        swatch->update();
    }
}

void CStampaCAD::RefreshControls() {
    const PrintSettingsBlock s = Settings();
    // Stored modes count from 1 and the radio groups from 0. Mode 2 selects the second button, and
    // an unset mode 0 becomes -1, no button.
    m_nWindowRadio = s.windowMode - 1;
    m_nScaleRadio = s.scaleMode - 1;
    m_dFit = s.fitRatio;
    m_dFixed = s.fixedScale;
    const bool modes = s.windowMode != 0 && s.scaleMode != 0;
    const bool fixed = s.scaleMode == 2;
    // Fitting needs no typed scale. With a fixed scale of 0 both modes may be set, yet print and
    // preview stay disabled.
    const bool scaleValid = !fixed || s.fixedScale > 0;
    auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id)) control->setEnabled(on);
    };
    enable(kPrintResultSheet, modes && fixed && s.fixedScale > 0);
    enable(kPrint, modes && scaleValid);
    enable(kPrintResultPreview, modes && scaleValid);
    enable(kPrintResultSelect, s.windowMode == 2);
    for (int id : {kFitLabel, kFitEdit})
        enable(id, s.scaleMode == 1);
    for (int id : {kScaleLabel, kScaleEdit})
        enable(id, fixed);
    ShowSwitches();
    // Comes last because it writes the members loaded above into the controls, replacing whatever
    // was typed there.
    UpdateData(FALSE);
}

void CStampaCAD::UpdateSheetSize() {
    LoadPaperIntoSettings(*m_pModule);
}

void CStampaCAD::OnSetup(int32_t which) {
    UpdateData(TRUE);
    if (ShellHost* host = GetShellHost()) {
        if (which == 1)
            host->OnFilePrintSetup();
        else
            host->OnFilePageSetup();
    }
    RecordDocumento* document = m_pView ? m_pView->Document() : nullptr;
    // The settings still hold the old paper here, so this takes off the sheet as it was drawn.
    // Only then may UpdateSheetSize load the new paper.
    if (document) DisegnaFinestraStampa(*document, *m_pModule, kFrameSheet);
    m_nCopies = std::max(1, ApplicationPrinterChoice().copies);
    UpdateSheetSize();
    CalcolaFinestraStampa(*m_pModule);
    if (document) DisegnaFinestraStampa(*document, *m_pModule, kFrameSheet);
    if (m_pView) m_pView->FlushBackBuffer();
    RefreshControls();
}

void CStampaCAD::OnCopiesArrow(int delta) {
    UpdateData(TRUE);
    // The sign is reversed: the up arrow passes -1, so 3 copies become 4, and the down arrow at 1
    // stays at 1. The exchange before it makes the step start from a number just typed.
    m_nCopies = std::clamp(m_nCopies - delta, 1, kMaxCopies);
    SetApplicationCopies(m_nCopies);
    UpdateData(FALSE);
}

BOOL CStampaCAD::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case kRadioWindow:
        case kRadioRect:
        case kRadioFit:
        case kRadioScale: {
            if (!UpdateData(TRUE)) return TRUE;
            const bool window = id == kRadioWindow || id == kRadioRect;
            // Picking the rectangle gives radio index 1, stored as windowMode 2, which in turn
            // enables the pick button in RefreshControls.
            const int32_t radio = window ? m_nWindowRadio : m_nScaleRadio;
            Redraw(kFrameWindow | kFrameSheet, [window, radio](PrintSettingsBlock& s) {
                (window ? s.windowMode : s.scaleMode) = radio + 1;
            });
            RefreshControls();
            return TRUE;
        }
        case kPrinterSetup:
            OnSetup(1);
            return TRUE;
        case kPageSetup:
            OnSetup(2);
            return TRUE;
        case kPrintResultSelect:
        case kPrintResultSheet:
            // These button numbers double as the dialog results the caller switches on.
            if (UpdateData(TRUE)) EndDialog(id);
            return TRUE;
        case kPrintResultPreview:
            if (!UpdateData(TRUE)) return TRUE;
            // A scale typed last has not moved the print window yet: the preview shows the pages
            // of the scale the dialog shows.
            Redraw(kFrameWindow | kFrameSheet, [](PrintSettingsBlock&) {});
            EndDialog(id);
            return TRUE;
        case kPrint:
            if (!UpdateData(TRUE)) return TRUE;
            // Takes the frame off while the settings still describe it; the calculation that
            // follows may move the print window.
            if (RecordDocumento* document = m_pView ? m_pView->Document() : nullptr)
                DisegnaFinestraStampa(*document, *m_pModule, kFrameWindow | kFrameSheet);
            // The print takes the scale the dialog shows, a scale typed last included.
            CalcolaFinestraStampa(*m_pModule);
            // The button's own number is 101, but the caller expects IDOK for printing.
            EndDialog(IDOK);
            return TRUE;
        default:
            break;
        }
    }
    if (id == kScaleEdit && notifyCode == EN_KILLFOCUS) {
        // Refused while it is no number or not above 0; the frame follows at the next change.
        QWidget* edit = GetDlgItem(kScaleEdit);
        const QString text = GetWindowText(edit);
        double value = 0;
        const bool ok = ParseNumber(text, value);
        if (!ok || value <= 0) {
            // A refused scale is stored as none, which leaves printing off until a scale is
            // taken; the edit keeps the text refused, selected whole, so that the scale typed
            // next replaces it rather than joining what the refresh would have written.
            PrintSettingsBlock s = Settings();
            // A number such as -5 is stored as typed and unreadable text as 0; RefreshControls
            // treats both as no valid scale.
            s.fixedScale = ok ? value : 0.0;
            Store(s);
            RefreshControls();
            SetWindowText(edit, text);
            // No message appears when the focus is lost while the dialog is hidden.
            if (isVisible()) {
                if (ok)
                    ShellMessageBox(kMsgScalaPositiva, platform::MessageIcon::Exclamation);
                else
                    ShowNumberRefusal(kMsgNumeroNonValido, text);
                SelectRefusedValue(edit);
            }
            return TRUE;
        }
        PrintSettingsBlock s = Settings();
        s.fixedScale = value;
        Store(s);
        RefreshControls();
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

// Settings are edited in place and are not put back here; the caller learns of the cancel from the
// result.
void CStampaCAD::OnCancel() {
    if (RecordDocumento* document = m_pView ? m_pView->Document() : nullptr)
        DisegnaFinestraStampa(*document, *m_pModule, kFrameWindow | kFrameSheet);
    EndDialog(IDCANCEL);
}

void CStampaCAD::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Tests position and visibility but not the enabled state, so a switch greyed at 0 can be
    // clicked on again.
    auto hit = [this, at](int id) {
        const QWidget* control = GetDlgItem(id);
        return control && control->isVisible() && control->geometry().contains(at);
    };
    // Moving the focus lets the scale edit store its value before the settings are read. A copy
    // taken earlier would write the old scale back.
    setFocus();
    PrintSettingsBlock s = Settings();
    if (hit(kSwatch)) {
        const auto c = static_cast<uint32_t>(s.backgroundColour);
        CLVColorDialog dialog(this);
        dialog.setCurrentColor(QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
        if (dialog.exec() == QDialog::Accepted) {
            const QColor chosen = dialog.selectedColor();
            // Packs the bytes as ShowSwitches unpacks them: red 255, green 128, blue 0 give 255 +
            // 128 * 256 = 33023.
            s.backgroundColour = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
            Store(s);
            ShowSwitches();
        }
        return;
    }
    // The pointers lead into the local copy, so a click cycles 0, 1, 2 and back to 0 there, and
    // Store makes it count.
    int32_t* switches[] = {&s.switchC, &s.switchS, &s.switchZ};
    for (int i = 0; i < 3; ++i)
        if (hit(kSwitchC + i)) {
            *switches[i] = (*switches[i] + 1) % 3;
            Store(s);
            RefreshControls();
            return;
        }
    if (hit(kSwitchOM)) {
        s.switchOM = s.switchOM == 0 ? 1 : 0;
        Store(s);
        RefreshControls();
        return;
    }
    CCADDialog::mousePressEvent(event);
}

// QDialog's accept and reject both end here, so the position is saved whether the dialog is
// accepted or cancelled, before the base class closes the window.
void CStampaCAD::done(int result) {
    LVSaveWindowPlacement(kSection, this);
    CCADDialog::done(result);
}
