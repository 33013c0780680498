/*
 * Shows a tree of procedure blocks as items of a Qt tree widget and keeps a list of selected
 * blocks beside it. Items and blocks point at each other: an item stores its block's address in a
 * data role, and the block's treeItem holds the item's address as an integer handle.
 * OnInitialUpdate reads the options and hands the control to the root block to be filled;
 * DetachTree undoes that and must run while the root is still alive. Mouse and keyboard handlers
 * change the selection list first, then bring the item marks and the blocks' flags in line with
 * it. The filling_ flag separates expansions made by the code from those made by the user, since
 * only the latter are saved in the blocks.
 */
#include "cad/procedure/procedure_tree_view.h"

#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <algorithm>

#include "cad/engine/commands/explode.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/procedure/io_block_editors.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/whole_chars_text.h"
#include "uilib/profile_cache.h"

namespace {

// Section of the settings cache that holds both the font values and the display flags.
const QString kSection = QStringLiteral("ProcessWnd");
// Data role with the block's address as an integer; BlockOf reads it back.
constexpr int kBlockRole = Qt::UserRole;
// Data role with the image index, kept even while pictures are hidden so that ApplyImages can draw
// them again.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kImageWidth = 21;
constexpr int kImageHeight = 16;

// The picture of a block kind's image index: a framed tile whose colour and figure tell the
// indexes apart.
QIcon BlockImage(int32_t index) {
    QPixmap picture(kImageWidth, kImageHeight);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // The hue advances 47 degrees per index and wraps at 360: index 1 gives 47, index 8 gives 376
    // - 360 = 16. As 47 and 360 share no factor, the hue repeats only after 360 indexes.
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 90, 235));
    painter.drawRect(2, 1, kImageWidth - 5, kImageHeight - 3);
    QFont small = painter.font();
    small.setPixelSize(9);
    painter.setFont(small);
    painter.drawText(QRect(2, 1, kImageWidth - 5, kImageHeight - 3), Qt::AlignCenter, QString::number(index));
    return QIcon(picture);
}

// A handle is the item's own address, so 0 becomes a null pointer, which the callers test for.
QTreeWidgetItem* Item(uintptr_t handle) {
    return reinterpret_cast<QTreeWidgetItem*>(handle);
}

// Climbs the parent chain from item. An item counts as within itself, and a null item is within
// nothing.
bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* top) {
    for (; item; item = item->parent())
        if (item == top) return true;
    return false;
}

} // namespace

CProcessView::CProcessView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    // The view's own clicks decide the selection; the item view only shows the marks.
    setSelectionMode(QAbstractItemView::NoSelection);
    // A double click asks for the block's properties, so it must not open or close the item as
    // well.
    setExpandsOnDoubleClick(false);
    setIconSize(QSize(kImageWidth, kImageHeight));
    // A block's text is shown whole: the column is as wide as the widest text and the pane
    // scrolls sideways, rather than cutting texts to the pane's width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    ReadFont();
    MapDisplayCommands();
    MapEditCommands();
    // A user's opening or closing of an item is saved in its block. While filling_ is set the
    // change comes from the code, and saving it would overwrite the state being restored.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!filling_)
            if (CCADPNode* block = BlockOf(item)) block->SaveExpandState();
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!filling_)
            if (CCADPNode* block = BlockOf(item)) block->SaveExpandState();
    });
}

// The blocks may outlive the view, so they are unlinked before the items go. If the tree went
// first, TreeGoing has already set root to null and no block is touched.
CProcessView::~CProcessView() {
    DetachTree();
}

void CProcessView::MapDisplayCommands() {
    for (const auto& [id, bit] :
         {std::pair{kCmdTreePulsanti, kTreeFlagPulsanti}, std::pair{kCmdTreeLinee, kTreeFlagLinee},
          std::pair{kCmdTreeLineeRadice, kTreeFlagLineeRadice},
          std::pair{kCmdTreeImmagini, kTreeFlagImmagini}, std::pair{kCmdTreeCommenti, kTreeFlagCommenti}}) {
        // The bit is captured by value because the loop's binding no longer exists when the
        // command runs.
        MapCommand(id, [this, bit = bit] { ToggleFlag(bit); });
        MapUpdate(id, [this, bit = bit](CCmdUI* ui) {
            // Lines at the root only mean something while the connecting lines are shown.
            if (bit == kTreeFlagLineeRadice) ui->Enable((treeFlags & kTreeFlagLinee) != 0);
            ui->SetCheck((treeFlags & bit) != 0 ? 1 : 0);
        });
    }
    // The language number is the distance from the first command: 33026 gives 0 and 33027 gives 1.
    // The item texts are code lines in that language, so they are rebuilt at once.
    MapCommandRange(kCmdLinguaggioC, kCmdLinguaggioFortran, [this](UINT id) {
        SetProcedureLanguage(static_cast<int32_t>(id - kCmdLinguaggioC));
        RefreshTexts();
    });
    MapUpdateRange(kCmdLinguaggioC, kCmdLinguaggioFortran, [](CCmdUI* ui) {
        ui->SetCheck(ProcedureLanguage() == static_cast<int32_t>(ui->m_nID - kCmdLinguaggioC) ? 1 : 0);
    });
    MapCommand(kCmdTreeCarattere, [this] { OnFont(); });
}

// Builds the font from the cached values. A height of 0 stands for the default font, and the other
// values are then not read.
void CProcessView::ReadFont() {
    const int32_t height = LVGetProfileInt(kSection, QStringLiteral("Height"), -13);
    if (height == 0) {
        setFont(QFont());
        return;
    }
    QFont chosen(platform::LeftWholeChars(
        LVGetProfileString(kSection, QStringLiteral("FaceName"), QStringLiteral("Arial")), 31));
    // The sign of the height is dropped, so the default of -13 gives 13 pixels. The lower bound of
    // 1 keeps the size valid for Qt.
    chosen.setPixelSize(std::max(1, std::abs(height)));
    // A stored weight outside 100 to 900 is pulled to the nearer end before the cast.
    chosen.setWeight(static_cast<QFont::Weight>(
        std::clamp(LVGetProfileInt(kSection, QStringLiteral("Weight"), 400), 100, 900)));
    chosen.setItalic(LVGetProfileInt(kSection, QStringLiteral("Italic"), 0) != 0);
    chosen.setUnderline(LVGetProfileInt(kSection, QStringLiteral("Underline"), 0) != 0);
    LVGetProfileInt(kSection, QStringLiteral("PitchAndFamily"), 0);
    setFont(chosen);
}

void CProcessView::OnFont() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font(), this);
    if (!ok) return;
    setFont(chosen);
    // The height is stored as negative pixels. A font set in points has no pixel size, so it is
    // converted with the screen's resolution: 10 points at 96 dpi is 13.33, plus 0.5 and truncated
    // gives 13, stored as -13.
    const int32_t height = chosen.pixelSize() > 0
                               ? -chosen.pixelSize()
                               : -static_cast<int32_t>(chosen.pointSizeF() * logicalDpiY() / 72.0 + 0.5);
    LVWriteProfileInt(kSection, QStringLiteral("Height"), height);
    // With a height of 0 ReadFont takes the default font without looking at the other values, so
    // they are not written.
    if (height != 0) {
        LVWriteProfileInt(kSection, QStringLiteral("Weight"), chosen.weight());
        LVWriteProfileInt(kSection, QStringLiteral("Italic"), chosen.italic() ? 1 : 0);
        LVWriteProfileInt(kSection, QStringLiteral("Underline"), chosen.underline() ? 1 : 0);
        LVWriteProfileInt(kSection, QStringLiteral("PitchAndFamily"), chosen.fixedPitch() ? 1 : 0);
        LVWriteProfileString(kSection, QStringLiteral("FaceName"),
                             platform::LeftWholeChars(chosen.family(), 31));
    }
    viewport()->update();
}

void CProcessView::ApplyStyleFlags() {
    // Without buttons the items still open and close by the keyboard.
    setStyleSheet((treeFlags & kTreeFlagPulsanti) != 0
                      ? QString()
                      : QStringLiteral("QTreeView::branch { image: none; }"));
    // Root decoration needs both line flags, in step with the menu, which disables the root lines
    // command while the connecting lines are off.
    setRootIsDecorated((treeFlags & kTreeFlagLinee) != 0 && (treeFlags & kTreeFlagLineeRadice) != 0);
}

// Sets or removes the picture of every item already in the tree; InsertItem does the same for
// items added later.
void CProcessView::ApplyImages() {
    const bool show = (treeFlags & kTreeFlagImmagini) != 0;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        (*it)->setIcon(0, show ? BlockImage((*it)->data(0, kImageRole).toInt()) : QIcon());
}

void CProcessView::ToggleFlag(int32_t bit) {
    // Flips just this bit and saves the whole set: 15 with the images bit 8 flipped becomes 7.
    treeFlags ^= bit;
    LVWriteProfileInt(kSection, QStringLiteral("TreeFlag"), treeFlags);
    if (bit == kTreeFlagImmagini) {
        ApplyImages();
    } else if (bit == kTreeFlagCommenti) {
        // The comments setting lives outside the view and changes the texts themselves, so it must
        // be set before they are rebuilt.
        SetProcedureShowComments((treeFlags & kTreeFlagCommenti) != 0);
        RefreshTexts();
    } else {
        ApplyStyleFlags();
    }
}

void CProcessView::RefreshTexts() {
    if (root) root->RefreshItem(true);
}

void CProcessView::OnInitialUpdate() {
    // The default 15 is 1 + 2 + 4 + 8: buttons, lines, root lines and images on, comments (16)
    // off.
    treeFlags = LVGetProfileInt(kSection, QStringLiteral("TreeFlag"), 15);
    ApplyStyleFlags();
    SetProcedureShowComments((treeFlags & kTreeFlagCommenti) != 0);
    // Emptying first lets this method run again without doubling the items or keeping old
    // selection entries.
    DetachTree();
    if (!root) return;
    // Restoring the saved expansion must not be taken for the user's action, so the save handlers
    // are held off during the fill.
    filling_ = true;
    root->AttachToView(frame, this, 0, selection, 0);
    filling_ = false;
    if (selection.empty() && !root->children.empty()) AddToSelection(root->children.back());
    // NoUpdate moves the caret without touching the item marks; the same holds for the other
    // setCurrentItem calls here.
    if (!selection.empty())
        if (QTreeWidgetItem* first = ItemOf(selection.front()))
            setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
}

// The blocks are unlinked while their items still exist. The anchor, click and hover pointers are
// then dropped, because clear() deletes the items they point at. root stays set, so the view can
// be filled again.
void CProcessView::DetachTree() {
    if (root) root->DetachFromView();
    selection.clear();
    anchorItem = clickedItem = hoverItem = nullptr;
    filling_ = true;
    clear();
    filling_ = false;
}

// Notices about other trees are ignored. DetachTree still needs root, so the pointer is cleared
// only afterwards.
void CProcessView::TreeGoing(CCADPProcesso& tree) {
    if (root != &tree) return;
    DetachTree();
    root = nullptr;
}

// Gives null for a null item and for an item whose block has not been set yet.
CCADPNode* CProcessView::BlockOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<CCADPNode*>(item->data(0, kBlockRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* CProcessView::ItemOf(const CCADPNode* block) {
    return block ? Item(block->treeItem) : nullptr;
}

// Puts a new item right after the sibling given by after, or first when after is 0: a sibling at
// index 2 gives position 3. A parent of 0 means the top level. The parent's block must already be
// set through SetItemData, or its saved expansion is not applied here.
uintptr_t CProcessView::InsertItem(uintptr_t parent, uintptr_t after, int32_t image) {
    QTreeWidgetItem* owner = parent ? Item(parent) : invisibleRootItem();
    const int at = after ? owner->indexOfChild(Item(after)) + 1 : 0;
    auto* item = new QTreeWidgetItem;
    item->setData(0, kImageRole, image);
    if ((treeFlags & kTreeFlagImmagini) != 0) item->setIcon(0, BlockImage(image));
    owner->insertChild(std::clamp(at, 0, owner->childCount()), item);
    // An item whose block is kept expanded opens once it has something to show.
    const CCADPNode* ownerBlock = parent ? BlockOf(owner) : nullptr;
    if (ownerBlock && (ownerBlock->flags & kFlagNodoEspanso) != 0 && !owner->isExpanded()) {
        // The former value is put back rather than false, because this also runs inside a larger
        // fill, where clearing the flag would let later expansions be saved to the blocks.
        const bool wasFilling = filling_;
        filling_ = true;
        owner->setExpanded(true);
        filling_ = wasFilling;
    }
    return reinterpret_cast<uintptr_t>(item);
}

void CProcessView::SetItemText(uintptr_t item, const std::string& text) {
    if (item) Item(item)->setText(0, QString::fromStdString(text));
}

void CProcessView::SetItemData(uintptr_t item, CCADPNode* node) {
    if (item) Item(item)->setData(0, kBlockRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
}

// The item must already be in the tree, since Qt keeps selection and expansion in the view rather
// than in a loose item.
void CProcessView::SetItemState(uintptr_t handle, bool selected, bool bold, bool expanded) {
    QTreeWidgetItem* item = Item(handle);
    if (!item) return;
    item->setSelected(selected);
    SetItemBold(handle, bold);
    const bool wasFilling = filling_;
    filling_ = true;
    item->setExpanded(expanded);
    filling_ = wasFilling;
}

void CProcessView::SetItemBold(uintptr_t handle, bool bold) {
    QTreeWidgetItem* item = Item(handle);
    if (!item) return;
    // Only the weight is set on the item; its other font attributes still come from the view, so a
    // font chosen in OnFont also reaches existing items.
    QFont shown = item->font(0);
    shown.setBold(bold);
    item->setFont(0, shown);
}

bool CProcessView::IsItemExpanded(uintptr_t item) const {
    return item && Item(item)->isExpanded();
}

// Must run before an item is deleted. Qt deletes the children with their parent, so pointers to
// descendants are dropped as well.
void CProcessView::ForgetItem(QTreeWidgetItem* item) {
    if (IsWithin(anchorItem, item)) anchorItem = nullptr;
    if (IsWithin(clickedItem, item)) clickedItem = nullptr;
    if (IsWithin(hoverItem, item)) hoverItem = nullptr;
    if (IsWithin(dragItem, item)) dragItem = nullptr;
    if (IsWithin(dropItem, item)) dropItem = nullptr;
}

// Removes the item with its whole subtree. The selection list is not touched here;
// kNotifyNodoRimosso takes a block out of it.
void CProcessView::DeleteItem(uintptr_t handle) {
    QTreeWidgetItem* item = Item(handle);
    if (!item) return;
    ForgetItem(item);
    delete item;
}

intptr_t CProcessView::OnAppNotify(int32_t code, intptr_t lParam) {
    switch (code) {
    case kNotifyPuoInserireDisegno:
        if ((frame && frame->debugState != kDebugInattivo) || selection.empty()) return 0;
        // Bit 7 of the insert mask has the same number as the drawing command's offset, 34007 -
        // 34000. The first selected block decides, because new blocks go before it.
        return (selection.front()->GetInsertMask() >> 7) & 1;
    case kNotifyPrimoSelezionato:
        return selection.empty() ? 0 : reinterpret_cast<intptr_t>(selection.front());
    case kNotifySvuotaSelezione:
        selection.clear();
        ClearMarks();
        return 0;
    // Here lParam is a block's address; in the removal notice below it is a block's number.
    case kNotifySelezionaNodo: {
        auto* block = reinterpret_cast<CCADPNode*>(lParam);
        if (!block) return 0;
        if (QTreeWidgetItem* item = ItemOf(block)) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        SelectNode(block);
        return 0;
    }
    case kNotifyNodoRimosso: {
        // The number is read from the selected blocks themselves, so the notice must come while
        // the removed block still exists. A number that is not selected changes nothing.
        const auto it = std::find_if(selection.begin(), selection.end(),
                                     [lParam](const CCADPNode* n) { return n->number == lParam; });
        if (it != selection.end()) selection.erase(it);
        return 0;
    }
    default:
        return 0;
    }
}

void CProcessView::AddToSelection(CCADPNode* block) {
    if (!block) return;
    selection.push_back(block);
    if (block->GetKind() != kNodoIf || !block->parent) return;
    const auto& siblings = block->parent->children;
    // Takes the run of ELSE IF and ELSE siblings directly after the IF and stops at the first
    // other kind. With an IF at 2, ELSE IF at 3, ELSE at 4 and another block at 5, it adds 2, 3
    // and 4.
    for (size_t i = static_cast<size_t>(block->GetIndexInParent()) + 1; i < siblings.size(); ++i) {
        const int32_t kind = siblings[i]->GetKind();
        if (kind != kNodoElseIf && kind != kNodoElse) break;
        selection.push_back(siblings[i]);
    }
}

// The highlighter runs once with the old list still in place and once with the new one, so it can
// deal with the objects of both. A null block leaves the selection empty.
void CProcessView::SelectNode(CCADPNode* block) {
    HighlightSelection();
    selection.clear();
    ClearMarks();
    AddToSelection(block);
    HighlightSelection();
}

// Keeps the item's mark and the block's flag equal throughout the subtree. Descendants are marked
// this way without being entries of the selection list.
void CProcessView::SetSelectedDeep(QTreeWidgetItem* item, bool selected) {
    item->setSelected(selected);
    if (CCADPNode* block = BlockOf(item)) {
        if (selected)
            block->flags |= kFlagNodoSelezionato;
        else
            block->flags &= ~kFlagNodoSelezionato;
    }
    for (int i = 0; i < item->childCount(); ++i)
        SetSelectedDeep(item->child(i), selected);
}

void CProcessView::ClearMarks() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetSelectedDeep(topLevelItem(i), false);
}

// Only adds marks, so callers clear the old ones first. Blocks without an item are skipped.
void CProcessView::MarkSelection() {
    for (CCADPNode* block : selection)
        if (QTreeWidgetItem* item = ItemOf(block)) SetSelectedDeep(item, true);
}

void CProcessView::HighlightSelection() {
    if (frame && frame->debugState != kDebugInattivo) return;
    if (highlighter) highlighter();
}

void CProcessView::SelectByClick(const QPoint& at, bool left) {
    QTreeWidgetItem* item = itemAt(at);
    // Set even when the click hits no item, since mousePressEvent uses it to decide whether a drag
    // may start. A click on empty space leaves the selection as it was.
    clickedItem = item;
    if (!item) return;
    const QRect label = visualItemRect(item);
    // The button area is one indentation wide: with a label starting at 60 and an indentation of
    // 20, x from 40 to 59 toggles the item. A click left of the label does not change the
    // selection.
    if (at.x() < label.left()) {
        // Left of the picture lies the item's expand button.
        if (left && item->childCount() > 0 && at.x() >= label.left() - indentation() &&
            (treeFlags & kTreeFlagPulsanti) != 0)
            item->setExpanded(!item->isExpanded());
        return;
    }
    CCADPNode* block = BlockOf(item);
    if (!block) return;
    const CCADPNodeArray before = selection;
    // Shift and Ctrl work only among siblings of the anchor. With another parent, or no anchor,
    // the click is treated as a plain one.
    const bool sameParent = anchorItem && anchorItem->parent() == item->parent();
    if (shiftDown && sameParent) {
        QTreeWidgetItem* owner = item->parent() ? item->parent() : invisibleRootItem();
        const int from = owner->indexOfChild(anchorItem);
        const int to = owner->indexOfChild(item);
        const int step = to >= from ? 1 : -1;
        selection.clear();
        // Walks from the anchor to the clicked item in either direction, both included: from 5 to
        // 2 adds 5, 4, 3, 2. The end test follows the add, so a range of one item works too. The
        // anchor stays, and the next Shift click measures from it again.
        for (int i = from;; i += step) {
            AddToSelection(BlockOf(owner->child(i)));
            if (i == to) break;
        }
    } else if (ctrlDown && sameParent) {
        // Looks for a selected block that is the clicked one or an ancestor of it. If there is
        // one, Ctrl removes that entry; otherwise the clicked block is added.
        const auto it = std::find_if(selection.begin(), selection.end(), [block](const CCADPNode* s) {
            for (const CCADPNode* n = block; n; n = n->parent)
                if (n == s) return true;
            return false;
        });
        if (it != selection.end())
            selection.erase(it);
        else
            AddToSelection(block);
    } else if (std::find(selection.begin(), selection.end(), block) == selection.end()) {
        // Reached only when the block is not yet in the list. A plain click on a selected block
        // keeps the whole group, so that it can be dragged together.
        selection.clear();
        AddToSelection(block);
        anchorItem = item;
    }
    // Compares the lists as sets: equal size and every old block still present means no change,
    // whatever the order.
    const bool changed = before.size() != selection.size() ||
                         std::any_of(before.begin(), before.end(), [this](const CCADPNode* n) {
                             return std::find(selection.begin(), selection.end(), n) == selection.end();
                         });
    if (changed) HighlightSelection();
    // Painting is held back so that clearing and setting the marks appears as one step.
    setUpdatesEnabled(false);
    ClearMarks();
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    MarkSelection();
    setUpdatesEnabled(true);
    viewport()->update();
    if (changed) HighlightSelection();
}

// The base class is not called, so Qt's own selection and drag handling does not run beside the
// view's.
void CProcessView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        shiftDown = (event->modifiers() & Qt::ShiftModifier) != 0;
        ctrlDown = (event->modifiers() & Qt::ControlModifier) != 0;
        SelectByClick(at, true);
        // A button-down on an item without Shift may become a drag of the selection.
        if (clickedItem && !shiftDown) {
            dragPending = true;
            dragStart = at;
        }
    } else if (event->button() == Qt::RightButton) {
        // A right click ignores the modifiers: on a selected block it keeps the group for the
        // menu, on another block it selects that one first.
        shiftDown = ctrlDown = false;
        SelectByClick(at, false);
        if (contextMenu) contextMenu(viewport()->mapToGlobal(at));
    }
    // Tells mouseDoubleClickEvent, which passes its event through here, whether the click hit an
    // item.
    hadClickItem_ = clickedItem != nullptr;
    event->accept();
}

void CProcessView::mouseMoveEvent(QMouseEvent* event) {
    // The item view's own rubber-band selection is not wanted; dragging blocks is the view's own.
    if (dragPending) DragMove(event);
    event->accept();
}

QString CProcessView::DrawingBlockHint(const CCADPNode* block) const {
    const auto* drawing = dynamic_cast<const CCADPDisegno*>(block);
    RecordModulo* module = frame ? frame->Module() : nullptr;
    // A block whose object is gone has no hint (the lookup would be fatal).
    if (!drawing || drawing->objectCode <= 0 || !module ||
        BoxElementFind(module->oggetti, drawing->objectCode) == 0)
        return {};
    int32_t* entries = nullptr;
    int32_t count = 0;
    GetParametriOggetto(*module, drawing->objectCode, entries, count);
    QStringList names;
    // The array holds three numbers per entry, the first being the variable's code, so entry 2
    // starts at index 6. Entries with code 0 name no variable and are skipped.
    for (int32_t k = 0; entries && k < count; ++k)
        if (const int32_t code = entries[3 * k]; code != 0)
            names.push_back(platform::AnsiToQString(VariableName(module, code)));
    // The array was allocated by the call above and must be released here, after the names have
    // been read from it.
    if (entries) Deallocate(entries);
    return names.join(QStringLiteral("\r\n"));
}

bool CProcessView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QTreeWidgetItem* item = itemAt(help->pos());
    // Moving to another item hides the old tip first, so it does not linger over an item that has
    // no hint.
    if (item != hoverItem) {
        hoverItem = item;
        QToolTip::hideText();
    }
    const QString hint = DrawingBlockHint(BlockOf(item));
    if (hint.isEmpty())
        event->ignore();
    else
        QToolTip::showText(help->globalPos(), hint, viewport());
    // Reports the event as handled in both cases, so the base class shows no tip of its own.
    return true;
}

void CProcessView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragPending) EndDrag(event);
    event->accept();
}

void CProcessView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second button-down of a double click arrives here in place of a press: it selects as a
    // press does (a quick click on another block), and on an item it then asks for the properties.
    mousePressEvent(event);
    // A double click with the right button has already opened the menu through the press handling
    // and asks for no properties.
    if (event->button() != Qt::LeftButton || !hadClickItem_) return;
    if (properties)
        properties();
    else
        OnProperties();
}

void CProcessView::contextMenuEvent(QContextMenuEvent* event) {
    // The right button-down already opened the menu; the keyboard's menu key opens it here.
    if (event->reason() != QContextMenuEvent::Mouse && contextMenu) contextMenu(event->globalPos());
    event->accept();
}

// The base class moves the caret first, and comparing it before and after shows whether the key
// did so. Moving onto an already marked item keeps the group. The anchor for Shift and Ctrl clicks
// does not follow the keyboard.
void CProcessView::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* old = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* now = currentItem();
    if (now == old || !now || now->isSelected()) return;
    // A caret moved by the keyboard onto an unselected block selects that block alone.
    SelectNode(BlockOf(now));
    setUpdatesEnabled(false);
    // Comes after SelectNode, which clears the old marks and leaves the new block unmarked.
    MarkSelection();
    setUpdatesEnabled(true);
}
