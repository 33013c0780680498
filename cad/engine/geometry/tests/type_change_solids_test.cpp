/*
 * Checks the type changes that pictures, prisms and cylinders go through before a trim or a
 * stretch. A source object is filled by hand, converted in place by ChangeObjectTRAS or
 * ChangeObjectSTIRA, and then read through the layout of its new type. Legame and ExpectCarried
 * work as a pair around the conversion, to show that code, layer and tie survive it. The last test
 * asks ChangeObjectToObject for conversions in the opposite direction and expects a report and an
 * unchanged object.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/type_change.h"
#include "intersection_test_objects.h"
#include "testsupport/fatal_recorder.h"

namespace type_change_solids_test {

using geotest::Curva;

namespace {

// Gives the object one tie of 24 bytes filled with a single pattern, so that ExpectCarried can
// look at the last byte and notice a copy that was cut short.
void Legame(Curva& c) {
    c.o.codice = 41;
    c.o.layer = 3;
    Reallocate(c.o.legami, 24);
    c.o.dimLegami = 24;
    c.o.numLegami = 1;
    std::memset(c.o.legami, 0x5c, 24);
}

void ExpectCarried(const Curva& c) {
    EXPECT_EQ(c.o.codice, 41);
    EXPECT_EQ(c.o.layer, 3);
    ASSERT_EQ(c.o.numLegami, 1);
    EXPECT_EQ(c.o.legami[23], 0x5c);
}

TEST(TypeChangesOfSolids, PictureBecomesItsClosedFrameBeforeTrimming) {
    Curva pic(kTipoImmagine, {10, 0, 0});
    pic.Reale(96, 4);
    pic.Reale(104, 2);
    pic.Reale(112, 0.5); // first corner moved right
    // This byte of the picture's fixed part has to turn up at offset 104 of the polyline.
    pic.o.fissa[188] = 3;
    Legame(pic);
    ChangeObjectTRAS(pic.o);
    ASSERT_EQ(pic.o.tipo, kTipoPolilinea);
    ExpectCarried(pic);
    ASSERT_EQ(InteroFissa(pic.o.fissa, kOffPolilineaNumElementi), 4);
    EXPECT_EQ(pic.o.fissa[kOffPolilineaChiusa], 1);
    EXPECT_EQ(pic.o.fissa[104], 3);
    // Each element ends at the next frame corner, in world coordinates.
    const double corners[4][2] = {{14, 0}, {14, 2}, {10, 2}, {10.5, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        Vettore3 p{};
        GetPointOnCurve(pic.o, p, 1, i + 1, kModoPunto);
        EXPECT_NEAR(p.x, corners[i][0], 1e-12) << "element " << i + 1;
        EXPECT_NEAR(p.y, corners[i][1], 1e-12) << "element " << i + 1;
    }
    // Stretching moves the frame corners themselves: a picture stays a picture.
    Curva other(kTipoImmagine);
    ChangeObjectSTIRA(other.o);
    EXPECT_EQ(other.o.tipo, kTipoImmagine);
}

TEST(TypeChangesOfSolids, PrismAndCylinderBecomeSurfacesBeforeStretching) {
    struct Case {
        int32_t tipo;
        int32_t lati; // cylinders only
        int32_t vertici, facce, byte;
    };
    // A cylinder of n sides needs 2n vertices and n + 2 faces: 10 and 7 for five sides. Its
    // variable part takes 76n + 8 bytes, and the prism obeys the same rule with n = 4, since 76 ×
    // 4 + 8 = 312.
    const Case cases[] = {
        {kTipoPrisma, 0, 8, 6, 312},
        {kTipoCilindro, 5, 10, 7, 76 * 5 + 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tipo);
        Curva s(k.tipo, {1, 2, 3});
        s.Reale(96, 2);
        s.Reale(104, 3);
        if (k.tipo == kTipoPrisma) {
            // The two solids differ at offset 112: a prism keeps a third real size there, a
            // cylinder its integer number of sides.
            s.Reale(112, 4);
        } else {
            const int32_t lati = k.lati;
            std::memcpy(s.o.fissa + 112, &lati, 4);
        }
        Legame(s);
        ChangeObjectSTIRA(s.o);
        ASSERT_EQ(s.o.tipo, kTipoSuperficie);
        ExpectCarried(s);
        EXPECT_EQ(InteroFissa(s.o.fissa, kOffSuperficieNumVertici), k.vertici);
        EXPECT_EQ(InteroFissa(s.o.fissa, kOffSuperficieNumFacce), k.facce);
        EXPECT_EQ(InteroFissa(s.o.fissa, kOffSuperficieDimVariabile), k.byte);
        EXPECT_EQ(s.o.fissa[kOffSuperficieChiusura], 1);
        EXPECT_EQ(VettoreFissa(s.o.fissa, 0).z, 3);
        // Trimming takes solids as they are.
        Curva t(k.tipo);
        ChangeObjectTRAS(t.o);
        EXPECT_EQ(t.o.tipo, k.tipo);
    }
}

TEST(TypeChangesOfSolids, ReverseDirectionOfAConversionIsRefused) {
    // Each pair sums like a conversion that exists, but runs the other way.
    const int32_t pairs[][2] = {
        {kTipoSuperficie, kTipoPrisma},
        {kTipoSuperficie, kTipoCilindro},
        {kTipoPolilinea, kTipoImmagine},
        {kTipoPolilinea, kTipoRettangolo},
        {kTipoArcoCerchio, kTipoCerchio},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        // A new recorder for each pair keeps a report from the previous pair from satisfying the
        // check.
        testsupport::FatalErrorRecorder recorder;
        Curva c(pair[0]);
        c.o.codice = 9;
        ChangeObjectToObject(c.o, pair[1]);
        EXPECT_EQ(recorder.last(), "ChangeObjectToObject");
        EXPECT_EQ(c.o.tipo, pair[0]);
        EXPECT_EQ(c.o.codice, 9);
    }
}

} // namespace

} // namespace type_change_solids_test
