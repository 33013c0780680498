#include "analysis/app/record_form_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/app/mask_cell.h"
#include "analysis/app/mask_dialog_templates.h"
#include "analysis/app/shell_messages.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/window_title_width.h"

namespace {

constexpr int32_t kFormTemplate = 20012;
constexpr int kSampleEdit = 1000, kSampleCheck = 1001, kSampleRadio = 1002, kSampleRadio2 = 1003;
constexpr int kSampleLabel = 1018, kHeader = 1019, kMessage = 1020;
constexpr int kOk = 1004, kCancel = 1005, kBack = 1006, kNext = 1007, kFinish = 1008, kWizardCancel = 1009;
constexpr int kPrintOk = 1010, kPrintCancel = 1011, kPrinter = 1012;
constexpr int kEditBase = 2000, kCheckBase = 2020, kRadioBase = 2040, kLabelBase = 2060, kUnitBase = 2080;
constexpr int kPrintSetupCommand = 57606;
constexpr int32_t kUpdateCaption = 20502;

QColor FromColourRef(int32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A field edit: Ctrl with an arrow key moves between the form's controls instead of the caret.
class CDocDlgEdit : public QLineEdit {
  public:
    CDocDlgEdit(QWidget* parent, CDOCDlgInputDlg* dialog) : QLineEdit(parent), dialog_(dialog) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CDOCDlgInputDlg* dialog_;
};

void CDocDlgEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((event->modifiers() & Qt::ControlModifier) &&
        (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)) {
        dialog_->CtrlKey(key);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace

bool CDOCDlgInputDlg::IsNumberColumn(int column) const {
    const int32_t type = m_descriptor.dataTypes[column];
    return pxr::shell::IsMaskIntegerType(type) || pxr::shell::IsMaskRealType(type);
}

int CDOCDlgInputDlg::FieldWidthFor(const QString& text, const QFont& font) const {
    // What a line edit takes around its text: the style's frame on both sides, the edit's own
    // margin of 2 pixels on both sides, the caret, and the glyphs' overhang.
    const QFontMetrics metrics(font);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, nullptr);
    const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    return metrics.horizontalAdvance(text) + 2 * frame + 2 * 2 + 1 + bearings + 2;
}

CDOCDlgInputDlg::CDOCDlgInputDlg(MaskDescriptor& descriptor, int32_t flags, QWidget* owner)
    : CDialog((RegisterMaskDialogTemplates(), kFormTemplate), owner), m_descriptor(descriptor),
      m_nFlags(flags) {}

CDOCDlgInputDlg::~CDOCDlgInputDlg() = default;

void CDOCDlgInputDlg::FetchUnits() {
    for (int i = 0; i < kMaskSlots; ++i)
        m_units[i] = pxr::shell::ResolveColumnUnit(m_descriptor.unitCodes[i]);
}

BOOL CDOCDlgInputDlg::OnInitDialog() {
    setWindowTitle(platform::AnsiToQString(DOCLoadString(m_descriptor.maskId)));
    if (m_descriptor.fixedPitch) {
        QFont fixed = font();
        fixed.setFamily("Courier New");
        fixed.setStyleHint(QFont::TypeWriter);
        Wnd()->setProperty("suiteFieldFont", fixed);
    }
    FetchUnits();
    LayoutFields();
    ShowValues();
    // The first field that takes input gets the focus, once more after the window settled.
    const int columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    for (int i = 0; i < columns && m_nStartId == 0; ++i) {
        const int32_t code = m_descriptor.checkCodes[i];
        const uint8_t* cell = MaskCellAddress(m_descriptor, 1, i + 1);
        if (code == 501 && GetDlgItem(kCheckBase + i))
            m_nStartId = kCheckBase + i;
        else if ((code == 511 || code == 512) && cell &&
                 pxr::shell::ReadMaskInteger(cell, m_descriptor.dataTypes[i]) != 0)
            m_nStartId = kRadioBase + i;
        else if (code < 500 && (code < 200 || code > 399) && GetDlgItem(kEditBase + i))
            m_nStartId = kEditBase + i;
    }
    if (m_nStartId != 0) {
        ShowHelp((m_nStartId - kEditBase) % 20);
        FocusControl(m_nStartId);
        // Not once a control of the form has it: keys typed before the window settled (a busy
        // machine, a quick typist) may have moved it on, and the keys still to come belong there.
        QTimer::singleShot(50, this, [this] {
            if (IsFormControl(QApplication::focusWidget())) return;
            FocusControl(m_nStartId);
        });
    }
    return TRUE;
}

void CDOCDlgInputDlg::LayoutFields() {
    const QFont fieldFont = Wnd()->property("suiteFieldFont").isValid()
                                ? Wnd()->property("suiteFieldFont").value<QFont>()
                                : font();
    const QFontMetrics metrics(font());
    const int cx = metrics.horizontalAdvance(QLatin1Char('0'));
    const int cy = metrics.height();
    m_nAverageCharWidth = metrics.averageCharWidth();
    const auto rect = [this](int id) { return GetDlgItem(id) ? GetDlgItem(id)->geometry() : QRect(); };
    const QRect sampleEdit = rect(kSampleEdit), sampleCheck = rect(kSampleCheck);
    const int gapA = rect(kSampleRadio).top() - sampleCheck.bottom() - 1;
    const int gapB = rect(kSampleRadio2).top() - rect(kSampleRadio).bottom() - 1;
    const int labelOffset = rect(kSampleLabel).top() - sampleEdit.top();
    const int columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    const int headerLines = std::clamp(m_descriptor.headerLineCount, 0, kMaskSlots);
    const int headerHeight = headerLines * cy + 4;

    // Measuring: a label column, the fields with their unit texts, and check boxes and radios.
    std::vector<QString> left(columns), right(columns);
    std::vector<int> editWidths(columns, 0);
    int labelWidth = 0, restWidth = 0, buttonWidth = 0;
    for (int i = 0; i < columns; ++i) {
        std::string label = DOCLoadString(m_descriptor.labels[i]);
        const int32_t code = m_descriptor.checkCodes[i];
        if (code >= 500 && code <= 599) {
            right[i] = platform::AnsiToQString(label);
            if (m_descriptor.widths[i] > 0) buttonWidth = std::max(buttonWidth, (int(label.size()) + 3) * cx);
            continue;
        }
        DOCReplaceText(label, "[\xa7UDM]", m_units[i].label, false);
        const size_t open = label.find("[\xa7");
        const size_t close = label.find(']');
        left[i] = open == std::string::npos ? QString() : platform::AnsiToQString(label.substr(0, open));
        right[i] = close == std::string::npos ? platform::AnsiToQString(label)
                                              : platform::AnsiToQString(label.substr(close + 1));
        // The field is as wide as its characters, and wider where its number needs more (a
        // number whose leading digits scrolled out of sight reads as another; texts may scroll).
        editWidths[i] = std::max(0, m_descriptor.widths[i]) * m_nAverageCharWidth;
        if (m_descriptor.widths[i] > 0 && m_descriptor.byteSizes[i] > 0 && (code < 300 || code > 399) &&
            IsNumberColumn(i))
            editWidths[i] =
                std::max(editWidths[i], FieldWidthFor(QString::fromStdU16String(ValueText(i)), fieldFont));
        if (m_descriptor.widths[i] > 0) {
            labelWidth = std::max(labelWidth, (int(left[i].size()) + 2) * cx);
            restWidth = std::max(restWidth, std::max(m_descriptor.widths[i] * cx, editWidths[i]) +
                                                (int(right[i].size()) + 2) * cx);
        }
    }
    const QRect message = rect(kMessage);
    const int messageMargins = message.left() * 2;
    // Wide enough for the fields, the wizard's button row and the window's title.
    const int width =
        std::max({std::max(labelWidth + restWidth, buttonWidth) + 24,
                  4 * rect(kBack).width() + messageMargins + 24, WindowTitleWidth(windowTitle())});
    m_nLabelWidth = labelWidth;
    m_nContentWidth = width;

    int y = 0;
    if (QWidget* header = GetDlgItem(kHeader)) {
        if (headerLines > 0) {
            const QPoint origin = header->pos();
            QStringList lines;
            for (int k = 0; k < headerLines; ++k)
                lines << platform::AnsiToQString(DOCLoadString(m_descriptor.headerLines[k]));
            SetWindowText(header, lines.join(QLatin1Char('\n')));
            // As high as the control needs for its lines in its own font and frame.
            const int headerWidth = width - 3 * origin.x();
            const int height =
                std::max(headerHeight, header->hasHeightForWidth() ? header->heightForWidth(headerWidth)
                                                                   : header->sizeHint().height());
            header->setGeometry(origin.x(), origin.y(), headerWidth, height);
            header->show();
            y = origin.y() + height;
        } else {
            header->hide();
        }
    }

    QWidget* body = Wnd();
    const auto place = [&](QWidget* control, int id, const QRect& area) {
        SetDlgCtrlID(control, id);
        control->setFont(fieldFont);
        control->setGeometry(area);
        control->installEventFilter(this);
        control->show();
    };
    for (int i = 0; i < columns; ++i) {
        const int32_t code = m_descriptor.checkCodes[i];
        if (code == 501 || code == 502) {
            auto* box = new QCheckBox(right[i], body);
            box->setTristate(code == 502);
            place(box, kCheckBase + i,
                  QRect(sampleCheck.left(), y + gapA, width - sampleCheck.left(), sampleCheck.height()));
            connect(box, &QAbstractButton::clicked, this, [this, i] { ButtonClicked(i); });
            y += gapA + sampleCheck.height();
        } else if (code == 511 || code == 512) {
            const int gap = code == 511 ? gapA : gapB;
            auto* radio = new QRadioButton(right[i], body);
            radio->setAutoExclusive(false); // the buffer decides which radio of a group is set
            place(radio, kRadioBase + i,
                  QRect(sampleCheck.left(), y + gap, width - sampleCheck.left(), sampleCheck.height()));
            connect(radio, &QAbstractButton::clicked, this, [this, i] { ButtonClicked(i); });
            y += gap + sampleCheck.height();
        } else {
            const int top = y + gapA;
            const bool plain = m_descriptor.widths[i] <= 0;
            auto* label = new QLabel(plain ? right[i] : left[i], body);
            label->setAlignment(plain ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            SetDlgCtrlID(label, kLabelBase + i);
            label->setFont(fieldFont);
            label->setGeometry(plain ? QRect(12, top + labelOffset, width - 24, sampleEdit.height())
                                     : QRect(12, top + labelOffset, labelWidth, sampleEdit.height()));
            label->show();
            const int editLeft = labelWidth + 12;
            int editRight = editLeft;
            if (m_descriptor.byteSizes[i] > 0) {
                auto* edit = new CDocDlgEdit(body, this);
                const int editWidth = editWidths[i];
                place(edit, kEditBase + i, QRect(editLeft, top, editWidth, sampleEdit.height()));
                editRight = editLeft + editWidth;
                if (code >= 300 && code <= 399) edit->setEnabled(false);
                if (plain) edit->setFocusPolicy(Qt::ClickFocus);
                const int32_t size = m_descriptor.byteSizes[i];
                // A text field takes what its store keeps, less the closing NUL; a key past it says so.
                if (m_descriptor.dataTypes[i] == kMaskAnsiText) pxr::app::LimitShellTextField(edit, size - 1);
                if (m_descriptor.dataTypes[i] == kMaskUtf16Text)
                    pxr::app::LimitShellTextField(edit, size / 2 - 1);
                connect(edit, &QLineEdit::textEdited, this, [this, i] {
                    if (m_bBusy) return;
                    m_nDirty |= 1u << i;
                    m_nRefused &= ~(1u << i);
                    if (m_descriptor.checkCodes[i] == 199) ExchangeField(i);
                });
            }
            if (!plain && !right[i].isEmpty()) {
                auto* unit = new QLabel(right[i], body);
                SetDlgCtrlID(unit, kUnitBase + i);
                unit->setFont(fieldFont);
                unit->setGeometry(editRight + 1, top + labelOffset, std::max(0, width - 12 - editRight - 1),
                                  sampleEdit.height());
                unit->show();
            }
            y += gapA + sampleEdit.height();
        }
    }

    // The help line below the fields, as high as the longest help text needs.
    const int messageLeft = message.left();
    const int messageWidth = width - 2 * messageLeft + 1;
    int helpHeight = cy + 4;
    auto* helpLabel = qobject_cast<QLabel*>(GetDlgItem(kMessage));
    if (helpLabel) helpLabel->setWordWrap(true);
    for (int i = 0; i < columns; ++i) {
        const QString help = platform::AnsiToQString(DOCLoadString(m_descriptor.helpTexts[i]));
        int needed = metrics.boundingRect(0, 0, messageWidth, 10000, Qt::TextWordWrap, help).height() + 4;
        // The label's own font, frame and margins decide what it needs to show the text whole.
        if (helpLabel) {
            const QString shown = helpLabel->text();
            helpLabel->setText(help);
            needed = std::max(needed, helpLabel->heightForWidth(messageWidth));
            helpLabel->setText(shown);
        }
        helpHeight = std::max(helpHeight, needed);
    }
    if (QWidget* line = GetDlgItem(kMessage)) {
        line->setGeometry(messageLeft, y + gapA, messageWidth, helpHeight);
        y += gapA + helpHeight;
    }

    // The button row, centred on fractions of the width.
    const bool wizard = (m_nFlags & kMaskWizardClear) == 0;
    const bool print = !wizard && (m_nFlags & (kMaskPrintRow | kMaskUpdateRow)) != 0;
    std::vector<std::pair<int, int>> row; // id, eighths or sixths numerator over denominator below
    int denominator = 3;
    if (wizard) {
        row = {{kBack, 1}, {kNext, 3}, {kFinish, 5}, {kWizardCancel, 7}};
        denominator = 8;
    } else if (print) {
        row = {{kPrintOk, 1}, {kPrintCancel, 3}, {kPrinter, 5}};
        denominator = 6;
    } else {
        row = {{kOk, 1}, {kCancel, 2}};
    }
    const int buttonTop = y + gapA;
    int bottom = buttonTop;
    for (int id = kOk; id <= kPrinter; ++id) {
        QWidget* button = GetDlgItem(id);
        if (!button) continue;
        const auto found =
            std::find_if(row.begin(), row.end(), [id](auto& entry) { return entry.first == id; });
        button->setVisible(found != row.end());
        button->setEnabled(found != row.end());
        if (found == row.end()) continue;
        const int centre = width * found->second / denominator;
        button->move(centre - button->width() / 2, buttonTop);
        bottom = std::max(bottom, buttonTop + button->height());
    }
    if (wizard) {
        GetDlgItem(kBack)->setEnabled(m_nFlags & kMaskBackEnabled);
        GetDlgItem(kNext)->setEnabled(m_nFlags & kMaskNextEnabled);
        GetDlgItem(kFinish)->setEnabled(m_nFlags & kMaskFinishEnabled);
    }
    if (print && (m_nFlags & kMaskUpdateRow)) {
        const std::string caption = DOCLoadString(kUpdateCaption);
        SetWindowText(GetDlgItem(kPrinter),
                      caption.empty() ? QString("AGGIORNA") : platform::AnsiToQString(caption));
    }

    // Tab order: the fields in column order, then the buttons of the row.
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* next) {
        if (!next) return;
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int i = 0; i < columns; ++i)
        for (int base : {kEditBase, kCheckBase, kRadioBase})
            chain(GetDlgItem(base + i));
    for (auto& entry : row)
        chain(GetDlgItem(entry.first));

    const QSize size(width, bottom + 14);
    setFixedSize(size);
    body->setGeometry(QRect(QPoint(0, 0), size));
}

void CDOCDlgInputDlg::DestroyFields() {
    for (int i = 0; i < kMaskSlots; ++i)
        for (int base : {kEditBase, kCheckBase, kRadioBase, kLabelBase, kUnitBase})
            if (QWidget* control = Wnd()->GetDlgItem(base + i)) delete control;
}

std::u16string CDOCDlgInputDlg::ValueText(int column) const {
    return pxr::shell::MaskCellWideText(m_descriptor, 1, column + 1, m_units[column]);
}

void CDOCDlgInputDlg::ShowValue(int column) {
    const uint8_t* cell = MaskCellAddress(m_descriptor, 1, column + 1);
    const int32_t code = m_descriptor.checkCodes[column];
    const int32_t type = m_descriptor.dataTypes[column];
    const int32_t value =
        cell && pxr::shell::IsMaskIntegerType(type) ? pxr::shell::ReadMaskInteger(cell, type) : 0;
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kCheckBase + column))) {
        if (code == 502) {
            box->setCheckState(value != 0 ? Qt::PartiallyChecked : Qt::Unchecked);
            box->setEnabled(value != 0);
        } else {
            box->setChecked(value != 0);
        }
    }
    if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kRadioBase + column)))
        radio->setChecked(value != 0);
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditBase + column));
    // A field holding a text typed but not yet taken (its exchange runs once the focus settled, or
    // with OK) keeps it: the value shown again is the one that text replaces.
    if (edit && !(m_nDirty & (1u << column))) {
        const bool shown = code < 300 || code > 399;
        edit->setReadOnly(code >= 200 && code <= 399);
        edit->setText(shown ? QString::fromStdU16String(ValueText(column)) : QString());
        // A value longer than its field (a larger number accepted) lays the form out anew, once
        // the current exchange is over, so no digit scrolls out of sight.
        if (shown && m_descriptor.widths[column] > 0 && IsNumberColumn(column) && !m_bRelayoutPending &&
            edit->width() < FieldWidthFor(edit->text(), edit->font())) {
            m_bRelayoutPending = true;
            QTimer::singleShot(0, this, [this] {
                m_bRelayoutPending = false;
                if (!m_bBusy) Rebuild();
            });
        }
        int32_t colours[2] = {kColourBlack, kColourWhite};
        InputCellColor(m_descriptor, 1, column + 1, colours);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, FromColourRef(colours[0]));
        palette.setColor(QPalette::Base, FromColourRef(colours[1]));
        edit->setPalette(palette);
        edit->selectAll();
    }
}

void CDOCDlgInputDlg::ShowValues() {
    const int columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    for (int i = 0; i < columns; ++i)
        ShowValue(i);
}

void CDOCDlgInputDlg::ShowHelp(int column) {
    if (column < 0 || column >= kMaskSlots) return;
    SetWindowText(GetDlgItem(kMessage),
                  platform::AnsiToQString(DOCLoadString(m_descriptor.helpTexts[column])));
}

bool CDOCDlgInputDlg::CheckField(int column) {
    int32_t out = kFieldAccepted;
    InputControlField(m_descriptor, 1, column + 1, out);
    if (out == kFieldRebuilt)
        QTimer::singleShot(50, this, [this] { Rebuild(); });
    else
        ShowValues();
    return out == kFieldAccepted;
}

bool CDOCDlgInputDlg::ExchangeField(int column) {
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditBase + column));
    uint8_t* cell = MaskCellAddress(m_descriptor, 1, column + 1);
    if (!edit || !cell) return true;
    // An exchange is under way and its box is open (a click on a button leaves the field and
    // presses the button at once): that exchange answers for the field, so the user sees one box.
    if (m_bBusy) return false;
    m_bBusy = true;
    // The text is being taken: what the checks show again in this field is the value it gave.
    m_nDirty &= ~(1u << column);
    const QString shown = edit->text();
    const int selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    int32_t errorPosition = 0;
    std::string refusal;
    const bool converted = pxr::shell::StoreMaskCellWideText(
        m_descriptor, 1, column + 1, shown.toStdU16String(), m_units[column], errorPosition, refusal);
    // A text that is not a value of the field says why, once: the busy flag keeps the box from
    // being raised again by the focus it takes.
    if (!converted) DOCMessageBox(0, refusal.c_str(), "PXR", kMbOk | kMbIconExclamation);
    const bool accepted = converted && CheckField(column);
    if (accepted) {
        ShowValue(column);
        edit->deselect();
        edit->setCursorPosition(std::min(selectionEnd, int(edit->text().size())));
    } else {
        m_nDirty |= 1u << column;
        if (!converted) edit->setText(shown);
        // The refused value is selected whole, whatever the reason: the value typed next replaces
        // it ("1,5" with only "," selected, then "1.5", would read "11.55").
        SelectRefusedValue(edit);
    }
    m_bBusy = false;
    if (accepted) m_nDirty &= ~(1u << column);
    // A text refused, as no value of the field or by the field's check, stays to be given until
    // it is changed.
    if (accepted)
        m_nRefused &= ~(1u << column);
    else
        m_nRefused |= 1u << column;
    return accepted;
}

void CDOCDlgInputDlg::ButtonClicked(int column) {
    uint8_t* cell = MaskCellAddress(m_descriptor, 1, column + 1);
    const int32_t code = m_descriptor.checkCodes[column];
    const int32_t type = m_descriptor.dataTypes[column];
    if (cell && pxr::shell::IsMaskIntegerType(type)) {
        if (code == 501) {
            auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kCheckBase + column));
            pxr::shell::WriteMaskInteger(cell, type, box && box->isChecked() ? 1 : 0);
        } else if (code == 511 || code == 512) {
            // The group runs back to its first radio (511) and on over the following 512s.
            int first = column;
            while (first > 0 && m_descriptor.checkCodes[first] == 512)
                --first;
            int last = column;
            while (last + 1 < m_descriptor.columns && m_descriptor.checkCodes[last + 1] == 512)
                ++last;
            for (int k = first; k <= last; ++k)
                if (uint8_t* member = MaskCellAddress(m_descriptor, 1, k + 1))
                    pxr::shell::WriteMaskInteger(member, m_descriptor.dataTypes[k], 0);
            pxr::shell::WriteMaskInteger(cell, type, 1);
        }
    }
    ShowHelp(column);
    CheckField(column);
}

bool CDOCDlgInputDlg::ExchangeDirtyFields() {
    const int columns = std::clamp(m_descriptor.columns, 0, kMaskSlots);
    for (int i = 0; i < columns; ++i)
        if ((m_nDirty & (1u << i)) && !ExchangeField(i)) return false;
    return true;
}

void CDOCDlgInputDlg::CloseChecked(int result) {
    if (!ExchangeDirtyFields()) return;
    int32_t refused = 0;
    InputControl(m_descriptor, refused);
    if (refused != 0) {
        ShowValues();
        return;
    }
    EndDialog(result);
}

BOOL CDOCDlgInputDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode != BN_CLICKED) return CDialog::OnCommand(id, notifyCode);
    switch (id) {
    case kOk:
    case kPrintOk:
        CloseChecked(kMaskButtonOk);
        return TRUE;
    case kCancel:
    case kWizardCancel:
    case kPrintCancel:
        EndDialog(kMaskButtonCancel);
        return TRUE;
    case kBack:
        CloseChecked(kMaskButtonBack);
        return TRUE;
    case kNext:
        CloseChecked(kMaskButtonNext);
        return TRUE;
    case kFinish:
        CloseChecked(kMaskButtonFinish);
        return TRUE;
    case kPrinter:
        if (m_nFlags & kMaskUpdateRow) {
            CloseChecked(kMaskButtonFormUpdate);
        } else if (QWidget* owner = parentWidget()) {
            ::SendMessage(owner->window(), WM_COMMAND, MAKEWPARAM(kPrintSetupCommand, 0), 0);
        }
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

void CDOCDlgInputDlg::closeEvent(QCloseEvent* event) {
    EndDialog(kMaskButtonCancel);
    event->accept();
}

void CDOCDlgInputDlg::OnOK() {
    QWidget* focus = focusWidget();
    if (focus && GetDlgCtrlID(focus) == kOk) {
        CloseChecked(kMaskButtonOk);
        return;
    }
    // Return walks the fields; on the last one it gives the form as OK does, so that a form of
    // one or two values closes with the Return that ends the last value, not with one more on the
    // button. A row without OK (the wizard's) walks on to its buttons.
    if (focus && IsFieldId(GetDlgCtrlID(focus)) && !FieldAfter(focus)) {
        for (int id : {kOk, kPrintOk})
            if (QWidget* ok = GetDlgItem(id); ok && ok->isVisible() && ok->isEnabled()) {
                CloseChecked(kMaskButtonOk);
                return;
            }
    }
    NextDlgCtrl();
}

bool CDOCDlgInputDlg::IsFieldId(int id) {
    return id >= kEditBase && id < kLabelBase;
}

bool CDOCDlgInputDlg::SameRadioGroup(int first, int second) const {
    const int low = std::min(first, second), high = std::max(first, second);
    if (low < kRadioBase || high >= kLabelBase) return false;
    // A group is its first radio (511) and the 512s that follow it.
    for (int column = low - kRadioBase + 1; column <= high - kRadioBase; ++column)
        if (m_descriptor.checkCodes[column] != 512) return false;
    return true;
}

bool CDOCDlgInputDlg::FieldAfter(QWidget* control) const {
    const int id = GetDlgCtrlID(control);
    // The focus chain runs through the form's controls in their order and back to the form. The
    // other radios of a group are one choice with the one that has the focus, not fields after it.
    for (QWidget* next = control->nextInFocusChain(); next && next != control && next != this;
         next = next->nextInFocusChain()) {
        const int nextId = GetDlgCtrlID(next);
        if (isAncestorOf(next) && IsFieldId(nextId) && !SameRadioGroup(id, nextId) && next->isEnabled() &&
            next->isVisible() && (next->focusPolicy() & Qt::TabFocus))
            return true;
    }
    return false;
}

void CDOCDlgInputDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        QWidget* focus = focusWidget();
        auto* button = qobject_cast<QPushButton*>(focus);
        if (button && GetDlgCtrlID(button) != kOk)
            OnCommand(GetDlgCtrlID(button), BN_CLICKED);
        else
            OnOK();
        event->accept();
        return;
    }
    CDialog::keyPressEvent(event);
}

bool CDOCDlgInputDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* control = qobject_cast<QWidget*>(watched);
    const int id = control ? GetDlgCtrlID(control) : 0;
    if (id >= kEditBase && id < kLabelBase &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const int column = (id - kEditBase) % kMaskSlots;
        const bool edit = id < kCheckBase;
        if (event->type() == QEvent::FocusIn) {
            // A field entered again before the exchange its leaving asked for ran keeps its text
            // to be given: that exchange waits for the field to be left again, or for OK.
            m_nFocusId = id;
            ShowHelp(column);
        } else if (edit && !m_bBusy && (m_nDirty & (1u << column)) && !(m_nRefused & (1u << column)) &&
                   m_descriptor.checkCodes[column] != 199) {
            // A refused text left unchanged is not said again on the way out (to "Annulla", say):
            // OK, or a change, gives it again.
            // Run once the focus has settled on the next control.
            QTimer::singleShot(0, this, [this, column] {
                const QWidget* edit = GetDlgItem(kEditBase + column);
                if ((m_nDirty & (1u << column)) && !(edit && edit->hasFocus())) ExchangeField(column);
            });
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CDOCDlgInputDlg::Rebuild() {
    // The fields are made anew: texts typed but not yet taken go into the new ones, and the focus
    // goes back to the control that had it, caret and selection as they were, so that the keys
    // still coming go on where they were going.
    struct Typed {
        QString text;
        int cursor = 0, selectionStart = -1, selectionLength = 0;
    };
    std::vector<Typed> typed(kMaskSlots);
    for (int i = 0; i < kMaskSlots; ++i)
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditBase + i)))
            typed[i] = {edit->text(), edit->cursorPosition(), edit->selectionStart(),
                        int(edit->selectedText().size())};
    // The window's own focus, kept while another window is active.
    const QWidget* focus = focusWidget();
    const bool hadFocus = IsFormControl(focus);
    const int focusId = hadFocus ? GetDlgCtrlID(focus) : m_nFocusId;
    const bool busy = m_bBusy;
    m_bBusy = true; // the fields' focus leaving as they go is not the user's
    setUpdatesEnabled(false);
    FetchUnits();
    setFocus();
    DestroyFields();
    LayoutFields();
    ShowValues();
    for (int i = 0; i < kMaskSlots; ++i) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kEditBase + i));
        if (edit && (m_nDirty & (1u << i))) edit->setText(typed[i].text);
    }
    setUpdatesEnabled(true);
    update();
    QWidget* control = GetDlgItem(focusId);
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (hadFocus && edit && focusId >= kEditBase && focusId < kCheckBase && edit->isEnabled() &&
        edit->text() == typed[focusId - kEditBase].text) {
        const Typed& was = typed[focusId - kEditBase];
        edit->setFocus(Qt::OtherFocusReason);
        if (was.selectionStart >= 0)
            edit->setSelection(was.selectionStart, was.selectionLength);
        else
            edit->setCursorPosition(was.cursor);
    } else {
        FocusControl(focusId);
    }
    m_bBusy = busy;
}

bool CDOCDlgInputDlg::IsFormControl(const QWidget* widget) const {
    return widget && widget != this && widget != Wnd() && isAncestorOf(widget) && GetDlgCtrlID(widget) != 0;
}

void CDOCDlgInputDlg::FocusControl(int id) {
    if (QWidget* control = GetDlgItem(id); control && control->isEnabled()) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
}

void CDOCDlgInputDlg::CtrlKey(int key) {
    if (key == Qt::Key_Left || key == Qt::Key_Up)
        focusPreviousChild();
    else
        NextDlgCtrl();
}
