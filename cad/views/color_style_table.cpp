/*
 * Drives two dialogs that edit a primary and a secondary colour: a plain one, and a table of
 * colour styles whose first 20 entries appear in a palette. Both keep the six components in a
 * ColourComponents, which is exchanged with the edits and mirrored by the scroll bars. A change in
 * an edit or a bar first reads the edits, then brings components, bars and edits into line, and
 * last repaints the samples. In the table dialog a negative m_nCurrent stands for a palette
 * choice, which LoadCurrentStyle turns back into a palette index. Swatches read their colours from
 * the table by 1-based position; the sample takes them from the components.
 */
#include "cad/views/color_style_table.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/value_dialogs.h"
#include "platform/gdi/raster_dc.h"

namespace {

// Controls of template 212 (it has no scale and no preview).
constexpr int kList = 1041;
constexpr int kName = 1547;
constexpr int kApply = 1042;
constexpr int kShowWhich = 1510;
constexpr int kSample = 1026;
constexpr int kPalette = 1035;

// Edits and scroll bars: primary red, green, blue, then secondary red, green, blue.
constexpr int kEdits[6] = {1030, 1002, 1004, 1040, 1003, 1005};
// Runs parallel to kEdits and to ColourComponents::operator[]: one index 0-5 names the edit, the
// bar and the component, so all three must keep the same order.
constexpr int kBars[6] = {1379, 1380, 1381, 1382, 1383, 1384};

constexpr TableDlgConstants kTable{
    .kind = kStileColore,
    .viewStyleCode = 11,
    .hidden = kColoriStandardNascosti,
    .listId = kList,
    .nameEditId = kName,
    .attributesId = 1046,
    .usedLabelId = 1546,
    .firstAttributeId = kName,
    .applyId = kApply,
    .newId = 1044,
    .deleteId = 1045,
    .saveId = 1544,
    .loadId = 1545,
    .previewSection = "TSCPreview",
    .dialogSection = "TSCTable",
    .fileSection = "ColorStyle",
};

// Columns times rows must stay equal to kColoriStandardNascosti (10 x 2 = 20). With more cells
// PaletteIndexAt would return indexes that ChoosePaletteColour refuses, and with fewer some
// standard colours could not be clicked.
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 2;
constexpr int32_t kMaxComponent = 255;
constexpr int32_t kPageStep = 25;
constexpr int32_t kViewBackground = 101;

QColor ColourOf(int32_t colorref) {
    const auto c = static_cast<COLORREF>(colorref);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A COLORREF holds red in its lowest byte, then green, then blue: 255, 128, 0 packs to 0x0080FF.
// Each component must already be within 0-255, which DDX_Component and TakeBar see to.
int32_t Colorref(const int32_t (&rgb)[3]) {
    return static_cast<int32_t>(RGB(rgb[0], rgb[1], rgb[2]));
}

void Split(int32_t colorref, int32_t (&rgb)[3]) {
    const auto c = static_cast<COLORREF>(colorref);
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
}

// These two ids belong to template 142. The first has the same number as kSample of template 212,
// which does no harm because each dialog looks up its own controls.
constexpr int kPrimarySample = 1026;
constexpr int kSecondarySample = 1036;

// A colour component typed in an edit: leading digits, 0 when none, at most 255.
void DDX_Component(CDataExchange* pDX, int id, int32_t& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        // This runs after every keystroke, so an edit that already shows the number is not written
        // again. Other text is normalised: "012" becomes "12" and an empty edit becomes "0".
        if (GetWindowText(control) != QString::number(value)) SetWindowText(control, QString::number(value));
        return;
    }
    const QString text = GetWindowText(control).trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    // Nine digits at most are converted, so a long run of digits cannot overflow and is simply
    // clamped: "300" gives 255 and "12a" gives 12. With no leading digit, as in "-5", the
    // conversion fails and the component becomes 0.
    const qlonglong typed = text.left(std::min<qsizetype>(digits, 9)).toLongLong(&ok);
    value = ok ? static_cast<int32_t>(std::clamp<qlonglong>(typed, 0, kMaxComponent)) : 0;
}

} // namespace

// ---- colour components -----------------------------------------------------------------------------

int32_t ColourComponents::Primary() const {
    return Colorref(primary);
}

int32_t ColourComponents::Secondary() const {
    return Colorref(secondary);
}

void ColourComponents::Set(int32_t primaryColour, int32_t secondaryColour) {
    Split(primaryColour, primary);
    Split(secondaryColour, secondary);
}

// Doubles as the test for a colour edit: both OnCommand handlers treat a result of 0 or more as a
// change of a component.
int ColourComponents::EditIndex(int id) {
    for (int i = 0; i < 6; ++i)
        if (kEdits[i] == id) return i;
    return -1;
}

void ColourComponents::Exchange(CDataExchange* pDX) {
    for (int i = 0; i < 6; ++i)
        DDX_Component(pDX, kEdits[i], (*this)[i]);
}

void ColourComponents::SetBars(CDialog& dialog) {
    // QScrollBar::setValue emits valueChanged at once when the position changes. The flag keeps
    // the handlers of ConnectBars quiet meanwhile, so that placing the bars is not taken for a
    // move by the user.
    settingBars = true;
    for (int i = 0; i < 6; ++i)
        if (auto* scroll = qobject_cast<QScrollBar*>(dialog.GetDlgItem(kBars[i])))
            scroll->setValue(kMaxComponent - (*this)[i]);
    settingBars = false;
}

void ColourComponents::ConnectBars(CDialog& dialog, std::function<void(int)> moved) {
    for (int i = 0; i < 6; ++i) {
        auto* scroll = qobject_cast<QScrollBar*>(dialog.GetDlgItem(kBars[i]));
        if (!scroll) continue;
        // The range is set before the connection is made, so a position corrected by the new range
        // does not reach moved.
        scroll->setRange(0, kMaxComponent);
        scroll->setSingleStep(1);
        scroll->setPageStep(kPageStep);
        // The handler keeps a pointer to this object, which must therefore stay in place as long
        // as the dialog lives; in both dialogs it is a member. Calling ConnectBars twice on one
        // dialog would make each move count twice.
        QObject::connect(scroll, &QScrollBar::valueChanged, &dialog, [this, i, moved] {
            if (!settingBars) moved(i);
        });
    }
}

// Reads one bar only and leaves the other five components alone. The index must be 0-5, as
// ConnectBars hands it out.
void ColourComponents::TakeBar(CDialog& dialog, int index) {
    if (auto* scroll = qobject_cast<QScrollBar*>(dialog.GetDlgItem(kBars[index])))
        (*this)[index] = std::clamp(kMaxComponent - scroll->value(), 0, kMaxComponent);
}

void ColourComponents::EnableSecondary(CDialog& dialog, bool enable) {
    for (int i = 3; i < 6; ++i)
        for (int id : {kEdits[i], kBars[i]})
            if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enable);
}

// ---- Imposta colore ----------------------------------------------------------------------------------

CStileColoreDlg::CStileColoreDlg(QWidget* parent) : CDialog(CadTemplate(142), parent) {}

BOOL CStileColoreDlg::OnInitDialog() {
    const BOOL result = CDialog::OnInitDialog();
    m_primarySample.SubclassDlgItem(GetDlgItem(kPrimarySample));
    m_secondarySample.SubclassDlgItem(GetDlgItem(kSecondarySample));
    m_colours.ConnectBars(*this, [this](int index) {
        // The edits are read before the bar, because UpdateData(TRUE) fills all six components
        // from the edits. In the reverse order the old text would overwrite the value just taken
        // from the bar. If the edits cannot be read, the bars go back to the components.
        if (!UpdateData(TRUE)) return m_colours.SetBars(*this);
        m_colours.TakeBar(*this, index);
        UpdateData(FALSE);
        UpdateSamples();
    });
    m_colours.SetBars(*this);
    if (m_bPrimaryOnly) ColourComponents::EnableSecondary(*this, false);
    UpdateSamples();
    return result;
}

void CStileColoreDlg::DoDataExchange(CDataExchange* pDX) {
    m_colours.Exchange(pDX);
}

void CStileColoreDlg::UpdateSamples() {
    const auto show = [this](CColorSample& sample, uint32_t colour, int id) {
        // Both colours of a sample are set to the same value, since each of the two controls
        // stands for a single colour here.
        sample.m_first = sample.m_second = colour;
        sample.m_frame = m_frame;
        sample.m_nMode = 0;
        if (QWidget* control = GetDlgItem(id)) control->update();
    };
    show(m_primarySample, static_cast<uint32_t>(m_colours.Primary()), kPrimarySample);
    show(m_secondarySample, static_cast<uint32_t>(m_colours.Secondary()), kSecondarySample);
}

BOOL CStileColoreDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == EN_CHANGE && ColourComponents::EditIndex(id) >= 0) {
        if (UpdateData(TRUE)) {
            m_colours.SetBars(*this);
            // Writes the accepted number back, so a typed 300 turns into 255 in the edit as well.
            UpdateData(FALSE);
            UpdateSamples();
        }
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

CTabellaColoreDlg::CTabellaColoreDlg(QWidget* parent) : CTableDlg(212, kTable, parent) {}

BOOL CTabellaColoreDlg::OnInitDialog() {
    CTableDlg::OnInitDialog();
    // As many items as rows of text of the dialog's font fit in the list, each inside the item's
    // margin and frame (3 pixels on either side), where the style's name is drawn in that font.
    if (QWidget* list = GetDlgItem(kList); list && Template().m_nCharHeight > 0) {
        // With a character height of 16 a row takes 160 / 8 + 1 + 6 = 27 pixels, so a list 216
        // pixels high gets 8 rows. At least one row is kept, however low the list is.
        m_table.rows = std::max(1, list->height() / (Template().m_nCharHeight * 10 / 8 + 1 + 6));
        if (auto* view = qobject_cast<QListWidget*>(list)) view->doItemsLayout();
    }
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kShowWhich))) {
        combo->clear();
        combo->addItems({QStringLiteral("Colori primari"), QStringLiteral("Colori secondari"), QStringLiteral("Entrambi")});
    }
    m_nShowWhich = 0;
    m_nSwatchMode = 0;
    // From here on the palette's painting and mouse clicks pass through eventFilter, which handles
    // them in place of the control.
    if (QWidget* palette = GetDlgItem(kPalette)) palette->installEventFilter(this);
    m_sample.SubclassDlgItem(GetDlgItem(kSample));
    if (QWidget* palette = GetDlgItem(kPalette)) {
        const QRect client = palette->rect();
        // Cells are no higher than wide, and the control is then shrunk around them. A palette of
        // 206 x 60 gets cells of 20 x 20 and becomes 206 x 46; the 6 extra pixels leave a margin
        // around the cells.
        m_nCellWidth = std::max(1, client.width() / kColumns);
        m_nCellHeight = std::max(1, std::min(m_nCellWidth, client.height() / kRows));
        palette->resize(kColumns * m_nCellWidth + 6, kRows * m_nCellHeight + 6);
    }
    m_colours.ConnectBars(*this, [this](int bar) { OnColourScroll(bar); });
    m_colours.SetBars(*this);
    UpdateControls();
    UpdateData(FALSE);
    RepaintSamples();
    return TRUE;
}

// When reading the controls, a palette choice is put back into m_nCurrent as a negative number:
// index 7 becomes -13. That is the form LoadCurrentStyle and PaintPalette test for.
void CTabellaColoreDlg::ExchangeFields(CDataExchange* pDX) {
    // A standard colour chosen in the palette leaves the list without a selection.
    if (pDX->m_bSaveAndValidate && m_nCurrent < 0 && m_nPaletteIndex >= 0)
        m_nCurrent = m_nPaletteIndex - kColoriStandardNascosti;
    m_colours.Exchange(pDX);
    DDX_CBIndex(pDX, kShowWhich, m_nShowWhich);
}

StyleEntryBlock* CTabellaColoreDlg::CollectFields() {
    auto& record = *reinterpret_cast<RecordStileColore*>(StyleRecord());
    record.C1 = m_colours.Primary();
    record.C2 = m_colours.Secondary();
    // The name is taken only for entries past the standard colours, so a standard colour, or an
    // entry with code 0, keeps the name it has.
    if (m_current.entry.code > kColoriStandardNascosti) CollectName();
    return &m_current;
}

void CTabellaColoreDlg::LoadCurrentStyle() {
    if (m_nCurrent < 0 && TableLoaded()) {
        // Reverses the encoding of ChoosePaletteColour: -13 gives palette index 7, which is table
        // position 8 because positions count from 1.
        m_nPaletteIndex = m_nCurrent + kColoriStandardNascosti;
        // Cleared first, so if the entry cannot be read the dialog shows code 0 and black for both
        // colours, not what is left of the previous style.
        std::memset(&m_current, 0, sizeof m_current);
        StyleEntryBlock block{};
        if (ReadEntry(CodeAtPosition(m_nPaletteIndex + 1), block)) m_current = block;
    } else {
        m_nPaletteIndex = -1;
        CTableDlg::LoadCurrentStyle();
    }
    const auto& record = *reinterpret_cast<const RecordStileColore*>(StyleRecord());
    m_colours.Set(record.C1, record.C2);
    ShowNameAndUsed();
    m_colours.SetBars(*this);
    // Before initialisation ends OnInitDialog does these three steps itself, once the controls are
    // ready.
    if (m_bInitialized) {
        UpdateControls();
        UpdateData(FALSE);
        RepaintSamples();
    }
}

void CTabellaColoreDlg::UpdateControls() {
    UpdateCommonControls();
    // The standard colours are chosen, never changed.
    const bool standard = m_current.entry.code != 0 && m_current.entry.code <= kColoriStandardNascosti;
    // The bars are not disabled here: OnColourScroll refuses their moves and puts them back. This
    // code follows UpdateCommonControls so that its settings for the edits, the name and the apply
    // button are the ones that last.
    const bool fields = !standard && FieldsEditable();
    for (int id : kEdits)
        EnableControl(id, fields);
    EnableControl(kApply, fields);
    EnableControl(kName, !standard && (m_nMode & kTableDlgEdit) != 0);
}

void CTabellaColoreDlg::OnColourEdit() {
    if (m_bExchange || !UpdateData(TRUE)) return;
    m_colours.SetBars(*this);
    UpdateData(FALSE);
    RepaintSamples();
}

void CTabellaColoreDlg::OnColourScroll(int bar) {
    // Only a listed entry of an editable table changes; the bars of the others stay where they were.
    const bool listed = m_nCurrent >= 0 && m_current.entry.code > kColoriStandardNascosti;
    // Refused moves still need SetBars, because the user has already displaced the bar. The edits
    // are read last in this test, and before TakeBar, so that they do not overwrite the new value.
    if (!listed || !(m_nMode & kTableDlgEdit) || !UpdateData(TRUE)) {
        m_colours.SetBars(*this);
        return;
    }
    m_colours.TakeBar(*this, bar);
    UpdateData(FALSE);
    RepaintSamples();
}

void CTabellaColoreDlg::RepaintSamples() {
    UpdateSample();
    if (QWidget* palette = GetDlgItem(kPalette)) palette->update();
    RefreshListSamples();
}

BOOL CTabellaColoreDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == EN_CHANGE && ColourComponents::EditIndex(id) >= 0) {
        OnColourEdit();
        return TRUE;
    }
    if (id == kShowWhich && notifyCode == CBN_SELCHANGE) {
        // The clamp turns a combo without a selection (-1) into mode 0. If the controls cannot be
        // read, the swatches keep their former mode.
        if (UpdateData(TRUE)) m_nSwatchMode = std::clamp(m_nShowWhich, 0, 2);
        RepaintSamples();
        return TRUE;
    }
    return CTableDlg::OnCommand(id, notifyCode);
}

// ---- swatches, palette and sample ----------------------------------------------------------------

void CTabellaColoreDlg::FillColourSwatch(QPainter& painter, const QRect& rect, int32_t position) const {
    StyleEntryBlock block{};
    // An entry that cannot be read leaves the rectangle as it was, so the caller's background
    // shows through.
    if (!ReadEntry(CodeAtPosition(position), block)) return;
    const auto& record = *reinterpret_cast<const RecordStileColore*>(block.record.byte);
    switch (m_nSwatchMode) {
    case 1:
        painter.fillRect(rect, ColourOf(record.C2));
        break;
    case 2: {
        // The column at middle is left unpainted as a divider. For a swatch 20 pixels wide
        // starting at 0, the primary colour fills columns 0-9 and the secondary one 11-19.
        const int middle = rect.left() + rect.width() / 2;
        painter.fillRect(QRect(QPoint(rect.left(), rect.top()), QPoint(middle - 1, rect.bottom())), ColourOf(record.C1));
        painter.fillRect(QRect(QPoint(middle + 1, rect.top()), rect.bottomRight()), ColourOf(record.C2));
        break;
    }
    default:
        painter.fillRect(rect, ColourOf(record.C1));
        break;
    }
}

void CTabellaColoreDlg::DrawListSample(uint8_t*, HDC dc, const RECT& rect, int32_t itemData) {
    QImage* image = RasterDCImage(dc);
    if (!image) return;
    QPainter painter(image);
    const int height = rect.bottom - rect.top;
    // In a row 20 pixels high the swatch is 24 x 18, one pixel in from the edges, and the name
    // starts 28 pixels from the left, clear of it.
    const QRect swatch = QRect(rect.left, rect.top, height + 6, height).adjusted(1, 1, -1, -1);
    FillColourSwatch(painter, swatch, itemData);
    StyleEntryBlock block{};
    if (!ReadEntry(CodeAtPosition(itemData), block)) return;
    QString name;
    // dataSize counts bytes, hence the division by 2 for UTF-16 units. The clamp keeps a wrong
    // size in the entry from reading past the name's slot.
    name = QString::fromUtf16(block.name, std::clamp(block.nameEntry.dataSize / 2, 0, kSlotNomeStile));
    // The name in the size of the dialog's text, for which the rows are made, centred in its row;
    // smaller only where the row is lower than a line of it.
    QFont font(QStringLiteral("Arial"));
    font.setItalic(true);
    int pixels = std::max(1, Template().Font().pixelSize());
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--pixels);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(rect.left + height + 8, rect.top, rect.right - rect.left - height - 8, height),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
}

int32_t CTabellaColoreDlg::PaletteIndexAt(QPoint point) const {
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0) return -1;
    const int column = (point.x() - 1) / m_nCellWidth, row = (point.y() - 1) / m_nCellHeight;
    // Points left of or above the first cell need their own test: integer division rounds towards
    // zero, so x = 0 would otherwise fall into column 0. With cells of 20 x 20, the point (45, 25)
    // is column 2, row 1, index 12.
    if (point.x() < 1 || point.y() < 1 || column >= kColumns || row >= kRows) return -1;
    return column + row * kColumns;
}

void CTabellaColoreDlg::ChoosePaletteColour(int32_t index) {
    if (index < 0 || index >= kColoriStandardNascosti || !TableLoaded()) return;
    // Has to come before the two assignments: reading the controls makes ExchangeFields set
    // m_nCurrent from the old palette index, which would undo the new choice.
    UpdateData(TRUE);
    m_nPaletteIndex = index;
    m_nCurrent = index - kColoriStandardNascosti;
    if (CTSLStyleList* list = StyleList()) {
        // Signals are blocked while the list loses its selection, so its handlers do not react to
        // the change; LoadCurrentStyle below loads the chosen colour instead.
        const bool blocked = list->List()->blockSignals(true);
        list->List()->setCurrentRow(-1);
        list->List()->blockSignals(blocked);
    }
    LoadCurrentStyle();
}

void CTabellaColoreDlg::PaintPalette(QWidget* palette) {
    QPainter painter(palette);
    painter.fillRect(palette->rect(), palette->palette().color(QPalette::Button));
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            const int32_t index = column + row * kColumns;
            const QRect cell(column * m_nCellWidth + 1, row * m_nCellHeight + 1, m_nCellWidth, m_nCellHeight);
            painter.fillRect(cell, index == m_nPaletteIndex && m_nCurrent < 0 ? QColor(Qt::black)
                                                                               : palette->palette().color(QPalette::Button));
            // The cell is layered: the outer 2 pixels are black when chosen, then comes a white
            // line of 1 pixel, then the swatch. A cell whose entry cannot be read stays white.
            painter.fillRect(cell.adjusted(2, 2, -2, -2), Qt::white);
            FillColourSwatch(painter, cell.adjusted(3, 3, -3, -3), index + 1);
        }
}

// Both colours on the view's background colour.
void CTabellaColoreDlg::UpdateSample() {
    // White stands in when there is no module or the module has no grc to ask for its background.
    int32_t background = static_cast<int32_t>(RGB(255, 255, 255));
    if (m_pModule && m_pModule->grc) LoadValueGRC(*m_pModule, &background, kViewBackground);
    m_sample.m_first = static_cast<uint32_t>(m_colours.Primary());
    m_sample.m_second = static_cast<uint32_t>(m_colours.Secondary());
    m_sample.m_frame = static_cast<uint32_t>(background);
    m_sample.m_nMode = 2;
    if (QWidget* sample = GetDlgItem(kSample)) sample->update();
}

bool CTabellaColoreDlg::eventFilter(QObject* watched, QEvent* event) {
    QWidget* palette = GetDlgItem(kPalette);
    if (watched == palette && palette) {
        if (event->type() == QEvent::Paint) {
            PaintPalette(palette);
            // Returning true ends the event here; otherwise the control's own painting would
            // follow and could cover the palette.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const int32_t index = PaletteIndexAt(mouse->position().toPoint());
                if (index >= 0) ChoosePaletteColour(index);
            }
            // Presses of the other buttons, and those outside the cells, are consumed too but
            // choose nothing.
            return true;
        }
    }
    return CTableDlg::eventFilter(watched, event);
}
