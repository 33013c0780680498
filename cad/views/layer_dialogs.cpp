/*
 * Runs three dialogs over a module's layer table, where a layer number leads straight to its
 * entry. In CImpostaLayer, the largest, row i of the list stands for layer m_aListed[i], and
 * m_aSelected holds the layers of the selected rows. A command that changes entries writes them in
 * place, sets m_bChanged and refreshes whatever controls and columns show the value. OnInitDialog
 * has to set m_pTable before Entry() is used, and m_bFilling mutes the selection signal while
 * code, not the user, changes the list. CCreaLayer is given its numbers by the opener through
 * m_aFree, while CSelezionaPerLayer reads the module itself.
 */
#include "cad/views/layer_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/color_dialog.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/views/value_dialogs.h"

namespace {

constexpr int32_t kValueCurrentLayer = 40;
// Both ends of the range count, hence the + 1: a range of -2 to 2 would hold 5 numbers.
constexpr int32_t kLayerCount = kLayerMax - kLayerMin + 1;

constexpr int kIdList = 1721;
constexpr int kIdNameLabel = 1513;
constexpr int kIdName = 1723;
constexpr int kIdApplyName = 1478;
constexpr int kIdColour = 1732;
constexpr int kIdSwatch = 1405;
constexpr int kIdCreate = 1720;
constexpr int kIdDelete = 1722;
constexpr int kIdFreeLayers = 1731;
constexpr int kIdLayerCombo = 1555;

constexpr int32_t kMsgDuplicateName = 252;
// Title of column 0. The other columns take the strings that follow, so ten columns use 2146 to
// 2155.
constexpr int32_t kFirstColumnTitle = 2146;

// The six attribute boxes: the flag each edits and whether the box shows the flag cleared (the
// layer is visible, selectable, ... while its "not" flag is clear).
struct AttributeBox {
    int id;
    int32_t flag;
    bool checkedWhenClear;
};
// The order is shared: m_state[i] is the state of kBoxes[i] in RefreshControls, DoDataExchange and
// OnAttribute, whose loops run to a literal 6. kLayerNoFill has a list column but no box here.
constexpr AttributeBox kBoxes[6] = {
    {1724, kLayerHidden, true},     {1725, kLayerNotSelectable, true}, {1726, kLayerNoSnap, true},
    {1727, kLayerNotPrinted, true}, {1728, kLayerOwnColour, false},    {1729, kLayerZeroThickness, false},
};

// List columns: width in thousandths of the list's client width (the last takes the rest).
constexpr int kColumnWidths[] = {50, 350, 70, 70, 70, 70, 70, 70, 70, 110};
// The shares above add up to 1000. RefreshTexts writes the columns by the literal numbers 0 to 9,
// so a column added or moved here must be changed there and among the title strings too.
constexpr int kColumns = static_cast<int>(std::size(kColumnWidths));
constexpr int kNameColumn = 1;

// The comparison works as an exclusive or. With kLayerHidden set, true != true leaves its box
// unchecked; with kLayerOwnColour set, true != false checks its box.
bool BoxChecked(const AttributeBox& box, int32_t flags) {
    return ((flags & box.flag) != 0) != box.checkedWhenClear;
}

QString OnOff(bool on) {
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

void Enable(CDialog& dialog, int id, bool enable) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enable);
}

// The platform's colour dialog, used until the program installs its own colour editor.
bool RunColourDialog(QWidget* parent, uint32_t& colour) {
    CLVColorDialog dialog(parent);
    // The number is laid out as 0x00BBGGRR with red in the low byte, so 0x0000FF is pure red.
    dialog.setCurrentColor(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QColor chosen = dialog.currentColor();
    // Packs in the same byte order: red 255, green 128, blue 0 gives 0x0080FF. The caller's colour
    // is written only after the dialog was accepted.
    colour = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
             static_cast<uint32_t>(chosen.blue()) << 16;
    return true;
}

// One editor serves every CImpostaLayer dialog. While it is null, OnColour falls back to
// RunColourDialog.
CImpostaLayer::ColourEditor g_colourEditor = nullptr;

QColor Colour(uint32_t colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

} // namespace

// ---- Crea layer ---------------------------------------------------------------------------------

CCreaLayer::CCreaLayer(QWidget* parent) : CDialog(CadTemplate(299), parent) {}

// The opener must fill m_aFree before the dialog runs. The combo lines and m_nLayer have to be
// ready before the exchange to the controls, which looks m_nLayer up among the lines.
BOOL CCreaLayer::OnInitDialog() {
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kIdFreeLayers))) {
        combo->clear();
        for (int32_t number : m_aFree)
            combo->addItem(QString::number(number), number);
    }
    // The number nearest to 0 is offered first; of -k and k, -k (listed first).
    m_nLayer = 0;
    // An index into m_aFree, not a layer number; -1 means none yet. The strict comparison keeps
    // the first of two equal distances: for -3, -2, 2, 5 it stops at index 1, layer -2.
    int32_t best = -1;
    for (size_t i = 0; i < m_aFree.size(); ++i)
        if (best < 0 || std::abs(m_aFree[i]) < std::abs(m_aFree[static_cast<size_t>(best)]))
            best = static_cast<int32_t>(i);
    // With an empty m_aFree the number stays 0, which no line carries, so the combo shows no
    // selection.
    if (best >= 0) m_nLayer = m_aFree[static_cast<size_t>(best)];
    return CDialog::OnInitDialog();
}

void CCreaLayer::DoDataExchange(CDataExchange* pDX) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(kIdFreeLayers));
    if (!combo) return;
    if (!pDX->m_bSaveAndValidate) {
        combo->setCurrentIndex(combo->findData(m_nLayer));
        return;
    }
    // An unselected combo, as with an empty m_aFree, fails the exchange, so OK has no number to
    // hand over.
    if (combo->currentIndex() < 0) pDX->Fail();
    m_nLayer = combo->currentData().toInt();
}

// ---- Seleziona per layer ------------------------------------------------------------------------

CSelezionaPerLayer::CSelezionaPerLayer(RecordModulo& module, QWidget* parent)
    : CDialog(CadTemplate(301), parent), m_module(module) {}

BOOL CSelezionaPerLayer::OnInitDialog() {
    int32_t current = 0;
    LoadValueMD(m_module, &current, kValueCurrentLayer);
    FillLayerCombo(qobject_cast<QComboBox*>(GetDlgItem(kIdLayerCombo)), m_module, current);
    return CDialog::OnInitDialog();
}

// The only place that sets m_nLayer: closing the dialog any other way leaves the initial -1.
void CSelezionaPerLayer::OnOK() {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kIdLayerCombo));
    if (!combo || combo->currentIndex() < 0) return; // nothing chosen: the dialog stays
    m_nLayer = combo->currentData().toInt();
    EndDialog(IDOK);
}

// ---- Imposta layer ------------------------------------------------------------------------------

void CImpostaLayer::SetColourEditor(ColourEditor editor) {
    g_colourEditor = editor;
}

CImpostaLayer::CImpostaLayer(RecordModulo& module, uint32_t background, QWidget* parent)
    : CDialog(CadTemplate(298), parent), m_module(module), m_nBackground(background) {}

// Layer kLayerMin is element 0 and layer 0 is element -kLayerMin. There is no range check, so
// callers must pass numbers from kLayerMin to kLayerMax. The reference is writable although the
// method is const: the entry belongs to the module's table, not to the dialog.
VoceLayer& CImpostaLayer::Entry(int32_t layer) const {
    return m_pTable[layer - kLayerMin];
}

BOOL CImpostaLayer::OnInitDialog() {
    ContaOggettiLayer(m_module);
    m_pTable = LayerTable(m_module);
    if (QWidget* host = GetDlgItem(kIdList)) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The host control owns the list as its child. Without a host m_pList stays null, which
        // FillList and RefreshTexts test for.
        m_pList = new QTreeWidget(host);
        layout->addWidget(m_pList);
        m_pList->setRootIsDecorated(false);
        m_pList->setUniformRowHeights(true);
        m_pList->setAllColumnsShowFocus(true);
        m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_pList->header()->setSectionsMovable(false);
        m_pList->header()->setStretchLastSection(true);
        QStringList titles;
        for (int column = 0; column < kColumns; ++column)
            titles << ShellString(kFirstColumnTitle + column);
        m_pList->setHeaderLabels(titles);
        m_pList->headerItem()->setTextAlignment(kColumns - 1, Qt::AlignCenter);
        // Each column gets its share of the list, and at least what its title needs; the name
        // column gives up what the titles take beyond their share. Where the titles need more
        // than the list has, the list scrolls sideways instead of cutting them.
        const int width = host->width() - 2 * m_pList->frameWidth();
        QHeaderView* header = m_pList->header();
        int widths[kColumns];
        int total = 0;
        for (int column = 0; column < kColumns; ++column) {
            // In a list 800 wide the name gets 280 and a switch column 56. If one switch title
            // needs 70, the total becomes 814 and the name column gives up the extra 14, ending at
            // 266.
            widths[column] = std::max(width * kColumnWidths[column] / 1000, header->sectionSizeHint(column));
            total += widths[column];
        }
        if (total > width)
            widths[kNameColumn] =
                std::max(header->sectionSizeHint(kNameColumn), widths[kNameColumn] - (total - width));
        for (int column = 0; column + 1 < kColumns; ++column)
            m_pList->setColumnWidth(column, widths[column]);
        header->setMinimumSectionSize(0);
        header->resizeSection(kColumns - 1, widths[kColumns - 1]);
        // Without the m_bFilling test a selection change made by code could run OnSelectionChanged
        // while m_aListed already names rows the list does not have yet, and topLevelItem() gives
        // null for those.
        connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!m_bFilling) OnSelectionChanged();
        });
    }
    FillList();
    int32_t current = 0;
    LoadValueMD(m_module, &current, kValueCurrentLayer);
    m_aSelected.clear();
    // A current layer that is not listed leaves nothing selected. The signal is muted here, so
    // m_aSelected and m_strName are set by hand to match the selected row.
    const auto row = std::find(m_aListed.begin(), m_aListed.end(), current);
    if (row != m_aListed.end() && m_pList) {
        m_bFilling = true;
        m_pList->topLevelItem(static_cast<int>(row - m_aListed.begin()))->setSelected(true);
        m_bFilling = false;
        m_aSelected.push_back(current);
        m_strName = LayerName(Entry(current));
    }
    CDialog::OnInitDialog();
    LimitTextField(GetDlgItem(kIdName), kMaxNomeLayer);
    // Has to follow the selection set above: it works out m_state from m_aSelected and sets the
    // boxes, replacing the zeros m_state starts with.
    RefreshControls();
    return TRUE;
}

// Rebuilds the rows in ascending layer order, with layer 0 listed even when it is not in use. The
// list's selection is lost but m_aSelected is not touched, so a caller must bring it up to date
// afterwards, as OnCreate and OnDelete do through OnSelectionChanged.
void CImpostaLayer::FillList() {
    m_aListed.clear();
    for (int32_t layer = kLayerMin; m_pTable && layer <= kLayerMax; ++layer)
        if (layer == 0 || LayerInUse(Entry(layer))) m_aListed.push_back(layer);
    if (!m_pList) return;
    m_bFilling = true;
    m_pList->clear();
    for (size_t i = 0; i < m_aListed.size(); ++i) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setTextAlignment(kColumns - 1, Qt::AlignCenter);
    }
    m_bFilling = false;
    RefreshTexts();
}

// Rewrites the texts of the existing rows, so the selection survives. It relies on the list having
// one row for each number in m_aListed.
void CImpostaLayer::RefreshTexts() {
    if (!m_pList) return;
    for (size_t i = 0; i < m_aListed.size(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(static_cast<int>(i));
        const VoceLayer& entry = Entry(m_aListed[i]);
        const int32_t flags = entry.flags;
        item->setText(0, QString::number(m_aListed[i]));
        item->setText(1, LayerName(entry));
        item->setText(2, OnOff(!(flags & kLayerHidden)));
        item->setText(3, OnOff(!(flags & kLayerNotSelectable)));
        item->setText(4, OnOff(!(flags & kLayerNoSnap)));
        item->setText(5, OnOff(!(flags & kLayerNotPrinted)));
        // From here to column 8 a set flag reads ON; columns 2 to 5 invert theirs, because those
        // flags mean "not".
        item->setText(6, OnOff(flags & kLayerOwnColour));
        item->setText(7, OnOff(flags & kLayerZeroThickness));
        item->setText(8, OnOff(flags & kLayerNoFill));
        item->setText(9, QString::number(entry.numOggetti));
    }
}

void CImpostaLayer::OnSelectionChanged() {
    m_aSelected.clear();
    for (size_t i = 0; i < m_aListed.size(); ++i)
        if (m_pList->topLevelItem(static_cast<int>(i))->isSelected()) m_aSelected.push_back(m_aListed[i]);
    m_strName = m_aSelected.size() == 1 ? LayerName(Entry(m_aSelected.front())) : QString();
    SetWindowText(GetDlgItem(kIdName), m_strName);
    // Cleared after the text is set, since setting it can count as an edit in OnCommand, and
    // before RefreshControls, which reads it for the apply button.
    m_bNameEdited = false;
    RefreshControls();
}

void CImpostaLayer::RefreshControls() {
    const bool one = m_aSelected.size() == 1;
    // One layer 0 or one layer that still has objects in the selection blocks deletion of the
    // whole selection.
    bool deletable = !m_aSelected.empty();
    for (int32_t layer : m_aSelected)
        if (layer == 0 || Entry(layer).numOggetti != 0) deletable = false;
    // Once every number of the range is listed there is none left to offer in CCreaLayer.
    Enable(*this, kIdCreate, m_aListed.size() < static_cast<size_t>(kLayerCount));
    Enable(*this, kIdDelete, deletable);
    Enable(*this, kIdNameLabel, one);
    Enable(*this, kIdName, one);
    Enable(*this, kIdColour, one);
    Enable(*this, kIdApplyName, one && m_bNameEdited);
    if (auto* swatch = qobject_cast<QLabel*>(GetDlgItem(kIdSwatch))) {
        // With no layer or several selected there is no single colour to show, so the swatch takes
        // the view's background.
        const QColor shown =
            Colour(one ? static_cast<uint32_t>(Entry(m_aSelected.front()).colore) : m_nBackground);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, shown);
        swatch->setPalette(palette);
        swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 3px solid %2;")
                                  .arg(shown.name(), Colour(m_nBackground).name()));
    }
    for (int i = 0; i < 6; ++i) {
        const AttributeBox& box = kBoxes[i];
        int32_t state = 0;
        for (size_t k = 0; k < m_aSelected.size(); ++k) {
            const int32_t checked = BoxChecked(box, Entry(m_aSelected[k]).flags) ? 1 : 0;
            // Layers giving 1, 1, 0 take the state through 1, 1, 2. Once it is 2 it stays there,
            // because a single layer's value is only 0 or 1 and cannot equal it.
            state = k == 0 ? checked : (state == checked ? state : 2);
        }
        // Kept as the reference OnAttribute compares with to find out which box the user changed.
        m_state[i] = state;
        if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(box.id))) {
            // Three states only while the selected layers disagree.
            check->setTristate(state == 2);
            check->setCheckState(state == 1   ? Qt::Checked
                                 : state == 2 ? Qt::PartiallyChecked
                                              : Qt::Unchecked);
            check->setEnabled(!m_aSelected.empty());
        }
    }
}

void CImpostaLayer::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kIdName, m_strName);
    for (int i = 0; i < 6; ++i)
        DDX_Check(pDX, kBoxes[i].id, m_state[i]);
}

BOOL CImpostaLayer::OnCommand(int id, UINT notifyCode) {
    if (id == kIdName && notifyCode == EN_CHANGE) {
        m_bNameEdited = true;
        Enable(*this, kIdApplyName, m_aSelected.size() == 1);
        return TRUE;
    }
    if (notifyCode != BN_CLICKED) return CDialog::OnCommand(id, notifyCode);
    switch (id) {
    case kIdCreate:
        OnCreate();
        return TRUE;
    case kIdDelete:
        OnDelete();
        return TRUE;
    case kIdApplyName:
        OnApplyName();
        return TRUE;
    case kIdColour:
        OnColour();
        return TRUE;
    default:
        break;
    }
    for (const AttributeBox& box : kBoxes)
        if (box.id == id) {
            OnAttribute();
            return TRUE;
        }
    return CDialog::OnCommand(id, notifyCode);
}

void CImpostaLayer::OnAttribute() {
    int32_t before[6];
    std::copy(std::begin(m_state), std::end(m_state), before);
    const QString name = m_strName;
    if (!UpdateData(TRUE)) return;
    m_strName = name; // the name is only taken by "Applica nome"
    for (int i = 0; i < 6; ++i) {
        // Only a box whose state differs from the last refresh is applied. A box still at 2 is
        // passed over, so the layers that disagree keep their own flags.
        if (m_state[i] == before[i] || m_state[i] == 2) continue;
        const AttributeBox& box = kBoxes[i];
        // Unchecking the box of kLayerHidden gives state 0, which sets the flag; checking it
        // clears the flag. For kLayerOwnColour it is the other way round.
        const bool set = box.checkedWhenClear ? m_state[i] == 0 : m_state[i] == 1;
        for (int32_t layer : m_aSelected) {
            VoceLayer& entry = Entry(layer);
            entry.flags = set ? (entry.flags | box.flag) : (entry.flags & ~box.flag);
        }
        m_bChanged = true;
    }
    // All selected layers now agree on the changed flag, so this also takes its box out of the
    // three-state mode.
    RefreshControls();
    RefreshTexts();
}

void CImpostaLayer::OnCreate() {
    CCreaLayer dialog(this);
    // Layer 0 is never offered, whatever its entry holds.
    for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer)
        if (layer != 0 && !LayerInUse(Entry(layer))) dialog.m_aFree.push_back(layer);
    if (dialog.DoModal() != IDOK) return;
    const int32_t layer = dialog.m_nLayer;
    if (layer == 0 || layer < kLayerMin || layer > kLayerMax || LayerInUse(Entry(layer))) return;
    // Only this flag is added; the entry's other fields stay as they are.
    Entry(layer).flags |= kLayerDefined;
    m_bChanged = true;
    FillList();
    const auto row = std::find(m_aListed.begin(), m_aListed.end(), layer);
    if (m_pList && row != m_aListed.end()) {
        m_bFilling = true;
        // The new layer becomes the only selected row. Both steps are muted, so the single
        // OnSelectionChanged call below sees the final selection.
        m_pList->clearSelection();
        m_pList->topLevelItem(static_cast<int>(row - m_aListed.begin()))->setSelected(true);
        m_bFilling = false;
    }
    OnSelectionChanged();
    if (QWidget* edit = GetDlgItem(kIdName)) edit->setFocus(Qt::OtherFocusReason);
}

void CImpostaLayer::OnDelete() {
    // All layers are checked before the first one is cleared, so a refusal leaves the table
    // untouched.
    for (int32_t layer : m_aSelected) {
        if (layer == 0 || Entry(layer).numOggetti != 0) return; // the button is off for these
    }
    // Zeroing wipes name, colour and flags together. The table does not shrink and the other
    // layers keep their numbers.
    for (int32_t layer : m_aSelected)
        std::memset(&Entry(layer), 0, sizeof(VoceLayer));
    m_bChanged = m_bChanged || !m_aSelected.empty();
    FillList();
    // m_aSelected still names the deleted layers here. The rebuilt list has no selected row, so
    // this empties both it and the name field.
    OnSelectionChanged();
}

void CImpostaLayer::OnApplyName() {
    if (m_aSelected.size() != 1) return;
    const int32_t layer = m_aSelected.front();
    QString name = GetWindowText(GetDlgItem(kIdName));
    if (!CheckTextFits(name.trimmed().size(), kMaxNomeLayer) || !ValidateNameText(name, kMaxNomeLayer))
        return;
    // The comparison ignores case and covers the other listed layers. A match brings up one
    // message and ends the search; the name is stored all the same.
    for (int32_t other : m_aListed)
        if (other != layer && LayerName(Entry(other)).compare(name, Qt::CaseInsensitive) == 0) {
            ShellMessageBox(kMsgDuplicateName, platform::MessageIcon::Exclamation);
            break;
        }
    VoceLayer& entry = Entry(layer);
    // Clears the old name first: "AB" copied over "WALLS" would otherwise read "ABLLS". The copy
    // writes no terminator and has no bound of its own, so it depends on the length checks above.
    std::fill(std::begin(entry.nome), std::end(entry.nome), u'\0');
    const std::u16string wide = name.toStdU16String();
    std::copy(wide.begin(), wide.end(), entry.nome);
    m_strName = name;
    SetWindowText(GetDlgItem(kIdName), name);
    // Follows the text change for the same reason as in OnSelectionChanged; RefreshControls then
    // turns the apply button off.
    m_bNameEdited = false;
    m_bChanged = true;
    RefreshTexts();
    RefreshControls();
}

void CImpostaLayer::OnColour() {
    if (m_aSelected.size() != 1) return;
    VoceLayer& entry = Entry(m_aSelected.front());
    // Only the three colour bytes go to the editor and come back; the top byte of the stored value
    // ends up 0.
    uint32_t colour = static_cast<uint32_t>(entry.colore) & 0xFFFFFF;
    const bool chosen = g_colourEditor ? g_colourEditor(this, colour) : RunColourDialog(this, colour);
    if (!chosen) return;
    entry.colore = static_cast<int32_t>(colour & 0xFFFFFF);
    m_bChanged = true;
    // No list column shows the colour, so the texts need no refresh. The kLayerOwnColour switch is
    // not changed by choosing a colour.
    RefreshControls();
}
