// The sortable module list: the order a user sees after clicking the column headers, the sort kept
// in the owner's profile section, and finding and reading the selection.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "cad/shell/cad_resources.h"
#include "cad/views/module_list_ctrl.h"
#include "platform/ui/profile.h"
#include "uilib/profile_cache.h"

namespace module_list_ctrl_test {

namespace {

// Entry i of kPercent belongs to entry i of kKinds, and the count of 3 given to SetupColumns has
// to match both arrays. The percentages add up to 100.
constexpr int32_t kKinds[] = {kModuleColumnName, kModuleColumnKind, kModuleColumnObjects};
constexpr int32_t kPercent[] = {60, 25, 15};

// The copy leaves out the name's terminating zero. The value-initialized record supplies it, so
// the name has to be shorter than the nome array.
ModuleListRecord Record(const char16_t* name, int32_t kind, int32_t objects) {
    ModuleListRecord record{};
    std::u16string text(name);
    std::copy(text.begin(), text.end(), record.summary.nome);
    record.kind = kind;
    record.summary.numOggetti = objects;
    return record;
}

class ModuleListCtrl : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The settings go to a temporary directory and the cached sections are dropped, so a sort
        // stored by another test or on the user's machine can't change the first order.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        LVProfileSections().RemoveAll();
        platform::SetProfileKey("Pelkari", "Torvelimax");
        InstallCADResourceStrings();
    }
    void TearDown() override { LVProfileSections().RemoveAll(); }
    // Builds a new list on the same profile section, so a second call acts like opening the dialog
    // again. The records keep their fill index whatever the sorted row: pianta is 0, Sezione 1,
    // Pianta 2.
    void Make() {
        list = std::make_unique<CCADModuleListCtrl>();
        list->resize(400, 200);
        list->SetupColumns(3, kKinds, kPercent, QStringLiteral("ModuleDialog"));
        list->FillItems(
            {Record(u"pianta", 10101, 7), Record(u"Sezione", 10401, 2), Record(u"Pianta", 10201, 30)});
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    std::vector<QString> Column(int column) const {
        std::vector<QString> texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.push_back(list->topLevelItem(i)->text(column));
        return texts;
    }
    // Clicks the middle of the section, away from the edges where a header takes a press as the
    // start of a resize.
    void ClickHeader(int column) {
        QHeaderView* header = list->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    QTemporaryDir dir;
    std::unique_ptr<CCADModuleListCtrl> list;
};

TEST_F(ModuleListCtrl, NamesSortByCharacterCodesAndFindIgnoresCase) {
    Make();
    EXPECT_EQ(list->headerItem()->text(1), "Tipo");
    EXPECT_EQ(Column(0), (std::vector<QString>{"Pianta", "Sezione", "pianta"})) << "capitals first";
    // Two names match when case is ignored, in rows 0 and 2; the first row is returned.
    EXPECT_EQ(list->FindByName(QStringLiteral("PIANTA")), 0);
    EXPECT_EQ(list->FindByName(QStringLiteral("Prospetto")), -1);
}

TEST_F(ModuleListCtrl, ANewColumnSortsAscendingTheSameColumnFlipsAndTheChoiceIsKept) {
    Make();
    ClickHeader(1); // kinds as numbers: drawing, block, procedure
    EXPECT_EQ(Column(0), (std::vector<QString>{"pianta", "Pianta", "Sezione"}));
    // Sorted as text the counts would read 2, 30, 7, so the expected 2, 7, 30 needs a numeric
    // comparison.
    ClickHeader(2);
    EXPECT_EQ(Column(2), (std::vector<QString>{"2", "7", "30"})) << "counts as numbers";
    ClickHeader(2);
    EXPECT_EQ(Column(2), (std::vector<QString>{"30", "7", "2"}));
    // The default of -1 is neither a column nor an order, so a value that was not stored would
    // show up.
    EXPECT_EQ(LVGetProfileInt("ModuleDialog", "SortColumn", -1), 2);
    EXPECT_EQ(LVGetProfileInt("ModuleDialog", "SortOrder", -1), 0) << "0 is descending";
    Make(); // the dialog opened again
    EXPECT_EQ(Column(2), (std::vector<QString>{"30", "7", "2"}));
}

TEST_F(ModuleListCtrl, AStoredSortColumnBeyondTheColumnsFallsBackToTheLast) {
    // The stored sort has to be written before Make, which builds the list from it. Column 6
    // doesn't exist among three, so the last one, 2, is used with the stored ascending order.
    LVWriteProfileInt("ModuleDialog", "SortColumn", 6);
    LVWriteProfileInt("ModuleDialog", "SortOrder", 1);
    Make();
    EXPECT_EQ(list->sortColumn(), 2);
    EXPECT_EQ(Column(2), (std::vector<QString>{"2", "7", "30"}));
}

TEST_F(ModuleListCtrl, SelectionWithoutASelectedItemIsMinusOneAndCountsTheItems) {
    Make();
    // Both start at 0, a valid index, so the -1 has to come from the call.
    int32_t item = 0, record = 0;
    EXPECT_EQ(list->GetSelection(item, record), 3);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(record, -1);
    // Row 2 in name order is "pianta", which was filled in first, hence record 0.
    list->SelectItem(2);
    EXPECT_EQ(list->GetSelection(item, record), 3);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(record, 0) << "the item data is the record's index";
}

} // namespace

} // namespace module_list_ctrl_test
