// The menu commands that insert objects, with the object family and variant each one starts.
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

struct InsertCommand {
    UINT id;
    int32_t command; // object family
    int32_t variant; // construction variant, 0 when the family has one
};

// The insert command of a menu id, or nullptr.
const InsertCommand* FindInsertCommand(UINT id);
// Every insert command, for the view's command map.
const InsertCommand* InsertCommands(int32_t& count);
