// The tree pane of a procedure window: one item per block of the procedure, showing the block's
// code line (C or FORTRAN, with or without comments) and its picture, disabled blocks in bold. It
// keeps the selection of blocks on which the editing commands act (click, Ctrl and Shift rules),
// stores the items' expanded state in the blocks' flags, and keeps its display options and font in
// the settings cache ("ProcessWnd").
#pragma once

#include <QTreeWidget>
#include <cstdint>
#include <functional>

#include "cad/procedure/tree/procedure_node.h"
#include "platform/ui/cmd_target.h"

class CCADPProcesso;

// Display commands of the tree pane.
inline constexpr UINT kCmdLinguaggioC = 33026;
inline constexpr UINT kCmdLinguaggioFortran = 33027;
inline constexpr UINT kCmdTreePulsanti = 33073;
inline constexpr UINT kCmdTreeLinee = 33074;
inline constexpr UINT kCmdTreeLineeRadice = 33075;
inline constexpr UINT kCmdTreeImmagini = 33076;
inline constexpr UINT kCmdTreeCommenti = 33077;
inline constexpr UINT kCmdTreeCarattere = 33078;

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

class CProcessView : public QTreeWidget, public ProcedureTreeControl, public CCmdTarget {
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

    // Hooks of the procedure window. highlighter draws the objects of the selected drawing blocks
    // in the highlight mode (the drawing view); contextMenu opens the block menu at a screen
    // point; properties opens the properties of the first selected block; dragArmed is told of a
    // left button-down on an item without Shift, where a drag may start.
    std::function<void()> highlighter;
    std::function<void(const QPoint& screen)> contextMenu;
    std::function<void()> properties;
    std::function<void(QTreeWidgetItem* item, const QPoint& at)> dragArmed;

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
};
