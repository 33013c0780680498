// A working dimension object for the line and mark tests: frame at an origin (turned about z when
// asked), kind, flags, arc radius, its points and its own style, which starts with D = 100 so that
// every percent of D is one world unit, no gaps, no parts and no symbols.
#pragma once

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace dimtest {

struct Dimensione {
    OggettoEspanso o{};
    RecordStileQuota stile{};

    Dimensione(int32_t kind, const std::vector<std::pair<double, double>>& points, double ds = 0,
               const Vettore3& origin = {0, 0, 0}, double angle = 0) {
        CreateOggettoTipo(o, kTipoQuota);
        const double c = std::cos(angle), s = std::sin(angle);
        const MatriceRotazione M{{c, s, 0, -s, c, 0, 0, 0, 1}};
        ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
        std::memcpy(o.fissa + kOffMatrice, &M, sizeof M);
        ScriviRealeFissa(o.fissa, 96, ds);
        ScriviRealeFissa(o.fissa, 104, 1.0);
        o.fissa[120] = static_cast<uint8_t>(kind);
        for (const auto& [x, y] : points) {
            uint8_t header[kDimTestaElementoQuota] = {};
            uint8_t body[kDimCorpoElementoQuota] = {};
            std::memcpy(body, &x, 8);
            std::memcpy(body + 8, &y, 8);
            int32_t position = 0;
            AccessElemQU(o, position, header, body, 12);
        }
        InitStileQuota(stile);
        stile.dm = 100;
        stile.MD = 0;
        stile.L1 = stile.L2 = stile.L3 = stile.L4 = stile.L5 = 0;
        stile.L7 = 0;
        for (GruppoLineeQuota& g : stile.SG) {
            g = GruppoLineeQuota{};
        }
        for (SimboloQuota& m : stile.MK) {
            m = SimboloQuota{};
            m.TY = 2;
        }
    }
    ~Dimensione() { TerminateOggetto(o); }
    Dimensione(const Dimensione&) = delete;
    Dimensione& operator=(const Dimensione&) = delete;

    void Rovescia() { o.fissa[121] |= 2; }
    // Writes the style into the object's own-style slot; call before drawing.
    OggettoEspanso& Pronta() {
        std::memcpy(o.fissa + 128, &stile, sizeof stile);
        return o;
    }
};

} // namespace dimtest
