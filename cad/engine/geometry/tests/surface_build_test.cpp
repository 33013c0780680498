/*
 * Builds surfaces and fills from profiles held in a drawing module and reads the resulting bytes
 * back, then runs the clean-up steps on a surface assembled by hand. In the fixture, Add packs an
 * object into the module, Select points the input record at chosen codes, and Build prepares the
 * empty result object. The construction call then fills that object from the selection and from
 * par. The record holds plain pointers into the fixture, so the selection and the parameters must
 * stay in place until the call returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/engine/geometry/transform.h"

namespace surface_build_test {

namespace {

// Offsets are in bytes from the start of the fixed part. Copying with memcpy avoids reading or
// writing a number through a pointer of another type.
void SetReal(OggettoEspanso& o, int32_t off, double v) {
    std::memcpy(o.fissa + off, &v, 8);
}
int32_t Word(const uint8_t* p, int32_t off) {
    int32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// A drawing module holding profiles, and an input record whose object under construction is a
// new surface or fill.
class SurfaceBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*doc);
        InsertNewModulo(*doc, module, kModuloDisegno, u"Pianta");
        // The record lives in a zeroed byte buffer, so each field a test does not set reads as
        // zero. The buffer must not be resized afterwards, since in() refers straight into it.
        bytes.assign(sizeof(RecordInput), 0);
        // The record points at par itself, so a test can change par between two builds and see
        // values the builder writes back.
        in().surfaceParameters = &par;
    }
    void TearDown() override {
        TerminateOggetto(in().objectBuilt);
        // The document's contents are terminated before the memory that holds the document is
        // released.
        TerminateDocumento(*doc);
        Deallocate(doc);
    }
    RecordInput& in() { return *reinterpret_cast<RecordInput*>(bytes.data()); }
    void Build(int32_t type) { CreateOggettoTipo(in().objectBuilt, type); }
    void Add(int32_t code, int32_t type, const std::function<void(OggettoEspanso&)>& fill) {
        OggettoEspanso o{};
        CreateOggettoTipo(o, type);
        o.codice = code;
        // Steps of 32 bytes, four doubles, hit elements 0, 4 and 8 of the matrix. That is its
        // diagonal, so the object starts with the identity orientation, and fill runs later and
        // may change it.
        for (int32_t i = 0; i < 3; ++i)
            SetReal(o, kOffMatrice + 32 * i, 1.0);
        fill(o);
        DescrittoreOggetto d{};
        uint8_t* data = nullptr;
        ComprimiOggetto(o, d, data);
        // Positions count from 1, so count + 1 appends.
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, data);
        Deallocate(data);
        TerminateOggetto(o);
    }
    void Select(std::vector<int32_t> codes, int32_t state = kSelezioneContorno) {
        sel.clear();
        for (int32_t c : codes)
            sel.push_back({state, c, 0, 0, {0, 0, 0}});
        // The pointer is taken only after the last push_back, because growing the vector may move
        // its storage.
        in().selList = sel.data();
        in().selCount = static_cast<int32_t>(sel.size());
    }
    // An open polyline through (0, 0, 0), (1, 0, 0), (1, 1, 0).
    void AddOpenProfile(int32_t code) {
        Add(code, kTipoPolilinea, [](OggettoEspanso& o) {
            const Vettore3 p[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
            PolilineaDaPunti(o, p, 0, 2);
        });
    }
    int32_t S(int32_t off) { return Word(in().objectBuilt.fissa, off); }
    RecordDocumento* doc = nullptr;
    RecordModulo* module = nullptr;
    std::vector<uint8_t> bytes;
    std::vector<ElementoSelezione> sel;
    ParametriSuperficie par{};
};

TEST_F(SurfaceBuild, ExtrusionOfOpenProfileWithAndWithoutCaps) {
    AddOpenProfile(5);
    Select({5});
    Build(kTipoSuperficie);
    par = {1, 0, 0, 4, {0, 0, 3}, 0, 0, 0};
    CostruisciSuperficie(*module, in());
    // Three profile points on four sections make 12 vertices, and two segments across three gaps
    // make 6 quads.
    EXPECT_EQ(S(kOffSuperficieNumVertici), 12);
    EXPECT_EQ(S(kOffSuperficieNumFacce), 6);
    EXPECT_EQ(in().objectBuilt.fissa[kOffSuperficieChiusura], 0);
    Vettore3 v[12];
    SuperficieToNodi(in().objectBuilt, v);
    // The last vertex is (1, 1, 0) moved by the whole vector (0, 0, 3), so the vector spans all
    // sections and is not the step between two of them.
    EXPECT_EQ(v[11].x, 1);
    EXPECT_EQ(v[11].y, 1);
    EXPECT_EQ(v[11].z, 3);

    par.chiusura = 1;
    CostruisciSuperficie(*module, in());
    EXPECT_EQ(S(kOffSuperficieNumVertici), 12);
    ASSERT_EQ(S(kOffSuperficieNumFacce), 8);
    EXPECT_EQ(in().objectBuilt.fissa[kOffSuperficieChiusura], 1);
    // The caps come last, after six quads: the first on section 1, the last on section 4.
    const uint8_t* p = in().objectBuilt.variabile;
    // The variable part holds the vertices at 24 bytes each, then one corner count per face, then
    // the corner numbers. Skipping 12 vertices and 6 counts reaches the count of the first cap, a
    // triangle.
    EXPECT_EQ(Word(p, 12 * 24 + 6 * 4), 3);
    const int32_t capsAt = 12 * 24 + 8 * 4 + 6 * 16;
    std::vector<int32_t> first, last;
    for (int i = 0; i < 3; ++i)
        first.push_back(Word(p, capsAt + 4 * i));
    for (int i = 0; i < 3; ++i)
        last.push_back(Word(p, capsAt + 12 + 4 * i));
    // Sorting checks which vertices a cap uses and leaves its starting corner and direction open.
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(first, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(last, (std::vector<int32_t>{10, 11, 12}));
}

TEST_F(SurfaceBuild, RevolutionAngleIsLimitedToOneTurnAndWholeTurnIsMerged) {
    // A segment from (1, 0, 0) to (2, 0, 1), to be turned about z.
    Add(6, kTipoRetta, [](OggettoEspanso& o) {
        SetReal(o, 0, 1);
        SetReal(o, 96, 1);
        SetReal(o, 112, 1);
    });
    Select({6});
    Build(kTipoSuperficie);
    par = {2, 1, 0, 0, {0, 0, 0}, 5, 1, 7.0};
    CostruisciSuperficie(*module, in());
    // The angle 7.0 exceeds one turn, about 6.283, and the limited value is written back into par.
    EXPECT_DOUBLE_EQ(par.angolo, 2 * M_PI);
    // The fifth section falls on the first and is merged; the two-node caps are dropped.
    EXPECT_EQ(S(kOffSuperficieNumVertici), 8);
    EXPECT_EQ(S(kOffSuperficieNumFacce), 4);

    par.angolo = M_PI;
    CostruisciSuperficie(*module, in());
    // After half a turn no section falls on another, so all 5 × 2 vertices remain. The last pair
    // is the segment turned to (−1, 0, 0) and (−2, 0, 1).
    EXPECT_EQ(S(kOffSuperficieNumVertici), 10);
    EXPECT_EQ(S(kOffSuperficieNumFacce), 4);
    Vettore3 v[10];
    SuperficieToNodi(in().objectBuilt, v);
    EXPECT_NEAR(v[8].x, -1, 1e-12);
    EXPECT_NEAR(v[9].x, -2, 1e-12);
    EXPECT_NEAR(v[9].z, 1, 1e-12);
}

TEST_F(SurfaceBuild, GivenSurfaceIsCopiedFromTheRecord) {
    Build(kTipoSuperficie);
    // Three vertices of 24 bytes, one corner count and three corner numbers: 72 + 4 + 12 = 88
    // bytes, the size expected in the header below.
    std::vector<uint8_t> data(3 * 24 + 4 + 12, 0);
    const double third[3] = {0, 1, 0};
    std::memcpy(data.data() + 48, third, 24);
    in().surfaceData = data.data();
    in().surfaceDataBytes = static_cast<int32_t>(data.size());
    in().surfaceVertices = 3;
    in().surfaceFaces = 1;
    par = {0, 1, 0, 0, {0, 0, 0}, 0, 0, 0};
    CostruisciSuperficie(*module, in());
    EXPECT_EQ(S(kOffSuperficieNumVertici), 3);
    EXPECT_EQ(S(kOffSuperficieDimVariabile), 88);
    EXPECT_EQ(0, std::memcmp(in().objectBuilt.variabile, data.data(), data.size()));
}

TEST_F(SurfaceBuild, FillTakesBoundaryElementsOrTiesFromStateTwoEntries) {
    Add(7, kTipoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 2); });
    Add(8, kTipoCerchio, [](OggettoEspanso& o) { SetReal(o, 96, 1); });
    Build(kTipoRiempimento);
    // Only the entry for object 7 has the contour state. Object 8 must be passed over in both
    // modes, so each result counts one.
    sel = {{kSelezioneContorno, 7, 0, 0, {0, 0, 0}}, {1, 8, 0, 0, {0, 0, 0}}};
    in().selList = sel.data();
    in().selCount = 2;
    CostruisciFillSelezione(*module, in(), 0);
    EXPECT_EQ(Word(in().objectBuilt.fissa, 104), 1);
    CostruisciFillSelezione(*module, in(), 1);
    ASSERT_EQ(in().objectBuilt.numLegami, 1);
    const VoceLegame t = LegameOggetto(in().objectBuilt, 1);
    EXPECT_EQ(t.tipo, 2);
    EXPECT_EQ(t.codice, 7);
}

TEST(SurfaceCleanup, CoincidentVerticesMergeAndFacesFollow) {
    OggettoEspanso s{};
    CreateOggettoTipo(s, kTipoSuperficie);
    // Two triangles over four vertices, the fourth a copy of the first; the second triangle runs
    // the shared edge the same way and is turned round.
    const double v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    const int32_t counts[2] = {3, 3};
    const int32_t faces[6] = {1, 2, 3, 4, 2, 3};
    const int32_t bytes = sizeof v + sizeof counts + sizeof faces;
    Reallocate(s.variabile, bytes);
    s.dimVariabile = bytes;
    std::memcpy(s.variabile, v, sizeof v);
    std::memcpy(s.variabile + sizeof v, counts, sizeof counts);
    std::memcpy(s.variabile + sizeof v + sizeof counts, faces, sizeof faces);
    // Vertex count, face count and byte size of the variable part, here 96 + 8 + 24 = 128.
    const int32_t header[3] = {4, 2, bytes};
    std::memcpy(s.fissa + 96, header, 12);
    // Merging comes first because orientation compares vertex numbers: 4, 2, 3 must become 1, 2, 3
    // before the shared edges can be recognised.
    SuperficieUnisciVertici(s);
    EXPECT_EQ(Word(s.fissa, 96), 3);
    ModificaSupVolDelFN(s);
    EXPECT_EQ(Word(s.fissa, 100), 2);
    SuperficieOrientaFacce(s);
    // Three vertices are left, so the corner numbers start after 72 bytes of points and 8 bytes of
    // counts. The second triangle lies 12 bytes further and now reads 3, 2, 1.
    const uint8_t* p = s.variabile + 72 + 8;
    EXPECT_EQ(Word(p, 12), 3);
    EXPECT_EQ(Word(p, 16), 2);
    EXPECT_EQ(Word(p, 20), 1);
    TerminateOggetto(s);
}

} // namespace

} // namespace surface_build_test
