/*
 * Checks two steps of a fill's extents: the box LimitiFill gathers over all boundaries of a fill,
 * and the points FillBordoToRP makes from one boundary. Each test builds working objects with the
 * Oggetto helper, writing their parameters straight into the fixed part by byte offset. Boundaries
 * reach the fill through FillAddObject, AccessElemFI or a tie to an object stored in the module,
 * and the resulting box is compared with one worked out by hand. The FillExtents fixture supplies
 * the document and module that LimitiFill needs, while the FillBordoToRP tests run without either.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/fill_extents.h"
#include "testsupport/fatal_recorder.h"

namespace fill_extents_test {

namespace {

// Copies bytes instead of casting the pointer, so the target needs no alignment for T. T must be
// trivially copyable, and the caller must keep the offset within the block.
template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}

// An owned working object of a type, placed at origin and turned by angle about z.
struct Oggetto {
    // The angle is in radians. Origin and matrix are written after creation, so they replace
    // whatever CreateOggettoTipo put there.
    explicit Oggetto(int32_t tipo, const Vettore3& origin = {0, 0, 0}, double angle = 0) {
        CreateOggettoTipo(o, tipo);
        MatriceRotazione m;
        MatRotazLA(m, angle, 1);
        PutAt(o.fissa + kOffOrigine, origin);
        PutAt(o.fissa + kOffMatrice, m);
    }
    ~Oggetto() { TerminateOggetto(o); }
    // A copy would make two destructors call TerminateOggetto on the same contents.
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    // The position is a byte offset into the fixed part, not an index: consecutive doubles sit at
    // 96, 104 and 112.
    void Real(int32_t at, double v) { PutAt(o.fissa + at, v); }
    void Word(int32_t at, int32_t v) { PutAt(o.fissa + at, v); }
    // Appends a polyline element.
    void Element(int32_t kind, std::vector<Vettore3> body) {
        // Body points are displacements from the point where the previous element ended. Segments
        // (4,0), (0,3), (-4,0) therefore visit (4,0), (4,3) and (0,3) in the polyline's frame.
        TestaElementoPL head{kind, 0};
        int32_t pos = 0;
        AccessElemPL(o, pos, &head, body.data(), kAccessoAggiungi);
    }
    OggettoEspanso o{};
};

struct Box6 {
    double lo[3], hi[3];
};

// The array holds the three minimums first, then the three maximums, so axis k is the pair e[k]
// and e[3 + k].
void ExpectBox(const double (&e)[6], const Box6& b, double tol = 1e-12) {
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(e[k], b.lo[k], tol) << "min " << k;
        EXPECT_NEAR(e[3 + k], b.hi[k], tol) << "max " << k;
    }
}

class FillExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Disegno");
        // A fatal failure here keeps the test body from running with a null module; TearDown still
        // runs.
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { TerminateDocumento(document); }

    // Stores a working object in the module and returns its code.
    int32_t Store(OggettoEspanso& o) {
        // The code equals the one-based position the object is about to take, so with n objects
        // present it becomes n + 1. It is set before packing, and the insertion below uses the
        // same position.
        o.codice = module->oggetti.count + 1;
        DescrittoreOggetto d{};
        uint8_t* block = nullptr;
        Allocate(block, 64);
        ComprimiOggetto(o, d, block);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
        Deallocate(block);
        return o.codice;
    }

    RecordDocumento document{};
    RecordModulo* module = nullptr;
};

// A 4 x 2 rectangle at (10, 20) turned a quarter turn: corners (10,20) (10,24) (8,24) (8,20).
void QuarterTurnedRectangle(Oggetto& r) {
    // The side of 4 lies along local x and the side of 2 along local y. A quarter turn sends (4,0)
    // to (0,4) and (0,2) to (-2,0), which is why the box extends left of the origin.
    r.Real(96, 4);
    r.Real(104, 2);
}

TEST_F(FillExtents, StoredBoundariesGiveTheirClosedFormBoxesInModuleCoordinates) {
    struct Case {
        const char* name;
        // The boundary objects are locals of this function and are gone before LimitiFill runs, so
        // the fill has to hold its own data for them.
        std::function<void(Oggetto& fill)> add;
        Box6 box;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"rectangle turned about its corner",
         [&](Oggetto& fill) {
             Oggetto r(kTipoRettangolo, {10, 20, 0}, pi / 2);
             QuarterTurnedRectangle(r);
             FillAddObject(*module, fill.o, r.o);
         },
         {{8, 20, 0}, {10, 24, 0}}},
        {"circle of radius 3 at height 5",
         [&](Oggetto& fill) {
             Oggetto c(kTipoCerchio, {1, 2, 5});
             // Centre (1,2,5) with radius 3 gives x from -2 to 4 and y from -1 to 5, while z stays
             // flat at 5.
             c.Real(96, 3);
             FillAddObject(*module, fill.o, c.o);
         },
         {{-2, -1, 5}, {4, 5, 5}}},
        {"closed polyline of three segments",
         [&](Oggetto& fill) {
             Oggetto pl(kTipoPolilinea, {1, 1, 0});
             pl.Element(kElementoSegmento, {{4, 0, 0}});
             pl.Element(kElementoSegmento, {{0, 3, 0}});
             pl.Element(kElementoSegmento, {{-4, 0, 0}});
             FillAddObject(*module, fill.o, pl.o);
         },
         {{1, 1, 0}, {5, 4, 0}}},
        {"rectangle and circle together",
         [&](Oggetto& fill) {
             Oggetto r(kTipoRettangolo, {10, 20, 0}, pi / 2);
             QuarterTurnedRectangle(r);
             FillAddObject(*module, fill.o, r.o);
             Oggetto c(kTipoCerchio, {0, 0, 0});
             c.Real(96, 1);
             FillAddObject(*module, fill.o, c.o);
         },
         {{-1, -1, 0}, {10, 24, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill's own frame plays no part: every boundary has its own.
        Oggetto fill(kTipoRiempimento, {500, 500, 500}, 1.0);
        c.add(fill);
        double e[6];
        LimitiFill(*module, fill.o, e);
        ExpectBox(e, c.box);
    }
}

TEST_F(FillExtents, TiedBoundaryIsTheModuleObjectWithThatCode) {
    Oggetto r(kTipoRettangolo, {10, 20, 0}, std::numbers::pi / 2);
    QuarterTurnedRectangle(r);
    const int32_t code = Store(r.o);
    // A second stored object makes the lookup matter: picking it instead would give a box from 99
    // to 101 in x and y.
    Oggetto other(kTipoCerchio, {100, 100, 0});
    other.Real(96, 1);
    Store(other.o);

    Oggetto fill(kTipoRiempimento, {500, 500, 0});
    // With this flag the boundaries come from the ties, so the count is 1 although no boundary was
    // added to the fill itself.
    fill.o.fissa[kOffRiempimentoBordo] |= kRiempimentoBordoDaLegami;
    // The third word of the tie carries the code of the object that serves as boundary.
    const int32_t tie[6] = {2, 0, code, 0, 0, 0};
    std::memcpy(fill.o.legami, tie, sizeof tie);
    fill.o.numLegami = 1;
    ASSERT_EQ(NumeroBordiFill(fill.o), 1);
    double e[6];
    LimitiFill(*module, fill.o, e);
    ExpectBox(e, {{8, 20, 0}, {10, 24, 0}});
}

TEST_F(FillExtents, BoundariesWithFewerThanThreePointsAreSkipped) {
    Oggetto fill(kTipoRiempimento);
    Oggetto segment(kTipoPolilinea, {-50, -50, 0}); // one segment: 2 points
    segment.Element(kElementoSegmento, {{100, 0, 0}});
    FillAddObject(*module, fill.o, segment.o);
    Oggetto digon(kTipoPoligono, {50, 50, 0}); // 2 sides: 2 points
    digon.Real(96, 30);
    digon.Word(104, 2);
    FillAddObject(*module, fill.o, digon.o);

    double e[6];
    LimitiFill(*module, fill.o, e);
    // This is the box's starting state, with minimums above maximums, so the first real point
    // replaces both. Had the segment counted, x would run from -50 to 50.
    ExpectBox(e, {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}});

    Oggetto square(kTipoRettangolo, {1, 1, 0});
    square.Real(96, 1);
    square.Real(104, 1);
    // The same fill now has two skipped boundaries and one usable one, and only the unit square
    // from (1,1) to (2,2) shapes the box.
    FillAddObject(*module, fill.o, square.o);
    LimitiFill(*module, fill.o, e);
    ExpectBox(e, {{1, 1, 0}, {2, 2, 0}});
}

TEST_F(FillExtents, FillWithoutBoundariesKeepsTheEmptyBox) {
    Oggetto fill(kTipoRiempimento, {3, 4, 5});
    // Starting from zeros shows that LimitiFill writes the empty box itself; the fill's origin
    // (3,4,5) does not enter it.
    double e[6] = {};
    LimitiFill(*module, fill.o, e);
    ExpectBox(e, {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}});
}

TEST_F(FillExtents, UnknownBoundaryTypeIsReportedAndTheOthersStillCount) {
    Oggetto fill(kTipoRiempimento);
    Oggetto line(kTipoRetta, {-100, -100, 0});
    const int32_t header[2] = {kTipoRetta, 120};
    int32_t pos = 0;
    // Writes the line directly as a fill element, a header followed by its fixed part, so that
    // LimitiFill meets a type it cannot turn into points.
    AccessElemFI(fill.o, pos, const_cast<int32_t*>(header), line.o.fissa, kAccessoAggiungi);
    Oggetto square(kTipoRettangolo, {1, 1, 0});
    square.Real(96, 1);
    square.Real(104, 1);
    FillAddObject(*module, fill.o, square.o);

    testsupport::FatalErrorRecorder fatal;
    // The report counter outlives a single call, so it is cleared to make the count of 1 below
    // belong to this LimitiFill.
    AzzeraDatiInutilizzabili();
    double e[6];
    LimitiFill(*module, fill.o, e);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(ContaDatoInutilizzabile("ObjectFillToRP"), 1);
    ExpectBox(e, {{1, 1, 0}, {2, 2, 0}});
}

TEST(FillBordoToRP, StandardCountsByTypeInTheBoundarysOwnFrame) {
    struct Case {
        int32_t tipo;
        int32_t count;
    };
    const Case cases[] = {{kTipoQSpline, 51},   {kTipoCSpline, 51},      {kTipoArcoCerchio, 100},
                          {kTipoCerchio, 100},  {kTipoArcoEllisse, 160}, {kTipoEllisse, 160},
                          {kTipoRettangolo, 4}, {kTipoPoligono, 6}};
    Vettore3* buffer = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        Oggetto o(c.tipo, {100, 100, 100}); // the frame is not applied
        o.Real(96, 1);
        o.Real(104, 1);
        o.Real(112, 1);
        // The side count is a 32-bit word at the offset where a double was just written, so it
        // must be stored after that write.
        if (c.tipo == kTipoPoligono) o.Word(104, 6);
        int32_t count = -1;
        // One buffer serves every call: it starts null, is handed back in on each pass and is
        // freed once at the end.
        FillBordoToRP(o.o, buffer, count);
        EXPECT_EQ(count, c.count);
        ASSERT_NE(buffer, nullptr);
        EXPECT_NEAR(buffer[0].z, 0, 1e-12);
        // Had the origin been applied, x would lie near 100 and z at 100.
        EXPECT_LT(std::abs(buffer[0].x), 50);
    }
    // A polyline with a segment and an arc piece: 1 + 1 + 99 points.
    Oggetto pl(kTipoPolilinea);
    pl.Element(kElementoSegmento, {{1, 0, 0}});
    // The segment ends at (1,0) and the arc's last displacement is (0,2), so the final point,
    // index 100 of 101, is (1,2).
    pl.Element(kElementoArco, {{1, 1, 0}, {0, 2, 0}});
    int32_t count = 0;
    FillBordoToRP(pl.o, buffer, count);
    ASSERT_EQ(count, 101);
    EXPECT_NEAR(buffer[100].x, 1, 1e-12);
    EXPECT_NEAR(buffer[100].y, 2, 1e-12);
    Deallocate(buffer);
}

TEST(FillBordoToRP, OtherTypesAndImpossibleSideCountsGiveNoPoints) {
    Vettore3* buffer = nullptr;
    int32_t count = -1;
    {
        testsupport::FatalErrorRecorder fatal;
        AzzeraDatiInutilizzabili();
        Oggetto line(kTipoRetta);
        FillBordoToRP(line.o, buffer, count);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(ContaDatoInutilizzabile("ObjectFillToRP"), 1);
    }
    Oggetto polygon(kTipoPoligono);
    // Zero, a negative number and 1,073,741,824 must all be refused, so a check on the sign alone
    // would not be enough.
    for (const int32_t sides : {0, -3, 1 << 30}) {
        polygon.Word(104, sides);
        // Reset to -1 so that a call leaving the count untouched cannot pass as zero points.
        count = -1;
        FillBordoToRP(polygon.o, buffer, count);
        EXPECT_EQ(count, 0) << sides;
    }
    // No call here yields points, so the buffer may never have been allocated.
    if (buffer) Deallocate(buffer);
}

} // namespace

} // namespace fill_extents_test
