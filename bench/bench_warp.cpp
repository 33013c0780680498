// Image warp throughput: a 4000 x 3000 three-sample 8-bit image warped onto the same rectangle
// rotated by 30 degrees (same area), with nearest, linear and cubic sampling, through the affine
// and the bilinear driver. Beside it, the same job done by QImage::transformed as a plain
// reference. Figures are megapixels of source per second. Then a 2000 x 2000 picture turned by 30
// degrees with linear sampling, beside QImage::transformed (smooth) on the same picture, each once
// as it is and once right after Qt has painted (so that Qt's vector code runs just before).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"

namespace {

constexpr int kLarghezza = 4000;
constexpr int kAltezza = 3000;
constexpr double kAngolo = 30.0;
constexpr double kMegapixel = kLarghezza * double(kAltezza) / 1e6;

struct Lavoro {
    std::vector<uint8_t> sorgente;
    int passoSorgente = 0;
    std::vector<uint8_t> destinazione;
    int larghezzaDest = 0, altezzaDest = 0, passoDest = 0;
    CoefficientiBilineari coeff{};
    CoefficientiBilineari coeffGenerico{}; // the rotated rectangle with two corners pulled in
    QImage immagine;                       // the source as Qt's three-byte format (the same bytes)
    QImage immagine32;                     // the source converted once to Qt's native 32-bit format

    Lavoro() {
        passoSorgente = (kLarghezza * 3 + 3) & ~3;
        sorgente.resize(size_t(passoSorgente) * kAltezza);
        for (int y = 0; y < kAltezza; ++y)
            for (int x = 0; x < kLarghezza; ++x) {
                uint8_t* p = &sorgente[size_t(y) * passoSorgente + size_t(x) * 3];
                p[0] = uint8_t(x * 7 + y);
                p[1] = uint8_t((x ^ y) + 31);
                p[2] = uint8_t(x * y >> 5);
            }
        // The source rectangle rotated about its centre, moved into a destination that holds it.
        const double a = kAngolo * M_PI / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        larghezzaDest = int(std::ceil(kLarghezza * c + kAltezza * s)) + 2;
        altezzaDest = int(std::ceil(kLarghezza * s + kAltezza * c)) + 2;
        passoDest = (larghezzaDest * 3 + 3) & ~3;
        destinazione.assign(size_t(passoDest) * altezzaDest, 0);
        const double cx = (kLarghezza - 1) / 2.0, cy = (kAltezza - 1) / 2.0;
        const double dx = (larghezzaDest - 1) / 2.0, dy = (altezzaDest - 1) / 2.0;
        const double xs[4] = {0, kLarghezza - 1.0, kLarghezza - 1.0, 0};
        const double ys[4] = {0, 0, kAltezza - 1.0, kAltezza - 1.0};
        Quadrangolo q;
        for (int k = 0; k < 4; ++k) {
            q.p[k].x = dx + (xs[k] - cx) * c - (ys[k] - cy) * s;
            q.p[k].y = dy + (xs[k] - cx) * s + (ys[k] - cy) * c;
        }
        ImgCoeffBilineari(0, 0, kLarghezza, kAltezza, q, coeff);
        // A general convex quadrangle (the inverse needs its square root): corners 1 and 2 moved
        // a tenth of the way towards the centre.
        for (int k = 1; k <= 2; ++k) {
            q.p[k].x += (dx - q.p[k].x) * 0.1;
            q.p[k].y += (dy - q.p[k].y) * 0.1;
        }
        ImgCoeffBilineari(0, 0, kLarghezza, kAltezza, q, coeffGenerico);
        immagine = QImage(sorgente.data(), kLarghezza, kAltezza, passoSorgente, QImage::Format_RGB888);
        immagine32 = immagine.convertToFormat(QImage::Format_RGB32);
    }
};

Lavoro& LavoroCondiviso() {
    static Lavoro lavoro;
    return lavoro;
}

void Conta(benchmark::State& state) {
    state.counters["MPix/s"] = benchmark::Counter(kMegapixel, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WarpAffine(benchmark::State& state) {
    Lavoro& l = LavoroCondiviso();
    const double* c = l.coeff.c;
    const CoefficientiAffini affini{{c[1], c[2], c[3], c[5], c[6], c[7]}};
    for (auto _ : state) {
        const StatoImg stato = ImgWarpAffineROI(
            l.sorgente.data(), kLarghezza, kAltezza, l.passoSorgente, 0, 0, kLarghezza, kAltezza,
            l.destinazione.data(), l.passoDest, 0, 0, l.larghezzaDest, l.altezzaDest,
            ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), affini, int32_t(state.range(0)));
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    Conta(state);
}

void BM_WarpBilineare(benchmark::State& state) {
    Lavoro& l = LavoroCondiviso();
    for (auto _ : state) {
        const StatoImg stato = ImgWarpBilineareROI(
            l.sorgente.data(), kLarghezza, kAltezza, l.passoSorgente, 0, 0, kLarghezza, kAltezza,
            l.destinazione.data(), l.passoDest, 0, 0, l.larghezzaDest, l.altezzaDest,
            ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), l.coeff, int32_t(state.range(0)));
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    Conta(state);
}

// A general quadrangle through the bilinear driver.
void BM_WarpQuadrangoloGenerico(benchmark::State& state) {
    Lavoro& l = LavoroCondiviso();
    for (auto _ : state) {
        const StatoImg stato = ImgWarpBilineareROI(
            l.sorgente.data(), kLarghezza, kAltezza, l.passoSorgente, 0, 0, kLarghezza, kAltezza,
            l.destinazione.data(), l.passoDest, 0, 0, l.larghezzaDest, l.altezzaDest,
            ImgCodiceCanali(kImgLayoutC3, kImgCampione8u), l.coeffGenerico, int32_t(state.range(0)));
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    Conta(state);
}

// The picture painter's entry point (it picks the driver from the coefficients).
void BM_WarpBilineare24(benchmark::State& state) {
    Lavoro& l = LavoroCondiviso();
    for (auto _ : state) {
        const StatoImg stato =
            ImgWarpBilineare24(l.sorgente.data(), kLarghezza, kAltezza, l.passoSorgente, 0, 0, kLarghezza,
                               kAltezza, l.destinazione.data(), l.passoDest, 0, 0, l.larghezzaDest,
                               l.altezzaDest, l.coeff, int32_t(state.range(0)));
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    Conta(state);
}

// Reference: Qt's transform of the same image by the same rotation (0: fast, 1: smooth), on the
// three-byte image and, as Qt's fastest case, on a 32-bit copy made beforehand.
void Riferimento(benchmark::State& state, const QImage& immagine) {
    const Qt::TransformationMode modo = state.range(0) ? Qt::SmoothTransformation : Qt::FastTransformation;
    for (auto _ : state) {
        QImage ruotata = immagine.transformed(QTransform().rotate(kAngolo), modo);
        benchmark::DoNotOptimize(ruotata.constBits());
    }
    Conta(state);
}
// Reference drawn like the warp: into a destination made beforehand, by a painter with the
// rotation about the centres (0: fast, 1: smooth pixmap transform).
void BM_RiferimentoQPainter(benchmark::State& state) {
    Lavoro& l = LavoroCondiviso();
    QImage destinazione(l.larghezzaDest, l.altezzaDest, QImage::Format_RGB32);
    destinazione.fill(0);
    QTransform t;
    t.translate((l.larghezzaDest - 1) / 2.0, (l.altezzaDest - 1) / 2.0);
    t.rotate(kAngolo);
    t.translate(-(kLarghezza - 1) / 2.0, -(kAltezza - 1) / 2.0);
    for (auto _ : state) {
        QPainter painter(&destinazione);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) != 0);
        painter.setTransform(t);
        painter.drawImage(0, 0, l.immagine32);
        painter.end();
        benchmark::DoNotOptimize(destinazione.constBits());
    }
    Conta(state);
}

void BM_RiferimentoQImage(benchmark::State& state) {
    Riferimento(state, LavoroCondiviso().immagine);
}
void BM_RiferimentoQImage32(benchmark::State& state) {
    Riferimento(state, LavoroCondiviso().immagine32);
}

// The 2000 x 2000 picture and the rotation of it, as a picture placement turns it.
struct Foto {
    static constexpr int kLato = 2000;
    QImage immagine{kLato, kLato, QImage::Format_RGB888};
    QImage immagine32; // the same picture in Qt's native 32-bit format, Qt's fastest case
    QImage destinazione;
    CoefficientiBilineari coeff{};
    QImage tela{256, 256, QImage::Format_ARGB32_Premultiplied};

    Foto() {
        for (int y = 0; y < kLato; ++y) {
            uint8_t* riga = immagine.scanLine(y);
            for (int x = 0; x < kLato; ++x) {
                riga[3 * x] = uint8_t(x * 7 + y);
                riga[3 * x + 1] = uint8_t((x ^ y) + 31);
                riga[3 * x + 2] = uint8_t(x * y >> 5);
            }
        }
        immagine32 = immagine.convertToFormat(QImage::Format_RGB32);
        const double a = kAngolo * M_PI / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const int lato = int(std::ceil(kLato * (c + s))) + 2;
        destinazione = QImage(lato, lato, QImage::Format_RGB888);
        destinazione.fill(0);
        const double centro = (kLato - 1) / 2.0, centroDest = (lato - 1) / 2.0;
        const double xs[4] = {0, kLato - 1.0, kLato - 1.0, 0};
        const double ys[4] = {0, 0, kLato - 1.0, kLato - 1.0};
        Quadrangolo q;
        for (int k = 0; k < 4; ++k) {
            q.p[k].x = centroDest + (xs[k] - centro) * c - (ys[k] - centro) * s;
            q.p[k].y = centroDest + (xs[k] - centro) * s + (ys[k] - centro) * c;
        }
        ImgCoeffBilineari(0, 0, kLato, kLato, q, coeff);
    }
    // A little antialiased Qt painting, as a window's repaint does between two picture draws.
    void DipingiConQt() {
        QPainter painter(&tela);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(tela.rect(), QColor(250, 250, 240, 200));
        painter.setPen(QPen(Qt::darkBlue, 2.5));
        painter.drawEllipse(QRectF(10.5, 20.25, 200, 150));
        painter.rotate(7);
        painter.drawImage(QRectF(30, 30, 120, 90), immagine, QRectF(0, 0, 240, 180));
    }
};

Foto& FotoCondivisa() {
    static Foto foto;
    return foto;
}

void ContaFoto(benchmark::State& state) {
    state.counters["MPix/s"] = benchmark::Counter(Foto::kLato * double(Foto::kLato) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// range(0): 1 when Qt paints just before each warp (not timed).
void BM_RuotaFoto(benchmark::State& state) {
    Foto& f = FotoCondivisa();
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            f.DipingiConQt();
            state.ResumeTiming();
        }
        const StatoImg stato = ImgWarpBilineare24(
            f.immagine.constBits(), Foto::kLato, Foto::kLato, int32_t(f.immagine.bytesPerLine()), 0, 0,
            Foto::kLato, Foto::kLato, f.destinazione.bits(), int32_t(f.destinazione.bytesPerLine()), 0, 0,
            f.destinazione.width(), f.destinazione.height(), f.coeff, kImgLineare);
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    ContaFoto(state);
}

// Qt on one thread: its pool then runs each piece of the transform in turn. range(1): 1 for the
// 32-bit copy of the picture.
void BM_RiferimentoFoto(benchmark::State& state) {
    Foto& f = FotoCondivisa();
    const QImage& immagine = state.range(1) ? f.immagine32 : f.immagine;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            f.DipingiConQt();
            state.ResumeTiming();
        }
        QImage ruotata = immagine.transformed(QTransform().rotate(kAngolo), Qt::SmoothTransformation);
        benchmark::DoNotOptimize(ruotata.constBits());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    ContaFoto(state);
}

} // namespace

BENCHMARK(BM_RuotaFoto)->ArgName("after_qt")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RiferimentoFoto)
    ->ArgNames({"after_qt", "rgb32"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarpAffine)
    ->ArgName("mode")
    ->Arg(kImgVicino)
    ->Arg(kImgLineare)
    ->Arg(kImgCubico)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarpBilineare)
    ->ArgName("mode")
    ->Arg(kImgVicino)
    ->Arg(kImgLineare)
    ->Arg(kImgCubico)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarpQuadrangoloGenerico)
    ->ArgName("mode")
    ->Arg(kImgVicino)
    ->Arg(kImgLineare)
    ->Arg(kImgCubico)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarpBilineare24)
    ->ArgName("mode")
    ->Arg(kImgVicino)
    ->Arg(kImgLineare)
    ->Arg(kImgCubico)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RiferimentoQImage)
    ->ArgName("smooth")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RiferimentoQPainter)
    ->ArgName("smooth")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RiferimentoQImage32)
    ->ArgName("smooth")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
