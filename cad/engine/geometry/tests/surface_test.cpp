/*
 * Checks how solids and picture frames turn into corner points, surfaces and polylines, and also
 * the measures of polygons and the comparison of control points. In the object tests, parameters
 * are written at byte offsets into the fixed part, a conversion is called, and its result is read
 * from the fixed and variable parts of the target. A target surface or polyline must already have
 * been created with its own type before the conversion fills it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/vector.h"

namespace surface_test {

namespace {

// Owns one expanded object, created with its type and terminated on leaving scope. Copying is
// disabled because two copies would both terminate the same variable part.
struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    void R(int32_t off, double v) { std::memcpy(o.fissa + off, &v, 8); }
    void W(int32_t off, int32_t v) { std::memcpy(o.fissa + off, &v, 4); }
    int32_t W(int32_t off) const {
        int32_t v;
        std::memcpy(&v, o.fissa + off, 4);
        return v;
    }
    void Identity() {
        // The matrix follows the origin, whose three doubles take the first 24 bytes.
        const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(o.fissa + 24, I, 72);
    }
    // The initialiser zeroes the object before the constructor body runs, so CreateOggettoTipo
    // receives an empty one.
    OggettoEspanso o{};
};

void ExpectPoint(const Vettore3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// The start is a byte offset into the variable part, while the count is in four-byte words.
std::vector<int32_t> Words(const OggettoEspanso& s, int32_t from, int32_t count) {
    std::vector<int32_t> w(static_cast<size_t>(count));
    std::memcpy(w.data(), s.variabile + from, static_cast<size_t>(count) * 4);
    return w;
}

TEST(Solids, PrismCornersAndMirroredHeight) {
    Working p(kTipoPrisma);
    p.R(96, 2);
    p.R(104, 3);
    p.R(112, 4);
    Vettore3 c[8];
    PrismaVertici(p.o.fissa, c);
    const double expected[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0},
                                   {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}};
    for (int i = 0; i < 8; ++i)
        ExpectPoint(c[i], expected[i][0], expected[i][1], expected[i][2]);
    // Setting the bit with OR keeps the other mode bits. The mirrored height turns the top corners
    // from z = 4 to z = −4.
    p.o.fissa[120] |= kModoSpecchiato;
    LimitiPrisma(p.o.fissa, c);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(c[i].z, -4);
}

TEST(Solids, CylinderAsSurfaceHasItsFacesAndStyles) {
    Working cyl(kTipoCilindro);
    cyl.Identity();
    cyl.R(96, 1);
    cyl.R(104, 2);
    // Four sides put a vertex at each quarter turn. The base ring comes first, so v[7] lies
    // straight above v[3].
    cyl.W(112, 4);
    cyl.o.fissa[116] = 5;
    // Distinct values 1 to 48 make a shifted or partial copy of these bytes show up in the
    // comparison.
    for (int i = 0; i < 48; ++i)
        cyl.o.fissa[120 + i] = static_cast<uint8_t>(i + 1);
    Vettore3 v[8];
    CilindroVertici(cyl.o.fissa, v);
    ExpectPoint(v[0], 1, 0, 0);
    ExpectPoint(v[1], 0, 1, 0);
    ExpectPoint(v[2], -1, 0, 0);
    ExpectPoint(v[3], 0, -1, 0);
    ExpectPoint(v[7], 0, -1, 2);

    Working s(kTipoSuperficie);
    CilindroToSuperficie(s.o, cyl.o);
    EXPECT_EQ(s.W(96), 8);
    EXPECT_EQ(s.W(100), 6);
    // Eight vertices of 24 bytes, six counts and 24 corner numbers of 4 bytes: 192 + 24 + 96 =
    // 312.
    EXPECT_EQ(s.W(104), 312);
    EXPECT_EQ(s.o.fissa[108], 5);
    EXPECT_EQ(s.o.fissa[109], 1);
    EXPECT_EQ(0, std::memcmp(s.o.fissa + 112, cyl.o.fissa + 120, 48));
    EXPECT_EQ(Words(s.o, 192, 6), (std::vector<int32_t>{4, 4, 4, 4, 4, 4}));
    // The corner numbers begin after 192 bytes of vertices and 24 of counts. The last side wraps
    // round to vertex 1, and the bottom runs against the base ring so that it faces down while the
    // top faces up.
    const std::vector<int32_t> faces = Words(s.o, 216, 24);
    EXPECT_EQ(std::vector<int32_t>(faces.begin() + 12, faces.begin() + 16),
              (std::vector<int32_t>{4, 1, 5, 8}));
    EXPECT_EQ(std::vector<int32_t>(faces.begin() + 16, faces.begin() + 20),
              (std::vector<int32_t>{1, 4, 3, 2}));
    EXPECT_EQ(std::vector<int32_t>(faces.begin() + 20, faces.end()), (std::vector<int32_t>{5, 6, 7, 8}));
    Vettore3 nodes[8];
    SuperficieToNodi(s.o, nodes);
    ExpectPoint(nodes[5], 0, 1, 2);
}

TEST(Solids, PrismAsSurfaceListsSidesBottomAndTop) {
    Working p(kTipoPrisma);
    p.Identity();
    p.R(96, 2);
    p.R(104, 3);
    p.R(112, 4);
    Working s(kTipoSuperficie);
    PrismaToSuperficie(s.o, p.o);
    EXPECT_EQ(s.W(96), 8);
    EXPECT_EQ(s.W(100), 6);
    EXPECT_EQ(s.W(104), 312);
    EXPECT_EQ(Words(s.o, 216, 24),
              (std::vector<int32_t>{1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 4, 1, 5, 8, 4, 3, 2, 1, 5, 6, 7, 8}));
}

TEST(Solids, CylinderSideCountOutsideItsRangeIsHeldWithin) {
    Working cyl(kTipoCilindro);
    cyl.W(112, 1000000);
    // The side count is held between 3 and kMaxLatiCilindro when it is read, which also bounds the
    // number of vertices a caller must provide for.
    EXPECT_EQ(LatiCilindro(cyl.o.fissa), kMaxLatiCilindro);
    cyl.W(112, -5);
    EXPECT_EQ(LatiCilindro(cyl.o.fissa), 3);
}

TEST(Pictures, FrameBecomesClosedPolylineAtFirstCorner) {
    Working pic(kTipoImmagine);
    pic.Identity();
    pic.R(0, 10);
    pic.R(96, 4);
    pic.R(104, 2);
    pic.R(112, 0.5);   // d1.x
    pic.R(168, -0.25); // d4.y
    pic.o.fissa[188] = 3;
    Vettore3 c[4];
    ImmagineNodi(pic.o.fissa, c);
    // Corner offsets are added to the 4 by 2 frame: the first corner moves to x = 0.5 and the
    // fourth drops to y = 2 − 0.25 = 1.75.
    ExpectPoint(c[0], 0.5, 0, 0);
    ExpectPoint(c[2], 4, 2, 0);
    ExpectPoint(c[3], 0, 1.75, 0);
    Working pl(kTipoPolilinea);
    ImmagineToPolilinea(pl.o, pic.o);
    EXPECT_EQ(pl.W(96), 4);
    EXPECT_EQ(pl.o.fissa[104], 3);
    EXPECT_EQ(pl.o.fissa[105], 1);
    double origin[3];
    std::memcpy(origin, pl.o.fissa, 24);
    // The polyline starts at the shifted first corner, 10 + 0.5, not at the origin of the picture.
    EXPECT_EQ(origin[0], 10.5);
    double last[3];
    // Entries are steps between corners. The fourth closes the frame from (0, 1.75) to (0.5, 0),
    // which gives (0.5, −1.75).
    std::memcpy(last, pl.o.variabile + 32 + 72, 24);
    EXPECT_EQ(last[0], 0.5);
    EXPECT_EQ(last[1], -1.75);
}

TEST(Polygons, MeasuresOfTheUnitSquare) {
    const Vettore3 ccw[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    double m[4];
    MisurePoligono(ccw, 4, m);
    // The first value is the length of the open path, three sides, the second adds the closing
    // side, and the third is the area, negative when the points run clockwise.
    EXPECT_DOUBLE_EQ(m[0], 3);
    EXPECT_DOUBLE_EQ(m[1], 4);
    EXPECT_DOUBLE_EQ(m[2], 1);
    EXPECT_DOUBLE_EQ(m[3], 1.0 / 3);
    const Vettore3 cw[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    MisurePoligono(cw, 4, m);
    EXPECT_DOUBLE_EQ(m[2], -1);
    // The array still holds the clockwise results, so the zeros must be written by the call even
    // for one point or none.
    MisurePoligono(cw, 1, m);
    for (double v : m)
        EXPECT_EQ(v, 0);
    MisurePoligono(cw, 0, m);
    for (double v : m)
        EXPECT_EQ(v, 0);
}

TEST(ControlPoints, ComparedExactlyInXAndY) {
    std::vector<uint8_t> bytes(sizeof(RecordInput), 0);
    RecordInput& r = *reinterpret_cast<RecordInput*>(bytes.data());
    r.controlObject = 7;
    r.controlNode = 2;
    // The z of 99 has no counterpart in the entry and must not affect the match.
    r.point = {1, 2, 99};
    VocePuntoControllo e{0, 7, 2, 0, 1, 2};
    int32_t result = 0;
    ConfrontaPuntoControllo(r, e, result);
    // Result 1 means the same object, node and position, 2 the same node at another x or y, and 3
    // another node.
    EXPECT_EQ(result, 1);
    e.x = 1 + 1e-12;
    ConfrontaPuntoControllo(r, e, result);
    EXPECT_EQ(result, 2);
    e.nodo = 3;
    ConfrontaPuntoControllo(r, e, result);
    EXPECT_EQ(result, 3);
}

} // namespace

} // namespace surface_test
