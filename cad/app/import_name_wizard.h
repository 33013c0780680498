// The wizard of a merge's names (modules, styles): for every incoming item whose name clashes in
// the open document, the user decides whether it is imported under a new name or replaced by an
// item the document already has. Each group of names is one page; the decisions are written into
// the merge's translation tables at once, which the engine's merge then follows.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CLVGridWnd;
class QButtonGroup;
class QListWidget;
class QRadioButton;
class QTabBar;
struct RecordDocumento;
struct RecordModulo;
struct TabelleCodici;

// Name groups: the first category of each.
inline constexpr int32_t kNameGroupModules = 0;
inline constexpr int32_t kNameGroupStyles = 5;
inline constexpr int32_t kNameGroupVariables = 11;

// Entry states as the page shows them.
inline constexpr int32_t kNameNoClash = 0;
inline constexpr int32_t kNameReplaced = 1;
inline constexpr int32_t kNameUndecided = 2;
inline constexpr int32_t kNameRenamed = 3;

// One page of the wizard: a tab per category of its group that has entries, a grid of source and
// target names, the import and replace choices and the list of names the document already has.
class CImportAdjustNamePage : public CWnd {
  public:
    CImportAdjustNamePage(RecordDocumento& document, RecordModulo& target, TabelleCodici& tables,
                          int32_t group, QWidget* parent = nullptr);

    // Whether some category of the page's group has entries (a page without any is not shown).
    bool HasEntries() const;

    // Shows the category of a tab and its current entry.
    void LoadCategory();
    void ShowCurrentEntry();
    // Radio choices: 1 replace, 3 import (the row's state), for the current row.
    void ChooseReplace();
    void ChooseImport();
    // The row's state becomes state, its target name the source name; an imported name is
    // changed until no existing or other entry's name clashes with it.
    void SetEntryState(int32_t row, int32_t state);
    // Whether name equals, ignoring case, an existing name of the category or the target name of
    // another entry.
    bool CheckNameClash(const std::u16string& name, int32_t row) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t Category() const { return m_nCategory; }
    int32_t CurrentRow() const { return m_nRow; }
    int32_t RowCount() const;
    int32_t EntryState(int32_t row) const;
    QString SourceName(int32_t row) const;
    QString TargetName(int32_t row) const;

    QTabBar* m_pTabs = nullptr;         // 1548
    CLVGridWnd* m_pGrid = nullptr;      // 101
    QRadioButton* m_pImport = nullptr;  // 1549
    QRadioButton* m_pReplace = nullptr; // 1550
    QListWidget* m_pList = nullptr;     // 1551

  private:
    struct Entry {
        int32_t* state;
        char16_t* source;
        char16_t* target;
        int32_t capacity;
    };
    Entry EntryAt(int32_t row) const;
    void SetTargetName(int32_t row, const QString& name);
    void OnListSelection();
    void UpdateControls();
    LRESULT OnGridNotify(int32_t code, LPARAM data);

    RecordDocumento& m_document;
    RecordModulo& m_target;
    TabelleCodici& m_tables;
    int32_t m_nGroup;
    int32_t m_nCategory = -1;
    int32_t m_nRow = 0;
    // The names the document has for the category shown; the target module's own name is not
    // offered as a replacement but still clashes.
    std::vector<std::u16string> m_existing;
    int32_t m_nRowStripWidth = 0;
    int32_t m_nHeaderHeight = 0;
};

// The shell's wizard for ShowImportNameWizard: result 0 finished, 1 cancelled. Without clashing
// modules or styles nothing is shown.
void RunImportNameWizard(RecordDocumento& document, RecordModulo& target, TabelleCodici& tables,
                         int32_t& result);
