// The body of the document-repaint fuzzer, shared with the test that replays the inputs kept from
// fuzzing: any bytes as a document file are read and, when the reader keeps the document, the
// extents of every drawing and block are computed and each is repainted whole in a small raster
// view. Stored data must never reach the fatal path on the way (the default fatal handler
// aborts, which the fuzzer reports).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/repaint.h"
#include "platform/core/message_box.h"
#include "platform/gdi/gdi.h"

namespace repaintfuzz {

inline constexpr int32_t kSide = 48;
inline constexpr double kPixel = 0.0254 / 96;

inline int32_t AnswerOk(const platform::MessageBoxRequest&) {
    return platform::kMessageOk;
}

// Fits the module's box into the view and repaints every object.
inline void RepaintModule(RecordDocumento& document, RecordModulo& module, HDC dc) {
    LimitiModulo(document, module);
    const Limiti& box = module.limiti;
    double span = std::fmax(box.massimo[0] - box.minimo[0], box.massimo[1] - box.minimo[1]);
    if (!std::isfinite(span) || span <= 0) span = 1;
    double origin[3] = {box.minimo[0], box.minimo[1], kSide * kPixel / span};
    if (!std::isfinite(origin[0]) || !std::isfinite(origin[1])) origin[0] = origin[1] = 0;
    struct Finestra {
        int32_t handle, technology, width, height;
        double pixelX, pixelY;
    } const window{7, DT_RASDISPLAY, kSide, kSide, kPixel, kPixel};
    SetDeviceGRC(module.grc, dc, 0);
    SetVistaGRC(module.grc, &window, 1);
    SetVistaGRC(module.grc, origin, 11);
    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    OnDrawMD(document, module, request);
    for (int32_t p = 1; p <= module.oggetti.count; ++p) {
        DisegnaOggettoCDM(document, module, p);
        int32_t stop = 0;
        std::memcpy(&stop, module.grc + kGRCStop, sizeof stop);
        if (stop == 1) break;
    }
    OnDrawMDEnd(document, module, request);
}

// True when the reader kept the document (and so it was repainted).
inline bool ReadAndRepaint(const uint8_t* data, size_t size) {
    const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(&AnswerOk);
    bool kept = false;
    const int file = memfd_create("document", 0);
    if (file >= 0) {
        if (size > 0 && ::write(file, data, size) != static_cast<ssize_t>(size)) size = 0;
        ::lseek(file, 0, SEEK_SET);
        RecordDocumento document;
        CreateDocumento(document);
        int32_t result = 0;
        ReadDocumento(file, document, result);
        kept = result == 0;
        if (kept) {
            const HDC dc = CreateRasterDC(kSide, kSide);
            for (const int32_t kind : {kModuloDisegno, kModuloBlocco}) {
                Box* table = nullptr;
                GetPointerBoxModuli(document, kind, table);
                for (int32_t p = 1; table && p <= table->count; ++p) {
                    ElementModulo element;
                    std::memcpy(&element, BoxElementAt(*table, p), sizeof element);
                    if (element.modulo) RepaintModule(document, *element.modulo, dc);
                }
            }
            DeleteDC(dc);
        }
        TerminateDocumento(document);
        ::close(file);
    }
    platform::SetMessageBoxHandler(previous);
    return kept;
}

} // namespace repaintfuzz
