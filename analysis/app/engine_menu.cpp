/*
 * Each engine pop-up and item stores its menu path as a Qt property, and that path is the only
 * link back to the engine's menu nodes. RebuildEnginePopup reads the path of the pop-up, walks the
 * engine's menu down to the node it names and appends that node's children with longer paths.
 * SetPath must therefore have run on a pop-up before it is rebuilt.
 */
#include "analysis/app/engine_menu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "analysis/services/shell_text.h"
#include "analysis/app/shell_messages.h"
#include "platform/ui/menu.h"

namespace pxr::app {
namespace {

constexpr const char* kPathProperty = "pxrEngineMenuPath";

QVariant ToVariant(const MenuPath& path) { return QVariant::fromValue(path); }

// A menu or action without the property gives an empty path, which IsEngineMenuPath answers with
// false.
MenuPath FromVariant(const QVariant& value) {
    return value.canConvert<MenuPath>() ? value.value<MenuPath>() : MenuPath{};
}

// The node a pop-up lists: the root for a top-level menu, else the pop-up item its path ends in.
MenuNode ParentOf(const MenuPath& path) {
    MenuNode parent = WalkMenuPath(path);
    if (path.size() <= 1) parent = MenuNode{};
    return parent;
}

} // namespace

int32_t EngineMenuMode(const MenuPath& path) {
    return !path.isEmpty() && path.front() == kDataMenuPosition ? kMenuData : kMenuAnalysis;
}

bool IsEngineMenuPath(const MenuPath& path) {
    return !path.isEmpty() && (path.front() == kDataMenuPosition || path.front() == kAnalysisMenuPosition);
}

MenuNode WalkMenuPath(const MenuPath& path) {
    const int32_t mode = EngineMenuMode(path);
    MenuNode record{};
    int32_t parent = 0;
    int32_t higher = 0;
    // Entry 0 only chose the mode. With {3, 2, 10050} the third node of the top level is taken,
    // since calls is 3 when entry is 2, and then command 10050 is looked for among its children.
    for (qsizetype k = 1; k < path.size(); ++k) {
        const int32_t entry = path[k];
        record = MenuNode{};
        record.parent = parent;
        // Entries above 10000 are command ids; others are 0-based positions, separators counted.
        for (int32_t calls = 1;; ++calls) {
            GetMenuNode(record, mode);
            if (record.node == 0) break;
            if (entry > kFirstEngineCommand ? record.command == entry : calls == entry + 1) break;
        }
        higher = parent;
        parent = record.node;
    }
    record.parent = higher;
    return record;
}

MenuPath PathOf(const QMenu* popup) { return popup ? FromVariant(popup->property(kPathProperty)) : MenuPath{}; }

MenuPath PathOf(const QAction* action) {
    return action ? FromVariant(action->property(kPathProperty)) : MenuPath{};
}

void SetPath(QMenu* popup, const MenuPath& path) { popup->setProperty(kPathProperty, ToVariant(path)); }

MenuNode RebuildEnginePopup(QMenu* popup) {
    const MenuPath path = PathOf(popup);
    const int32_t mode = EngineMenuMode(path);
    const MenuNode parent = ParentOf(path);
    CMenu menu(popup);
    menu.RemoveAll();

    MenuNode record{};
    // The same record goes into every call, because GetMenuNode continues from the node it holds;
    // a fresh record would start the list again.
    record.parent = parent.node;
    for (int32_t position = 0;; ++position) {
        GetMenuNode(record, mode);
        if (record.node == 0) break;
        // A separator still uses up a position, as WalkMenuPath counts it too: after an item and a
        // separator, a pop-up gets position 2.
        if (record.node < 0) {
            menu.AppendMenu(MF_SEPARATOR);
            continue;
        }
        int32_t state = 0;
        GetInputState(record, state, mode);
        if (record.submenu == 1) {
            CMenu child = menu.AppendPopup(ShellText(record.caption));
            SetPath(child.Popup(), MenuPath(path) << position);
            QAction* own = child.Popup()->menuAction();
            // A negative state leaves a pop-up enabled, while a plain item needs a state above 0.
            own->setEnabled(state != 0);
            own->setCheckable(state == 2);
            own->setChecked(state == 2);
        } else {
            menu.AppendMenu(MF_STRING, static_cast<UINT>(record.command), ShellText(record.caption));
            QAction* item = menu.ActionAt(menu.GetMenuItemCount() - 1);
            item->setProperty(kPathProperty, ToVariant(MenuPath(path) << record.command));
            // The frame sends the command itself together with the item's path, so the menu
            // bar's own dispatch by id must not see it a second time.
            item->setData(QVariant());
            item->setEnabled(state > 0);
            item->setCheckable(state == 2);
            item->setChecked(state == 2);
        }
    }
    return parent;
}

} // namespace pxr::app
