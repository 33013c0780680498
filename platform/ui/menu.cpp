/*
 * Turns flat item tables into Qt menus, edits and queries those menus by position, and sets item
 * states from command handlers. NewCommandAction stores a command's id in its action and
 * CommandIdOf reads it back, giving 0 for separators and pop-ups, so updating, searching and
 * tracking treat 0 as nothing to do. CMenu keeps only widget pointers and reads the action list
 * afresh on each call, so positions shift as soon as an item is inserted or removed.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/cmd_target.h"
#include "platform/ui/wnd.h"

namespace {

PopupMenuRunner g_popupRunner = nullptr;

QAction* NewCommandAction(QObject* parent, UINT id, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setData(static_cast<uint>(id));
    return action;
}

// Adds items[first..] of level to the menu (a bar or a pop-up); returns the index after them.
template <class Menu> int AddItems(Menu* menu, const MenuItemDef* items, int count, int first, int level) {
    int i = first;
    while (i < count && items[i].level >= level) {
        const MenuItemDef& item = items[i];
        if (item.level > level) { // stray deeper item: skip it
            ++i;
            continue;
        }
        // A pop-up needs a deeper item right after it. With levels 0, 1, 1, 0, the item at 0 opens
        // a pop-up, the nested call adds items 1 and 2 and returns 3, and the loop resumes there.
        // A text with id 0 and nothing below it becomes a plain item without a command.
        const bool opensPopup = item.id == 0 && item.text && i + 1 < count && items[i + 1].level > level;
        if (opensPopup) {
            QMenu* popup = menu->addMenu(MenuText(item.text));
            i = AddItems(popup, items, count, i + 1, level + 1);
            continue;
        }
        if (item.id == 0 && !item.text) {
            menu->addSeparator();
        } else {
            menu->addAction(NewCommandAction(menu, item.id, MenuText(item.text)));
        }
        ++i;
    }
    return i;
}

// An invalid CMenu gives an empty list, so counts are 0 and loops over the items do nothing.
QList<QAction*> ActionsOf(const CMenu& menu) {
    if (menu.Popup()) return menu.Popup()->actions();
    if (menu.Bar()) return menu.Bar()->actions();
    return {};
}

QWidget* WidgetOf(const CMenu& menu) {
    if (menu.Popup()) return menu.Popup();
    return menu.Bar();
}

} // namespace

QString MenuText(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

UINT CommandIdOf(const QAction* action) {
    return action && !action->menu() && !action->isSeparator() ? action->data().toUInt() : 0;
}

void SetPopupMenuRunner(PopupMenuRunner runner) {
    g_popupRunner = runner;
}

void UpdateCommandItem(QAction* action, CCmdTarget& target) {
    const UINT id = CommandIdOf(action);
    if (id == 0) return;
    CCmdUI ui(id);
    const BOOL handled = target.OnCmdMsg(id, &ui);
    action->setEnabled(handled && ui.m_bEnabled);
    // An unchecked action must be checkable before setChecked can take effect. Once checkable it
    // stays so, even when the check is cleared.
    action->setCheckable(ui.m_nCheck != 0 || action->isCheckable());
    action->setChecked(ui.m_nCheck != 0);
    if (ui.m_bTextSet) action->setText(ui.m_strText);
}

void UpdatePopupItems(CMenu popup, CCmdTarget& target) {
    for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
        if (CMenu sub = popup.GetSubMenu(i); sub.IsValid())
            UpdatePopupItems(sub, target);
        else
            UpdateCommandItem(popup.ActionAt(i), target);
    }
}

void LoadMenu(QMenuBar* bar, const MenuItemDef* items, int count) {
    AddItems(bar, items, count, 0, 0);
}

int CMenu::GetMenuItemCount() const {
    return static_cast<int>(ActionsOf(*this).size());
}

QAction* CMenu::ActionAt(int position) const {
    const QList<QAction*> actions = ActionsOf(*this);
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

UINT CMenu::GetMenuItemID(int position) const {
    QAction* action = ActionAt(position);
    if (!action || action->isSeparator()) return 0;
    if (action->menu()) return kMenuPopupId;
    return action->data().toUInt();
}

CMenu CMenu::GetSubMenu(int position) const {
    QAction* action = ActionAt(position);
    return action && action->menu() ? CMenu(action->menu()) : CMenu();
}

QString CMenu::GetMenuString(int position) const {
    QAction* action = ActionAt(position);
    return action ? action->text() : QString();
}

int CMenu::FindItem(UINT id) const {
    const QList<QAction*> actions = ActionsOf(*this);
    // Id 0 is never found, since separators and pop-ups also report 0.
    for (int i = 0; i < actions.size(); ++i)
        if (CommandIdOf(actions[i]) == id && id != 0) return i;
    return -1;
}

void CMenu::AppendMenu(UINT flags, UINT id, const QString& text) {
    InsertMenu(GetMenuItemCount(), flags, id, text);
}

void CMenu::InsertMenu(int position, UINT flags, UINT id, const QString& text) {
    QWidget* widget = WidgetOf(*this);
    if (!widget) return;
    QAction* action = nullptr;
    if (flags & MF_SEPARATOR) {
        action = new QAction(widget);
        action->setSeparator(true);
    } else {
        action = NewCommandAction(widget, id, text);
        if (flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    // ActionAt gives nullptr for a position out of range, negative ones included, and insertAction
    // then appends.
    widget->insertAction(ActionAt(position), action);
}

CMenu CMenu::AppendPopup(const QString& text) {
    if (popup_) return CMenu(popup_->addMenu(text));
    if (bar_) return CMenu(bar_->addMenu(text));
    return CMenu();
}

void CMenu::RemoveMenu(int position) {
    QAction* action = ActionAt(position);
    QWidget* widget = WidgetOf(*this);
    if (!action || !widget) return;
    widget->removeAction(action);
    // removeAction only detaches the action, so one owned by this widget is deleted too, later
    // from the event loop. A pop-up's action belongs to its own QMenu and is only detached.
    if (action->parent() == widget) action->deleteLater();
}

void CMenu::RemoveAll() {
    // Detaching takes effect at once, so the count falls on each pass although deletion is
    // deferred.
    while (GetMenuItemCount() > 0)
        RemoveMenu(GetMenuItemCount() - 1);
}

void CMenu::CheckMenuItem(UINT id, bool checked) {
    for (QAction* action : ActionsOf(*this)) {
        if (CommandIdOf(action) != id) continue;
        action->setCheckable(checked || action->isCheckable());
        action->setChecked(checked);
    }
}

void CMenu::EnableMenuItem(UINT id, bool enabled) {
    for (QAction* action : ActionsOf(*this))
        if (CommandIdOf(action) == id) action->setEnabled(enabled);
}

void CMenu::TrackPopupMenu(const QPoint& screenPoint, CMessageWnd* owner) const {
    if (!popup_) return;
    // A dismissed pop-up yields nullptr, which CommandIdOf turns into 0, so nothing is posted.
    QAction* chosen = g_popupRunner ? g_popupRunner(popup_, screenPoint) : popup_->exec(screenPoint);
    const UINT id = CommandIdOf(chosen);
    if (id != 0 && owner) owner->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
