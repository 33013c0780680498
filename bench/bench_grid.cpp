// Scrolls a grid of 10,000 rows x 20 columns from top to bottom one page at a time, painting
// every page into an offscreen image, and reports pages per second.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "uilib/grid_wnd.h"
#include "uilib/tests/fake_grid_owner.h"

namespace {

// Builds a grid of the given flavour in a fake owner window, then scrolls it from top to bottom
// while painting each page into an image. The owner is sized and shown before the timed loop, so
// only scrolling and drawing are measured. Both benchmarks share this path and differ only in
// flavour.
void PageThroughGrid(benchmark::State& state, LVGridFlavour flavour) {
    FakeGridOwner owner(10000, 20);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    owner.setFont(font);
    owner.resize(900, 700);
    auto* grid = new CLVGridWnd(&owner, flavour);
    grid->SetRowHeaderStyle(TRUE);
    grid->SetColumnHeaderStyle(TRUE);
    grid->CreateGrid(0, QRect(0, 0, 10, 10), &owner, 1);
    grid->ResetGrid(QRect(8, 8, 880, 680));
    owner.show();
    // The image takes the client size after ResetGrid has placed the grid, so one image fits every
    // page.
    QImage page(grid->Client()->size(), QImage::Format_RGB32);
    int64_t pages = 0;
    for (auto _ : state) {
        grid->OnVScroll(SB_TOP, 0);
        for (;;) {
            {
                QPainter painter(&page);
                grid->Draw(painter, page.rect(), false);
            }
            ++pages;
            const int32_t before = grid->m_firstRow;
            grid->OnVScroll(SB_PAGEDOWN, 0);
            // A page down that leaves the first row unchanged means the end was reached; the last
            // page has already been painted and counted.
            if (grid->m_firstRow == before) break;
        }
        benchmark::DoNotOptimize(page.constBits());
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["pages_per_pass"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

void BM_GridPageDownAnalysis(benchmark::State& state) {
    PageThroughGrid(state, LVGridFlavour::Analysis);
}
void BM_GridPageDownCad(benchmark::State& state) {
    PageThroughGrid(state, LVGridFlavour::Cad);
}

BENCHMARK(BM_GridPageDownAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPageDownCad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when QApplication is constructed, so the default must be set
    // before that; a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
