// The system clipboard's side of the drawing copy: the copied objects travel as the clipboard
// document in the user's private temporary folder, and the clipboard carries the program's own
// format to say that the document there is the current clipboard content. Another running
// instance of the same user pastes it through the same folder; anything copied later by any
// program replaces the mark, and then there is nothing to paste.
#pragma once

#include <QString>

// The MIME type of the program's drawing content on the clipboard.
QString DrawingClipboardMimeType();
// Marks the clipboard document as the clipboard's content (nothing without a window system).
void PublishDrawingClipboard();
// True when the clipboard carries the program's drawing content.
bool DrawingClipboardAvailable();
