// The procedure window's drawing view as the block dialogs use it: the object pick that inserts
// a drawing object's code as the argument of a geometric function. The drawing view implements
// it; a dialog opened without a view offers no pick.
#pragma once

#include <QEvent>
#include <QPoint>
#include <cstdint>

class QWidget;

class ProcedureDrawView {
  public:
    virtual ~ProcedureDrawView() = default;
    // The widget in whose coordinates the pick's mouse messages are given.
    virtual QWidget* PickWidget() = 0;
    // Starts the view's pick job for a geometric quantity (112101-112105); false when the view
    // cannot start it now.
    virtual bool StartObjectPick(int32_t quantity) = 0;
    // One mouse event of the pick (a move, or a press or release of button) at a point of the
    // pick widget.
    virtual void PickMouseEvent(QEvent::Type type, Qt::MouseButton button, const QPoint& point) = 0;
    // True while the pick job runs.
    virtual bool PickActive() = 0;
    // The code of the object the finished job picked, 0 when none.
    virtual int32_t PickedObjectCode() = 0;
};
