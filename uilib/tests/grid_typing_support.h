// How a user reaches a grid's cell to type into it, for the tests of the dialogs that hold a grid:
// a click or a double click on the cell, or Return given on the cell before (which opens the next
// one with its value selected) and then a click or double click on it, or Return alone.
#pragma once

#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <cstdint>

#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"

namespace gridtyping {

enum class Reach { Click, ReturnThenClick, Return, DoubleClick, ReturnThenDoubleClick };

// The cell before was typed and given with Return first.
inline bool AfterReturn(Reach reach) {
    return reach == Reach::ReturnThenClick || reach == Reach::Return || reach == Reach::ReturnThenDoubleClick;
}
inline bool ByDoubleClick(Reach reach) {
    return reach == Reach::DoubleClick || reach == Reach::ReturnThenDoubleClick;
}

// Where the user's keys go: the editor while a cell is edited, else the grid's cells.
inline QWidget* KeyTarget(CLVGridWnd& grid) {
    return grid.m_editing ? static_cast<QWidget*>(grid.m_editor) : grid.Client();
}
inline void TypeKeys(CLVGridWnd& grid, const char* keys) {
    for (const char* key = keys; *key; ++key)
        QTest::keyClick(KeyTarget(grid), *key);
}

// A press, a release, a press, the double click and a release, as the window system gives them.
inline void DoubleClick(QWidget* target, const QPoint& point) {
    QTest::mousePress(target, Qt::LeftButton, {}, point);
    QTest::mouseRelease(target, Qt::LeftButton, {}, point);
    QTest::mousePress(target, Qt::LeftButton, {}, point);
    QTest::mouseDClick(target, Qt::LeftButton, {}, point);
    QTest::mouseRelease(target, Qt::LeftButton, {}, point);
}

// Clicks or double-clicks near the right end of the cell as reach says (Return alone points at
// nothing); once the cell is open its editor lies over it and takes the pointer.
inline void PointAtCell(CLVGridWnd& grid, int32_t row, int32_t column, Reach reach) {
    QRect cell;
    grid.GetCellRect(cell, row, column);
    const QPoint point(cell.right() - 3, cell.center().y());
    QWidget* target = KeyTarget(grid);
    const QPoint at = grid.m_editing ? grid.m_editor->mapFrom(grid.Client(), point) : point;
    switch (reach) {
    case Reach::Click:
    case Reach::ReturnThenClick:
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        break;
    case Reach::Return:
        break;
    case Reach::DoubleClick:
    case Reach::ReturnThenDoubleClick:
        DoubleClick(target, at);
        break;
    }
}

} // namespace gridtyping
