// PXR: fire resistance of structural cross-sections.
#include "analysis/app/application.h"

int main(int argc, char** argv) {
    pxr::app::CPXRApp app;
    return app.Run(argc, argv);
}
