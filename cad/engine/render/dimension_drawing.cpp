#include "cad/engine/render/dimension_drawing.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_lines.h"
#include "cad/engine/render/dimension_marks.h"
#include "cad/engine/render/dimension_texts.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi.h"

namespace {

// Geometric fields of the temporary objects: a line's end vector, an arc's radius, start and
// sweep, a rectangle's width and height all begin right after the placement frame.
constexpr int32_t kOffGeometria = kDimRiferimento;
// Room for the fixed part of the largest of the three temporary objects.
constexpr int32_t kDimFissaTemporanea = 256;

// A temporary object of a curve type over a zeroed fixed part on the stack; the drawers of
// curves read only its frame and geometry.
struct OggettoTemporaneo {
    explicit OggettoTemporaneo(int32_t tipo) {
        std::memset(&oggetto, 0, sizeof oggetto);
        oggetto.tipo = tipo;
        oggetto.fissa = fissa;
        oggetto.dimFissa = LayoutTipoOggetto(tipo)->dimFissa;
    }
    void Riferimento(const Vettore3& origin, const MatriceRotazione& matrix) {
        std::memcpy(fissa + kOffOrigine, &origin, sizeof origin);
        std::memcpy(fissa + kOffMatrice, &matrix, sizeof matrix);
    }
    void Reale(int32_t k, double v) { std::memcpy(fissa + kOffGeometria + 8 * k, &v, sizeof v); }

    alignas(8) uint8_t fissa[kDimFissaTemporanea] = {};
    OggettoEspanso oggetto;
};

// origin + matrix (x, y, 0).
Vettore3 PuntoDelRiferimento(const Vettore3& origin, const MatriceRotazione& m, double x, double y) {
    return {origin.x + m.m[0] * x + m.m[3] * y, origin.y + m.m[1] * x + m.m[4] * y,
            origin.z + m.m[2] * x + m.m[5] * y};
}

// The text boxes cut out of the repaint box, in device units. Returns 0 when the region may not
// be used: a fatal error was reported (the dimension is then left undrawn, ok false), or no box
// was cut out, or nothing is left.
HRGN RegioneTaglio(uint8_t* grc, const uint8_t* fissa, const BoxQuota* boxes, int32_t n, bool& ok) {
    ok = true;
    const auto repaint = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxRidisegno);
    POINT pixels[4];
    TrasPuntiDevice(grc, repaint.angolo, pixels, 4);
    HRGN region = CreatePolygonRgn(pixels, 4, ALTERNATE);
    if (!region) {
        CADFatalError("Quota_1");
        ok = false;
        return 0;
    }
    SetTrasfGRC(grc, grc::Get<Vettore3>(fissa, kOffOrigine), grc::Get<MatriceRotazione>(fissa, kOffMatrice));
    // Room for a quadrilateral clipped by a four-sided box, and its device points.
    constexpr int32_t kCapienza = 16;
    int32_t size = kCapienza * static_cast<int32_t>(sizeof(Vettore3));
    Vettore3* block = nullptr;
    Allocate(block, size);
    int32_t last = -1; // kind of the region after the last subtraction; -1 when none was made
    for (int32_t c = 0; c < n && ok && block; ++c) {
        const BoxQuota& box = boxes[c];
        if (box.usato != 1) continue;
        const double ca = std::cos(box.angolo), sa = std::sin(box.angolo);
        const double w = box.larghezza, h = box.altezza;
        block[0] = {box.x, box.y, 0};
        block[1] = {box.x + w * ca, box.y + w * sa, 0};
        block[2] = {block[1].x - h * sa, block[1].y + h * ca, 0};
        block[3] = {box.x - h * sa, box.y + h * ca, 0};
        TrasPuntiGRC(grc, block, 4);
        TrasPW(grc, block, 4);
        int32_t m = 4;
        ClipPoligonoBox(repaint, block, size, m);
        if (m < 3 || !block) continue;
        std::vector<POINT> points(static_cast<size_t>(m));
        TrasPuntiDevice(grc, block, points.data(), m);
        HRGN text = CreatePolygonRgn(points.data(), m, ALTERNATE);
        if (!text) {
            CADFatalError("Quota_2");
            ok = false;
            break;
        }
        last = CombineRgn(region, region, text, RGN_DIFF);
        DeleteObject(text);
        if (last == RGN_ERROR) {
            CADFatalError("Quota_3");
            ok = false;
        }
    }
    if (block) Deallocate(block);
    if (!ok || last == -1 || last == NULLREGION) {
        DeleteObject(region);
        return 0;
    }
    return region;
}

} // namespace

void Quota(uint8_t* grc, OggettoEspanso& quota) {
    // Every part of the drawing reads the whole fixed part of a dimension.
    if (quota.tipo != kTipoQuota || !quota.fissa || quota.dimFissa < LayoutTipoOggetto(kTipoQuota)->dimFissa) {
        ReportDatoInutilizzabile("Quota");
        return;
    }
    const int32_t n = NumeroElementiQuota(quota);
    std::vector<BoxQuota> boxes(static_cast<size_t>(n));
    QuotaBox(grc, quota, boxes.data());
    if (grc::Stopped(grc)) return;

    int32_t saved = 0;
    bool stateSaved = false;
    {
        RecordStileQuota style;
        std::memcpy(&style, quota.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota], sizeof style);
        if ((style.T2 & 1) != 0) {
            bool ok = true;
            const HRGN region = RegioneTaglio(grc, quota.fissa, boxes.data(), n, ok);
            if (!ok) return;
            if (region) {
                saved = SaveDCGRC(grc);
                stateSaved = true;
                SelectClipRgnGRC(grc, region);
                DeleteObject(region);
            }
        }
    }
    QuotaLineeEstensione(grc, quota);
    QuotaLineeQuota(grc, quota);
    QuotaMarks(grc, quota);
    if (stateSaved) RestoreDCGRC(grc, saved);
    QuotaTesti(grc, quota, boxes.data());
}

void QuotaLinea(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x1, double y1,
                double x2, double y2) {
    OggettoTemporaneo line(kTipoRetta);
    line.Riferimento(PuntoDelRiferimento(origin, frame, x1, y1), frame);
    line.Reale(0, x2 - x1);
    line.Reale(1, y2 - y1);
    line.Reale(2, 0.0);
    Retta(grc, line.oggetto);
}

void QuotaArco(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double radius, double start,
               double sweep) {
    OggettoTemporaneo arc(kTipoArcoCerchio);
    arc.Riferimento(origin, frame);
    arc.Reale(0, radius);
    arc.Reale(1, start);
    arc.Reale(2, sweep);
    ArcoCerchio(grc, arc.oggetto);
}

void QuotaRiquadro(uint8_t* grc, const Vettore3& origin, const MatriceRotazione& frame, double x, double y,
                   double angle, double width, double height) {
    MatriceRotazione turn;
    MatRotazLA(turn, angle, 1);
    OggettoTemporaneo box(kTipoRettangolo);
    box.Riferimento(PuntoDelRiferimento(origin, frame, x, y), ProdottoMatrici(frame, turn));
    box.Reale(0, width);
    box.Reale(1, height);
    Rettangolo(grc, box.oggetto);
}
