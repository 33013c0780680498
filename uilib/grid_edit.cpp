#include "uilib/grid_edit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/wnd.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

CGridEdit::CGridEdit(CLVGridWnd* grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {
    ::SetDlgCtrlID(this, kLVEditorId);
    setFrame(true);
}

int CGridEdit::MoveCode(const QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kLVMoveNextEditable;
    case Qt::Key_Escape:
        return kLVMoveCancel;
    case Qt::Key_Left:
        return ctrl ? kLVMoveLeft : 0;
    case Qt::Key_Right:
        return ctrl ? kLVMoveRight : 0;
    case Qt::Key_Down:
        return ctrl ? kLVMoveDown : 0;
    case Qt::Key_Up:
        return ctrl ? kLVMoveUp : 0;
    case Qt::Key_Home:
        return ctrl ? kLVMoveFirst : 0;
    case Qt::Key_End:
        return ctrl ? kLVMoveLast : 0;
    default:
        return 0;
    }
}

bool CGridEdit::event(QEvent* event) {
    // Keep Esc and the moves from being taken as shortcuts of the dialog around the grid.
    if (event->type() == QEvent::ShortcutOverride && MoveCode(static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CGridEdit::keyPressEvent(QKeyEvent* event) {
    const int code = MoveCode(event);
    if (code == 0) {
        QLineEdit::keyPressEvent(event);
        whole_ = false;
        return;
    }
    const LPARAM count = code <= kLVMoveUp ? 1 : 0;
    grid_->SendMessage(WM_LVGRID_MOVE, static_cast<WPARAM>(code), count);
    event->accept();
}

void CGridEdit::SetWholeValue(const QString& text) {
    setText(text);
    selectAll();
    whole_ = true;
}

void CGridEdit::EditAt(const QPoint& point) {
    whole_ = false;
    deselect();
    setCursorPosition(cursorPositionAt(point));
}

void CGridEdit::mousePressEvent(QMouseEvent* event) {
    // A click on a cell whose value waits whole to be replaced (the editor opened by Enter, by a
    // move or on request) selects the cell, as anywhere else in the grid: the caret it would place
    // after the value made the next digits extend the value instead of replacing it.
    keptPress_ = whole_ && event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier);
    if (!keptPress_) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    selectAll();
    event->accept();
}

void CGridEdit::mouseMoveEvent(QMouseEvent* event) {
    if (keptPress_) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void CGridEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (keptPress_) {
        keptPress_ = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CGridEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on the whole value opens it for editing where it was clicked; on a value
    // already being edited it is the edit line's own (a word selected).
    if (!whole_ || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    keptPress_ = false;
    EditAt(event->position().toPoint());
    event->accept();
}
