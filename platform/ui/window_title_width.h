// The width a window needs to show its title whole: the desktop elides a title that does not fit
// in the middle ("CURVE NOMINALI TEM... DI INCENDIO"), so the programs' windows are made at
// least this wide.
#pragma once

#include <QString>

// The title in the caption font (bold, as window decorations set it) with room for the window's
// icon and its three caption buttons.
int WindowTitleWidth(const QString& title);
