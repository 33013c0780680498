#include "cad/views/number_bars.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"
#include "cad/views/cad_messages.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/beep.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/win_app.h"

namespace {

// Kinds of a field's value.
constexpr int kNumero = 0;
constexpr int kLunghezza = 1;
constexpr int kAngolo = 2;

// The rotate command: its angles are plain rotations, not directions.
constexpr int32_t kComandoRuota = 101002;

// Label texts: orthogonal coordinates 3216 + system, polar 3219 + system.
constexpr int32_t kLabelScalaXY = 3211;
constexpr int32_t kLabelScala = 3212;
constexpr int32_t kLabelSpostamento = 3213;
constexpr int32_t kLabelAngolo = 3214;
constexpr int32_t kLabelOffset = 3215;
constexpr int32_t kLabelOrtogonale = 3216;
constexpr int32_t kLabelPolare = 3219;

// Why a typed text was refused, shown in the status bar.
constexpr int32_t kMsgNumeroNonValido = 244;
constexpr int32_t kMsgAngoloNonValido = 253;

// Widths of the controls in dialog units.
constexpr int kLetterWidth = 10;
constexpr int kFieldWidth = 56;
constexpr int kNarrowestFieldWidth = 34;
constexpr int kOkWidth = 24;

// Selects the whole text with the cursor at its start, so that a value longer than its field
// shows its beginning (sign and leading digits) rather than its last decimals.
void SelectAllFromStart(QLineEdit* edit) {
    const int length = static_cast<int>(edit->text().size());
    edit->setSelection(length, -length);
}

bool ScalarMode(int mode) {
    return mode == kNumericoDistanza || mode == kNumericoAngolo || mode == kNumericoScala ||
           mode == kNumericoScalaZoom;
}

// The kinds of the three fields of an effective mode; -1 for a field not read.
void FieldKinds(int mode, int form, int (&kinds)[3]) {
    kinds[0] = kinds[1] = kinds[2] = -1;
    switch (mode) {
    case kNumericoPunto:
        kinds[0] = kLunghezza;
        kinds[1] = kinds[2] = form == 1 ? kAngolo : kLunghezza;
        break;
    case kNumericoSpostamento:
        kinds[0] = kinds[1] = kLunghezza;
        break;
    case kNumericoPuntoStira:
        kinds[0] = kinds[1] = kinds[2] = kLunghezza;
        break;
    case kNumericoDistanza:
        kinds[0] = kLunghezza;
        break;
    case kNumericoAngolo:
        kinds[0] = kAngolo;
        break;
    case kNumericoScalaXY:
        kinds[0] = kinds[1] = kNumero;
        break;
    case kNumericoScala:
    case kNumericoScalaZoom:
        kinds[0] = kNumero;
        break;
    default:
        break;
    }
}

QLabel* Letter(QWidget* parent, int id) {
    auto* letter = new QLabel(parent);
    SetDlgCtrlID(letter, id);
    letter->setAlignment(Qt::AlignCenter);
    letter->setAutoFillBackground(true);
    letter->setBackgroundRole(QPalette::Button);
    letter->setTextFormat(Qt::PlainText);
    return letter;
}

QLineEdit* NumberField(QWidget* parent, int id, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    SetDlgCtrlID(edit, id);
    edit->setReadOnly(readOnly);
    // A number of more than 16 characters is not kept: the key past them is refused and said so,
    // so that a digit dropped without a word does not change the value taken.
    if (!readOnly) LimitTextField(edit, 16);
    return edit;
}

// A letter's text: "&" marks (underlines) the letter of a locked system; Qt's labels draw the
// mnemonic only with a buddy, so the underline is drawn through rich text instead.
void SetLetter(QLabel* letter, const QString& text) {
    if (text.startsWith('&')) {
        letter->setTextFormat(Qt::RichText);
        letter->setText(QStringLiteral("<u>%1</u>").arg(text.mid(1)));
    } else {
        letter->setTextFormat(Qt::PlainText);
        letter->setText(text);
    }
    letter->setProperty("letterText", text);
}

// The label's text with each "%s" replaced, in order, by the next unit abbreviation.
QString FillUnits(int32_t id, std::initializer_list<QString> units) {
    QString text = platform::LoadResourceString(id);
    for (const QString& unit : units) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0) break;
        text.replace(at, 2, unit);
    }
    return text;
}

} // namespace

CInputNumDlg::CInputNumDlg(QWidget* parent) : CWnd(parent) {
    SetDlgCtrlID(268);
    m_pSystemLetter = Letter(this, kNumSystemLetter);
    m_pFormLetter = Letter(this, kNumFormLetter);
    m_pLabel = new QLabel(this);
    ::SetDlgCtrlID(m_pLabel, kNumLabel);
    m_pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLabel->setText(QStringLiteral("X, Y, Z:"));
    const int shownIds[3] = {kNumShown1, kNumShown2, kNumShown3};
    const int inputIds[3] = {kNumInput1, kNumInput2, kNumInput3};
    for (int i = 0; i < 3; ++i)
        m_pShown[i] = NumberField(this, shownIds[i], true);
    for (int i = 0; i < 3; ++i) {
        m_pInputs[i] = NumberField(this, inputIds[i], false);
        m_pInputs[i]->installEventFilter(this);
    }
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    ::SetDlgCtrlID(m_pOk, kNumOk);
    m_pOk->installEventFilter(this);
    m_pThickness = new QPushButton(QStringLiteral("Spessori..."), this);
    ::SetDlgCtrlID(m_pThickness, kNumThickness);
    m_pSystemLetter->installEventFilter(this);
    m_pFormLetter->installEventFilter(this);
    setTabOrder(m_pInputs[0], m_pInputs[1]);
    setTabOrder(m_pInputs[1], m_pInputs[2]);
    setTabOrder(m_pInputs[2], m_pOk);
    QObject::connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pThickness, &QPushButton::clicked, this, [this] { OnThickness(); });

    MapCommand(kNumOk, [this] { OnOK(); });
    MapUpdate(kNumOk, [this](CCmdUI* ui) { ui->Enable(Active()); });
    MapCommand(kNumThickness, [this] { OnThickness(); });
    MapCommand(kCmdNumEnter, [this] {
        if (m_pOk->hasFocus())
            OnOK();
        else
            Advance();
    });
    MapCommand(kCmdNumTab, [this] { NextField(false); });
    MapCommand(kCmdNumBackTab, [this] { NextField(true); });

    setMinimumHeight(24);
    RecalcLayout();
}

bool CInputNumDlg::Active() const {
    return m_pRecord != nullptr && m_pRecord->numericInput == kNumericInputLive;
}

CMessageWnd* CInputNumDlg::Target() const {
    if (m_pTarget) return m_pTarget;
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

QLineEdit* CInputNumDlg::Edit(int id) const {
    for (QLineEdit* edit : m_pInputs)
        if (::GetDlgCtrlID(edit) == id) return edit;
    return nullptr;
}

int CInputNumDlg::EffectiveMode() const {
    return m_bScalar && m_pRecord ? m_pRecord->numericMode : kNumericoPunto;
}

int CInputNumDlg::ModeCode(bool withScalar) const {
    return 11 + 10 * m_nSystem + m_nForm + (withScalar && m_bScalar ? kModoScalare : 0);
}

void CInputNumDlg::TakeProposed(int code) {
    m_bScalar = code > kModoScalare ? 1 : 0;
    if (code > kModoScalare) code -= kModoScalare;
    m_nSystem = std::max(0, code / 10 - 1);
    m_nForm = std::max(0, code % 10 - 1);
}

void CInputNumDlg::SetEventRecord(RecordInput* record, QWidget* owner) {
    m_pRecord = record;
    m_pOwner = record ? owner : nullptr;
    CMessageWnd* target = Target();
    m_pGrc = target ? reinterpret_cast<uint8_t*>(target->SendMessage(WM_CAD_NOTIFY, 7, 0)) : nullptr;
    if (record == nullptr) {
        UpdateControls();
        return;
    }
    const bool fresh = record->barState == kBarNuovo;
    record->barState = kBarAggiorna;
    record->barSystem = ModeCode(false);
    int32_t message = 0;
    InputNumeric(nullptr, m_pGrc, *record, message);
    if (fresh) RecalcLayout();
    std::memcpy(m_current, record->shownPosition, sizeof m_current);
    ShowValues({kNumShown1, kNumShown2, kNumShown3}, m_current);
    if (fresh) {
        if (m_bLocked) {
            const int allowed = record->allowedSystems;
            for (int i = 0; i < 3; ++i) {
                const int system = (m_nSystem + i) % 3;
                if (allowed & (1 << system)) {
                    m_nSystem = system;
                    break;
                }
            }
            if (!(allowed & kValoriScalari)) m_bScalar = 0;
        } else {
            TakeProposed(record->proposedSystem);
        }
        std::memcpy(m_typed, record->numericValues, sizeof m_typed);
        ShowValues({kNumInput1, kNumInput2, kNumInput3}, m_typed);
        m_bPendingRedisplay = 0;
        UpdateControls();
        // A new step takes what is typed over the drawing in its first field, unless the field
        // in use is one of the step's own: a field the step leaves disabled, or the OK button
        // that the last step's Enter reached, would swallow the characters.
        if (QLineEdit* edit = Edit(m_nCurrentField); !edit || !edit->isEnabled())
            m_nCurrentField = kNumInput1;
        if (QLineEdit* edit = Edit(m_nCurrentField)) SelectAllFromStart(edit);
    }
    if (m_bPendingRedisplay) {
        ShowValues({kNumInput1, kNumInput2, kNumInput3}, m_typed);
        m_bPendingRedisplay = 0;
        if (!m_bLocked)
            if (QLineEdit* edit = Edit(m_nCurrentField)) SelectAllFromStart(edit);
    }
}

void CInputNumDlg::UpdateControls() {
    const bool active = Active();
    if (!active)
        for (QLineEdit* edit : m_pInputs)
            edit->deselect();
    m_pThickness->setVisible(active && m_pRecord->thicknessButton == 1);
    static const char* const kSystems[] = {"G", "R", "I"};
    static const char* const kForms[] = {"O", "P"};
    const QString lock = m_bLocked ? QStringLiteral("&") : QString();
    if (m_bScalar) {
        SetLetter(m_pSystemLetter, m_bLocked ? QStringLiteral("_") : QStringLiteral(" "));
        SetLetter(m_pFormLetter, m_bLocked ? QStringLiteral("_") : QStringLiteral(" "));
        m_pSystemLetter->setEnabled(false);
        m_pFormLetter->setEnabled(false);
    } else {
        SetLetter(m_pSystemLetter, lock + QLatin1String(kSystems[std::clamp(m_nSystem, 0, 2)]));
        SetLetter(m_pFormLetter, lock + QLatin1String(kForms[std::clamp(m_nForm, 0, 1)]));
        m_pSystemLetter->setEnabled(active);
        m_pFormLetter->setEnabled(active);
    }
    m_pLabel->setEnabled(active);
    m_pInputs[0]->setEnabled(active);
    m_pShown[0]->setEnabled(active);
    const int mode = m_pRecord ? m_pRecord->numericMode : 0;
    const bool second = active && !(m_bScalar && ScalarMode(mode));
    m_pInputs[1]->setEnabled(second);
    m_pShown[1]->setEnabled(second);
    const bool third = active && !(m_bScalar && mode != kNumericoPunto && mode != kNumericoPuntoStira);
    m_pInputs[2]->setEnabled(third);
    m_pShown[2]->setEnabled(third);
    m_pOk->setEnabled(active);
    if (!active) {
        // The view takes the keyboard back while no numbers are wanted.
        if (CMessageWnd* target = Target()) target->SendMessage(WM_CAD_NOTIFY, 45, 0);
        return;
    }
    m_pLabel->setText(FormatLabel(m_nForm, EffectiveMode(), m_nSystem));
}

QString CInputNumDlg::FormatLabel(int form, int mode, int shownSystem) const {
    const QString length = UnitAbbrev(ApplicationUnits().m_unitLinear);
    const QString angle = g_pCurrentAngleUnit ? UnitAbbrev(*g_pCurrentAngleUnit) : QString();
    const int system = std::clamp(shownSystem, 0, 2);
    switch (mode) {
    case kNumericoPunto:
        if (form == 1) return FillUnits(kLabelPolare + system, {length, angle, angle});
        return FillUnits(kLabelOrtogonale + system, {length, length, length});
    case kNumericoPuntoStira:
        return FillUnits(kLabelOrtogonale + system, {length, length, length});
    case kNumericoSpostamento:
        return FillUnits(kLabelSpostamento, {length, length});
    case kNumericoDistanza:
        return FillUnits(kLabelOffset, {length});
    case kNumericoAngolo:
        return FillUnits(kLabelAngolo, {angle});
    case kNumericoScalaXY:
        return platform::LoadResourceString(kLabelScalaXY);
    case kNumericoScala:
    case kNumericoScalaZoom:
        return platform::LoadResourceString(kLabelScala);
    default:
        return QString();
    }
}

void CInputNumDlg::RecalcLayout() {
    PlaceControls();
    UpdateControls();
}

void CInputNumDlg::resizeEvent(QResizeEvent* event) {
    CWnd::resizeEvent(event);
    PlaceControls();
}

void CInputNumDlg::PlaceControls() {
    const QFontMetrics metrics(font());
    const int u = std::max(1, metrics.averageCharWidth() / 4);
    // Widths in dialog units go to pixels unrounded: a quarter of a small font's character rounded
    // down first took up to a third off every field.
    const auto units = [&](int n) {
        return static_cast<int>(std::lround(n * std::max(1, metrics.averageCharWidth()) / 4.0));
    };
    // A field holds a length of seven whole digits, its sign and the unit's decimals where the bar
    // has the room (a drawing window's whole width); beside a procedure window's output bar the six
    // fields share what the user leaves them, down to the narrowest that still shows a number.
    const int decimals = std::clamp<int>(ApplicationUnits().m_unitLinear.m_nDecimals, 0, 9);
    const QString sample =
        QStringLiteral("-8888888") +
        (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('8')) : QString());
    const int frame = m_pInputs[0]->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pInputs[0]);
    const int fullField = std::max(units(kFieldWidth), metrics.horizontalAdvance(sample) + 2 * frame + 8);
    const int narrowestField = units(kNarrowestFieldWidth);
    // The label is as wide as the widest text it can show in any system: a step may propose the
    // relative or incremental system after the bar was laid out for the general one, and a label
    // narrower than its text loses its first letters under the system letter.
    int widest = 0;
    for (int system = 0; system < 3; ++system) {
        for (int mode : {kNumericoScalaXY, kNumericoScala, kNumericoSpostamento, kNumericoPuntoStira,
                         kNumericoAngolo, kNumericoDistanza, kNumericoPunto})
            widest = std::max(widest, metrics.horizontalAdvance(FormatLabel(0, mode, system)));
        widest = std::max(widest, metrics.horizontalAdvance(FormatLabel(1, kNumericoPunto, system)));
    }
    const int labelWidth = widest + 10 * u;
    const int thicknessWidth = metrics.horizontalAdvance(m_pThickness->text()) + 6 * u;
    // Everything but the six fields, gaps included.
    const int fixed = 2 * (u + units(kLetterWidth)) + (u + labelWidth) + 3 * u + (4 * u + 2 * u) +
                      (4 * u + units(kOkWidth)) + thicknessWidth + 2 * u;
    const int fieldWidth = std::clamp((this->width() - fixed) / 6, narrowestField, fullField);
    m_nFullWidth = fixed + 6 * fullField;
    // The fields keep one row's height when the row of bottom bars is taller.
    const int top = 1, height = std::max(12, std::min(this->height() - 3 - top, RowHeight()));
    int x = 0;
    auto place = [&](QWidget* w, int width, int gap) {
        x += gap;
        w->setGeometry(x, top, width, height);
        x += width;
    };
    place(m_pFormLetter, units(kLetterWidth), u);
    place(m_pSystemLetter, units(kLetterWidth), u);
    place(m_pLabel, labelWidth, u);
    for (QLineEdit* shown : m_pShown)
        place(shown, fieldWidth, u);
    place(m_pInputs[0], fieldWidth, 4 * u);
    place(m_pInputs[1], fieldWidth, u);
    place(m_pInputs[2], fieldWidth, u);
    place(m_pOk, units(kOkWidth), 4 * u);
    m_pThickness->setGeometry(std::max(x + u, this->width() - 2 - thicknessWidth), top, thicknessWidth,
                              height);
    setMinimumWidth(fixed + 6 * narrowestField);
}

int CInputNumDlg::RowHeight() const {
    return std::max({m_pInputs[0]->sizeHint().height(), m_pOk->sizeHint().height(), 12});
}

QSize CInputNumDlg::sizeHint() const {
    return {std::max(minimumWidth(), m_nFullWidth), RowHeight() + 4};
}

void CInputNumDlg::FocusCurrentField() {
    if (m_nCurrentField == kNumOk) {
        m_pOk->setFocus();
        return;
    }
    QLineEdit* edit = Edit(m_nCurrentField);
    if (!edit || edit->hasFocus()) return;
    edit->setFocus();
    SelectAllFromStart(edit);
}

bool CInputNumDlg::ReadNumber(const QString& text, int kind, double& number) const {
    bool ok = false;
    if (kind == kAngolo) {
        ok = g_pCurrentAngleUnit && ParseAngle(*g_pCurrentAngleUnit, text, number,
                                               !m_pRecord || m_pRecord->command != kComandoRuota);
    } else {
        const std::string bytes = text.toStdString();
        const char* end = bytes.data() + bytes.size();
        const auto [stop, error] = std::from_chars(bytes.data(), end, number);
        ok = error == std::errc() && stop == end;
        if (ok && kind == kLunghezza) number *= ApplicationUnits().m_unitLinear.m_dFactor;
    }
    // Infinite or undefined values (typed "inf", or beyond the range of a real) are not numbers
    // a command can use.
    return ok && std::isfinite(number);
}

QString CInputNumDlg::FieldName(int id) const {
    const int ids[3] = {kNumInput1, kNumInput2, kNumInput3};
    QString label = m_pLabel->text().trimmed();
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    const QStringList names = label.split(QStringLiteral(", "));
    for (int i = 0; i < 3; ++i)
        if (ids[i] == id && i < names.size()) return names[i].trimmed();
    return label;
}

bool CInputNumDlg::ParseField(int id, double& value, int kind) {
    QLineEdit* edit = Edit(id);
    if (!edit) return false;
    const QString text = edit->text().trimmed();
    double number = 0;
    if (!text.isEmpty() && ReadNumber(text, kind, number)) {
        value = number;
        return true;
    }
    MessageBeep(0x30);
    edit->setFocus();
    m_nCurrentField = id;
    const int32_t why = kind == kAngolo ? kMsgAngoloNonValido : kMsgNumeroNonValido;
    if (CMessageWnd* target = Target()) target->SendMessage(WM_SETMESSAGESTRING, why, 0);
    // The status bar goes back to the command's prompt at once: the box tells which field was
    // refused and why. Under a locale that writes decimals with a comma, the comma typed for the
    // point is the usual reason.
    QString message = ShellString(why) + QLatin1Char('\n');
    if (text.isEmpty()) {
        message += QStringLiteral("Campo %1: nessun valore.").arg(FieldName(id));
    } else {
        message += QStringLiteral("Campo %1: \"%2\".").arg(FieldName(id), text);
        message += DecimalPointNote(text, [this, kind](const QString& dotted) {
            double unused = 0;
            return ReadNumber(dotted, kind, unused);
        });
    }
    ShellMessageBox(message, platform::MessageIcon::Exclamation);
    SelectRefusedValue(edit);
    return false;
}

bool CInputNumDlg::ReadFields() {
    int kinds[3];
    FieldKinds(EffectiveMode(), m_nForm, kinds);
    if (m_bScalar && kinds[0] < 0) return false;
    const int ids[3] = {kNumInput1, kNumInput2, kNumInput3};
    double values[3] = {m_typed[0], m_typed[1], m_typed[2]};
    for (int i = 0; i < 3; ++i)
        if (kinds[i] >= 0 && !ParseField(ids[i], values[i], kinds[i])) return false;
    std::memcpy(m_typed, values, sizeof values);
    return true;
}

void CInputNumDlg::ShowValues(const int (&ids)[3], const double (&values)[3]) {
    QString texts[3];
    const int mode = EffectiveMode();
    const bool direction = !m_pRecord || m_pRecord->command != kComandoRuota;
    auto length = [](double v) { return FormatLength(1, false, false, v); };
    auto angle = [](double v, bool relative) { return FormatAngle(false, relative, v); };
    auto number = [](double v) { return QString::number(v, 'g', 15); };
    if (!m_bScalar || mode == kNumericoPunto) {
        texts[0] = length(values[0]);
        texts[1] = m_nForm == 1 ? angle(values[1], true) : length(values[1]);
        texts[2] = m_nForm == 1 ? angle(values[2], true) : length(values[2]);
    } else {
        switch (mode) {
        case kNumericoSpostamento:
            texts[0] = length(values[0]);
            texts[1] = length(values[1]);
            break;
        case kNumericoPuntoStira:
            for (int i = 0; i < 3; ++i)
                texts[i] = length(values[i]);
            break;
        case kNumericoDistanza:
            texts[0] = length(values[0]);
            break;
        case kNumericoAngolo:
            texts[0] = angle(values[0], direction);
            break;
        case kNumericoScalaXY:
            texts[0] = number(values[0]);
            texts[1] = number(values[1]);
            break;
        case kNumericoScala:
        case kNumericoScalaZoom:
            texts[0] = number(values[0]);
            break;
        default:
            break;
        }
    }
    QLineEdit* all[6] = {m_pInputs[0], m_pInputs[1], m_pInputs[2], m_pShown[0], m_pShown[1], m_pShown[2]};
    for (int i = 0; i < 3; ++i)
        for (QLineEdit* edit : all)
            if (::GetDlgCtrlID(edit) == ids[i]) {
                edit->setText(texts[i]);
                edit->setCursorPosition(0);
            }
}

bool CInputNumDlg::Commit() {
    if (!Active()) return false;
    if (!ReadFields()) return false;
    RecordInput& r = *m_pRecord;
    // A refused value must not stay behind in the record: the command keeps what it had.
    double before[3];
    std::memcpy(before, r.numericValues, sizeof before);
    const int32_t beforeState = r.barState, beforeSystem = r.barSystem;
    r.barState = r.barSystem = ModeCode(true);
    std::memcpy(r.numericValues, m_typed, sizeof m_typed);
    int32_t message = 0;
    InputNumeric(nullptr, m_pGrc, r, message);
    if (message > 0) {
        std::memcpy(r.numericValues, before, sizeof before);
        std::memcpy(m_typed, before, sizeof before);
        r.barState = beforeState;
        r.barSystem = beforeSystem;
    }
    if (CMessageWnd* target = Target()) target->PostMessage(WM_CAD_NOTIFY, 42, 0);
    if (message > 0) {
        // The engine judges the first value (a distance or a scale factor): the box names its
        // field, the text typed and what the command takes.
        QString text = ShellString(message);
        if (QLineEdit* first = Edit(kNumInput1))
            text += QStringLiteral("\nCampo %1: \"%2\".").arg(FieldName(kNumInput1), first->text().trimmed());
        if (message == kMsgScalaNonAmmessa)
            text += QStringLiteral("\nIl fattore di scala va da %1 a %2.")
                        .arg(QString::number(kScalaMinima, 'g', 15), QString::number(kScalaMassima, 'f', 0));
        ShellMessageBox(text, platform::MessageIcon::Exclamation);
        m_nCurrentField = kNumInput1;
        SelectRefusedValue(Edit(kNumInput1));
    }
    return message == 0;
}

void CInputNumDlg::OnOK() {
    if (!Commit()) return;
    if (CMessageWnd* target = Target()) target->PostMessage(WM_CAD_NOTIFY, 42, 40);
    m_nCurrentField = kNumInput1;
    FocusCurrentField();
}

void CInputNumDlg::Advance() {
    const int mode = m_pRecord ? m_pRecord->numericMode : 0;
    int next = m_nCurrentField;
    switch (m_nCurrentField) {
    case kNumInput1:
        if (!Commit()) return;
        m_pInputs[0]->deselect();
        next = ScalarMode(mode) ? kNumOk : kNumInput2;
        break;
    case kNumInput2:
        if (!Commit()) return;
        m_pInputs[1]->deselect();
        next = mode == kNumericoPunto ? kNumInput3 : kNumOk;
        break;
    case kNumInput3:
        if (!Commit()) return;
        m_pInputs[2]->deselect();
        next = kNumOk;
        break;
    case kNumOk:
        if (!Commit()) return;
        if (CMessageWnd* target = Target()) target->PostMessage(WM_CAD_NOTIFY, 42, 40);
        next = kNumInput1;
        break;
    default:
        return;
    }
    m_nCurrentField = next;
    FocusCurrentField();
}

void CInputNumDlg::NextField(bool back) {
    static const int kOrder[] = {kNumInput1, kNumInput2, kNumInput3, kNumOk};
    int at = 0;
    for (int i = 0; i < 4; ++i)
        if (kOrder[i] == m_nCurrentField) at = i;
    m_nCurrentField = kOrder[(at + (back ? 3 : 1)) % 4];
    FocusCurrentField();
}

void CInputNumDlg::OnThickness() {
    if (!m_pRecord) return;
    CSpessoriLinea dialog(*m_pRecord, this);
    dialog.DoModal();
    FocusCurrentField();
}

void CInputNumDlg::OnCoordSystem() {
    if (!m_pRecord) return;
    CInputNumCoordSystem dialog(this);
    dialog.m_nSystem = m_nSystem;
    dialog.m_nForm = m_nForm;
    dialog.m_bLocked = m_bLocked;
    dialog.m_bScalar = m_bScalar;
    dialog.m_nAllowed = m_pRecord->allowedSystems;
    if (dialog.DoModal() != IDOK) return;
    if (dialog.m_nSystem == m_nSystem && dialog.m_nForm == m_nForm && dialog.m_bLocked == m_bLocked &&
        dialog.m_bScalar == m_bScalar)
        return;
    RecordInput& r = *m_pRecord;
    r.barState = r.barSystem = ModeCode(true);
    std::memcpy(r.numericValues, m_typed, sizeof m_typed);
    int32_t message = 0;
    InputNumeric(nullptr, m_pGrc, r, message);
    if (dialog.m_bLocked || !m_bLocked) {
        m_nSystem = dialog.m_nSystem;
        m_nForm = dialog.m_nForm;
        m_bScalar = dialog.m_bScalar;
    } else {
        TakeProposed(r.proposedSystem);
    }
    m_bLocked = dialog.m_bLocked;
    std::memcpy(m_typed, r.numericValues, sizeof m_typed);
    ShowValues({kNumInput1, kNumInput2, kNumInput3}, m_typed);
    UpdateControls();
    FocusCurrentField();
}

bool CInputNumDlg::TranslateKey(const QKeyEvent* key) {
    if (!Active()) return false;
    UINT command = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        command = kCmdNumEnter;
    else if (key->key() == Qt::Key_Backtab ||
             (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
        command = kCmdNumBackTab;
    else if (key->key() == Qt::Key_Tab)
        command = kCmdNumTab;
    else if (key->key() == Qt::Key_Escape)
        command = kCmdNumEsc;
    if (command == 0) return false;
    if (command == kCmdNumEsc) {
        // Esc ends the command as it does over the drawing: the key goes to the drawing whose job
        // the bar serves, and its job takes it.
        // A job that does not take Esc leaves it to the drawing, which hands the keys it does not
        // use to the bar: that Esc ends here.
        if (m_bPassingEsc) return true;
        if (QPointer<QWidget> owner = m_pOwner) {
            m_bPassingEsc = 1;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, key->modifiers());
            QCoreApplication::sendEvent(owner, &escape);
            m_bPassingEsc = 0;
        } else if (CMessageWnd* target = Target()) {
            target->PostMessage(WM_COMMAND, command, 0);
        }
        return true;
    }
    OnCmdMsg(command, nullptr);
    return true;
}

bool CInputNumDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pSystemLetter || watched == m_pFormLetter) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && m_pRecord) {
            OnCoordSystem();
            return true;
        }
        return CWnd::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && edit) {
        m_nCurrentField = ::GetDlgCtrlID(edit);
    } else if (event->type() == QEvent::FocusOut && edit) {
        const int start = edit->selectionStart();
        edit->deselect();
        if (start >= 0) edit->setCursorPosition(start);
    } else if (event->type() == QEvent::FocusIn && watched == m_pOk && Active()) {
        // Not while the bar disables its fields: the focus only passes through the button then.
        m_nCurrentField = kNumOk;
    } else if (event->type() == QEvent::KeyPress && TranslateKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return CWnd::eventFilter(watched, event);
}

COutputNumDlg::COutputNumDlg(QWidget* parent) : CWnd(parent), m_pEdit(new QPlainTextEdit(this)) {
    SetDlgCtrlID(287);
    ::SetDlgCtrlID(m_pEdit, kOutputEditId);
    m_pEdit->setReadOnly(true);
    m_pEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pEdit);
    setMinimumHeight(80);
}

QSize COutputNumDlg::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = 187 * std::max(1, metrics.averageCharWidth()) / 4;
    const int height = 36 * metrics.height() / 8;
    return {width, std::max(minimumHeight(), height)};
}
