// CGridEdit: the grid's in-place editor. Enter, Esc, Ctrl+arrows and Ctrl+Home/End become
// WM_LVGRID_MOVE requests to the grid and never reach the edit line; every other key is the
// edit line's own.
//
// An editor opened with the cell's value selected whole stays that way under a single click, as
// a spreadsheet cell does: what is typed next replaces the value, wherever in the cell the click
// fell. A double click, or a key, ends that: the value is then edited at the caret.
#pragma once

#include <QLineEdit>

class CLVGridWnd;

class CGridEdit : public QLineEdit {
  public:
    CGridEdit(CLVGridWnd* grid, QWidget* parent);

    // Puts the cell's value in selected whole, to be replaced by what is typed.
    void SetWholeValue(const QString& text);
    // Puts the caret at point (editor coordinates), with nothing selected.
    void EditAt(const QPoint& point);
    // The value is no longer selected whole for replacing (the user edits it, or a refusal
    // selected the wrong character).
    void EndWholeValue() { whole_ = false; }
    bool HoldsWholeValue() const { return whole_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The move code of a key, 0 when the key is the edit line's.
    static int MoveCode(const QKeyEvent* event);
    CLVGridWnd* grid_;
    bool whole_ = false;     // the value is selected whole and a click keeps it so
    bool keptPress_ = false; // the button held down was a click that kept it
};
