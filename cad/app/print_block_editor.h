// The editor of the print block: the drawing view's print set-up, opened over the drawing as the
// procedure stands at the block, whose page layout and printer become the block's when accepted.
#pragma once

// Installs the print block's editor.
void InstallPrintBlockEditor();
