// The tree pane of a procedure window: one item per block of the procedure, showing the block's
// code line (C or FORTRAN, with or without comments) and its picture, disabled blocks in bold. It
// keeps the selection of blocks on which the editing commands act (click, Ctrl and Shift rules),
// stores the items' expanded state in the blocks' flags, and keeps its display options and font in
// the settings cache ("ProcessWnd"). Its editing commands insert, delete, edit, enable and disable
// blocks and move or copy them by drag and drop, each as one undo step of the module.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cad/engine/procedure/tree/procedure_node.h"
#include "platform/ui/cmd_target.h"

class CCADPProcesso;
class CCADUndo;
class ProcedureDrawView;
class QLabel;
struct RecordDocumento;

// Display commands of the tree pane.
inline constexpr UINT kCmdLinguaggioC = 33026;
inline constexpr UINT kCmdLinguaggioFortran = 33027;
inline constexpr UINT kCmdTreePulsanti = 33073;
inline constexpr UINT kCmdTreeLinee = 33074;
inline constexpr UINT kCmdTreeLineeRadice = 33075;
inline constexpr UINT kCmdTreeImmagini = 33076;
inline constexpr UINT kCmdTreeCommenti = 33077;
inline constexpr UINT kCmdTreeCarattere = 33078;

// Editing commands of the tree pane.
inline constexpr UINT kCmdProprieta = 33022;
inline constexpr UINT kCmdElimina = 33023;
inline constexpr UINT kCmdAbilita = 33071;
inline constexpr UINT kCmdDisabilita = 33072;
// Insert commands: 34000 + i inserts the kind of row i of the insert table (procedure_tree_edit.cpp).
inline constexpr UINT kCmdInserisciPrimo = 34000;
inline constexpr UINT kCmdInserisciDisegno = 34007;
inline constexpr UINT kCmdInserisciUltimo = 34016;

// Bits of the display flags ("ProcessWnd"/"TreeFlag").
inline constexpr int32_t kTreeFlagPulsanti = 1;
inline constexpr int32_t kTreeFlagLinee = 2;
inline constexpr int32_t kTreeFlagLineeRadice = 4;
inline constexpr int32_t kTreeFlagImmagini = 8;
inline constexpr int32_t kTreeFlagCommenti = 16;

// Sub-codes of the application notification that the tree pane answers.
inline constexpr int32_t kNotifyPuoInserireDisegno = 27;
inline constexpr int32_t kNotifyPrimoSelezionato = 28;
inline constexpr int32_t kNotifySvuotaSelezione = 36;
inline constexpr int32_t kNotifySelezionaNodo = 43;
inline constexpr int32_t kNotifyNodoRimosso = 46;

// Sub-codes the procedure panes send to their frame.
inline constexpr int32_t kNotifyModuloModificato = 4;
inline constexpr int32_t kNotifyRidisegnaRiquadri = 5;
inline constexpr int32_t kNotifyRecordModulo = 8;
inline constexpr int32_t kNotifyCodiceModulo = 11;
inline constexpr int32_t kNotifySpostaCopiaNodi = 13;
inline constexpr int32_t kNotifyTipoModulo = 17;
inline constexpr int32_t kNotifyVistaDisegno = 21;
inline constexpr int32_t kNotifyProprietaOggetto = 48;

// "ATTENZIONE! L'elemento(i) di processo che si vuole cancellare contiene dei discendenti..."
inline constexpr int32_t kMsgCancellaDiscendenti = 348;
// Pixels the cursor may move from the button-down before a drag starts.
inline constexpr int kDragThreshold = 3;
// Pause between two scrolls of the tree while a drag holds the cursor above or below it.
inline constexpr int kDragScrollPauseMs = 250;

// "ATTENZIONE!\nDebugger attivo! ...": the refusal of what cannot happen while debugging.
inline constexpr int32_t kMsgDebuggerAttivo = 406;

// The move record of WM_CAD_NOTIFY 13: the blocks to move or copy (the tree view's selection,
// replaced by the copies after a copy), the place of the block they go before, and copy or move.
struct NodeMoveRecord {
    CCADPNodeArray* nodes = nullptr;
    CNodePosition target;
    int32_t copy = 0;
};

class CProcessView : public QTreeWidget,
                     public ProcedureTreeControl,
                     public CCmdTarget,
                     public ProcessoTreeWatcher {
  public:
    explicit CProcessView(QWidget* parent = nullptr);
    ~CProcessView() override;

    // The tree shown and the frame that owns the debugger; set before OnInitialUpdate.
    CCADPProcesso* root = nullptr;
    ProcessFrameLink* frame = nullptr;

    int32_t treeFlags = 15;
    // The selected blocks in the order they were added (not owned).
    CCADPNodeArray selection;
    QTreeWidgetItem* anchorItem = nullptr;
    QTreeWidgetItem* clickedItem = nullptr;
    bool shiftDown = false;
    bool ctrlDown = false;
    QTreeWidgetItem* hoverItem = nullptr;

    // Where the editing commands keep their undo steps and whose objects they delete; the
    // application's when none is set.
    CCADUndo* undoStore = nullptr;
    RecordDocumento* document = nullptr;

    // Drag and drop: armed by a left button-down on an item without Shift, running once the
    // cursor has left the threshold around dragStart over a block that may be dragged.
    bool dragPending = false;
    QPoint dragStart;
    bool dragging = false;
    QTreeWidgetItem* dragItem = nullptr;
    QTreeWidgetItem* dropItem = nullptr;
    // The picture of the dragged item that follows the cursor.
    std::unique_ptr<QLabel> dragImage;

    // Hooks of the procedure window. highlighter draws the objects of the selected drawing blocks
    // in the highlight mode (the drawing view); contextMenu opens the block menu at a screen
    // point; properties, when set, takes the double click's properties request (else
    // OnProperties).
    std::function<void()> highlighter;
    std::function<void(const QPoint& screen)> contextMenu;
    std::function<void()> properties;

    // Reads the display flags, fills the control from root, selects the end block of the root when
    // no block is marked selected, and puts the caret on the first selected block.
    void OnInitialUpdate();
    // Unlinks the blocks from the control and empties it.
    void DetachTree();

    // The answers to the application notification's sub-codes (0 where there is nothing to say).
    intptr_t OnAppNotify(int32_t code, intptr_t lParam);

    // Makes block the only selected one without moving the caret or marking the items.
    void SelectNode(CCADPNode* block);
    // Appends block; an IF also takes the ELSE IF and ELSE blocks that follow it.
    void AddToSelection(CCADPNode* block);
    // Gives every selected block's item and its descendants the selected state and flag.
    void MarkSelection();
    // Draws the selected drawing blocks' objects in the highlight mode (not while debugging).
    void HighlightSelection();

    // Editing commands (procedure_tree_edit.cpp). Each acts on the selection, records one undo
    // step on the module's undo stack and tells the frame that the document changed; none acts
    // while the frame's debugger runs.
    // Inserts a block of kind (a NodeKind) before the first selected block after its dialog's OK.
    void InsertBlock(int32_t kind);
    // Deletes the selected blocks (asking first when they hold others) and their drawing objects.
    void OnDelete();
    // Opens the caret block's dialog; a drawing block's object gets the drawing view's properties.
    void OnProperties();
    void OnEnable() { SetEnabled(true); }
    void OnDisable() { SetEnabled(false); }
    void SetEnabled(bool enable);
    bool CanInsert(UINT command) const;
    bool CanDelete() const;
    bool CanEditProperties() const;
    bool CanSetEnabled() const;

    // The names of the variables that drive a drawing block's object, one a line; empty for other
    // blocks and for objects without variables.
    QString DrawingBlockHint(const CCADPNode* block) const;

    static CCADPNode* BlockOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOf(const CCADPNode* block);

    // ProcedureTreeControl
    uintptr_t InsertItem(uintptr_t parent, uintptr_t after, int32_t image) override;
    void SetItemText(uintptr_t item, const std::string& text) override;
    void SetItemData(uintptr_t item, CCADPNode* node) override;
    void SetItemState(uintptr_t item, bool selected, bool bold, bool expanded) override;
    void SetItemBold(uintptr_t item, bool bold) override;
    bool IsItemExpanded(uintptr_t item) const override;
    void DeleteItem(uintptr_t item) override;

    // ProcessoTreeWatcher: the shown tree is going, the view empties.
    void TreeGoing(CCADPProcesso& tree) override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void MapDisplayCommands();
    void MapEditCommands();
    bool Debugging() const;
    // The frame window (the nearest ancestor that takes numbered messages, splitters aside) and a
    // notice to it.
    intptr_t NotifyFrame(int32_t code, intptr_t data = 0) const;
    RecordModulo* EditModule() const;
    ProcedureDrawView* DrawView() const;
    // Pushes a finished undo block with the tag onto the module's undo stack (emptying redo).
    void PushUndo(int32_t tag, const std::vector<uint8_t>& block);
    void Changed() const;
    void SetDisabledDeep(CCADPNode& block, bool disabled);
    // Drag and drop (procedure_tree_edit.cpp).
    void DragMove(QMouseEvent* event);
    void BeginDrag(const QPoint& at);
    void DragAutoScroll(const QPoint& at);
    void SetDropItem(QTreeWidgetItem* item);
    void EndDrag(QMouseEvent* event);
    bool AcceptsDrop(const QTreeWidgetItem* item) const;
    void ApplyStyleFlags();
    void ApplyImages();
    void ToggleFlag(int32_t bit);
    void OnFont();
    void ReadFont();
    void RefreshTexts();
    void SelectByClick(const QPoint& at, bool left);
    void SetSelectedDeep(QTreeWidgetItem* item, bool selected);
    void ClearMarks();
    void ForgetItem(QTreeWidgetItem* item);

    bool filling_ = false;
    bool hadClickItem_ = false;
    // An armed drag that the running debugger refused (told on button-up).
    bool dragRefused_ = false;
    QElapsedTimer lastDragScroll_;
};
