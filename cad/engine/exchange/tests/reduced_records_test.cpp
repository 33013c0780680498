// Exchange files of the reduced kind: what records each object becomes, where their points lie,
// and what happens to stored data that no record can carry.
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "cad/engine/database/box.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_layout.h"
#include "platform/gdi/gdi.h"

namespace reduced_records_test {

namespace {

using namespace gif_test;

// One record of the file: its keyword and its rows in order (sub-block rows included).
struct Riga {
    // For a keyed row, the key is its first two characters and the value is what follows the
    // space. A row that is one longer word, such as the sub-block name Line, is kept whole as the
    // key with an empty value.
    std::string key, value;
};
// Rows stay in one flat list, so Has, Num and Count also see the rows inside nested sub-blocks.
// Only Sub pays attention to the block markers.
struct Rec {
    std::string keyword;
    std::vector<Riga> rows;

    bool Has(const std::string& key) const {
        for (const Riga& r : rows)
            if (r.key == key) return true;
        return false;
    }
    // The decrement stands behind the key test, so nth counts down on matching rows only:
    // Num("x1", 1) passes the first x1 row and returns the second. A matching row whose value does
    // not start with a number makes std::stod throw.
    double Num(const std::string& key, int nth = 0) const {
        for (const Riga& r : rows)
            if (r.key == key && nth-- == 0) return std::stod(r.value);
        return 0; // an absent row reads as 0
    }
    // Counts rows by exact key. It also serves for rows without a value, such as the TI rows of a
    // fill.
    int Count(const std::string& row) const {
        int n = 0;
        for (const Riga& r : rows)
            n += r.key == row;
        return n;
    }
    // Values of key inside the sub-blocks named sub, in order.
    std::vector<std::map<std::string, double>> Sub(const std::string& sub) const {
        // Each "<<" row followed by the name sub opens a new map, and the numeric rows after it go
        // into that map until the next ">>". Blocks of that name are found at whatever depth they
        // are nested, so Sub("Line") also finds the lines inside a fill's Polyline.
        std::vector<std::map<std::string, double>> out;
        bool inside = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].key == "<<" && i + 1 < rows.size() && rows[i + 1].key == sub) {
                out.emplace_back();
                inside = true;
                // Steps over the name row, so that it is not looked at again as a row of the
                // block.
                ++i;
            } else if (rows[i].key == ">>") {
                // There is no stack: the first ">>" ends collecting, even when it closes a block
                // nested inside the wanted one. Rows of the outer block that follow such a nested
                // block are therefore not collected.
                inside = false;
            } else if (inside && !rows[i].value.empty()) {
                // A key repeated within one block keeps its last value. std::stod reads the
                // leading number and throws on a value without one, so Sub suits blocks of numeric
                // rows.
                out.back()[rows[i].key] = std::stod(rows[i].value);
            }
        }
        return out;
    }
};

// Splits the file text into records. A "<>" line opens a record, the next non-empty line is its
// keyword, and the lines after that are its rows until the next "<>".
std::vector<Rec> Records(const std::string& text) {
    std::vector<Rec> out;
    std::istringstream in(text);
    std::string line;
    bool keyword = false;
    while (std::getline(in, line)) {
        // std::getline cuts at the newline only, so the carriage return of a CR LF ending has to
        // go before the line is compared with "<>" or split.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line == "<>") {
            out.emplace_back();
            keyword = true;
            continue;
        }
        // Whatever stands ahead of the first "<>" belongs to no record, which lets a whole file
        // with its header be passed in as well as bare records.
        if (out.empty()) continue;
        if (keyword) {
            out.back().keyword = line;
            keyword = false;
            continue;
        }
        // A row is keyed when its third character is a space or when it has just two characters.
        // "x2 5" gives key x2 and value 5, "<<" gives key << with no value, and "Line" has an n in
        // third place, so it stays whole.
        const bool keyed = line.size() >= 2 && (line.size() == 2 || line[2] == ' ');
        out.back().rows.push_back(keyed ? Riga{line.substr(0, 2), line.size() > 3 ? line.substr(3) : ""}
                                        : Riga{line, ""});
    }
    return out;
}

// Compares the start of the keyword, so "FILL" would take "FILL  !!! Solid" and "FILL  !!! Lines"
// alike. For the same reason "CIRCLE" would also take CIRCLEARC.
std::vector<Rec> Only(const std::vector<Rec>& all, const std::string& keyword) {
    std::vector<Rec> out;
    for (const Rec& r : all)
        if (r.keyword.rfind(keyword, 0) == 0) out.push_back(r);
    return out;
}

// The records other than those of keyword (a dimension's geometry without its texts).
std::vector<Rec> Except(const std::vector<Rec>& all, const std::string& keyword) {
    std::vector<Rec> out;
    for (const Rec& r : all)
        if (r.keyword.rfind(keyword, 0) != 0) out.push_back(r);
    return out;
}

MatriceRotazione SeenFromBelow() {
    // Turned half a turn about x: x stays, y and z point the other way.
    return Rotation(kPi, 0, 0);
}

// Packs a surface's variable part: the vertex coordinates as doubles, three for each vertex,
// followed directly by the face integers. Those are first one vertex count per face, then the
// vertex numbers of all faces one after the other.
void Elements(OggettoEspanso& o, int32_t n, int32_t f, std::vector<double> vertices,
              std::vector<int32_t> faces) {
    std::vector<uint8_t> data(vertices.size() * 8);
    std::memcpy(data.data(), vertices.data(), data.size());
    data.insert(data.end(), reinterpret_cast<uint8_t*>(faces.data()),
                reinterpret_cast<uint8_t*>(faces.data() + faces.size()));
    // The buffer gets at least 64 bytes, so a small surface has unused space at its end. The true
    // length of the data goes into the field at kOffSuperficieDimVariabile below.
    Reallocate(o.variabile, static_cast<int32_t>(std::max<size_t>(64, data.size())));
    o.dimVariabile = static_cast<int32_t>(std::max<size_t>(64, data.size()));
    std::memcpy(o.variabile, data.data(), data.size());
    PutI(o, kOffSuperficieNumVertici, n);
    PutI(o, kOffSuperficieNumFacce, f);
    PutI(o, kOffSuperficieDimVariabile, static_cast<int32_t>(data.size()));
}

// A thin own line style, so curves keep their own records.
OggettoEspanso Thin(int32_t tipo) {
    OggettoEspanso o = Make(tipo);
    const LayoutOggetto* layout = LayoutTipoOggetto(tipo);
    // A negative slot means that the kind has no place for a line style of its own. Writing there
    // would fall in front of the fixed part.
    if (layout->slot[1] >= 0) {
        RecordStileLinea line{};
        InitStileLinea(line);
        std::memcpy(o.fissa + layout->slot[1], &line, sizeof line);
    }
    return o;
}

class Reduced : public ExchangeFixture {
  protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        // Reduce reads the records back from ctx_.uscita, so the context has to gather its output
        // there.
        ctx_.raccogli = true;
        ctx_.tipoFile = kFileGIFRidotto;
        ctx_.HM = 2;
    }
    // The records one object gives; the object is consumed.
    std::vector<Rec> Reduce(OggettoEspanso o) {
        // Clearing first makes the result hold the records of this object alone. The count in
        // ctx_.datiSaltati is not cleared here, so a test that checks it for each case has to
        // reset it itself.
        ctx_.uscita.clear();
        EsportaGIF_Ridotto(ctx_, *module_, o, 0);
        // The parameter is a copy of the structure, but ending it releases the data the caller's
        // copy refers to as well. A caller must not use or end its object after this call.
        TerminateOggetto(o);
        return Records(ctx_.uscita);
    }
    ContestoGIF ctx_;
};

TEST_F(Reduced, EveryObjectKindGivesOnlyRecordsOfTheReducedVocabulary) {
    const std::vector<std::string> vocabulary = {"LINE",    "CIRCLEARC", "ELLIPSEARC", "CIRCLE",
                                                 "ELLIPSE", "POLYLINE",  "FILL",       "RTEXT",
                                                 "TTEXT",   "OBJ_MODULE"};
    for (OggettoEspanso& o : EveryKind()) {
        // The kind is read before Reduce consumes the object, since the messages below still need
        // it.
        const int32_t tipo = o.tipo;
        const std::vector<Rec> r = Reduce(o);
        EXPECT_FALSE(r.empty()) << tipo;
        for (const Rec& rec : r) {
            bool known = false;
            for (const std::string& k : vocabulary)
                known = known || rec.keyword.rfind(k, 0) == 0;
            EXPECT_TRUE(known) << tipo << " wrote " << rec.keyword;
            EXPECT_FALSE(rec.Has("sr")) << tipo;
        }
    }
    EXPECT_TRUE(gLastText.empty()) << "a fatal message: " << gLastText;
    // Checked after the loop, so one stored piece skipped in any of the kinds is enough to fail
    // the test.
    EXPECT_EQ(ctx_.datiSaltati, 0);
}

TEST_F(Reduced, LineWritesOnlyItsNonZeroEnds) {
    OggettoEspanso o = Thin(kTipoRetta);
    Put(o, 96, 5);
    const std::vector<Rec> r = Reduce(o);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].keyword, "LINE");
    // Identity frame, origin at zero and length 5 put the ends at (0, 0) and (5, 0), which leaves
    // x2 as the one coordinate that is not zero.
    EXPECT_EQ(r[0].Num("x2"), 5);
    // Has is needed here, because Num returns 0 both for a missing row and for a written zero.
    for (const char* absent : {"x1", "y1", "y2", "sr"})
        EXPECT_FALSE(r[0].Has(absent)) << absent;
}

TEST_F(Reduced, ArcAnglesFollowTheFrameAndItsSense) {
    struct Case {
        MatriceRotazione frame;
        double an, da, xy, aa;
    } cases[] = {
        {Rotation(0, 0, 0), 1.5, 2, 1.5, 2},
        {SeenFromBelow(), 1.5, 2, -1.5, -2},
        {Rotation(0, 0, 3), 4, 1, 7 - kDuePi, 1},
        {Rotation(0, 0, -3), -1, 1, -4, 1},
    };
    // Turning the frame about z adds to the start angle: 3 + 4 = 7 exceeds a full turn and comes
    // out as 7 - 2 pi, about 0.717, while -3 - 1 = -4 lies within a turn and stays. Seen from
    // below, both the start and the sweep change sign.
    for (const Case& c : cases) {
        OggettoEspanso o = Thin(kTipoArcoCerchio);
        Frame(o, c.frame);
        Put(o, 96, 1);
        Put(o, 104, c.an);
        Put(o, 112, c.da);
        const std::vector<Rec> r = Reduce(o);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].keyword, "CIRCLEARC");
        EXPECT_NEAR(r[0].Num("xy"), c.xy, 1e-7);
        EXPECT_NEAR(r[0].Num("aa"), c.aa, 1e-7);
    }
}

TEST_F(Reduced, CurvesWithoutARecordOfTheirOwnBecomePolylinesOfLines) {
    struct Case {
        const char* what;
        int32_t tipo;
        MatriceRotazione frame;
        int lines, arcs;
    } cases[] = {
        {"circle turned about x", kTipoCerchio, Rotation(kPi / 2, 0, 0), 198, 0},
        {"circle seen from below", kTipoCerchio, SeenFromBelow(), -1, 0},
        {"quadratic spline", kTipoQSpline, Rotation(0, 0, 0), 50, 0},
        {"ellipse out of the plane", kTipoEllisse, Rotation(0.5, 0, 0), 160, 0},
        {"rectangle", kTipoRettangolo, Rotation(0, 0, 0.3), 4, 0},
    };
    // All kinds get the same numbers at the same offsets, though each kind reads them in its own
    // way. The counts of lines are the exact steps of the sampling, so a change of the sampling
    // density shows up here.
    for (const Case& c : cases) {
        OggettoEspanso o = Thin(c.tipo);
        Frame(o, c.frame);
        Origin(o, 3, 4, 0);
        Put(o, 96, 2);
        Put(o, 104, 1);
        Put(o, 120, 1.5);
        const std::vector<Rec> r = Reduce(o);
        ASSERT_EQ(r.size(), 1u) << c.what;
        // A negative count marks the case that must stay a CIRCLE. A circle turned half a turn
        // about x projects onto the same circle, so nothing needs sampling.
        if (c.lines < 0) {
            EXPECT_EQ(r[0].keyword, "CIRCLE") << c.what;
            continue;
        }
        EXPECT_EQ(r[0].keyword, "POLYLINE") << c.what;
        EXPECT_EQ(static_cast<int>(r[0].Sub("Line").size()), c.lines) << c.what;
        EXPECT_EQ(static_cast<int>(r[0].Sub("CircleArc").size()), c.arcs) << c.what;
    }
}

TEST_F(Reduced, PolylinePointsLieOnTheSourceCurve) {
    // Each sampled point, seen in the drawing plane, lies on the curve's own projection.
    struct Case {
        const char* what;
        int32_t tipo;
        double tilt; // about x
        double rx, ry;
    } cases[] = {
        {"circle on edge", kTipoCerchio, kPi / 2, 2, 2},
        {"tilted ellipse", kTipoEllisse, 0.5, 3, 1},
        {"tilted circle", kTipoCerchio, 1.0, 2, 2},
    };
    for (const Case& c : cases) {
        OggettoEspanso o = Thin(c.tipo);
        Frame(o, Rotation(c.tilt, 0, 0));
        // The height of 7 must leave no trace in the plane, so the expected centre is (3, 4).
        Origin(o, 3, 4, 7);
        Put(o, 96, c.rx);
        if (c.tipo == kTipoEllisse) Put(o, 104, c.ry);
        const std::vector<Rec> r = Reduce(o);
        ASSERT_EQ(r.size(), 1u);
        // Tilting about x shortens the half axis along y by the cosine of the tilt. The ellipse
        // with ry = 1 tilted by 0.5 shows b = 0.878, and the circle on edge shows b as good as
        // zero.
        const double a = c.rx, b = c.ry * std::cos(c.tilt);
        for (const auto& line : r[0].Sub("Line"))
            for (auto [kx, ky] : {std::pair{"x1", "y1"}, std::pair{"x2", "y2"}}) {
                // A coordinate that is zero has no row, so a missing key means 0.
                const double x = line.count(kx) ? line.at(kx) : 0, y = line.count(ky) ? line.at(ky) : 0;
                // On edge the curve collapses to a segment along x, and dividing by b would be
                // meaningless. The points must then lie at y = 4 and within one radius of x = 3.
                if (std::fabs(b) < 1e-12) {
                    EXPECT_NEAR(y, 4, 1e-7 * a) << c.what;
                    EXPECT_LE(std::fabs(x - 3), a * (1 + 1e-7)) << c.what;
                } else {
                    // Rows carry 8 significant digits: the distance from the curve, in its size.
                    const double u = (x - 3) / a, v = (y - 4) / b;
                    EXPECT_NEAR(std::sqrt(u * u + v * v), 1, 1e-7) << c.what;
                }
            }
    }
}

TEST_F(Reduced, WideCircleIsAPolylineOfTwoHalfArcsAboutItsCentre) {
    for (bool below : {false, true}) {
        OggettoEspanso o = Thin(kTipoCerchio);
        if (below) Frame(o, SeenFromBelow());
        Origin(o, 3, 4, 0);
        Put(o, 96, 2);
        // The width alone turns the CIRCLE record into a POLYLINE with an SP row. The unfilled
        // thin circles of the other tests leave it at zero.
        o.reali[1] = 0.5;
        const std::vector<Rec> r = Reduce(o);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].keyword, "POLYLINE");
        EXPECT_EQ(r[0].Num("CH"), 1);
        // Two arcs of half a turn each make up the whole circle. Both must carry the same centre
        // and radius, and the same sense of turning.
        const auto arcs = r[0].Sub("CircleArc");
        ASSERT_EQ(arcs.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(arcs[i].at("xc"), 3, 1e-7);
            EXPECT_NEAR(arcs[i].at("yc"), 4, 1e-7);
            EXPECT_NEAR(arcs[i].at("rc"), 2, 1e-7);
            // Seen from below the circle runs clockwise in the drawing.
            EXPECT_NEAR(arcs[i].at("aa"), below ? -kPi : kPi, 1e-7);
        }
        EXPECT_TRUE(r[0].Has("SP"));
    }
}

TEST_F(Reduced, ThickLinesTravelAsPolylinesWithTheirWidths) {
    struct Case {
        double sp;
        uint8_t md;
        double width;
        const char* keyword;
    } cases[] = {
        {0.002, 0, 0, "LINE"},
        {0.0022, 0, 0, "POLYLINE"},
        {0.001, 1, 0, "POLYLINE"},
        {0, 0, 0.5, "POLYLINE"},
    };
    // Three separate things lead away from a plain LINE: sp above a limit that lies from 0.002 up
    // to below 0.0022, a nonzero MD even with a small sp, or a width of the object. Only the last
    // one produces an SP row, so a polyline without SP is expected in the second and third cases.
    for (const Case& c : cases) {
        OggettoEspanso o = Thin(kTipoRetta);
        RecordStileLinea line{};
        InitStileLinea(line);
        line.sp = c.sp;
        line.MD = c.md;
        std::memcpy(o.fissa + 144, &line, sizeof line);
        Put(o, 96, 5);
        o.reali[1] = c.width;
        const std::vector<Rec> r = Reduce(o);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].keyword, c.keyword) << c.sp;
        EXPECT_EQ(r[0].Has("SP"), c.width != 0);
    }
}

TEST_F(Reduced, SurfaceFacesBelowThreeVerticesAreLeftOut) {
    OggettoEspanso s = Thin(kTipoSuperficie);
    // The three leading integers 4, 2 and 3 are the vertex counts of the faces, and the nine that
    // follow are vertex numbers counted from one: 1 2 3 4, then 1 2, then 3 4 5. The middle face
    // has just two vertices, so two records with four and three lines remain.
    Elements(s, 5, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 2, 0}, {4, 2, 3, 1, 2, 3, 4, 1, 2, 3, 4, 5});
    const std::vector<Rec> r = Reduce(s);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Sub("Line").size(), 4u);
    EXPECT_EQ(r[1].Sub("Line").size(), 3u);
    for (const Rec& rec : r) {
        EXPECT_EQ(rec.Num("CH"), 1);
        EXPECT_FALSE(rec.Has("FL"));
    }
    // Leaving out a face with too few vertices does not count as skipped data.
    EXPECT_EQ(ctx_.datiSaltati, 0);
}

TEST_F(Reduced, PointPlusIsTwoStrokesCentredOnThePoint) {
    OggettoEspanso p = Make(kTipoPunto);
    Origin(p, 10, 20, 0);
    // With 2 stored at byte 96 and 50 in the style, each stroke is 2 x 50 / 100 = 1 long. It
    // reaches 0.5 to either side of (10, 20), the horizontal stroke coming first.
    Put(p, 96, 2);
    RecordStilePunto style{};
    style.dm = 1;
    style.TY = 2;
    style.F1 = 50;
    std::memcpy(p.fissa + 128, &style, sizeof style);
    const std::vector<Rec> r = Reduce(p);
    ASSERT_EQ(r.size(), 2u);
    const double ends[2][4] = {{9.5, 20, 10.5, 20}, {10, 19.5, 10, 20.5}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r[i].keyword, "LINE");
        EXPECT_NEAR(r[i].Num("x1"), ends[i][0], 1e-9);
        EXPECT_NEAR(r[i].Num("y1"), ends[i][1], 1e-9);
        EXPECT_NEAR(r[i].Num("x2"), ends[i][2], 1e-9);
        EXPECT_NEAR(r[i].Num("y2"), ends[i][3], 1e-9);
        EXPECT_TRUE(r[i].Has("<<")) << "the mark's line style goes inline";
    }
}

TEST_F(Reduced, PointSymbolsGiveTheirOutlinesThenTheirFills) {
    struct Case {
        int32_t ty;
        uint8_t md;
        std::vector<std::string> keywords;
    } cases[] = {
        {1, 0, {"LINE"}},
        {4, 2, {"CIRCLE", "FILL  !!! Solid"}},
        {4, 0, {"CIRCLE"}},
        {6, 0, {"POLYLINE"}},
        {12, 2, {"LINE", "LINE", "POLYLINE", "FILL  !!! Solid"}},
    };
    // The order of the records matters as well as their number: a fill has to follow the outlines.
    // Kind 4 appears with and without its fill to show that the style, not the kind, decides on
    // it.
    for (const Case& c : cases) {
        OggettoEspanso p = Make(kTipoPunto);
        Put(p, 96, 1);
        RecordStilePunto style{};
        style.dm = 1;
        style.TY = c.ty;
        style.MD = c.md;
        style.F1 = 100;
        style.F2 = 50;
        std::memcpy(p.fissa + 128, &style, sizeof style);
        const std::vector<Rec> r = Reduce(p);
        std::vector<std::string> got;
        for (const Rec& rec : r)
            got.push_back(rec.keyword);
        EXPECT_EQ(got, c.keywords) << c.ty;
        if (c.ty == 4 && c.md == 2) {
            // A size of 1 at 100 percent is the diameter of the circle, so the fill's boundary has
            // radius 0.5.
            ASSERT_EQ(r[1].Sub("Circle").size(), 1u);
            EXPECT_NEAR(r[1].Sub("Circle")[0]["rc"], 0.5, 1e-12);
        }
        if (c.ty == 6) {
            // A square turned by a quarter of a right angle: corners on the axes at S1 x 0.7071.
            for (const auto& line : r[0].Sub("Line")) {
                const double x = line.count("x1") ? line.at("x1") : 0,
                             y = line.count("y1") ? line.at("y1") : 0;
                EXPECT_NEAR(std::hypot(x, y), std::sqrt(0.5), 1e-7);
                EXPECT_NEAR(std::min(std::fabs(x), std::fabs(y)), 0, 1e-7);
            }
        }
    }
}

TEST_F(Reduced, RootFillMovesEveryPartByTheBaseAndKeepsItsBoundarySize) {
    OggettoEspanso f = Make(kTipoRiempimento);
    Origin(f, 10, 5, 0);
    Put(f, kOffRiempimentoScala, 2.0);
    f.fissa[kOffRiempimentoModo] = 1;
    PutI(f, 124, -1);
    // A boundary element is the packed fixed part of an object. For a circle that is the centre at
    // the start, the frame at kOffMatrice and the radius at byte 96, in 112 bytes.
    uint8_t circle[112] = {};
    MatriceRotazione I = Rotation(0, 0, 0);
    std::memcpy(circle + kOffMatrice, I.m, 72);
    const double centre[2] = {10, 5}, r = 2;
    std::memcpy(circle, centre, 16);
    std::memcpy(circle + 96, &r, 8);
    int32_t header[2] = {kTipoCerchio, 112};
    int32_t position = 0;
    AccessElemFI(f, position, header, circle, 12);
    ctx_.HM = 1;
    // Both the fill's own point and the centre of its boundary circle move from (10, 5) to (9, 4).
    // The radius stays 2 although the fill's scale is also 2, since the scale belongs to the
    // pattern and not to the boundary.
    ctx_.origine[0] = 1;
    ctx_.origine[1] = 1;
    const std::vector<Rec> recs = Reduce(f);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Num("xo"), 9);
    EXPECT_EQ(recs[0].Num("yo"), 4);
    EXPECT_FALSE(recs[0].Has("ms")) << "a solid fill has no pattern scale";
    const auto circles = recs[0].Sub("Circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].at("xc"), 9);
    EXPECT_EQ(circles[0].at("yc"), 4);
    EXPECT_EQ(circles[0].at("rc"), 2);
}

TEST_F(Reduced, FillBoundaryKeepsFlatCirclesAndCutsTheRestIntoPolylines) {
    struct Case {
        int32_t tipo;
        int32_t size;
        MatriceRotazione frame;
        const char* sub;
        size_t lines;
        int32_t skipped;
    } cases[] = {
        {kTipoCerchio, 112, Rotation(0, 0, 0), "Circle", 0, 0},
        {kTipoCerchio, 112, Rotation(kPi / 2, 0, 0), "Polyline", 198, 0},
        {kTipoRettangolo, 120, Rotation(0, 0, 0), "Polyline", 4, 0},
        {kTipoRetta, 128, Rotation(0, 0, 0), "", 0, 1},
    };
    for (const Case& c : cases) {
        OggettoEspanso f = Make(kTipoRiempimento);
        Put(f, kOffRiempimentoScala, 1.0);
        f.fissa[kOffRiempimentoModo] = 1;
        PutI(f, 124, -1);
        std::vector<uint8_t> record(static_cast<size_t>(c.size));
        std::memcpy(record.data() + kOffMatrice, c.frame.m, 72);
        const double sizes[2] = {2, 1};
        // Two doubles at byte 96 end at byte 112, which is exactly the size of the smallest record
        // used here. The circle takes the 2 as its radius, the rectangle takes 2 and 1 as its
        // sides.
        std::memcpy(record.data() + 96, sizes, 16);
        int32_t header[2] = {c.tipo, c.size};
        int32_t position = 0;
        AccessElemFI(f, position, header, record.data(), 12);
        // Reset for each case, because the count carries over from one export to the next within
        // the same context.
        ctx_.datiSaltati = 0;
        const std::vector<Rec> r = Reduce(f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(ctx_.datiSaltati, c.skipped) << c.tipo;
        // The boundary element that cannot be used is counted, but the fill itself still gives its
        // one record. There is no boundary left to look into.
        if (c.skipped) continue;
        ASSERT_EQ(r[0].Sub(c.sub).size(), 1u) << c.tipo;
        EXPECT_EQ(r[0].Sub("Line").size(), c.lines) << c.tipo;
    }
}

TEST_F(Reduced, BlockFillBecomesAGreySolidFill) {
    OggettoEspanso f = Make(kTipoRiempimento);
    Put(f, kOffRiempimentoScala, 1.0);
    f.fissa[kOffRiempimentoModo] = 3;
    PutI(f, 120, 7);
    PutI(f, 124, -1);
    const std::vector<Rec> r = Reduce(f);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].keyword, "FILL  !!! Solid");
    EXPECT_EQ(r[0].Num("FT"), 1);
    EXPECT_EQ(static_cast<int32_t>(r[0].Sub("SC").size()), 1);
    // The colour is fixed by the exporter and does not come from anything this test sets, so the
    // exact grey is part of what is expected.
    EXPECT_EQ(r[0].Sub("SC")[0]["C1"], RGBColore(200, 200, 200));
}

TEST_F(Reduced, TextLinePastTwoHundredFiftyFiveCharactersGoesOnAfterTheFirstPiece) {
    // The module's own view record, given a device so it can measure characters; the module
    // keeps owning the record and frees it with the document.
    HDC dc = CreateRasterDC(64, 64);
    SetDeviceGRC(module_->grc, dc, 0);

    // The two pieces of a line of 300 equal characters, for an anchor.
    auto pieces = [&](int8_t anchor) {
        OggettoEspanso t = Make(kTipoTesto);
        RecordStileTesto style{};
        InitStileTesto(style);
        std::memcpy(t.fissa + 152, &style, sizeof style);
        Put(t, kOffTestoFattore, 1);
        Put(t, kOffTestoPassoY, -2); // lines going down: cut into labels
        t.fissa[kOffTestoAncora] = static_cast<uint8_t>(anchor);
        // The variable part is 600 bytes of UTF-16 text, then a table of two 32-bit integers, then
        // the byte length of the line as a 16-bit integer. The 10 stored at kOffTestoTabella is
        // the size of what follows the text, 8 + 2.
        const std::u16string line(300, u'W');
        std::vector<uint8_t> data(2 * line.size());
        std::memcpy(data.data(), line.data(), data.size());
        const int32_t table[2] = {1, 2};
        data.insert(data.end(), reinterpret_cast<const uint8_t*>(table),
                    reinterpret_cast<const uint8_t*>(table + 2));
        const int16_t bytes = 600;
        data.insert(data.end(), reinterpret_cast<const uint8_t*>(&bytes),
                    reinterpret_cast<const uint8_t*>(&bytes) + 2);
        Reallocate(t.variabile, static_cast<int32_t>(data.size()));
        t.dimVariabile = static_cast<int32_t>(data.size());
        std::memcpy(t.variabile, data.data(), data.size());
        PutI(t, kOffTestoCaratteri, 600);
        PutI(t, kOffTestoTabella, 10);
        return Only(Reduce(t), "RTEXT");
    };
    const std::vector<Rec> left = pieces(1);
    ASSERT_EQ(left.size(), 2u);
    size_t lengths[2] = {};
    for (int i = 0; i < 2; ++i)
        for (const Riga& row : left[i].rows)
            if (row.key == "TX") lengths[i] = row.value.size();
    EXPECT_EQ(lengths[0], 255u);
    EXPECT_EQ(lengths[1], 45u);
    EXPECT_EQ(left[1].Num("yo"), left[0].Num("yo"));
    // The first piece starts at the insertion point, the second where the 256th character does.
    const double c = (left[1].Num("xo") - left[0].Num("xo")) / 255;
    // The positions below are measured in units of c with a tolerance that scales with c. A width
    // of nearly zero would make those comparisons say nothing.
    EXPECT_GT(c, 0.2) << "a character of height 1";
    EXPECT_NEAR(left[0].Num("xo"), 0, 1e-6);

    // Centred and right-aligned lines: each piece's anchor lies where it stands in the whole line.
    struct Case {
        int8_t anchor;
        double first, second; // in character widths from the insertion point
    } cases[] = {{4, -22.5, 127.5}, {7, -45, 0}};
    // The line is 300 widths long. Centred, it runs from -150 to 150, so the first piece covers
    // -150 to 105 with its middle at -22.5, and the second covers 105 to 150 with its middle at
    // 127.5. Right-aligned, the line ends at 0 and its first piece ends 45 widths earlier.
    for (const Case& k : cases) {
        const std::vector<Rec> r = pieces(k.anchor);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_NEAR(r[0].Num("xo"), k.first * c, 1e-5 * c) << int(k.anchor);
        EXPECT_NEAR(r[1].Num("xo"), k.second * c, 1e-5 * c) << int(k.anchor);
    }
    // The device is taken back from the view record before it is deleted, because the module keeps
    // the record and must not be left with a dead handle.
    SetDeviceGRC(module_->grc, 0, 0);
    DeleteDC(dc);
}

TEST_F(Reduced, TextOfPlainLinesStaysOneRecord) {
    std::vector<OggettoEspanso> kinds = EveryKind();
    // This copy shares its data with element 12 of the list, so the loop below leaves that element
    // out and Reduce ends it. The position depends on the order of EveryKind, which the check of
    // the kind guards.
    OggettoEspanso t = kinds[12];
    for (size_t i = 0; i < kinds.size(); ++i)
        if (i != 12) TerminateOggetto(kinds[i]);
    ASSERT_EQ(t.tipo, kTipoTesto);
    // With both line steps at zero the whole text stays one TTEXT with a TX row for each of its
    // three lines. The test before this one sets a step and gets separate RTEXT records.
    Put(t, kOffTestoPassoX, 0);
    Put(t, kOffTestoPassoY, 0);
    RecordStileTesto style{};
    InitStileTesto(style);
    std::memcpy(t.fissa + 152, &style, sizeof style);
    const std::vector<Rec> r = Reduce(t);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].keyword, "TTEXT");
    EXPECT_EQ(r[0].Count("TX"), 3);
    EXPECT_FALSE(r[0].Has("xi"));
}

// An instance shows mirrored in the plane when its frame is seen from below, whatever its mode's
// mirror bit (which Modifica > Specchio sets together with such a frame, and which turns only
// the z axis).
TEST_F(Reduced, ModuleInstanceSeenFromBelowIsMirrored) {
    // All four combinations are tried, so that a mirror taken from the mode bit instead of the
    // frame would show up.
    for (int32_t bit : {0, 2})
        for (bool below : {false, true}) {
            SCOPED_TRACE(bit);
            OggettoEspanso m = Make(kTipoModulo);
            if (below) Frame(m, SeenFromBelow());
            ModoOggetto(m, bit, 2);
            for (int k = 0; k < 3; ++k)
                Put(m, kOffModuloScala + 8 * k, 1);
            PutI(m, kOffModuloTipo, kModuloBlocco);
            ctx_.uscita.clear();
            // Called directly instead of through Reduce, which passes 0 as the last argument. The
            // 5 passed here has to come back in the HH row.
            EsportaGIF_Ridotto(ctx_, *module_, m, 5);
            TerminateOggetto(m);
            const std::vector<Rec> r = Records(ctx_.uscita);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(r[0].keyword, "OBJ_MODULE !!! Block  ");
            EXPECT_EQ(r[0].Num("HH"), 5);
            EXPECT_EQ(r[0].Num("mx"), 1);
            EXPECT_EQ(r[0].Has("VS"), below);
        }
}

TEST_F(Reduced, LinearDimensionDrawsExtensionLinesOfItsStyle) {
    OggettoEspanso d = Make(kTipoQuota);
    RecordStileQuota style{};
    InitStileQuota(style);
    style.dm = 1;
    style.L1 = 0;
    style.T1 = style.T2 = 0;
    for (GruppoLineeQuota& g : style.SG) {
        g.ME = 3;
        g.L2 = g.L3 = 20;
        g.M1 = g.M2 = 0;
        g.R[2] = g.R[3] = 0;
    }
    std::memcpy(d.fissa + 128, &style, sizeof style);
    Put(d, 104, 1);
    d.fissa[120] = 10;
    for (double x : {0.0, 10.0}) {
        uint8_t header[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        const double point[2] = {x, 5};
        std::memcpy(body, point, sizeof point);
        int32_t position = 0;
        AccessElemQU(d, position, header, body, 12);
    }
    const std::vector<Rec> r = Only(Reduce(d), "LINE");
    ASSERT_EQ(r.size(), 4u);
    // A style length of 20 is 0.2 in the drawing, being hundredths of the style size 1. Each foot
    // gives one line down and one line up from the dimension line at y = 0, and the feet's own y
    // of 5 does not enter.
    const double expected[4][3] = {{0, -0.2}, {0, 0.2}, {10, -0.2}, {10, 0.2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].Num("x1"), expected[i][0]);
        EXPECT_EQ(r[i].Num("y1"), 0);
        EXPECT_EQ(r[i].Num("x2"), expected[i][0]);
        EXPECT_NEAR(r[i].Num("y2"), expected[i][1], 1e-12);
    }
}

// A dimension of the kind with points (xp, yp), style size 1 and nothing drawn but what the case
// asks for.
OggettoEspanso Dimension(int32_t tq, std::vector<std::pair<double, double>> points, double ds,
                         const std::function<void(RecordStileQuota&)>& style) {
    // The style starts from its defaults and is then emptied before the case's function fills in
    // what it needs. That function has to run before the style is copied into the object, or its
    // changes would be lost.
    OggettoEspanso d = Make(kTipoQuota);
    RecordStileQuota s{};
    InitStileQuota(s);
    s.dm = 1;
    s.L1 = 0;
    s.T1 = s.T2 = 0;
    for (GruppoLineeQuota& g : s.SG)
        g = GruppoLineeQuota{};
    style(s);
    std::memcpy(d.fissa + 128, &s, sizeof s);
    Put(d, 96, ds);
    Put(d, 104, 1);
    d.fissa[120] = static_cast<uint8_t>(tq);
    for (const auto& [x, y] : points) {
        uint8_t header[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        const double point[2] = {x, y};
        std::memcpy(body, point, sizeof point);
        // The position starts at 0 for every point, yet the tests rely on the points being stored
        // in the order of the calls.
        int32_t position = 0;
        AccessElemQU(d, position, header, body, 12);
    }
    return d;
}

TEST_F(Reduced, DimensionLinePiecesStopShortByTheClearancesOfTheirFeet) {
    OggettoEspanso d = Dimension(10, {{0, 0}, {10, 0}, {25, 0}}, 0, [](RecordStileQuota& s) {
        s.L1 = 2;
        s.SG[0].R[1] = 10;
        s.SG[1].R[0] = 20;
        s.SG[1].R[1] = 30;
        s.SG[2].R[0] = 40;
    });
    const std::vector<Rec> all = Reduce(d);
    // Each measured piece carries its text, measured on a device lent to the view record.
    EXPECT_EQ(Only(all, "RTEXT").size(), 2u);
    // The values are hundredths of the style size 1. The first piece runs from 0 + 0.1 to 10 - 0.2
    // = 9.8, the second from 10 + 0.3 to 25 - 0.4 = 24.6, so each foot has one clearance for the
    // piece before it and one for the piece after it.
    const std::vector<Rec> r = Except(all, "RTEXT");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0].Num("x1"), 0.1, 1e-12);
    EXPECT_NEAR(r[0].Num("x2"), 9.8, 1e-12);
    EXPECT_NEAR(r[1].Num("x1"), 10.3, 1e-12);
    EXPECT_NEAR(r[1].Num("x2"), 24.6, 1e-12);
}

TEST_F(Reduced, AngularSweepIsReducedOnTheSideOfTheSecondAngle) {
    struct Case {
        double from, to, sweep;
    } cases[] = {
        {6.0, 0.2, 0.4831853071795864},
        {-0.5, -0.2, -5.983185307179586},
        {0, kDuePi, kDuePi},
        {1, 1, 0},
    };
    // The sign of the second angle decides the direction. From 6.0 to 0.2 the difference is -5.8,
    // and adding a turn gives 0.483. From -0.5 to -0.2 the difference is 0.3, but the second angle
    // is negative, so a turn is taken off and -5.983 remains. A full turn stays a full turn, and
    // equal angles give 0.
    for (const Case& c : cases) {
        OggettoEspanso d = Dimension(20, {{1, c.from}, {1, c.to}}, 2, [](RecordStileQuota& s) { s.L1 = 2; });
        const std::vector<Rec> r = Except(Reduce(d), "RTEXT");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].keyword, "CIRCLEARC");
        // The radius comes from the 2 passed as ds, not from the 1 in the points.
        EXPECT_EQ(r[0].Num("rc"), 2);
        EXPECT_NEAR(r[0].Num("aa"), c.sweep, 1e-7) << c.from << " " << c.to;
    }
}

TEST_F(Reduced, DimensionMarksAreOutlinesOrSolidFills) {
    struct Case {
        int8_t type;
        uint8_t filled;
        const char* keyword;
        size_t lines;
        bool closed;
    } cases[] = {
        {2, 1, "FILL  !!! Solid", 3, true}, {2, 0, "POLYLINE", 3, true},  {1, 1, "POLYLINE", 2, false},
        {5, 1, "POLYLINE", 1, false},       {6, 0, "POLYLINE", 16, true},
    };
    // Only the first foot is given a mark, so exactly one record must come out. The filled flag
    // changes the record for type 2 alone among the cases tried with it: types 1 and 5 are open
    // strokes and stay polylines.
    for (const Case& c : cases) {
        OggettoEspanso d = Dimension(10, {{0, 0}, {10, 0}}, 0, [&](RecordStileQuota& s) {
            s.SG[0].M1 = 1;
            s.MK[0].TY = c.type;
            s.MK[0].MD = c.filled;
            s.MK[0].D[0] = 40;
            s.MK[0].D[1] = 10;
        });
        const std::vector<Rec> r = Except(Reduce(d), "RTEXT");
        ASSERT_EQ(r.size(), 1u) << int(c.type);
        EXPECT_EQ(r[0].keyword, c.keyword) << int(c.type);
        EXPECT_EQ(r[0].Sub("Line").size(), c.lines) << int(c.type);
        // The CH row is looked for on polylines only, since a fill carries its outline inside a
        // sub-block.
        if (c.keyword[0] == 'P') {
            EXPECT_EQ(r[0].Has("CH"), c.closed) << int(c.type);
        }
    }
}

TEST_F(Reduced, LinesFillWritesOneHatchFamilyPerUsedStyleFamily) {
    struct Case {
        uint8_t mirrored;
        double xo, xy;
    } cases[] = {{0, 10 + 2 * 0.5, 0.25}, {kModoSpecchiato, 10 - 2 * 0.5, kPi - 0.25}};
    for (const Case& c : cases) {
        OggettoEspanso f = Make(kTipoRiempimento);
        Origin(f, 10, 5, 0);
        Put(f, kOffRiempimentoScala, 2.0);
        f.fissa[kOffRiempimentoModo] = 2;
        f.fissa[kOffRiempimentoModoOggetto] = c.mirrored;
        RecordStileTratteggio style{};
        InitStileTratteggio(style);
        style.dm = 1;
        // The bits 0 and 31 are the two ends of the mask. They come out as HK 1 and HK 32, so the
        // numbers in the file count from one. The unsigned constant keeps the shift into the top
        // bit well defined.
        style.maschera = 1u | (1u << 31);
        style.LF[0].tx = 0.5;
        style.LF[0].py = 1;
        style.LF[0].xy = 0.25;
        std::memcpy(f.fissa + 136, &style, sizeof style);
        const std::vector<Rec> r = Reduce(f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].keyword, "FILL  !!! Lines");
        const auto families = r[0].Sub("BL");
        ASSERT_EQ(families.size(), 2u);
        EXPECT_EQ(families[0].at("HK"), 1);
        EXPECT_EQ(families[1].at("HK"), 32);
        // The family's offset of 0.5 is multiplied by the fill's scale of 2 and added to the
        // origin, 10 + 1 = 11. A mirrored fill subtracts it, giving 9, and its angle of 0.25
        // becomes pi - 0.25.
        EXPECT_NEAR(families[0].at("xo"), c.xo, 1e-7);
        EXPECT_NEAR(families[0].at("xy"), c.xy, 1e-7);
        EXPECT_EQ(r[0].Num("ms"), 2);
    }
}

// Labels measured on a view record with a device.
class ReducedLabels : public Reduced {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the module whose view record is exchanged
        // below must already exist.
        Reduced::SetUp();
        CreateGRC(grc_);
        dc_ = CreateRasterDC(64, 64);
        SetDeviceGRC(grc_, dc_, 0);
        saved_ = module_->grc;
        module_->grc = grc_;
    }
    void TearDown() override {
        // The module gets its own view record back before the base class tears it down. Otherwise
        // it would free grc_, which this class ends itself, and its own record would be lost.
        module_->grc = saved_;
        DeleteDC(dc_);
        TerminateGRC(grc_);
        Reduced::TearDown();
    }
    static OggettoEspanso Label(const std::u16string& text, uint8_t ty, uint8_t pb) {
        OggettoEspanso o = Make(kTipoScritta);
        RecordStileTesto style{};
        InitStileTesto(style);
        style.TY = ty;
        style.PB = pb;
        std::memcpy(o.fissa + 128, &style, sizeof style);
        Put(o, 96, 1);
        o.fissa[105] = 1;
        std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        // The length is stored in a single byte, so a text of more than 255 characters would be
        // cut short in the count.
        o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
        return o;
    }
    uint8_t* grc_ = nullptr;
    uint8_t* saved_ = nullptr;
    HDC dc_ = 0;
};

TEST_F(ReducedLabels, FramedLabelGetsAClosedFrameAroundItsText) {
    const std::vector<Rec> r = Reduce(Label(u"Soggiorno", 8, 100));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].keyword, "RTEXT");
    EXPECT_EQ(r[1].keyword, "POLYLINE");
    EXPECT_EQ(r[1].Num("CH"), 1);
    const auto sides = r[1].Sub("Line");
    ASSERT_EQ(sides.size(), 4u);
    auto at = [](const std::map<std::string, double>& m, const char* k) {
        return m.count(k) ? m.at(k) : 0.0;
    };
    // The last side must end where the first one starts, which shows that the frame closes by its
    // points and not only by its CH row.
    EXPECT_NEAR(at(sides[3], "x2"), at(sides[0], "x1"), 1e-7);
    EXPECT_NEAR(at(sides[3], "y2"), at(sides[0], "y1"), 1e-7);
    // The frame holds the insertion point (anchor bottom left) inside.
    double xmin = 1e9, xmax = -1e9;
    for (const auto& s : sides) {
        xmin = std::min(xmin, at(s, "x1"));
        xmax = std::max(xmax, at(s, "x1"));
    }
    // The text starts at x = 0 and runs to the right, so the frame has to begin at or before 0 and
    // reach past the height of one character.
    EXPECT_LE(xmin, 0);
    EXPECT_GT(xmax, 1);
}

TEST_F(ReducedLabels, LabelOfAStyleTheConverterCannotDrawGoesOutCharacterByCharacter) {
    const std::vector<Rec> r = Reduce(Label(u"ab c", 0, 90));
    // Four characters give three records: the blank writes nothing, but it still moves the next
    // character along.
    ASSERT_EQ(r.size(), 3u);
    // Starts below zero so that a first character standing at x = 0 passes the comparison.
    double last = -1;
    for (const Rec& rec : r) {
        EXPECT_EQ(rec.Num("LG"), 1);
        for (const Riga& row : rec.rows)
            if (row.key == "TX") {
                EXPECT_EQ(row.value.size(), 1u);
            }
        EXPECT_GT(rec.Num("xo"), last);
        last = rec.Num("xo");
    }
}

TEST_F(ReducedLabels, FillBoundedByALabelCarriesTheLabelsClosedOutline) {
    const BordoTestoHook previous = SetBordoTestoHook(&StringToBordo);
    std::vector<OggettoEspanso> labels;
    labels.push_back(Label(u"Cucina", 0, 100));
    std::vector<OggettoEspanso> stored = Store(labels);
    // The code is taken before the objects are ended. The label itself stays in the module, where
    // the tie finds it by this code.
    const int32_t code = stored[0].codice;
    for (OggettoEspanso& o : stored)
        TerminateOggetto(o);
    OggettoEspanso f = Make(kTipoRiempimento);
    Put(f, kOffRiempimentoScala, 1.0);
    f.fissa[kOffRiempimentoModo] = 1;
    // The boundary is to come from the tied object, so no boundary element is added to the fill.
    f.fissa[kOffRiempimentoBordo] = kRiempimentoBordoDaLegami;
    PutI(f, 124, -1);
    VoceLegame tie{kLegameSemplice, 0, code, 0, 0, 0};
    AccessTie(f, 1, tie, 12);
    const std::vector<Rec> r = Reduce(f);
    // The former hook is put back before the first ASSERT, which leaves the function on failure
    // and would otherwise carry this hook into later tests.
    SetBordoTestoHook(previous);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Count("pt"), 5);
    EXPECT_EQ(r[0].Count("TI"), 2) << "one in the border, one for the tie";
    std::vector<std::string> points;
    // What stands before the first comma is dropped, and only the rest is compared. A row without
    // a comma would make substr throw.
    for (const Riga& row : r[0].rows)
        if (row.key == "pt") points.push_back(row.value.substr(row.value.find(',')));
    ASSERT_EQ(points.size(), 5u);
    // Five points describe a closed outline of four sides, the first point being repeated at the
    // end.
    EXPECT_EQ(points.front(), points.back());
}

// The report hook is a plain function without a context, so the tags it receives are gathered in a
// variable outside the test, which has to be cleared before use.
std::vector<std::string> gReports;
void Catch(const char* tag) {
    gReports.emplace_back(tag);
}

TEST_F(Reduced, DamagedStoredDataIsSkippedCountedAndReportedOnceAfterTheExport) {
    std::vector<OggettoEspanso> objects;
    OggettoEspanso point = Make(kTipoPunto);
    RecordStilePunto style{};
    style.dm = 1;
    style.TY = 16;
    std::memcpy(point.fissa + 128, &style, sizeof style);
    objects.push_back(point);
    OggettoEspanso dimension = Make(kTipoQuota);
    dimension.fissa[120] = 10;
    objects.push_back(dimension);
    OggettoEspanso line = Thin(kTipoRetta);
    Origin(line, 3, 3, 0);
    Put(line, 96, 1);
    objects.push_back(line);
    std::vector<OggettoEspanso> stored = Store(objects);
    // The dimension's kind byte damaged where the module holds it, past the object list, which
    // refuses a dimension of a kind no dimension has.
    BoxElementData(module_->oggetti, 2)[kDimTestaOggetto + 120] = 90;
    for (OggettoEspanso& o : stored)
        TerminateOggetto(o);
    // The objects are read again from the module to get their codes, as the export is asked for
    // objects by code. Each one read is ended at once, because only the code is needed.
    stored = Stored(*module_);
    std::vector<int32_t> codes;
    for (OggettoEspanso& o : stored) {
        codes.push_back(o.codice);
        TerminateOggetto(o);
    }
    gReports.clear();
    // Clears what earlier work may have counted, so that the single report expected below can come
    // from this export alone.
    AzzeraDatiInutilizzabili();
    const RenderDataReportHook previous = SetRenderDataReportHook(&Catch);
    MemFile f;
    const double base[3] = {1, 2, 0};
    const EsitoEsportaGIF esito =
        EsportaGIFKE(source_, *module_, codes.data(), static_cast<int32_t>(codes.size()), f.fd(), base, 0.1,
                     0.1, kFileGIFRidotto);
    // Put back before the checks, so that a failing ASSERT cannot leave Catch installed.
    SetRenderDataReportHook(previous);
    // The point and the dimension are counted one each, yet just one report is made for both. The
    // intact line after them is still written, so damaged objects do not stop the export.
    EXPECT_EQ(esito.datiSaltati, 2);
    EXPECT_EQ(gReports, std::vector<std::string>{kTagDatiSaltatiRidotti});
    EXPECT_TRUE(gLastText.empty()) << "nothing reached the fatal path: " << gLastText;
    const std::string file = f.Contents();
    EXPECT_EQ(file.find("ORIGIN_TRANSLATE"), std::string::npos);
    const std::vector<Rec> lines = Only(Records(file), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    // The base (1, 2) is taken off the line's start at (3, 3), leaving (2, 1). The shift goes into
    // the coordinates themselves, which is why the file must hold no ORIGIN_TRANSLATE.
    EXPECT_EQ(lines[0].Num("x1"), 2);
    EXPECT_EQ(lines[0].Num("y1"), 1);
    EXPECT_EQ(lines[0].Num("HM"), 1);
}

} // namespace

} // namespace reduced_records_test
