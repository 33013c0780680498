/*
 * Runs a wizard in which the user settles, name by name, whether an imported name is taken over
 * under a free name or replaced by one already in use. The grid holds no names of its own: it asks
 * the page through WM_LVGRID_NOTIFY, and the page answers from the entries of the code tables and
 * writes edits straight back into them. The tab picks the category, the grid's current cell picks
 * the entry, and the radio buttons and list act on that entry. LoadCategory must run before the
 * rest, since it sets the category, the row and the names in use that the other methods rely on.
 */
#include "cad/app/import_name_wizard.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>
#include <cstring>

#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/whole_chars_text.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int32_t kCategoryCount = 12;
constexpr int32_t kVariablesTable = 12; // table 11 holds objects, not names
// Indexed by the category number that also picks the code table, so the order here must stay that
// of the module tables.
constexpr int32_t kModuleKinds[] = {10401, 10301, 10101, 10201, 10501};
constexpr int32_t kFirstStyleKind = 20101;
constexpr int32_t kStringFirstTab = 414;
constexpr int32_t kStringFirstPage = 430;
constexpr int32_t kStringNounModule = 435;
constexpr int32_t kStringSourceName = 392;
constexpr int32_t kStringTargetName = 393;
constexpr int kGridId = 101;
constexpr COLORREF kReplacedBackground = RGB(196, 196, 196);
constexpr COLORREF kRenamedText = RGB(0, 0, 255);
constexpr COLORREF kGrayText = RGB(109, 109, 109);

// A page of the wizard around a page of names: a name still being typed in its grid (left with
// Tab, say) is given before the wizard goes on or finishes; a name refused keeps the page.
class NamePage : public QWizardPage {
  public:
    explicit NamePage(CImportAdjustNamePage* body) : body_(body) {}
    // Ending the edit lets the grid offer the text as kLVCommitText, where a clash is refused. A
    // false result here stops the wizard from leaving the page.
    bool validatePage() override { return !body_->m_pGrid || body_->m_pGrid->EndEdit(); }

  private:
    CImportAdjustNamePage* body_;
};

// Category numbers are those of the tabs and strings; they equal the table numbers except for the
// variables, which skip one table.
int32_t TableOf(int32_t category) {
    return category == kNameGroupVariables ? kVariablesTable : category;
}

// Units in one name slot of an entry, the closing zero included, so a stored name has at most this
// number less one.
int32_t NameLength(int32_t category) {
    return category < kNameGroupStyles ? kLenNomeModuloCodici : kLenNomeStileCodici;
}

// The last category of a group, itself included: the constructor's loop runs up to and with it.
int32_t LastCategory(int32_t group) {
    return group == kNameGroupModules ? 4 : group == kNameGroupStyles ? 10 : 11;
}

// Stops at the first zero or at the capacity, so a slot filled to its last unit without a zero is
// still read within its bounds.
std::u16string FromSlot(const char16_t* slot, int32_t capacity) {
    int32_t n = 0;
    while (n < capacity && slot[n] != 0)
        ++n;
    return std::u16string(slot, static_cast<size_t>(n));
}

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Equal ignoring case, as the engine compares names.
bool SameName(const std::u16string& a, const std::u16string& b) {
    return EqualUCNome(a.c_str(), b.c_str()) != 0;
}

} // namespace

CImportAdjustNamePage::CImportAdjustNamePage(RecordDocumento& document, RecordModulo& target,
                                             TabelleCodici& tables, int32_t group, QWidget* parent)
    : CWnd(parent), m_document(document), m_target(target), m_tables(tables), m_nGroup(group) {
    m_pTabs = new QTabBar(this);
    m_pGrid = new CLVGridWnd(this, LVGridFlavour::Cad);
    // The three nouns are consecutive strings: 435 for modules, 436 for styles, 437 for variables.
    const QString noun = platform::LoadResourceString(kStringNounModule + (group == kNameGroupModules  ? 0
                                                                           : group == kNameGroupStyles ? 1
                                                                                                       : 2));
    m_pImport = new QRadioButton(QStringLiteral("&Importa %1").arg(noun), this);
    m_pReplace = new QRadioButton(QStringLiteral("&Sostituisce con %1").arg(noun), this);
    m_pList = new QListWidget(this);
    ::SetDlgCtrlID(m_pTabs, 1548);
    ::SetDlgCtrlID(m_pImport, 1549);
    ::SetDlgCtrlID(m_pReplace, 1550);
    ::SetDlgCtrlID(m_pList, 1551);
    auto* choices = new QButtonGroup(this);
    choices->addButton(m_pImport);
    choices->addButton(m_pReplace);

    // The row strip is as wide as "010" and the header as high as it plus 2.
    const QFontMetrics metrics(font());
    m_nRowStripWidth = metrics.horizontalAdvance(QStringLiteral("010"));
    m_nHeaderHeight = metrics.height() + 2;
    m_pGrid->CreateGrid(0, QRect(0, 0, 300, 200), this, kGridId);
    // A target name typed or pasted past what the name keeps says so instead of being dropped.
    WatchTextFieldLimit(m_pGrid->m_editor);
    m_pGrid->SetRowHeaderStyle(m_nRowStripWidth >= 1);
    m_pGrid->SetColumnHeaderStyle(TRUE);
    m_pGrid->SetExtraHeaderStyle(FALSE);
    m_pGrid->SetHeaderClickSelect(FALSE);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pGrid, 1);
    auto* lower = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    radios->addWidget(m_pImport);
    radios->addWidget(m_pReplace);
    radios->addStretch();
    lower->addLayout(radios);
    lower->addWidget(m_pList, 1);
    layout->addLayout(lower);

    // Empty tables get no tab, so a tab's index is not its category and the category is kept as
    // tab data. If only tables 0 and 3 have entries, tabs 0 and 1 carry 0 and 3.
    for (int32_t category = group; category <= LastCategory(group); ++category) {
        if (m_tables.tabelle[TableOf(category)].numero <= 0) continue;
        const int tab = m_pTabs->addTab(platform::LoadResourceString(kStringFirstTab + category));
        m_pTabs->setTabData(tab, category);
    }
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged; the first load is the explicit call below. The radio buttons use clicked,
    // which setChecked does not emit, so showing an entry does not count as a choice by the user.
    QObject::connect(m_pTabs, &QTabBar::currentChanged, this, [this] { LoadCategory(); });
    QObject::connect(m_pImport, &QRadioButton::clicked, this, [this] { ChooseImport(); });
    QObject::connect(m_pReplace, &QRadioButton::clicked, this, [this] { ChooseReplace(); });
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
    if (m_pTabs->count() > 0) LoadCategory();
}

bool CImportAdjustNamePage::HasEntries() const {
    return m_pTabs->count() > 0;
}

int32_t CImportAdjustNamePage::RowCount() const {
    return m_nCategory >= 0 ? m_tables.tabelle[TableOf(m_nCategory)].numero : 0;
}

// An entry starts with its state and has the source name at byte 12, followed directly by the
// target name in a slot of equal size. With a capacity of 32 units the target would start at 12 +
// 64 = byte 76. The pointers lead into the table itself, so writing through them changes the
// import. The row is not checked here: callers must keep it within RowCount.
CImportAdjustNamePage::Entry CImportAdjustNamePage::EntryAt(int32_t row) const {
    const int32_t table = TableOf(m_nCategory);
    auto* bytes = static_cast<uint8_t*>(m_tables.tabelle[table].blocco) +
                  static_cast<size_t>(row) * static_cast<size_t>(DimVoceTabellaCodici(table));
    const int32_t capacity = NameLength(m_nCategory);
    auto* names = reinterpret_cast<char16_t*>(bytes + 12);
    return Entry{reinterpret_cast<int32_t*>(bytes), names, names + capacity, capacity};
}

// Copied bytewise, so the entry need not be aligned for an int32_t.
int32_t CImportAdjustNamePage::EntryState(int32_t row) const {
    int32_t state = 0;
    std::memcpy(&state, EntryAt(row).state, sizeof state);
    return state;
}

QString CImportAdjustNamePage::SourceName(int32_t row) const {
    const Entry entry = EntryAt(row);
    return ToQString(FromSlot(entry.source, entry.capacity));
}

QString CImportAdjustNamePage::TargetName(int32_t row) const {
    const Entry entry = EntryAt(row);
    return ToQString(FromSlot(entry.target, entry.capacity));
}

// The slot is cleared first, so no tail of a longer old name remains and the last unit stays zero.
// The copy relies on the text having been cut to capacity - 1 units.
void CImportAdjustNamePage::SetTargetName(int32_t row, const QString& name) {
    const Entry entry = EntryAt(row);
    const std::u16string text = platform::LeftWholeChars(name, entry.capacity - 1).toStdU16String();
    std::memset(entry.target, 0, sizeof(char16_t) * static_cast<size_t>(entry.capacity));
    std::memcpy(entry.target, text.data(), sizeof(char16_t) * text.size());
}

void CImportAdjustNamePage::LoadCategory() {
    // Set before the grid is reset, because the row count and cell texts that the grid asks for
    // depend on the category.
    m_nCategory = m_pTabs->tabData(m_pTabs->currentIndex()).toInt();
    m_nRow = 0;
    m_pGrid->ResetGrid(m_pGrid->geometry());
    m_pGrid->SetCurrentCell(0, 1);
    m_existing.clear();
    void* list = nullptr;
    int32_t count = 0;
    int32_t width = kSlotNomeStile;
    // Module names must be unique in the whole document, while styles and variables are looked up
    // in the target module. The width must match the list fetched, as it is the distance between
    // names.
    if (m_nCategory < kNameGroupStyles) {
        GetListUCNomiModuli(m_document, list, count, kModuleKinds[m_nCategory]);
        width = kSlotNomeModulo;
    } else if (m_nCategory < kNameGroupVariables) {
        GetListUCNomiStiliMD(m_target, list, count, kFirstStyleKind + m_nCategory - kNameGroupStyles);
    } else {
        GetListUCNomiVariabiliMD(m_target, list, count);
    }
    // The list is one block of fixed slots, name i starting at unit i * width. The names are
    // copied out, since the block is released just below.
    for (int32_t i = 0; i < count && list; ++i)
        m_existing.push_back(FromSlot(static_cast<char16_t*>(list) + static_cast<size_t>(i) * width, width));
    if (list) Deallocate(list);
    m_pList->clear();
    // The target module itself is not offered as a replacement for an imported module. Its name
    // stays in m_existing, though, so a renamed module still cannot take it.
    const std::u16string own = FromSlot(m_target.nome, kLenNomeModulo);
    for (const std::u16string& name : m_existing)
        if (m_nCategory >= kNameGroupStyles || !SameName(name, own)) m_pList->addItem(ToQString(name));
    ShowCurrentEntry();
}

// Brings the radio buttons and the list in line with the current entry. For a replaced entry this
// also writes: the name selected in the list becomes its target, so that the two agree.
void CImportAdjustNamePage::ShowCurrentEntry() {
    if (m_nRow < 0 || m_nRow >= RowCount()) return;
    // Any state other than replaced shows as import, undecided entries included, without the
    // stored state being changed.
    const bool replace = EntryState(m_nRow) == kNameReplaced;
    (replace ? m_pReplace : m_pImport)->setChecked(true);
    // Without the block, moving the selection here would run OnListSelection and overwrite the
    // target before it has been looked up.
    QSignalBlocker block(m_pList);
    m_pList->clearSelection();
    m_pList->setCurrentRow(-1);
    if (replace && m_pList->count() > 0) {
        const QString target = TargetName(m_nRow);
        int found = -1;
        // An exact match wins, then the first name beginning with the target, then the first in
        // the list. With "Muro" and "Porta" listed, a target "Port" selects row 1 and is stored as
        // "Porta".
        for (int i = 0; i < m_pList->count() && found < 0; ++i)
            if (m_pList->item(i)->text() == target) found = i;
        for (int i = 0; i < m_pList->count() && found < 0; ++i)
            if (m_pList->item(i)->text().startsWith(target)) found = i;
        m_pList->setCurrentRow(found < 0 ? 0 : found);
        SetTargetName(m_nRow, m_pList->currentItem()->text());
        m_pGrid->InvalidateRow(m_nRow);
    }
    UpdateControls();
}

// An entry without a clash leaves nothing to choose, so all three controls are off; a row past the
// end counts as such. The list depends on the checked button, so the buttons must be set before
// this is called.
void CImportAdjustNamePage::UpdateControls() {
    const int32_t state = m_nRow < RowCount() ? EntryState(m_nRow) : kNameNoClash;
    m_pImport->setEnabled(state != kNameNoClash);
    m_pReplace->setEnabled(state != kNameNoClash && m_pList->count() > 0);
    m_pList->setEnabled(state != kNameNoClash && m_pReplace->isChecked());
}

void CImportAdjustNamePage::ChooseReplace() {
    SetEntryState(m_nRow, kNameReplaced);
}

void CImportAdjustNamePage::ChooseImport() {
    SetEntryState(m_nRow, kNameRenamed);
}

// Starts again from the source name on each choice, so a name typed or picked earlier is dropped.
// For a rename the target is changed until CheckNameClash finds it free; a source name that is
// already free is kept as it is.
void CImportAdjustNamePage::SetEntryState(int32_t row, int32_t state) {
    if (row < 0 || row >= RowCount()) return;
    const Entry entry = EntryAt(row);
    std::memcpy(entry.state, &state, sizeof state);
    std::memcpy(entry.target, entry.source, sizeof(char16_t) * static_cast<size_t>(entry.capacity));
    if (state == kNameRenamed) {
        // Every round raises the number suffix, so the loop ends once the suffixes run past the
        // names in use; the bound only guards against a name that cannot change any more.
        for (int guard = 0; guard < 100000 && CheckNameClash(FromSlot(entry.target, entry.capacity), row);
             ++guard)
            ChangeUCNome(entry.target, entry.capacity);
    }
    m_pGrid->InvalidateRow(row);
    ShowCurrentEntry();
}

// A name is taken if it is in use already or is the target of another row of this category,
// ignoring case. If row 0 is to become "Porta2", row 1 cannot take "porta2". The row's own target
// is skipped, or confirming an unchanged name would be refused.
bool CImportAdjustNamePage::CheckNameClash(const std::u16string& name, int32_t row) const {
    for (const std::u16string& existing : m_existing)
        if (SameName(existing, name)) return true;
    for (int32_t other = 0; other < RowCount(); ++other) {
        if (other == row) continue;
        const Entry entry = EntryAt(other);
        if (SameName(FromSlot(entry.target, entry.capacity), name)) return true;
    }
    return false;
}

void CImportAdjustNamePage::OnListSelection() {
    QListWidgetItem* item = m_pList->currentItem();
    if (!item || m_nRow >= RowCount()) return;
    // Only the target changes; the state was already set when the replace button, which enables
    // the list, was chosen.
    SetTargetName(m_nRow, item->text());
    m_pGrid->InvalidateRow(m_nRow);
}

LRESULT CImportAdjustNamePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return OnGridNotify(static_cast<int32_t>(wParam), lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

// The meaning of the result depends on the code: a count, a size, or 1 and 0 for yes and no. For
// the cell codes data points to an LVCellInfo, which is both read and filled in.
LRESULT CImportAdjustNamePage::OnGridNotify(int32_t code, LPARAM data) {
    auto* cell = reinterpret_cast<LVCellInfo*>(data);
    switch (code) {
    case kLVCanEditCell: {
        if (cell->row < 0 || cell->row >= RowCount()) return 0;
        const int32_t state = EntryState(cell->row);
        return (cell->column == 1 && state == kNameUndecided) || state == kNameRenamed;
    }
    case kLVRowCount:
        return RowCount();
    case kLVColumnCount:
        return 2;
    case kLVCommitText: {
        if (cell->row < 0 || cell->row >= RowCount()) return 0;
        // Tested before storing, so a refused name leaves the entry's old target untouched.
        if (CheckNameClash(cell->text.toStdU16String(), cell->row)) return 0;
        SetTargetName(cell->row, cell->text);
        return 1;
    }
    case kLVCellText: {
        if (cell->row < 0 || cell->row >= RowCount()) return 0;
        const int32_t state = EntryState(cell->row);
        // The names end in a zero unit: the editor takes what the name keeps, so that the last
        // character is neither taken and then cut when the name is stored nor refused unsaid.
        cell->limit = NameLength(m_nCategory) - 1;
        cell->alignment = kLVAlignLeft;
        if (cell->column == 0) {
            cell->text = SourceName(cell->row);
            cell->foreground = kGrayText;
            return 1;
        }
        cell->text = TargetName(cell->row);
        // Stands in for an empty name on display; the entry itself stays empty.
        if (cell->text.isEmpty()) cell->text = QStringLiteral("Stringa vuota");
        if (state == kNameNoClash) cell->foreground = kGrayText;
        if (state == kNameReplaced) cell->background = kReplacedBackground;
        if (state == kNameRenamed) cell->foreground = kRenamedText;
        return 1;
    }
    // Half the client width, in average characters: 600 pixels at 6 pixels a character give 50.
    // The lower bounds avoid a division by zero and a column of no width.
    case kLVColumnWidth: {
        const int average = std::max(1, QFontMetrics(m_pGrid->font()).averageCharWidth());
        return std::max(1, m_pGrid->Client()->width() / 2 / average);
    }
    case kLVRowHeaderText:
        // Rows count from 0, but the user sees them numbered from 1.
        cell->text = QString::number(cell->row + 1);
        cell->alignment = kLVAlignCentre;
        return 1;
    case kLVColumnHeaderText:
        cell->text = platform::LoadResourceString(cell->column == 0 ? kStringSourceName : kStringTargetName);
        cell->alignment = kLVAlignCentre;
        return 1;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nHeaderHeight;
    case kLVCurrentCellChanged:
        // The radio buttons and the list follow the grid's current cell through this row; without
        // cell data the first row is taken.
        m_nRow = cell ? cell->row : 0;
        ShowCurrentEntry();
        return 0;
    case kLVLastRow:
        return RowCount() - 1;
    // One answer serves two questions: the last of the two columns has index 1, and an edit may
    // start. Whether a given cell can be edited is decided by kLVCanEditCell.
    case kLVLastColumn:
    case kLVMayStartEdit:
        return 1;
    default:
        return 0;
    }
}

// Gives 0 when the user finishes or there is nothing to ask, and 1 when the wizard is cancelled.
// Choices go into the tables as they are made and cancelling does not undo them, so the caller
// must look at the result before using the tables.
void RunImportNameWizard(RecordDocumento& document, RecordModulo& target, TabelleCodici& tables,
                         int32_t& result) {
    result = 0;
    QWizard wizard;
    wizard.setWindowTitle(QStringLiteral("OnImport..."));
    wizard.setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoDefaultButton);
    // The variables page is made but never shown: variables are always taken as they come.
    for (int32_t group : {kNameGroupModules, kNameGroupStyles}) {
        auto* body = new CImportAdjustNamePage(document, target, tables, group);
        // The body has no parent yet, so a page left out must be deleted here. Otherwise the
        // layout hands the body to the page and addPage hands the page to the wizard, which
        // destroys both when it goes out of scope.
        if (!body->HasEntries()) {
            delete body;
            continue;
        }
        auto* page = new NamePage(body);
        page->setTitle(platform::LoadResourceString(kStringFirstPage + (group == kNameGroupModules ? 0 : 1)));
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(body);
        wizard.addPage(page);
    }
    if (wizard.pageIds().isEmpty()) return;
    result = wizard.exec() == QDialog::Accepted ? 0 : 1;
}
