// The editors of the input and output blocks as a user meets them: OK takes the fields back and
// moves the variables' use counts, Cancel leaves the block as it was, refusals keep the dialog
// open on the control to correct, and the item lists are edited, reordered and tested.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/procedure/runtime_input_dialog.h"
#include "cad/procedure/tests/io_dialog_fixture.h"
#include "cad/shell/unit_records.h"
#include "platform/ui/ansi_text.h"

namespace io_block_editors_test {

namespace {

using dialogtest::MessageRecorder;
using dialogtest::TypeInto;
using modaltest::WhenModal;

// Drives the block dialogs through their real controls, then checks what reached the block and the
// variables' use counts. Each test makes a block, queues a script with WhenModal and only then
// calls Open, because Open does not return until the modal dialog has closed. In the scripts
// control 101 accepts and 1564 cancels. A refused 101 leaves the dialog running, so the script has
// to go on to a valid 101 or to 1564. A click that opens a second dialog needs that dialog's
// script queued first, inside the outer one.
class BlockEditors : public iotest::IODialogs {
  protected:
    // Runs the block's own editor on the fixture's tree; the tests read a result of 1 as accepted
    // and any other value as cancelled.
    int32_t Open(CCADPNode& block) { return block.Edit(nullptr, root, nullptr); }
    using IODialogs::Edit;
    // The cast gives null when the id is not a list widget, and the callers use the result
    // unchecked, so pass only ids of lists.
    static QListWidget* ListOf(CDialog& dialog, int id) {
        return qobject_cast<QListWidget*>(dialog.GetDlgItem(id));
    }
    // Drags row from onto row to with the mouse.
    static void DragRow(QListWidget* list, int from, int to) {
        // The events go to the viewport because it is the widget that receives an item view's
        // mouse input, and visualItemRect gives its rectangles in viewport coordinates.
        QWidget* viewport = list->viewport();
        // Both centres are taken before the press, while the rows are still in the order that from
        // and to refer to.
        const QPoint start = list->visualItemRect(list->item(from)).center();
        const QPoint end = list->visualItemRect(list->item(to)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // A short move near the pressed row comes before the jump, so the list sees the motion
        // begin there and then arrive over the target, where the button is released.
        QTest::mouseMove(viewport, start + QPoint(0, 3));
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }
    // Sets the variable alone; the prefix, the alignment and the kept values stay as a new item
    // has them.
    CCADPDlgItem Item(int32_t code) {
        CCADPDlgItem item;
        item.varCode = code;
        return item;
    }
};

TEST_F(BlockEditors, ShowValuesOkTakesTheFieldsAndMovesTheUseCount) {
    const int32_t a = IntVariable(u"A"), b = IntVariable(u"B");
    auto* block = Block<CCADPOutput>(kNodoOutput);
    block->varCode = a;
    block->text = "Valore";
    // Assigning varCode directly counts nothing, so the use of A is added by hand. Accepting B
    // must then take A from 1 to 0 and B from 0 to 1.
    block->UpdateVarCounters(*module, true);

    WhenModal<CProcEditOutputDlg>([&](CProcEditOutputDlg& dialog) {
        EXPECT_EQ(Combo(dialog, 1615)->currentText(), "A");
        EXPECT_EQ(Edit(dialog, 1613)->text(), "Valore");
        ChooseRow(dialog, 1615, "B");
        TypeInto(dialog, 1613, QStringLiteral("Lato"));
        TypeInto(dialog, 1614, QStringLiteral("nota"));
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    EXPECT_EQ(block->varCode, b);
    EXPECT_EQ(block->text, "Lato");
    EXPECT_EQ(block->comment, "nota");
    EXPECT_EQ(Uses(a), 0);
    EXPECT_EQ(Uses(b), 1);

    // The second round starts from the accepted state, with B at one use, and changes both the
    // variable and the text before cancelling.
    WhenModal<CProcEditOutputDlg>([&](CProcEditOutputDlg& dialog) {
        ChooseRow(dialog, 1615, "A");
        TypeInto(dialog, 1613, QStringLiteral("altro"));
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    EXPECT_EQ(block->varCode, b);
    EXPECT_EQ(block->text, "Lato");
    // Still exactly one use: a cancelled edit must neither release B nor count it a second time.
    EXPECT_EQ(Uses(b), 1);
}

TEST_F(BlockEditors, ShowValuesOkWithNoVariableSaysWhyAndPutsTheFocusOnTheCombo) {
    // With one variable on offer, the refusal comes from the missing choice and not from an empty
    // list.
    IntVariable(u"A");
    auto* block = Block<CCADPOutput>(kNodoOutput);
    WhenModal<CProcEditOutputDlg>([&](CProcEditOutputDlg& dialog) {
        // The choice is cleared through the widget, since ChooseRow can only move to an existing
        // row.
        Combo(dialog, 1615)->setCurrentIndex(-1);
        // The focus is parked on another control first, so finding it on the combo afterwards
        // proves that the refusal moved it.
        dialog.GetDlgItem(1613)->setFocus();
        MessageRecorder messages;
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts(),
                  std::vector<std::string>{"ATTENZIONE! Scegliere una variabile dall'elenco."});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1615));
        // The refusal left the dialog open, and Open returns only once the script closes it.
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    EXPECT_EQ(block->varCode, 0);
}

TEST_F(BlockEditors, AssignArrayRefusesAMissingTitleOrVariableAndListsOnlyArrays) {
    // S is the scalar that must not be offered; with W as the only array, the combo has to hold
    // exactly one row.
    IntVariable(u"S");
    const int32_t w = Variable(treetest::VariableEntry(kVariabileReale, 1, 1, 4), u"W");
    auto* block = Block<CCADPDlgArray>(kNodoDlgArray);

    WhenModal<CProcEditDlgArrayDlg>([&](CProcEditDlgArrayDlg& dialog) {
        EXPECT_EQ(Combo(dialog, 1618)->count(), 1);
        MessageRecorder messages;
        // Both the variable and the title are missing here, yet only the variable is reported: the
        // checks run in that order and stop at the first failure.
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts(),
                  std::vector<std::string>{"ATTENZIONE! Scegliere una variabile dall'elenco."});
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1618));
        ChooseRow(dialog, 1618, "W");
        Click(dialog, 101);
        // The recorder keeps the earlier refusal too, so the newest message is read from the end.
        EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Inserire il titolo della finestra.");
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1616));
        EXPECT_TRUE(dialog.isVisible());
        TypeInto(dialog, 1616, QStringLiteral("Carichi"));
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    EXPECT_EQ(block->varCode, w);
    EXPECT_EQ(block->title, "Carichi");
    // The block held no variable before, so accepting only adds a use and has none to release.
    EXPECT_EQ(Uses(w), 1);
}

TEST_F(BlockEditors, AssignVariablesAddsEditsAndRemovesRowsAndKeepsTheKeptValues) {
    const int32_t a = IntVariable(u"A", 3), b = IntVariable(u"B"), c = IntVariable(u"C");
    auto* block = Block<CCADPDialog>(kNodoDialog);
    block->title = "Dati";
    block->items = {Item(a), Item(c)};
    // Asking for slot 0 before the edit gives A's item a stored value, and the kept.count checked
    // at the end shows that it came through the dialog with its row.
    ASSERT_NE(block->items[0].GetStoredSlot(*module, 0), nullptr);
    // A and C each start with one use, which lets the final counts tell a kept row from a removed
    // one.
    block->UpdateVarCounters(*module, true);

    WhenModal<CProcEditDialogDlg>([&](CProcEditDialogDlg& dialog) {
        QListWidget* list = ListOf(dialog, 1640);
        EXPECT_EQ(Rows(list), (QStringList{"A", "C"}));
        // Nothing has been selected yet, so the buttons that work on a selected row must be
        // disabled.
        for (int id : {1480, 1481, 1479})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        // A new row goes before the selected one.
        list->setCurrentRow(1);
        EXPECT_TRUE(Enabled(dialog, 1480));
        // Queued before the click on 1480, because that click opens the item dialog and comes back
        // only after it has closed.
        WhenModal<CEditVarValidateDlg>([&](CEditVarValidateDlg& item) {
            EXPECT_EQ(Combo(item, 1641)->currentIndex(), -1);
            ChooseRow(item, 1641, "B");
            // 36 characters are typed, so the last four are lost when the prefix is stored.
            TypeInto(item, 1642, QStringLiteral("Base della sezione trasversale in cm"));
            ChooseRow(item, 1639, "Destra");
            Click(item, 101);
        });
        Click(dialog, 1480);
        EXPECT_EQ(Rows(list), (QStringList{"A", "B", "C"}));
        // Remove the last row; the selection stays on the last row.
        list->setCurrentRow(2);
        Click(dialog, 1479);
        EXPECT_EQ(Rows(list), (QStringList{"A", "B"}));
        // Row 2 no longer exists once C is gone, so the selection falls back to row 1, the new
        // last one.
        EXPECT_EQ(list->currentRow(), 1);
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    ASSERT_EQ(block->items.size(), 2u);
    EXPECT_EQ(block->items[0].kept.count, 1);
    EXPECT_EQ(block->items[1].varCode, b);
    EXPECT_EQ(block->items[1].prefix, "Base della sezione trasversale i"); // 32 characters at most
    // The alignment lies two bits up: Destra is 2, stored as 2 << 2 = 8, and the two lower bits
    // must be clear.
    EXPECT_EQ(block->items[1].alignBits, 2 << 2);
    // A kept its row and its single use, B gained one by being added, and C went from 1 to 0 with
    // its removed row.
    EXPECT_EQ(Uses(a), 1);
    EXPECT_EQ(Uses(b), 1);
    EXPECT_EQ(Uses(c), 0);
}

TEST_F(BlockEditors, AssignVariablesRefusesAnEmptyTitleOrListAndCancelChangesNothing) {
    const int32_t a = IntVariable(u"A");
    auto* block = Block<CCADPDialog>(kNodoDialog);
    // The list is filled but the title is not, so the first refusal can only be about the title.
    block->items = {Item(a)};
    MessageRecorder messages;

    WhenModal<CProcEditDialogDlg>([&](CProcEditDialogDlg& dialog) {
        Click(dialog, 101);
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1637));
        TypeInto(dialog, 1637, QStringLiteral("Dati"));
        // With the title now valid, removing the only row brings out the second check, and the
        // focus moves to a different control.
        ListOf(dialog, 1640)->setCurrentRow(0);
        Click(dialog, 1479);
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts(),
                  (std::vector<std::string>{"ATTENZIONE! Inserire il titolo della finestra.",
                                            "ATTENZIONE! Almeno una variabile deve essere presente nella lista."}));
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1478));
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    // The row was removed from the dialog's working list only; the block's own items are replaced
    // on acceptance, so a cancel still finds one here.
    ASSERT_EQ(block->items.size(), 1u);
    EXPECT_EQ(block->title, "");
}

TEST_F(BlockEditors, TheTestButtonAsksWithTheWorkingRowsAndKeepsTheAnswerInSlotZero) {
    const int32_t a = IntVariable(u"A", 3);
    auto* block = Block<CCADPDialog>(kNodoDialog);
    block->title = "Dati";
    block->items = {Item(a)};

    WhenModal<CProcEditDialogDlg>([&](CProcEditDialogDlg& dialog) {
        // The trial dialog is opened by the click on 1645, so its script has to be waiting before
        // that click.
        WhenModal<CProcDlgInput>([&](CProcDlgInput& input) {
            EXPECT_EQ(input.windowTitle(), "Dati");
            // The field starts from the variable's present value, 3, as this item has no earlier
            // answer.
            EXPECT_EQ(Edit(input, 1200)->text(), "3");
            TypeInto(input, 1200, QStringLiteral("8"));
            Click(input, 101);
        });
        Click(dialog, 1645);
        // The answer sits in the dialog's working rows until this acceptance carries them into the
        // block.
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    // A trial must not write to the variable: A stays 3 while the typed 8 goes to the item's slot.
    EXPECT_EQ(Int(a), 3);
    int32_t kept = 0;
    // The slot is raw bytes, so the four bytes of the integer are copied out instead of being read
    // through a cast pointer.
    std::memcpy(&kept, block->items[0].GetStoredSlot(*module, 0), 4);
    EXPECT_EQ(kept, 8);
}

TEST_F(BlockEditors, DraggingARowPutsItBeforeTheRowItIsDroppedOn) {
    const int32_t a = IntVariable(u"A"), b = IntVariable(u"B"), c = IntVariable(u"C");
    auto* block = Block<CCADPDialog>(kNodoDialog);
    block->title = "Dati";
    block->items = {Item(a), Item(b), Item(c)};

    WhenModal<CProcEditDialogDlg>([&](CProcEditDialogDlg& dialog) {
        QListWidget* list = ListOf(dialog, 1640);
        list->setCurrentRow(0);
        // Taking A out of row 0 shifts C from row 2 to row 1, so placing A before C puts it in row
        // 1, and the selection follows it there.
        DragRow(list, 0, 2);
        EXPECT_EQ(Rows(list), (QStringList{"B", "A", "C"}));
        EXPECT_EQ(list->currentRow(), 1);
        // Onto itself or onto the row just below: nothing moves.
        DragRow(list, 1, 1);
        // Going before the row just below means staying in place, so this drop must leave the
        // order alone.
        DragRow(list, 1, 2);
        EXPECT_EQ(Rows(list), (QStringList{"B", "A", "C"}));
        // From below: it takes the target's place.
        list->setCurrentRow(2);
        DragRow(list, 2, 0);
        EXPECT_EQ(Rows(list), (QStringList{"C", "B", "A"}));
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    // With three distinct rows, checking the two ends also fixes the middle one.
    EXPECT_EQ(block->items[0].varCode, c);
    EXPECT_EQ(block->items[2].varCode, a);
}

TEST_F(BlockEditors, TheFileDialogEnablesTheSeparatorsByLayoutAndShowsWidthsInTheFixedOne) {
    const int32_t p = IntVariable(u"P"), x = IntVariable(u"X");
    auto* block = Block<CCADPFile>(kNodoFile);

    WhenModal<CProcEditFileDlg>([&](CProcEditFileDlg& dialog) {
        // One row per file layout: decimal is the expected state of controls 1631 and 1677, field
        // that of 1630 and 1676.
        struct Layout {
            const char* format;
            bool decimal;
            bool field;
        } layouts[] = {{"Binario", false, false},
                       {"Testo sequenziale", true, false},
                       {"Testo non formattato (CSV)", true, true},
                       {"Testo formattato", true, false}};
        // The table's order matters: the loop ends on Testo formattato, and the item dialog opened
        // next relies on that layout to have its width field enabled.
        for (const Layout& layout : layouts) {
            ChooseRow(dialog, 1621, QString::fromUtf8(layout.format));
            EXPECT_EQ(Enabled(dialog, 1631), layout.decimal) << layout.format;
            EXPECT_EQ(Enabled(dialog, 1677), layout.decimal) << layout.format;
            EXPECT_EQ(Enabled(dialog, 1630), layout.field) << layout.format;
            EXPECT_EQ(Enabled(dialog, 1676), layout.field) << layout.format;
        }
        WhenModal<CProcEditVarFileDlg>([&](CProcEditVarFileDlg& item) {
            EXPECT_TRUE(Enabled(item, 1711));
            EXPECT_EQ(Edit(item, 1711)->text(), "8");
            ChooseRow(item, 1668, "X");
            Click(item, 101);
        });
        Click(dialog, 1626);
        EXPECT_EQ(Rows(ListOf(dialog, 1625)), (QStringList{"X (lunghezza=8)"}));
        // Changing the layout rewrites the texts of the rows already listed; the item stays and
        // only its width is no longer shown.
        ChooseRow(dialog, 1621, "Testo sequenziale");
        EXPECT_EQ(Rows(ListOf(dialog, 1625)), (QStringList{"X"}));

        MessageRecorder messages;
        Click(dialog, 101);
        // Checked before back() is called, which is undefined on an empty vector.
        ASSERT_FALSE(MessageRecorder::Texts().empty());
        EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Nome del file vuoto.");
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1478));
        TypeInto(dialog, 1619, QStringLiteral("dati.csv"));
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Scegliere una variabile dall'elenco.");
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1624));
        // X is already in the list of items, so choosing it as the pointer brings out the clash
        // check, the last of the three refusals.
        ChooseRow(dialog, 1624, "X");
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts().back(),
                  "ATTENZIONE! La variabile usata come puntatore non può essere inserita nella lista della "
                  "variabili da leggere/scrivere.");
        ChooseRow(dialog, 1624, "P");
        ChooseRow(dialog, 1620, "Scrittura");
        ChooseRow(dialog, 1623, "Testo Unicode");
        Click(dialog, 1669);
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    EXPECT_EQ(block->fileName, "dati.csv");
    EXPECT_EQ(block->direction, 1);
    // Format 1 is Testo sequenziale, the layout chosen last.
    EXPECT_EQ(block->format, 1);
    // Two separate flag bits are expected together, 1 | 2 = 3.
    EXPECT_EQ(block->options, 1 | (1 << 1));
    EXPECT_EQ(block->pointerVar, p);
    ASSERT_EQ(block->items.size(), 1u);
    EXPECT_EQ(block->items[0].varCode, x);
    // The pointer is counted as a use just like the listed item, although it is not in the list.
    EXPECT_EQ(Uses(p), 1);
    EXPECT_EQ(Uses(x), 1);

    WhenModal<CProcEditFileDlg>([&](CProcEditFileDlg& dialog) {
        EXPECT_FALSE(Enabled(dialog, 1667));
        ListOf(dialog, 1625)->setCurrentRow(0);
        Click(dialog, 1628);
        TypeInto(dialog, 1619, QStringLiteral("altro.csv"));
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    // The name typed in the second round was dropped by the cancel, and the list still has its one
    // item.
    EXPECT_EQ(block->fileName, "dati.csv");
    EXPECT_EQ(block->items.size(), 1u);
}

TEST_F(BlockEditors, OnlyAnExecutableFileMayRunWhileDrawing) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("calcola.sh"));
    const QString document = folder.filePath(QStringLiteral("RELAZIONE.EXE"));
    // Both files get the same contents, so the names and the execute permission are all that tells
    // them apart.
    for (const QString& path : {program, document}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // Only the script may be executed; the other file has an .EXE name without the permission, and
    // the name alone must not be enough.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* block = Block<CCADPExecute>(kNodoExecute);

    struct Case {
        QString name;
        bool program;
    } cases[] = {{program, true}, {document, false}};
    for (const Case& test : cases) {
        block->fileName = test.name.toStdString();
        // Cleared for each case, because the previous round stored its own flags in the same
        // block.
        block->runFlags = 0;
        WhenModal<CProcEditExecuteDlg>([&](CProcEditExecuteDlg& dialog) {
            auto* check = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1636));
            EXPECT_EQ(check->isEnabled(), test.program);
            // Flags of 0 show the box as checked, so bit 1 records that it has been unchecked.
            EXPECT_TRUE(check->isChecked());
            if (test.program) Click(dialog, 1636);
            Click(dialog, 1635);
            TypeInto(dialog, 1633, QStringLiteral("\"a b\" $(x)"));
            Click(dialog, 101);
        });
        EXPECT_EQ(Open(*block), 1);
        // Both cases click 1635, which sets bit 0. The script also unchecks 1636, which adds 2 and
        // gives 3, while the document stays at 1.
        EXPECT_EQ(block->runFlags, test.program ? 3 : 1) << test.name.toStdString();
        // Quotes and $(x) must be stored exactly as typed, with no expansion or escaping.
        EXPECT_EQ(block->commandLine, "\"a b\" $(x)");
    }

    MessageRecorder messages;
    WhenModal<CProcEditExecuteDlg>([&](CProcEditExecuteDlg& dialog) {
        Edit(dialog, 1631)->setFocus();
        // The name is emptied with real keys, so the dialog meets the change as an edit by the
        // user.
        Edit(dialog, 1631)->selectAll();
        QTest::keyClick(Edit(dialog, 1631), Qt::Key_Delete);
        Click(dialog, 101);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts().back(), "ATTENZIONE! Nome del file vuoto.");
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1632));
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    // The block still holds the path of the loop's last case, since the emptied field was never
    // accepted.
    EXPECT_EQ(block->fileName, document.toStdString());
}

TEST_F(BlockEditors, DrawControlShowsTheFieldsOfItsKind) {
    InitUnitSettings();
    auto* block = Block<CCADPDrawControl>(kNodoDrawControl);

    WhenModal<CProcEditDrawControlDlg>([&](CProcEditDrawControlDlg& dialog) {
        EXPECT_FALSE(Visible(dialog, 1650));
        EXPECT_FALSE(Visible(dialog, 1750));
        ChooseRow(dialog, 1649, "Pausa");
        EXPECT_TRUE(Visible(dialog, 1650));
        EXPECT_TRUE(Visible(dialog, 1661));
        EXPECT_FALSE(Visible(dialog, 1652));
        MessageRecorder messages;
        // Zero is the boundary value: the duration has to be greater than 0, so it is refused
        // while 500 passes.
        TypeInto(dialog, 1650, QStringLiteral("0"));
        Click(dialog, 101);
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{
                                                "ATTENZIONE! La durata della pausa deve essere maggiore di 0 millisecondi."});
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1650));
        TypeInto(dialog, 1650, QStringLiteral("500"));
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    EXPECT_EQ(block->controlKind, 2);
    EXPECT_EQ(block->controlValue, 500);

    WhenModal<CProcEditDrawControlDlg>([&](CProcEditDrawControlDlg& dialog) {
        // The dialog reopens on the stored pause, so this also checks that the pause fields are
        // hidden again when the kind changes.
        ChooseRow(dialog, 1649, "Cancella riquadro");
        EXPECT_FALSE(Visible(dialog, 1650));
        EXPECT_FALSE(Visible(dialog, 1661));
        EXPECT_TRUE(Visible(dialog, 1750));
        EXPECT_TRUE(Enabled(dialog, 1652));
        // Checking this box makes the four controls 1652 to 1655 irrelevant, so they go from
        // enabled to disabled.
        Click(dialog, 1750);
        for (int id : {1652, 1653, 1654, 1655})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        Click(dialog, 101);
    });
    EXPECT_EQ(Open(*block), 1);
    EXPECT_EQ(block->controlKind, 3);
    // controlValue is shared between the kinds: the 500 of the pause is replaced by 1 for the
    // checked box.
    EXPECT_EQ(block->controlValue, 1);

    WhenModal<CProcEditDrawControlDlg>([&](CProcEditDrawControlDlg& dialog) {
        ChooseRow(dialog, 1649, "Pausa");
        Click(dialog, 1564);
    });
    EXPECT_NE(Open(*block), 1);
    // Choosing Pausa changed only the dialog, so the block keeps kind 3 after the cancel.
    EXPECT_EQ(block->controlKind, 3);
}

} // namespace

} // namespace io_block_editors_test
