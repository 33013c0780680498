// The face edits of a surface's mesh on objects built in code: vertices merged, null faces
// deleted, faces reversed, split into triangles and oriented alike across shared edges.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "cad/engine/commands/surface_faces.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/surface_cleanup.h"

namespace surface_faces_test {

namespace {

using Facce = std::vector<std::vector<int32_t>>;

// A surface object holding the mesh; freed with the test.
class Superficie {
  public:
    // Both lists are taken by value and moved into the mesh, so shared constants can be passed
    // without being changed. The check is non-fatal because a fatal assertion cannot be used in a
    // constructor.
    Superficie(std::vector<Vettore3> vertici, Facce facce) {
        CreateOggettoTipo(o, kTipoSuperficie);
        EXPECT_TRUE(ScriviMeshSuperficie(o, {std::move(vertici), std::move(facce)}));
    }
    ~Superficie() { TerminateOggetto(o); }
    // The destructor releases what the object holds, so a copied wrapper would release the same
    // data a second time.
    Superficie(const Superficie&) = delete;
    Superficie& operator=(const Superficie&) = delete;

    // Unpacks the mesh from the object at each call, so a test sees what an edit really stored; a
    // result obtained earlier does not follow later edits.
    MeshSuperficie Mesh() const {
        MeshSuperficie mesh;
        EXPECT_TRUE(LeggiMeshSuperficie(o, mesh));
        return mesh;
    }
    Facce Faces() const { return Mesh().facce; }
    int32_t Field(int32_t offset) const {
        int32_t v = 0;
        std::memcpy(&v, o.fissa + offset, 4);
        return v;
    }
    // The counts in the fixed part agree with the mesh data.
    void ExpectCountsMatch() const {
        const MeshSuperficie mesh = Mesh();
        int32_t nodes = 0;
        for (const auto& f : mesh.facce)
            nodes += static_cast<int32_t>(f.size());
        EXPECT_EQ(Field(kOffSuperficieNumVertici), static_cast<int32_t>(mesh.vertici.size()));
        EXPECT_EQ(Field(kOffSuperficieNumFacce), static_cast<int32_t>(mesh.facce.size()));
        // A vertex takes 24 bytes (three doubles), a face 4, and a node number 4. For the twelve
        // vertices and three faces below, with 4 + 5 + 3 = 12 nodes, that is 288 + 12 + 48 = 348.
        const int32_t bytes = 24 * static_cast<int32_t>(mesh.vertici.size()) +
                              4 * static_cast<int32_t>(mesh.facce.size()) + 4 * nodes;
        EXPECT_EQ(Field(kOffSuperficieDimVariabile), bytes);
        EXPECT_EQ(o.dimVariabile, bytes);
    }

    OggettoEspanso o{};
};

void ExpectPoint(const Vettore3& p, const Vettore3& q) {
    EXPECT_NEAR(p.x, q.x, 1e-12);
    EXPECT_NEAR(p.y, q.y, 1e-12);
    EXPECT_NEAR(p.z, q.z, 1e-12);
}

// Vertices 1-4 a unit square, 5-9 a pentagon beside it, 10-12 a triangle.
const std::vector<Vettore3> kVertici = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {4, 0, 0},
                                        {4, 2, 0}, {3, 3, 0}, {2, 2, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
// Node numbers count from 1. No vertex is used by two faces, so splitting one face cannot affect
// the others.
const Facce kFacce = {{1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12}};

TEST(SurfaceFaces, ReversingKeepsEachFaceFirstNodeAndTurnsTheRest) {
    // The two-node and one-node faces mark the lower limit: with the first node fixed there is
    // nothing left to exchange, so they come back unchanged. Reversing twice must restore the
    // whole list.
    Superficie s(kVertici, {{1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11}, {12}});
    SuperficieInvertiNormali(s.o);
    EXPECT_EQ(s.Faces(), (Facce{{1, 4, 3, 2}, {5, 9, 8, 7, 6}, {10, 11}, {12}}));
    SuperficieInvertiNormali(s.o);
    EXPECT_EQ(s.Faces(), (Facce{{1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11}, {12}}));
    s.ExpectCountsMatch();
}

struct Divisione {
    const char* name;
    int32_t minimo;
    Facce faces;                 // after the split
    std::vector<Vettore3> nuovi; // the centres appended, in face order
};
// Found by the test library through the type's namespace, so a failing case prints its name
// instead of raw bytes.
void PrintTo(const Divisione& k, std::ostream* os) {
    *os << k.name;
}

class SplitFaces : public testing::TestWithParam<Divisione> {};

TEST_P(SplitFaces, FacesFromTheSmallestCountBecomeTrianglesRoundANewCentre) {
    const Divisione& k = GetParam();
    Superficie s(kVertici, kFacce);
    ModificaSupVolChFace(s.o, k.minimo);
    const MeshSuperficie mesh = s.Mesh();
    EXPECT_EQ(mesh.facce, k.faces);
    ASSERT_EQ(mesh.vertici.size(), kVertici.size() + k.nuovi.size());
    // Centres are only appended, so the old vertices keep their places and the numbers in unsplit
    // faces stay valid.
    for (size_t i = 0; i < kVertici.size(); ++i)
        ExpectPoint(mesh.vertici[i], kVertici[i]);
    for (size_t i = 0; i < k.nuovi.size(); ++i)
        ExpectPoint(mesh.vertici[kVertici.size() + i], k.nuovi[i]);
    s.ExpectCountsMatch();
}

// There are twelve vertices, so the first centre becomes number 13. Each triangle takes the centre
// and one edge in the face's own direction, the last one closing from node 4 to node 1.
const Facce kQuadratoDiviso = {{13, 1, 2}, {13, 2, 3}, {13, 3, 4}, {13, 4, 1}};
Facce Unione(const std::vector<Facce>& parts) {
    Facce all;
    for (const Facce& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A centre is the mean of the face's nodes: for the pentagon x = (2 + 4 + 4 + 3 + 2) / 5 = 3 and y
// = (0 + 0 + 2 + 3 + 2) / 5 = 1.4. With a minimum of 5 the square stays whole and the pentagon's
// centre is numbered 13 instead of 14. Triangles are left whole even with 0. Tests are named by
// index because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFaces,
    testing::Values(
        Divisione{"zero splits every face above three nodes",
                  0,
                  Unione({kQuadratoDiviso,
                          {{14, 5, 6}, {14, 6, 7}, {14, 7, 8}, {14, 8, 9}, {14, 9, 5}},
                          {{10, 11, 12}}}),
                  {{0.5, 0.5, 0}, {3, 1.4, 0}}},
        Divisione{"four splits the same faces",
                  4,
                  Unione({kQuadratoDiviso,
                          {{14, 5, 6}, {14, 6, 7}, {14, 7, 8}, {14, 8, 9}, {14, 9, 5}},
                          {{10, 11, 12}}}),
                  {{0.5, 0.5, 0}, {3, 1.4, 0}}},
        Divisione{"five leaves quadrilaterals and splits pentagons",
                  5,
                  {{1, 2, 3, 4}, {13, 5, 6}, {13, 6, 7}, {13, 7, 8}, {13, 8, 9}, {13, 9, 5}, {10, 11, 12}},
                  {{3, 1.4, 0}}},
        Divisione{"six leaves every face", 6, kFacce, {}}),
    [](const testing::TestParamInfo<Divisione>& info) { return "Case" + std::to_string(info.index); });

TEST(SurfaceFaces, MergedCornersShrinkFacesAndFacesBelowThreeNodesAreDeleted) {
    // Vertex 5 lies within the tolerance (about 4e-9 here) of vertex 2; vertex 6 repeats vertex 3.
    const double e = 1e-12;
    // After the merge 5 becomes 2, 6 becomes 3 and the old 7 moves down to 5. So {1, 5, 2, 4}
    // turns into {1, 2, 2, 4} and then {1, 2, 4}, while {2, 7, 5} turns into {2, 5, 2}, whose last
    // node repeats the first and is dropped.
    Superficie s({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1 + e, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                 {{1, 5, 2, 4}, {2, 7, 5}, {3, 6, 4}, {4, 1, 2, 3}});
    SuperficieUnisciVertici(s.o);
    const MeshSuperficie merged = s.Mesh();
    // Fatal because the next check reads index 4, the vertex that was number 7 before the merge.
    ASSERT_EQ(merged.vertici.size(), 5u);
    ExpectPoint(merged.vertici[4], {2, 0, 0});
    // The quadrilateral keeps three nodes; the triangles that lost a node keep two (a node
    // repeated across the closing edge counts once) and stay until null faces are deleted.
    EXPECT_EQ(merged.facce, (Facce{{1, 2, 4}, {2, 5}, {3, 4}, {4, 1, 2, 3}}));
    s.ExpectCountsMatch();
    // A separate step from the merge: it removes the two faces left with two nodes, and the others
    // keep their order.
    ModificaSupVolDelFN(s.o);
    EXPECT_EQ(s.Faces(), (Facce{{1, 2, 4}, {4, 1, 2, 3}}));
    s.ExpectCountsMatch();
}

// Both lists are compared exactly, so a case fixes the order of the faces and the starting node of
// each, not just the direction in which it runs.
struct Orientamento {
    const char* name;
    Facce before, after;
};
void PrintTo(const Orientamento& k, std::ostream* os) {
    *os << k.name;
}

class OrientFaces : public testing::TestWithParam<Orientamento> {};

TEST_P(OrientFaces, SharedEdgesRunOppositeWaysAfterwards) {
    Superficie s(kVertici, GetParam().before);
    SuperficieOrientaFacce(s.o);
    EXPECT_EQ(s.Faces(), GetParam().after);
}

// In the second case both faces run from 2 to 3, so the later one is turned by writing its nodes
// backwards, which here also changes its first node. In the chain, {2, 3, 4} turns to agree with
// the first face; {3, 4, 5} then already runs opposite to it and stays; {4, 5, 6} shares the edge
// from 4 to 5 with that one and turns. Face 2 is thus settled only through faces 3 and 4, so a
// single pass in list order would not be enough.
INSTANTIATE_TEST_SUITE_P(Cases, OrientFaces,
                         testing::Values(Orientamento{"one face stays", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
                                         Orientamento{"strip run the same way: the second turns",
                                                      {{1, 2, 3}, {2, 3, 4}},
                                                      {{1, 2, 3}, {4, 3, 2}}},
                                         Orientamento{"strip already opposite stays",
                                                      {{1, 2, 3}, {3, 2, 4}},
                                                      {{1, 2, 3}, {3, 2, 4}}},
                                         Orientamento{"chain through a later face",
                                                      {{1, 2, 3}, {4, 5, 6}, {2, 3, 4}, {3, 4, 5}},
                                                      {{1, 2, 3}, {6, 5, 4}, {4, 3, 2}, {3, 4, 5}}}),
                         [](const testing::TestParamInfo<Orientamento>& info) {
                             return "Case" + std::to_string(info.index);
                         });

} // namespace

} // namespace surface_faces_test
