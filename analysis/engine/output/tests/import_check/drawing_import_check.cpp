// Reads one exchange file with the CAD program's own import into a new document and prints what
// arrived, one "key=value" line each: result (0 imported), message (the import's message box),
// name (the module), objects, layers (defined besides layer 0) and styles (in the module's six
// tables, standard ones included). The drawing tests of PXR run it as a separate process: the two
// programs' engines are never linked together.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/exchange/gif_import.h"
#include "platform/core/codepage.h"
#include "platform/core/message_box.h"

namespace {
std::string g_message;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawing_import_check <exchange file>\n");
        return 2;
    }
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        g_message = std::string(request.text);
        return platform::kMessageOk;
    });
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    RecordDocumento document{};
    CreateDocumento(document);
    int32_t kind = 0, code = 0, result = -1;
    ImportaGrInFile_CtrlCapStip(document, fd, kModuloDisegno, kind, code, result);
    ::close(fd);
    for (char& c : g_message)
        if (c == '\n') c = ' ';
    std::printf("result=%d\nmessage=%s\n", result, g_message.c_str());
    RecordModulo* module = nullptr;
    if (result == 0 && kind != 0) GetPointerModulo(document, kind, code, module);
    if (module) {
        int layers = 0;
        for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer)
            if (layer != 0 && module->layer[IndiceLayer(layer)].flags != 0) ++layers;
        int styles = 0;
        for (const StiliModulo& table : module->stili)
            styles += table.voci.count;
        std::printf("name=%s\nobjects=%d\nlayers=%d\nstyles=%d\n",
                    platform::Utf16ToUtf8(module->nome).c_str(), module->oggetti.count, layers, styles);
    }
    TerminateDocumento(document);
    return 0;
}
