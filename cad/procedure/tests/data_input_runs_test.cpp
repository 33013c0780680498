// Data-input runs of the input blocks with their real dialogs: the answers go into the variables
// and are kept for the runs that follow; Cancel changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/procedure/runtime_input_dialog.h"
#include "cad/procedure/tests/io_dialog_fixture.h"
#include "cad/procedure/var_array_dialog.h"
#include "cad/views/cad_messages.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace data_input_runs_test {

namespace {

using modaltest::WhenModal;

class DataInputRuns : public iotest::IODialogs {};

// A procedure window's frame as the blocks reach it: a window that records its notifications.
class RecordingFrame : public CWnd, public treetest::ScriptedFrame {
  public:
    explicit RecordingFrame(RecordModulo& module) : ScriptedFrame(module) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CAD_NOTIFY) notifications.push_back(static_cast<int32_t>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int32_t> notifications;
};

TEST_F(DataInputRuns, ADataInputRunAsksAndLaterRunsReuseTheAnswers) {
    const int32_t a = IntVariable(u"A", 5);
    auto* block = Block<CCADPDialog>(kNodoDialog);
    block->title = "Dati";
    block->items.resize(1);
    block->items[0].varCode = a;

    QString shown;
    WhenModal<CProcDlgInput>([&](CProcDlgInput& dialog) {
        shown = Edit(dialog, 1200)->text();
        dialogtest::TypeInto(dialog, 1200, QStringLiteral("42"));
        Click(dialog, 101);
    });
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(Int(a), 42);

    SetInt(a, 0);
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Int(a), 42);

    // Cancel keeps the variable and the kept answer.
    WhenModal<CProcDlgInput>([&](CProcDlgInput& dialog) {
        shown = Edit(dialog, 1200)->text();
        dialogtest::TypeInto(dialog, 1200, QStringLiteral("9"));
        Click(dialog, 1564);
    });
    SetInt(a, 1);
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(shown, "42");
    EXPECT_EQ(Int(a), 1);
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ(Int(a), 42);
}

TEST_F(DataInputRuns, ConfirmedAnswersMarkTheDocumentChangedThroughTheFrame) {
    const int32_t a = IntVariable(u"A", 5);
    RecordingFrame window(*module);
    auto* block = Block<CCADPDialog>(kNodoDialog);
    block->items.resize(1);
    block->items[0].varCode = a;
    block->frame = &window;

    WhenModal<CProcDlgInput>([&](CProcDlgInput& dialog) { Click(dialog, 1564); });
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_TRUE(window.notifications.empty());
    WhenModal<CProcDlgInput>([&](CProcDlgInput& dialog) { Click(dialog, 101); });
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(window.notifications, std::vector<int32_t>{4});
}

TEST_F(DataInputRuns, AnAssignArrayBlockEditsTheArrayInItsDialog) {
    std::vector<uint8_t> bytes(12);
    const int32_t values[3] = {1, 2, 3};
    std::memcpy(bytes.data(), values, 12);
    const int32_t w = Variable(treetest::VariableEntry(kVariabileIntera, 1, 1, 3), u"W", bytes);
    auto* block = Block<CCADPDlgArray>(kNodoDlgArray);
    block->varCode = w;
    block->title = "Carichi";

    QString caption;
    WhenModal<CCADVarEditArray>([&](CCADVarEditArray& dialog) {
        caption = dialog.windowTitle();
        CLVGridWnd& grid = *dialog.Grid();
        grid.SetCurrentCell(1, 0);
        ASSERT_TRUE(grid.StartEdit());
        grid.m_editor->clear();
        QTest::keyClicks(grid.m_editor, QStringLiteral("20"));
        dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(caption, "Carichi");
    EXPECT_EQ(Int(w, 1), 20);

    SetInt(w, 0);
    EXPECT_EQ(Run(kRunDisegna), 0);
    EXPECT_EQ((std::vector<int32_t>{Int(w, 0), Int(w, 1), Int(w, 2)}), (std::vector<int32_t>{1, 20, 3}));

    WhenModal<CCADVarEditArray>([&](CCADVarEditArray& dialog) { dialog.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    SetInt(w, 7);
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(Int(w, 0), 7);
}

// A procedure asking for texts at run time: the dialog's field and the array dialog's cells keep
// every character typed, whatever its script, into the variables; a field typed past its
// variable's length says so.
TEST_F(DataInputRuns, TextAnswersKeepEveryCharacterTypedWhateverItsScript) {
    const int32_t t = Variable(treetest::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"T");
    const int32_t v = Variable(treetest::VariableEntry(kVariabileTesto, 1, 1, 2, 0, 0, 10), u"V");
    auto* ask = Block<CCADPDialog>(kNodoDialog);
    ask->items.resize(1);
    ask->items[0].varCode = t;
    auto* array = Block<CCADPDlgArray>(kNodoDlgArray);
    array->varCode = v;
    const auto text = [this](int32_t code, int32_t element) {
        const auto* units = reinterpret_cast<const char16_t*>(Value(code) + 2 * 10 * element);
        return QString::fromUtf16(units, static_cast<qsizetype>(std::u16string_view(units).size()));
    };

    dialogtest::MessageRecorder messages;
    QString shown;
    WhenModal<CProcDlgInput>([&](CProcDlgInput& dialog) {
        Edit(dialog, 1200)->selectAll();
        dialogtest::TypeText(Edit(dialog, 1200), QStringLiteral("ЖΩ東àéΩμέγαЖ"));
        Click(dialog, 101);
    });
    WhenModal<CCADVarEditArray>([&](CCADVarEditArray& dialog) {
        CLVGridWnd& grid = *dialog.Grid();
        grid.SetCurrentCell(1, 0);
        ASSERT_TRUE(grid.StartEdit());
        grid.m_editor->clear();
        dialogtest::TypeText(grid.m_editor, QStringLiteral("Жёлтый 東"));
        QTest::keyClick(grid.m_editor, Qt::Key_Return);
        LVCellInfo cell;
        cell.row = 1;
        dialog.Wnd()->SendMessage(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&cell));
        shown = cell.text;
        dialog.Wnd()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(Run(kRunInputDati), 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 9 caratteri."});
    EXPECT_EQ(text(t, 0), QStringLiteral("ЖΩ東àéΩμέγ"));
    EXPECT_EQ(shown, QStringLiteral("Жёлтый 東"));
    EXPECT_EQ(text(v, 1), QStringLiteral("Жёлтый 東"));
}

} // namespace

} // namespace data_input_runs_test
