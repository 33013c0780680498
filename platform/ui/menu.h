// Menus and accelerators from a program's resource tables. A menu table is a flat list of items
// with a nesting level: an item with id 0 and a text opens a pop-up holding the items of the next
// level below it, an item with id 0 and no text is a separator, any other item is a command.
// CMenu handles a menu bar or a pop-up by position, as the frames edit their menus while they
// open (window lists, plug-in items, option menus). A command item carries its id in its
// QAction's data; a pop-up's own QAction carries none.
#pragma once

#include <QPoint>
#include <QString>

#include "platform/ui/window_messages.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class CMessageWnd;
class CCmdTarget;

struct MenuItemDef {
    int level;        // 0 for the pop-ups of the bar
    UINT id;          // command id; 0 for a pop-up or a separator
    const char* text; // UTF-8 with "&" mnemonics and "\t" before the shortcut text; nullptr for a separator
};

struct AccelDef {
    const char* keys; // portable key sequence: "Ctrl+N", "F2", "Shift+F6"
    UINT id;
};

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT kMenuPopupId = 0xFFFFFFFFu; // GetMenuItemID of an item that opens a pop-up

class CMenu {
  public:
    CMenu() = default;
    explicit CMenu(QMenu* popup) : popup_(popup) {}
    explicit CMenu(QMenuBar* bar) : bar_(bar) {}

    bool IsValid() const { return popup_ || bar_; }
    QMenu* Popup() const { return popup_; }
    QMenuBar* Bar() const { return bar_; }

    int GetMenuItemCount() const;
    // The command id at a position: 0 for a separator, kMenuPopupId for a pop-up, else the id.
    UINT GetMenuItemID(int position) const;
    // The pop-up opened by the item at a position (invalid when it opens none).
    CMenu GetSubMenu(int position) const;
    // The item's text as the table gives it (with "&" and the "\t" part).
    QString GetMenuString(int position) const;
    // The position of the command id among this menu's own items, or -1.
    int FindItem(UINT id) const;

    void AppendMenu(UINT flags, UINT id = 0, const QString& text = QString());
    // Inserts before the item at a position (appends when the position is past the end).
    void InsertMenu(int position, UINT flags, UINT id = 0, const QString& text = QString());
    // Appends a new empty pop-up under text and returns it.
    CMenu AppendPopup(const QString& text);
    void RemoveMenu(int position);
    void RemoveAll();
    void CheckMenuItem(UINT id, bool checked);
    void EnableMenuItem(UINT id, bool enabled);

    // Runs the pop-up at a screen point; a chosen command goes to owner as WM_COMMAND (posted).
    void TrackPopupMenu(const QPoint& screenPoint, CMessageWnd* owner) const;

    // The action at a position (nullptr when out of range).
    QAction* ActionAt(int position) const;

  private:
    QMenu* popup_ = nullptr;
    QMenuBar* bar_ = nullptr;
};

// How TrackPopupMenu runs a pop-up: by default QMenu::exec. Tests install a runner that looks at
// the pop-up and picks an item without a modal loop; nullptr restores the default.
using PopupMenuRunner = QAction* (*)(QMenu* popup, const QPoint& screenPoint);
void SetPopupMenuRunner(PopupMenuRunner runner);

// Gives a command item the state the target's update handler gives its id: enabled (disabled
// when nobody handles it), checked, and its text when the handler sets one.
void UpdateCommandItem(QAction* action, CCmdTarget& target);
// The same for every command item of a pop-up and of the pop-ups under it: what a frame does to
// its menu's pop-ups before they open, for a pop-up shown at a point (a context menu).
void UpdatePopupItems(CMenu popup, CCmdTarget& target);

// Fills a menu bar from a table of count items.
void LoadMenu(QMenuBar* bar, const MenuItemDef* items, int count);
// Turns a table text into the text Qt shows: the "\t" part is kept as the shortcut column.
QString MenuText(const char* text);
// The command id an action carries (0 for none).
UINT CommandIdOf(const QAction* action);
