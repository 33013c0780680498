// The view the drawing benchmarks draw into: a raster back buffer attached to a view record at
// one world unit per pixel (96 dpi), the size of a full HD window unless told otherwise.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "platform/gdi/gdi.h"

namespace benchview {

inline constexpr int32_t kWidth = 1920;
inline constexpr int32_t kHeight = 1080;
inline constexpr double kPixel = 0.0254 / 96;

// The window record of the view-change operation 1.
struct Finestra {
    int32_t handle, technology, width, height;
    double pixelX, pixelY;
};

template <typename T> void PutAt(uint8_t* at, int32_t offset, const T& v) {
    std::memcpy(at + offset, &v, sizeof v);
}

// Gives the view record the device context dc (a back buffer of width x height pixels), that
// window, and the origin at the lower-left corner with one world unit per pixel.
inline void Attach(uint8_t* grc, HDC dc, int32_t width = kWidth, int32_t height = kHeight) {
    SetDeviceGRC(grc, dc, 0);
    const Finestra window{1, DT_RASDISPLAY, width, height, kPixel, kPixel};
    SetVistaGRC(grc, &window, 1);
    const double origin[3] = {0.0, 0.0, kPixel};
    SetVistaGRC(grc, origin, 11);
}

// Appends count thin solid lines to the module, codes 1 to count, each from a random point of
// [0, width] x [0, height] along a random step of at most step in x and y (seed 17).
inline void AddRandomLines(RecordModulo& module, int32_t count, double width, double height, double step) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> x(0, width), y(0, height), delta(-step, step);
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = 1;
    uint8_t* block = nullptr;
    int32_t capacity = 0;
    for (int32_t i = 0; i < count; ++i) {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoRetta);
        o.codice = i + 1;
        PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
        PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt(o.fissa, kDimRiferimento, Vettore3{delta(random), delta(random), 0});
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
        PutAt(o.fissa, layout->slot[kIndiceLinea], style);
        DescrittoreOggetto d{};
        ComprimiOggettoBuffer(o, d, block, capacity);
        BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, block);
        TerminateOggetto(o);
    }
    if (block) Deallocate(block);
}

} // namespace benchview
