/*
 * Checks the step that applies one edit command to one object: move, rotate, mirror, scale, offset
 * and stretch. A Fixture holds a module, an input record and the object; a test sets the view
 * values, the picks and any typed values, calls the matching step and reads the changed reals out
 * of the object record. The step takes its geometry from the picks unless the second entry is
 * marked as typed or automatic. The object keeps its changes between calls, and the input record
 * keeps the offset side, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/edit_step.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/vector.h"

namespace edit_step_test {

namespace {

constexpr double kTol = 1e-12;

// A new drawing module with its view record, an input record with its point buffer and one
// object of a chosen type with the identity frame.
struct Fixture {
    // The input record lives in zeroed bytes, so fields that a test does not set read as zero or
    // null.
    explicit Fixture(int32_t type, int32_t moduleKind = kModuloDisegno) : bytes(sizeof(RecordInput), 0) {
        std::memset(static_cast<void*>(&module), 0, sizeof module);
        CreateModulo(module, moduleKind);
        CreateOggettoTipo(o, type);
        o.codice = 1;
        const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(o.fissa + 24, I, 72);
    }
    ~Fixture() {
        TerminateOggetto(o);
        TerminateModulo(module);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    // Gives access to the record over the byte buffer, which must not be resized while the
    // reference is in use.
    RecordInput& in() { return *reinterpret_cast<RecordInput*>(bytes.data()); }
    // Picks (world = view points in a 2-D view); kind 0 for a picked point.
    void Points(std::vector<Vettore3> ps, int32_t kind2 = 0) {
        entries.clear();
        for (const auto& p : ps)
            entries.push_back({0, 51, p, p});
        // The kind of the second entry decides where the step takes its value from: the picks, a
        // typed value or the module's automatic value.
        if (entries.size() >= 2) entries[1].evento = kind2;
        // The record only borrows the vector's storage. The pointer is set again on each call,
        // because clearing and refilling may move the entries.
        in().pointBuffer = entries.data();
        in().pointCount = static_cast<int32_t>(entries.size());
    }
    void View(int32_t code, int32_t value) { StoreValueGRC(module, &value, code); }
    double R(int32_t off) const {
        double v;
        std::memcpy(&v, o.fissa + off, 8);
        return v;
    }
    void R(int32_t off, double v) { std::memcpy(o.fissa + off, &v, 8); }
    Vettore3 Origin() const { return {R(0), R(8), R(16)}; }
    std::vector<uint8_t> bytes;
    std::vector<VocePuntoInput> entries;
    RecordModulo module;
    OggettoEspanso o{};
};

// The picks give (4 - 1, 5 - 1) = (3, 4). With a typed entry the same picks are ignored and the
// remembered vector (10, 0, 0) is used, so x goes on from 3 to 13 and y stays 4. With fewer than
// two entries the object is left alone.
TEST(EditSteps, MoveByPicksTypedOrAutomaticVector) {
    Fixture f(kTipoPunto);
    f.Points({{1, 1, 0}, {4, 5, 0}});
    ModificaOggettoTrasla(f.module, f.in(), f.o);
    EXPECT_EQ(f.Origin().x, 3);
    EXPECT_EQ(f.Origin().y, 4);
    f.Points({{1, 1, 0}, {4, 5, 0}}, kInputDigitato);
    f.in().rememberedValues.s211[0] = 10;
    ModificaOggettoTrasla(f.module, f.in(), f.o);
    EXPECT_EQ(f.Origin().x, 13);
    EXPECT_EQ(f.Origin().y, 4);
    f.Points({{0, 0, 0}}); // one entry: nothing
    ModificaOggettoTrasla(f.module, f.in(), f.o);
    EXPECT_EQ(f.Origin().x, 13);
}

// Two picks turn the object by the direction from the first to the second, here 45°. With three,
// the first is the centre and the angle runs from the second to the third: 135° - 45° = 90°, which
// takes (1, 0) to (0, 1).
TEST(EditSteps, RotateByPicksIn2DView) {
    Fixture f(kTipoPunto);
    f.View(271, 2);
    f.R(0, 1);
    f.Points({{0, 0, 0}, {1, 1, 0}});
    ModificaOggettoRuota(f.module, f.in(), f.o);
    EXPECT_NEAR(f.Origin().x, std::cos(M_PI / 4), kTol);
    EXPECT_NEAR(f.Origin().y, std::sin(M_PI / 4), kTol);

    Fixture g(kTipoPunto);
    g.View(271, 2);
    g.R(0, 1);
    g.Points({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}});
    ModificaOggettoRuota(g.module, g.in(), g.o);
    EXPECT_NEAR(g.Origin().x, 0, kTol);
    EXPECT_NEAR(g.Origin().y, 1, kTol);
}

// In a 3-D view the two picks span the axis, so they cannot give the angle as well; here it comes
// from the typed value.
TEST(EditSteps, RotateIn3DViewTurnsAboutThePickedAxis) {
    Fixture f(kTipoPunto);
    f.View(271, 3);
    f.R(8, 1); // origin (0, 1, 0)
    f.Points({{0, 0, 0}, {1, 0, 0}}, kInputDigitato);
    f.in().rememberedValues.s401 = M_PI / 2;
    ModificaOggettoRuota(f.module, f.in(), f.o);
    // Right-handed about +x: y goes to z.
    EXPECT_NEAR(f.Origin().y, 0, kTol);
    EXPECT_NEAR(f.Origin().z, 1, kTol);
}

// The picks define the mirror line, here the x axis, so x stays 2 and y changes from 3 to -3.
TEST(EditSteps, MirrorInGridXYAcrossPickedAxis) {
    Fixture f(kTipoPunto);
    f.View(207, 1);
    f.R(0, 2);
    f.R(8, 3);
    f.Points({{0, 0, 0}, {1, 0, 0}});
    ModificaOggettoSpecchio(f.module, f.in(), f.o);
    EXPECT_NEAR(f.Origin().x, 2, kTol);
    EXPECT_NEAR(f.Origin().y, -3, kTol);
}

// The first pick is the fixed centre and the module's automatic factor 2 replaces the second, so
// (5, 5) has no effect. The radius goes from 1.5 to 3, and the circle's centre at x = 1 moves to
// 2.
TEST(EditSteps, ScaleWithAutomaticValueOfNewModule) {
    Fixture f(kTipoCerchio);
    f.R(96, 1.5);
    f.R(0, 1);
    f.Points({{0, 0, 0}, {5, 5, 0}}, kInputAutomatico);
    ModificaOggettoScala(f.module, f.in(), f.o);
    EXPECT_EQ(f.R(96), 1.5 * f.module.valoriAutomatici[kAutoScala]);
    EXPECT_EQ(f.module.valoriAutomatici[kAutoScala], 2.0);
    EXPECT_EQ(f.Origin().x, 2);
}

TEST(EditSteps, OffsetSideFoundForFirstCircleAppliesToSecond) {
    Fixture f(kTipoCerchio);
    f.R(96, 2);
    // Picks: entry 1 inside the circle, distance 1 between the last two.
    f.Points({{0.5, 0, 0}, {0.5, 1, 0}});
    // The pick lies inside the circle, so the side is -1 and the radius becomes 2 - 1 = 1.
    ModificaOggettoOffset(f.module, f.in(), f.o);
    EXPECT_EQ(f.in().offsetSide, -1);
    EXPECT_EQ(f.R(96), 1);
    // A second circle far away: the side is not tested again.
    Fixture g(kTipoCerchio);
    g.R(96, 2);
    g.R(0, 100);
    // The first fixture's input record is passed on purpose, since it holds the side already
    // found. The picks lie outside this circle at x = 100, so a new test would give radius 3
    // instead of 1.
    ModificaOggettoOffset(f.module, f.in(), g.o);
    EXPECT_EQ(g.R(96), 1);
}

TEST(EditSteps, OffsetSideInProcessModuleFromFirstSelectionPick) {
    Fixture f(kTipoCerchio, kModuloProcesso);
    f.R(96, 2);
    ElementoSelezione sel{1, 1, 0, 0, {0, 0, 0}};
    f.in().selList = &sel;
    f.in().selCount = 1;
    f.Points({{1, 0, 0}, {1, 0.5, 0}});
    ModificaOggettoOffset(f.module, f.in(), f.o);
    EXPECT_EQ(f.in().offsetSide, -1);
    EXPECT_EQ(f.R(96), 1.5);
}

TEST(EditSteps, StretchRectangleWithTwoCornersBecomesPolyline) {
    Fixture f(kTipoRettangolo);
    f.R(96, 4);
    f.R(104, 2);
    // The rectangle is stretched as a closed polyline of five nodes, the last on the first; the
    // command selects nodes on that form and joins the closing pair.
    VoceStiraOggetto list{1, 5};
    uint8_t flags[5] = {0, 1, 1, 0, 0};
    f.in().stretchList = &list;
    f.in().stretchCount = 1;
    f.in().stretchFlags = flags;
    f.Points({{0, 0, 0}, {1, 0, 0}});
    ModificaOggettoStira(f.module, f.in(), f.o);
    ASSERT_EQ(f.o.tipo, kTipoPolilinea);
    // Corners 2 and 3 moved by (1, 0): the first segment grows to 5, the third shrinks to −5.
    double seg[3];
    std::memcpy(seg, f.o.variabile + 32, 24);
    EXPECT_NEAR(seg[0], 5, kTol);
    // Each segment body takes 24 bytes, so 48 bytes further on is the third segment. The corners
    // (4, 0) and (4, 2) moved to x = 5, so it runs from 5 back to 0.
    std::memcpy(seg, f.o.variabile + 32 + 48, 24);
    EXPECT_NEAR(seg[0], -5, kTol);

    Fixture g(kTipoRettangolo);
    g.R(96, 4);
    g.R(104, 2);
    // When all nodes are selected the stretch is a plain move: the type and the width of 4 are
    // kept and the origin alone changes.
    uint8_t all[5] = {1, 1, 1, 1, 1};
    g.in().stretchList = &list;
    g.in().stretchCount = 1;
    g.in().stretchFlags = all;
    g.Points({{0, 0, 0}, {1, 0, 0}});
    ModificaOggettoStira(g.module, g.in(), g.o);
    EXPECT_EQ(g.o.tipo, kTipoRettangolo);
    EXPECT_EQ(g.Origin().x, 1);
    EXPECT_EQ(g.R(96), 4);
}

} // namespace

} // namespace edit_step_test
