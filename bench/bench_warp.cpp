// Image warp throughput on photographs, beside Qt's own smooth transform of the same picture by
// the same rotation.
//
// The pictures are made here and look like photographs to the sampler: soft gradients, texture
// and a few hard edges, no flat colour. Each is 2000 x 2000 or 4000 x 3000 pixels, three bytes
// (Qt's RGB888) or four (Qt's RGB32) a pixel, turned by 30 degrees about its centre into a
// destination that holds it. The warp goes through the picture painter's entry points with linear
// and cubic sampling; Qt's references are QImage::transformed with SmoothTransformation and a
// QPainter with SmoothPixmapTransform drawing into a destination made beforehand, both on one
// thread. Every case runs once as it is and once right after Qt has painted (after_qt), so that
// Qt's wide vector code runs just before. Figures are megapixels of source per second.
//
// Beside them, the 4000 x 3000 three-byte picture through each driver and sampling (nearest too)
// and a general quadrangle through the bilinear driver.
//
// Pin to one core and repeat, e.g.
//   taskset -c 3 bench_warp --benchmark_repetitions=5 --benchmark_filter='Foto'
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cad/engine/raster/img_warp.h"
#include "cad/engine/raster/img_warp_roi.h"

namespace {

constexpr double kAngolo = 30.0;

struct Misura {
    int larghezza, altezza;
};
constexpr Misura kMisure[2] = {{2000, 2000}, {4000, 3000}};

uint32_t Mescola(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// A photograph-like picture: a sky-to-ground gradient, soft blobs of colour, fine grain, and a few
// hard-edged shapes with texture of their own.
QImage FaiFoto(int larghezza, int altezza) {
    QImage foto(larghezza, altezza, QImage::Format_RGB888);
    const double sx = 1.0 / larghezza, sy = 1.0 / altezza;
    for (int y = 0; y < altezza; ++y) {
        uint8_t* riga = foto.scanLine(y);
        const double v = y * sy;
        for (int x = 0; x < larghezza; ++x) {
            const double u = x * sx;
            double r = 90 + 110 * v + 40 * std::sin(7.1 * u + 3.3 * v) * std::cos(5.3 * v - 1.7 * u);
            double g = 120 + 60 * v + 45 * std::sin(4.3 * u - 6.1 * v + 1.0);
            double b = 200 - 120 * v + 30 * std::cos(9.7 * u * v + 2.0 * u);
            // Hard edges: a disc and a band, each with a texture of its own.
            const double du = u - 0.62, dv = v - 0.41;
            if (du * du + dv * dv < 0.03) {
                r = 210 + 30 * std::sin(180 * u);
                g = 80 + 25 * std::sin(150 * v);
                b = 40;
            } else if (std::fabs(u + 0.4 * v - 0.45) < 0.05) {
                r *= 0.35;
                g *= 0.4;
                b = 60 + 50 * std::sin(230 * (u + v));
            }
            const uint32_t grana = Mescola(uint32_t(y) * 40009u + uint32_t(x));
            const double n = double(grana & 0xff) / 255.0 - 0.5;
            auto byte = [](double c) { return uint8_t(c < 0 ? 0 : (c > 255 ? 255 : c)); };
            riga[3 * x] = byte(r + 18 * n);
            riga[3 * x + 1] = byte(g + 14 * n + ((grana >> 8) & 7));
            riga[3 * x + 2] = byte(b + 22 * n);
        }
    }
    return foto;
}

// One picture in both depths, its rotation as the warp's coefficients and as Qt's transforms, and
// destinations that hold the turned picture.
struct Foto {
    int larghezza, altezza;
    QImage immagine24, immagine32;
    QImage destinazione24, destinazione32;
    CoefficientiBilineari coeff{};
    CoefficientiBilineari coeffGenerico{}; // the turned rectangle with two corners pulled in
    QTransform rotazione;                  // for transformed(): Qt places the result itself
    QTransform pittore;                    // for the painter: about the centres, like the warp

    explicit Foto(Misura m) : larghezza(m.larghezza), altezza(m.altezza) {
        immagine24 = FaiFoto(larghezza, altezza);
        immagine32 = immagine24.convertToFormat(QImage::Format_RGB32);
        const double a = kAngolo * M_PI / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        const int ld = int(std::ceil(larghezza * c + altezza * s)) + 2;
        const int ad = int(std::ceil(larghezza * s + altezza * c)) + 2;
        destinazione24 = QImage(ld, ad, QImage::Format_RGB888);
        destinazione24.fill(0);
        destinazione32 = QImage(ld, ad, QImage::Format_RGB32);
        destinazione32.fill(0);
        const double cx = (larghezza - 1) / 2.0, cy = (altezza - 1) / 2.0;
        const double dx = (ld - 1) / 2.0, dy = (ad - 1) / 2.0;
        const double xs[4] = {0, larghezza - 1.0, larghezza - 1.0, 0};
        const double ys[4] = {0, 0, altezza - 1.0, altezza - 1.0};
        Quadrangolo q;
        for (int k = 0; k < 4; ++k) {
            q.p[k].x = dx + (xs[k] - cx) * c - (ys[k] - cy) * s;
            q.p[k].y = dy + (xs[k] - cx) * s + (ys[k] - cy) * c;
        }
        ImgCoeffBilineari(0, 0, larghezza, altezza, q, coeff);
        // A general convex quadrangle (the inverse needs its square root): corners 1 and 2 moved
        // a tenth of the way towards the centre.
        for (int k = 1; k <= 2; ++k) {
            q.p[k].x += (dx - q.p[k].x) * 0.1;
            q.p[k].y += (dy - q.p[k].y) * 0.1;
        }
        ImgCoeffBilineari(0, 0, larghezza, altezza, q, coeffGenerico);
        rotazione.rotate(kAngolo);
        pittore.translate(dx, dy);
        pittore.rotate(kAngolo);
        pittore.translate(-cx, -cy);
    }
    double Megapixel() const { return larghezza * double(altezza) / 1e6; }
    const QImage& Sorgente(bool bit32) const { return bit32 ? immagine32 : immagine24; }
    QImage& Destinazione(bool bit32) { return bit32 ? destinazione32 : destinazione24; }
};

Foto& FotoCondivisa(int misura) {
    static std::unique_ptr<Foto> foto[2];
    if (!foto[misura]) foto[misura] = std::make_unique<Foto>(kMisure[misura]);
    return *foto[misura];
}

// A little antialiased Qt painting, as a window's repaint does between two picture draws.
void DipingiConQt() {
    static QImage tela(256, 256, QImage::Format_ARGB32_Premultiplied);
    static const QImage campione = FaiFoto(240, 180);
    QPainter painter(&tela);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(tela.rect(), QColor(250, 250, 240, 200));
    painter.setPen(QPen(Qt::darkBlue, 2.5));
    painter.drawEllipse(QRectF(10.5, 20.25, 200, 150));
    painter.rotate(7);
    painter.drawImage(QRectF(30, 30, 120, 90), campione);
}

void Conta(benchmark::State& state, double megapixel) {
    state.counters["MPix/s"] = benchmark::Counter(megapixel, benchmark::Counter::kIsIterationInvariantRate);
}

// 64-bit FNV-1a of the visible bytes of the picture, in hex.
std::string Impronta(const QImage& immagine) {
    uint64_t h = 0xcbf29ce484222325ULL;
    const qsizetype byte = qsizetype(immagine.width()) * immagine.depth() / 8;
    for (int y = 0; y < immagine.height(); ++y) {
        const uchar* riga = immagine.constScanLine(y);
        for (qsizetype k = 0; k < byte; ++k)
            h = (h ^ riga[k]) * 0x100000001b3ULL;
    }
    char testo[17];
    std::snprintf(testo, sizeof testo, "%016llx", static_cast<unsigned long long>(h));
    return testo;
}

// Runs corpo once per iteration, after an untimed Qt paint when dopoQt.
template <typename Corpo> void Giri(benchmark::State& state, bool dopoQt, Corpo corpo) {
    for (auto _ : state) {
        if (dopoQt) {
            state.PauseTiming();
            DipingiConQt();
            state.ResumeTiming();
        }
        corpo();
    }
}

// Qt on one thread: its pool then runs each piece of the transform in turn.
struct UnThread {
    int prima = QThreadPool::globalInstance()->maxThreadCount();
    UnThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }
    ~UnThread() { QThreadPool::globalInstance()->setMaxThreadCount(prima); }
};

// Arguments: size (0: 2000 x 2000, 1: 4000 x 3000), bits (24 or 32), mode, after_qt.
void BM_FotoWarp(benchmark::State& state) {
    Foto& f = FotoCondivisa(int(state.range(0)));
    const bool bit32 = state.range(1) == 32;
    const auto modo = ModoInterpolazione(state.range(2));
    const QImage& s = f.Sorgente(bit32);
    QImage& d = f.Destinazione(bit32);
    auto* warp = bit32 ? &ImgWarpBilineare32 : &ImgWarpBilineare24;
    auto disegna = [&] {
        const StatoImg stato =
            warp(s.constBits(), f.larghezza, f.altezza, int32_t(s.bytesPerLine()), 0, 0, f.larghezza,
                 f.altezza, d.bits(), int32_t(d.bytesPerLine()), 0, 0, d.width(), d.height(), f.coeff, modo);
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    };
    Giri(state, state.range(3) != 0, disegna);
    Conta(state, f.Megapixel());
    // A fingerprint of the warped picture on a cleared destination, so that two builds can be
    // compared pixel for pixel from their outputs.
    d.fill(0);
    disegna();
    state.SetLabel(Impronta(d));
}

// Arguments: size, bits, after_qt.
void BM_FotoQtTransformed(benchmark::State& state) {
    Foto& f = FotoCondivisa(int(state.range(0)));
    const QImage& s = f.Sorgente(state.range(1) == 32);
    const UnThread unThread;
    Giri(state, state.range(2) != 0, [&] {
        QImage ruotata = s.transformed(f.rotazione, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(ruotata.constBits());
    });
    Conta(state, f.Megapixel());
}

// Arguments: size, bits, after_qt. The painter draws into the destination of the same depth.
void BM_FotoQtPainter(benchmark::State& state) {
    Foto& f = FotoCondivisa(int(state.range(0)));
    const bool bit32 = state.range(1) == 32;
    const QImage& s = f.Sorgente(bit32);
    QImage& d = f.Destinazione(bit32);
    const UnThread unThread;
    Giri(state, state.range(2) != 0, [&] {
        QPainter painter(&d);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(f.pittore);
        painter.drawImage(0, 0, s);
        painter.end();
        benchmark::DoNotOptimize(d.constBits());
    });
    Conta(state, f.Megapixel());
}

// The 4000 x 3000 three-byte picture through one driver; argument: mode.
template <typename Chiama> void Driver(benchmark::State& state, Chiama chiama) {
    Foto& f = FotoCondivisa(1);
    QImage& d = f.destinazione24;
    const CodiceCanali codice = ImgCodiceCanali(kImgLayoutC3, kImgCampione8u);
    for (auto _ : state) {
        const StatoImg stato = chiama(f, d, codice, ModoInterpolazione(state.range(0)));
        benchmark::DoNotOptimize(stato);
        benchmark::ClobberMemory();
    }
    Conta(state, f.Megapixel());
}

void BM_WarpAffine(benchmark::State& state) {
    Driver(state, [](Foto& f, QImage& d, CodiceCanali codice, ModoInterpolazione modo) {
        const double* c = f.coeff.c;
        const CoefficientiAffini affini{{c[1], c[2], c[3], c[5], c[6], c[7]}};
        return ImgWarpAffineROI(f.immagine24.constBits(), f.larghezza, f.altezza,
                                int32_t(f.immagine24.bytesPerLine()), 0, 0, f.larghezza, f.altezza, d.bits(),
                                int32_t(d.bytesPerLine()), 0, 0, d.width(), d.height(), codice, affini, modo);
    });
}

void BM_WarpBilineare(benchmark::State& state) {
    Driver(state, [](Foto& f, QImage& d, CodiceCanali codice, ModoInterpolazione modo) {
        return ImgWarpBilineareROI(f.immagine24.constBits(), f.larghezza, f.altezza,
                                   int32_t(f.immagine24.bytesPerLine()), 0, 0, f.larghezza, f.altezza,
                                   d.bits(), int32_t(d.bytesPerLine()), 0, 0, d.width(), d.height(), codice,
                                   f.coeff, modo);
    });
}

// A general quadrangle through the bilinear driver.
void BM_WarpQuadrangoloGenerico(benchmark::State& state) {
    Driver(state, [](Foto& f, QImage& d, CodiceCanali codice, ModoInterpolazione modo) {
        return ImgWarpBilineareROI(f.immagine24.constBits(), f.larghezza, f.altezza,
                                   int32_t(f.immagine24.bytesPerLine()), 0, 0, f.larghezza, f.altezza,
                                   d.bits(), int32_t(d.bytesPerLine()), 0, 0, d.width(), d.height(), codice,
                                   f.coeffGenerico, modo);
    });
}

} // namespace

BENCHMARK(BM_FotoWarp)
    ->ArgNames({"size", "bits", "mode", "after_qt"})
    ->ArgsProduct({{0, 1}, {24, 32}, {kImgLineare, kImgCubico}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FotoQtTransformed)
    ->ArgNames({"size", "bits", "after_qt"})
    ->ArgsProduct({{0, 1}, {24, 32}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FotoQtPainter)
    ->ArgNames({"size", "bits", "after_qt"})
    ->ArgsProduct({{0, 1}, {24, 32}, {0, 1}})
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

BENCHMARK_MAIN();
