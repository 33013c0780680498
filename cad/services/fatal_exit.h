// The CAD program's end on a fatal engine error.
#pragma once

// Makes every fatal report of the engine show the failing routine's name once (the program's
// title, an OK button, no icon) and end the program at once, without returning into the engine
// and without running exit handlers, so that the document's temporary copy stays for the crash
// recovery at the next start. A report that arrives while the box is open (a repaint re-entering
// the engine) ends the program at once. Tests keep their recording handler instead.
void InstallCADFatalErrorExit();
