// The editing commands of the procedure tree pane: insert a block before the current one, delete
// the selected blocks with their drawing objects, edit a block's properties, enable and disable
// blocks, and move or copy the selection by dragging it onto another block. Each command writes
// the tree edit block that undoes it onto the module's undo stack (tree_edits.h) and tells the
// frame that the document changed and both panes need a repaint. While the frame's debugger runs a
// procedure the commands are disabled and a drag is refused, so that the blocks under a paused run
// never change.
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/procedure/procedure_draw_view.h"
#include "cad/procedure/procedure_tree_view.h"
#include "cad/engine/procedure/tree/action_blocks.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/tree_edits.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/undo_files.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "platform/ui/beep.h"
#include "platform/ui/splitter.h"
#include "platform/ui/wnd.h"

namespace {

// The block kind of insert command 34000 + i; the drawing command (34007) creates nothing, since
// drawing blocks come only from objects drawn in the drawing view.
constexpr std::array<int32_t, kCmdInserisciUltimo - kCmdInserisciPrimo + 1> kInsertKinds = {
    kNodoAssegnazione, kNodoDO,      kNodoBreakDO,   kNodoCycleDO,     kNodoIf,     kNodoElseIf,
    kNodoElse,         kNodoDisegno, kNodoSelettore, kNodoCase,        kNodoOutput, kNodoDialog,
    kNodoDlgArray,     kNodoFile,    kNodoExecute,   kNodoDrawControl, kNodoStampa};

// The insert commands whose blocks talk to the user or to other programs: a process module runs
// without a user in front of it, so they are left out there.
bool UserBlockCommand(UINT command) {
    return (command >= 34011 && command <= 34014) || command == 34016;
}

UINT InsertCommandOf(int32_t kind) {
    const auto it = std::find(kInsertKinds.begin(), kInsertKinds.end(), kind);
    return it == kInsertKinds.end() ? 0 : kCmdInserisciPrimo + static_cast<UINT>(it - kInsertKinds.begin());
}

bool HoldsMoreThanItsEnd(const CCADPNode& block) {
    return block.children.size() > 1 ||
           (block.children.size() == 1 && block.children.front()->GetKind() != kNodoFineBlocco);
}

// Where an inserted block goes, given the first selected block: an ELSE IF right after the IF or
// ELSE IF it continues (before an ELSE), an ELSE after the chain of ELSE IF blocks, any other
// block just before the selected one (an end block: at the end of its body).
CNodePosition InsertPlace(int32_t kind, const CCADPNode* at) {
    if ((kind == kNodoElseIf || kind == kNodoElse) && at->GetKind() == kNodoFineBlocco && at->parent)
        at = at->parent;
    const CCADPNode* parent = at->parent;
    if (!parent) return {0, -1};
    int32_t index = at->GetIndexInParent();
    if (kind == kNodoElseIf) {
        if (at->GetKind() != kNodoElse) ++index;
    } else if (kind == kNodoElse) {
        ++index;
        while (index < static_cast<int32_t>(parent->children.size()) &&
               parent->children[static_cast<size_t>(index)]->GetKind() == kNodoElseIf)
            ++index;
    }
    return {parent->number, index};
}

// Keeps only the blocks that do not lie inside another block of the list, in their order: a
// block goes with its container, never twice.
CCADPNodeArray Outermost(const CCADPNodeArray& blocks) {
    CCADPNodeArray kept;
    for (CCADPNode* block : blocks) {
        const bool inner = std::any_of(blocks.begin(), blocks.end(), [block](const CCADPNode* other) {
            if (other == block) return false;
            for (const CCADPNode* p = block->parent; p; p = p->parent)
                if (p == other) return true;
            return false;
        });
        if (!inner && std::find(kept.begin(), kept.end(), block) == kept.end()) kept.push_back(block);
    }
    return kept;
}

} // namespace

// ---- enable rules -------------------------------------------------------------------------------

void CProcessView::MapEditCommands() {
    MapCommandRange(kCmdInserisciPrimo, kCmdInserisciUltimo, [this](UINT id) {
        if (CanInsert(id)) InsertBlock(kInsertKinds[id - kCmdInserisciPrimo]);
    });
    MapUpdateRange(kCmdInserisciPrimo, kCmdInserisciUltimo,
                   [this](CCmdUI* ui) { ui->Enable(CanInsert(ui->m_nID)); });
    MapCommand(kCmdElimina, [this] { OnDelete(); });
    MapUpdate(kCmdElimina, [this](CCmdUI* ui) { ui->Enable(CanDelete()); });
    MapCommand(kCmdProprieta, [this] { OnProperties(); });
    MapUpdate(kCmdProprieta, [this](CCmdUI* ui) { ui->Enable(CanEditProperties()); });
    MapCommand(kCmdAbilita, [this] { OnEnable(); });
    MapUpdate(kCmdAbilita, [this](CCmdUI* ui) { ui->Enable(CanSetEnabled()); });
    MapCommand(kCmdDisabilita, [this] { OnDisable(); });
    MapUpdate(kCmdDisabilita, [this](CCmdUI* ui) { ui->Enable(CanSetEnabled()); });
}

bool CProcessView::Debugging() const {
    return frame && frame->debugState != kDebugInattivo;
}

bool CProcessView::CanInsert(UINT command) const {
    if (command < kCmdInserisciPrimo || command > kCmdInserisciUltimo || Debugging() || selection.empty())
        return false;
    if (((selection.front()->GetInsertMask() >> (command - kCmdInserisciPrimo)) & 1) == 0) return false;
    if (!UserBlockCommand(command)) return true;
    int32_t kind = static_cast<int32_t>(NotifyFrame(kNotifyTipoModulo));
    if (kind == 0)
        if (const RecordModulo* module = EditModule()) kind = module->tipo;
    return kind != kModuloProcesso;
}

bool CProcessView::CanDelete() const {
    return !Debugging() && !selection.empty() &&
           std::all_of(selection.begin(), selection.end(),
                       [](const CCADPNode* b) { return b->CanDelete() != 0; });
}

bool CProcessView::CanEditProperties() const {
    const CCADPNode* caret = BlockOf(currentItem());
    return !Debugging() && caret && std::find(selection.begin(), selection.end(), caret) != selection.end() &&
           selection.front()->HasProperties() != 0;
}

bool CProcessView::CanSetEnabled() const {
    return !Debugging() && std::all_of(selection.begin(), selection.end(),
                                       [](const CCADPNode* b) { return b->CanDisable() != 0; });
}

// ---- the frame and the module -------------------------------------------------------------------

intptr_t CProcessView::NotifyFrame(int32_t code, intptr_t data) const {
    // The pane may sit in a splitter, which takes messages but only lays out the panes.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (MessageWndOf(w) && !dynamic_cast<CSplitterWnd*>(w))
            return ::SendMessage(w, WM_CAD_NOTIFY, static_cast<WPARAM>(code), data);
    return 0;
}

RecordModulo* CProcessView::EditModule() const {
    if (auto* module = reinterpret_cast<RecordModulo*>(NotifyFrame(kNotifyRecordModulo))) return module;
    return frame ? frame->Module() : nullptr;
}

ProcedureDrawView* CProcessView::DrawView() const {
    auto* view = reinterpret_cast<CCADView*>(NotifyFrame(kNotifyVistaDisegno));
    return dynamic_cast<ProcedureDrawView*>(view);
}

void CProcessView::PushUndo(int32_t tag, const std::vector<uint8_t>& block) {
    ShellHost* host = GetShellHost();
    CCADUndo* store = undoStore ? undoStore : host ? &host->UndoStore() : nullptr;
    const RecordModulo* module = EditModule();
    if (!store || block.empty()) return;
    int32_t code = static_cast<int32_t>(NotifyFrame(kNotifyCodiceModulo));
    int32_t kind = static_cast<int32_t>(NotifyFrame(kNotifyTipoModulo));
    if (module && code == 0) code = module->codice;
    if (module && kind == 0) kind = module->tipo;
    // Push writes the record at the stack's top and empties the redo stack; without a stack file
    // the edit is simply not undoable.
    store->GetModuleUndo(code, kind).Push(tag, block.data());
}

void CProcessView::Changed() const {
    NotifyFrame(kNotifyModuloModificato);
    NotifyFrame(kNotifyRidisegnaRiquadri);
}

// ---- insert -------------------------------------------------------------------------------------

void CProcessView::InsertBlock(int32_t kind) {
    if (Debugging() || selection.empty() || kind == kNodoDisegno) return;
    std::unique_ptr<CCADPNode> block = CreateNode(kind, true);
    if (!block) return;
    RecordModulo* module = EditModule();
    if (auto* print = dynamic_cast<CCADPStampa*>(block.get())) {
        // A new print block starts from the module's page layout and the program's printer.
        if (module) print->pageRecord.assign(module->stampa, module->stampa + kSizePrintState);
        if (ProcedureActionHost* host = GetProcedureActionHost())
            host->GetPrinterBlocks(print->devNames, print->devMode);
    }
    CCADPNode* at = selection.front();
    const CNodePosition place = InsertPlace(kind, at);
    CCADPNode* parent = nullptr;
    if (!root || place.index < 0 || root->FindByNumber(place.parentNumber, parent) != 1) return;
    block->frame = frame;
    // A repaint during the dialog (the print block's page preview) draws only up to the new place.
    if (frame) frame->stopNode = at;
    const int32_t result = block->Edit(DrawView(), root, parent);
    if (frame) frame->stopNode = nullptr;
    if (result != 1) return;

    CCADPNode* placed = block.release();
    parent->InsertChild(place.index, placed);
    placed->RefreshItem(false);
    TreeEditWriter writer;
    writer.WriteRemove(*placed);
    PushUndo(InsertCommandTag(static_cast<int32_t>(InsertCommandOf(kind))), writer.Finish());

    if (!placed->children.empty()) {
        // The next insert goes inside the new body, before its end block.
        CCADPNode* end = placed->children.front();
        if (QTreeWidgetItem* item = ItemOf(end)) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        SelectNode(end);
        MarkSelection();
    }
    Changed();
}

// ---- delete -------------------------------------------------------------------------------------

void CProcessView::OnDelete() {
    if (!CanDelete()) return;
    const CCADPNodeArray chosen = Outermost(selection);
    if (std::any_of(chosen.begin(), chosen.end(),
                    [](const CCADPNode* b) { return HoldsMoreThanItsEnd(*b); }) &&
        ShellMessageBox(kMsgCancellaDiscendenti, platform::MessageIcon::Exclamation,
                        platform::MessageButtons::OkCancel) != platform::kMessageOk)
        return;

    RecordModulo* module = EditModule();
    ShellHost* host = GetShellHost();
    RecordDocumento* doc = document ? document : host ? host->EngineDocument() : nullptr;
    std::vector<int32_t> codes;
    for (const CCADPNode* block : chosen)
        block->CollectObjectCodes(codes);
    // Only objects the module holds, each once: deleting a code that is not there is fatal to the
    // engine. A drawing block whose object is gone is deleted as a block of the tree.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::erase_if(codes,
                  [module](int32_t code) { return !module || BoxElementFind(module->oggetti, code) == 0; });
    void* objects = nullptr;
    if (!codes.empty() && doc) {
        // The engine deletes the objects and, through the frame, their drawing blocks, which so
        // leave the tree and the selection; their places travel with the objects' undo step.
        Allocate(objects, 100);
        AccessOggDeleteList(*doc, *module, codes.data(), static_cast<int32_t>(codes.size()), objects);
    }
    // What is left to delete, with the drawing blocks the engine took away gone from it: when the
    // selection held only those, no tree record is written.
    const CCADPNodeArray work = Outermost(selection);
    std::vector<uint8_t> treeBlock;
    if (!work.empty()) {
        TreeEditWriter writer;
        for (auto it = work.rbegin(); it != work.rend(); ++it)
            writer.WriteInsert(**it);
        treeBlock = writer.Finish();
    }
    PushUndo(kTagEliminaNodi, DeletionUndoBlock(treeBlock, objects));
    if (objects) Deallocate(objects);

    for (auto it = work.rbegin(); it != work.rend(); ++it) {
        CCADPNode* block = *it;
        if (module) block->UpdateVarCounters(*module, false);
        OnAppNotify(kNotifyNodoRimosso, block->number);
        block->RemoveFromParent();
        if (frame) ForgetRemovedNode(*frame, *block);
        delete block;
    }
    Changed();
}

// ---- properties ---------------------------------------------------------------------------------

void CProcessView::OnProperties() {
    if (!CanEditProperties()) return;
    CCADPNode* block = BlockOf(currentItem());
    if (const auto* drawing = dynamic_cast<const CCADPDisegno*>(block)) {
        // The object's own properties, through the drawing view.
        NotifyFrame(kNotifyProprietaOggetto, drawing->objectCode);
        return;
    }
    // Written before the dialog changes anything; kept only when the dialog ends with OK.
    TreeEditWriter writer;
    writer.WriteReplaceData(*block);
    const std::vector<uint8_t> undo = writer.Finish();
    if (block->Edit(DrawView(), root, nullptr) != 1) return;
    block->RefreshItem(false);
    Changed();
    PushUndo(kTagProprieta, undo);
}

// ---- enable and disable -------------------------------------------------------------------------

void CProcessView::SetDisabledDeep(CCADPNode& block, bool disabled) {
    if (disabled)
        block.flags |= kFlagNodoDisabilitato;
    else
        block.flags &= ~kFlagNodoDisabilitato;
    SetItemBold(block.treeItem, disabled);
    for (CCADPNode* child : block.children)
        SetDisabledDeep(*child, disabled);
}

void CProcessView::SetEnabled(bool enable) {
    if (!CanSetEnabled() || selection.empty()) return;
    TreeEditWriter writer;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        writer.WriteReplaceDisabled(**it);
    PushUndo(kTagAbilitaDisabilita, writer.Finish());
    for (CCADPNode* block : selection)
        SetDisabledDeep(*block, !enable);
    Changed();
}

// ---- drag and drop ------------------------------------------------------------------------------

bool CProcessView::AcceptsDrop(const QTreeWidgetItem* item) const {
    const CCADPNode* block = BlockOf(item);
    return block && !selection.empty() && block->CanDropBefore(selection) != 0;
}

void CProcessView::BeginDrag(const QPoint& at) {
    dragging = true;
    dragItem = clickedItem;
    dropItem = nullptr;
    // The picture of the item follows the cursor, 20 pixels below its hot spot.
    const QRect rect = visualItemRect(dragItem);
    dragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage->setPixmap(viewport()->grab(rect));
    dragImage->resize(rect.size());
    dragImage->move(viewport()->mapToGlobal(at) + QPoint(0, 20));
    dragImage->show();
    viewport()->setCursor(Qt::DragMoveCursor);
}

void CProcessView::DragAutoScroll(const QPoint& at) {
    const QRect client = viewport()->rect();
    if (at.y() >= client.top() && at.y() <= client.bottom()) return;
    // One item per pause, so that a cursor held above or below the tree scrolls at a steady pace.
    if (lastDragScroll_.isValid() && lastDragScroll_.elapsed() < kDragScrollPauseMs) return;
    QTreeWidgetItem* edge =
        at.y() < client.top() ? itemAt(QPoint(1, 1)) : itemAt(QPoint(1, client.bottom() - 1));
    QTreeWidgetItem* next = !edge ? nullptr : at.y() < client.top() ? itemAbove(edge) : itemBelow(edge);
    if (!next) return;
    scrollToItem(next);
    lastDragScroll_.start();
}

void CProcessView::SetDropItem(QTreeWidgetItem* item) {
    if (item == dropItem) return;
    if (dropItem) dropItem->setData(0, Qt::BackgroundRole, QVariant());
    dropItem = item;
    if (dropItem && AcceptsDrop(dropItem))
        dropItem->setBackground(0, palette().brush(QPalette::Highlight).color().lighter(160));
}

void CProcessView::DragMove(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!dragging) {
        const QPoint moved = at - dragStart;
        if (dragRefused_ || (std::abs(moved.x()) <= kDragThreshold && std::abs(moved.y()) <= kDragThreshold))
            return;
        const CCADPNode* block = BlockOf(clickedItem);
        if (!block || block->CanDrag() == 0) return;
        if (Debugging()) {
            // The blocks under a paused run must not move: the drag never starts, the cursor says
            // so and the button-up tells why.
            dragRefused_ = true;
            viewport()->setCursor(Qt::ForbiddenCursor);
            return;
        }
        BeginDrag(at);
    }
    if (dragImage) dragImage->move(viewport()->mapToGlobal(at) + QPoint(0, 20));
    DragAutoScroll(at);
    QTreeWidgetItem* over = viewport()->rect().contains(at) ? itemAt(at) : nullptr;
    SetDropItem(over);
    if (!over || !AcceptsDrop(over))
        viewport()->setCursor(Qt::ForbiddenCursor);
    else
        viewport()->setCursor((event->modifiers() & Qt::ControlModifier) != 0 ? Qt::DragCopyCursor
                                                                              : Qt::DragMoveCursor);
}

void CProcessView::EndDrag(QMouseEvent* event) {
    const bool wasDragging = dragging;
    const bool refused = dragRefused_;
    dragPending = dragging = dragRefused_ = false;
    dragImage.reset();
    viewport()->unsetCursor();
    if (refused) {
        ShellMessageBox(kMsgDebuggerAttivo, platform::MessageIcon::Exclamation);
        return;
    }
    if (!wasDragging) return;
    QTreeWidgetItem* target = dropItem;
    SetDropItem(nullptr);
    const QPoint at = event->position().toPoint();
    if (viewport()->rect().contains(at)) {
        if (Debugging()) {
            ShellMessageBox(kMsgDebuggerAttivo, platform::MessageIcon::Exclamation);
        } else if (!target || target == dragItem || !AcceptsDrop(target)) {
            MessageBeep(MB_OK);
        } else {
            const CCADPNode* drop = BlockOf(target);
            NodeMoveRecord record;
            record.nodes = &selection;
            record.target = PositionOf(*drop);
            // The Ctrl key at the moment of the button-up decides between copy and move.
            record.copy = (event->modifiers() & Qt::ControlModifier) != 0 ? 1 : 0;
            NotifyFrame(kNotifySpostaCopiaNodi, reinterpret_cast<intptr_t>(&record));
            clickedItem = selection.empty() ? nullptr : ItemOf(selection.front());
        }
    }
    dragItem = nullptr;
    if (clickedItem) setCurrentItem(clickedItem, 0, QItemSelectionModel::NoUpdate);
    MarkSelection();
}
