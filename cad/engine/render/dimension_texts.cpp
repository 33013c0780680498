#include "cad/engine/render/dimension_texts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/number_text.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_parts.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/text_drawing.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/text_layout.h"

namespace {

using grc::Int;
using grc::Real;
using grc::SetInt;
using grc::SetReal;

constexpr double kPi = std::numbers::pi;
// Degrees in a radian.
constexpr double kGradiRadiante = 57.29577951308232;

using quota_parti::kColoriOggetto;
using quota_parti::kPassoBase;
using quota_parti::kRovesciata;
// Under this interruption and filter mode a command draws only the element being placed.
constexpr int32_t kInterruzioneInserimento = 3;
constexpr int32_t kFiltroUltimo = 2;
// The rounding step is used above this size, and while the quotient stays a 32-bit integer.
constexpr double kPassoMinimo = 1e-100;
constexpr double kQuozienteMassimo = 2147483647.0;

// Angular unit codes: plain numbers and degrees-minutes-seconds.
constexpr int32_t kUnitaAngoloUltimaSemplice = 3;
constexpr int32_t kUnitaGradiPrimiSecondi = 4;

// An element's fields in its 168-byte body: the point, the text shift and turn, the replacing
// text; the header's byte 9 counts the text's characters.
constexpr int32_t kOffXp = 0, kOffYp = 8, kOffXt = 16, kOffYt = 24, kOffAt = 32, kOffTX = 40;
constexpr int32_t kOffCaratteriTX = 9;

struct Elemento {
    double xp, yp, xt, yt, at;
    const char16_t* tx;
    int32_t caratteri;
};

double Leggi(const uint8_t* at) {
    double v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

int32_t SlotStile() {
    return LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota];
}

// A working copy of the dimension's own style (already scaled to the view by the caller).
RecordStileQuota StileDi(const uint8_t* fissa) {
    RecordStileQuota style;
    std::memcpy(&style, fissa + SlotStile(), sizeof style);
    return style;
}

// Characters of the style at a byte offset of its record (they stay in the object).
const char16_t* TestoStile(const uint8_t* fissa, size_t offset) {
    return reinterpret_cast<const char16_t*>(fissa + SlotStile() + offset);
}

int32_t Tipo(const uint8_t* fissa) {
    return static_cast<int8_t>(fissa[kOffQuotaTipo]);
}

bool Rovesciata(const uint8_t* fissa) {
    return (fissa[LayoutTipoOggetto(kTipoQuota)->modo] & kRovesciata) != 0;
}

bool Polare(int32_t kind) {
    return kind == kQuotaAngolare || kind == kQuotaAngolareBase;
}

// A dimension whose fixed part holds every field read here.
bool QuotaLeggibile(const OggettoEspanso& quota) {
    return quota.tipo == kTipoQuota && quota.fissa && quota.dimFissa >= LayoutTipoOggetto(kTipoQuota)->dimFissa;
}

// Element c (1-based) of a list NumeroElementiQuota has found sound: every body is 168 bytes.
Elemento LeggiElemento(const OggettoEspanso& quota, int32_t n, int32_t c) {
    const uint8_t* header = quota.variabile + int64_t{kDimTestaElementoQuota} * (c - 1);
    const uint8_t* body =
        quota.variabile + int64_t{kDimTestaElementoQuota} * n + int64_t{kDimCorpoElementoQuota} * (c - 1);
    Elemento e{};
    e.xp = Leggi(body + kOffXp);
    e.yp = Leggi(body + kOffYp);
    e.xt = Leggi(body + kOffXt);
    e.yt = Leggi(body + kOffYt);
    e.at = Leggi(body + kOffAt);
    e.tx = reinterpret_cast<const char16_t*>(body + kOffTX);
    e.caratteri = std::min<int32_t>(header[kOffCaratteriTX], kMaxCaratteriElementoQuota);
    return e;
}

// The sweep of span c of an angular chain, or the angle of a point of the angular baseline kind:
// reduced to one turn, positive for an end angle of 0 or more, negative below.
double Spazzata(double sweep, double end) {
    return NormalizzaAngoloSegno(sweep, end >= 0 ? 0 : 1);
}

bool PassaFiltro(uint8_t* grc, int32_t c, int32_t n) {
    int32_t draw = 1;
    FiltroElemento(grc, c, n, draw);
    return draw != 0;
}

// The tens digit of T4 (where along the span: start, centre, end) and its units digit (which
// point of the box lies on the anchor), each kept to its range.
int32_t PosizioneLungo(const RecordStileQuota& s) {
    return std::clamp(s.T4 / 10, 0, 2);
}
int32_t PuntoAncora(const RecordStileQuota& s) {
    return std::clamp(s.T4 % 10, 1, 9);
}

// First pass: anchor, direction and value of element c. Returns false when the element has no
// text.
bool Ancora(const RecordStileQuota& s, const uint8_t* fissa, const Elemento* e, int32_t c, int32_t n,
            BoxQuota& box) {
    const int32_t kind = Tipo(fissa);
    const bool reversed = Rovesciata(fissa);
    const double D = s.dm;
    const double t = PosizioneLungo(s);
    const double ds = RealeFissa(fissa, kOffQuotaDistanza);
    const double piatto = reversed ? -kPi : 0.0;
    const Elemento& p = e[c - 1];
    double value = 0;
    switch (kind) {
    case kQuotaLineare: {
        if (c < 2) return false;
        const double d = p.xp - e[c - 2].xp;
        box.x = e[c - 2].xp + t * 0.5 * d;
        box.y = 0;
        box.angolo = piatto;
        value = std::abs(d);
        break;
    }
    case kQuotaAngolare: {
        if (c < 2) return false;
        const double w = Spazzata(p.yp - e[c - 2].yp, p.yp);
        const double m = e[c - 2].yp + t * 0.5 * w;
        box.x = ds * std::cos(m);
        box.y = ds * std::sin(m);
        box.angolo = m - kPi / 2;
        value = std::abs(w);
        break;
    }
    case kQuotaCoordinata: {
        // The extension line of the point: the last one also when it is the only one.
        const int32_t k = c == n ? 3 : (c == 1 ? 1 : 2);
        const GruppoLineeQuota& g = s.SG[k - 1];
        double y = 0;
        if (t == 0) {
            y = -g.L2 * D / 100;
            if (reversed) y = -y;
        } else if (t == 2) {
            if ((g.ME & 4) != 0) {
                y = p.yp;
            } else {
                y = g.L3 * D / 100;
                if (reversed) y = -y;
            }
        }
        box.x = p.xp;
        box.y = y;
        box.angolo = piatto;
        value = p.xp;
        break;
    }
    case kQuotaRaggio:
    case kQuotaDiametro:
        if (c != 2) return false;
        box.x = p.xp;
        box.y = p.yp;
        box.angolo = std::atan2(p.yp, p.xp - e[0].xp) + piatto;
        value = kind == kQuotaRaggio ? std::abs(ds) : std::abs(2 * ds);
        break;
    case kQuotaDirettrice:
        if (c < n) return false;
        box.x = p.xp;
        box.y = p.yp;
        box.angolo = piatto;
        value = 0;
        break;
    case kQuotaLineareBase: {
        double y = (c - 1) * static_cast<int8_t>(s.L5) * D * kPassoBase;
        if (reversed) y = -y;
        box.x = t * 0.5 * p.xp;
        box.y = y;
        box.angolo = piatto;
        value = std::abs(p.xp);
        break;
    }
    case kQuotaAngolareBase: {
        const double R = ds + (c - 1) * static_cast<int8_t>(s.L5) * D * kPassoBase;
        const double w = Spazzata(p.yp, p.yp);
        const double m = t * 0.5 * w;
        box.x = R * std::cos(m);
        box.y = R * std::sin(m);
        box.angolo = m - kPi / 2;
        value = std::abs(w);
        break;
    }
    default:
        return false;
    }
    box.usato = 1;
    box.parti[kParteValore].numero = value;
    return true;
}

bool TipoNoto(int32_t kind) {
    return kind >= kQuotaLineare && kind <= kQuotaAngolareBase && kind % 10 == 0;
}

// A part measured with the view's text state at the part's scale: its origin is minus the lower
// left corner of the string's box, its corner (0, 0).
void Misura(uint8_t* grc, ParteTestoQuota& part, const char16_t* text, int32_t n) {
    part.origineX = part.origineY = part.angoloX = part.angoloY = 0;
    part.larghezza = part.altezza = 0;
    if (n <= 0 || !TestoMisurabile(grc)) return;
    Vettore3 box[2];
    StringToBox(grc, box, text, n, 0);
    const double s = part.scala;
    part.origineX = -box[0].x * s;
    part.origineY = -box[0].y * s;
    part.larghezza = (box[1].x - box[0].x) * s;
    part.altezza = (box[1].y - box[0].y) * s;
}

// A part that shows characters of the style or of the element.
void ParteTesto(uint8_t* grc, ParteTestoQuota& part, const char16_t* text, int32_t n, double scale) {
    part.presente = 1;
    part.testo = text;
    part.lunghezza = std::max(n, 0);
    part.scala = scale;
    Misura(grc, part, text, part.lunghezza);
}

// A part that shows a number as the dimension's value text.
void ParteNumero(uint8_t* grc, const uint8_t* fissa, ParteTestoQuota& part, double number) {
    char16_t text[kMaxTestoValoreQuota];
    int32_t n = 0;
    QuotaGetBox_vUdMA(fissa, number, text, n);
    part.presente = 1;
    part.testo = nullptr;
    part.lunghezza = n;
    part.numero = number;
    part.scala = 1.0;
    Misura(grc, part, text, n);
}

bool Mostrata(const ParteTestoQuota& part) {
    return part.presente != 0 && part.lunghezza > 0;
}

// Second pass: the parts side by side in one box, the tolerances in one column, and the box
// placed on its anchor.
void Impagina(const RecordStileQuota& s, const uint8_t* fissa, const Elemento& e, BoxQuota& box) {
    ParteTestoQuota* parts = box.parti;
    ParteTestoQuota& upper = parts[kParteTolleranzaSuperiore];
    ParteTestoQuota& lower = parts[kParteTolleranzaInferiore];
    const double column = std::max(upper.larghezza, lower.larghezza);
    upper.larghezza = lower.larghezza = column;
    const bool both = Mostrata(upper) && Mostrata(lower);

    double W = 0, H = 0;
    for (int32_t k = 0; k < kPartiTestoQuota; ++k) {
        ParteTestoQuota& part = parts[k];
        if (!Mostrata(part)) continue;
        part.origineX += W;
        part.angoloX += W;
        if (!(k == kParteTolleranzaSuperiore && both)) W += part.larghezza;
        H = std::max(H, part.altezza);
    }
    if (both) H = std::max(H, 2 * lower.altezza);
    for (int32_t k = 0; k < kPartiTestoQuota; ++k) {
        ParteTestoQuota& part = parts[k];
        if (!Mostrata(part)) continue;
        double raise = (H - part.altezza) / 2;
        if (both && k == kParteTolleranzaSuperiore) raise = H / 2;
        if (both && k == kParteTolleranzaInferiore) raise = H / 2 - part.altezza;
        part.origineY += raise;
        part.angoloY += raise;
    }

    double v = ((s.T3 / 2) % 4) * (kPi / 2);
    if ((s.T3 & 1) != 0) v += box.angolo;
    const int32_t u = PuntoAncora(s);
    double ha = ((u - 1) / 3) / 2.0, va = ((u + 2) % 3) / 2.0;
    // A radius or diameter text follows its leader; a leader that ends to the left would turn it
    // upside down. The text is turned half round and anchored by the opposite point of its box,
    // so that it takes the same place and reads from left to right.
    const int32_t kind = Tipo(fissa);
    if ((kind == kQuotaRaggio || kind == kQuotaDiametro) && (s.T3 & 1) != 0 && !Rovesciata(fissa) &&
        std::cos(v) < -1e-12) {
        v += kPi;
        ha = 1.0 - ha;
        va = 1.0 - va;
    }
    const double f = Rovesciata(fissa) ? -1.0 : 1.0;
    const double c = std::cos(v), sn = std::sin(v);
    box.x += c * (-W * ha) - sn * (-H * va) + f * (e.xt + s.T6 * s.dm / 100);
    box.y += sn * (-W * ha) + c * (-H * va) + f * (e.yt + s.T7 * s.dm / 100);
    box.angolo = v + e.at;
    box.larghezza = W;
    box.altezza = H;
}

// Loads the style's text style into the view with the anchor code 1.
void CaricaTesto(uint8_t* grc, const RecordStileQuota& s) {
    SetInt(grc, kGRCTestoAncora, 1);
    StileTestoSetGRC(grc, s.ST, 0);
}

// Whether element c shows its text by the kind's rule (the box says whether it has one).
bool MostraTesto(const uint8_t* grc, int32_t kind, int32_t c, int32_t n) {
    switch (kind) {
    case kQuotaLineare:
    case kQuotaAngolare:
        return c >= 2;
    case kQuotaRaggio:
    case kQuotaDiametro:
        return c >= n;
    case kQuotaDirettrice:
        return c >= n &&
               !(Int(grc, kGRCInterruzione) == kInterruzioneInserimento && Int(grc, kGRCFiltroModo) == kFiltroUltimo);
    default:
        return true;
    }
}

Vettore3 OrigineQuota(const uint8_t* fissa) {
    return grc::Get<Vettore3>(fissa, kOffOrigine);
}
MatriceRotazione MatriceQuota(const uint8_t* fissa) {
    return grc::Get<MatriceRotazione>(fissa, kOffMatrice);
}

// The text of a number for a dimension. The values and the decimals come from the drawing and
// its style, so a number too wide for the text is damaged data: reported once and no text,
// rather than the formatter's fatal error on a document the user merely opened.
int32_t TestoReale(double x, char16_t* text, int32_t width, int32_t style, int32_t decimals, int32_t sign) {
    int32_t length = 0;
    if (width > 0) FormatNumberForEngine(text, length, width, x, style, decimals, sign);
    if (length < 1) {
        ReportDatoInutilizzabile("Real8ToUCString");
        return 0;
    }
    return length;
}

// The point (x, y) of the box turned by angle, moved to the box's origin.
void NelBox(const BoxQuota& box, double x, double y, double& X, double& Y) {
    const double c = std::cos(box.angolo), s = std::sin(box.angolo);
    X = box.x + c * x - s * y;
    Y = box.y + s * x + c * y;
}

// The digits of a value text: number x by style, decimals and sign flag, from at on with the
// room that is left of the buffer. False when it does not fit (reported as damaged data).
bool Numero(char16_t* buffer, int32_t& at, double x, int32_t style, int32_t decimals, int32_t sign) {
    const int32_t n = TestoReale(x, buffer + at, kMaxTestoValoreQuota - at, style, decimals, sign);
    if (n < 1) return false;
    at += n;
    return true;
}

bool Caratteri(char16_t* buffer, int32_t& at, const char16_t* text, int32_t n) {
    if (n > kMaxTestoValoreQuota - at) return false;
    std::memcpy(buffer + at, text, sizeof(char16_t) * static_cast<size_t>(n));
    at += n;
    return true;
}

} // namespace

int32_t NumeroElementiQuota(const OggettoEspanso& quota) {
    if (!QuotaLeggibile(quota)) return 0;
    const int32_t n = InteroFissa(quota.fissa, kOffQuotaNumElementi);
    if (n <= 0) return 0;
    // Reading the last element checks the whole list against its block.
    uint8_t *header = nullptr, *body = nullptr;
    if (!ElementoLista(quota, n, header, body)) return 0;
    for (int32_t i = 0; i < n; ++i)
        if (InteroFissa(quota.variabile + int64_t{kDimTestaElementoQuota} * i, 4) != kDimCorpoElementoQuota) {
            ReportDatoInutilizzabile("QuotaBox");
            return 0;
        }
    return n;
}

void QuotaBox(uint8_t* grc, OggettoEspanso& quota, BoxQuota* boxes) {
    const int32_t n = NumeroElementiQuota(quota);
    if (n < 1 || !boxes) return;
    const uint8_t* fissa = quota.fissa;
    if (!TipoNoto(Tipo(fissa))) {
        CADFatalError("QuotaBox");
        return;
    }
    const RecordStileQuota s = StileDi(fissa);
    std::vector<Elemento> elements(static_cast<size_t>(n));
    for (int32_t c = 1; c <= n; ++c)
        elements[c - 1] = LeggiElemento(quota, n, c);

    for (int32_t c = 1; c <= n; ++c) {
        const bool draw = PassaFiltro(grc, c, n);
        // A filter of a range stops the pass past its last element.
        if (grc::Stopped(grc)) return;
        if (draw) Ancora(s, fissa, elements.data(), c, n, boxes[c - 1]);
    }
    QuotaGetBox(grc, boxes, quota);
    if (grc::Stopped(grc)) return;
    for (int32_t c = 1; c <= n; ++c) {
        if (!PassaFiltro(grc, c, n)) continue;
        if (grc::Stopped(grc)) return;
        if (boxes[c - 1].usato == 1) Impagina(s, fissa, elements[c - 1], boxes[c - 1]);
    }
}

void QuotaGetBox(uint8_t* grc, BoxQuota* boxes, OggettoEspanso& quota) {
    const int32_t n = NumeroElementiQuota(quota);
    if (n < 1 || !boxes) return;
    const uint8_t* fissa = quota.fissa;
    const RecordStileQuota s = StileDi(fissa);
    const int32_t kind = Tipo(fissa);
    CaricaTesto(grc, s);
    PennaTesto pen;
    CreatePenText(grc, pen);
    const bool tolerance = (s.T1 & 8) != 0;
    const bool textTolerance = (s.T5 & 1) != 0;
    for (int32_t c = 1; c <= n; ++c) {
        if (!PassaFiltro(grc, c, n)) continue;
        BoxQuota& box = boxes[c - 1];
        if (box.usato != 1) continue;
        ParteTestoQuota* parts = box.parti;
        if ((s.T1 & 2) != 0)
            ParteTesto(grc, parts[kPartePrefisso], TestoStile(fissa, offsetof(RecordStileQuota, SP)),
                       std::min<int32_t>(s.NT[0], kMaxTestoQuotaLungo), s.Tb / 100.0);
        if ((s.T1 & 4) != 0)
            ParteTesto(grc, parts[kParteSuffisso], TestoStile(fissa, offsetof(RecordStileQuota, SS)),
                       std::min<int32_t>(s.NT[1], kMaxTestoQuotaLungo), s.Te / 100.0);
        if ((s.T1 & 1) != 0) {
            if (Polare(kind))
                ParteTesto(grc, parts[kParteUnita], TestoStile(fissa, offsetof(RecordStileQuota, UAA)),
                           std::min<int32_t>(s.UA.NA, kMaxSiglaUnita), s.T8 / 100.0);
            else
                ParteTesto(grc, parts[kParteUnita], TestoStile(fissa, offsetof(RecordStileQuota, ULA)),
                           std::min<int32_t>(s.UL.NA, kMaxSiglaUnita), s.T8 / 100.0);
        }
        if (tolerance && textTolerance) {
            if ((s.T5 & 2) != 0)
                ParteTesto(grc, parts[kParteTolleranzaSuperiore], TestoStile(fissa, offsetof(RecordStileQuota, S1)),
                           std::min<int32_t>(s.NT[2], kMaxTestoQuotaCorto), s.Th / 100.0);
            if ((s.T5 & 4) != 0)
                ParteTesto(grc, parts[kParteTolleranzaInferiore], TestoStile(fissa, offsetof(RecordStileQuota, S2)),
                           std::min<int32_t>(s.NT[3], kMaxTestoQuotaCorto), s.Th / 100.0);
        }
        const Elemento e = LeggiElemento(quota, n, c);
        const double number = parts[kParteValore].numero;
        if (e.caratteri > 0) {
            ParteTesto(grc, parts[kParteValore], e.tx, e.caratteri, 1.0);
        } else if (!tolerance || textTolerance) {
            ParteNumero(grc, fissa, parts[kParteValore], number);
        } else {
            ParteNumero(grc, fissa, parts[kParteTolleranzaSuperiore], number + s.Tn);
            ParteNumero(grc, fissa, parts[kParteTolleranzaInferiore], number + s.To);
        }
    }
    DeletePenText(grc, pen);
}

void QuotaGetBox_vUdMA(const uint8_t* fissa, double value, char16_t* buffer, int32_t& length) {
    length = 0;
    const int32_t kind = Tipo(fissa);
    if (kind == kQuotaDirettrice || !TipoNoto(kind)) return;
    const RecordStileQuota s = StileDi(fissa);
    if (Polare(kind)) {
        QuotaTestoAngolo(buffer, value, length, s);
        return;
    }
    double x = value / s.UL.ms;
    if (!std::isfinite(x)) {
        // A unit of no size comes from damaged style data: no text rather than "inf".
        ReportDatoInutilizzabile("QuotaGetBox_vUdMA");
        return;
    }
    if (s.Tm > kPassoMinimo && std::abs(x / s.Tm) < kQuozienteMassimo) x = std::round(x / s.Tm) * s.Tm;
    length = TestoReale(x, buffer, kMaxTestoValoreQuota, s.UL.FM, s.UL.ND, s.UL.MD & 1);
}

void QuotaTestoAngolo(char16_t* buffer, double angle, int32_t& length, const RecordStileQuota& style) {
    length = 0;
    const UnitaAngolareQuota& unit = style.UA;
    const double x = NormalizzaAngolo(angle) / unit.ms;
    const int32_t code = unit.CU;
    if (code >= 1 && code <= kUnitaAngoloUltimaSemplice) {
        length = TestoReale(x, buffer, kMaxTestoValoreQuota, 1, unit.ND, unit.MD & 1);
        return;
    }
    if (code != kUnitaGradiPrimiSecondi) {
        // An angle unit the style cannot have: damaged style data, no text.
        ReportDatoInutilizzabile("QuotaGetBox_vUdMA");
        return;
    }
    // Degrees, the unit text, minutes, an apostrophe, seconds and a double quote, without blanks.
    // The sign is the degrees' (a negative angle below one degree shows "-0"); minutes and seconds
    // show their size only.
    const double g = x * kGradiRadiante;
    const double degrees = std::trunc(g);
    const double m = 60 * std::abs(g - degrees);
    const double minutes = std::trunc(m);
    const double seconds = 60 * (m - minutes);
    const char16_t prime = u'\'', second = u'"';
    int32_t at = 0;
    const int32_t units = std::min<int32_t>(unit.NA, kMaxSiglaUnita);
    const char16_t* sign = reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(&style) +
                                                            offsetof(RecordStileQuota, UAA));
    if (!Numero(buffer, at, degrees, 1, 0, unit.MD & 1) || !Caratteri(buffer, at, sign, units) ||
        !Numero(buffer, at, minutes, 1, 0, 0) || !Caratteri(buffer, at, &prime, 1) ||
        !Numero(buffer, at, seconds, 1, unit.ND, 0) || !Caratteri(buffer, at, &second, 1))
        return;
    length = at;
}

void QuotaTesti(uint8_t* grc, OggettoEspanso& quota, BoxQuota* boxes) {
    const int32_t n = NumeroElementiQuota(quota);
    if (n < 1 || !boxes) return;
    const uint8_t* fissa = quota.fissa;
    const RecordStileQuota s = StileDi(fissa);
    const int32_t kind = Tipo(fissa);
    const Vettore3 O = OrigineQuota(fissa);
    const MatriceRotazione M = MatriceQuota(fissa);
    if (Int(grc, kGRCModoColore) == kColoriOggetto) SetColoreGRC(grc, RecordStileColore{s.Tk, s.Tl});
    CaricaTesto(grc, s);
    PennaTesto pen;
    CreatePenText(grc, pen);
    for (int32_t c = 1; c <= n && !grc::Stopped(grc); ++c) {
        if (!PassaFiltro(grc, c, n) || !MostraTesto(grc, kind, c, n)) continue;
        const BoxQuota& box = boxes[c - 1];
        if (box.usato != 1) continue;
        if ((s.T2 & 2) != 0) QuotaRiquadro(grc, O, M, box.x, box.y, box.angolo, box.larghezza, box.altezza);
        if (Int(grc, kGRCTestoBordo) != 0)
            for (const ParteTestoQuota& part : box.parti) {
                if (!Mostrata(part)) continue;
                double X, Y;
                NelBox(box, part.angoloX, part.angoloY, X, Y);
                QuotaRiquadro(grc, O, M, X, Y, box.angolo, part.larghezza, part.altezza);
            }
        const double width = Real(grc, kGRCTestoLarghezzaCella), height = Real(grc, kGRCTestoAltezza);
        const double fontX = Real(grc, kGRCTestoScalaFontX), fontY = Real(grc, kGRCTestoScalaFontY);
        SetInt(grc, kGRCTestoAncora, 0);
        MatriceRotazione turn;
        MatRotazLA(turn, box.angolo, 1);
        const MatriceRotazione frame = ProdottoMatrici(M, turn);
        for (const ParteTestoQuota& part : box.parti) {
            if (!Mostrata(part) || grc::Stopped(grc)) continue;
            SetReal(grc, kGRCTestoLarghezzaCella, width * part.scala);
            SetReal(grc, kGRCTestoAltezza, height * part.scala);
            SetReal(grc, kGRCTestoScalaFontX, fontX * part.scala);
            SetReal(grc, kGRCTestoScalaFontY, fontY * part.scala);
            double X, Y;
            NelBox(box, part.origineX, part.origineY, X, Y);
            const Vettore3 origin{O.x + M.m[0] * X + M.m[3] * Y, O.y + M.m[1] * X + M.m[4] * Y,
                                  O.z + M.m[2] * X + M.m[5] * Y};
            if (part.testo) {
                Label(grc, origin, frame, part.testo, part.lunghezza);
            } else {
                char16_t text[kMaxTestoValoreQuota];
                int32_t length = 0;
                QuotaGetBox_vUdMA(fissa, part.numero, text, length);
                Label(grc, origin, frame, text, length);
            }
        }
        SetReal(grc, kGRCTestoLarghezzaCella, width);
        SetReal(grc, kGRCTestoAltezza, height);
        SetReal(grc, kGRCTestoScalaFontX, fontX);
        SetReal(grc, kGRCTestoScalaFontY, fontY);
    }
    DeletePenText(grc, pen);
}
