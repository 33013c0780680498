// CLVLeftNumber: one header cell of a grid (a row header, a column header or an extra header over
// a group of columns), a child window of the grid's owner. It paints its text and its selection
// state, selects its row or column when clicked, and carries out the drag of a column border.
// It deletes itself when its window is destroyed, as the owner's child.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>

#include "platform/ui/wnd.h"

class CLVGridWnd;

class CLVLeftNumber : public CWnd {
  public:
    CLVLeftNumber(CLVGridWnd* grid, int32_t kind, QWidget* parent);
    ~CLVLeftNumber() override;

    void SetWindowText(const QString& text);
    const QString& GetWindowText() const { return m_text; }

    int32_t m_index = 0;
    int32_t m_alignment = 0; // 0 left, 1 centre, 2 right
    int32_t m_kind = 0;      // 0 row header, 1 column header, 2 extra header
    CLVGridWnd* m_grid;
    QPoint m_dragStart;
    QPoint m_lastDrag;
    bool m_resizable = false;
    int32_t m_resizeColumn = -1;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The column whose right border lies under x (6-pixel hot zones), or -1.
    int32_t HotColumn(int x);
    // x in the grid's client coordinates.
    int32_t GridX(const QPoint& point) const;
    void Band(int32_t x);

    QString m_text;
};
