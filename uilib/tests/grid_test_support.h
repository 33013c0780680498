// A grid over a fake owner, shown offscreen, and the key and mouse input a user would give it.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"
#include "uilib/header_cell.h"
#include "uilib/tests/fake_grid_owner.h"

class GridTest : public ::testing::Test {
  public:
    static void Mouse(QWidget* target, QEvent::Type type, const QPoint& point,
                      Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

  protected:
    // Makes the grid with extra style bits set through the setters and lays it out in
    // kPlacement. Configure the owner before calling.
    void Make(uint32_t style = 0, LVGridFlavour flavour = LVGridFlavour::Analysis) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        owner->setFont(font);
        owner->resize(700, 500);
        grid = new CLVGridWnd(owner.get(), flavour);
        grid->SetStyleBits(style, TRUE);
        ASSERT_TRUE(grid->CreateGrid(0, QRect(0, 0, 10, 10), owner.get(), 77));
        grid->ResetGrid(kPlacement);
        owner->show();
        QApplication::setActiveWindow(owner.get());
        QApplication::processEvents();
    }

    QPoint CellCentre(int32_t row, int32_t column) const {
        QRect rect;
        grid->GetCellRect(rect, row, column);
        return rect.center();
    }

    static void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {},
                    const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    // A key typed where the user's focus is: the editor while editing, else the grid.
    void Type(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
        Key(grid->m_editing ? static_cast<QWidget*>(grid->m_editor) : grid->Client(), key, modifiers, text);
    }
    static void Click(QWidget* target, const QPoint& point) {
        Mouse(target, QEvent::MouseButtonPress, point);
        Mouse(target, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    void ExpectCurrent(int32_t row, int32_t column) const {
        EXPECT_EQ(grid->m_currentRow, row);
        EXPECT_EQ(grid->m_currentColumn, column);
    }
    void ExpectSelection(int32_t c1, int32_t c2, int32_t r1, int32_t r2) const {
        int32_t a, b, c, d;
        grid->GetSelection(a, b, c, d);
        EXPECT_EQ(a, c1);
        EXPECT_EQ(b, c2);
        EXPECT_EQ(c, r1);
        EXPECT_EQ(d, r2);
    }

    const QRect kPlacement{10, 10, 600, 400};
    std::unique_ptr<FakeGridOwner> owner = std::make_unique<FakeGridOwner>();
    CLVGridWnd* grid = nullptr;
};
