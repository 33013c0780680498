// The CAD program as the drawing viewer of the analysis program. The analysis program finds the
// main window on the message bus by the named message "YYYToCADMessage", attaches to it, writes
// drawing exchange files and the command file "GIFShow" into the link folder, asks the program to
// show them, and detaches at its end; the program closes itself when its last client detaches.
// CCADApp::OnLinkMessage (cad_app.h) answers the messages.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ui/window_messages.h"

// The number of the named message "YYYToCADMessage", the same in both programs.
extern const UINT g_nLinkMessage;

// Requests of the link message (wParam).
inline constexpr WPARAM kLinkProbe = 1;
inline constexpr WPARAM kLinkAttach = 2;
inline constexpr WPARAM kLinkDetach = 3;
inline constexpr WPARAM kLinkShow = 4;

// The link folder of this installation (with a closing "/"): the one the analysis program of the
// same installation writes into. Empty when it cannot be made, or with makeIt false when it does
// not exist yet.
QString AnalysisLinkFolder(bool makeIt = true);

// Reads the command file "GIFShow" of folder (with a closing "/"; the name is found without regard
// to case): line 1 must read as 0, line 2 gives the tiling mode, each further line an entry (the
// text after its first "=", empty when the line has none or begins with it). FALSE when the file
// cannot be opened, is held by another program, ends before line 2 or does not begin with 0.
BOOL ReadGIFShowFile(const QString& folder, int32_t& tiling, QStringList& entries);

// True when an entry names a file the program may load: a plain name of a file in the link
// folder (no folder part, not hidden, no control characters) with a name before its
// four-character extension.
bool IsLinkEntry(const QString& entry);
