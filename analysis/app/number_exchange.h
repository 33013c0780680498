// Data exchange of numbers typed into dialog edits. A text that is not a number of the kind asked
// for, or outside its range, shows the framework's own message and fails the exchange, which keeps
// the dialog open with the edit's text selected.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

namespace pxr::app {

// A real. An edit that cannot be typed into is not read: its member already holds the exact value
// it shows.
void DDX_Real(CDataExchange* pDX, int id, double& value);
// A whole number from minimum to maximum.
void DDX_Whole(CDataExchange* pDX, int id, int32_t& value, int32_t minimum, int32_t maximum);

} // namespace pxr::app
