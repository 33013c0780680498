// Messages between the CAD program's windows: module frames, drawing views, the main frame and
// its bars. Numbers are fixed, as the windows exchange them as plain integers.
#pragma once

#include "platform/ui/window_messages.h"

inline constexpr UINT WM_CAD_PROGRESS = WM_USER + 3;        // plug-ins' progress: 0 begin, 1 step, 2 end
inline constexpr UINT WM_CAD_ENGINEMESSAGE = WM_APP + 0x14; // wParam 1, lParam a string id
inline constexpr UINT WM_CAD_NOTIFY = WM_APP + 0x15;        // wParam a code, lParam its data
inline constexpr UINT WM_CAD_FRAMECOMMAND = WM_APP + 0x16;  // status-bar requests to the module frame
inline constexpr UINT WM_CAD_STATUSTEXT = WM_APP + 0x17;    // a status pane fits a text
inline constexpr UINT WM_CAD_ENDJOBS = WM_APP + 0x18;       // a command is about to run (wParam its id)
inline constexpr UINT WM_CAD_DIBCACHE = WM_APP + 0x1A; // a view's decoded pictures: 1 find, 2 keep, 3 forget
inline constexpr UINT WM_CAD_INVALIDATE = WM_APP + 0x1B; // repaint a pixel rectangle (lParam) or all (0)
inline constexpr UINT WM_CAD_TOOLBARS = WM_APP + 0x1E;   // show the toolbars of the active module

// The record of WM_CAD_NOTIFY code 2: the prompt of the running command.
struct CADPromptRecord {
    UINT stringId;
    const char* text; // UTF-8, or nullptr
};
