// Dimension objects for the tests of dimension drawing and texts: a working dimension of one
// kind with its own style, points with their text shifts and replacing texts, on the free-standing
// canvas of render_fixture.h (one world unit per pixel).
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/dimension_extents.h"

namespace dimtest {

inline constexpr int32_t kSlotStile = 128;
inline constexpr int32_t kOffModo = 121;
inline constexpr int32_t kAccessoAggiungiQU = 12;

// A style of size D = 10 world units with a Liberation Sans text style 10 units high, every text
// part off, lengths in metres with two decimals, angles in radians with four.
inline RecordStileQuota StileProva() {
    RecordStileQuota s;
    InitStileQuota(s);
    s.dm = 10;
    s.MD = 0;
    s.T1 = 0;
    s.T2 = 0;
    s.T3 = 1;
    s.T4 = 11;
    s.T6 = s.T7 = 0;
    s.L5 = 50;
    InitStileTesto(s.ST);
    s.ST.hc = 10;
    s.ST.MD = 2;
    s.ST.TY = 1 << 2; // filled glyphs
    const std::u16string font = u"Liberation Sans";
    std::memset(s.ST.NF, 0, sizeof s.ST.NF);
    std::memcpy(s.ST.NF, font.data(), 2 * font.size());
    s.ST.NN = static_cast<int8_t>(font.size());
    s.UL.ms = 1;
    s.UL.FM = 1;
    s.UL.ND = 2;
    s.UL.MD = 0;
    s.UA.ms = 1;
    s.UA.CU = 1;
    s.UA.ND = 4;
    s.UA.MD = 0;
    return s;
}

inline void Testo(char16_t* slot, uint8_t& count, const std::u16string& text) {
    std::memcpy(slot, text.data(), 2 * text.size());
    count = static_cast<uint8_t>(text.size());
}

struct QuotaProva {
    QuotaProva(int32_t kind, double ds, const RecordStileQuota& style = StileProva(),
               const Vettore3& origin = {0, 0, 0}, double angle = 0) {
        CreateOggettoTipo(o, kTipoQuota);
        MatriceRotazione frame;
        MatRotazLA(frame, angle, 1);
        std::memcpy(o.fissa + kOffOrigine, &origin, sizeof origin);
        std::memcpy(o.fissa + kOffMatrice, &frame, sizeof frame);
        const double ms = 1.0;
        std::memcpy(o.fissa + kOffQuotaDistanza, &ds, 8);
        std::memcpy(o.fissa + kOffQuotaScalaStile, &ms, 8);
        o.fissa[kOffQuotaTipo] = static_cast<uint8_t>(kind);
        SetStyle(style);
    }
    ~QuotaProva() { TerminateOggetto(o); }
    QuotaProva(const QuotaProva&) = delete;
    QuotaProva& operator=(const QuotaProva&) = delete;

    QuotaProva& Punto(double xp, double yp, const std::u16string& tx = u"", double xt = 0, double yt = 0,
                      double at = 0) {
        uint8_t header[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        const double v[5] = {xp, yp, xt, yt, at};
        std::memcpy(body, v, sizeof v);
        std::memcpy(body + 40, tx.data(), 2 * tx.size());
        header[9] = static_cast<uint8_t>(tx.size());
        int32_t pos = 0;
        AccessElemQU(o, pos, header, body, kAccessoAggiungiQU);
        return *this;
    }
    RecordStileQuota Style() const {
        RecordStileQuota s;
        std::memcpy(&s, o.fissa + kSlotStile, sizeof s);
        return s;
    }
    void SetStyle(const RecordStileQuota& s) { std::memcpy(o.fissa + kSlotStile, &s, sizeof s); }
    void Rovescia() { o.fissa[kOffModo] |= 2; }

    OggettoEspanso o{};
};

} // namespace dimtest
