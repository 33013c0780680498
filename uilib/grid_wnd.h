// CLVGridWnd: a spreadsheet-like grid that holds no data. It asks its owner for every count,
// width, text, colour and permission (grid_protocol.h) and keeps only the view: current cell,
// selection, first visible cell and layout. Header cells (CLVLeftNumber) stand around it as
// children of the owner, an in-place editor (CGridEdit) is laid over the current cell while it
// is edited, and a hidden "+" button (id 5) can stand under the last row.
//
// Rows and columns are 0-based. Both programs use one build of the grid; LVGridFlavour selects
// where they differ: the CAD program's grid marks the current cell and the selection whether or
// not it has the focus and leaves the horizontal bar to its range and page; the analysis
// program's marks both only while focused and shows the horizontal bar only while columns are
// hidden.
#pragma once

#include <QFont>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <cstdint>
#include <vector>

#include "platform/ui/wnd.h"
#include "uilib/grid_protocol.h"

class CDialog;
class CGridEdit;
class CLVLeftNumber;
class QPainter;
class QScrollBar;

enum class LVGridFlavour { Analysis, Cad };

// Style bits of a grid.
inline constexpr uint32_t kLVStyleRowHeaders = 0x1;
inline constexpr uint32_t kLVStyleColumnHeaders = 0x2;
inline constexpr uint32_t kLVStyleExtraHeaders = 0x4;
inline constexpr uint32_t kLVStyleHeaderClickSelect = 0x8;
inline constexpr uint32_t kLVStyleBit4 = 0x10;
inline constexpr uint32_t kLVStyleGridLines = 0x20;
inline constexpr uint32_t kLVStyleEnterAlongRows = 0x40;
inline constexpr uint32_t kLVStyleColumnResize = 0x80;
inline constexpr uint32_t kLVStyleRowHeaderSelect = 0x100;
inline constexpr uint32_t kLVStyleColumnHeaderSelect = 0x200;
inline constexpr uint32_t kLVStyleWholeRowSelection = 0x400;
inline constexpr uint32_t kLVStyleDefault = kLVStyleGridLines | kLVStyleEnterAlongRows;

// Selection modes.
inline constexpr int32_t kLVSelectBlock = 0;
inline constexpr int32_t kLVSelectColumns = 1;
inline constexpr int32_t kLVSelectRows = 2;

// Header kinds (also the answers of code 18's question).
inline constexpr int32_t kLVRowHeader = 0;
inline constexpr int32_t kLVColumnHeader = 1;
inline constexpr int32_t kLVExtraHeader = 2;

class CLVGridWnd : public CWnd {
  public:
    explicit CLVGridWnd(CWnd* owner, LVGridFlavour flavour = LVGridFlavour::Analysis);
    ~CLVGridWnd() override;

    // Makes the grid a child of the owner with the owner's font, its editor and append button.
    // The window style is accepted for callers; the grid always has a border and both bars.
    BOOL CreateGrid(uint32_t windowStyle, const QRect& rect, CWnd* owner, int controlId,
                    void* context = nullptr);

    // Style setters: each returns the previous state of its bit.
    BOOL SetRowHeaderStyle(BOOL on);
    BOOL SetColumnHeaderStyle(BOOL on);
    BOOL SetExtraHeaderStyle(BOOL on); // refused without column headers
    BOOL SetHeaderClickSelect(BOOL on);
    BOOL SetRowHeaderSelect(BOOL on);
    BOOL SetColumnHeaderSelect(BOOL on);
    BOOL SetWholeRowSelection(BOOL on);
    BOOL SetStyleBit4(BOOL on);
    BOOL SetGridLines(BOOL on);
    BOOL SetEnterAlongRows(BOOL on);
    BOOL SetTabAlongRows(BOOL on) { return SetEnterAlongRows(on); }
    BOOL SetColumnResize(BOOL on); // refused without column headers
    BOOL SetStyleBits(uint32_t mask, BOOL on);

    // Gives the grid a new font and lays everything out again; returns the previous font.
    QFont SetGridFont(const QFont& font);
    int32_t ColumnWidthFromPercent(int32_t percent) const;
    void SetPlacement(const QRect& rect);
    void ResetGrid(const QRect& rect);
    void OnRowsChanged();
    // Lays the grid out again and repaints all of it.
    void Refresh();

    BOOL SetCurrentCell(int32_t row, int32_t column);
    void SetCurrentCellNoRedraw(int32_t row, int32_t column);
    BOOL EnsureVisible(int32_t row, int32_t column);
    void GetSelection(int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow, int32_t& lastRow);
    BOOL IsCellSelected(int32_t row, int32_t column);
    BOOL IsCurrentCell(int32_t row, int32_t column) const;
    QRect& GetCellRect(QRect& rect, int32_t row, int32_t column) const;
    QRect& GetVisibleCellRect(QRect& rect, int32_t visibleRow, int32_t visibleColumn) const;
    QRect& GetSelectionRect(QRect& rect) const;
    void InvalidateCell(int32_t row, int32_t column);
    void InvalidateRow(int32_t row);
    void InvalidateColumn(int32_t column);
    void InvalidateCellArea();
    BOOL ExtendSelection(int32_t row, int32_t column);
    BOOL ExtendRowSelection(int32_t row);
    BOOL ExtendColumnSelection(int32_t column);

    // Editing: BeginEdit opens the editor over the current cell with its whole text selected;
    // CommitEdit hands the text to the owner (the editor stays open either way); EndEdit commits
    // and closes; ValidateEdit commits for the owner's own needs; StartEdit opens it on request.
    void BeginEdit();
    BOOL CommitEdit(BOOL ownerRequest);
    BOOL EndEdit();
    BOOL ValidateEdit();
    BOOL StartEdit();
    void FocusGrid();
    void DestroyHeaders();

    // One owner question each.
    BOOL CanEditCell(int32_t row, int32_t column);
    int32_t GetRowCount();
    int32_t GetColumnCount();
    int32_t GetColumnWidth(int32_t column);
    int32_t GetColumnHeaderHeight();
    int32_t GetExtraHeaderHeight();
    int32_t GetLastRow();
    int32_t GetLastColumn(int32_t row);
    BOOL HasAppendButton();
    int32_t GetRowStripWidth();
    int32_t SumColumnWidths(int32_t firstColumn, int32_t count);

    // Header strips.
    void LayoutRowHeaders(bool rebuild);
    void LayoutColumnHeaders(bool rebuild);

    // Scroll-bar requests (SB_LINEUP ... SB_BOTTOM) with the thumb position for the thumb codes.
    void OnVScroll(int code, int position);
    void OnHScroll(int code, int position);

    // Draws the visible cells into a painter at the client origin, as the window paints itself.
    void Draw(QPainter& painter, const QRect& clip, bool printing);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The cell area of the grid (the client area: inside the border and the scroll bars).
    QWidget* Client() const { return m_client; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    QPushButton* AppendButton() const { return m_appendButton.data(); }
    const std::vector<QPointer<CLVLeftNumber>>& RowHeaders() const { return m_rowHeaders; }
    const std::vector<QPointer<CLVLeftNumber>>& ColumnHeaders() const { return m_columnHeaders; }
    const std::vector<QPointer<CLVLeftNumber>>& ExtraHeaders() const { return m_extraHeaders; }
    CWnd* Owner() const { return m_owner; }
    const QFont& GridFont() const { return m_font; }
    LVGridFlavour Flavour() const { return m_flavour; }
    // The x-positions of the tracking bands now shown (code 25).
    const std::vector<int32_t>& TrackingBands() const { return m_bands; }

    // Input handlers of the cell area (client coordinates).
    bool OnKeyDown(int key, int repeat, bool shift);
    bool OnChar(char32_t character);
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp();
    void OnLButtonDblClk(const QPoint& point);
    void OnContextMenu(const QPoint& screenPoint);
    void OnSetFocus();
    void OnKillFocus();
    void OnSize();
    // Whether a cell press or a header selection holds the mouse.
    bool HasCapture() const { return m_capture; }
    void ReleaseCapture() { m_capture = false; }

    // View state, readable by owners.
    uint32_t m_style = kLVStyleDefault;
    int32_t m_currentRow = 0;
    int32_t m_currentColumn = 0;
    int32_t m_rowExtent = 0;
    int32_t m_columnExtent = 0;
    int32_t m_firstRow = 0;
    int32_t m_firstColumn = 0;
    int32_t m_rowHeight = 0;
    int32_t m_charWidth = 1;
    int32_t m_totalWidth = 0;
    int32_t m_visibleRows = 0;
    int32_t m_visibleColumns = 0;
    int32_t m_whollyVisibleRows = 0;
    int32_t m_whollyVisibleColumns = 0;
    int32_t m_dragRow = 0;
    int32_t m_dragColumn = 0;
    CGridEdit* m_editor = nullptr;
    bool m_editing = false;
    int32_t m_selectionMode = kLVSelectBlock;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class CLVLeftNumber;

    LRESULT Ask(int32_t code, LPARAM lParam = 0);
    LRESULT AskCell(int32_t code, LVCellInfo& info);
    int32_t ColumnPixels(int32_t widthInChars) const { return widthInChars * m_charWidth + 4; }
    void ComputeFontMetrics();
    void LayoutChildren();
    QSize ClientSize() const;
    void CountVisible();
    void UpdateScrollBars();
    int32_t LastFirstColumn(int32_t lastColumn); // smallest first column showing up to lastColumn
    int32_t MaxFirstRow();
    void ScrollToRow(int32_t firstRow);
    void ScrollToColumn(int32_t firstColumn);
    void ClampedCell(int32_t& row, int32_t& column);
    void HitTest(const QPoint& point, int32_t& row, int32_t& column);
    void InvalidateSelection();
    void InvalidateSelectedHeaders();
    void NotifyCurrentCell();
    void ResetSelectionMode();
    void HideEditor();
    void PlaceEditor();
    LRESULT OnMove(int32_t code, int32_t count);
    LRESULT OnHeaderNotify(int32_t code, LPARAM lParam);
    void SelectFromHeader(int32_t kind, int32_t index);
    void ExtendToDragCell(int32_t row, int32_t column);
    bool MarksShown() const;
    int32_t PixelRow(int32_t visibleRow) const; // top of a row relative to the first visible one
    void PlaceAppendButton();
    QPoint ClientToOwner(const QPoint& point) const;

    CWnd* m_owner;
    LVGridFlavour m_flavour;
    QFont m_font;
    QWidget* m_client = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QPointer<QPushButton> m_appendButton;
    std::vector<int32_t> m_visibleWidths;
    std::vector<QPointer<CLVLeftNumber>> m_rowHeaders;
    std::vector<QPointer<CLVLeftNumber>> m_columnHeaders;
    std::vector<QPointer<CLVLeftNumber>> m_extraHeaders;
    bool m_inSize = false;
    bool m_inScrollBars = false;
    bool m_rebuildHeaders = false;
    QRect m_placement;
    bool m_capture = false;
    std::vector<int32_t> m_bands;
    bool m_created = false;
};

// The grid takes every key for itself, so Esc typed on it would never reach the dialog around it.
// This makes Esc on the grid's cell area, with no cell being edited, the dialog's cancel, as from
// any other control; Esc on a cell being edited still drops only that cell's text.
void PassEscapeToDialog(CLVGridWnd& grid, CDialog& dialog);
