#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/grid_clipboard.h"
#include "platform/core/message_box.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"
#include "uilib/tests/fake_grid_owner.h"

namespace grid_clipboard_test {

namespace {

std::vector<std::string>& Shown() {
    static std::vector<std::string> texts;
    return texts;
}

int32_t RecordMessage(const platform::MessageBoxRequest& request) {
    Shown().emplace_back(request.text);
    return platform::kMessageOk;
}

// A 4 x 3 grid over a fake owner with rows 0-2 and columns 0-1 selected.
class GridClipboard : public ::testing::Test {
  protected:
    void SetUp() override {
        Shown().clear();
        previous = platform::SetMessageBoxHandler(RecordMessage);
        owner = std::make_unique<FakeGridOwner>(4, 3);
        owner->resize(400, 300);
        grid = new CLVGridWnd(owner.get());
        ASSERT_TRUE(grid->CreateGrid(0, QRect(0, 0, 300, 200), owner.get(), 77));
        grid->ResetGrid(QRect(0, 0, 300, 200));
        owner->show();
        grid->SetCurrentCell(0, 0);
        grid->ExtendSelection(2, 1);
    }
    void TearDown() override { platform::SetMessageBoxHandler(previous); }

    std::vector<QString> CommittedTexts() const {
        std::vector<QString> texts;
        for (const auto& cell : owner->commits)
            texts.push_back(cell.text);
        return texts;
    }

    platform::MessageBoxHandler previous = nullptr;
    std::unique_ptr<FakeGridOwner> owner;
    CLVGridWnd* grid = nullptr;
};

TEST_F(GridClipboard, CopiesSelectedCellsAsTabSeparatedRows) {
    owner->texts[{0, 0}] = QString();
    CopyGridSelectionToClipboard(*grid, owner.get());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\t0:1\r\n1:0\t1:1\r\n2:0\t2:1\r\n"));
}

TEST_F(GridClipboard, PastesFieldsSplitAtCommasAndTabs) {
    PasteTextIntoGrid(QStringLiteral("a,b,ignored\r\nc\td\r\ne,f\r\nbeyond\r\n"), *grid, owner.get());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(CommittedTexts(), (std::vector<QString>{"a", "b,ignored", "c", "d", "e", "f"}));
    EXPECT_EQ(owner->texts[std::make_pair(1, 1)], QStringLiteral("d"));
}

TEST_F(GridClipboard, StopsAtTheFirstMissingOrRefusedValueKeepingEarlierCells) {
    const struct {
        const char* text;
        size_t commits;
        const char* message;
    } cases[] = {
        {"a,b\r\nc,d\r\n", 4, "ATTENZIONE! Numero di righe insufficienti."},
        {"a,b\r\nc\r\ne,f\r\n", 3, "ATTENZIONE! Numero di valori insufficiente alla riga 2.."},
        {"a,b\r\nc,d!\r\ne,f\r\n", 4, "ATTENZIONE! Errore di sintassi alla riga 2."},
    };
    for (const auto& c : cases) {
        owner->commits.clear();
        owner->texts.clear();
        Shown().clear();
        PasteTextIntoGrid(QString::fromLatin1(c.text), *grid, owner.get());
        EXPECT_EQ(owner->commits.size(), c.commits) << c.text;
        ASSERT_EQ(Shown().size(), 1u) << c.text;
        EXPECT_EQ(Shown()[0], c.message);
        EXPECT_EQ(owner->texts[std::make_pair(0, 1)], QStringLiteral("b")) << c.text;
    }
}

TEST(GridCell, TypedTextStoresTheElementOrReportsWhereItFailed) {
    CCADVarValue var;
    var.SetOwnValue(expression_test::VariableEntry(kVariabileReale, 1, 1, 3), u"r");
    LVCellInfo cell;
    cell.text = QStringLiteral("2.5");
    EXPECT_TRUE(SetValueFromText(cell, var, 2, 0));
    EXPECT_EQ(var.FormatValue(false, true), "0, 2.5, 0, ");
    cell.text = QStringLiteral("2.5x");
    EXPECT_FALSE(SetValueFromText(cell, var, 3, 0));
    EXPECT_EQ(cell.limit, 3);
    cell.text = QStringLiteral("  ");
    EXPECT_FALSE(SetValueFromText(cell, var, 3, 0));
    EXPECT_EQ(cell.limit, -1);
}

// A text cell keeps every character whatever its script, and one longer than the element holds
// (a paste: typing stops at the editor's limit) is refused at that length, not cut.
TEST(GridCell, ATextCellKeepsAnyScriptAndALongerTextIsRefusedWhole) {
    CCADVarValue var;
    var.SetOwnValue(expression_test::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"t");
    LVCellInfo cell;
    cell.text = QStringLiteral("ЖΩ東àé😀");
    ASSERT_TRUE(SetValueFromText(cell, var, 0, 0));
    EXPECT_EQ(var.FormatValueText(false, false), u"ЖΩ東àé😀");
    cell.text = QStringLiteral("ΩμέγαЖёлтый");
    EXPECT_FALSE(SetValueFromText(cell, var, 0, 0));
    EXPECT_EQ(cell.limit, 9);
    EXPECT_EQ(var.FormatValueText(false, false), u"ЖΩ東àé😀");
}

} // namespace

} // namespace grid_clipboard_test
