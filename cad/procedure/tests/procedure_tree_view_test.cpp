// The tree pane of a procedure window as the user sees it: the blocks as indented C or FORTRAN
// lines, the language and comments commands, disabled blocks in bold, selection by click with
// Ctrl and Shift, and expand state kept in the blocks.
#include "cad/procedure/procedure_tree_view.h"

#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/procedure/tests/procedure_dialog_fixture.h"
#include "platform/ui/profile.h"
#include "uilib/profile_cache.h"

namespace procedure_tree_view_test {

namespace {

using proceduredialogtest::ProcedureWindowWithSettings;
using Blocks = std::vector<CCADPNode*>;

// A procedure "Calcolo": I = 1; a DO over I holding an IF chain and an assignment; J = 2.
class TreeView : public ProcedureWindowWithSettings {
  protected:
    // The tree is built once the base has made the module, its root and the scripted frame. No
    // view is opened here, so a test can still change flags and comments that opening reads.
    void SetUp() override {
        ProcedureWindowWithSettings::SetUp();
        // A failed ASSERT in the base's SetUp leaves only that function, so without this check the
        // code would go on to build blocks on a fixture that is only half set up.
        if (HasFatalFailure()) return;
        platform::SetProfileKey("Pelkari", "Torvelimax");
        i = IntVariable(u"I");
        j = IntVariable(u"J");
        root->name = "Calcolo";
        first = Assign(*root, i, "1");
        loop = Do(*root, i, "1", "3");
        // The IF, ELSE IF and ELSE blocks are siblings in the loop's body, not nested in one
        // another. Only their order ties them into a chain, so body must be added after them.
        ifBlock = If(*loop, "I > 1");
        inner = Assign(*ifBlock, j, "I");
        elseIf = ElseIf(*loop, "I < 0");
        elseBlock = Else(*loop);
        body = Assign(*loop, j, "J + 1");
        last = Assign(*root, j, "2");
        // Expanded containers keep the whole tree visible after opening. The click helpers depend
        // on this, because an item inside a collapsed parent has no rectangle on screen to click.
        for (CCADPNode* container : {static_cast<CCADPNode*>(loop), static_cast<CCADPNode*>(ifBlock),
                                     static_cast<CCADPNode*>(elseIf), static_cast<CCADPNode*>(elseBlock),
                                     static_cast<CCADPNode*>(root)})
            container->flags |= kFlagNodoEspanso;
    }
    // The view goes first, because it holds plain pointers to the root and the frame that the base
    // then tears down. Emptying the cached sections keeps stored display flags from reaching the
    // next test.
    void TearDown() override {
        view.reset();
        LVProfileSections().RemoveAll();
        ProcedureWindowWithSettings::TearDown();
    }

    // Can be called again in one test to stand for a window opened later. The replaced view is
    // destroyed only after the new one is constructed, and hooks that a test set on it are gone.
    // Root, frame and highlighter must be in place before OnInitialUpdate fills the tree.
    void Open() {
        view = std::make_unique<CProcessView>();
        view->root = root;
        view->frame = frame.get();
        // Stores the marks as they are at the moment of the call, so a later change of flags does
        // not alter an entry already recorded.
        view->highlighter = [this] { highlights.push_back(Marked()); };
        view->resize(500, 400);
        view->OnInitialUpdate();
        view->show();
    }

    // The blocks whose selected flag is set, in tree order: what the highlight draws.
    Blocks Marked() const {
        Blocks marked;
        // A block is listed before its children, so the result follows the lines from top to
        // bottom whatever order the flags were set in.
        std::function<void(CCADPNode*)> walk = [&](CCADPNode* n) {
            if (n->flags & kFlagNodoSelezionato) marked.push_back(n);
            for (CCADPNode* child : n->children)
                walk(child);
        };
        walk(root);
        return marked;
    }

    // Every item's text, indented by its depth.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // The iterator also visits items in collapsed parents, so the result does not depend on
        // the expand state.
        for (QTreeWidgetItemIterator it(view.get()); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            // Two spaces stand for one level: the root has depth 0 and no indent, while the IF
            // inside the loop has depth 2 and gets four spaces.
            lines.push_back(std::string(2 * static_cast<size_t>(depth), ' ') + (*it)->text(0).toStdString());
        }
        return lines;
    }

    void Click(CCADPNode* block, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidgetItem* item = CProcessView::ItemOf(block);
        ASSERT_NE(item, nullptr);
        // The rectangle starts to the right of the indentation, so 30 pixels further in lands on
        // the block itself and not on its expand button. The block must be visible, or the
        // rectangle is empty.
        const QRect rect = view->visualItemRect(item);
        QTest::mouseClick(view->viewport(), button, modifiers, QPoint(rect.left() + 30, rect.center().y()));
    }
    void ClickButton(CCADPNode* block) {
        // Half an indentation to the left of the item's rectangle is the middle of the branch
        // column, where the expand button sits.
        const QRect rect = view->visualItemRect(CProcessView::ItemOf(block));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() - view->indentation() / 2, rect.center().y()));
    }

    // A null second argument carries the command out; passing a CCmdUI instead asks for its
    // enabled and checked state. A failed ASSERT leaves only this helper, so the test itself
    // continues.
    void Command(UINT id) { ASSERT_TRUE(view->OnCmdMsg(id, nullptr)); }
    Blocks Selection() const { return view->selection; }

    // Reads the item's highlight, which also covers blocks under a selected one. Selection() lists
    // just the chosen blocks, so the two can differ for the same block.
    bool Shown(CCADPNode* block) const { return CProcessView::ItemOf(block)->isSelected(); }
    bool Bold(CCADPNode* block) const { return CProcessView::ItemOf(block)->font(0).bold(); }

    std::unique_ptr<CProcessView> view;
    std::vector<Blocks> highlights;
    int32_t i = 0, j = 0;
    CCADPAssegnazione *first = nullptr, *inner = nullptr, *body = nullptr, *last = nullptr;
    CCADPBloccoDO* loop = nullptr;
    CCADPIfThen* ifBlock = nullptr;
    CCADPElseIfThen* elseIf = nullptr;
    CCADPElse* elseBlock = nullptr;
};

TEST_F(TreeView, ShowsTheBlocksAsIndentedLinesInCAndInFortran) {
    Open();
    // An end block is a child of the block it closes, so its line is indented like the body: the
    // IF stands at depth 2 and its closing line at depth 3.
    const std::vector<std::string> c = {
        "Calcolo",
        "  I = 1",
        "  for (I=1; I<=3; I=I+1) {",
        "    if (I > 1) {",
        "      J = I",
        "      } // end if",
        "    else if (I < 0) {",
        "      } // end else if",
        "    else",
        "      } // end else",
        "    J = J + 1",
        "    } // end for",
        "  J = 2",
        "  Fine processo",
    };
    EXPECT_EQ(Lines(), c);
    Command(kCmdLinguaggioFortran);
    const std::vector<std::string> fortran = {
        "Calcolo",
        "  I = 1",
        "  DO I=1,3,1",
        "    IF (I > 1)",
        "      J = I",
        "      ! END IF",
        "    ELSE IF (I < 0)",
        "      ! END ELSE IF",
        "    ELSE",
        "      ! END ELSE",
        "    J = J + 1",
        "    END DO",
        "  J = 2",
        "  Fine processo",
    };
    EXPECT_EQ(Lines(), fortran);
    EXPECT_EQ(ProcedureLanguage(), kLinguaggioFortran);
    CCmdUI fortranItem(kCmdLinguaggioFortran), cItem(kCmdLinguaggioC);
    // With a CCmdUI the command is not carried out, so asking about C here does not switch the
    // language back.
    view->OnCmdMsg(kCmdLinguaggioFortran, &fortranItem);
    view->OnCmdMsg(kCmdLinguaggioC, &cItem);
    EXPECT_EQ(fortranItem.m_nCheck, 1);
    EXPECT_EQ(cItem.m_nCheck, 0);
    Command(kCmdLinguaggioC);
    EXPECT_EQ(Lines(), c);
}

TEST_F(TreeView, ANarrowPaneShowsEveryTextWholeAndScrollsSideways) {
    Open();
    view->resize(60, 400);
    // Lets pending layout work finish, so that the column width and the scroll range are read for
    // the narrow pane.
    QApplication::processEvents();
    // The column is as wide as the widest block's line; nothing is cut to the pane's width.
    EXPECT_GE(view->columnWidth(0), static_cast<QAbstractItemView*>(view.get())->sizeHintForColumn(0));
    EXPECT_GT(view->columnWidth(0), view->viewport()->width());
    EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TreeView, CommentsCommandRewritesEveryLineAndIsKept) {
    first->comment = "avvio";
    loop->comment = "passi";
    ifBlock->comment = "test";
    Open();
    // The comments display is one more bit on top of the default flags: 15 + 16 = 31, the value
    // expected in the profile after the command.
    EXPECT_EQ(view->treeFlags, 15);
    Command(kCmdTreeCommenti);
    EXPECT_TRUE(ProcedureShowComments());
    EXPECT_EQ(LVGetProfileInt(QStringLiteral("ProcessWnd"), QStringLiteral("TreeFlag"), 0), 31);
    // The inner assignment has no comment, so its line must stay bare, without a marker or
    // trailing spaces.
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[1], "  I = 1         // avvio");
    EXPECT_EQ(lines[2], "  for (I=1; I<=3; I=I+1) {         // passi");
    EXPECT_EQ(lines[3], "    if (I > 1) {         // test");
    EXPECT_EQ(lines[4], "      J = I");
    Command(kCmdLinguaggioFortran);
    EXPECT_EQ(Lines()[2], "  DO I=1,3,1          ! passi");
    Command(kCmdTreeCommenti);
    EXPECT_FALSE(ProcedureShowComments());
    EXPECT_EQ(Lines()[2], "  DO I=1,3,1");

    // A window opened later takes the comments flag from the stored display flags.
    Command(kCmdTreeCommenti);
    // Clears only the program-wide flag, while the stored display flags still have the comments
    // bit. Opening must therefore turn comments on again. The language was not reset, so the
    // expected line has the FORTRAN marker.
    SetProcedureShowComments(false);
    Open();
    EXPECT_TRUE(ProcedureShowComments());
    EXPECT_EQ(Lines()[1], "  I = 1          ! avvio");
}

TEST_F(TreeView, DisabledBlocksShowBold) {
    body->flags |= kFlagNodoDisabilitato;
    Open();
    EXPECT_TRUE(Bold(body));
    EXPECT_FALSE(Bold(first));
    EXPECT_FALSE(Bold(loop));
    first->flags |= kFlagNodoDisabilitato;
    // Changing the flag does not touch the item; the refresh does. With false it is asked of this
    // block alone, while the call on the root below passes true to reach body, two levels down.
    first->RefreshItem(false);
    EXPECT_TRUE(Bold(first));
    body->flags &= ~kFlagNodoDisabilitato;
    root->RefreshItem(true);
    EXPECT_FALSE(Bold(body));
}

TEST_F(TreeView, OpensWithTheStoredSelectionOrTheEndBlock) {
    Open();
    EXPECT_EQ(Selection(), Blocks{root->children.back()});
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(root->children.back()));
    view.reset();
    // The flags are set in the order last, body, but the selection comes back in tree order, and
    // its first block becomes the current item. The end block selected by the first opening left
    // no flag, so it does not return.
    last->flags |= kFlagNodoSelezionato;
    body->flags |= kFlagNodoSelezionato;
    Open();
    EXPECT_EQ(Selection(), (Blocks{body, last}));
    EXPECT_TRUE(Shown(body));
    EXPECT_TRUE(Shown(last));
    EXPECT_FALSE(Shown(first));
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(body));
}

TEST_F(TreeView, PlainClickSelectsOneBlockAndItsWholeSubtree) {
    Open();
    Click(loop);
    EXPECT_EQ(Selection(), Blocks{loop});
    // Only the loop is in the selection list, yet its descendants are highlighted and flagged as
    // well, down to the end block.
    for (CCADPNode* n : {static_cast<CCADPNode*>(loop), static_cast<CCADPNode*>(inner),
                         static_cast<CCADPNode*>(body), loop->children.back()}) {
        EXPECT_TRUE(Shown(n));
        EXPECT_TRUE(n->flags & kFlagNodoSelezionato);
    }
    EXPECT_FALSE(Shown(first));
    EXPECT_FALSE(root->children.back()->flags & kFlagNodoSelezionato);
    EXPECT_EQ(view->anchorItem, CProcessView::ItemOf(loop));
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(loop));
    // The highlight is drawn with the old marks (taking it away; the end block chosen at opening
    // is not marked) and again with the new ones.
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(highlights[0], Blocks{});
    // One selected block gives ten marks, since the flag is set on the whole subtree, the end
    // blocks included.
    EXPECT_EQ(highlights[1], (Blocks{loop, ifBlock, inner, ifBlock->children.back(), elseIf,
                                     elseIf->children.back(), elseBlock, elseBlock->children.back(), body,
                                     loop->children.back()}));

    Click(first);
    // Replacing the selection must also clear the flags and highlight that the loop had passed
    // down to its subtree.
    EXPECT_EQ(Selection(), Blocks{first});
    EXPECT_FALSE(Shown(inner));
    EXPECT_FALSE(loop->flags & kFlagNodoSelezionato);
}

TEST_F(TreeView, ClickOnAnIfTakesItsElseIfAndElse) {
    Open();
    Click(ifBlock);
    // ELSE IF and ELSE are not in the IF's subtree, so they join as selected blocks of their own.
    // The assignment after the chain shares the same parent but stays out.
    EXPECT_EQ(Selection(), (Blocks{ifBlock, elseIf, elseBlock}));
    for (CCADPNode* n : {static_cast<CCADPNode*>(inner), elseIf->children.back(), elseBlock->children.back()})
        EXPECT_TRUE(Shown(n));
    EXPECT_FALSE(Shown(body));
}

TEST_F(TreeView, ShiftClickSelectsTheSiblingsFromTheAnchor) {
    Open();
    Click(first);
    Click(last, Qt::ShiftModifier);
    // The loop lies between the two clicked blocks and is taken as one entry; its children are not
    // listed separately.
    EXPECT_EQ(Selection(), (Blocks{first, loop, last}));
    // Backward from the anchor the blocks come in reverse order.
    Click(body);
    // This plain click makes last the anchor. The Shift click after it extends the range without
    // moving the anchor, so the list runs from last up to first.
    Click(last);
    Click(first, Qt::ShiftModifier);
    EXPECT_EQ(Selection(), (Blocks{last, loop, first}));
    EXPECT_EQ(view->anchorItem, CProcessView::ItemOf(last));
    // In another body Shift counts as not pressed.
    Click(body, Qt::ShiftModifier);
    // The anchor is in the procedure's own body and this block is in the loop's, so there is no
    // row of siblings to span. The click selects one block and moves the anchor.
    EXPECT_EQ(Selection(), Blocks{body});
    EXPECT_EQ(view->anchorItem, CProcessView::ItemOf(body));
}

TEST_F(TreeView, CtrlClickAddsOrRemovesBlocks) {
    Open();
    Click(first);
    Click(last, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (Blocks{first, last}));
    EXPECT_TRUE(Shown(first));
    EXPECT_TRUE(Shown(last));
    // A plain click on a selected block keeps the selection, so that it can be dragged.
    highlights.clear();
    // The recorded highlights were cleared just before, so an empty list afterwards shows that
    // this click redrew nothing.
    Click(first);
    EXPECT_EQ(Selection(), (Blocks{first, last}));
    EXPECT_TRUE(highlights.empty());
    Click(last, Qt::ControlModifier);
    EXPECT_EQ(Selection(), Blocks{first});
    EXPECT_FALSE(Shown(last));
    // In another body Ctrl counts as not pressed.
    Click(body, Qt::ControlModifier);
    // The selected block belongs to the procedure's body and this one to the loop's. The old
    // selection is replaced, so a selection built with Ctrl stays within one parent.
    EXPECT_EQ(Selection(), Blocks{body});
}

TEST_F(TreeView, CtrlClickUnderASelectedBlockRemovesThatBlock) {
    Open();
    Click(body);
    // Selects the loop from code and not by a click, which highlights the IF inside it without
    // putting it in the selection list.
    view->OnAppNotify(kNotifySelezionaNodo, reinterpret_cast<intptr_t>(loop));
    EXPECT_EQ(Selection(), Blocks{loop});
    // The IF is not in the list itself, but its parent is. Ctrl takes the parent out, and as that
    // was the only entry, nothing stays selected.
    Click(ifBlock, Qt::ControlModifier);
    EXPECT_TRUE(view->selection.empty());
    EXPECT_FALSE(Shown(loop));
    EXPECT_FALSE(Shown(ifBlock));
}

TEST_F(TreeView, RightClickSelectsWithoutModifiersAndOpensTheMenu) {
    std::vector<QPoint> menus;
    Open();
    // Set after Open, because a hook belongs to the view that Open creates.
    view->contextMenu = [&menus](const QPoint& at) { menus.push_back(at); };
    Click(first);
    // With the left button Ctrl would give first and last; with the right button it is ignored and
    // only last remains.
    Click(last, Qt::ControlModifier, Qt::RightButton);
    EXPECT_EQ(Selection(), Blocks{last});
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(TreeView, HighlightIsSkippedWhileDebugging) {
    Open();
    // The view reads the state through its frame pointer, so changing it on the open window takes
    // effect at the next click.
    frame->debugState = kDebugStep;
    Click(first);
    EXPECT_EQ(Selection(), Blocks{first});
    // The list needs no clearing beforehand, since opening records no highlight. The selection
    // itself still changed; only its drawing was skipped.
    EXPECT_TRUE(highlights.empty());
    EXPECT_EQ(view->OnAppNotify(kNotifyPuoInserireDisegno, 0), 0);
    frame->debugState = kDebugInattivo;
}

TEST_F(TreeView, AnswersTheWindowsSelectionRequests) {
    Open();
    Click(first);
    Click(last, Qt::ControlModifier);
    EXPECT_EQ(view->OnAppNotify(kNotifyPrimoSelezionato, 0), reinterpret_cast<intptr_t>(first));
    // The answer is bit 7 of the first selected block's insert mask: a mask of 0x80 gives 1 and
    // 0x7F gives 0.
    EXPECT_EQ(view->OnAppNotify(kNotifyPuoInserireDisegno, 0), (first->GetInsertMask() >> 7) & 1);
    // This notice carries the block's number, unlike the select notice, which carries a pointer.
    // The block stays in the tree here and only leaves the selection.
    view->OnAppNotify(kNotifyNodoRimosso, first->number);
    EXPECT_EQ(Selection(), Blocks{last});
    // Emptying must clear three things together: the list, the items' highlight and the blocks'
    // selected flags. The requests below then answer 0, which as a pointer means no block.
    view->OnAppNotify(kNotifySvuotaSelezione, 0);
    EXPECT_TRUE(view->selection.empty());
    EXPECT_FALSE(Shown(last));
    EXPECT_FALSE(last->flags & kFlagNodoSelezionato);
    EXPECT_EQ(view->OnAppNotify(kNotifyPrimoSelezionato, 0), 0);
    EXPECT_EQ(view->OnAppNotify(kNotifyPuoInserireDisegno, 0), 0);
}

TEST_F(TreeView, ExpandAndCollapseAreKeptInTheBlocks) {
    // Cleared before opening, because the items take their expand state from the blocks when the
    // view is filled.
    elseBlock->flags &= ~kFlagNodoEspanso;
    Open();
    EXPECT_TRUE(CProcessView::ItemOf(loop)->isExpanded());
    EXPECT_TRUE(CProcessView::ItemOf(ifBlock)->isExpanded());
    EXPECT_FALSE(CProcessView::ItemOf(elseBlock)->isExpanded());
    // Collapsing changes the flag of this block alone. The IF inside keeps its own, so it is still
    // open when the loop is expanded again.
    ClickButton(loop);
    EXPECT_FALSE(CProcessView::ItemOf(loop)->isExpanded());
    EXPECT_FALSE(loop->flags & kFlagNodoEspanso);
    EXPECT_TRUE(ifBlock->flags & kFlagNodoEspanso);
    // A click on the button does not select: the end block chosen at opening is still the
    // selection.
    EXPECT_TRUE(Selection() == Blocks{root->children.back()});
    // A block added to a collapsed body leaves it collapsed.
    CCADPAssegnazione* added = Assign(*loop, j, "3");
    // The view is already open, so adding a block to the tree must create its item at once,
    // without a new Open.
    ASSERT_NE(CProcessView::ItemOf(added), nullptr);
    EXPECT_EQ(CProcessView::ItemOf(added)->parent(), CProcessView::ItemOf(loop));
    EXPECT_FALSE(CProcessView::ItemOf(loop)->isExpanded());
    ClickButton(loop);
    EXPECT_TRUE(loop->flags & kFlagNodoEspanso);
    // Possible only now that the loop is open again, since the ELSE had no visible button while
    // its parent was collapsed.
    ClickButton(elseBlock);
    EXPECT_TRUE(elseBlock->flags & kFlagNodoEspanso);
    // The keyboard's collapse is kept too.
    view->setCurrentItem(CProcessView::ItemOf(ifBlock), 0, QItemSelectionModel::NoUpdate);
    // NoUpdate moved the caret without touching the selection; Left then collapses the expanded
    // item under the caret.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_FALSE(ifBlock->flags & kFlagNodoEspanso);
}

TEST_F(TreeView, DisplayTogglesAreStoredAndLinesAtRootFollowTheLines) {
    Open();
    Command(kCmdTreeLinee);
    // Hiding the lines takes the bit worth 2 out of the default flags: 15 - 2 = 13.
    EXPECT_EQ(view->treeFlags, 13);
    CCmdUI atRoot(kCmdTreeLineeRadice);
    view->OnCmdMsg(kCmdTreeLineeRadice, &atRoot);
    // The item is greyed but still checked: its own bit is kept while the lines are off, and only
    // its effect on the root is suspended.
    EXPECT_FALSE(atRoot.m_bEnabled);
    EXPECT_EQ(atRoot.m_nCheck, 1);
    EXPECT_FALSE(view->rootIsDecorated());
    Command(kCmdTreeImmagini);
    EXPECT_TRUE(CProcessView::ItemOf(first)->icon(0).isNull());
    // Hiding the images takes away the bit worth 8: 13 - 8 = 5. The flags are stored as soon as
    // the command runs.
    EXPECT_EQ(LVGetProfileInt(QStringLiteral("ProcessWnd"), QStringLiteral("TreeFlag"), 0), 5);
    Command(kCmdTreeImmagini);
    EXPECT_FALSE(CProcessView::ItemOf(first)->icon(0).isNull());
    // Without buttons a click beside a block does not close it.
    Command(kCmdTreePulsanti);
    ClickButton(loop);
    EXPECT_TRUE(CProcessView::ItemOf(loop)->isExpanded());
    EXPECT_TRUE(loop->flags & kFlagNodoEspanso);
}

TEST_F(TreeView, DoubleClickSelectsTheBlockAndAsksForItsProperties) {
    int asked = 0;
    Open();
    view->properties = [this, &asked] {
        // Checked inside the hook to prove the order: the double-clicked block is already selected
        // when its properties are asked for.
        EXPECT_EQ(Selection(), Blocks{last});
        ++asked;
    };
    Click(first);
    const QRect rect = view->visualItemRect(CProcessView::ItemOf(last));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 30, rect.center().y()));
    EXPECT_EQ(asked, 1);
    // Aims just above the pane's bottom edge, below the last line. With no block there, the hook
    // is not called and the selection stays.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, view->viewport()->height() - 2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Selection(), Blocks{last});
}

TEST_F(TreeView, DrawingBlockHintNamesTheVariablesOfItsObject) {
    // A circle whose first and third parameters are driven by I and J.
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoCerchio);
    // The code equals the position at which the object is inserted below, one past the present
    // count.
    o.codice = module->oggetti.count + 1;
    o.numParametri = 3;
    // Three entries belong to one parameter, and the first holds its variable: i at index 0 drives
    // parameter 1, j at index 6 drives parameter 3 (6 / 3 = 2, counted from 0). Parameter 2 has a
    // zero and so adds no name.
    const int32_t entries[9] = {i, 0, 0, 0, 0, 0, j, 0, 0};
    std::memcpy(o.parametri, entries, sizeof entries);
    DescrittoreOggetto d{};
    uint8_t* bytes = nullptr;
    Allocate(bytes, 64);
    ComprimiOggetto(o, d, bytes);
    BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, bytes);
    Deallocate(bytes);
    // Taken before the object is terminated, so that the Drawing blocks below do not read from it
    // afterwards.
    const int32_t circle = o.codice;
    TerminateOggetto(o);

    auto* driven = Make<CCADPDisegno>(*root, kNodoDisegno);
    driven->objectCode = circle;
    auto* gone = Make<CCADPDisegno>(*root, kNodoDisegno);
    // The circle was added last, so a code 50 higher belongs to no object in the module and the
    // hint must be empty.
    gone->objectCode = circle + 50;
    auto* empty = Make<CCADPDisegno>(*root, kNodoDisegno);
    Show();
    Open();
    // Names follow the order of the parameters, with a line break between them and none at the
    // end.
    EXPECT_EQ(view->DrawingBlockHint(driven), QStringLiteral("I\r\nJ"));
    EXPECT_TRUE(view->DrawingBlockHint(gone).isEmpty());
    EXPECT_TRUE(view->DrawingBlockHint(empty).isEmpty());
    EXPECT_TRUE(view->DrawingBlockHint(first).isEmpty());
}

TEST_F(TreeView, KeyboardMovesSelectTheBlockUnderTheCaret) {
    Open();
    Click(first);
    QTest::keyClick(view.get(), Qt::Key_Down);
    // The caret moves to the next visible line, and the selection follows it just as a plain click
    // would, dropping the old block.
    EXPECT_EQ(Selection(), Blocks{loop});
    EXPECT_TRUE(Shown(loop));
    EXPECT_FALSE(Shown(first));
}

} // namespace

} // namespace procedure_tree_view_test
