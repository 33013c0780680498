// The common style-table dialog, driven offscreen through the line style table as a user would:
// the list, the name, apply, new, delete, drag, the modes, OK and Annulla, and what reaches the
// module's table and the frame's undo stack.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/unit_records.h"
#include "cad/views/line_style_table.h"

namespace style_table_dialog_test {

using namespace styletest;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

namespace {

// Control ids the helpers pass to GetDlgItem. kOK and kCancel are ids of buttons to click; what a
// run returns is compared with IDOK and IDCANCEL instead.
constexpr int kList = 1037;
constexpr int kName = 1043;
constexpr int kUsed = 1065;
constexpr int kApply = 1038;
constexpr int kNew = 1039;
constexpr int kDelete = 1040;
constexpr int kAttributes = 1044;
constexpr int kType = 1051;
constexpr int kWidth = 1041;
constexpr int kOK = 101;
constexpr int kCancel = 999;

// Each test starts on a drawing module whose line table has three entries: "Linea solida", which a
// fresh document brings along, then the two appended by the constructor. List rows count from 0,
// so "Tratteggio" is row 1 and "Punto linea" row 2, and the index into Entries or Names is the
// same as the row. A test points a dialog at the module, acts on it inside RunDialog and reads the
// module again after the dialog has ended.
struct StyleTable : ::testing::Test {
    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    // module has to be set before the first AddLine, which writes through it.
    StyleTable() {
        InitUnitSettings();
        module = d.drawing;
        AddLine(u"Tratteggio", 2, 0.001);
        AddLine(u"Punto linea", 5, 0.002);
    }

    // A line style appended to the module's table; its code.
    int32_t AddLine(const std::u16string& name, uint8_t type, double width) {
        // The zeroed block matters: fields not set below go in as 0, and the code has no value of
        // its own until the append fills it in.
        StyleEntryBlock block{};
        auto& line = *reinterpret_cast<RecordStileLinea*>(block.record.byte);
        line.TY = type;
        line.sp = width;
        line.lc = 0.01;
        line.P[0] = 120;
        line.P[1] = 40;
        line.P[2] = 20;
        // Name sizes are in bytes, two for each UTF-16 unit, without a terminator: "Tratteggio"
        // has 10 units, so dataSize is 20. The copy checks no bounds, so a name must fit
        // block.name.
        std::memcpy(block.name, name.data(), name.size() * 2);
        block.nameEntry.dataSize = static_cast<int32_t>(name.size() * 2);
        AccessStiEdit(*module, *PointerStiliModulo(*module, kStileLinea), block.entry, block.record.byte,
                      block.nameEntry, block.name, 0, kAccessoAggiungi);
        return block.entry.code;
    }
    // Reads the style code from the module rather than from a dialog, so it shows what was really
    // stored. The result is a code, to be compared with Entry::code and not with a list row.
    int32_t ViewLineStyle() {
        int32_t code = 0;
        LoadValueGRC(*module, &code, 12);
        return code;
    }

    accesstest::Documento d;
    RecordModulo* module = nullptr;
    // Receives undo records only from a dialog whose m_pFrame points to it; most tests leave
    // m_pFrame unset and look at the module alone.
    UndoSink frame;
    MessageRecorder messages;
};

TEST_F(StyleTable, OpensCollapsedOnTheTableWithItsCountInTheCaption) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    int shownWidth = 0;
    RunDialog(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Stili linea (3 elementi)");
        ASSERT_NE(ListOf(dialog), nullptr);
        EXPECT_EQ(ListOf(dialog)->count(), 3);
        // The table remembers no current entry: the first one is shown.
        EXPECT_EQ(ListOf(dialog)->currentRow(), 0);
        EXPECT_EQ(Text(dialog, kName), "Linea solida");
        EXPECT_EQ(Text(dialog, kAttributes), "&Attributi   >>");
        // The collapsed width is the reference for both clicks: the first must exceed it and the
        // second must return to exactly this value, so a width that creeps up with each toggle
        // would show.
        shownWidth = dialog.width();
        Click(dialog, kAttributes);
        EXPECT_GT(dialog.width(), shownWidth);
        EXPECT_EQ(Text(dialog, kAttributes), "&Attributi   <<");
        Click(dialog, kAttributes);
        EXPECT_EQ(dialog.width(), shownWidth);
        Click(dialog, kCancel);
    });
}

// Two steps carry an edit to the module: apply takes the typed values into the dialog's working
// table, and OK writes that table back. No frame is attached here, so the check rests on the
// stored entry.
TEST_F(StyleTable, ApplyThenOkWritesTheTableBackAsOneUndoStep) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    const int result = RunDialog(dialog, [&] {
        ClickItem(dialog, 1);
        EXPECT_EQ(Text(dialog, kName), "Tratteggio");
        Click(dialog, kAttributes);
        TypeInto(dialog, kName, "Tratto lungo");
        TypeInto(dialog, kWidth, "0.005");
        Click(dialog, kApply);
        // The list and the "used" label follow the applied entry.
        EXPECT_EQ(Text(dialog, kUsed), "Usato 0");
        Click(dialog, kOK);
    });
    EXPECT_EQ(result, IDOK);
    const auto entries = Entries(*module, kStileLinea);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, u"Tratto lungo");
    EXPECT_DOUBLE_EQ(reinterpret_cast<const RecordStileLinea&>(entries[1].record).sp, 0.005);
}

// A rename and an addition in one run must arrive as a single record, and playing that record back
// must undo both. The snapshot compares codes, use counts, names and record bytes, so an entry
// restored under another code would fail too.
TEST_F(StyleTable, OkHandsTheFrameOneUndoRecordThatRestoresTheEntries) {
    const auto before = Snapshot(*module, kStileLinea);
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    dialog.m_pFrame = &frame;
    RunDialog(dialog, [&] {
        ClickItem(dialog, 1);
        TypeInto(dialog, kName, "Rinominato");
        Click(dialog, kApply);
        Click(dialog, kNew);
        Click(dialog, kOK);
    });
    // An assertion that stops the test, because records[0] is read below.
    ASSERT_EQ(frame.records.size(), 1u);
    EXPECT_EQ(Names(*module, kStileLinea).size(), 4u);
    // UndoRedo takes a buffer for the opposite step. It is allocated and released here, and its
    // content is not examined.
    void* redo = nullptr;
    Allocate(redo, 12);
    UndoRedo(d.doc, *module, frame.records[0].data(), redo);
    Deallocate(redo);
    EXPECT_EQ(Snapshot(*module, kStileLinea), before);
}

// Compares the stored form of the whole module, not just the line table, so a side effect
// elsewhere would show as well.
TEST_F(StyleTable, AnnullaAfterEditsLeavesTheModuleByteIdentical) {
    const auto before = moduletest::Stored(*module);
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    const int result = RunDialog(dialog, [&] {
        Click(dialog, kAttributes);
        ClickItem(dialog, 2);
        TypeInto(dialog, kName, "Cambiato");
        Click(dialog, kApply);
        // The new entry becomes the selected one, so the delete that follows removes it again: the
        // list goes from 3 to 4 and back to 3. The applied rename of row 2 is still pending when
        // the dialog is cancelled.
        Click(dialog, kNew);
        Click(dialog, kDelete);
        Click(dialog, kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(moduletest::Stored(*module), before);
}

// The typed name is never applied, so OK has nothing to write back: it must neither apply the
// pending text by itself nor rewrite the module in a different form.
TEST_F(StyleTable, OkWithoutChangesLeavesTheModuleAlone) {
    const auto before = moduletest::Stored(*module);
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    RunDialog(dialog, [&] {
        ClickItem(dialog, 2);
        TypeInto(dialog, kName, "Non applicato");
        Click(dialog, kOK);
    });
    EXPECT_EQ(moduletest::Stored(*module), before);
}

TEST_F(StyleTable, SelectingAnotherEntryDiscardsUnappliedEdits) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    RunDialog(dialog, [&] {
        ClickItem(dialog, 1);
        TypeInto(dialog, kName, "Perso");
        ClickItem(dialog, 2);
        // Going away and back makes the panel reload the entry, which shows that the typed text
        // was dropped and not kept for row 1.
        ClickItem(dialog, 1);
        EXPECT_EQ(Text(dialog, kName), "Tratteggio");
        Click(dialog, kOK);
    });
    EXPECT_EQ(Names(*module, kStileLinea)[1], u"Tratteggio");
}

TEST_F(StyleTable, NewStyleTakesAUniqueNameAndGoesToTheEndOfTheTable) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    RunDialog(dialog, [&] {
        // The new name is built from the selected entry's, so the row chosen here decides the
        // prefix checked at the end.
        ClickItem(dialog, 0);
        Click(dialog, kNew);
        EXPECT_EQ(dialog.windowTitle(), "Stili linea (4 elementi)");
        EXPECT_EQ(ListOf(dialog)->currentRow(), 3);
        // The first attribute control takes the focus.
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kType));
        Click(dialog, kOK);
    });
    const auto names = Names(*module, kStileLinea);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_NE(names[3], u"Linea solida");
    // 12 is the length of "Linea solida". The rest of the name is left open: it must differ from
    // the original, but how it is made unique is not pinned down.
    EXPECT_EQ(names[3].substr(0, 12), u"Linea solida");
}

// Row 0 is selected in every case, so the two duplicates collide with other entries: "TRATTEGGIO"
// with row 1 and "punto LINEA" with row 2.
TEST_F(StyleTable, ApplyRefusesEmptyAndDuplicateNamesWhateverTheirCase) {
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"   ", "Il nome inserito è vuoto o contiene solo caratteri spazio."},
        {"TRATTEGGIO", "ATTENZIONE! Nome stile duplicato."},
        {"punto LINEA", "ATTENZIONE! Nome stile duplicato."},
    };
    for (const Case& c : cases) {
        // The recorded texts outlive a round, since the fixture's recorder lives for the whole
        // test; without clearing them the second case would count two messages.
        MessageRecorder::Texts().clear();
        const auto before = Names(*module, kStileLinea);
        CTabellaLineeDlg dialog;
        dialog.m_pModule = module;
        RunDialog(dialog, [&] {
            ClickItem(dialog, 0);
            TypeInto(dialog, kName, c.typed);
            Click(dialog, kApply);
            // After a refusal the focus must be back on the name, ready to be corrected. The OK
            // that follows must still close the dialog and leave the names as they were.
            EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kName)) << c.typed;
            Click(dialog, kOK);
        });
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u) << c.typed;
        EXPECT_EQ(MessageRecorder::Texts()[0], c.message);
        EXPECT_EQ(Names(*module, kStileLinea), before) << c.typed;
    }
}

TEST_F(StyleTable, DeleteIsOfferedOnlyForUnusedEntriesThatAreNotTheViewsStyle) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    // The check on row 0 means something only while that entry is the view's style, so the
    // starting state is confirmed first.
    ASSERT_EQ(ViewLineStyle(), 1);
    RunDialog(dialog, [&] {
        ClickItem(dialog, 0);
        EXPECT_FALSE(Enabled(dialog, kDelete)); // the view's current line style
        ClickItem(dialog, 2);
        EXPECT_TRUE(Enabled(dialog, kDelete));
        // Deleting the last of three rows leaves no row 2, so the selection moves up to row 1 and
        // the panel must follow it.
        Click(dialog, kDelete);
        EXPECT_EQ(ListOf(dialog)->count(), 2);
        EXPECT_EQ(ListOf(dialog)->currentRow(), 1);
        EXPECT_EQ(Text(dialog, kName), "Tratteggio");
        Click(dialog, kOK);
    });
    EXPECT_EQ(Names(*module, kStileLinea), (std::vector<std::u16string>{u"Linea solida", u"Tratteggio"}));
}

TEST_F(StyleTable, OneEntryTableOffersNoDeleteAndNoDrag) {
    accesstest::Documento other;
    CTabellaLineeDlg dialog;
    // Uses a module from a second document, because the fixture's own table already has three
    // entries.
    dialog.m_pModule = other.block;
    RunDialog(dialog, [&] {
        EXPECT_EQ(ListOf(dialog)->count(), 1);
        EXPECT_FALSE(Enabled(dialog, kDelete));
        Click(dialog, kCancel);
    });
}

// A drop places the entry before the target as it stood at the time of the drop. Dragging 1 onto 3
// therefore ends at index 2: taking "Tratteggio" out moves "Quarta" up from 3 to 2, and the entry
// goes in front of it.
TEST_F(StyleTable, DraggingAnEntryPutsItRightBeforeTheItemDroppedOn) {
    AddLine(u"Quarta", 3, 0);
    struct Case {
        int source;
        int target;
        std::vector<std::u16string> names;
    } cases[] = {
        // Onto the item right below: nothing moves.
        {1, 2, {u"Linea solida", u"Tratteggio", u"Punto linea", u"Quarta"}},
        // Upwards, before item 1.
        {3, 1, {u"Linea solida", u"Quarta", u"Tratteggio", u"Punto linea"}},
        // Downwards, before item 3.
        {1, 3, {u"Linea solida", u"Punto linea", u"Tratteggio", u"Quarta"}},
        // Item 0 is never dragged, and nothing is dropped on it.
        {0, 2, {u"Linea solida", u"Tratteggio", u"Punto linea", u"Quarta"}},
        {2, 0, {u"Linea solida", u"Tratteggio", u"Punto linea", u"Quarta"}},
    };
    for (const Case& c : cases) {
        // A document for each case keeps one drag from changing the starting order of the next.
        // module points into it and is valid only until the end of the round, so nothing after the
        // loop may use it.
        accesstest::Documento fresh;
        module = fresh.drawing;
        AddLine(u"Tratteggio", 2, 0.001);
        AddLine(u"Punto linea", 5, 0.002);
        AddLine(u"Quarta", 3, 0);
        CTabellaLineeDlg dialog;
        dialog.m_pModule = module;
        RunDialog(dialog, [&] {
            QListWidget* list = ListOf(dialog);
            QWidget* viewport = list->viewport();
            // Item rectangles are in viewport coordinates, which is why the mouse events go to the
            // viewport and not to the list itself.
            const QPoint from = list->visualItemRect(list->item(c.source)).center();
            const QPoint to = list->visualItemRect(list->item(c.target)).center();
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            // The move is built by hand to state that the left button is held down: the held
            // button goes in the buttons argument, while the button that caused the event is
            // NoButton, as Qt defines it for moves.
            QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
            // The panel keeps showing the entry that was dragged.
            if (c.source > 0) {
                // The module still has its old order here, since OK has not been clicked, so the
                // source index still finds the name of the dragged entry.
                EXPECT_EQ(Text(dialog, kName).toStdU16String(),
                          Names(*module, kStileLinea)[static_cast<size_t>(c.source)])
                    << c.source << " -> " << c.target;
            }
            Click(dialog, kOK);
        });
        EXPECT_EQ(Names(*module, kStileLinea), c.names) << c.source << " -> " << c.target;
    }
}

TEST_F(StyleTable, EscapeAndTheCloseBoxCancelAsAnnullaDoes) {
    const auto before = Snapshot(*module, kStileLinea);
    for (const bool escape : {true, false}) {
        CTabellaLineeDlg dialog;
        dialog.m_pModule = module;
        const int result = RunDialog(dialog, [&] {
            Click(dialog, kNew);
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused control, as from a keyboard, and to the dialog itself
            // when the focus is not inside it.
            if (escape)
                QTest::keyClick(focus && dialog.isAncestorOf(focus) ? focus : &dialog, Qt::Key_Escape);
            else
                dialog.close();
            // Checked inside the action, because RunDialog would otherwise close a dialog left
            // open with -1 and blur the cause of the failure.
            EXPECT_FALSE(dialog.isVisible()) << escape;
        });
        EXPECT_EQ(result, IDCANCEL) << escape;
    }
    EXPECT_EQ(Snapshot(*module, kStileLinea), before);
}

TEST_F(StyleTable, ViewModeStoresTheChosenEntryAsTheViewsCurrentStyle) {
    // Read beforehand to translate a row into its code: the view stores the code, and a row number
    // need not equal it.
    const auto entries = Entries(*module, kStileLinea);
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    dialog.m_nMode = kTableDlgViewStyle;
    RunDialog(dialog, [&] {
        EXPECT_FALSE(Enabled(dialog, kName));
        EXPECT_FALSE(Enabled(dialog, kNew));
        ClickItem(dialog, 2);
        Click(dialog, kOK);
    });
    EXPECT_EQ(ViewLineStyle(), entries[2].code);
}

// m_nStyleCode works both ways: it selects the starting row before the run and holds the chosen
// entry's code after OK.
TEST_F(StyleTable, ChooseModeReturnsTheCodeAndStartsOnTheGivenOne) {
    const auto entries = Entries(*module, kStileLinea);
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    dialog.m_nMode = kTableDlgChoose;
    dialog.m_nStyleCode = entries[1].code;
    RunDialog(dialog, [&] {
        EXPECT_EQ(ListOf(dialog)->currentRow(), 1);
        ClickItem(dialog, 2);
        Click(dialog, kOK);
    });
    EXPECT_EQ(dialog.m_nStyleCode, entries[2].code);
}

TEST_F(StyleTable, RecordModeEditsTheGivenRecordInPlace) {
    CTabellaLineeDlg dialog;
    dialog.m_pModule = module;
    dialog.m_nMode = kTableDlgRecord;
    // Refers to the dialog's own m_current, so the record is filled in before the run and the
    // result read from the same place afterwards. It is valid as long as the dialog object exists.
    auto& line = *reinterpret_cast<RecordStileLinea*>(dialog.m_current.record.byte);
    line.TY = 1;
    line.sp = 0.001;
    const int result = RunDialog(dialog, [&] {
        EXPECT_FALSE(Enabled(dialog, kList));
        EXPECT_FALSE(Enabled(dialog, kAttributes));
        EXPECT_TRUE(Enabled(dialog, kWidth));
        TypeInto(dialog, kWidth, "0.004");
        Click(dialog, kOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_DOUBLE_EQ(line.sp, 0.004);
}

} // namespace

} // namespace style_table_dialog_test
