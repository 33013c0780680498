// A real drawing view of 1600 x 1000 pixels over a module of 200,000 thin lines: a whole repaint
// of the view through its back buffer, and one step of a pan drag (the view follows the pointer
// by 5 pixels and repaints), as the pan job runs it; one zoom in or out and one step of the
// dynamic zoom through the zoom job. Figures in milliseconds per step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "bench/bench_view.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"

namespace {

using benchview::PutAt;

constexpr int kW = 1600, kH = 1000;
RecordDocumento* g_document = nullptr;

// The module frame as far as the view asks it: the module and its view record.
class Frame : public CWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CAD_NOTIFY && wParam == 7) return reinterpret_cast<LRESULT>(module->grc);
        if (message == WM_CAD_NOTIFY && wParam == 8) return reinterpret_cast<LRESULT>(module);
        if (message == WM_CAD_NOTIFY && wParam == 11) return module->codice;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    RecordModulo* module = nullptr;
};

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    Frame* frame = nullptr;
    CCADView* view = nullptr;

    explicit Scene(int32_t lines) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        g_document = &document;
        SetCADViewShell(CADViewShell{[] { return g_document; }, nullptr, nullptr});
        benchview::AddRandomLines(*module, lines, kW * benchview::kPixel, kH * benchview::kPixel,
                                  20 * benchview::kPixel);
        frame = new Frame;
        frame->module = module;
        frame->resize(kW, kH);
        view = new CCADView(frame);
        view->setGeometry(0, 0, kW, kH);
        frame->show();
        view->OnInitialUpdate();
        const double origin[3] = {0.0, 0.0, 1.0};
        SetVistaGRC(module->grc, origin, 11);
    }
    ~Scene() {
        delete frame;
        SetCADViewShell(CADViewShell{});
        TerminateDocumento(document);
    }
    void Repaint() {
        view->InvalidateView();
        view->UpdateWindow();
    }
};

void BM_ViewRepaint(benchmark::State& state) {
    Scene scene(200000);
    for (auto _ : state)
        scene.Repaint();
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

void BM_ViewPanStep(benchmark::State& state) {
    Scene scene(200000);
    scene.view->StartPanJob();
    scene.view->panJob.OnLButtonDown(0, 800, 500);
    int x = 800;
    for (auto _ : state) {
        x += (x > 1200) ? -400 : 5;
        scene.view->panJob.OnMouseMove(0, x, 500);
        scene.view->UpdateWindow();
    }
    scene.view->panJob.OnLButtonUp(0, x, 500);
}
BENCHMARK(BM_ViewPanStep)->Unit(benchmark::kMillisecond);

// One zoom in or out about the window centre through the zoom job, with the repaint it asks for.
void BM_ViewZoomStep(benchmark::State& state) {
    Scene scene(200000);
    int i = 0;
    for (auto _ : state) {
        scene.view->StartZoomJob(++i % 2 ? 100100 : 100200);
        scene.view->UpdateWindow();
    }
}
BENCHMARK(BM_ViewZoomStep)->Unit(benchmark::kMillisecond);

// One step of the dynamic zoom: a pointer move changes the scale, the next asks for the repaint;
// a step here is both moves and the repaint.
void BM_ViewDynamicZoomStep(benchmark::State& state) {
    Scene scene(200000);
    scene.view->StartZoomJob(100600);
    scene.view->zoomJob.OnMouseMove(0, 800, 500);
    scene.view->zoomJob.OnLButtonDown(0, 800, 500);
    scene.view->UpdateWindow();
    int x = 800;
    for (auto _ : state) {
        x += (x > 1000) ? -300 : 3;
        scene.view->zoomJob.OnMouseMove(0, x, 500);
        scene.view->zoomJob.OnMouseMove(0, x + 1, 500);
        scene.view->UpdateWindow();
    }
    scene.view->zoomJob.OnRButtonDown(0, x, 500);
}
BENCHMARK(BM_ViewDynamicZoomStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
