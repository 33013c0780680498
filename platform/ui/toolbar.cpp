#include "platform/ui/toolbar.h"

#include <QAction>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/menu.h"
#include "platform/ui/resource_strings.h"

CToolBar::CToolBar(CFrameWnd* frame, UINT barId)
    : QToolBar(frame), CMessageWnd(this), frame_(frame), barId_(barId) {
    setObjectName(QStringLiteral("toolbar%1").arg(barId));
}

CToolBar::~CToolBar() = default;

void CToolBar::LoadToolBar(const UINT* ids, int count) {
    clear();
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            addSeparator();
            continue;
        }
        const QString text = platform::LoadResourceString(static_cast<int32_t>(ids[i]));
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        const QString tip = newline >= 0 ? text.mid(newline + 1) : text;
        QAction* action = addAction(tip.isEmpty() ? QString::number(ids[i]) : tip);
        action->setData(static_cast<uint>(ids[i]));
        action->setToolTip(tip);
        const UINT id = ids[i];
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (frame_) frame_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        });
    }
}

void CToolBar::SetButtonIcon(UINT id, const QIcon& icon) {
    if (QAction* action = ButtonOf(id)) action->setIcon(icon);
}

QAction* CToolBar::ButtonOf(UINT id) const {
    for (QAction* action : actions())
        if (CommandIdOf(action) == id && id != 0) return action;
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
    if (!target || !isVisible()) return;
    for (QAction* action : actions()) {
        const UINT id = CommandIdOf(action);
        if (id == 0) continue;
        CCmdUI ui(id);
        const BOOL handled = target->OnCmdMsg(id, &ui);
        const bool enabled = handled && ui.m_bEnabled;
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
        if ((ui.m_nCheck != 0) != action->isChecked()) {
            action->setCheckable(true);
            action->setChecked(ui.m_nCheck != 0);
        }
    }
}

bool CToolBar::event(QEvent* event) {
    if (DispatchPostedMessage(event)) return true;
    return QToolBar::event(event);
}
