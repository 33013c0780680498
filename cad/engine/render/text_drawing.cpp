// Labels and the lines of text objects drawn character by character from glyph outlines.
#include "cad/engine/render/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cad/services/engine_services.h"
#include "cad/services/font_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"

namespace {

using grc::Int;
using grc::Real;

constexpr int32_t kTestaContorno = static_cast<int32_t>(sizeof(TTPOLYGONHEADER));
constexpr int32_t kTestaRecord = 4;
constexpr int32_t kDimPuntoFisso = static_cast<int32_t>(sizeof(POINTFX));
// The work arrays start with room for this many entries and grow in steps of it.
constexpr size_t kPassoArray = 100;
// Segments of a quadratic curve at most (what a text larger than 10 mm on paper gets).
constexpr int32_t kMaxPassiCurva = 6;
// Paper sizes (metres) below which curves get fewer segments.
constexpr double kCartaPiccola = 0.01;
constexpr double kCartaMinima = 0.001;

BoxQuattroAngoli BoxAt(const uint8_t* grc, int32_t at) {
    BoxQuattroAngoli box;
    std::memcpy(&box, grc + at, sizeof box);
    return box;
}

// The outline's records are byte-packed at any offset, so every field is copied out.
template <typename T> T Leggi(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

double Fisso(const uint8_t* at) {
    return FixedToDouble(Leggi<FIXED>(at));
}

// A point of a glyph outline in font units, before the glyph is placed.
struct PuntoFont {
    double x, y;
};

// The contours of one outline in font units, as its walk gives them.
struct ContorniFont {
    std::vector<int32_t> counts;
    std::vector<PuntoFont> points;
};

// Appends the contours of one outline, in font units, while it walks it.
class Contorni {
  public:
    Contorni(int32_t passi, ContorniFont& out)
        : passi_(std::clamp(passi, 1, kMaxPassiCurva)), counts_(out.counts), points_(out.points) {}

    void Apri(double fx, double fy) {
        counts_.push_back(0);
        Aggiungi(fx, fy);
    }
    // A straight piece to (fx, fy).
    void Aggiungi(double fx, double fy) {
        points_.push_back({fx, fy});
        ++counts_.back();
        ax_ = fx, ay_ = fy;
    }
    // A quadratic curve from the last point through the control point (bx, by) to (cx, cy). The
    // straight test is made in font units, where the outline's points are exact.
    void Curva(double bx, double by, double cx, double cy) {
        const double cross = (bx - ax_) * (cy - by) - (by - ay_) * (cx - bx);
        if (cross == 0) {
            Aggiungi(cx, cy);
            return;
        }
        const double x0 = ax_, y0 = ay_, step = 1.0 / passi_;
        double t = 0;
        for (int32_t k = 1; k <= passi_; ++k) {
            t += step;
            const double u = 1 - t;
            Aggiungi(u * u * x0 + 2 * t * u * bx + t * t * cx, u * u * y0 + 2 * t * u * by + t * t * cy);
        }
    }
    // Drops the contour being walked: its points and its count entry.
    void Scarta() {
        if (counts_.empty()) return;
        points_.resize(points_.size() - static_cast<size_t>(counts_.back()));
        counts_.pop_back();
    }

  private:
    int32_t passi_;
    std::vector<int32_t>& counts_;
    std::vector<PuntoFont>& points_;
    double ax_ = 0, ay_ = 0;
};

// Walks one outline into out (see ContorniGlifo); sano stays true only when no fatal error was
// reported on the way.
int32_t PercorriContorno(const uint8_t* outline, int32_t size, int32_t passi, bool pieno, ContorniFont& out,
                         bool& sano) {
    sano = true;
    if (!outline || size <= 0) return 1;
    Contorni walk(passi, out);
    int32_t at = 0;
    while (at < size) {
        const int32_t left = size - at;
        const uint32_t cb = left >= kTestaContorno ? Leggi<uint32_t>(outline + at) : 0;
        if (left < kTestaContorno || cb < static_cast<uint32_t>(kTestaContorno) ||
            cb > static_cast<uint32_t>(left)) {
            CADFatalError("Label");
            sano = false;
            return 0;
        }
        const int32_t end = at + static_cast<int32_t>(cb);
        const double sx = Fisso(outline + at + 8), sy = Fisso(outline + at + 12);
        walk.Apri(sx, sy);
        for (int32_t r = at + kTestaContorno; r < end;) {
            const int32_t room = end - r;
            if (room < kTestaRecord) {
                CADFatalError("Label");
                sano = false;
                walk.Scarta();
                return 0;
            }
            const auto type = Leggi<uint16_t>(outline + r);
            const int32_t k = Leggi<uint16_t>(outline + r + 2);
            const int64_t bytes = kTestaRecord + int64_t{kDimPuntoFisso} * k;
            if (bytes > room) {
                CADFatalError("Label");
                sano = false;
                walk.Scarta();
                return 0;
            }
            const uint8_t* p = outline + r + kTestaRecord;
            auto x = [&](int32_t j) { return Fisso(p + kDimPuntoFisso * j); };
            auto y = [&](int32_t j) { return Fisso(p + kDimPuntoFisso * j + 4); };
            if (type == TT_PRIM_LINE) {
                for (int32_t j = 0; j < k; ++j)
                    walk.Aggiungi(x(j), y(j));
            } else if (type == TT_PRIM_QSPLINE) {
                // All points but the last are control points; between two of them the curve
                // passes through their midpoint.
                for (int32_t j = 0; j + 1 < k; ++j) {
                    const bool last = j + 1 == k - 1;
                    const double cx = last ? x(j + 1) : (x(j) + x(j + 1)) / 2;
                    const double cy = last ? y(j + 1) : (y(j) + y(j + 1)) / 2;
                    walk.Curva(x(j), y(j), cx, cy);
                }
            } else {
                CADFatalError("Label");
                sano = false;
            }
            r += static_cast<int32_t>(bytes);
        }
        if (!pieno) walk.Aggiungi(sx, sy);
        at = end;
    }
    return 1;
}

// Appends the contours in font units to counts and points, placed by pose (z = 0).
void PosaContorni(const ContorniFont& font, const PosaGlifo& pose, std::vector<int32_t>& counts,
                  std::vector<Vettore3>& points) {
    counts.insert(counts.end(), font.counts.begin(), font.counts.end());
    const size_t at = points.size();
    points.resize(at + font.points.size());
    Vettore3* out = points.data() + at;
    for (const PuntoFont& f : font.points)
        *out++ = {f.x * pose.scalaX + pose.origineX + pose.inclinazione * pose.scalaX * f.y,
                  f.y * pose.scalaY + pose.origineY, 0};
}

// Glyph outlines already walked, by their bytes and how they were walked (the curve steps and
// whether the glyph is filled): a drawing's labels use the same few characters of the same few
// fonts over and over, and a walk depends on nothing else. Only walks that reported no error
// are kept, so that a damaged outline is reported every time it is drawn.
class ContorniTenuti {
  public:
    // The walk of the outline (size bytes, with 2 bytes of room after them) for passi and pieno,
    // walked now when it is not kept. sano tells whether it is the whole outline's.
    const ContorniFont& Di(uint8_t* outline, int32_t size, int32_t passi, bool pieno, bool& sano) {
        outline[size] = static_cast<uint8_t>(std::clamp(passi, 0, 255));
        outline[size + 1] = pieno ? 1 : 0;
        const std::string_view key(reinterpret_cast<const char*>(outline), static_cast<size_t>(size) + 2);
        if (const auto found = kept_.find(key); found != kept_.end()) {
            sano = true;
            return found->second;
        }
        walked_.counts.clear();
        walked_.points.clear();
        const int32_t whole = PercorriContorno(outline, size, passi, pieno, walked_, sano);
        sano = sano && whole == 1;
        if (!sano) return walked_;
        if (kept_.size() >= kMaxTenuti) kept_.clear();
        return kept_.emplace(std::string(key), walked_).first->second;
    }

  private:
    // Beyond this many walks (a few megabytes) the kept ones are let go and keeping starts again.
    static constexpr size_t kMaxTenuti = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, ContorniFont, Hash, std::equal_to<>> kept_;
    ContorniFont walked_;
};

// Whether every point lies within the box by the very differences the polygon clip tests
// against each bound (corners 0 and 2 hold its extremes): the clip then keeps each ring point for
// point, with nothing cut and nothing added, and can be left out. A NaN fails every test.
bool DentroBox(const BoxQuattroAngoli& box, const Vettore3* points, size_t n) {
    const double xmin = box.angolo[0].x, ymin = box.angolo[0].y, xmax = box.angolo[2].x,
                 ymax = box.angolo[2].y;
    bool inside = true;
    for (size_t i = 0; i < n; ++i) {
        const Vettore3& p = points[i];
        inside &= p.y - ymin >= 0 && ymax - p.y >= 0 && p.x - xmin >= 0 && xmax - p.x >= 0;
    }
    return inside;
}

// The pixel rings of one glyph, kept from glyph to glyph so that drawing one allocates nothing.
struct AnelliPixel {
    std::vector<POINT> pixels;
    std::vector<int32_t> rings;
};

// Clips every contour to the box on its own and draws what is left on the output context, one
// ring per contour of at least two points (the platform refuses a whole poly-polygon call for a
// shorter ring). Each ring is clipped as a polygon, so a filled glyph stays closed along the box.
void DisegnaContorni(uint8_t* grc, const BoxQuattroAngoli& clip, const std::vector<Vettore3>& points,
                     const std::vector<int32_t>& counts, bool pieno, AnelliPixel& work) {
    const auto dc = static_cast<HDC>(Int(grc, kGRCDcUscita));
    if (!dc) return;
    std::vector<POINT>& pixels = work.pixels;
    std::vector<int32_t>& rings = work.rings;
    pixels.clear();
    rings.clear();
    size_t start = 0;
    if (DentroBox(clip, points.data(), points.size())) {
        // The usual glyph, wholly inside: its contours are the rings as they are.
        pixels.resize(points.size());
        size_t at = 0;
        for (const int32_t count : counts) {
            const auto n = static_cast<size_t>(count);
            if (count >= 2) {
                TrasPuntiPixel(grc, points.data() + start, pixels.data() + at, count);
                rings.push_back(count);
                at += n;
            }
            start += n;
        }
        pixels.resize(at);
    } else {
        pixels.reserve(points.size());
        for (const int32_t count : counts) {
            const auto n = static_cast<size_t>(count);
            int32_t kept = count;
            int32_t size = std::max(count, 1) * static_cast<int32_t>(sizeof(Vettore3));
            Vettore3* ring = nullptr;
            Allocate(ring, size);
            if (!ring) return;
            if (n) std::memcpy(ring, points.data() + start, n * sizeof(Vettore3));
            start += n;
            ClipPoligonoBox(clip, ring, size, kept);
            if (ring && kept >= 2) {
                const size_t at = pixels.size();
                pixels.resize(at + static_cast<size_t>(kept));
                TrasPuntiPixel(grc, ring, pixels.data() + at, kept);
                rings.push_back(kept);
            }
            if (ring) Deallocate(ring);
        }
    }
    if (rings.empty()) return;
    if (pieno) {
        PolyPolygon(dc, pixels.data(), rings.data(), static_cast<int32_t>(rings.size()));
    } else {
        const std::vector<DWORD> lines(rings.begin(), rings.end());
        PolyPolyline(dc, pixels.data(), lines.data(), static_cast<DWORD>(lines.size()));
    }
}

// The border around the string, thin and continuous whatever the pen state says.
void BordoLabel(uint8_t* grc, const char16_t* text, int32_t n, int32_t anchor) {
    const int32_t tipoLinea = Int(grc, kGRCTipoLinea);
    grc::SetInt(grc, kGRCTipoLinea, kLineaContinuaSottile);
    Vettore3 corners[kMaxAngoliBordo] = {};
    int32_t count = 0;
    StringToBordo(grc, corners, text, n, anchor, count);
    count = std::clamp(count, 0, kMaxAngoliBordo);
    if (count > 0) {
        TrasPuntiGRC(grc, corners, count);
        TrasPW(grc, corners, count);
        DrawPolylineCF(grc, corners, count, kPolilineaChiusa);
    }
    grc::SetInt(grc, kGRCTipoLinea, tipoLinea);
}

} // namespace

int32_t ContorniGlifo(const uint8_t* outline, int32_t size, const PosaGlifo& pose, int32_t passi, bool pieno,
                      std::vector<int32_t>& counts, std::vector<Vettore3>& points) {
    thread_local ContorniFont font;
    font.counts.clear();
    font.points.clear();
    bool sano = true;
    const int32_t whole = PercorriContorno(outline, size, passi, pieno, font, sano);
    PosaContorni(font, pose, counts, points);
    return whole;
}

int32_t PassiCurvaTesto(const uint8_t* grc) {
    const double scala = grc::Scala(grc);
    auto paper = [&](double length) {
        double x = length, y = 0;
        RuotaUCSVettore(grc, x, y);
        return std::hypot(x, y) * scala;
    };
    const double w = paper(Real(grc, kGRCTestoLarghezzaCella));
    const double h = paper(Real(grc, kGRCTestoAltezza));
    if (w < kCartaMinima || h < kCartaMinima) return 1;
    if (w < kCartaPiccola || h < kCartaPiccola) return 3;
    return kMaxPassiCurva;
}

void Label(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, const char16_t* text,
           int32_t n) {
    if (n <= 0 || !text || !TestoMisurabile(grc)) return;
    n = std::min(n, std::numeric_limits<int32_t>::max() - 1); // room for the further cell
    std::vector<CELL> cells(static_cast<size_t>(n) + 1);
    StringToCELLAncora(grc, text, n, cells.data(), n + 1);
    SetTrasfGRC(grc, origin, frame);
    const int32_t passi = PassiCurvaTesto(grc);
    const bool pieno = Int(grc, kGRCTestoPieno) != 0 && Int(grc, kGRCModoColore) != 4;
    const auto attribute = static_cast<HDC>(Int(grc, kGRCDcSecondo));
    const HDC metric = attribute ? attribute : static_cast<HDC>(Int(grc, kGRCDcUscita));
    BoxQuattroAngoli clip;
    BoxSpessore(grc, BoxAt(grc, kGRCBoxRidisegno), clip);

    // The outline is asked untransformed: the engine places every point itself.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics{};
    // One size query per character; a blank (size 0), a failed query or an outline beyond the
    // limit is not fetched at all.
    std::vector<DWORD> sizes(static_cast<size_t>(n));
    DWORD largest = 16;
    for (int32_t i = 0; i < n; ++i) {
        DWORD& size = sizes[static_cast<size_t>(i)];
        size = CADGetGlyphOutline(metric, text[i], GGO_NATIVE, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR || size > static_cast<DWORD>(kMaxDimensioneContorno)) size = 0;
        largest = std::max(largest, size);
    }
    // Two bytes more than any outline, for the walks' keys.
    std::vector<uint8_t> outline(static_cast<size_t>(largest) + 2);
    std::vector<int32_t> counts;
    std::vector<Vettore3> points;
    counts.reserve(kPassoArray);
    points.reserve(kPassoArray);
    AnelliPixel anelli;
    thread_local ContorniTenuti tenuti;

    const int32_t anchor = Int(grc, kGRCTestoAncora);
    if (anchor >= 1 && anchor <= 9 && Int(grc, kGRCTestoBordo) == 1) BordoLabel(grc, text, n, anchor);

    int32_t scopo = grc::Scopo(grc);
    if (scopo < kScopoVisualizza || scopo > kScopoMetafile) {
        CADFatalError("Label");
        scopo = kScopoVisualizza;
    }
    const BoxQuattroAngoli pick = BoxAt(grc, kGRCBoxSelezione);
    const PosaGlifo base{0, 0, Real(grc, kGRCTestoScalaFontX), Real(grc, kGRCTestoScalaFontY),
                         Real(grc, kGRCTestoInclinazione)};
    for (int32_t i = 0; i < n; ++i) {
        TestInterruzione(grc);
        if (grc::Stopped(grc)) break;
        const CELL& cell = cells[static_cast<size_t>(i)];
        PosaGlifo pose = base;
        pose.origineX = cell.x + cell.baselineDx;
        pose.origineY = cell.y + cell.baselineDy;
        if (sizes[static_cast<size_t>(i)] == 0) continue;
        const DWORD size =
            CADGetGlyphOutline(metric, text[i], GGO_NATIVE, &metrics, largest, outline.data(), &identity);
        // A failed fetch, or an outline that does not fit what the size query said.
        if (size == GDI_ERROR || size == 0 || size > largest) continue;
        bool sano = true;
        const ContorniFont& font = tenuti.Di(outline.data(), static_cast<int32_t>(size), passi, pieno, sano);
        counts.clear();
        points.clear();
        PosaContorni(font, pose, counts, points);
        if (counts.empty()) continue;
        const auto total = static_cast<int32_t>(points.size());
        const auto rings = static_cast<int32_t>(counts.size());
        TrasPuntiGRC(grc, points.data(), total);
        TrasPW(grc, points.data(), total);
        if (scopo == kScopoVisualizza || scopo == kScopoMetafile) {
            DisegnaContorni(grc, clip, points, counts, pieno, anelli);
            continue;
        }
        const int32_t mode = scopo == kScopoInterno ? kTestInterno : kTestTocca;
        int32_t flag = 0;
        if (pieno)
            TestPoliPoligonoFinestra(pick, points.data(), counts.data(), rings, flag, mode);
        else
            TestPoliPoligonoBordo(pick, points.data(), counts.data(), rings, flag, mode);
        if (scopo == kScopoInterno) {
            grc::SetInt(grc, kGRCColpito, flag ? 1 : 0);
            grc::SetInt(grc, kGRCStop, flag ? 0 : 1);
            if (!flag) break;
        } else if (flag) {
            grc::SetInt(grc, kGRCColpito, 1);
            grc::SetInt(grc, kGRCStop, 1);
            break;
        }
    }
}

void DisegnaRigheTesto(uint8_t* grc, const OggettoEspanso& text) {
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoTesto);
    if (text.tipo != kTipoTesto || !text.fissa || !layout || text.dimFissa < layout->dimFissa) return;
    const std::vector<RigaTesto> righe = RigheTesto(text);
    if (righe.empty() || !TestoMisurabile(grc)) return;
    std::vector<Vettore3> origins(righe.size());
    TestoPosizioniCaratteri(grc, text, origins.data());
    const auto origin = grc::Get<Vettore3>(text.fissa, kOffOrigine);
    const auto frame = grc::Get<MatriceRotazione>(text.fissa, kOffMatrice);
    const double* m = frame.m;
    // The lines are placed already; Label must not anchor each of them again.
    const int32_t anchor = Int(grc, kGRCTestoAncora);
    grc::SetInt(grc, kGRCTestoAncora, 0);
    const auto count = static_cast<int32_t>(righe.size());
    for (int32_t i = 1; i <= count; ++i) {
        int32_t draw = 1;
        FiltroElemento(grc, i, count, draw);
        if (grc::Stopped(grc)) break;
        if (!draw) continue;
        const Vettore3& o = origins[static_cast<size_t>(i - 1)];
        const Vettore3 at{origin.x + m[0] * o.x + m[3] * o.y + m[6] * o.z,
                          origin.y + m[1] * o.x + m[4] * o.y + m[7] * o.z,
                          origin.z + m[2] * o.x + m[5] * o.y + m[8] * o.z};
        const RigaTesto& riga = righe[static_cast<size_t>(i - 1)];
        const std::vector<char16_t> chars = CaratteriRigaTesto(text, riga);
        Label(grc, at, frame, chars.data(), riga.caratteri);
    }
    grc::SetInt(grc, kGRCTestoAncora, anchor);
}
