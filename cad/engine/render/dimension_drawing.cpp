#include "cad/engine/render/dimension_drawing.h"

#include <cstring>

#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/curve_drawers.h"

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

// a · b of two matrices stored column by column.
MatriceRotazione Prodotto(const MatriceRotazione& a, const MatriceRotazione& b) {
    MatriceRotazione c{};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double s = 0;
            for (int32_t k = 1; k <= 3; ++k)
                s += ElementoMatrice(a, i, k) * ElementoMatrice(b, k, j);
            ElementoMatrice(c, i, j) = s;
        }
    return c;
}

} // namespace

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
    box.Riferimento(PuntoDelRiferimento(origin, frame, x, y), Prodotto(frame, turn));
    box.Reale(0, width);
    box.Reale(1, height);
    Rettangolo(grc, box.oggetto);
}
