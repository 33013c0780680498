// Any bytes opened as a document with File > Apri, its module windows restored: the program must
// open what it can use and refuse or leave out the rest with a message, never with a fatal error
// (the default fatal handler aborts, which the fuzzer reports).
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "cad/app/fuzz/document_open_fuzz.h"

namespace {

// The program started once for the whole run, in a folder of its own that stands for the runtime
// folder, the home and the profile, without a display.
struct Started {
    // The program sees a command line without arguments: the fuzzer's own are not files to open.
    explicit Started(char** argv) {
        char pattern[] = "/tmp/document_open_fuzzXXXXXX";
        folder = QString::fromLocal8Bit(::mkdtemp(pattern));
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME"})
            ::setenv(name, folder.toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").toLocal8Bit().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = std::make_unique<QApplication>(argc, argv);
        app = std::make_unique<CCADApp>();
        started = app->InitInstance() != FALSE;
    }
    int argc = 1;
    QString folder;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<CCADApp> app;
    bool started = false;
};
Started* g_started = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    g_started = new Started(*argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_started || !g_started->started) std::abort();
    openfuzz::OpenAnyDocument(*g_started->app, g_started->folder + "/Documento.grc", data, size);
    return 0;
}
