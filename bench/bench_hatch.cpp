// Hatches and shades of one fill boundary drawn into a 1920 x 1080 back buffer with one world unit
// per pixel: a thin hatch of about 1000 lines, a dashed one, one cut to a circle (one region), a
// thick one, and a full shade of about 73 x 73 cells; figures per boundary drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "bench/bench_view.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/hatch_patterns.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// A Scene prepares a view on a raster device, a module that points at it, and one fill with a
// single boundary curve and hatch family; the benchmarks then draw that fill repeatedly. The
// fill's data is written by byte offset, and this is where its style begins, with further style
// fields at +12 and +16. Each pass first resets the view state that a drawing could leave behind.
constexpr int32_t kOffStile = 136;

struct Scene {
    uint8_t* grc = nullptr;
    HDC dc = 0;
    RecordModulo* module = nullptr;
    OggettoEspanso fill{};

    // kind: 0 thin, 1 dashed, 2 one region on a circle, 3 thick, 4 shade.
    explicit Scene(int32_t kind) {
        CreateGRC(grc);
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(grc, dc);
        SetModeDraw(grc, kModoOggetti);
        PutAt<int32_t>(grc, kGRCModoRiempimento, 2);
        // This module is created directly, with no document behind it, so the destructor has to
        // delete it.
        module = new RecordModulo{};
        module->grc = grc;

        CreateOggettoTipo(fill, kTipoRiempimento);
        MatriceRotazione identity;
        MatRotazLA(identity, 0, 1);
        PutAt(fill.fissa, kOffMatrice, identity);
        PutAt(fill.fissa, kOffStile, 1.0);
        OggettoEspanso curve{};
        if (kind == 2) {
            CreateOggettoTipo(curve, kTipoCerchio);
            PutAt(curve.fissa, kOffMatrice, identity);
            PutAt(curve.fissa, kOffOrigine, Vettore3{960, 540, 0});
            PutAt(curve.fissa, 96, 500.0);
            // The flag is added with OR, so the other bits of that byte stay as CreateOggettoTipo
            // left them.
            fill.fissa[kOffRiempimentoBordo] |= kRiempimentoUnaRegione;
        } else {
            CreateOggettoTipo(curve, kTipoRettangolo);
            PutAt(curve.fissa, kOffMatrice, identity);
            PutAt(curve.fissa, kOffOrigine, Vettore3{10, 10, 0});
            // With the origin at 10, 10, a size of 1900 by 1060 leaves 10 units on every side of
            // the 1920 by 1080 buffer.
            PutAt(curve.fissa, 96, 1900.0);
            PutAt(curve.fissa, 104, 1060.0);
        }
        FillAddObject(*module, fill, curve);
        TerminateOggetto(curve);

        FamigliaTratteggio f{};
        f.TY = 1;
        f.NI = 1;
        f.NL = 1;
        f.fc = 1;
        f.xy = std::numbers::pi / 6;
        // The step is perpendicular to the 30 degree hatch direction and 2 units long: about -1
        // and 1.73. Across the lines the box measures 1900 x 0.5 + 1060 x 0.87, about 1870 units,
        // hence some 935 lines.
        f.px = -2 * std::sin(f.xy);
        f.py = 2 * std::cos(f.xy); // about 940 lines across the box
        if (kind == 1) {
            f.TY = 2;
            f.NC = 2;
            f.fc = 10;
            f.c[0] = 0.6;
            f.c[1] = -0.4;
        }
        if (kind == 3) {
            f.fs = 0.6;
            f.MD = 8;
        }
        PutAt(fill.fissa, kOffStile + 16, f);
        PutAt(fill.fissa, kOffStile + 12, uint32_t{1});
        if (kind == 4) {
            DatiShadeFill d{};
            d.tipo = kShadePolare;
            d.rosso[0] = 0.1;
            d.verde[1] = 20;
            d.blu[0] = -0.05;
            PutAt(fill.fissa, kOffRiempimentoSfumatura, d);
        }
    }
    // The view goes last, after the module that holds a pointer to it.
    ~Scene() {
        TerminateOggetto(fill);
        delete module;
        DeleteDC(dc);
        TerminateGRC(grc);
    }
};

void BM_Hatch(benchmark::State& state) {
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // A stop raised during one pass would otherwise still be set in the next.
        PutAt<int32_t>(scene.grc, kGRCStop, 0);
        // Starting every pass from phase zero makes each one draw the same pattern.
        PutAt<double>(scene.grc, kGRCFaseTratteggio, 0.0);
        DrawFillTratteggio(*scene.module, scene.fill, 1);
    }
}
BENCHMARK(BM_Hatch)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgNames({"thin0_dashed1_region2_thick3"})
    ->Unit(benchmark::kMillisecond);

void BM_Shade(benchmark::State& state) {
    // Kind 4 uses the rectangle as its boundary and is the only kind that stores shade data.
    Scene scene(4);
    for (auto _ : state) {
        PutAt<int32_t>(scene.grc, kGRCStop, 0);
        DrawFillShade(*scene.module, scene.fill, 1);
    }
}
BENCHMARK(BM_Shade)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
