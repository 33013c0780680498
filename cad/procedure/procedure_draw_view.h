// The procedure window's drawing view as the block dialogs use it: the object pick that inserts
// a drawing object's code as the argument of a geometric function. The drawing view implements
// it; a dialog opened without a view offers no pick.
#pragma once

#include <QPoint>
#include <cstdint>

#include "platform/ui/window_messages.h"

class QWidget;

class ProcedureDrawView {
  public:
    virtual ~ProcedureDrawView() = default;
    // The widget in whose coordinates the pick's mouse messages are given.
    virtual QWidget* PickWidget() = 0;
    // Starts the view's pick job for a geometric quantity (112101-112105); false when the view
    // cannot start it now.
    virtual bool StartObjectPick(int32_t quantity) = 0;
    // One mouse message of the pick (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
    // WM_RBUTTONUP) at a point of the pick widget.
    virtual void PickMouseMessage(UINT message, const QPoint& point) = 0;
    // True while the pick job runs.
    virtual bool PickActive() = 0;
    // The code of the object the finished job picked, 0 when none.
    virtual int32_t PickedObjectCode() = 0;
};
