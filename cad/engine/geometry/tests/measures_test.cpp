#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/measures.h"

namespace {

constexpr double kNone = kMisuraNonCalcolata;

struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    void Real(int32_t offset, double v) { std::memcpy(o.fissa + offset, &v, 8); }
    void Word(int32_t offset, int32_t v) { std::memcpy(o.fissa + offset, &v, 4); }
    OggettoEspanso o{};
};

struct Case {
    const char* label;
    int32_t type;
    std::vector<std::pair<int32_t, double>> reals;
    std::vector<std::pair<int32_t, int32_t>> words;
    double expected[5];
};

TEST(MisureOggetto, ClosedFormsByType) {
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        {"point has none", kTipoPunto, {{96, 3}}, {}, {kNone, kNone, kNone, kNone, kNone}},
        {"label has none", kTipoScritta, {}, {}, {kNone, kNone, kNone, kNone, kNone}},
        {"line", kTipoRetta, {{96, 3}, {104, 4}}, {}, {5, kNone, kNone, kNone, kNone}},
        {"unit circle", kTipoCerchio, {{96, 1}}, {}, {kDuePi, kDuePi, kPi, kNone, kNone}},
        {"half circle arc, clockwise",
         kTipoArcoCerchio,
         {{96, 1}, {112, -kPi}},
         {},
         {kPi, kPi + 2, kPi / 2, kNone, kNone}},
        {"whole turn arc keeps its turn",
         kTipoArcoCerchio,
         {{96, 2}, {112, kDuePi}},
         {},
         {2 * kDuePi, 2 * kDuePi, 4 * kPi, kNone, kNone}},
        {"arc sweep beyond a turn reduced",
         kTipoArcoCerchio,
         {{96, 1}, {112, kDuePi + kPi / 2}},
         {},
         {kPi / 2, kPi / 2 + r2, (kPi / 2 - 1) / 2, kNone, kNone}},
        {"rectangle with a negative side",
         kTipoRettangolo,
         {{96, 4}, {104, -2}},
         {},
         {12, 12, 8, kNone, kNone}},
        {"square as a polygon", kTipoPoligono, {{96, r2}}, {{104, 4}}, {8, 8, 4, kNone, kNone}},
        {"polygon without sides", kTipoPoligono, {{96, 1}}, {{104, 0}}, {0, 0, 0, kNone, kNone}},
        {"prism 1 x 2 x 3", kTipoPrisma, {{96, 1}, {104, 2}, {112, 3}}, {}, {kNone, kNone, kNone, 22, 6}},
        {"square cylinder as a 2 x 2 x 3 box",
         kTipoCilindro,
         {{96, r2}, {104, 3}},
         {{112, 4}},
         {kNone, kNone, kNone, 32, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Working w(c.type);
        for (const auto& [offset, v] : c.reals)
            w.Real(offset, v);
        for (const auto& [offset, v] : c.words)
            w.Word(offset, v);
        double m[5];
        MisureOggetto(w.o, m);
        for (int32_t i = 0; i < 5; ++i) {
            if (c.expected[i] == kNone)
                EXPECT_EQ(m[i], kNone) << i;
            else
                EXPECT_NEAR(m[i], c.expected[i], 1e-12) << i;
        }
    }
}

TEST(MisureOggetto, CylinderApproachesTheRoundSolidWithManySides) {
    Working w(kTipoCilindro);
    w.Real(96, 1);
    w.Real(104, 2);
    w.Word(112, 80);
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraVolume], kPi * 2, 0.01);
    EXPECT_NEAR(m[kMisuraSuperficie], 2 * kPi + kDuePi * 2, 0.02);
}

TEST(MisureOggetto, EllipseAreaIsPiAB) {
    Working w(kTipoEllisse);
    w.Real(96, 3);
    w.Real(104, 2);
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraArea], 6 * kPi, 1e-12);
}

TEST(MisureOggetto, PolylineOfSegmentsAddsTheClosingSegmentToItsPerimeter) {
    Working w(kTipoPolilinea);
    const double first[3] = {3, 0, 0}, second[3] = {-3, 4, 0};
    for (const double* body : {first, second}) {
        uint8_t header[8] = {};
        std::memcpy(header, &kEPLSegmento, 4);
        int32_t pos = 0;
        AccessElemPL(w.o, pos, header, const_cast<double*>(body), 12);
    }
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraLunghezza], 8, 1e-12);
    EXPECT_NEAR(m[kMisuraPerimetro], 12, 1e-12);
    EXPECT_NEAR(m[kMisuraArea], 6, 1e-12);
    EXPECT_EQ(m[kMisuraVolume], kNone);
}

// A unit cube with outward faces, as the solids give their surfaces.
void UnitCube(OggettoEspanso& o, const std::vector<int32_t>& extraFace = {}) {
    const double v[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    std::vector<std::vector<int32_t>> faces = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                               {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    if (!extraFace.empty()) faces.push_back(extraFace);
    std::vector<uint8_t> data(sizeof v);
    std::memcpy(data.data(), v, sizeof v);
    auto put = [&data](int32_t x) {
        const size_t at = data.size();
        data.resize(at + 4);
        std::memcpy(data.data() + at, &x, 4);
    };
    for (const auto& f : faces)
        put(static_cast<int32_t>(f.size()));
    for (const auto& f : faces)
        for (int32_t i : f)
            put(i);
    Reallocate(o.variabile, static_cast<int32_t>(data.size()));
    o.dimVariabile = static_cast<int32_t>(data.size());
    std::memcpy(o.variabile, data.data(), data.size());
    const int32_t words[3] = {8, static_cast<int32_t>(faces.size()), static_cast<int32_t>(data.size())};
    std::memcpy(o.fissa + 96, words, sizeof words);
}

TEST(MisureOggetto, SurfaceSumsItsFacesAndSkipsDegenerateOnes) {
    Working w(kTipoSuperficie);
    UnitCube(w.o, {1, 7});
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraSuperficie], 6, 1e-12);
    EXPECT_NEAR(m[kMisuraVolume], 1, 1e-12);
    EXPECT_EQ(m[kMisuraArea], kNone);
}

TEST(MisureOggetto, SurfaceWithIndicesOutsideItsVerticesIsMeasuredWithoutThem) {
    Working w(kTipoSuperficie);
    UnitCube(w.o, {1, 2, 99});
    double m[5];
    MisureOggetto(w.o, m);
    EXPECT_NEAR(m[kMisuraSuperficie], 6, 1e-12);

    // A face count that promises more than the block holds stops at the block's end.
    const int32_t faces = 1000000;
    std::memcpy(w.o.fissa + 100, &faces, 4);
    MisureOggetto(w.o, m);
    EXPECT_EQ(m[kMisuraSuperficie], kNone);
}

} // namespace
