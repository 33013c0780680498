// Drawing of solids and pictures into a 1920 x 1080 back buffer: a prism shaded pixel by pixel
// with its depth buffer (about 600,000 pixels lit), a cylinder of 80 sides as a wire frame, and
// a 1000 x 1000 picture decoded from its stored DIB and warped onto a turned frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/surface_drawing.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// Times three drawing jobs on a canvas made of a graphics record, a raster context and a pen, with
// a bare module wrapped around the record for the calls that want one. The two solids choose a
// render mode through TopView, are turned into surfaces once before timing, and go to
// SuperficieFiFe. The picture skips TopView and goes to DisegnaImmagine as an expanded object.
// Building the objects and the canvas stays outside the timed loops.
struct Canvas {
    uint8_t* grc = nullptr;
    HDC dc = 0;
    RecordModulo module{};
    PennaLinea pen;
    Canvas() {
        CreateGRC(grc);
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(grc, dc);
        SetModeDraw(grc, kModoOggetti);
        // These values go in before CreatePenLine, which is handed only the record to make the pen
        // from.
        PutAt<int32_t>(grc, kGRCTipoLinea, 1);
        PutAt<int32_t>(grc, kGRCColorePenna, 0x00808080);
        PutAt<int32_t>(grc, kGRCColoreBordo, 0x00004000);
        PutAt<int32_t>(grc, kGRCAttributoColori, 1);
        CreatePenLine(grc, pen);
        module.grc = grc;
    }
    ~Canvas() {
        // Depth goes first because it is released through the module, whose grc must still exist;
        // the record itself goes last.
        RilasciaProfondita(module);
        DeletePenLine(grc, pen);
        DeleteDC(dc);
        TerminateGRC(grc);
    }
    // A 3-D parallel view down the z axis with the given render mode.
    void TopView(int32_t render) {
        // Three of these settings sit in the block at kGRCStoredOffset, while the projection
        // matrix is addressed without that offset.
        PutAt<int32_t>(grc, kGRCStoredOffset + kGRCModoVista, 3);
        PutAt<int32_t>(grc, kGRCStoredOffset + kGRCTipoProiezione, 2);
        PutAt(grc, kGRCMatriceProiezione, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt<int32_t>(grc, kGRCStoredOffset + kGRCModoResa, render);
    }
};

void BM_ShadedPrism(benchmark::State& state) {
    Canvas canvas;
    canvas.TopView(kResaOmbreggiata);
    OggettoEspanso prism{}, surface{};
    CreateOggettoTipo(prism, kTipoPrisma);
    // Seen down the z axis, the 1000 x 600 face gives the 600,000 lit pixels. The decimal point
    // matters: a plain 1000 would be deduced as an int and not a double.
    PutAt(prism.fissa, 96, 1000.0);
    PutAt(prism.fissa, 104, 600.0);
    PutAt(prism.fissa, 112, 300.0);
    PutAt(prism.fissa, kOffOrigine, Vettore3{400, 200, 0});
    PutAt(prism.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    CreateOggettoTipo(surface, kTipoSuperficie);
    PrismaToSuperficie(surface, prism);
    for (auto _ : state) {
        // The same prism is drawn at the same depth each time, so depths left by the last frame
        // would affect this one. The clearing counts in the frame time.
        AzzeraProfondita(canvas.module);
        SuperficieFiFe(canvas.grc, surface);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TerminateOggetto(surface);
    TerminateOggetto(prism);
}
BENCHMARK(BM_ShadedPrism)->Unit(benchmark::kMillisecond);

void BM_WireCylinder(benchmark::State& state) {
    Canvas canvas;
    canvas.TopView(kResaFilo);
    OggettoEspanso cylinder{}, surface{};
    CreateOggettoTipo(cylinder, kTipoCilindro);
    PutAt(cylinder.fissa, 96, 400.0);
    PutAt(cylinder.fissa, 104, 300.0);
    // Offset 112 holds a 32-bit count here but a double in the prism; the layout depends on the
    // object type.
    PutAt<int32_t>(cylinder.fissa, 112, kMaxLatiCilindro);
    PutAt(cylinder.fissa, kOffOrigine, Vettore3{960, 540, 0});
    MatriceRotazione M;
    MatRotazLA(M, 0.4, 3);
    PutAt(cylinder.fissa, kOffMatrice, M);
    CreateOggettoTipo(surface, kTipoSuperficie);
    CilindroToSuperficie(surface, cylinder);
    for (auto _ : state)
        SuperficieFiFe(canvas.grc, surface);
    TerminateOggetto(surface);
    TerminateOggetto(cylinder);
}
BENCHMARK(BM_WireCylinder)->Unit(benchmark::kMicrosecond);

void BM_Picture(benchmark::State& state) {
    Canvas canvas;
    constexpr int32_t side = 1000;
    // Three bytes per pixel make 3,000 bytes a row. DIB rows are padded to multiples of 4, which
    // 3,000 already is; a side of 1001 would need 3,004 bytes, not 3,003.
    const int32_t row = side * 3;
    std::vector<uint8_t> data(4 + 40 + static_cast<size_t>(row) * side);
    // The data is a 4-byte kind, a 40-byte bitmap header, then the pixels from byte 44, 3,000,044
    // bytes in all. Header fields not written here stay zero, which for compression means plain
    // RGB.
    const int32_t kind = 2, header[3] = {40, side, side};
    std::memcpy(data.data(), &kind, 4);
    std::memcpy(data.data() + 4, header, sizeof header);
    const uint16_t planes = 1, bits = 24;
    // Planes and bit count lie 12 and 14 bytes into the header, hence 16 and 18 after the leading
    // kind.
    std::memcpy(data.data() + 16, &planes, 2);
    std::memcpy(data.data() + 18, &bits, 2);
    for (size_t i = 44; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    OggettoEspanso picture{};
    CreateOggettoTipo(picture, kTipoImmagine);
    MatriceRotazione M;
    MatRotazLA(M, 0.3, 1);
    PutAt(picture.fissa, kOffOrigine, Vettore3{700, 100, 0});
    PutAt(picture.fissa, kOffMatrice, M);
    PutAt(picture.fissa, 96, 900.0);
    PutAt(picture.fissa, 104, 700.0);
    const int32_t size = static_cast<int32_t>(data.size());
    Reallocate(picture.variabile, size);
    std::memcpy(picture.variabile, data.data(), data.size());
    // The size is recorded twice, here and in the fixed part below, and both must match the bytes
    // copied.
    picture.dimVariabile = size;
    PutAt(picture.fissa, kOffImmagineDimDati, size);
    for (auto _ : state)
        DisegnaImmagine(canvas.module, picture);
    TerminateOggetto(picture);
}
BENCHMARK(BM_Picture)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
