// Whole fills drawn through the fill entry into a 1920 x 1080 back buffer with one world unit per
// pixel: a ring of two circles filled solid as one region and as two separate areas, the same
// ring hatched with about 1000 lines under its even-odd clip region, and a touch test of the ring;
// figures per fill.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "bench/bench_view.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_drawing.h"
#include "cad/engine/render/hatch_patterns.h"
#include "cad/engine/render/pen_state.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// kind: 0 solid ring as one region, 1 the two circles as separate areas, 2 the ring hatched,
// 3 the ring touch-tested.
struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
    OggettoEspanso fill{};

    explicit Scene(int32_t kind) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Disegno");
        grc = module->grc;
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(grc, dc);
        SetModeDraw(grc, kModoOggetti);
        PutAt<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        PutAt<int32_t>(grc, kGRCColorePenna, 0x0000FF);
        PutAt<int32_t>(grc, kGRCColoreBordo, 0x0000FF);

        CreateOggettoTipo(fill, kTipoRiempimento);
        MatriceRotazione identity;
        MatRotazLA(identity, 0, 1);
        PutAt(fill.fissa, kOffMatrice, identity);
        PutAt(fill.fissa, 96, 1.0);
        fill.fissa[kOffRiempimentoModo] = kind == 2 ? kFillTratteggio : kFillSolido;
        if (kind != 1) fill.fissa[kOffRiempimentoBordo] |= kRiempimentoUnaRegione;
        for (const double radius : {500.0, 250.0}) {
            OggettoEspanso circle{};
            CreateOggettoTipo(circle, kTipoCerchio);
            PutAt(circle.fissa, kOffMatrice, identity);
            PutAt(circle.fissa, kOffOrigine, Vettore3{960, 540, 0});
            PutAt(circle.fissa, 96, radius);
            FillAddObject(*module, fill, circle);
            TerminateOggetto(circle);
        }
        const int32_t style = LayoutTipoOggetto(kTipoRiempimento)->slot[kIndiceRiempimento];
        FamigliaTratteggio f{};
        f.TY = 1;
        f.NI = 1;
        f.NL = 1;
        f.fc = 1;
        f.xy = std::numbers::pi / 6;
        f.px = -1.0 * std::sin(f.xy);
        f.py = 1.0 * std::cos(f.xy); // one line per world unit across the 1000-unit ring
        PutAt(fill.fissa, style, 1.0);
        PutAt(fill.fissa, style + 16, f);
        PutAt(fill.fissa, style + 12, uint32_t{1});
        if (kind == 3) {
            PutAt<int32_t>(grc, kGRCScopo, kScopoTocca);
            const BoxQuattroAngoli box{{{1300, 530, 0}, {1310, 530, 0}, {1310, 540, 0}, {1300, 540, 0}}};
            PutAt(grc, kGRCBoxSelezione, box);
        }
    }
    ~Scene() {
        TerminateOggetto(fill);
        DeleteDC(dc);
        TerminateDocumento(document);
    }
};

void BM_Fill(benchmark::State& state) {
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        PutAt<int32_t>(scene.grc, kGRCStop, 0);
        PutAt<int32_t>(scene.grc, kGRCColpito, 0);
        ObjectFillToRP(scene.document, *scene.module, scene.fill);
    }
}
BENCHMARK(BM_Fill)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgNames({"ring0_separate1_hatch2_touch3"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
