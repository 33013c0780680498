// The engine's two menus in the main menu bar: "&Inserisci" (data) and "&Analisi" (analysis) are
// rebuilt from the engine every time one of their pop-ups opens, so that their items and states
// follow the project. An item is found again by its menu path: entry 0 is the position of the
// top-level menu (2 data, 3 analysis); each later entry is the 0-based position of a pop-up item
// (separators count) or the command id of a plain item. Every engine pop-up and item carries its
// own path, so a chosen item reaches the engine by the path of the action itself.
#pragma once

#include <QList>
#include <cstdint>

#include "analysis/engine/store/command_dispatch.h"

class QAction;
class QMenu;

namespace pxr::app {

using MenuPath = QList<int32_t>;

inline constexpr int32_t kDataMenuPosition = 2;     // "&Inserisci"
inline constexpr int32_t kAnalysisMenuPosition = 3; // "&Analisi"
inline constexpr int32_t kFirstEngineCommand = 10000;
inline constexpr int32_t kLastEngineCommand = 19999;

// The engine's menu of a path: kMenuData for the data menu, else kMenuAnalysis.
int32_t EngineMenuMode(const MenuPath& path);
bool IsEngineMenuPath(const MenuPath& path);

// Walks the engine's menu along path: the record of the item at its end, with parent set to the
// node one level higher (0 for the top level). A path of one entry gives a zero record.
MenuNode WalkMenuPath(const MenuPath& path);

// The path a pop-up or an item of an engine menu carries (empty for others).
MenuPath PathOf(const QMenu* popup);
MenuPath PathOf(const QAction* action);
void SetPath(QMenu* popup, const MenuPath& path);

// Replaces the items of an engine pop-up by the children of the node its path leads to: a
// separator for a negative node, a pop-up (grayed for state 0, checked for 2) for a node with a
// sub-menu, else an item of the node's caption, enabled for a state above 0 and checked for 2.
// Every new pop-up and item carries its path, which ends in the item's command id (the last entry
// of PathOf). Returns the record of the parent node.
MenuNode RebuildEnginePopup(QMenu* popup);

} // namespace pxr::app
