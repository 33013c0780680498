// CCADModuleListCtrl: the sortable list of modules in the module dialogs. Each item stands for
// one module summary record of its owner (the item's data is the record's index); the columns
// are chosen from seven kinds and sized as percentages of the list's width. The sort column and
// order are kept in the owner's profile section ("SortColumn", "SortOrder").
#pragma once

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "cad/engine/database/module_lists.h"

// Column kinds.
inline constexpr int32_t kModuleColumnName = 0;      // "Nome"
inline constexpr int32_t kModuleColumnModified = 1;  // "Modificato"
inline constexpr int32_t kModuleColumnKind = 2;      // "Tipo"
inline constexpr int32_t kModuleColumnUsed = 3;      // "Usato"
inline constexpr int32_t kModuleColumnObjects = 4;   // "Ogg."
inline constexpr int32_t kModuleColumnVariables = 5; // "Var."
inline constexpr int32_t kModuleColumnGlobals = 6;   // "GV"

// One module as the list shows it: its summary and its kind.
struct ModuleListRecord {
    DOC_ValueMD summary;
    int32_t kind;
};

// The module's name as text.
QString ModuleNameOf(const DOC_ValueMD& summary);

class CCADModuleListCtrl : public QTreeWidget {
  public:
    explicit CCADModuleListCtrl(QWidget* parent = nullptr);

    // Columns of the kinds given, each percent[i] of the width; the sort column and order saved
    // under section are restored.
    void SetupColumns(int32_t count, const int32_t* kinds, const int32_t* percent, const QString& section);
    // One item per record (item data = the record's index), sorted by the sort column.
    void FillItems(const std::vector<ModuleListRecord>& records);
    // The selected item's index (in the order shown) and its record's index; -1 and -1 without a
    // selection. Returns the number of items.
    int32_t GetSelection(int32_t& item, int32_t& record) const;
    // The item whose module name equals the text (letter case ignored), -1 when none.
    int32_t FindByName(const QString& name) const;
    // Selects the item at a position (shown order) as the only selection; -1 selects nothing.
    void SelectItem(int32_t item);
    // The record index of an item, -1 for none.
    int32_t RecordOfItem(int32_t item) const;
    // Column widths as the percentages of the client width.
    void SizeColumns();
    // Lowers by 1 every record index above removed (after that record left the owner's lists).
    void RecordRemoved(int32_t removed);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::vector<int32_t> m_aKinds;
    std::vector<int32_t> m_aPercent;
    QString m_strSection;
};
