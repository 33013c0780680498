// The editing commands of the procedure tree pane as a user drives them: inserts placed by the
// IF chain rules, the caret after an insert, deleting with the question about descendants,
// properties, enabling and disabling, drag and drop with move and copy, and every edit undone and
// redone from the module's undo stack back to the tree it started from.
#include "cad/procedure/procedure_tree_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/module_frame.h"
#include "cad/app/procedure_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/undo.h"
#include "cad/procedure/tests/procedure_dialog_fixture.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/tree_edits.h"
#include "cad/services/procedure_tree_notices.h"
#include "cad/shell/undo_files.h"
#include "cad/views/cad_messages.h"
#include "platform/core/message_box.h"
#include "platform/ui/beep.h"
#include "platform/ui/splitter.h"
#include "platform/ui/wnd.h"
#include "uilib/profile_cache.h"

namespace procedure_tree_edit_test {

namespace {

using proceduredialogtest::ProcedureWindowWithSettings;
using proceduredialogtest::Text;
using Blocks = std::vector<CCADPNode*>;

// ---- the block dialogs and message boxes, answered as the test says -----------------------------

struct EditCall {
    int32_t kind;
    // The parent handed to the editor: the future parent for an insert, null when the dialog opens
    // for the properties of a block already in the tree.
    CCADPNode* parent;
    // The frame's stopNode sampled while the dialog is open, because the tests also expect it to
    // be null again once the command has ended.
    CCADPNode* stopNode;
};
// 1 is the answer that counts as OK. The cancel tests set 2, and FakeEditor returns whatever
// stands here to the command that opened the dialog.
int32_t g_editAnswer = 1;
std::vector<EditCall> g_edits;

// A block dialog: OK gives the block the comment "modificato", as a user's change would.
int32_t FakeEditor(CCADPNode& node, ProcedureDrawView*, CCADPNode*, CCADPNode* parent) {
    // Recorded before the answer is looked at, so a cancelled dialog counts as opened too. A block
    // without a frame is recorded with a null stopNode.
    g_edits.push_back({node.GetKind(), parent, node.frame ? node.frame->stopNode : nullptr});
    // Blocks other than assignments come back from OK unchanged, so what a test finds in them was
    // put there by the insert command and not by the dialog.
    if (g_editAnswer == 1)
        if (auto* assignment = dynamic_cast<CCADPAssegnazione*>(&node)) assignment->comment = "modificato";
    return g_editAnswer;
}

int32_t g_messageAnswer = platform::kMessageOk;
std::vector<std::string> g_messages;

// Keeps the text of each request and answers at once without opening a box. An empty g_messages at
// the end of a step therefore shows that no question or warning was raised through this handler.
int32_t AnswerMessage(const platform::MessageBoxRequest& request) {
    g_messages.emplace_back(request.text);
    return g_messageAnswer;
}

// ---- the procedure window around the tree pane --------------------------------------------------

// The window the pane sits in, doing what the procedure window does for the pane and for the
// engine: it answers the questions about the module, moves or copies blocks for a drop (each move
// or copy one undo step), replays tree edits for Undo and Redo, and takes drawing blocks out of
// the tree and back with their objects.
class StandInFrame : public CWnd, public TreeEditHost {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_CAD_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
        // Logged before the switch, so that notices which get no real answer here, such as the
        // redraw and modified notices, can still be counted by the tests.
        notices.push_back(static_cast<int32_t>(wParam));
        switch (wParam) {
        case kNotifyRecordModulo:
            return reinterpret_cast<LRESULT>(module);
        case kNotifyCodiceModulo:
            return module->codice;
        case kNotifyTipoModulo:
            // Read on each request, so a test can change the module's kind while the pane is open
            // and see the commands follow.
            return kind;
        case kNotifyProprietaOggetto:
            objectProperties.push_back(static_cast<int32_t>(lParam));
            return 1;
        case kNotifySpostaCopiaNodi:
            // lParam carries the address of the sender's record. For a copy the answer travels
            // back through it, because MoveCopy overwrites the list of nodes the record points to.
            MoveCopy(*reinterpret_cast<NodeMoveRecord*>(lParam));
            return 1;
        default:
            return 0;
        }
    }
    int Count(int32_t code) const {
        return static_cast<int>(std::count(notices.begin(), notices.end(), code));
    }

    // TreeEditHost
    RecordModulo* Module() override { return module; }
    // Runs while the block still exists: the pane is told its number first, then the frame link
    // drops what it holds on the block. Calling it after the delete would read freed memory.
    void NodeLeaving(CCADPNode& node) override {
        view->OnAppNotify(kNotifyNodoRimosso, node.number);
        ForgetRemovedNode(*link, node);
    }

    // Fills the place record of a deleted object: word 2 holds the object code on entry, and words
    // 8 to 11 receive the parent's number, the block's number, its index and its flags.
    // RestoreNode reads the same words, so the two must change together. If no block draws the
    // object, the record stays untouched.
    void RememberNode(PosizioneDisegno& where) {
        CCADPNode* block = nullptr;
        if (root->FindDrawingNode(where.parole[2], block) != 1) return;
        where.parole[8] = block->parent->number;
        where.parole[9] = block->number;
        where.parole[10] = block->GetIndexInParent();
        where.parole[11] = block->flags;
    }
    // Takes the drawing block out when its object goes. The order matters: NodeLeaving needs the
    // block whole, then it is detached so that the parent no longer lists it, and only then
    // deleted. An object without a block in the tree is ignored.
    void ObjectDeleted(int32_t code) {
        CCADPNode* block = nullptr;
        if (root->FindDrawingNode(code, block) != 1) return;
        NodeLeaving(*block);
        block->RemoveFromParent();
        delete block;
    }
    // Rebuilds the drawing block from the words RememberNode stored. The parent is looked up by
    // number, not by pointer, since it may itself have been recreated by an undo step; if it is
    // not in the tree, nothing is restored.
    void RestoreNode(const PosizioneDisegno& where) {
        CCADPNode* parent = nullptr;
        if (root->FindByNumber(where.parole[8], parent) != 1) return;
        auto block = CreateNode(kNodoDisegno, false);
        static_cast<CCADPDisegno*>(block.get())->objectCode = where.parole[2];
        // The old number is put back instead of keeping a new one, because blocks are found again
        // by number and the tests compare the stored tree byte for byte.
        block->number = where.parole[9];
        block->flags = where.parole[11];
        block->frame = link;
        // release() hands the block over to the tree. The index is the one noted at deletion, so
        // it fits only when the siblings stand as they did then.
        parent->InsertChild(where.parole[10], block.release());
    }

    RecordModulo* module = nullptr;
    CCADPProcesso* root = nullptr;
    CCADUndo* store = nullptr;
    CProcessView* view = nullptr;
    ProcessFrameLink* link = nullptr;
    int32_t kind = kModuloProcedura;
    std::vector<int32_t> notices;
    std::vector<int32_t> objectProperties;
    int moves = 0;

  private:
    // Carries out a drop. The target arrives as parent number and child index, and the blocks go
    // in front of that child. The writer gathers the whole change, so that three blocks dragged
    // together come back with one Undo.
    void MoveCopy(NodeMoveRecord& record) {
        ++moves;
        CCADPNode* parent = nullptr;
        // A failed ASSERT leaves only this function; WindowProc would still answer 1 to the pane
        // while the test is marked as failed.
        ASSERT_EQ(root->FindByNumber(record.target.parentNumber, parent), 1);
        CCADPNode* target = parent->children.at(static_cast<size_t>(record.target.index));
        TreeEditWriter writer;
        if (record.copy != 0) {
            // The originals lose their highlight because the copies become the selection. Blocks
            // without a row in the tree widget are skipped.
            for (CCADPNode* n : *record.nodes)
                if (n->treeItem) CProcessView::ItemOf(n)->setSelected(false);
            const CCADPNodeArray copies = CopyNodesBefore(*record.nodes, target, writer, module);
            // The sender's list now names the copies, which is how the pane learns of the blocks
            // that were created here.
            record.nodes->assign(copies.begin(), copies.end());
        } else {
            MoveNodesBefore(*record.nodes, target, writer);
        }
        // Pushed after the edit, when the writer holds the finished record. The tag is the only
        // thing that tells a copy from a move in the tests' look at the stack.
        store->GetModuleUndo(module->codice, kind)
            .Push(record.copy != 0 ? kTagDuplicazioneNodi : kTagSpostamentoNodi, writer.Finish().data());
    }
};

StandInFrame* g_window = nullptr;

// The engine's notices reach the stand-in as they reach the procedure window.
ProcedureTreeNotices StandInNotices() {
    ProcedureTreeNotices notices;
    notices.replayTreeUndo = [](RecordModulo&, const uint8_t* record, void*& result) {
        // The window is passed along as the TreeEditHost of the replay, which gives the replay the
        // module and a NodeLeaving call for blocks that go.
        return ReplayTreeUndoRecord(*g_window->root, record, result, g_window);
    };
    notices.rememberObjectNode = [](RecordModulo&, PosizioneDisegno& where) {
        g_window->RememberNode(where);
    };
    notices.restoreObjectNode = [](RecordModulo&, PosizioneDisegno& where) { g_window->RestoreNode(where); };
    notices.objectDeleted = [](RecordModulo&, int32_t code) { g_window->ObjectDeleted(code); };
    return notices;
}

// Fixture with one known tree. The root holds a1, a2, a3, ifBlock, elseIf1, elseIf2 and loop at
// indexes 0 to 6 and its end block at 7; ifBlock and loop hold one assignment and an end block
// each. The indexes and sizes in the tests are counted from this layout, so a change to it shifts
// them.
class TreeEdit : public ProcedureWindowWithSettings {
  protected:
    void SetUp() override {
        ProcedureWindowWithSettings::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before its members are used.
        if (HasFatalFailure()) return;
        store = std::make_unique<CCADUndo>(dir.path().toStdString() + "/");
        for (int32_t kind : {kNodoAssegnazione, kNodoDO, kNodoBreakDO, kNodoCycleDO, kNodoIf, kNodoElseIf,
                             kNodoElse, kNodoSelettore, kNodoCase, kNodoOutput, kNodoDialog, kNodoDlgArray,
                             kNodoFile, kNodoExecute, kNodoDrawControl, kNodoStampa})
            SetBlockEditor(kind, &FakeEditor);
        // These answers and logs are globals that outlive a test; without the reset one test would
        // see the dialogs and messages of another.
        g_editAnswer = 1;
        g_edits.clear();
        g_messageAnswer = platform::kMessageOk;
        g_messages.clear();
        previousHandler = platform::SetMessageBoxHandler(&AnswerMessage);

        i = IntVariable(u"I");
        j = IntVariable(u"J");
        root->name = "Calcolo";
        a1 = Assign(*root, i, "1");
        a2 = Assign(*root, j, "2");
        a3 = Assign(*root, i, "3");
        ifBlock = If(*root, "I > 1");
        inner = Assign(*ifBlock, j, "I");
        elseIf1 = ElseIf(*root, "I < 0");
        elseIf2 = ElseIf(*root, "I < 5");
        loop = Do(*root, i, "1", "3");
        body = Assign(*loop, j, "J + 1");
        // Rows under a collapsed parent have no visible rectangle, and the tests click by
        // rectangle, so the containers are marked as expanded before the pane builds its items.
        for (CCADPNode* container : {static_cast<CCADPNode*>(root), static_cast<CCADPNode*>(ifBlock),
                                     static_cast<CCADPNode*>(elseIf1), static_cast<CCADPNode*>(elseIf2),
                                     static_cast<CCADPNode*>(loop)})
            container->flags |= kFlagNodoEspanso;
        Show();

        window = std::make_unique<StandInFrame>();
        window->module = module;
        window->root = root;
        window->store = store.get();
        window->resize(500, 500);
        // The pane sits in a splitter, as in the procedure window.
        auto* splitter = new CSplitterWnd(Qt::Horizontal, window.get());
        splitter->setGeometry(0, 0, 500, 500);
        view = new CProcessView;
        splitter->AddPane(view, 500);
        // Root, frame, undo store and document are all in place before OnInitialUpdate, the call
        // that starts the pane working on them.
        view->root = root;
        view->frame = frame.get();
        view->undoStore = store.get();
        view->document = document;
        view->OnInitialUpdate();
        window->view = view;
        window->link = frame.get();
        // Set before the notices are installed on the next line, since their callbacks dereference
        // it.
        g_window = window.get();
        previousNotices = SetProcedureTreeNotices(StandInNotices());
        window->show();
        // Clicks are aimed at row positions, so the test waits until the window is really on
        // screen and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // Undoes SetUp from the outside in: first the callbacks that use g_window, then the
        // pointer, then the window, and the undo store last, because the pane inside the window
        // keeps a raw pointer to it.
        SetProcedureTreeNotices(previousNotices);
        g_window = nullptr;
        window.reset();
        store.reset();
        platform::SetMessageBoxHandler(previousHandler);
        // Of the kinds given FakeEditor in SetUp, assignment, DO, IF, ELSE IF, selector and CASE
        // are missing from this list; they are left to InstallControlFlowEditors below. A kind
        // added in SetUp needs a place in one of the two.
        for (int32_t kind : {kNodoBreakDO, kNodoCycleDO, kNodoElse, kNodoOutput, kNodoDialog, kNodoDlgArray,
                             kNodoFile, kNodoExecute, kNodoDrawControl, kNodoStampa})
            SetBlockEditor(kind, nullptr);
        InstallControlFlowEditors();
        // Empties the cached profile sections, so that settings read or written in this test do
        // not carry over to the next one.
        LVProfileSections().RemoveAll();
        ProcedureWindowWithSettings::TearDown();
    }

    // ---- what the user does ----

    QPoint At(const CCADPNode* block) const {
        // The point is in viewport coordinates and holds only for the present scroll position and
        // layout, so the helpers work it out anew for each event. The block needs a visible row.
        const QRect rect = view->visualItemRect(CProcessView::ItemOf(block));
        return {rect.left() + 30, rect.center().y()};
    }
    void Click(const CCADPNode* block, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, At(block));
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Follows Qt's rules for mouse events: a move has no causing button but still reports the
        // left one as held, and a release names the left button but reports none as held. A move
        // without a held button would not look like a drag.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Presses on the block, moves over target (with the modifiers of the move) and lets go there
    // (with the modifiers of the button-up).
    void Drag(const CCADPNode* from, const CCADPNode* target,
              Qt::KeyboardModifiers duringMove = Qt::NoModifier,
              Qt::KeyboardModifiers atRelease = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, At(from));
        // The first short move gets the drag started before the pointer reaches the target. Its 8
        // pixels lie past the threshold, since 6 are already enough in the test of refused drops.
        Mouse(QEvent::MouseMove, At(from) + QPoint(0, 8), duringMove);
        Mouse(QEvent::MouseMove, At(target), duringMove);
        // The modifiers are passed separately from those of the move, because the button-up alone
        // decides between copy and move.
        Mouse(QEvent::MouseButtonRelease, At(target), atRelease);
    }
    // A null second argument makes OnCmdMsg run the command; a CCmdUI makes it report the state
    // instead. The assertion checks that the pane handles the id, which it must do even when it
    // refuses to act, as it does under the debugger.
    void Command(UINT id) { ASSERT_TRUE(view->OnCmdMsg(id, nullptr)); }
    bool Enabled(UINT id) {
        CCmdUI item(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &item));
        return item.m_bEnabled != FALSE;
    }
    void Insert(UINT id) {
        // A disabled command stops the helper here, so an insert is never forced past the state a
        // user would see.
        ASSERT_TRUE(Enabled(id)) << id;
        Command(id);
    }

    // ---- what the user sees ----

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (QTreeWidgetItemIterator it(view); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            lines.push_back(std::string(2 * static_cast<size_t>(depth), ' ') + (*it)->text(0).toStdString());
        }
        return lines;
    }
    // The tree's stored form without the selection marks, which follow the clicks of a test.
    std::vector<uint8_t> Stored() const {
        // Each block's full flags are kept, the selection bit is cleared in the live tree, the
        // tree is saved and the flags are put back. Other flags, such as expanded and disabled,
        // stay in the result, so a comparison covers them together with numbers and order.
        std::vector<std::pair<CCADPNode*, int32_t>> kept;
        std::function<void(CCADPNode*)> unmark = [&](CCADPNode* n) {
            kept.emplace_back(n, n->flags);
            n->flags &= ~kFlagNodoSelezionato;
            for (CCADPNode* child : n->children)
                unmark(child);
        };
        unmark(root);
        std::vector<uint8_t> stored = SaveTreeBlock(*root);
        for (const auto& [n, flags] : kept)
            n->flags = flags;
        return stored;
    }
    // Returns a copy, so a result held by a test does not change when the pane's selection does.
    Blocks Selection() const { return view->selection; }
    // Looked up with the kind the window reports now. The same pair of module code and kind is
    // used by MoveCopy when it pushes, so both reach the same stacks.
    CCADUndoMD& Stacks() { return store->GetModuleUndo(module->codice, window->kind); }
    int32_t UndoTag() {
        int32_t tag = 0;
        // A negative answer from PeekTag means there is nothing to undo. It is turned into 0,
        // which the tests read as "no edit was recorded".
        return Stacks().m_undo.PeekTag(tag) < 0 ? 0 : tag;
    }
    // A circle of the module with its drawing block at the end of parent.
    CCADPDisegno* AddCircle(CCADPNode& parent) {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoCerchio);
        // The object is inserted first, because its code is what ties the drawing block to it; the
        // block copies that code before the temporary object is released.
        AccessMDOgg(*document, *module, o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        auto* block = Make<CCADPDisegno>(parent, kNodoDisegno);
        block->objectCode = o.codice;
        block->frame = frame.get();
        TerminateOggetto(o);
        return block;
    }
    bool HasObject(int32_t code) const { return BoxElementFind(module->oggetti, code) != 0; }
    // The kind of the record on top of the undo stack (objects, group or tree edits).
    int32_t UndoKind() {
        int32_t tag = 0, length = 0;
        // The tests call Undo after this look at the record, so it has to leave the step available
        // to them.
        const platform::FileHandle file = Stacks().m_undo.PopRecord(tag, length);
        int32_t head[2] = {0, 0};
        int64_t got = 0;
        if (file == platform::kInvalidFile || !platform::FileReadAll(file, head, sizeof head, got)) return 0;
        // The record begins with two 32-bit words and the second is its kind. An empty stack or a
        // failed read gives 0 above.
        return head[1];
    }

    // The module's Undo and Redo commands: one step through the engine, after which the module
    // window empties the pane's selection.
    bool Undo() {
        const bool done = Stacks().Undo(*document, *module);
        // The replay may have removed or recreated blocks, so the pointers in the pane's selection
        // can no longer be relied on and are dropped. The step's own result is returned, not that
        // of the notice.
        view->OnAppNotify(kNotifySvuotaSelezione, 0);
        return done;
    }
    bool Redo() {
        const bool done = Stacks().Redo(*document, *module);
        view->OnAppNotify(kNotifySvuotaSelezione, 0);
        return done;
    }

    std::unique_ptr<CCADUndo> store;
    std::unique_ptr<StandInFrame> window;
    // Handed to the splitter inside the window and not deleted by the fixture; it must not be used
    // after window.reset().
    CProcessView* view = nullptr;
    platform::MessageBoxHandler previousHandler = nullptr;
    ProcedureTreeNotices previousNotices;
    int32_t i = 0, j = 0;
    CCADPAssegnazione *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *inner = nullptr, *body = nullptr;
    CCADPIfThen* ifBlock = nullptr;
    CCADPElseIfThen *elseIf1 = nullptr, *elseIf2 = nullptr;
    CCADPBloccoDO* loop = nullptr;
};

// Relies on the end block being the last child of a container. It needs at least one child, since
// back() on an empty vector is undefined.
CCADPNode* End(CCADPNode* container) {
    return container->children.back();
}

// ---- insert -------------------------------------------------------------------------------------

TEST_F(TreeEdit, ElseAndElseIfTakeTheirPlacesInTheIfChain) {
    // At the IF's end block: ELSE IF goes right after the IF, ELSE after the last ELSE IF.
    Click(End(ifBlock));
    Insert(kCmdInserisciPrimo + 5);
    // The new ELSE IF takes index 4 directly behind the IF at 3, which moves elseIf1 to 5, elseIf2
    // to 6 and the loop to 7.
    ASSERT_EQ(root->children[4]->GetKind(), kNodoElseIf);
    CCADPNode* added = root->children[4];
    EXPECT_EQ(root->children[3], ifBlock);
    EXPECT_EQ(root->children[5], elseIf1);
    Click(End(ifBlock));
    Insert(kCmdInserisciPrimo + 6);
    // The ELSE skips the whole chain: elseIf2 is at 6 by now, so it lands at 7 and pushes the loop
    // to 8.
    ASSERT_EQ(root->children[7]->GetKind(), kNodoElse);
    CCADPNode* elseBlock = root->children[7];
    EXPECT_EQ(root->children[6], elseIf2);
    EXPECT_EQ(root->children[8], loop);
    // With the ELSE there, the IF's end block offers no second ELSE.
    Click(End(ifBlock));
    EXPECT_FALSE(Enabled(kCmdInserisciPrimo + 6));
    // At an ELSE, ELSE IF goes before it.
    Click(elseBlock);
    Insert(kCmdInserisciPrimo + 5);
    // Inserting in front of the ELSE gives the new block its index 7 and moves the ELSE to 8, so
    // the ELSE remains the last link of the chain.
    EXPECT_EQ(root->children[7]->GetKind(), kNodoElseIf);
    EXPECT_EQ(root->children[8], elseBlock);
    EXPECT_EQ(UndoTag(), 3057);
    // The dialogs opened with the parent the block goes under.
    ASSERT_EQ(g_edits.size(), 3u);
    // The parent is the root although the caret stood inside the IF, on its end block: a chain
    // block becomes a sibling of the IF, not a child.
    EXPECT_EQ(g_edits[0].parent, root);
    EXPECT_EQ(g_edits[1].parent, root);
    QTreeWidgetItem* top = view->topLevelItem(0);
    // The rows must match the children one for one, so the block added first is still at 4 and the
    // ELSE at 8 after the third insert.
    EXPECT_EQ(top->indexOfChild(CProcessView::ItemOf(added)), 4);
    EXPECT_EQ(top->indexOfChild(CProcessView::ItemOf(elseBlock)), 8);
}

TEST_F(TreeEdit, InsertingALoopMovesTheCaretInsideAndAnAssignmentKeepsIt) {
    const std::vector<uint8_t> start = Stored();
    Click(End(root));
    // Kept as a pointer to show that the inserts leave the end block itself in place instead of
    // replacing it.
    const CCADPNode* rootEnd = End(root);
    Insert(kCmdInserisciPrimo);
    Insert(kCmdInserisciPrimo);
    // Both before the end block, in the order of the inserts; the caret stays on the end block.
    const size_t n = root->children.size();
    // Eight children plus two inserts make n = 10, so the new blocks are at 7 and 8 and the end
    // block at 9. The rising numbers below prove that the second insert went behind the first.
    EXPECT_EQ(root->children[n - 3]->GetKind(), kNodoAssegnazione);
    EXPECT_EQ(root->children[n - 2]->GetKind(), kNodoAssegnazione);
    EXPECT_LT(root->children[n - 3]->number, root->children[n - 2]->number);
    EXPECT_EQ(Selection(), Blocks{End(root)});
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(rootEnd));
    // While the dialog was open the drawing stopped at the place of the new block.
    EXPECT_EQ(g_edits.back().stopNode, rootEnd);
    EXPECT_EQ(frame->stopNode, nullptr);
    EXPECT_EQ(UndoTag(), 3037);

    Insert(kCmdInserisciPrimo + 1);
    // n is still the size from before this insert. The root now has n + 1 children, so n - 1 is
    // the loop and n the end block.
    CCADPNode* newLoop = root->children[n - 1];
    ASSERT_EQ(newLoop->GetKind(), kNodoDO);
    EXPECT_EQ(Selection(), Blocks{End(newLoop)});
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(End(newLoop)));
    EXPECT_EQ(UndoTag(), 3038);
    // The next insert goes inside the new loop.
    Insert(kCmdInserisciPrimo);
    // The loop brought its own end block, so one insert inside makes two children, with the
    // assignment first.
    ASSERT_EQ(newLoop->children.size(), 2u);
    EXPECT_EQ(newLoop->children[0]->GetKind(), kNodoAssegnazione);
    // Three assignments and one loop: each insert sends one modified notice and one redraw, not
    // one for every block it creates.
    EXPECT_EQ(window->Count(kNotifyModuloModificato), 4);
    EXPECT_EQ(window->Count(kNotifyRidisegnaRiquadri), 4);

    // Four undo steps give back the tree as it was, byte for byte; four redo steps the edits.
    const std::vector<uint8_t> edited = Stored();
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(Redo());
    // The bytes include the block numbers, so Redo has to give the recreated blocks the numbers
    // they had and not fresh ones.
    EXPECT_EQ(Stored(), edited);
}

TEST_F(TreeEdit, CancelledInsertDialogLeavesTreeAndUndoStackAsTheyWere) {
    const std::vector<uint8_t> start = Stored();
    Click(a2);
    g_editAnswer = 2;
    Insert(kCmdInserisciPrimo + 1);
    // Shows that the dialog did open and was refused; otherwise an insert that did nothing at all
    // would pass the checks that follow.
    EXPECT_EQ(g_edits.size(), 1u);
    EXPECT_EQ(Stored(), start);
    EXPECT_EQ(UndoTag(), 0);
    EXPECT_EQ(window->Count(kNotifyModuloModificato), 0);
    EXPECT_EQ(frame->stopNode, nullptr);
}

TEST_F(TreeEdit, InsertCommandsFollowTheBlockTheModuleAndTheDebugger) {
    const std::vector<UINT> userBlocks = {34011, 34012, 34013, 34014, 34016};
    Click(a2);
    for (UINT id : userBlocks)
        EXPECT_TRUE(Enabled(id)) << id;
    // A process module runs without a user: its blocks cannot ask or print.
    window->kind = kModuloProcesso;
    for (UINT id = kCmdInserisciPrimo; id <= kCmdInserisciUltimo; ++id) {
        const bool userBlock = std::find(userBlocks.begin(), userBlocks.end(), id) != userBlocks.end();
        // Bit k of the block's insert mask stands for the command kCmdInserisciPrimo + k, so the
        // sixth command, + 5, is allowed by bit 5. In a process module the mask still applies,
        // with the user blocks taken out on top of it.
        const bool byMask = ((a2->GetInsertMask() >> (id - kCmdInserisciPrimo)) & 1) != 0;
        EXPECT_EQ(Enabled(id), byMask && !userBlock) << id;
    }
    Click(End(loop));
    for (UINT id : userBlocks)
        EXPECT_FALSE(Enabled(id)) << id;
    // Loop exits only inside a loop.
    EXPECT_TRUE(Enabled(34002));
    Click(a2);
    EXPECT_FALSE(Enabled(34002));
    // "Disegno" is enabled where a drawing block may go but inserts nothing.
    const std::vector<uint8_t> start = Stored();
    EXPECT_TRUE(Enabled(kCmdInserisciDisegno));
    Command(kCmdInserisciDisegno);
    EXPECT_EQ(Stored(), start);
    EXPECT_TRUE(g_edits.empty());
    EXPECT_EQ(UndoTag(), 0);

    frame->debugState = kDebugStep;
    for (UINT id : {kCmdInserisciPrimo, kCmdElimina, kCmdProprieta, kCmdAbilita, kCmdDisabilita})
        EXPECT_FALSE(Enabled(id)) << id;
    // Sent in spite of the disabled state, to show that the command handlers refuse by themselves
    // and do not rely on the menu being grey.
    Command(kCmdInserisciPrimo);
    Command(kCmdElimina);
    EXPECT_EQ(Stored(), start);
    // The debugger state is cleared before the selection is emptied, so that the two checks below
    // can fail or hold only because no block is selected.
    frame->debugState = kDebugInattivo;
    view->OnAppNotify(kNotifySvuotaSelezione, 0);
    EXPECT_FALSE(Enabled(kCmdInserisciPrimo));
    EXPECT_FALSE(Enabled(kCmdElimina));
}

TEST_F(TreeEdit, PrintBlockStartsFromTheModulePageLayout) {
    // The first and last of 192 elements are marked, so a copy that starts late or stops short is
    // noticed.
    module->stampa[0] = 7;
    module->stampa[191] = 9;
    Click(a2);
    Insert(34016);
    // The new block goes in front of a2 and so takes its index 1. FakeEditor does not touch print
    // blocks, so the layout found here comes from the insert.
    auto* print = dynamic_cast<CCADPStampa*>(root->children[1]);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->pageRecord[0], 7);
    EXPECT_EQ(print->pageRecord[191], 9);
    EXPECT_EQ(UndoTag(), 3075);
}

// ---- delete -------------------------------------------------------------------------------------

TEST_F(TreeEdit, DeletingABlockWithDescendantsAsksAndCancelChangesNothing) {
    const std::vector<uint8_t> start = Stored();
    Click(loop);
    g_messageAnswer = platform::kMessageCancel;
    Command(kCmdElimina);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], Text(kMsgCancellaDiscendenti));
    EXPECT_EQ(Stored(), start);
    EXPECT_EQ(UndoTag(), 0);
    // After a cancel the selection must still hold the loop, as the second delete command below
    // works on it without another click.
    EXPECT_EQ(Selection(), Blocks{loop});

    g_messageAnswer = platform::kMessageOk;
    Command(kCmdElimina);
    // Only the pointer's value is compared. The loop may no longer exist, so it must not be
    // dereferenced from here on.
    EXPECT_EQ(std::find(root->children.begin(), root->children.end(), loop), root->children.end());
    EXPECT_TRUE(view->selection.empty());
    EXPECT_EQ(UndoTag(), kTagEliminaNodi);
    // One redraw for two delete commands: the cancelled one must not have sent any.
    EXPECT_EQ(window->Count(kNotifyRidisegnaRiquadri), 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
}

TEST_F(TreeEdit, DeletingPlainBlocksAsksNothingAndUndoRestoresTheirOrder) {
    const std::vector<uint8_t> start = Stored();
    // Points the frame at the middle block of the range that is about to go, so a reference left
    // behind would show below.
    frame->stopNode = a2;
    Click(a1);
    Click(a3, Qt::ShiftModifier);
    ASSERT_EQ(Selection(), (Blocks{a1, a2, a3}));
    Command(kCmdElimina);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(root->children.front(), ifBlock);
    // The frame forgets a block that is gone.
    EXPECT_EQ(frame->stopNode, nullptr);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(root->children.front()->GetKind(), kNodoIf);
    // Eight children less the three assignments leave IF, two ELSE IF, the loop and the end block.
    EXPECT_EQ(root->children.size(), 5u);
}

TEST_F(TreeEdit, DeletingOnlyDrawingBlocksLeavesTheTreeToTheObjectsUndoStep) {
    CCADPDisegno* d1 = AddCircle(*root);
    CCADPDisegno* d2 = AddCircle(*root);
    // Codes and number are copied now because ObjectDeleted frees the blocks; d1 and d2 are
    // dangling after the delete.
    const int32_t c1 = d1->objectCode, c2 = d2->objectCode;
    const int32_t n1 = d1->number;
    const std::vector<uint8_t> start = Stored();
    Click(d1);
    Click(d2, Qt::ControlModifier);
    ASSERT_EQ(Selection(), (Blocks{d1, d2}));
    Command(kCmdElimina);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_FALSE(HasObject(c1));
    EXPECT_FALSE(HasObject(c2));
    CCADPNode* found = nullptr;
    EXPECT_EQ(root->FindDrawingNode(c1, found), 0);
    EXPECT_TRUE(view->selection.empty());
    // No tree record: the objects' undo step carries the blocks' places.
    EXPECT_EQ(UndoTag(), kTagEliminaNodi);
    // The tag alone cannot show this, as it is the same as for a tree delete. The kind in the
    // record tells that the step belongs to the objects.
    EXPECT_EQ(UndoKind(), kUndoOggetti);
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(HasObject(c1));
    EXPECT_TRUE(HasObject(c2));
    EXPECT_EQ(Stored(), start);
    ASSERT_EQ(root->FindDrawingNode(c1, found), 1);
    // This is a new block built by RestoreNode, so the number is compared and not the pointer.
    EXPECT_EQ(found->number, n1);
    ASSERT_TRUE(Redo());
    EXPECT_FALSE(HasObject(c1));
    EXPECT_EQ(root->FindDrawingNode(c2, found), 0);
}

TEST_F(TreeEdit, DeletingABlockThatHoldsDrawingBlocksGroupsTheTreeAndTheObjects) {
    CCADPDisegno* drawing = AddCircle(*loop);
    const int32_t code = drawing->objectCode;
    const std::vector<uint8_t> start = Stored();
    Click(a3);
    Click(loop, Qt::ControlModifier);
    Command(kCmdElimina);
    // Two blocks are selected but only one question is asked for the whole command; a3 has no
    // descendants and would raise none.
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_FALSE(HasObject(code));
    EXPECT_EQ(root->children[2], ifBlock);
    // A tree record and an object record are needed together here. As a group they are taken back
    // by a single Undo, which the next lines check for both halves.
    EXPECT_EQ(UndoKind(), kUndoGruppo);
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(HasObject(code));
    EXPECT_EQ(Stored(), start);
    ASSERT_TRUE(Redo());
    EXPECT_FALSE(HasObject(code));
    EXPECT_EQ(root->children[2], ifBlock);
}

TEST_F(TreeEdit, DrawingBlockWhoseObjectIsGoneIsDeletedAsABlock) {
    auto* stale = Make<CCADPDisegno>(*root, kNodoDisegno);
    // No object with this code is put into the module, so there is no object deletion that could
    // take the block along and the tree record must do it.
    stale->objectCode = 77;
    Show();
    const std::vector<uint8_t> start = Stored();
    Click(stale);
    Command(kCmdElimina);
    EXPECT_EQ(std::find(root->children.begin(), root->children.end(), stale), root->children.end());
    EXPECT_EQ(UndoTag(), kTagEliminaNodi);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
}

// ---- properties ---------------------------------------------------------------------------------

TEST_F(TreeEdit, PropertiesRecordTheOldDataAndCancelDiscardsTheRecord) {
    const std::vector<uint8_t> start = Stored();
    Click(a2);
    ASSERT_TRUE(Enabled(kCmdProprieta));
    g_editAnswer = 2;
    Command(kCmdProprieta);
    EXPECT_EQ(g_edits.size(), 1u);
    // The block already has its place in the tree, so the dialog gets no parent, unlike at an
    // insert.
    EXPECT_EQ(g_edits[0].parent, nullptr);
    // The old data is recorded before the dialog answers, so a cancel has to take that record away
    // again or Undo would offer an empty step.
    EXPECT_EQ(UndoTag(), 0);
    EXPECT_EQ(Stored(), start);

    // A double click opens the same dialog; OK shows the change at once.
    g_editAnswer = 1;
    const QPoint at = At(a2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(g_edits.size(), 2u);
    EXPECT_EQ(a2->comment, "modificato");
    EXPECT_EQ(UndoTag(), kTagProprieta);
    // One notice for two dialogs: the cancelled one did not mark the module as modified.
    EXPECT_EQ(window->Count(kNotifyModuloModificato), 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
    EXPECT_EQ(a2->comment, "");

    // Blocks without a dialog of their own: the end block has none.
    Click(End(root));
    EXPECT_FALSE(Enabled(kCmdProprieta));
}

TEST_F(TreeEdit, DrawingBlockPropertiesAreTheDrawingViewsBusiness) {
    auto* drawing = Make<CCADPDisegno>(*root, kNodoDisegno);
    drawing->objectCode = 12;
    Click(drawing);
    ASSERT_TRUE(Enabled(kCmdProprieta));
    Command(kCmdProprieta);
    EXPECT_EQ(window->objectProperties, std::vector<int32_t>{12});
    EXPECT_TRUE(g_edits.empty());
    EXPECT_EQ(UndoTag(), 0);
}

// ---- enable and disable -------------------------------------------------------------------------

TEST_F(TreeEdit, DisablingShowsTheSubtreeBoldAndUndoRestoresTheFlags) {
    const std::vector<uint8_t> start = Stored();
    const auto bold = [](const CCADPNode* n) { return CProcessView::ItemOf(n)->font(0).bold(); };
    Click(a1);
    Click(loop, Qt::ControlModifier);
    ASSERT_TRUE(Enabled(kCmdDisabilita));
    Command(kCmdDisabilita);
    // Only a1 and the loop were selected; the loop's body and end block must follow their parent
    // both in flag and in font.
    for (const CCADPNode* n : Blocks{a1, loop, body, End(loop)}) {
        EXPECT_TRUE(bold(n));
        EXPECT_TRUE(n->Disabled());
    }
    EXPECT_FALSE(bold(a2));
    EXPECT_EQ(UndoTag(), kTagAbilitaDisabilita);
    // A disabled block does not run.
    SetInt(j, 0);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Int(j), 3);

    Click(a2);
    // A plain click leaves the loop as the only selected block, so enabling reaches its subtree
    // and a1 stays disabled.
    Click(loop);
    Command(kCmdAbilita);
    EXPECT_FALSE(bold(body));
    EXPECT_FALSE(body->Disabled());
    EXPECT_TRUE(a1->Disabled());
    // Takes back the enabling only; the disabling is a step of its own and needs the second Undo.
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(body->Disabled());
    EXPECT_TRUE(bold(body));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
    EXPECT_FALSE(bold(a1));

    // The end block of the procedure cannot be disabled.
    Click(End(root));
    EXPECT_FALSE(Enabled(kCmdDisabilita));
}

// ---- drag and drop ------------------------------------------------------------------------------

TEST_F(TreeEdit, DraggingThreeBlocksOntoAnotherMovesThemAndUndoPutsThemBack) {
    const std::vector<uint8_t> start = Stored();
    Click(a1);
    Click(a3, Qt::ShiftModifier);
    // The press lands on the middle of the selected range. It must not reduce the selection to a2,
    // or only one block would move.
    Drag(a2, body);
    EXPECT_EQ(window->moves, 1);
    // Three moved blocks in front of the body, then the body and the loop's end block.
    ASSERT_EQ(loop->children.size(), 5u);
    EXPECT_EQ(loop->children[0], a1);
    EXPECT_EQ(loop->children[1], a2);
    EXPECT_EQ(loop->children[2], a3);
    EXPECT_EQ(loop->children[3], body);
    EXPECT_EQ(root->children.front(), ifBlock);
    EXPECT_EQ(Selection(), (Blocks{a1, a2, a3}));
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(a1));
    EXPECT_TRUE(CProcessView::ItemOf(a2)->isSelected());
    EXPECT_EQ(UndoTag(), kTagSpostamentoNodi);
    const std::vector<uint8_t> moved = Stored();
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), start);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Stored(), moved);
}

TEST_F(TreeEdit, CtrlAtTheButtonUpDecidesBetweenCopyAndMove) {
    Click(a1);
    Click(a2, Qt::ShiftModifier);
    // Ctrl held while moving but let go before the button-up: a move.
    Drag(a1, body, Qt::ControlModifier, Qt::NoModifier);
    EXPECT_EQ(loop->children[0], a1);
    EXPECT_EQ(UndoTag(), kTagSpostamentoNodi);

    // Ctrl pressed only for the button-up: a copy, which becomes the selection.
    const std::vector<uint8_t> before = Stored();
    Drag(a1, End(root), Qt::NoModifier, Qt::ControlModifier);
    EXPECT_EQ(loop->children[0], a1);
    EXPECT_EQ(loop->children[1], a2);
    const size_t n = root->children.size();
    ASSERT_EQ(Selection().size(), 2u);
    // The move left six children in the root and the two copies make n = 8, so they stand at 5 and
    // 6 with the end block at 7.
    EXPECT_EQ(root->children[n - 3], Selection()[0]);
    EXPECT_EQ(root->children[n - 2], Selection()[1]);
    // A copy gets a number of its own, because blocks are looked up by number and two with the
    // same one could not be told apart.
    EXPECT_NE(Selection()[0]->number, a1->number);
    EXPECT_EQ(UndoTag(), kTagDuplicazioneNodi);
    EXPECT_FALSE(CProcessView::ItemOf(a1)->isSelected());
    EXPECT_TRUE(CProcessView::ItemOf(Selection()[0])->isSelected());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Stored(), before);
}

TEST_F(TreeEdit, RefusedDropsBeepAndChangeNothing) {
    const std::vector<uint8_t> start = Stored();
    Click(loop);
    // The count runs on through the whole program, so the test compares with the value at its
    // start.
    const int64_t beeps = platform::MessageBeepCount();
    // Onto the item where the drag began.
    Mouse(QEvent::MouseButtonPress, At(loop));
    Mouse(QEvent::MouseMove, At(loop) + QPoint(6, 0));
    EXPECT_TRUE(view->dragging);
    Mouse(QEvent::MouseMove, At(body));
    // Inside the dragged block nothing may be dropped.
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    Mouse(QEvent::MouseMove, At(a2));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::DragMoveCursor);
    Mouse(QEvent::MouseMove, At(a2), Qt::ControlModifier);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::DragCopyCursor);
    Mouse(QEvent::MouseMove, At(loop));
    Mouse(QEvent::MouseButtonRelease, At(loop));
    // Coming back to the starting item is a refused drop and beeps, even though valid targets were
    // crossed on the way.
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 1);
    EXPECT_FALSE(view->dragging);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    // Into its own body.
    Drag(loop, body);
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 2);
    // An ELSE IF cannot go before a plain block.
    Click(elseIf1);
    Drag(elseIf1, a1);
    EXPECT_EQ(platform::MessageBeepCount(), beeps + 3);
    // The pane refuses these drops itself, so the frame never receives a request to move anything.
    EXPECT_EQ(window->moves, 0);
    EXPECT_EQ(Stored(), start);
    EXPECT_EQ(UndoTag(), 0);
    EXPECT_EQ(view->currentItem(), CProcessView::ItemOf(elseIf1));
}

TEST_F(TreeEdit, SmallMovesAndUndraggableBlocksStartNoDrag) {
    Click(a1);
    Mouse(QEvent::MouseButtonPress, At(a1));
    // Both offsets equal the threshold, so the straight distance is longer than it. No drag may
    // start, which means each axis is compared by itself; one pixel more on a single axis is
    // enough below.
    Mouse(QEvent::MouseMove, At(a1) + QPoint(kDragThreshold, -kDragThreshold));
    EXPECT_FALSE(view->dragging);
    Mouse(QEvent::MouseMove, At(a1) + QPoint(0, kDragThreshold + 1));
    EXPECT_TRUE(view->dragging);
    Mouse(QEvent::MouseButtonRelease, At(a1) + QPoint(0, kDragThreshold + 1));
    // The end block stays where it is.
    Click(End(root));
    Mouse(QEvent::MouseButtonPress, At(End(root)));
    Mouse(QEvent::MouseMove, At(a1));
    EXPECT_FALSE(view->dragging);
    Mouse(QEvent::MouseButtonRelease, At(a1));
    // The press had to leave no waiting drag behind after the button-up, or a later move could
    // start one.
    EXPECT_FALSE(view->dragPending);
    EXPECT_EQ(window->moves, 0);
}

TEST_F(TreeEdit, DragIsRefusedWhileTheDebuggerRuns) {
    const std::vector<uint8_t> start = Stored();
    frame->debugState = kDebugStep;
    Click(a1);
    Mouse(QEvent::MouseButtonPress, At(a1));
    Mouse(QEvent::MouseMove, At(body));
    EXPECT_FALSE(view->dragging);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    // During the move only the cursor shows the refusal. The message waits for the button-up, so a
    // box does not open in the middle of the gesture.
    EXPECT_TRUE(g_messages.empty());
    Mouse(QEvent::MouseButtonRelease, At(body));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], Text(406));
    EXPECT_EQ(window->moves, 0);
    EXPECT_EQ(Stored(), start);
    // A plain click still selects while paused.
    Click(a2);
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(Selection(), Blocks{a2});
    frame->debugState = kDebugInattivo;
}

TEST_F(TreeEdit, DragAboveTheTreeScrollsItUp) {
    window->resize(500, 80);
    // The splitter was placed with setGeometry and not by a layout, so it does not shrink with the
    // window and has to be resized as well.
    view->parentWidget()->resize(500, 80);
    view->scrollToItem(CProcessView::ItemOf(End(root)));
    const int bottom = view->verticalScrollBar()->value();
    // Without a scrolled position there would be nothing to scroll up, and the comparison below
    // would prove nothing.
    ASSERT_GT(bottom, 0);
    Click(body);
    Mouse(QEvent::MouseButtonPress, At(body));
    // A y below zero lies above the viewport. The event still reaches the pane because it is sent
    // to it directly.
    Mouse(QEvent::MouseMove, QPoint(40, -10));
    EXPECT_LT(view->verticalScrollBar()->value(), bottom);
    Mouse(QEvent::MouseButtonRelease, QPoint(40, -10));
}

} // namespace

// ---- in the running program ---------------------------------------------------------------------

namespace {

// A procedure module "Calcolo" open in its window in the running program, its block dialogs
// answered by the test.
class ProgramTreeEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        g_editAnswer = 1;
        g_messages.clear();
        // Installed before the program starts, so that a message box during startup is answered
        // and logged instead of blocking the test.
        previousHandler = platform::SetMessageBoxHandler(&AnswerMessage);
        run = std::make_unique<apptest::RunningApp>();
        ASSERT_TRUE(run->started());
        SetBlockEditor(kNodoAssegnazione, &FakeEditor);
        SetBlockEditor(kNodoDO, &FakeEditor);
        frame = dynamic_cast<CProcessFrame*>(run->OpenModule("Calcolo", kModuloProcedura));
        ASSERT_NE(frame, nullptr);
        tree = frame->GetTreeView();
        root = frame->root;
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        // The program is closed while the test still answers message boxes; the old handler comes
        // back only afterwards.
        run.reset();
        InstallControlFlowEditors();
        platform::SetMessageBoxHandler(previousHandler);
    }

    // A menu command as the main window passes it to the active module window.
    void Command(UINT id) { run->frame().SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    QPoint At(const CCADPNode* block) const {
        const QRect rect = tree->visualItemRect(CProcessView::ItemOf(block));
        return {rect.left() + 30, rect.center().y()};
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    void Click(const CCADPNode* block, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, At(block), modifiers);
        Mouse(QEvent::MouseButtonRelease, At(block), modifiers);
    }
    std::vector<int32_t> Kinds(const CCADPNode* parent) const {
        std::vector<int32_t> kinds;
        for (const CCADPNode* child : parent->children)
            kinds.push_back(child->GetKind());
        return kinds;
    }

    std::unique_ptr<apptest::RunningApp> run;
    // Frame, tree and root belong to the running program and are only borrowed; they are invalid
    // after run.reset().
    CProcessFrame* frame = nullptr;
    CProcessView* tree = nullptr;
    CCADPProcesso* root = nullptr;
    platform::MessageBoxHandler previousHandler = nullptr;
};

TEST_F(ProgramTreeEdit, InsertsAndADragOfThreeBlocksAreUndoneAndRedoneByTheModuleWindow) {
    // Three assignments and a loop before the end of the procedure, through the menu commands.
    for (int k = 0; k < 3; ++k)
        Command(kCmdInserisciPrimo);
    Command(kCmdInserisciPrimo + 1);
    ASSERT_EQ(Kinds(root), (std::vector<int32_t>{kNodoAssegnazione, kNodoAssegnazione, kNodoAssegnazione,
                                                 kNodoDO, kNodoFineBlocco}));
    CCADPNode* loop = root->children[3];
    // Keeps the pointers themselves, so the checks after the drag, Undo and Redo can show that the
    // same blocks travel instead of being recreated.
    const Blocks moved(root->children.begin(), root->children.begin() + 3);
    // The three assignments dragged into the loop.
    Click(moved[0]);
    Click(moved[2], Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonPress, At(moved[1]));
    Mouse(QEvent::MouseMove, At(moved[1]) + QPoint(0, 8));
    // The new loop holds nothing but its end block, so that is the target; the three blocks go in
    // front of it.
    Mouse(QEvent::MouseMove, At(loop->children.back()));
    Mouse(QEvent::MouseButtonRelease, At(loop->children.back()));
    ASSERT_EQ(loop->children.size(), 4u);
    EXPECT_EQ(Blocks(loop->children.begin(), loop->children.begin() + 3), moved);
    EXPECT_EQ(Kinds(root), (std::vector<int32_t>{kNodoDO, kNodoFineBlocco}));

    Command(kCmdUndo);
    EXPECT_EQ(Blocks(root->children.begin(), root->children.begin() + 3), moved);
    // Only the loop's own end block is left in it after the move is undone.
    EXPECT_EQ(loop->children.size(), 1u);
    Command(kCmdRedo);
    EXPECT_EQ(Blocks(loop->children.begin(), loop->children.begin() + 3), moved);
    // Undo of the move and of the four inserts leaves the procedure empty.
    for (int k = 0; k < 5; ++k)
        Command(kCmdUndo);
    // Five steps back, one for the move and four for the inserts. The end block was there from the
    // start and is not part of any of them.
    EXPECT_EQ(Kinds(root), std::vector<int32_t>{kNodoFineBlocco});
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(g_messages.empty());
}

} // namespace

} // namespace procedure_tree_edit_test
