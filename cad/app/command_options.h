// Drawing commands come in groups of variants (a circle by centre and radius, by diameter ...).
// The option table of a group lists its variants with the engine code and the menu text of
// each, and may name a values command; every command of the group gives the same table. Also
// the string id that names a command in the undo and redo menus.
#pragma once

#include <cstdint>

#include "platform/ui/menu.h"

struct CommandOption {
    int32_t engineCode;
    int32_t command;
    int32_t stringId; // menu and pane text
};

struct CommandOptionTable {
    const CommandOption* entries;
    int32_t count;
    int32_t valuesCommand;  // 0 when the group has none
    int32_t valuesStringId; // its menu text
};

// The table of the command's group, or nullptr.
const CommandOptionTable* CommandOptions(int32_t command);
// The string id naming the command in undo texts (and tagging its undo records); 0 when none.
int32_t UndoDescriptionId(int32_t command);
// Kind of a last command for the status bar: 1 none, 2 no variants, 3 variants, 4 variants and
// values.
int32_t LastCommandKind(int32_t command);

// Empties the pop-up and fills it with the group's variants (and, with values set, a separator
// and the values command). FALSE when the command has no table.
BOOL BuildOptionsMenu(CMenu popup, int32_t command, BOOL values);
// Rebuilds the option sub-pop-ups of a module menu: those of Inserisci (the bar's fifth pop-up)
// and the three of Modifica > Opzioni (the last item of the sixth).
void FillModuleMenuOptions(CMenu menu);
