// Repaint of a module of 100,000 thin lines into a 1920 x 1080 back buffer, and 10,000 thin
// polylines of 20 points drawn through the same view record; figures in frames per second.
// Then large drawings in a 1600 x 1000 buffer: 200,000 and 1,000,000 mixed thin objects (lines,
// polylines of four segments and circle arcs, a third each) repainted whole, and the 1,000,000
// seen at ten times the scale, where a hundredth of them is in view; figures in milliseconds per
// repaint and objects per second. Then drawings with realistic object sizes (BM_RepaintRealistic:
// mixed, lines, polylines, arcs and circles, lines as long as those curves, labels and
// dimensions), whole and zoomed, and the first repaint of a freshly built drawing against a later
// one (BM_RepaintRealisticFirst). With BENCH_RENDER_PIXELS set to a path prefix, each large
// drawing's pixels after its first repaints (and the picture of the first repaint of a fresh
// drawing) are written to <prefix>-<benchmark arguments>.bin, so that two builds can be compared
// byte for byte, e.g. with cmp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_view.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/thin_lines.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace benchview;

// Gives an object a plain colour and the line style, appends it packed to the module and frees
// its working record; block and capacity are the packing buffer reused from object to object.
void AppendStyled(RecordModulo* module, OggettoEspanso& o, const RecordStileLinea& style, uint8_t*& block,
                  int32_t& capacity) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
    PutAt(o.fissa, layout->slot[kIndiceLinea], style);
    DescrittoreOggetto d{};
    ComprimiOggettoBuffer(o, d, block, capacity);
    BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
    TerminateOggetto(o);
}

struct Scene {
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;

    explicit Scene(int32_t lines) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kWidth, kHeight);
        Attach(module->grc, dc);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < lines; ++i) {
            OggettoEspanso o;
            CreateOggettoTipo(o, kTipoRetta);
            o.codice = i + 1;
            const Vettore3 a{x(random), y(random), 0};
            PutAt(o.fissa, kOffOrigine, a);
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            PutAt(o.fissa, kDimRiferimento, Vettore3{x(random) / 8 - a.x / 8, y(random) / 8 - a.y / 8, 0});
            AppendStyled(module, o, style, block, capacity);
        }
        if (block) Deallocate(block);
    }
    ~Scene() {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
};

void BM_RepaintLines(benchmark::State& state) {
    Scene scene(100000);
    const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
    for (auto _ : state) {
        OnDrawMD(scene.document, *scene.module, request);
        for (int32_t p = 1; p <= scene.module->oggetti.count; ++p)
            DisegnaOggettoCDM(scene.document, *scene.module, p);
        OnDrawMDEnd(scene.document, *scene.module, request);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintLines)->Unit(benchmark::kMillisecond);

void BM_ThinPolylines(benchmark::State& state) {
    Scene scene(0);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-30, 30);
    constexpr int32_t kPoints = 20;
    std::vector<Vettore3> points(10000 * kPoints);
    for (int32_t i = 0; i < 10000; ++i) {
        Vettore3 p{x(random), y(random), 0};
        for (int32_t k = 0; k < kPoints; ++k) {
            points[i * kPoints + k] = p;
            p.x += step(random), p.y += step(random);
        }
    }
    uint8_t* grc = scene.module->grc;
    SetModeDraw(grc, kModoOggetti);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    for (auto _ : state)
        for (int32_t i = 0; i < 10000; ++i)
            DrawPolylineCF(grc, points.data() + i * kPoints, kPoints, 1);
    DeletePenLine(grc, pen);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinPolylines)->Unit(benchmark::kMillisecond);

// A drawing of `count` thin objects spread over a 1600 x 1000 window: lines, polylines of four
// segments and circle arcs in turn, from a few pixels to a few tens across, as a large drawing
// shows its objects at its full extent.
struct MixedScene {
    static constexpr int32_t kW = 1600, kH = 1000;
    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;

    explicit MixedScene(int32_t count) {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Bench");
        dc = CreateRasterDC(kW, kH);
        Attach(module->grc, dc, kW, kH);
        std::mt19937 random(13);
        std::uniform_real_distribution<double> x(0, kW), y(0, kH), step(-8, 8), radius(1.5, 12),
            angle(0, 6.283185307179586);
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < count; ++i) {
            static constexpr int32_t kTypes[3] = {kTipoRetta, kTipoPolilinea, kTipoArcoCerchio};
            const int32_t type = kTypes[i % 3];
            OggettoEspanso o;
            CreateOggettoTipo(o, type);
            o.codice = i + 1;
            PutAt(o.fissa, kOffOrigine, Vettore3{x(random), y(random), 0});
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            if (type == kTipoRetta) {
                PutAt(o.fissa, kDimRiferimento, Vettore3{2 * step(random), 2 * step(random), 0});
            } else if (type == kTipoArcoCerchio) {
                const double geometry[3] = {radius(random), angle(random), angle(random)};
                PutAt(o.fissa, kDimRiferimento, geometry);
            } else {
                constexpr int32_t kElements = 4;
                TestaElementoPL heads[kElements];
                double bodies[3 * kElements];
                for (int32_t k = 0; k < kElements; ++k) {
                    heads[k] = {kElementoSegmento, 24};
                    bodies[3 * k] = step(random), bodies[3 * k + 1] = step(random), bodies[3 * k + 2] = 0;
                }
                const int32_t size = static_cast<int32_t>(sizeof heads + sizeof bodies);
                Reallocate(o.variabile, size);
                o.dimVariabile = size;
                std::memcpy(o.variabile, heads, sizeof heads);
                std::memcpy(o.variabile + sizeof heads, bodies, sizeof bodies);
                PutAt(o.fissa, kOffPolilineaNumElementi, kElements);
                PutAt(o.fissa, kOffPolilineaDimVariabile, size);
            }
            AppendStyled(module, o, style, block, capacity);
        }
        if (block) Deallocate(block);
    }
    ~MixedScene() {
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    // Ten times the scale about the window's centre.
    void Zoom() {
        const double origin[3] = {kW * 0.45, kH * 0.45, 10 * kPixel};
        SetVistaGRC(module->grc, origin, 11);
    }
    // everyPosition: the loop hands every position to DisegnaOggettoCDM; otherwise it draws the
    // list of positions the repaint may draw, as the view does.
    void Repaint(bool everyPosition) {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *module, request);
        if (!everyPosition && OggettiDaDisegnareCDM(*module, positions)) {
            for (const int32_t p : positions)
                DisegnaOggettoCDM(document, *module, p);
        } else {
            for (int32_t p = 1; p <= module->oggetti.count; ++p)
                DisegnaOggettoCDM(document, *module, p);
        }
        OnDrawMDEnd(document, *module, request);
    }
    std::vector<int32_t> positions;

    // Writes the buffer's pixels, row by row, to path.
    void WritePixels(const std::string& path) const {
        std::vector<COLORREF> pixels;
        pixels.reserve(static_cast<size_t>(kW) * kH);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(pixels.data(), sizeof(COLORREF), pixels.size(), file);
            std::fclose(file);
        }
    }
};

void RepaintMixed(benchmark::State& state, bool zoomed) {
    MixedScene scene(static_cast<int32_t>(state.range(0)));
    const bool everyPosition = state.range(1) != 0;
    if (zoomed) scene.Zoom();
    // A view's first repaint works out the objects' boxes, the next makes the object index.
    scene.Repaint(everyPosition);
    scene.Repaint(everyPosition);
    if (const char* prefix = std::getenv("BENCH_RENDER_PIXELS"))
        scene.WritePixels(std::string(prefix) + "-" + (zoomed ? "zoomed-" : "") +
                          std::to_string(state.range(0)) + "-" + std::to_string(state.range(1)) + ".bin");
    for (auto _ : state)
        scene.Repaint(everyPosition);
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
void BM_RepaintMixed(benchmark::State& state) {
    RepaintMixed(state, false);
}
void BM_RepaintMixedZoomed(benchmark::State& state) {
    RepaintMixed(state, true);
}
BENCHMARK(BM_RepaintMixed)
    ->ArgNames({"objects", "every_position"})
    ->ArgsProduct({{200000, 1000000}, {0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintMixedZoomed)
    ->ArgNames({"objects", "every_position"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A drawing of `count` thin objects with the sizes of a real drawing in a 1600 x 1000 window:
// each object's size is drawn log-uniformly from 3 pixels to a tenth of the window's width, so
// most objects are small and a few are large. Lines are as long as their size; polylines have 4
// to 20 segments and wander about as far; arcs and circles have their size as diameter (arcs
// sweep from a fifth of a turn to a whole one), so the larger ones are hundreds of pixels around;
// labels are 6 to 16 pixels high, linear dimensions measure their size. The kind says which of
// these the drawing holds:
//  - kMisto: lines, polylines and arcs or circles in turn, a third each;
//  - kLinee, kPolilinee, kCurve: only that kind (kCurve: arcs and circles in turn);
//  - kLineeComeCurve: for each arc or circle of kCurve a line as long as it, through the same
//    centre at a random angle: the same pixels of line as kCurve, drawn as straight lines;
//  - kAnnotazioni: labels of 5 to 20 characters and linear dimensions in turn.
// The access code of AccessElemQU that appends an element.
constexpr int32_t kAggiungiElementoQuota = 12;

enum class Realistica { kMisto, kLinee, kPolilinee, kCurve, kLineeComeCurve, kAnnotazioni };

const char* NomeRealistica(Realistica kind) {
    switch (kind) {
    case Realistica::kMisto:
        return "mixed";
    case Realistica::kLinee:
        return "lines";
    case Realistica::kPolilinee:
        return "polylines";
    case Realistica::kCurve:
        return "curves";
    case Realistica::kLineeComeCurve:
        return "lines_as_curves";
    case Realistica::kAnnotazioni:
        return "annotations";
    }
    return "";
}

struct RealisticScene : MixedScene {
    RealisticScene(Realistica kind, int32_t count) : MixedScene(0) {
        std::mt19937 random(23);
        std::uniform_real_distribution<double> x(0, kW), y(0, kH), unit(0, 1), angle(0, 6.283185307179586),
            sweep(0.2 * 6.283185307179586, 6.283185307179586);
        std::uniform_int_distribution<int32_t> segments(4, 20), characters(5, 20);
        const auto size = [&] { return 3 * std::pow(kW / 10.0 / 3, unit(random)); };
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < count; ++i) {
            const Vettore3 at{x(random), y(random), 0};
            const double s = size(), a = angle(random);
            int32_t type = kTipoRetta;
            switch (kind) {
            case Realistica::kMisto:
                type = i % 3 == 0   ? kTipoRetta
                       : i % 3 == 1 ? kTipoPolilinea
                       : i % 6 == 2 ? kTipoArcoCerchio
                                    : kTipoCerchio;
                break;
            case Realistica::kLinee:
            case Realistica::kLineeComeCurve:
                break;
            case Realistica::kPolilinee:
                type = kTipoPolilinea;
                break;
            case Realistica::kCurve:
                type = i % 2 == 0 ? kTipoArcoCerchio : kTipoCerchio;
                break;
            case Realistica::kAnnotazioni:
                type = i % 2 == 0 ? kTipoScritta : kTipoQuota;
                break;
            }
            OggettoEspanso o;
            CreateOggettoTipo(o, type);
            o.codice = i + 1;
            PutAt(o.fissa, kOffOrigine, at);
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            if (type == kTipoRetta) {
                double length = s;
                if (kind == Realistica::kLineeComeCurve) {
                    // The arc or circle kCurve has at this place: its length, centred on its centre.
                    const double turn = i % 2 == 0 ? sweep(random) : 6.283185307179586;
                    length = s / 2 * turn;
                    PutAt(o.fissa, kOffOrigine,
                          Vettore3{at.x - length / 2 * std::cos(a), at.y - length / 2 * std::sin(a), 0});
                }
                PutAt(o.fissa, kDimRiferimento, Vettore3{length * std::cos(a), length * std::sin(a), 0});
            } else if (type == kTipoArcoCerchio) {
                const double geometry[3] = {s / 2, a, sweep(random)};
                PutAt(o.fissa, kDimRiferimento, geometry);
            } else if (type == kTipoCerchio) {
                PutAt(o.fissa, kDimRiferimento, s / 2);
            } else if (type == kTipoPolilinea) {
                const int32_t n = segments(random);
                std::vector<TestaElementoPL> heads(static_cast<size_t>(n),
                                                   TestaElementoPL{kElementoSegmento, 24});
                std::vector<double> bodies(3 * static_cast<size_t>(n));
                const double step = s / std::sqrt(n);
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
                    const double turn = angle(random), length = step * (0.3 + 0.7 * unit(random));
                    bodies[3 * k] = length * std::cos(turn), bodies[3 * k + 1] = length * std::sin(turn);
                }
                const size_t headBytes = heads.size() * sizeof(TestaElementoPL);
                const size_t bodyBytes = bodies.size() * sizeof(double);
                const auto bytes = static_cast<int32_t>(headBytes + bodyBytes);
                Reallocate(o.variabile, bytes);
                o.dimVariabile = bytes;
                std::memcpy(o.variabile, heads.data(), headBytes);
                std::memcpy(o.variabile + headBytes, bodies.data(), bodyBytes);
                PutAt(o.fissa, kOffPolilineaNumElementi, n);
                PutAt(o.fissa, kOffPolilineaDimVariabile, bytes);
            } else if (type == kTipoScritta) {
                MakeLabel(o, characters(random), 6 + 10 * unit(random));
            } else {
                MakeDimension(o, s);
            }
            if (type != kTipoScritta && type != kTipoQuota) {
                AppendStyled(module, o, style, block, capacity);
            } else {
                // A label has a colour of its own; a dimension takes its colours from its style.
                const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
                if (layout->slot[kIndiceColore] >= 0)
                    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
                DescrittoreOggetto d{};
                ComprimiOggettoBuffer(o, d, block, capacity);
                BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
                TerminateOggetto(o);
            }
        }
        if (block) Deallocate(block);
    }

    static void SetFont(RecordStileTesto& text, double height) {
        const std::u16string font = u"Liberation Sans";
        std::memset(text.NF, 0, sizeof text.NF);
        std::memcpy(text.NF, font.data(), 2 * font.size());
        text.NN = static_cast<int8_t>(font.size());
        text.MD = 2;
        text.TY = 1 << 2; // filled glyphs
        text.hc = height * kPixel;
    }
    // A label of n characters `height` pixels high, anchored at its lower left corner.
    static void MakeLabel(OggettoEspanso& o, int32_t n, double height) {
        static const std::u16string kCharacters = u"Pilastro P12 - 40x40 Trave T7 h=60";
        PutAt(o.fissa, kOffScrittaFattore, 1.0);
        o.fissa[kOffScrittaAncora] = 1;
        o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(n);
        std::memcpy(o.fissa + kOffScrittaTesto, kCharacters.data(), 2 * static_cast<size_t>(n));
        RecordStileTesto text;
        InitStileTesto(text);
        SetFont(text, height);
        PutAt(o.fissa, LayoutTipoOggetto(o.tipo)->slot[kIndiceTesto], text);
    }
    // A linear dimension of two points `length` apart along the object's x axis, its text 8
    // pixels high.
    static void MakeDimension(OggettoEspanso& o, double length) {
        RecordStileQuota style;
        InitStileQuota(style);
        style.dm = 8 * kPixel; // the size D on paper: 8 pixels at any scale
        style.MD = 0;
        style.T1 = style.T2 = 0;
        style.T3 = 1;
        style.T4 = 11;
        style.T6 = style.T7 = 0;
        style.L5 = 50;
        InitStileTesto(style.ST);
        SetFont(style.ST, 8);
        style.UL.ms = 1;
        style.UL.FM = 1;
        style.UL.ND = 2;
        style.UL.MD = 0;
        style.UA.ms = 1;
        style.UA.CU = 1;
        style.UA.ND = 4;
        style.UA.MD = 0;
        PutAt(o.fissa, kOffQuotaScalaStile, 1.0);
        PutAt(o.fissa, kOffQuotaDistanza, length); // to the second point, which gives the direction
        o.fissa[kOffQuotaTipo] = static_cast<uint8_t>(kQuotaLineare);
        PutAt(o.fissa, LayoutTipoOggetto(o.tipo)->slot[kIndiceQuota], style);
        for (const double xp : {0.0, length}) {
            uint8_t header[kDimTestaElementoQuota] = {};
            uint8_t body[kDimCorpoElementoQuota] = {};
            const double v[5] = {xp, 0, 0, 0, 0};
            std::memcpy(body, v, sizeof v);
            int32_t position = 0;
            AccessElemQU(o, position, header, body, kAggiungiElementoQuota);
        }
    }
};

// Repaints of a realistic drawing (arguments: kind, object count, zoomed), in the whole window
// or at ten times the scale about its centre.
void BM_RepaintRealistic(benchmark::State& state) {
    const auto kind = static_cast<Realistica>(state.range(0));
    const auto count = static_cast<int32_t>(state.range(1));
    const bool zoomed = state.range(2) != 0;
    RealisticScene scene(kind, count);
    if (zoomed) scene.Zoom();
    scene.Repaint(false);
    scene.Repaint(false);
    if (const char* prefix = std::getenv("BENCH_RENDER_PIXELS"))
        scene.WritePixels(std::string(prefix) + "-realistic-" + NomeRealistica(kind) + "-" +
                          std::to_string(count) + (zoomed ? "-zoomed" : "") + ".bin");
    for (auto _ : state)
        scene.Repaint(false);
    state.SetLabel(NomeRealistica(kind));
    state.counters["objects_per_second"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintRealistic)
    ->ArgNames({"kind", "objects", "zoomed"})
    ->ArgsProduct({{static_cast<int64_t>(Realistica::kMisto), static_cast<int64_t>(Realistica::kLinee),
                    static_cast<int64_t>(Realistica::kPolilinee), static_cast<int64_t>(Realistica::kCurve),
                    static_cast<int64_t>(Realistica::kLineeComeCurve),
                    static_cast<int64_t>(Realistica::kAnnotazioni)},
                   {200000, 1000000},
                   {0, 1}})
    // A smaller drawing of labels and dimensions, quick enough to repeat while measuring.
    ->Args({static_cast<int64_t>(Realistica::kAnnotazioni), 20000, 0})
    ->Unit(benchmark::kMillisecond);

// The first repaint of a freshly built realistic mixed drawing against a later one (argument:
// 0 times the first repaint, each iteration with a drawing built anew outside the timing; 1
// times a later repaint of the same drawing).
void BM_RepaintRealisticFirst(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const bool first = state.range(1) == 0;
    if (!first) {
        RealisticScene scene(Realistica::kMisto, count);
        scene.Repaint(false);
        scene.Repaint(false);
        for (auto _ : state)
            scene.Repaint(false);
        return;
    }
    const char* prefix = std::getenv("BENCH_RENDER_PIXELS");
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<RealisticScene>(Realistica::kMisto, count);
        state.ResumeTiming();
        scene->Repaint(false);
        state.PauseTiming();
        // The first repaint's picture, for comparison with that of a later one.
        if (prefix)
            scene->WritePixels(std::string(prefix) + "-realistic-first-" + std::to_string(count) + ".bin");
        prefix = nullptr;
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepaintRealisticFirst)
    ->ArgNames({"objects", "later"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
