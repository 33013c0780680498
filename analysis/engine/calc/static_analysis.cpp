/*
 * Computes the resistance domain of a section and loads the components that this and the shear
 * verification work on. CalcoloDominiSLU fills a section record with design values and mesh,
 * stores the temperatures of bars and tendons, moves the section to the centroid of its base, runs
 * DomiSLU and moves the result packets back to the input axes. The shift is kept in the document
 * as xBar and yBar, so the way back uses the same numbers. A failed load or calculation ends the
 * run before any result is moved.
 */
#include "analysis/engine/calc/static_analysis.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/design_values.h"
#include "analysis/engine/calc/domain_surface.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/point_temperature.h"
#include "analysis/engine/calc/resistance_domains.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBoxMesh = 6101;
constexpr int32_t kBoxBarTemperatures = 6102;
constexpr int32_t kBoxTendonTemperatures = 6103;
constexpr int32_t kBoxDomain = 6003;
constexpr int32_t kBoxLevelCurves = 6004;
constexpr int32_t kBoxPoles = 6006;

constexpr int32_t kTypeNMx = 4;
constexpr int32_t kTypeNMy = 5;
constexpr int32_t kType3D = 7;

// Packet code ← the temperature at each of count points (x, y at the start of groups of stride
// doubles) of the mesh.
void PointTemperatures(const SezioneSLU& rec, const unsigned char* points, int32_t count, int32_t stride,
                       double* out) {
    for (int32_t k = 0; k < count; ++k) {
        double xy[2];
        // The byte distance is k * stride * 8: the third tendon, with stride 5, starts at 80.
        // Copying makes no demand on the alignment of the record.
        std::memcpy(xy, points + size_t(k) * size_t(stride) * sizeof(double), sizeof xy);
        GetTempPunto(rec.Mesh, rec.NumMesh, xy[0], xy[1], out[k]);
    }
}

void RecordTemperatures(const SezioneSLU& rec) {
    // Both bar groups share one packet, the second after the first: with 4 and 6 bars the second
    // group fills places 4 to 9.
    const int32_t bars = rec.Arm[0].element.barCount + rec.Arm[1].element.barCount;
    double* barTemps = reinterpret_cast<double*>(NewBoxPacket(8 * bars, bars, kBoxBarTemperatures, 0));
    int32_t at = 0;
    for (const SezArmRecord& arm : rec.Arm) {
        const auto* points = reinterpret_cast<const unsigned char*>(&arm) + offsetof(SezArmRecord, element) +
                             offsetof(SezArmElement, bars);
        PointTemperatures(rec, points, arm.element.barCount, 3, barTemps + at);
        at += arm.element.barCount;
    }
    const SezCavRecord& cav = rec.Cav[0];
    const int32_t tendons = cav.element.tendonCount;
    double* tendonTemps =
        reinterpret_cast<double*>(NewBoxPacket(8 * tendons, tendons, kBoxTendonTemperatures, 0));
    const auto* points = reinterpret_cast<const unsigned char*>(&cav) + offsetof(SezCavRecord, element) +
                         offsetof(SezCavElement, tendons);
    PointTemperatures(rec, points, tendons, 5, tendonTemps);
}

// The centroid of the base section's polygon; (0, 0) when its area is 0.
void BaseCentroid(const SezioneSLU& rec, double& xBar, double& yBar) {
    const SezGeoElement& base = rec.Geo[0].element;
    std::vector<double> vertices(size_t(2 * base.vertexCount));
    const auto* points = reinterpret_cast<const unsigned char*>(&rec.Geo[0]) +
                         offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, vertices);
    if (!vertices.empty()) std::memcpy(vertices.data(), points, vertices.size() * sizeof(double));
    double area = 0.0, sx = 0.0, sy = 0.0, ixx = 0.0, ixy = 0.0, iyy = 0.0;
    CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, vertices.data(), base.vertexCount);
    xBar = area != 0.0 ? sx / area : 0.0;
    yBar = area != 0.0 ? sy / area : 0.0;
}

// The domain packets from the centroid axes back to the input axes. Rows that mark a level without
// a point stay as they are.
void MoveResultsToInputAxes(int32_t type, double xBar, double yBar) {
    int32_t size = 0, count = 0, flag = 0;
    if (type == kTypeNMx || type == kTypeNMy) {
        auto* rows = reinterpret_cast<PuntoDominio*>(GetBoxPacket(size, count, kBoxDomain, flag));
        // The section was shifted with (xBar, yBar), so the negated pair reverses it.
        if (rows) TraslaPuntiDominio(rows, count, -xBar, -yBar);
        return;
    }
    auto* rows = reinterpret_cast<PuntoDominio*>(GetBoxPacket(size, count, kBoxLevelCurves, flag));
    // Rows per level come from the packet's size: bytes for 108 points over 3 levels give 36. The
    // test keeps an empty packet from dividing by zero.
    const int32_t perLevel = size > 0 && count > 0 ? size / (count * int32_t(sizeof(PuntoDominio))) : 0;
    if (rows) TraslaPuntiDominio(rows, count * perLevel, -xBar, -yBar);
    if (type != kType3D) return;
    auto* poles = reinterpret_cast<double*>(GetBoxPacket(size, count, kBoxPoles, flag));
    if (!poles) return;
    for (int32_t p = 0; p < 2; ++p) {
        double* pole = poles + 3 * p;
        // The value changes by the shift times pole[0], which stays as it is: (-1000, 50, 0) with
        // xBar = 0.2 and yBar = 0 becomes (-1000, -150, 0).
        pole[1] = pole[1] + xBar * pole[0];
        pole[2] = pole[2] + yBar * pole[0];
    }
}

} // namespace

void LoadComponentsSLU(SezioneSLU& rec, const int32_t& type, int32_t& err) {
    err = 0;
    // Each routine reports into its own local, so a later success cannot clear an earlier failure.
    // Loading goes on after a failure, and err tells the caller at the end.
    auto design = [&err](void (*routine)(void*, int32_t&), void* block) {
        int32_t failed = 0;
        routine(block, failed);
        if (failed != 0) err = 1;
    };
    // Type 4 clears the third initial strain value and type 5 the second; other types, such as the
    // 0 passed by the shear verification, change nothing.
    auto keepOwnPlane = [type](double* plane) {
        if (type == kTypeNMx) plane[2] = 0.0;
        if (type == kTypeNMy) plane[1] = 0.0;
    };
    double plane[3];
    for (int32_t c = 1; c <= kSezGeoCount; ++c) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(c, code);
        SezGeoRecord& geo = rec.Geo[c - 1];
        LoadSezGeo(geo, code, present);
        // An absent component is not an error: it is passed over without design values. Materials
        // of a kind other than 1 and 2 get none here either.
        if (present == 0) continue;
        if (geo.materialKind == 1) design(&GetMatClsSLU, PropertyBlock(geo));
        if (geo.materialKind == 2) design(&GetMatAccSLU, PropertyBlock(geo));
        std::memcpy(plane, geo.initialStrain, sizeof plane);
        keepOwnPlane(plane);
        std::memcpy(geo.initialStrain, plane, sizeof plane);
    }
    for (int32_t g = 1; g <= kSezArmCount; ++g) {
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        SezArmRecord& arm = rec.Arm[g - 1];
        LoadSezArm(arm, code, present);
        if (present == 0) continue;
        design(&GetMatArmSLU, PropertyBlock(arm));
        std::memcpy(plane, arm.initialStrain, sizeof plane);
        keepOwnPlane(plane);
        std::memcpy(arm.initialStrain, plane, sizeof plane);
    }
    int32_t code = 0, present = 0;
    GetCodeGCAV(1, code);
    LoadSezCav(rec.Cav[0], code, present);
    if (present != 0) design(&GetMatCavSLU, PropertyBlock(rec.Cav[0]));
}

void CalcoloDominiSLU(int32_t& err) {
    err = 0;
    RecordDOC& doc = DOC();
    const int32_t type = doc.domainType;
    // About 120 KB: kept off the stack.
    const auto rec = std::make_unique<SezioneSLU>();
    AllocWorkSLU(*rec);
    LoadComponentsSLU(*rec, type, err);
    if (err != 0) {
        FreeWorkSLU(*rec);
        return;
    }

    int32_t size = 0, count = 0, flag = 0;
    const uint8_t* mesh = GetBoxPacket(size, count, kBoxMesh, flag);
    if (mesh && size > 0) std::memcpy(static_cast<void*>(rec->Mesh), mesh, size_t(size));
    rec->NumMesh = count;
    // Must come before the shift below, while the points and the mesh are still in the axes they
    // were loaded in.
    RecordTemperatures(*rec);

    BaseCentroid(*rec, doc.xBar, doc.yBar);
    RotoTraslaSezioneSLU(*rec, doc.xBar, doc.yBar, 0.0);
    DomiSLU(*rec, err);
    if (err != 0) {
        FreeWorkSLU(*rec);
        return;
    }
    MoveResultsToInputAxes(type, doc.xBar, doc.yBar);
    // Runs on packets already moved to the input axes, so the step above has to come first.
    if (type == kType3D) Dominio3D();
    NewBoxPacket(0, 0, kBoxBarTemperatures, 0);
    NewBoxPacket(0, 0, kBoxTendonTemperatures, 0);
    FreeWorkSLU(*rec);
}
