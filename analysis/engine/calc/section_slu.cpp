/*
 * Carries a section and its domain points from one set of axes to another while keeping the
 * physical state they describe. ChangeAxes is the common step: component points, strain gradients,
 * mesh centroids and moments all pass through it, with sine and cosine taken once per call. A
 * working record must get its mesh block from AllocWorkSLU before CopiaSezioneSLU fills it, and
 * FreeWorkSLU ends its use. To follow RotoTraslaSezioneSLU, domain rows are translated first and
 * then rotated, because the section's origin moves before its axes turn.
 */
#include "analysis/engine/calc/section_slu.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/file_primitives.h"

namespace {

constexpr int32_t kBoxMesh = 6101;

// The change of axes of one point, with the sine and cosine of the angle taken once by the caller.
void ChangeAxes(double& x, double& y, double x0, double y0, double c, double s) {
    // Both differences are taken before x is overwritten, since y needs the old x too. With the
    // origin unmoved and a quarter turn (c = 0, s = 1), point (1, 0) becomes (0, -1).
    const double dx = x - x0;
    const double dy = y - y0;
    x = c * dx + s * dy;
    y = -s * dx + c * dy;
}

// The component records are packed, so their doubles may sit at any address: they are read and
// written through byte copies.
void ChangeAxesAt(unsigned char* point, double x0, double y0, double c, double s) {
    double xy[2];
    std::memcpy(xy, point, sizeof xy);
    ChangeAxes(xy[0], xy[1], x0, y0, c, s);
    std::memcpy(point, xy, sizeof xy);
}

// The points of a component and its imposed strain plane, which follows them: ez to the new
// origin, the gradient (cx, cy) turned as a vector. A component without points keeps its plane.
void MoveComponent(unsigned char* points, int32_t count, int32_t stride, unsigned char* plane, double x0,
                   double y0, double c, double s) {
    if (count == 0) return;
    for (int32_t k = 0; k < count; ++k)
        ChangeAxesAt(points + size_t(k) * size_t(stride) * sizeof(double), x0, y0, c, s);
    double ez_cx_cy[3];
    std::memcpy(ez_cx_cy, plane, sizeof ez_cx_cy);
    // The strain at the new origin needs the gradient in the old axes, so this precedes the turn.
    // With ez = 0.001, cx = 0.002 and x0 = 0.5, ez becomes 0.002, and the strain at each material
    // point is unchanged.
    ez_cx_cy[0] = ez_cx_cy[0] + ez_cx_cy[1] * x0 + ez_cx_cy[2] * y0;
    ChangeAxes(ez_cx_cy[1], ez_cx_cy[2], 0.0, 0.0, c, s);
    std::memcpy(plane, ez_cx_cy, sizeof ez_cx_cy);
}

template <typename Record> unsigned char* At(Record& record, size_t offset) {
    return reinterpret_cast<unsigned char*>(&record) + offset;
}

} // namespace

void AllocWorkSLU(SezioneSLU& rec) {
    int32_t size = 0, count = 0, present = 0;
    GetBoxPacket(size, count, kBoxMesh, present);
    void* block = nullptr;
    // The pointer in rec is overwritten afterwards, so a block it already owns must be freed
    // before this call.
    Allocate(block, size);
    rec.Mesh = static_cast<ElementoMesh*>(block);
    rec.NumMesh = count;
}

void FreeWorkSLU(SezioneSLU& rec) {
    void* block = rec.Mesh;
    Deallocate(block);
    rec.Mesh = nullptr;
    rec.NumMesh = 0;
}

void CopiaSezioneSLU(SezioneSLU& dest, const SezioneSLU& src) {
    // The raw copy below also overwrites the pointer. Without this saved value both records would
    // own src's block and dest's would be lost. The block must already have room for src.NumMesh
    // elements.
    ElementoMesh* own = dest.Mesh;
    std::memcpy(static_cast<void*>(&dest), &src, sizeof(SezioneSLU));
    dest.Mesh = own;
    if (src.NumMesh > 0)
        std::memcpy(static_cast<void*>(dest.Mesh), src.Mesh, sizeof(ElementoMesh) * size_t(src.NumMesh));
}

void RotoTraslaPunti(const double& x0, const double& y0, const double& angle, double* points,
                     const int32_t& count, const int32_t& stride) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int32_t k = 0; k < count; ++k)
        ChangeAxes(points[k * stride], points[k * stride + 1], x0, y0, c, s);
}

void RotoTraslaSezioneSLU(SezioneSLU& rec, const double& x0, const double& y0, const double& angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (SezGeoRecord& geo : rec.Geo)
        MoveComponent(At(geo, offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, vertices)),
                      geo.element.vertexCount, 2, At(geo, offsetof(SezGeoRecord, initialStrain)), x0, y0, c,
                      s);
    for (SezArmRecord& arm : rec.Arm)
        MoveComponent(At(arm, offsetof(SezArmRecord, element) + offsetof(SezArmElement, bars)),
                      arm.element.barCount, 3, At(arm, offsetof(SezArmRecord, initialStrain)), x0, y0, c, s);
    for (SezCavRecord& cav : rec.Cav)
        MoveComponent(At(cav, offsetof(SezCavRecord, element) + offsetof(SezCavElement, tendons)),
                      cav.element.tendonCount, 5, At(cav, offsetof(SezCavRecord, initialStrain)), x0, y0, c,
                      s);
    // Only the centroid moves, as two consecutive doubles starting at xg; areas and temperatures
    // do not depend on the axes.
    for (int32_t k = 0; k < rec.NumMesh; ++k)
        ChangeAxesAt(At(rec.Mesh[k], offsetof(ElementoMesh, xg)), x0, y0, c, s);
}

void TraslaPuntiDominio(PuntoDominio* rows, const int32_t& count, const double& dx, const double& dy) {
    for (int32_t k = 0; k < count; ++k) {
        PuntoDominio& row = rows[k];
        if (IsDomainPointMissing(row)) continue;
        // Follows from Σ σ·(x - dx)·A: with N = 1000, Mx = 500 and dx = 0.2, the new Mx is 300. Kx
        // and Ky do not change under a translation.
        row.Mx = row.Mx - dx * row.N;
        row.My = row.My - dy * row.N;
        row.E0 = row.E0 + row.Kx * dx + row.Ky * dy;
    }
}

void RuotaPuntiDominio(PuntoDominio* rows, const int32_t& count, const double& angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int32_t k = 0; k < count; ++k) {
        // N and E0 belong to the origin, which stays put, so only the two vectors turn.
        ChangeAxes(rows[k].Mx, rows[k].My, 0.0, 0.0, c, s);
        ChangeAxes(rows[k].Kx, rows[k].Ky, 0.0, 0.0, c, s);
    }
}
