// Torvelimax: the CAD program's entry point. The application object is made before main runs;
// main installs the fatal-error exit of the engine and real message boxes, and runs the application.
#include "cad/app/cad_app.h"
#include "cad/services/fatal_exit.h"
#include "platform/ui/win_app.h"

CCADApp theApp;

int main(int argc, char** argv) {
    InstallCADFatalErrorExit();
    InstallWindowMessageBoxes();
    return theApp.Run(argc, argv);
}
