// The insert command's builders on a new surface or fill: surfaces given directly or swept from
// a profile, and the boundary of a new fill from the selection.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/engine/geometry/tie_placement.h"

namespace {

void WrI(uint8_t* p, int64_t off, int32_t v) {
    std::memcpy(p + off, &v, 4);
}

// The object of the module with that code, expanded, its parameters evaluated and its ties
// applied; false when the module has no such object.
bool FetchObject(RecordModulo& module, int32_t code, OggettoEspanso& oggetto) {
    // Positions count from 1, so zero or less means not found. The caller creates oggetto
    // beforehand and terminates it whatever the result.
    const int32_t position = BoxElementFind(module.oggetti, code);
    if (position <= 0) return false;
    EspandiOggettoModulo(module, position, oggetto);
    ParametriOggetto(module, oggetto);
    ApplicaTieOggetto(module, oggetto);
    return true;
}

// The profile's polygonal points in world coordinates; count 0 when there is none.
void ProfilePoints(RecordModulo& module, const RecordInput& input, Vettore3*& points, int32_t& count) {
    // The count is cleared first so that each early return reports an empty profile. The point
    // list belongs to the caller, which frees it even when the count is 0.
    count = 0;
    if (input.selList == nullptr || input.selCount < 1) return;
    OggettoEspanso profile{};
    CreateOggetto(profile);
    if (FetchObject(module, input.selList[0].codice, profile)) {
        GetPolygonalOnCurve(profile, points, count);
        Vettore3 o;
        MatriceRotazione F;
        RiferimentoFissa(profile.fissa, o, F);
        for (int32_t i = 0; i < count && points != nullptr; ++i) {
            const Vettore3 p = points[i];
            // This is O + M·p with the matrix stored by columns. The sweep needs world coordinates
            // because it shifts and turns the points without regard to the profile's own frame.
            points[i] = {o.x + F.m[0] * p.x + F.m[3] * p.y + F.m[6] * p.z,
                         o.y + F.m[1] * p.x + F.m[4] * p.y + F.m[7] * p.z,
                         o.z + F.m[2] * p.x + F.m[5] * p.y + F.m[8] * p.z};
        }
    }
    TerminateOggetto(profile);
}

// An empty surface still gets a block of one byte, while the fixed part records the true size 0. A
// failed allocation leaves variabile null, which callers must test before writing.
void SetCounts(OggettoEspanso& s, int32_t vertices, int32_t faces, int32_t bytes) {
    WrI(s.fissa, kOffSuperficieNumVertici, vertices);
    WrI(s.fissa, kOffSuperficieNumFacce, faces);
    WrI(s.fissa, kOffSuperficieDimVariabile, bytes);
    Reallocate(s.variabile, std::max(bytes, 1));
    s.dimVariabile = s.variabile != nullptr ? std::max(bytes, 1) : 0;
}

} // namespace

void CostruisciSuperficie(RecordModulo& module, RecordInput& input) {
    ParametriSuperficie* par = input.surfaceParameters;
    OggettoEspanso& s = input.objectBuilt;
    if (par == nullptr || s.fissa == nullptr) return;
    s.fissa[kOffSuperficieChiusura] = static_cast<uint8_t>(par->chiusura);
    // Mode 0 takes the caller's packed block and counts as they are, without the merging and
    // orienting that swept surfaces go through. A negative size or missing data counts as an empty
    // block.
    if (par->modo == 0) {
        const int32_t bytes = input.surfaceData != nullptr ? std::max(input.surfaceDataBytes, 0) : 0;
        SetCounts(s, input.surfaceVertices, input.surfaceFaces, bytes);
        if (bytes > 0 && s.variabile != nullptr)
            std::memcpy(s.variabile, input.surfaceData, static_cast<size_t>(bytes));
        return;
    }
    if (par->modo != 1 && par->modo != 2) return;

    Vettore3* points = nullptr;
    int32_t u = 0;
    ProfilePoints(module, input, points, u);
    if (u < 1 || points == nullptr) {
        if (points != nullptr) Deallocate(points);
        return;
    }
    const bool extrusion = par->modo == 1;
    // n counts the sections including both ends, so there are n − 1 steps, and the minimum of 2
    // keeps the divisions below from dividing by zero. A vector (0, 0, 9) with n = 4 gives steps
    // of 3 and sections at 0, 3, 6 and 9.
    int32_t n = std::max(extrusion ? par->sezioniEstrusione : par->sezioniRivoluzione, 2);
    Vettore3 step{};
    double sigma = 0;
    if (extrusion) {
        step = {par->vettoreEstrusione.x / (n - 1), par->vettoreEstrusione.y / (n - 1),
                par->vettoreEstrusione.z / (n - 1)};
    } else {
        // The limited angle is written back into the parameters, so it stays changed there after
        // the call.
        par->angolo = std::clamp(double{par->angolo}, 0.0, 2 * M_PI); // a copy: par is packed
        sigma = par->angolo / (n - 1);
    }
    const bool caps =
        par->chiusura == 1 && (extrusion || std::fabs(std::fabs(par->angolo / (2 * M_PI)) - 1) < 1e-6);
    const int64_t vertices = int64_t{u} * n;
    const int64_t quads = int64_t{u - 1} * (n - 1);
    const int64_t faces = quads + (caps ? 2 : 0);
    // Each quad takes 4 bytes of count and 16 of vertex numbers; the two caps take 8 bytes of
    // counts and 8u of numbers. With u = 4, n = 3 and caps: 120 + 288 + 40 = 448 bytes.
    const int64_t bytes = 20 * quads + 24 * vertices + (caps ? 8 * int64_t{u} + 8 : 0);
    // This test comes before SetCounts, so an oversized request leaves the surface's counts and
    // data as they were.
    if (bytes > INT32_MAX) { // a section count no block can hold
        Deallocate(points);
        return;
    }
    SetCounts(s, static_cast<int32_t>(vertices), static_cast<int32_t>(faces), static_cast<int32_t>(bytes));
    if (s.variabile == nullptr) {
        Deallocate(points);
        return;
    }
    auto* v = reinterpret_cast<Vettore3*>(s.variabile);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < u; ++i) {
            const Vettore3& p = points[i];
            // Section j occupies u consecutive vertices from j·u, and the face numbering below
            // relies on this layout.
            Vettore3& q = v[int64_t{j} * u + i];
            if (extrusion) {
                q = {p.x + j * step.x, p.y + j * step.y, p.z + j * step.z};
                continue;
            }
            // The points turn about a world axis through the origin: 1 is z, 2 is y and 3 is x.
            // For axis 2 the angle grows from x towards z. A point on the axis has rho 0 and stays
            // in place, so its copies coincide until SuperficieUnisciVertici merges them. Another
            // code repeats the profile unmoved in each section.
            switch (par->asse) {
            case 1: {
                const double rho = std::hypot(p.x, p.y), t = std::atan2(p.y, p.x) + j * sigma;
                q = {rho * std::cos(t), rho * std::sin(t), p.z};
                break;
            }
            case 2: {
                const double rho = std::hypot(p.x, p.z), t = std::atan2(p.z, p.x) + j * sigma;
                q = {rho * std::cos(t), p.y, rho * std::sin(t)};
                break;
            }
            case 3: {
                const double rho = std::hypot(p.y, p.z), t = std::atan2(p.z, p.y) + j * sigma;
                q = {p.x, rho * std::cos(t), rho * std::sin(t)};
                break;
            }
            default:
                q = p;
            }
        }
    // From here at is the running write offset, shared with put: first all the face counts, then
    // all the vertex numbers, in the same face order.
    int64_t at = 24 * vertices;
    for (int64_t f = 0; f < quads; ++f, at += 4)
        WrI(s.variabile, at, 4);
    if (caps) {
        WrI(s.variabile, at, u);
        WrI(s.variabile, at + 4, u);
        at += 8;
    }
    auto put = [&](int64_t value) {
        WrI(s.variabile, at, static_cast<int32_t>(value));
        at += 4;
    };
    for (int32_t j = 0; j <= n - 2; ++j)
        for (int32_t i = 1; i <= u - 1; ++i) {
            // Each quad joins points i and i + 1 of section j with the same two of the next
            // section. With u = 4 the first quad is 1, 5, 6, 2.
            put(int64_t{j} * u + i);
            put(int64_t{j + 1} * u + i);
            put(int64_t{j + 1} * u + i + 1);
            put(int64_t{j} * u + i + 1);
        }
    if (caps) {
        // The first section is listed backwards and the last forwards: for u = 4 and n = 3, 4 3 2
        // 1 and 9 10 11 12. SuperficieOrientaFacce then settles the final directions against the
        // neighbouring faces.
        for (int32_t i = u; i >= 1; --i)
            put(i);
        for (int32_t i = 1; i <= u; ++i)
            put(int64_t{n - 1} * u + i);
    }
    // The order matters: merging can leave faces with fewer than three nodes, which the next call
    // removes, and orienting finds neighbours by equal vertex numbers, which coincident points
    // share only once merged.
    SuperficieUnisciVertici(s);
    ModificaSupVolDelFN(s);
    SuperficieOrientaFacce(s);
    Deallocate(points);
}

void CostruisciFillSelezione(RecordModulo& module, RecordInput& input, int32_t mode) {
    OggettoEspanso& fill = input.objectBuilt;
    // The ties are reset before the mode and the selection are checked, so the fill loses them
    // even when nothing is added.
    fill.numLegami = 0;
    if ((mode != 0 && mode != 1) || input.selList == nullptr) return;
    for (int32_t i = 0; i < input.selCount; ++i) {
        const ElementoSelezione& entry = input.selList[i];
        if (entry.stato != kSelezioneContorno) continue;
        // Mode 1 records only the object's code in the tie, so the curve is neither fetched nor
        // checked to exist. Mode 0 expands each curve and hands its shape to FillAddObject.
        if (mode == 1) {
            VoceLegame tie{2, 0, entry.codice, 0, 0, 0};
            AccessTie(fill, 0, tie, 12);
            continue;
        }
        OggettoEspanso curve{};
        CreateOggetto(curve);
        // A code the module does not hold is passed over. The working record is terminated either
        // way, since each entry creates its own.
        if (FetchObject(module, entry.codice, curve)) FillAddObject(module, fill, curve);
        TerminateOggetto(curve);
    }
}
