#include "cad/engine/database/extents.h"

#include <gtest/gtest.h>

#include <limits>

#include "object_access_test_support.h"

namespace extents_test {

using namespace accesstest;

namespace {

Limiti MakeBox(double x0, double y0, double z0, double x1, double y1, double z1, int32_t tick = 5) {
    return Limiti{tick, 0, {x0, y0, z0}, {x1, y1, z1}};
}

int32_t HeadTick(const RecordModulo& m, int32_t pos) {
    return GetInt(BoxElementData(m.oggetti, pos), 0);
}

void SetHeadTick(RecordModulo& m, int32_t pos, int32_t tick) {
    PutInt(BoxElementData(m.oggetti, pos), tick);
}

TEST(Extents, MergingAnUnsetBoxChangesNothing) {
    Limiti box = MakeBox(0, 0, 0, 1, 1, 1, 9);
    Limiti empty{};
    ResetLimiti(empty, 1);
    UnisciLimiti(box, empty);
    EXPECT_EQ(box.massimo[0], 1);
    UnisciLimiti(empty, MakeBox(-2, 3, 0, 4, 5, 0));
    EXPECT_EQ(empty.minimo[0], -2);
    EXPECT_EQ(empty.massimo[1], 5);
    EXPECT_EQ(empty.tick, 0);
    Limiti kept = MakeBox(0, 0, 0, 0, 0, 0, 7);
    ResetLimiti(kept, 2);
    EXPECT_EQ(kept.tick, 7);
    EXPECT_EQ(kept.minimo[2], 1e300);
}

// Each side of the box moves out to the farther of its value and the other box's two corners,
// in every axis, and never in: a corner that is not a number leaves the side as it was.
TEST(Extents, MergingWidensEachSideAndIgnoresCornersThatAreNotNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Limiti other;
        Limiti expected;
    };
    const Case cases[] = {
        {MakeBox(1, 1, 1, 2, 2, 2), MakeBox(0, 0, 0, 3, 3, 3)},
        {MakeBox(-1, 0.5, 0.5, 0.5, 0.5, 0.5), MakeBox(-1, 0, 0, 3, 3, 3)},
        {MakeBox(1, -2, 1, 1, 4, 1), MakeBox(0, -2, 0, 3, 4, 3)},
        {MakeBox(1, 1, 5, 1, 1, -6), MakeBox(0, 0, -6, 3, 3, 5)},
        {MakeBox(7, 7, -7, -8, -8, 8), MakeBox(-8, -8, -7, 7, 7, 8)},
        {MakeBox(nan, -1, nan, 4, nan, nan), MakeBox(0, -1, 0, 4, 3, 3)},
    };
    for (const Case& c : cases) {
        Limiti box = MakeBox(0, 0, 0, 3, 3, 3, 9);
        UnisciLimiti(box, c.other);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(box.minimo[k], c.expected.minimo[k]) << k;
            EXPECT_EQ(box.massimo[k], c.expected.massimo[k]) << k;
        }
        EXPECT_EQ(box.tick, 9);
    }
}

TEST(Extents, LeastBoxIsACubeAroundTheOrigin) {
    struct Case {
        double x, y;
        double half;
    };
    const Case cases[] = {{0, 0, 0}, {3, 4, 5e-6}};
    for (const Case& c : cases) {
        Oggetto o(kTipoPunto);
        SetFrame(o.o, c.x, c.y, 0);
        Limiti box{};
        ResetLimiti(box, 1);
        LimitiMinimiOggetto(o.o, box);
        EXPECT_DOUBLE_EQ(box.minimo[0], c.x - c.half);
        EXPECT_DOUBLE_EQ(box.massimo[1], c.y + c.half);
        Limiti set = MakeBox(1, 1, 1, 2, 2, 2);
        LimitiMinimiOggetto(o.o, set);
        EXPECT_EQ(set.minimo[0], 1);
    }
}

TEST(Extents, TransformMapsTheCornersThroughThePlacement) {
    const double origin[3] = {10, 0, 0};
    const double quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // x -> y, y -> -x
    Limiti result{};
    result.tick = 3;
    TrasformaLimiti(origin, quarterTurn, result, MakeBox(0, 0, 0, 2, 1, 0));
    EXPECT_EQ(result.tick, 3);
    EXPECT_DOUBLE_EQ(result.minimo[0], 9);
    EXPECT_DOUBLE_EQ(result.massimo[0], 10);
    EXPECT_DOUBLE_EQ(result.minimo[1], 0);
    EXPECT_DOUBLE_EQ(result.massimo[1], 2);
    const double tilt[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0}; // y -> z, z -> -y
    TrasformaLimiti(origin, tilt, result, MakeBox(0, 0, 0, 1, 1, 3));
    EXPECT_DOUBLE_EQ(result.minimo[1], -3);
    EXPECT_DOUBLE_EQ(result.massimo[2], 1);
}

// A cached box is good while its tick is newer than what it depends on: packing the object again
// (insert, replace) leaves it invalid, and invalidation by style kind picks only the objects that
// refer to a style of that kind.
TEST(Extents, ChangesMakeCachedBoxesStale) {
    Documento d;
    RecordModulo& m = *d.drawing;
    Oggetto styled(kTipoRetta);
    SetStyle(styled.o, kIndiceLinea, 1);
    d.Insert(m, styled.o);
    Oggetto own(kTipoRetta);
    SetStyle(own.o, kIndiceLinea, 0);
    d.Insert(m, own.o);
    EXPECT_EQ(HeadTick(m, 1), 0); // freshly packed: computed on first use
    SetHeadTick(m, 1, kTickPermanente);
    SetHeadTick(m, 2, kTickPermanente);
    m.limiti.tick = 77;

    ResetLimitiOggetti(m, 7);
    EXPECT_EQ(HeadTick(m, 1), kTickPermanente);
    EXPECT_EQ(m.limiti.tick, 77);
    ResetLimitiOggetti(m, 2);
    EXPECT_EQ(HeadTick(m, 1), 0);
    EXPECT_EQ(HeadTick(m, 2), kTickPermanente);
    EXPECT_EQ(m.limiti.tick, 0);
    ResetLimitiOggetti(m, 0);
    EXPECT_EQ(HeadTick(m, 2), 0);

    // A fresh box stamped now is newer than the module; the next change stamps the module later.
    SetHeadTick(m, 2, m.tickModifica + 1);
    EXPECT_GT(HeadTick(m, 2), m.tickModifica);
    Oggetto replacement(kTipoRetta);
    replacement.o.codice = Descriptor(m, 2).codice;
    AccessMDOgg(d.doc, m, replacement.o, 2, kAccessoSostituisci, 0, 0);
    EXPECT_EQ(HeadTick(m, 2), 0);
}

TEST(Extents, VariableTickIsTheNewestOfTheNamedVariables) {
    Documento d;
    RecordModulo& m = *d.drawing;
    const int32_t a = d.AddVariable(m, u"A");
    const int32_t b = d.AddVariable(m, u"B");
    reinterpret_cast<VoceVariabile*>(BoxElementAt(m.variabili, 1))->tick = 100;
    reinterpret_cast<VoceVariabile*>(BoxElementAt(m.variabili, 2))->tick = 300;
    Oggetto o(kTipoPunto);
    int32_t newest = -1;
    int32_t uses = -1;
    TickVariabiliOggetto(m, o.o, newest, uses);
    EXPECT_EQ(newest, 0);
    EXPECT_EQ(uses, 0);
    SetParameters(o.o, {a, 0, 0, b, 0, 0});
    TickVariabiliOggetto(m, o.o, newest, uses);
    EXPECT_EQ(newest, 300);
    EXPECT_EQ(uses, 1);
}

} // namespace

} // namespace extents_test
