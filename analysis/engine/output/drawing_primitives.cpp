// The drawing primitives: one object block each, with the current drawing attributes.
#include "analysis/engine/output/drawing_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/output/drawing_styles.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/store/texts.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Initialised by position: six style fields at 1, then AllineaTesto and the six extents at 0, then
// ScalaSimboli, ScalaX, ScalaY and Dimensione at 1.0. A field inserted in CadDrawAttributes shifts
// these values unless it is added here at the same place.
CadDrawAttributes g_state{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1.0, 1.0, 1.0, 1.0};

// The CAD program's text objects hold 255 characters and its import refuses a whole file for one
// longer text, so a text is cut to what it holds.
constexpr int32_t kMaxTextUnits = 255;

// Indexed by style kind minus 1, so the order must stay that of the kStyle... constants.
constexpr const char* kStyleKeys[kStyleKinds] = {"HC", "HL", "HT", "HQ", "HF", "HP"};

// Opens an object, so a primitive makes its early returns before this call and writes its own rows
// after it. The frame is six numbers: the origin x, y, z, then three angles, of which the plane
// primitives set only the last.
void Head(const double* frame, const char* keyword) {
    WriteBlockGIF(GifFile());
    WriteObjHeadGIF(frame, keyword, static_cast<int32_t>(std::strlen(keyword)));
}

void ColourAndLine() {
    StyleRefGIF(g_state.Colore, kStyleColour);
    StyleRefGIF(g_state.StileLinea, kStyleLine);
}

// The row has no key of its own; the caller first writes PT or RE to say what the offset means.
void RelativeRow(double dx, double dy, double dz) {
    const double p[3] = {dx, dy, dz};
    WriteRealsGIF("", p, 3);
}

// Drops the blanks of a formatted number and writes it as a text.
void NumberText(const double& x, const double& y, const double& angle, char16_t* field, int32_t width) {
    // Compacts the field in place: n never gets ahead of i, so no unit is overwritten before it is
    // read. Zero units are skipped rather than ending the scan, and a field of blanks only gives
    // length 0, which writes no text.
    int32_t n = 0;
    for (int32_t i = 0; i < width; ++i)
        if (field[i] != u' ' && field[i] != 0) field[n++] = field[i];
    RTextGIF(x, y, angle, field, n);
}

// A view into the caller's block, not a copy: the pointers hold only as long as the block does.
// The accessors check nothing and rely on ViewSurface having returned true.
struct SurfaceView {
    int32_t vertices = 0;
    int32_t faces = 0;
    const uint8_t* points = nullptr; // vertices × 3 doubles
    const uint8_t* sizes = nullptr;  // faces int32
    const uint8_t* corners = nullptr;
    int32_t cornerCount = 0;

    // Corner numbers start at 1, so vertex 1 is read at offset 0 and vertex 3 at offset 48. The
    // copy needs Vettore3 to be exactly three doubles in the order x, y, z.
    Vettore3 Point(int32_t k) const { // k from 1
        Vettore3 p;
        std::memcpy(&p, points + 24 * static_cast<size_t>(k - 1), 24);
        return p;
    }
    // Unlike Point, i counts from 0. The bytes are copied because the block need not be aligned
    // for an int32.
    int32_t Int(const uint8_t* at, int32_t i) const {
        int32_t v;
        std::memcpy(&v, at + 4 * static_cast<size_t>(i), 4);
        return v;
    }
};

// Reads the counts of a surface block and checks that its vertices, face sizes and corners fit it.
bool ViewSurface(const void* surface, int32_t size, SurfaceView& view) {
    if (surface == nullptr || size < 8) return false;
    const auto* b = static_cast<const uint8_t*>(surface);
    std::memcpy(&view.vertices, b, 4);
    std::memcpy(&view.faces, b + 4, 4);
    if (view.vertices < 0 || view.faces < 0) return false;
    // Offsets are computed in 64 bits, since 24 times a large vertex count would overflow an
    // int32. With 4 vertices and 2 triangles the sizes start at byte 104, the corners at 112, and
    // the block needs 136 bytes.
    const int64_t sizesAt = 8 + 24 * int64_t{view.vertices};
    const int64_t cornersAt = sizesAt + 4 * int64_t{view.faces};
    if (cornersAt > size) return false;
    view.points = b + 8;
    view.sizes = b + sizesAt;
    view.corners = b + cornersAt;
    int64_t corners = 0;
    for (int32_t f = 0; f < view.faces; ++f) {
        const int32_t n = view.Int(view.sizes, f);
        if (n < 0) return false;
        corners += n;
    }
    // Once the corners fit a size that is itself an int32, their count also fits one and the cast
    // below loses nothing. Bytes left over after the corners are accepted.
    if (cornersAt + 4 * corners > size) return false;
    view.cornerCount = static_cast<int32_t>(corners);
    // Every corner is checked here once, so the drawing loops can pass it to Point without a
    // further test.
    for (int32_t i = 0; i < view.cornerCount; ++i) {
        const int32_t c = view.Int(view.corners, i);
        if (c < 1 || c > view.vertices) return false;
    }
    return true;
}

Vettore3 Minus(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

CadDrawAttributes& CadDrawState() {
    return g_state;
}

// Style fields, AllineaTesto and the symbol and axis scales keep their values.
void ResetCadDrawExtent() {
    g_state.Xmin = g_state.Xmax = g_state.Ymin = g_state.Ymax = g_state.Zmin = g_state.Zmax = 0.0;
    g_state.Dimensione = 1.0;
}

void StyleRefGIF(const int32_t& n, const int32_t& k) {
    if (n <= 0 || k < 1 || k > kStyleKinds) return;
    const int32_t number = n > kStyleCounts[k - 1] ? 1 : n;
    GifModuleHeader& m = GifModulo();
    // The usage table counts from 0 while the written number counts from 1: style 3 marks entry 2
    // and writes base + 3. The mark uses the number after the range check, so it names the style
    // really referenced.
    m.StileUsato[k - 1][number - 1] = 1;
    WriteIntGIF(kStyleKeys[k - 1], m.BaseStile[k - 1] + number);
}

void LineGIF(const double& x1, const double& y1, const double& x2, const double& y2) {
    // The frame sits on the first point and the row holds only the offset: a line from (2, 3) to
    // (5, 7) has its origin at (2, 3) and the row 3, 4, 0.
    const double frame[6] = {x1, y1, 0, 0, 0, 0};
    Head(frame, "LINE");
    WriteKeyGIF("PT");
    RelativeRow(x2 - x1, y2 - y1, 0);
    ColourAndLine();
}

void Line3DGIF(const double* p1, const double* p2) {
    const double frame[6] = {p1[0], p1[1], p1[2], 0, 0, 0};
    Head(frame, "LINE");
    WriteKeyGIF("PT");
    RelativeRow(p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]);
    ColourAndLine();
}

void PolylineGIF(const double* x, const double* y, const int32_t& n, const int32_t& closed) {
    if (n < 1) return;
    const double frame[6] = {x[0], y[0], 0, 0, 0, 0};
    Head(frame, "POLYLINE");
    // Each row is the step from the previous point, not from the first. With three points, an open
    // line writes steps for i = 1 and 2; a closed one adds i = 3, where the target wraps to point
    // 0.
    for (int32_t i = 1; i < n + (closed == 1 ? 1 : 0); ++i) {
        const int32_t to = i < n ? i : 0;
        WriteKeyGIF("RE");
        RelativeRow(x[to] - x[i - 1], y[to] - y[i - 1], 0);
    }
    ColourAndLine();
}

void PolylineStrideGIF(const void* first, const int32_t& n, const int32_t& stride, const int32_t& closed) {
    if (n < 1) return;
    // Gathers the two coordinates into separate arrays for PolylineGIF. The stride is in bytes, so
    // packed x, y pairs of doubles use 16.
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    const auto* record = static_cast<const uint8_t*>(first);
    for (int32_t i = 0; i < n; ++i, record += stride) {
        std::memcpy(&x[static_cast<size_t>(i)], record, 8);
        std::memcpy(&y[static_cast<size_t>(i)], record + 8, 8);
    }
    PolylineGIF(x.data(), y.data(), n, closed);
}

void RTextFrameGIF(const double* frame, const char16_t* text, const int32_t& length) {
    if (length <= 0) return;
    Head(frame, "RTEXT");
    WriteRealGIF("ms", g_state.ScalaSimboli);
    WriteIntGIF("LG", g_state.AllineaTesto);
    // The cut happens only here, so RTextGIF and the number texts get it too by going through this
    // function.
    WriteRowGIF(kRowUText, "TX", nullptr, nullptr, nullptr, text, std::min(length, kMaxTextUnits));
    StyleRefGIF(g_state.Colore, kStyleColour);
    StyleRefGIF(g_state.StileTesto, kStyleText);
}

void RTextGIF(const double& x, const double& y, const double& angle, const char16_t* text,
              const int32_t& length) {
    const double frame[6] = {x, y, 0, 0, 0, angle};
    RTextFrameGIF(frame, text, length);
}

void RTextIntGIF(const double& x, const double& y, const double& angle, const int32_t& value) {
    // The longest int32, -2147483648, takes 11 units, so 16 are enough; NumberText then drops the
    // padding.
    char16_t field[16];
    Int4ToUString(value, field, 16);
    NumberText(x, y, angle, field, 16);
}

void RTextRealGIF(const double& x, const double& y, const double& angle, const double& value,
                  const int32_t& mode, const int32_t& decimals) {
    char16_t field[24];
    Real8ToUString(value, field, 24, mode, decimals);
    NumberText(x, y, angle, field, 24);
}

void PointFrameGIF(const double* frame) {
    Head(frame, "POINT");
    WriteRealGIF("ms", g_state.ScalaSimboli);
    StyleRefGIF(g_state.Colore, kStyleColour);
    StyleRefGIF(g_state.StilePunto, kStylePoint);
}

void PointGIF(const double& x, const double& y, const double& angle) {
    const double frame[6] = {x, y, 0, 0, 0, angle};
    PointFrameGIF(frame);
}

void DimensionGIF(const double& x, const double& y, const double& angle, const double* lengths,
                  const int32_t& n) {
    if (n <= 0) return;
    const double frame[6] = {x, y, 0, 0, 0, angle};
    Head(frame, "DIMENSION");
    // The height is a quarter of the first length only, so a first length of 4 gives 1. A first
    // length of zero would give no height, hence the fallback to 1.0.
    const double height = lengths[0] * 0.25;
    WriteRealGIF("ds", height != 0.0 ? height : 1.0);
    WriteRealGIF("ms", g_state.ScalaSimboli);
    WriteIntGIF("TQ", 10);
    double at = 0.0;
    // n lengths need n + 1 points, each at the running sum along the frame's x axis: lengths 2 and
    // 3 give points at 0, 2 and 5.
    for (int32_t j = 0; j <= n; ++j) {
        if (j > 0) at += lengths[j - 1];
        WriteKeyGIF("<<");
        WriteKeyGIF("PT");
        WriteRealGIF("xp", at);
        WriteRealGIF("yp", 0.0);
        WriteKeyGIF(">>");
    }
    StyleRefGIF(g_state.StileQuota, kStyleDimension);
}

void FillGIF(const double* x, const double* y, const int32_t& n) {
    double frame[6] = {n > 0 ? x[0] : 0.0, n > 0 ? y[0] : 0.0, 0, 0, 0, 0};
    // Clears tiny remainders so that they count as zero in the test that decides whether the sr
    // row is written.
    for (double& v : frame)
        if (std::fabs(v) < 1e-40) v = 0.0;
    const bool hatched = g_state.StileFill > 0;
    Head(frame, hatched ? "FILL  !!! Lines" : "FILL  !!! Solid");
    WriteRealGIF("ms", g_state.ScalaSimboli);
    WriteIntGIF("FT", hatched ? 2 : 1);
    WriteKeyGIF("<<");
    WriteRawGIF("Polyline");
    bool zero = true;
    for (double v : frame)
        zero = zero && v == 0.0;
    if (!zero) WriteRealsGIF("sr", frame, 6);
    // The last step, i = n, returns to point 0, so the caller must not repeat the first point at
    // the end.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t to = i < n ? i : 0;
        WriteKeyGIF("RE");
        RelativeRow(x[to] - x[i - 1], y[to] - y[i - 1], 0);
    }
    WriteKeyGIF(">>");
    // A positive colour is a palette reference and a negative one is written inline below with its
    // sign removed; 0 writes neither.
    if (g_state.Colore > 0) StyleRefGIF(g_state.Colore, kStyleColour);
    // StileFill only chooses between hatched and solid; its value is not passed on, so 3 still
    // refers to fill style 1.
    if (hatched) StyleRefGIF(1, kStyleFill);
    if (g_state.Colore < 0) {
        WriteKeyGIF("<<");
        WriteKeyGIF("SC");
        WriteIntGIF("C1", -g_state.Colore);
        WriteIntGIF("C2", -g_state.Colore);
        WriteKeyGIF(">>");
    }
}

void SurfaceGIF(const void* surface, const int32_t& size, const int32_t& ft) {
    SurfaceView s;
    // Checked before Head, so a refused block leaves no half-written object.
    if (!ViewSurface(surface, size, s)) return;
    const double frame[6] = {};
    Head(frame, "SURFACE");
    WriteIntGIF("FT", ft);
    WriteKeyGIF("PT");
    WriteIntsGIF("", &s.vertices, 1);
    for (int32_t k = 1; k <= s.vertices; ++k) {
        const Vettore3 p = s.Point(k);
        const double xyz[3] = {p.x, p.y, p.z};
        WriteRealsGIF("", xyz, 3);
    }
    WriteKeyGIF("FC");
    WriteIntsGIF("", &s.faces, 1);
    int32_t next = 0;
    for (int32_t f = 0; f < s.faces; ++f) {
        const int32_t count = s.Int(s.sizes, f);
        WriteIntGIF("fn", count);
        // Corners go out at most ten to a row: a face with 23 corners gives rows of 10, 10 and 3.
        for (int32_t done = 0; done < count; done += 10) {
            int32_t row[10];
            const int32_t m = std::min(10, count - done);
            for (int32_t i = 0; i < m; ++i)
                row[i] = s.Int(s.corners, next + done + i);
            WriteIntsGIF("", row, m);
        }
        next += count;
    }
    ColourAndLine();
}

void SurfaceEdgesGIF(const void* surface, const int32_t& size) {
    SurfaceView s;
    if (!ViewSurface(surface, size, s)) return;
    int32_t next = 0;
    for (int32_t f = 0; f < s.faces; ++f) {
        const int32_t count = s.Int(s.sizes, f);
        const int32_t at = next;
        // Advanced before the triangle test, so that a skipped face's corners are still passed
        // over and the next face reads its own.
        next += count;
        if (count != 3) continue;
        const Vettore3 p[3] = {s.Point(s.Int(s.corners, at)), s.Point(s.Int(s.corners, at + 1)),
                               s.Point(s.Int(s.corners, at + 2))};
        const Vettore3 c = {(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                            (p[0].z + p[1].z + p[2].z) / 3};
        // Each edge crossed with the line from its start to the centroid lies along the triangle's
        // normal, so the sum does too. The order of the corners decides which side is the front.
        Vettore3 sum{0, 0, 0};
        for (int32_t e = 0; e < 3; ++e) {
            Vettore3 cross;
            double length = 0;
            ProdottoVettoriale(Minus(p[(e + 1) % 3], p[e]), Minus(c, p[e]), cross, length, 0);
            sum = {sum.x + cross.x, sum.y + cross.y, sum.z + cross.z};
        }
        // The test below is the dot product with the unit vector along (1, 1, 1), as 0.5774 is
        // about 1/√3. A normal of (0, 0, 1) gives 0.5774 and is kept; (0, 0, -1) is skipped, and
        // so is a triangle seen edge-on.
        Vettore3 normal;
        NormalizzaVettore(sum, normal);
        // Triangles facing away from the viewer on (1, 1, 1) are hidden.
        if ((normal.x + normal.y + normal.z) * 0.5774 < 1e-8) continue;
        // Triangles are handled one by one, so a level edge shared by two visible ones is written
        // twice.
        for (int32_t e = 0; e < 3; ++e) {
            const Vettore3& a = p[e];
            const Vettore3& b = p[(e + 1) % 3];
            Vettore3 direction;
            NormalizzaVettore(Minus(b, a), direction);
            // For a unit direction, z is the rise per unit of length. An edge 100 long that rises
            // 0.5 gives about 0.005 and is drawn; one that rises 2 gives about 0.02 and is not.
            if (std::fabs(direction.z) <= 0.01) {
                const double from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
                Line3DGIF(from, to);
            }
        }
    }
}
