// The drawing commands of a module window's menus and toolbars as its drawing view carries them
// out: each starts one of the view's jobs with an engine command code and variant (insertion,
// modification, zoom, query, pan), changes a view value (the temporary snap, orthogonal and copy
// modes of the running command, the fillet and break variants, copy or move), hands a reselection
// to the running command, or opens a module settings dialog.
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

class CCADView;

// A command that starts a modification: its engine code and variant (the fillet and break
// commands take their variant from view values 401 and 402 when they start).
struct ModifyCommand {
    UINT id;
    int32_t command;
    int32_t subCommand;
};
const ModifyCommand* FindModifyCommand(UINT id);

// A command that starts the zoom or query job with its engine code and variant.
struct ViewJobCommand {
    UINT id;
    int32_t command;
    int32_t subCommand;
};
const ViewJobCommand* FindZoomCommand(UINT id);
const ViewJobCommand* FindQueryCommand(UINT id);

// The bit of the temporary snap mask (view value 252) that a snap command toggles, -1 for none.
int32_t TemporarySnapBit(UINT id);

// Enters the view's command and update handlers of every command above into its command map.
void MapViewCommands(CCADView& view);
