/*
 * Stores one working object at a time in a fresh drawing module, has its box computed, and
 * compares that box with corners worked out by hand. The tests write an object's fields into its
 * fixed block by byte offset, add points or boundaries where needed, and pass it to BoxOf, which
 * stores it and frees it. The cases are dimensions, whose lines reach beyond their points, and
 * fills with and without boundaries. The drawing scale is set to 0.5 before each test, and the
 * dimension figures depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace extents_dimension_fill_test {

namespace {

using rendertest::SetField;
using rendertest::Stored;

// The number of bytes written is that of the argument's type, so 2.0 fills an eight-byte field
// where 2 would fill only four.
template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

// The angle is in radians. A quarter turn sends local (x, y) to (-y, x) before the origin is
// added.
void Frame(OggettoEspanso& o, const Vettore3& origin, double angle) {
    MatriceRotazione m;
    MatRotazLA(m, angle, 1);
    PutAt(o.fissa + kOffOrigine, origin);
    PutAt(o.fissa + kOffMatrice, m);
}

void ExpectBox(const Limiti& box, const Vettore3& lo, const Vettore3& hi, double tol = 1e-9) {
    EXPECT_NEAR(box.minimo[0], lo.x, tol);
    EXPECT_NEAR(box.minimo[1], lo.y, tol);
    EXPECT_NEAR(box.minimo[2], lo.z, tol);
    EXPECT_NEAR(box.massimo[0], hi.x, tol);
    EXPECT_NEAR(box.massimo[1], hi.y, tol);
    EXPECT_NEAR(box.massimo[2], hi.z, tol);
}

class DimensionFillExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        SetField<double>(drawing->grc, Stored(kGRCScale), 0.5);
        SetField<int32_t>(drawing->grc, Stored(kGRCRegolaDimensioni), 0);
    }
    void TearDown() override { TerminateDocumento(document); }

    // Stores the working object (then freed), computes its box alone and returns it.
    Limiti BoxOf(OggettoEspanso& o) {
        // The code equals the position the object is about to take, since the insertion below goes
        // to the end of the table.
        o.codice = drawing->oggetti.count + 1;
        DescrittoreOggetto d{};
        uint8_t* block = nullptr;
        Allocate(block, 64);
        ComprimiOggetto(o, d, block);
        BoxElementIns(drawing->oggetti, drawing->oggetti.count + 1, &d, block);
        Deallocate(block);
        // The working object is gone from here on, so a test must finish setting its fields before
        // the call and build a new object for the next box.
        TerminateOggetto(o);
        const int32_t position = drawing->oggetti.count;
        LimitiOggetto(document, *drawing, position);
        Limiti head;
        // The stored block begins with the object's box, so one Limiti copied from its start is
        // the whole answer.
        std::memcpy(&head, BoxElementData(drawing->oggetti, position), sizeof head);
        return head;
    }

    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
};

void AddDimensionPoint(OggettoEspanso& o, double xp, double yp) {
    uint8_t header[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    std::memcpy(body, &xp, 8);
    std::memcpy(body + 8, &yp, 8);
    int32_t pos = 0;
    AccessElemQU(o, pos, header, body, kAccessoAggiungi);
}

TEST_F(DimensionFillExtents, DimensionBoxHoldsItsPointsAndLinesThroughItsFrame) {
    // A linear dimension from (0,0) over x = 3 and 5, with a point 1 above the line, turned a
    // quarter turn at (100, 50): locally its points span x 0..5, y 0..1. The default style's
    // lines (D = 1 / 0.5 = 2) reach further: the dimension line 100 % of D past both extension
    // lines (x 1..7), the extension lines 100 % of D below it (y -2); locally x 0..7, y -2..1.
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoQuota);
    Frame(o, {100, 50, 0}, std::numbers::pi / 2);
    PutAt(o.fissa + kOffQuotaDistanza, 2.0);
    PutAt(o.fissa + kOffQuotaScalaStile, 1.0);
    o.fissa[kOffQuotaTipo] = kQuotaLineare;
    RecordStileQuota style;
    InitStileQuota(style);
    PutAt(o.fissa + 128, style);
    AddDimensionPoint(o, 3, 0);
    AddDimensionPoint(o, 5, 1);
    const Limiti box = BoxOf(o);
    // After the quarter turn local y -2..1 becomes x 100 - 1 = 99 to 100 + 2 = 102, and local x
    // 0..7 becomes y 50 to 57.
    ExpectBox(box, {99, 50, 0}, {102, 57, 0});
    EXPECT_EQ(box.tick, kTickPermanente);
}

TEST_F(DimensionFillExtents, StackedBaselineDimensionReachesItsTopLine) {
    // Kind 70, spacing L5 = 50 of D = 1 / 0.5 = 2: the third line lies 2 x 2 = 4 up. The lines
    // reach 100 % of D (2) further: the dimension lines from x -2 to 8, the first extension line
    // above the top line to y 6, the lower ends of the points' extension lines to y -2.
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoQuota);
    Frame(o, {0, 0, 0}, 0);
    PutAt(o.fissa + kOffQuotaScalaStile, 1.0);
    o.fissa[kOffQuotaTipo] = kQuotaLineareBase;
    RecordStileQuota style;
    InitStileQuota(style);
    style.dm = 1;
    style.MD = 0;
    style.L5 = 50;
    PutAt(o.fissa + 128, style);
    AddDimensionPoint(o, 1, 0);
    AddDimensionPoint(o, 2, 0);
    AddDimensionPoint(o, 6, 0);
    ExpectBox(BoxOf(o), {-2, -2, 0}, {8, 6, 0});
}

TEST_F(DimensionFillExtents, FillBoxIsItsBoundariesBoxWithoutTheFillFrameAppliedAgain) {
    OggettoEspanso fill;
    CreateOggettoTipo(fill, kTipoRiempimento);
    // A frame far away and turned by one radian: if it were applied to the boundary, the box would
    // land hundreds of units from the rectangle.
    Frame(fill, {500, 500, 0}, 1.0);
    fill.fissa[kOffRiempimentoModo] = 1;
    OggettoEspanso r;
    CreateOggettoTipo(r, kTipoRettangolo);
    Frame(r, {10, 20, 0}, std::numbers::pi / 2);
    PutAt(r.fissa + 96, 4.0);
    PutAt(r.fissa + 104, 2.0);
    FillAddObject(*drawing, fill, r);
    TerminateOggetto(r);
    const Limiti box = BoxOf(fill);
    // The 4 x 2 rectangle turned about (10, 20) covers x 10 - 2 to 10 and y 20 to 20 + 4.
    ExpectBox(box, {8, 20, 0}, {10, 24, 0});
    EXPECT_EQ(box.tick, kTickPermanente);
}

TEST_F(DimensionFillExtents, FillWithoutAnAreaKeepsTheCubeAroundItsOriginAndSparesTheModuleBox) {
    OggettoEspanso line;
    CreateOggettoTipo(line, kTipoRetta);
    Frame(line, {0, 0, 0}, 0);
    PutAt(line.fissa + kDimRiferimento, Vettore3{10, 0, 0});
    PutAt<int32_t>(line.fissa + LayoutTipoOggetto(kTipoRetta)->riferimento[kIndiceLinea], -1);
    // Called for the storing; the line's box matters only once LimitiModulo joins it with the
    // fill's.
    BoxOf(line);

    OggettoEspanso fill;
    CreateOggettoTipo(fill, kTipoRiempimento);
    Frame(fill, {3e6, 4e6, 0}, 0);
    // Near 4e6 neighbouring doubles are about 5e-10 apart, so the usual 1e-9 would leave room for
    // barely two steps of rounding.
    ExpectBox(BoxOf(fill), {3e6 - 5, 4e6 - 5, -5}, {3e6 + 5, 4e6 + 5, 5}, 1e-6);

    LimitiModulo(document, *drawing);
    // The zero minimum in x and y comes from the line, the other limits from the cube around the
    // fill origin.
    ExpectBox(drawing->limiti, {0, 0, -5}, {3e6 + 5, 4e6 + 5, 5}, 1e-6);
}

} // namespace

} // namespace extents_dimension_fill_test
