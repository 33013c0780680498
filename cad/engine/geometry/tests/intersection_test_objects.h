// Curve objects of every kind, with an identity frame unless told, for the nearest-point, snap
// and intersection tests.
#pragma once

#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"

namespace geotest {

// A working object that frees itself.
struct Curva {
    OggettoEspanso o{};
    explicit Curva(int32_t tipo, const Vettore3& origine = {0, 0, 0}) {
        CreateOggettoTipo(o, tipo);
        MatriceRotazione I{};
        MatRotazN(I, 1);
        ScriviVettoreFissa(o.fissa, 0, origine);
        std::memcpy(o.fissa + 24, &I, sizeof I);
        // A dimension is linear unless told: one of no kind is no object a module may hold.
        if (tipo == kTipoQuota) o.fissa[120] = 10;
    }
    ~Curva() { TerminateOggetto(o); }
    Curva(const Curva&) = delete;
    Curva& operator=(const Curva&) = delete;
    void Matrice(const MatriceRotazione& M) { std::memcpy(o.fissa + 24, &M, sizeof M); }
    void Reale(int32_t offset, double v) { ScriviRealeFissa(o.fissa, offset, v); }
    void Vettore(int32_t offset, const Vettore3& v) { ScriviVettoreFissa(o.fissa, offset, v); }
};

// Line from P along V.
inline void Retta(Curva& c, const Vettore3& V) {
    c.Vettore(96, V);
}
// Circle arc: radius, start, sweep.
inline void Arco(Curva& c, double r, double inizio, double ampiezza) {
    c.Reale(96, r);
    c.Reale(104, inizio);
    c.Reale(112, ampiezza);
}
// Ellipse arc: semi-axes, start and sweep as polar angles.
inline void ArcoEllisse(Curva& c, double a, double b, double inizio, double ampiezza) {
    c.Reale(96, a);
    c.Reale(104, b);
    c.Reale(112, inizio);
    c.Reale(120, ampiezza);
}

struct Elemento {
    int32_t tipo;
    std::vector<double> corpo;
};

// A polyline with an identity frame: all element headers, then all bodies.
struct Polilinea {
    OggettoEspanso o{};
    explicit Polilinea(const std::vector<Elemento>& elementi, const Vettore3& origine = {0, 0, 0}) {
        CreateOggettoTipo(o, kTipoPolilinea);
        MatriceRotazione I{};
        MatRotazN(I, 1);
        ScriviVettoreFissa(o.fissa, 0, origine);
        std::memcpy(o.fissa + 24, &I, sizeof I);
        const int32_t n = static_cast<int32_t>(elementi.size());
        int32_t size = 8 * n;
        for (const Elemento& e : elementi)
            size += static_cast<int32_t>(8 * e.corpo.size());
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffPolilineaNumElementi, &n, 4);
        std::memcpy(o.fissa + kOffPolilineaDimVariabile, &size, 4);
        int32_t body = 8 * n;
        for (int32_t i = 0; i < n; ++i) {
            const TestaElementoPL testa{elementi[i].tipo, static_cast<int32_t>(8 * elementi[i].corpo.size())};
            std::memcpy(o.variabile + 8 * i, &testa, 8);
            std::memcpy(o.variabile + body, elementi[i].corpo.data(), static_cast<size_t>(testa.lunghezza));
            body += testa.lunghezza;
        }
    }
    ~Polilinea() { TerminateOggetto(o); }
    Polilinea(const Polilinea&) = delete;
    Polilinea& operator=(const Polilinea&) = delete;
};

} // namespace geotest
