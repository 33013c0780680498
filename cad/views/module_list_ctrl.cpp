/*
 * Shows the owner's module records as rows of a tree widget and translates between a row's place
 * on screen and its record's place in the owner's vector. SetupColumns comes before FillItems,
 * which builds one cell for each column kind stored there. Each cell holds its display text and a
 * separate sort value, and the row's first cell also holds the record index, so sorting never
 * breaks the link to the record. When the owner drops a record it calls RecordRemoved to keep the
 * remaining indices in step.
 */
#include "cad/views/module_list_ctrl.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "platform/core/ticks.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/whole_chars_text.h"
#include "uilib/profile_cache.h"

namespace {

// kRecordRole is set on column 0 only, whatever kind that column shows; kSortRole is set on each
// column.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kSortRole = Qt::UserRole + 1;

// Column titles are strings 956 + kind.
constexpr int32_t kModuleFirstColumnTitle = 956;
constexpr int32_t kColumnKinds = 7;
constexpr qsizetype kNameLength = 128;

// Names of the module kinds (string ids).
int32_t KindNameId(int32_t kind) {
    switch (kind) {
    case 10101:
        return 2017;
    case 10201:
        return 2018;
    case 10301:
        return 2019;
    case 10401:
        return 2020;
    case 10501:
        return 998;
    default:
        return 0;
    }
}

// An item that sorts by its sort value: numbers as numbers, names by their UTF-16 codes (so
// capitals come before small letters).
class ModuleItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, kSortRole);
        const QVariant b = other.data(column, kSortRole);
        // The left value's type picks the comparison, which works because both cells of a column
        // are filled by the same case of FillItems. A column of unknown kind has no sort value and
        // compares as 0 against 0, so its rows count as equal.
        if (a.typeId() == QMetaType::QString)
            return a.toString().compare(b.toString(), Qt::CaseSensitive) < 0;
        if (a.typeId() == QMetaType::ULongLong) return a.toULongLong() < b.toULongLong();
        return a.toLongLong() < b.toLongLong();
    }
};

} // namespace

QString ModuleNameOf(const DOC_ValueMD& summary) {
    // A name that fills the whole array has no terminator; the search then stops at the array's
    // end, which bounds the length.
    const char16_t* end = std::find(std::begin(summary.nome), std::end(summary.nome), u'\0');
    return QString::fromUtf16(summary.nome, end - std::begin(summary.nome));
}

CCADModuleListCtrl::CCADModuleListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    // A stretched last section would ignore the percentage that SizeColumns gives it.
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // The section is empty until SetupColumns has run and while it restores the saved order;
        // nothing is written then.
        if (m_strSection.isEmpty()) return;
        LVWriteProfileInt(m_strSection, QStringLiteral("SortColumn"), column);
        LVWriteProfileInt(m_strSection, QStringLiteral("SortOrder"), order == Qt::AscendingOrder ? 1 : 0);
    });
}

void CCADModuleListCtrl::SetupColumns(int32_t count, const int32_t* kinds, const int32_t* percent,
                                      const QString& section) {
    m_aKinds.assign(kinds, kinds + count);
    m_aPercent.assign(percent, percent + count);
    m_strSection = section;
    QStringList titles;
    for (int32_t kind : m_aKinds)
        titles << (kind >= 0 && kind < kColumnKinds
                       ? platform::LoadResourceString(kModuleFirstColumnTitle + kind)
                       : QString());
    setColumnCount(count);
    setHeaderLabels(titles);
    // A saved column may lie beyond this list's columns: a saved 5 with four columns becomes 3.
    // The inner max keeps the upper bound at 0 for a count of 0, since std::clamp needs bounds in
    // order.
    const int32_t column =
        std::clamp(LVGetProfileInt(section, QStringLiteral("SortColumn"), 0), 0, std::max(0, count - 1));
    // "SortOrder" 1 is ascending, 0 descending; a list never sorted by the user starts ascending.
    const int32_t order = LVGetProfileInt(section, QStringLiteral("SortOrder"), 1);
    const QString saved = m_strSection;
    m_strSection.clear(); // restoring is not a change to save
    setSortingEnabled(true);
    sortByColumn(column, order == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_strSection = saved;
    SizeColumns();
}

void CCADModuleListCtrl::FillItems(const std::vector<ModuleListRecord>& records) {
    const bool sorting = isSortingEnabled();
    // With sorting off the rows are appended in record order; turning it on again at the end sorts
    // them once by the header's current column and order.
    setSortingEnabled(false);
    clear();
    for (size_t index = 0; index < records.size(); ++index) {
        const DOC_ValueMD& summary = records[index].summary;
        auto* item = new ModuleItem;
        for (int column = 0; column < static_cast<int>(m_aKinds.size()); ++column) {
            QString text;
            QVariant sort;
            switch (m_aKinds[static_cast<size_t>(column)]) {
            case kModuleColumnName:
                text = ModuleNameOf(summary);
                sort = text;
                break;
            case kModuleColumnModified: {
                uint64_t stamp = 0;
                std::memcpy(&stamp, summary.ultimaModifica, sizeof stamp);
                // A zero stamp leaves the cell blank and sorts before the dated modules in
                // ascending order.
                if (stamp != 0) {
                    const QDateTime local =
                        QDateTime::fromMSecsSinceEpoch(platform::FileTimeToUnixMilliseconds(stamp));
                    const QLocale locale;
                    text = locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.toString(local.time(), QLocale::ShortFormat);
                }
                // The raw stamp is the sort value because the local date text would not sort by
                // time. Its unsigned 64-bit type selects the matching branch of operator<.
                sort = static_cast<qulonglong>(stamp);
                break;
            }
            case kModuleColumnKind:
                text = platform::LoadResourceString(KindNameId(records[index].kind));
                // Rows are ordered by the kind's number, not by the name shown.
                sort = records[index].kind;
                break;
            case kModuleColumnUsed:
                text = QString::number(summary.contatore);
                sort = summary.contatore;
                break;
            case kModuleColumnObjects:
                text = QString::number(summary.numOggetti);
                sort = summary.numOggetti;
                break;
            case kModuleColumnVariables:
                text = QString::number(summary.numVariabili);
                sort = summary.numVariabili;
                break;
            case kModuleColumnGlobals:
                text = QString::number(summary.inizializzazioneGlobali);
                sort = summary.inizializzazioneGlobali;
                break;
            default:
                break;
            }
            item->setText(column, text);
            item->setData(column, kSortRole, sort);
        }
        item->setData(0, kRecordRole, static_cast<int>(index));
        addTopLevelItem(item);
    }
    setSortingEnabled(sorting);
}

// The position returned holds only until the next sort or fill, while the record index follows the
// row.
int32_t CCADModuleListCtrl::GetSelection(int32_t& item, int32_t& record) const {
    item = -1;
    record = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (!topLevelItem(i)->isSelected()) continue;
        item = i;
        record = topLevelItem(i)->data(0, kRecordRole).toInt();
    }
    return topLevelItemCount();
}

int32_t CCADModuleListCtrl::FindByName(const QString& name) const {
    const int nameColumn =
        static_cast<int>(std::find(m_aKinds.begin(), m_aKinds.end(), kModuleColumnName) - m_aKinds.begin());
    // Without a name column std::find returns the end, so the index equals the number of columns
    // and nothing can match.
    if (nameColumn >= static_cast<int>(m_aKinds.size())) return -1;
    const QString wanted = platform::LeftWholeChars(name, kNameLength);
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(nameColumn).compare(wanted, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void CCADModuleListCtrl::SelectItem(int32_t item) {
    clearSelection();
    QTreeWidgetItem* chosen = item >= 0 ? topLevelItem(item) : nullptr;
    if (!chosen) return;
    chosen->setSelected(true);
    // NoUpdate moves the current row, where the keyboard continues from, without touching the
    // selection just made.
    setCurrentItem(chosen, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(chosen);
}

int32_t CCADModuleListCtrl::RecordOfItem(int32_t item) const {
    const QTreeWidgetItem* entry = item >= 0 ? topLevelItem(item) : nullptr;
    return entry ? entry->data(0, kRecordRole).toInt() : -1;
}

void CCADModuleListCtrl::RecordRemoved(int32_t removed) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* entry = topLevelItem(i);
        const int record = entry->data(0, kRecordRole).toInt();
        // With 2 removed, 3 becomes 2 and 4 becomes 3, while 0 and 1 stay. The row of the removed
        // record is neither changed nor deleted here.
        if (record > removed) entry->setData(0, kRecordRole, record - 1);
    }
}

void CCADModuleListCtrl::SizeColumns() {
    // Room for a vertical scroll bar is always kept, so the columns fit whether it shows or not.
    const int usable =
        width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Integer division rounds down, so percentages adding up to 100 never exceed the usable width:
    // 281 pixels at 50 and 50 give 140 each. This matters because the horizontal scroll bar is
    // switched off.
    for (size_t i = 0; i < m_aPercent.size(); ++i)
        setColumnWidth(static_cast<int>(i), usable * m_aPercent[i] / 100);
}

void CCADModuleListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    SizeColumns();
}
