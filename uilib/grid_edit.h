// CGridEdit: the grid's in-place editor. Enter, Esc, Ctrl+arrows and Ctrl+Home/End become
// WM_LVGRID_MOVE requests to the grid and never reach the edit line; every other key is the
// edit line's own.
#pragma once

#include <QLineEdit>

class CLVGridWnd;

class CGridEdit : public QLineEdit {
  public:
    CGridEdit(CLVGridWnd* grid, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // The move code of a key, 0 when the key is the edit line's.
    static int MoveCode(const QKeyEvent* event);
    CLVGridWnd* grid_;
};
