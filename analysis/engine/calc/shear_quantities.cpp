/*
 * Reduces the section, its steel and its mesh to the few areas, widths and depths that the shear
 * formulas use. CorrentiVTAG handles the longitudinal steel in two passes, cold and then hot, and
 * PxrVT handles the concrete and the stirrups. Both need YMin, YMax and the zone heights in the
 * record beforehand, and PxrVT also needs section axes that agree with the mesh frame of the
 * document. Minimums over mesh rows start from a huge value that remains when no row qualifies.
 * ShearWorkValues holds what the two share with their callers.
 */
#include "analysis/engine/calc/shear_quantities.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/point_temperature.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/calc/temperature_tables.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/masks/mask_pages.h"

namespace {

// The strength and modulus tables of the components' materials.
constexpr int32_t kGeoStrength = 4;
constexpr int32_t kArmStrength = 1;
constexpr int32_t kCavStrength = 1;
constexpr int32_t kCavModulus = 3;

// Starting value of the minimum searches. It lies above the limit that the resistance routines
// accept, so a leg area left here makes a type 1 verification refuse the row.
constexpr double kNone = 1e100;
constexpr int32_t kWarningStirrups = 14071;

double Factor(const TemperatureTable& table, double t) {
    double f = 0;
    Interpola13(table.temperature, table.value, t, f);
    return f;
}

// The temperature at a point: from the mesh inside a section, the gas temperature outside.
double PointTemperature(const SezioneSLU& section, double x, double y) {
    // Any section number other than 0 leads to the mesh here, while the stirrup loop of PxrVT
    // accepts section 1 alone.
    int32_t s = 0;
    GetSezOfPoint(section.Geo, x, y, s);
    double t = DOC().nominalFireTemperature;
    if (s != 0) GetTempPunto(section.Mesh, section.NumMesh, x, y, t);
    return t;
}

// Sums of one chord: area and first moment about y = 0.
struct Chord {
    double area = 0;
    double moment = 0;
    // An empty chord gives 0 instead of dividing by zero; the depth functions multiply that 0 by a
    // zero area, so it does not shift their result.
    double Centroid() const { return area > 0 ? moment / area : 0.0; }
};

// The chord a point at level y belongs to: -1 upper, 1 lower, 0 none (both limits strict).
int32_t ChordOf(const DatiTaglio& r, double y) {
    // The upper chord is the one at smaller y. With YMin = 0, YMax = 0.5 and both heights 0.05, y
    // = 0.04 gives -1, 0.46 gives 1 and 0.05 gives 0. If the bands overlap, the upper one wins.
    if (y < r.YMin + r.Ha1) return -1;
    if (y > r.YMax - r.Ha2) return 1;
    return 0;
}

// Every chord value that is not negative goes to the lower sum, so callers must filter out 0
// first.
void AddToChord(Chord& upper, Chord& lower, int32_t chord, double area, double y) {
    Chord& c = chord < 0 ? upper : lower;
    c.area += area;
    c.moment += area * y;
}

// Effective depth to the centroid of the bars and tendons of a chord; h0 when it holds no steel.
double DepthFromTop(const DatiTaglio& r, double bars, double yBars, double tendons, double yTendons) {
    // Measured from YMax back to the upper steel: with YMin = 0, YMax = 0.5 and the centroid at
    // 0.05 the depth is 0.45, and without steel it is 0.47.
    const double h0 = r.YMax - 0.03 - r.YMin;
    const double area = bars + tendons;
    return area > 0 ? r.YMax - (bars * yBars + tendons * yTendons) / area : h0;
}
// The mirror case, measured from YMin to the lower steel: a centroid at 0.45 with YMin = 0 gives
// 0.45.
double DepthFromBottom(const DatiTaglio& r, double bars, double yBars, double tendons, double yTendons) {
    const double h0 = r.YMax - 0.03 - r.YMin;
    const double area = bars + tendons;
    return area > 0 ? (bars * yBars + tendons * yTendons) / area - r.YMin : h0;
}

// Stirrup area per metre of a leg; a leg without a positive pitch adds none.
double LegArea(const BraccioStaffa& leg) {
    // A diameter of 0.008 at a pitch of 0.2 gives about 0.000251 square metres per metre.
    return leg.Passo > 0 ? std::numbers::pi / 4 * leg.Diametro * leg.Diametro / leg.Passo : 0.0;
}

// The rows of the mesh frame: the y of each row's centre line.
std::vector<double> RowLevels() {
    const RecordDOC& doc = DOC();
    // A negative row count is raised to 0 first, as the cast would turn it into an enormous size.
    std::vector<double> levels(static_cast<size_t>(std::max(doc.meshRows, 0)));
    for (size_t k = 0; k < levels.size(); ++k)
        levels[k] = doc.meshY0 + (static_cast<double>(k) + 0.5) * doc.meshSize[1];
    return levels;
}

// Both limits are included, unlike those of ChordOf.
bool Kept(const DatiTaglio& r, double y) {
    return y >= r.YMin + r.He1 && y <= r.YMax - r.He2;
}

} // namespace

ShearWork& ShearWorkValues() {
    static ShearWork work;
    return work;
}

void CorrentiVTAG(const SezioneSLU& section, DatiTaglio& r, const int32_t& flag) {
    // Pass 1 uses factors of 1 and fills the ambient fields; pass 2 applies the local temperature
    // and fills the fields ending in T.
    for (int32_t pass = 1; pass <= 2; ++pass) {
        Chord upper, lower;
        for (const SezArmRecord& group : section.Arm) {
            const int32_t n = std::clamp(group.element.barCount, 0, 1000);
            for (int32_t i = 0; i < n; ++i) {
                const double x = group.element.bars[i][0];
                const double y = group.element.bars[i][1];
                const double area = group.element.bars[i][2];
                const int32_t chord = ChordOf(r, y);
                if (chord == 0) continue;
                // The factor scales the area and therefore the moment, so the centroid shifts
                // towards the cooler bars: equal bars at 0.40 with factor 1 and at 0.44 with
                // factor 0.5 give 0.413. Bars between the chords have already been skipped.
                const double f = pass == 1 ? 1.0 : Factor(group.tables[kArmStrength], PointTemperature(section, x, y));
                AddToChord(upper, lower, chord, f * area, y);
            }
        }
        if (pass == 1) {
            r.Als = upper.area, r.Ali = lower.area, r.YAls = upper.Centroid(), r.YAli = lower.Centroid();
        } else {
            r.AlsT = upper.area, r.AliT = lower.area, r.YAlsT = upper.Centroid(), r.YAliT = lower.Centroid();
        }

        Chord tUpper, tLower;
        double prestress = 0;
        const SezCavRecord& tendons = section.Cav[0];
        const int32_t n = std::clamp(tendons.element.tendonCount, 0, 120);
        for (int32_t i = 0; i < n; ++i) {
            const double x = tendons.element.tendons[i][0];
            const double y = tendons.element.tendons[i][1];
            const double area = tendons.element.tendons[i][2];
            const double alfa = tendons.element.tendons[i][3];
            const double sigma = tendons.element.tendons[i][4];
            double fa = 1.0, fm = 1.0;
            if (pass == 2) {
                const double t = PointTemperature(section, x, y);
                fa = Factor(tendons.tables[kCavStrength], t);
                fm = Factor(tendons.tables[kCavModulus], t);
            }
            const int32_t chord = ChordOf(r, y);
            if (chord != 0) AddToChord(tUpper, tLower, chord, fa * area, y);
            // Every tendon adds its axial component, even one outside both chords. The modulus
            // factor reduces the force, while the strength factor reduces only the chord area.
            prestress += std::cos(alfa) * area * sigma * fm;
        }
        if (pass == 1) {
            r.Aps = tUpper.area, r.Api = tLower.area, r.YAps = tUpper.Centroid(), r.YApi = tLower.Centroid();
            r.Npd = prestress;
        } else {
            r.ApsT = tUpper.area, r.ApiT = tLower.area, r.YApsT = tUpper.Centroid(), r.YApiT = tLower.Centroid();
            r.NpdT = prestress;
        }
    }

    // The depths read the record fields that both passes have just stored, so they come after the
    // loop.
    r.DNeg = DepthFromTop(r, r.Als, r.YAls, r.Aps, r.YAps);
    r.DPos = DepthFromBottom(r, r.Ali, r.YAli, r.Api, r.YApi);
    r.ZNeg = 0.9 * r.DNeg;
    r.ZPos = 0.9 * r.DPos;
    const double dNegT = DepthFromTop(r, r.AlsT, r.YAlsT, r.ApsT, r.YApsT);
    const double dPosT = DepthFromBottom(r, r.AliT, r.YAliT, r.ApiT, r.YApiT);
    // These are updated whatever the flag. Without flag 1 the record keeps its own DNegT to ZPosT,
    // which are the values CalcolaRigaVRd reads.
    ShearWorkValues().dTempMyNeg = dNegT;
    ShearWorkValues().dTempMyPos = dPosT;
    if (flag == 1) {
        r.DNegT = dNegT;
        r.DPosT = dPosT;
        r.ZNegT = 0.9 * dNegT;
        r.ZPosT = 0.9 * dPosT;
    }
}

void PxrVT(const SezioneSLU& section, DatiTaglio& r) {
    const RecordDOC& doc = DOC();
    // Widths are measured horizontally; the cosine turns them into the thickness across an
    // inclined web.
    const double cosWeb = std::cos(doc.shearParameters[kShearAngoloAnima]);
    std::vector<double> polygons[kSectionCount];
    for (int32_t s = 0; s < kSectionCount; ++s)
        polygons[s] = SectionVertices(section.Geo[s]);

    // Concrete area at ambient temperature: the base section less its voids, whatever the
    // orientation of their vertices.
    r.Ac = 0;
    for (int32_t s = 0; s < kSectionCount; ++s) {
        const auto n = static_cast<int32_t>(polygons[s].size() / 2);
        if (n == 0) continue;
        double area = 0, sx = 0, sy = 0, ixx = 0, ixy = 0, iyy = 0;
        CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, polygons[s].data(), n);
        r.Ac += s == 0 ? std::abs(area) : -std::abs(area);
    }

    // Least web width at ambient temperature, at the levels of every vertex.
    const double e = (r.YMax - r.YMin) / 10000;
    double least = kNone;
    for (int32_t s = 0; s < kSectionCount; ++s) {
        // Vertices are flat x, y pairs, so the odd places are the levels. Straight edges make the
        // width vary linearly between vertex levels, which is why only those levels are tried.
        for (size_t v = 1; v < polygons[s].size(); v += 2) {
            // Keeps the cut just inside the section, away from its extreme edges: for a height of
            // 0.5 starting at 0, a vertex at 0.5 is measured at 0.49995.
            const double y = std::clamp(polygons[s][v], r.YMin + e, r.YMax - e);
            double width = 0;
            const auto n0 = static_cast<int32_t>(polygons[0].size() / 2);
            GetPolyWidthAtY(width, y, polygons[0].data(), n0, -1);
            for (int32_t o = 1; o < kSectionCount; ++o) {
                const auto n = static_cast<int32_t>(polygons[o].size() / 2);
                if (n == 0) continue;
                double voidWidth = 0;
                GetPolyWidthAtY(voidWidth, y, polygons[o].data(), n, 1);
                width -= voidWidth;
            }
            least = std::min(least, width);
        }
    }
    r.Bw = least * cosWeb;

    r.Ast = 0;
    for (const BraccioStaffa& leg : r.Bracci)
        if (leg.Presente == 1) r.Ast += LegArea(leg);

    // Equivalent widths of the mesh rows and the equivalent concrete area.
    const std::vector<double> levels = RowLevels();
    std::vector<double> widths(levels.size(), 0.0);
    const TemperatureTable& concrete = section.Geo[0].tables[kGeoStrength];
    double concreteArea = 0;
    for (int32_t i = 0; i < section.NumMesh; ++i) {
        const ElementoMesh& element = section.Mesh[i];
        // Mesh section numbers start at 1, so this selects the base section, Geo[0], whose
        // concrete table is used.
        if (element.sezione != 1) continue;
        const double f = Factor(concrete, element.temp);
        // Row number counted from 1: with meshY0 = 0 and a row height of 0.02, yg = 0.05 gives 3,
        // whose centre line is levels[2] = 0.05.
        const double k = std::trunc((element.yg - doc.meshY0) / doc.meshSize[1]) + 1;
        // Tested as a double before the cast to an index; the negated form also catches an
        // undefined value.
        if (!(k >= 1 && k <= static_cast<double>(levels.size()))) {
            MaskFatal("PxrVT");
            return;
        }
        // A border element may fill only part of its cell, so its width is its area spread over
        // the row height: 0.0002 over 0.02 gives 0.01.
        const double w = element.bordo == kElementInterior ? doc.meshSize[0] : element.area / doc.meshSize[1];
        concreteArea += element.area * f;
        widths[static_cast<size_t>(k) - 1] += f * w;
    }
    r.AcT = concreteArea;

    double leastT = kNone;
    r.YBwT = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        // The strict comparison keeps the first of several equally narrow rows.
        if (!Kept(r, levels[k]) || !(widths[k] < leastT)) continue;
        leastT = widths[k];
        r.YBwT = levels[k];
    }
    r.BwT = leastT * cosWeb;

    ShearWork& work = ShearWorkValues();
    // All legs take their strength factor from the material of the first rebar group.
    const TemperatureTable& bars = section.Arm[0].tables[kArmStrength];
    for (int32_t l = 0; l < kShearLegs; ++l) {
        const BraccioStaffa& leg = r.Bracci[l];
        // An absent leg, or one without pitch, stays at 0 and so adds nothing to the sum in
        // CalcolaRigaVRd.
        r.AstT[l] = 0;
        if (leg.Presente == 0) continue;
        const double a = LegArea(leg);
        if (a == 0) continue; // no pitch: no stirrups to count
        r.AstT[l] = kNone;
        for (const double y : levels) {
            if (!Kept(r, y)) continue;
            // The leg's axis followed to this level: with X = 0.1, Y = 0.25 and a tangent of 0.5,
            // y = 0.45 gives x = 0.
            const double x = leg.X - (y - leg.Y) * std::tan(leg.Inclinazione);
            int32_t s = 0;
            GetSezOfPoint(section.Geo, x, y, s);
            double t = doc.nominalFireTemperature;
            if (s == 1) {
                GetTempPunto(section.Mesh, section.NumMesh, x, y, t);
            } else if (work.avvisoStaffe == 1 && doc.shearKind == 1) {
                MessageBoxIds(kWarningStirrups, 2);
                // Cleared so that the remaining rows, legs and calls stay silent until the flag is
                // set to 1 again.
                work.avvisoStaffe = 0;
            }
            double f = Factor(bars, t);
            // Breaks ties among rows that have lost no strength: 400 K gives 0.999996 and 300 K
            // gives 0.999997, so the hotter row is recorded in YAstT and TAstT at a negligible
            // cost in area.
            if (f == 1.0) f = 1.0 - t / 100000000.0;
            if (a * f < r.AstT[l]) {
                r.AstT[l] = a * f;
                r.YAstT[l] = y;
                r.TAstT[l] = t;
            }
        }
    }
}

// Uses the same levels and limits as PxrVT; at 0, PxrVT finds no row for the web width or for any
// leg.
int32_t ShearLevels(const DatiTaglio& r) {
    int32_t kept = 0;
    for (const double y : RowLevels())
        if (Kept(r, y)) ++kept;
    return kept;
}
