/*
 * Checks where an object ends up when it hangs on a node of another one, and what the geometric
 * quantities return for such an object. The fixture owns a document with one drawing module. Add
 * builds an object, packs it and appends it to the module; Placed finds it again by code, expands
 * it and applies its ties. A tie names its target by code, so the target is looked up at reading
 * time and may be stored later, or not at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/geometry/variable_quantities.h"

namespace tie_placement_test {

namespace {

void SetReal(OggettoEspanso& o, int32_t offset, double v) {
    std::memcpy(o.fissa + offset, &v, 8);
}
double ReadReal(const OggettoEspanso& o, int32_t offset) {
    double v;
    std::memcpy(&v, o.fissa + offset, 8);
    return v;
}

// A drawing module; objects are built by a filler, packed and appended.
class Placement : public ::testing::Test {
  protected:
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
    }
    void TearDown() override {
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    static void Identity(OggettoEspanso& o) {
        // Elements 0, 4 and 8 of nine 8-byte reals form the diagonal, hence the step of 32 bytes.
        for (int32_t i = 0; i < 3; ++i)
            SetReal(o, kOffMatrice + 32 * i, 1.0);
    }
    // The filler runs after the unit frame is set, so it may replace the frame. The caller chooses
    // the code, which need not equal the position in the module: one test stores code 8 as the
    // seventh object.
    void Add(int32_t code, int32_t type, const std::function<void(OggettoEspanso&)>& fill,
             std::vector<VoceLegame> ties = {}) {
        OggettoEspanso o{};
        CreateOggettoTipo(o, type);
        o.codice = code;
        Identity(o);
        fill(o);
        for (VoceLegame& e : ties)
            AccessTie(o, 0, e, 12);
        DescrittoreOggetto d{};
        uint8_t* data = nullptr;
        ComprimiOggetto(o, d, data);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, data);
        Deallocate(data);
        TerminateOggetto(o);
    }
    // The object with the code, expanded and placed.
    void Placed(int32_t code, OggettoEspanso& o) {
        // The caller must terminate o afterwards, as ExpectOrigin does.
        CreateOggetto(o);
        EspandiOggettoModulo(*module, BoxElementFind(module->oggetti, code), o);
        ApplicaTieOggetto(*module, o);
    }
    void ExpectOrigin(int32_t code, double x, double y, double z) {
        OggettoEspanso o{};
        Placed(code, o);
        EXPECT_NEAR(ReadReal(o, 0), x, 1e-12) << code;
        EXPECT_NEAR(ReadReal(o, 8), y, 1e-12) << code;
        EXPECT_NEAR(ReadReal(o, 16), z, 1e-12) << code;
        TerminateOggetto(o);
    }
    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
};

auto Line(double ox, double vx) {
    return [=](OggettoEspanso& o) {
        SetReal(o, 0, ox);
        SetReal(o, 96, vx);
    };
}
auto At(double x, double y) {
    return [=](OggettoEspanso& o) {
        SetReal(o, 0, x);
        SetReal(o, 8, y);
    };
}

// The line runs from x = 10 to x = 14, and the point's own origin (1, 1) is added to the node it
// hangs on: 10 + 1 = 11 for node 1, 14 + 1 = 15 for node 2.
TEST_F(Placement, HangingOnANodeOfALine) {
    Add(1, kTipoRetta, Line(10, 4));
    Add(2, kTipoPunto, At(1, 1), {{kLegameAppeso, 0, 1, 1, 0, 0}});
    Add(3, kTipoPunto, At(1, 1), {{kLegameAppeso, 0, 1, 2, 0, 0}});
    Add(4, kTipoPunto, At(1, 1), {{kLegameAppeso, 0, 1, 9, 0, 0}});
    ExpectOrigin(2, 11, 1, 0);
    ExpectOrigin(3, 15, 1, 0);
    ExpectOrigin(4, 11, 1, 0); // a node beyond the count: the hung-on object's own origin
    ExpectOrigin(1, 10, 0, 0);
}

// The rectangle is 4 by 2. Node 2 at (4, 0) becomes the origin, the direction to node 3 at (4, 2)
// the x axis, and node 1 gives the side of the y axis, here -x. The point's local (1, 0) therefore
// lands on (4, 1). The expected matrix lists the axes one after another.
TEST_F(Placement, ThreeNodesTurnTheHangingObject) {
    Add(1, kTipoRettangolo, [](OggettoEspanso& o) {
        SetReal(o, 96, 4);
        SetReal(o, 104, 2);
    });
    Add(2, kTipoPunto, At(1, 0), {{kLegameAppeso, 0, 1, 2, 3, 1}});
    OggettoEspanso o{};
    Placed(2, o);
    EXPECT_NEAR(ReadReal(o, 0), 4, 1e-12);
    EXPECT_NEAR(ReadReal(o, 8), 1, 1e-12);
    const double expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(ReadReal(o, kOffMatrice + 8 * i), expected[i], 1e-12) << i;
    TerminateOggetto(o);
}

TEST_F(Placement, ChainsComposeAndBrokenOrCyclicChainsEnd) {
    Add(1, kTipoRetta, Line(100, 4));
    Add(2, kTipoRetta, Line(1, 2), {{kLegameAppeso, 0, 1, 2, 0, 0}});
    Add(3, kTipoPunto, At(0, 5), {{kLegameAppeso, 0, 2, 2, 0, 0}});
    ExpectOrigin(3, 107, 5, 0);

    Add(4, kTipoPunto, At(1, 0), {{kLegameAppeso, 0, 77, 1, 0, 0}});
    ExpectOrigin(4, 1, 0, 0);

    // 5 and 6 hang on each other (damaged data): the placement ends.
    Add(5, kTipoPunto, At(1, 0), {{kLegameAppeso, 0, 6, 1, 0, 0}});
    Add(6, kTipoPunto, At(0, 1), {{kLegameAppeso, 0, 5, 1, 0, 0}});
    ExpectOrigin(5, 1, 1, 0);
    // An object hanging on itself stays where it is.
    Add(8, kTipoPunto, At(3, 3), {{kLegameAppeso, 0, 8, 1, 0, 0}});
    ExpectOrigin(8, 3, 3, 0);
}

// The stored radius is 1, but the variable gives -2 and the expected values use its size, 2:
// length 2 x 2π and area 4π. The expected 15 is the line's end, 14, plus the circle's own 1.
TEST_F(Placement, GeometricQuantitiesSeeParametersAndTies) {
    VoceVariabile e{};
    e.tipo = kVariabileReale;
    e.lunghezza = 8;
    const double radius = -2;
    ElementoNomeVariabile n{0, 2};
    AccessEditVar(*doc, *module, e, &radius, n, u"r", kAccessoAggiungi);
    SetVariabiliCorrentiMod(*doc, *module, 0);

    Add(1, kTipoRetta, Line(10, 4));
    Add(2, kTipoCerchio,
        [&](OggettoEspanso& o) {
            SetReal(o, 0, 1);
            SetReal(o, 96, 1);
            Reallocate(o.parametri, 7 * kDimParametro);
            o.dimParametri = 7 * kDimParametro;
            o.numParametri = 7;
            o.parametri[18] = e.codice;
        },
        {{kLegameAppeso, 0, 1, 2, 0, 0}});
    struct Case {
        int32_t code, quantity;
        double value;
        int32_t message;
    };
    const Case cases[] = {
        {2, 112101, 15, 0}, {2, 112102, 0, 0},     {2, 112103, 2 * kDuePi, 0}, {2, 112105, 4 * kPi, 0},
        {1, 112103, 4, 0},  {1, 112105, 1e300, 0}, {2, 112106, 0, 14732},      {9, 112101, 0, 14519},
    };
    for (const Case& c : cases) {
        // Both start at -1, which no case expects, so a call that leaves one of them unwritten
        // fails.
        double value = -1;
        int32_t message = -1;
        ValoreGeometricoOggetto(*module, c.code, c.quantity, value, message);
        EXPECT_NEAR(value, c.value, 1e-9) << c.code << " " << c.quantity;
        EXPECT_EQ(message, c.message);
    }
}

} // namespace

} // namespace tie_placement_test
