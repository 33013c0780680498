/*
 * Turns the numbers of the number bar into a point and the point back into numbers, and remembers
 * values per sub-mode. A step first calls InputNumericSet, which looks its sub-mode up in a fixed
 * table, proposes the values remembered in the view record and resets the bar fields of the input
 * record. InputNumeric then works on that record: it checks the values, computes the model and
 * view points from the bar state and fills the shown position. At its end it writes the values
 * back, to the record's own block and, unless the bar is only following the point, to the view's
 * block as well. Both blocks share one layout, addressed through the table's byte offsets.
 */
#include "cad/engine/commands/numeric_input.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"

namespace {

// A sub-mode: its numeric mode, its slot in the remembered block (byte offset, number of
// doubles; 0 doubles for the unremembered 100) and whether its slot holds a reciprocal.
struct SottoModo {
    int32_t subMode;
    int32_t mode;
    int32_t slot;
    int32_t count;
    bool reciprocal;
};

constexpr SottoModo kSottoModi[] = {
    {100, kNumericoPunto, 0, 0, false},
    {101, kNumericoPunto, offsetof(ValoriRicordati, s101), 3, false},
    {102, kNumericoPunto, offsetof(ValoriRicordati, s102), 3, false},
    {200, kNumericoSpostamento, offsetof(ValoriRicordati, s200), 3, false},
    {211, kNumericoPuntoStira, offsetof(ValoriRicordati, s211), 3, false},
    {212, kNumericoPuntoStira, offsetof(ValoriRicordati, s212), 3, false},
    {300, kNumericoDistanza, offsetof(ValoriRicordati, s300), 1, false},
    {301, kNumericoDistanza, offsetof(ValoriRicordati, s301), 1, false},
    {400, kNumericoAngolo, offsetof(ValoriRicordati, s400), 1, false},
    {401, kNumericoAngolo, offsetof(ValoriRicordati, s401), 1, false},
    {402, kNumericoAngolo, offsetof(ValoriRicordati, s402), 1, false},
    {403, kNumericoAngolo, offsetof(ValoriRicordati, s403), 1, false},
    {404, kNumericoAngolo, offsetof(ValoriRicordati, s404), 1, false},
    // 600 and 700 share one slot: a scale typed for either is proposed to both.
    {600, kNumericoScala, offsetof(ValoriRicordati, s600_700), 1, false},
    {601, kNumericoScala, offsetof(ValoriRicordati, s601), 1, false},
    {602, kNumericoScala, offsetof(ValoriRicordati, s602), 1, false},
    {700, kNumericoScalaZoom, offsetof(ValoriRicordati, s600_700), 1, false},
    {701, kNumericoScalaZoom, offsetof(ValoriRicordati, s701), 1, true},
};

// Linear search by sub-mode; null means the code is not in the table, and callers must test for it
// before using the result.
const SottoModo* Trova(int32_t subMode) {
    for (const SottoModo& s : kSottoModi)
        if (s.subMode == subMode) return &s;
    return nullptr;
}

bool IsScala(int32_t mode) {
    return mode == kNumericoScala || mode == kNumericoScalaZoom;
}

// Clears all three values first, so a one-double slot leaves the second and third at zero instead
// of undefined.
void LeggiSlot(const ValoriRicordati& block, const SottoModo& s, double (&values)[3]) {
    values[0] = values[1] = values[2] = 0.0;
    std::memcpy(values, reinterpret_cast<const uint8_t*>(&block) + s.slot, sizeof(double) * s.count);
}

// Copies only the slot's own count of doubles; writing three into a one-double slot would
// overwrite the neighbouring slots.
void ScriviSlot(ValoriRicordati& block, const SottoModo& s, const double* values) {
    std::memcpy(reinterpret_cast<uint8_t*>(&block) + s.slot, values, sizeof(double) * s.count);
}

// Entries are numbered from 1, so k = 1 reads pointBuffer[0]. A missing buffer or a number out of
// range gives the origin rather than a read outside the buffer.
Vettore3 PuntoVoce(const RecordInput& r, int32_t k) {
    if (r.pointBuffer == nullptr || k < 1 || k > r.pointCount) return {0, 0, 0};
    return r.pointBuffer[k - 1].puntoModello;
}

// Radius, angle in the XY plane and elevation above it, both in radians. With radius 2, a = 0 and
// b = pi/2 the result is (0, 0, 2) up to rounding.
Vettore3 Polare(double radius, double a, double b) {
    return {radius * std::cos(a) * std::cos(b), radius * std::sin(a) * std::cos(b), radius * std::sin(b)};
}

// Inverse of Polare: length, plane angle, elevation. atan2 keeps the quadrant and accepts a zero
// vector, which gives three zeros. The length is never negative, so a point typed with a negative
// radius reads back with a positive one and other angles.
Vettore3 PolareInversa(const Vettore3& v) {
    const double plane = std::sqrt(v.x * v.x + v.y * v.y);
    return {std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), std::atan2(v.y, v.x), std::atan2(v.z, plane)};
}

Vettore3 Somma(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 Differenza(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Takes the point by value because both transforms work in place; the caller's model point stays
// as it was. The projection has to come before TrasPW, which works on its result.
Vettore3 VistaDi(const uint8_t* grc, Vettore3 p) {
    ProiettaPunti(grc, &p, 1);
    TrasPW(grc, &p, 1);
    return p;
}

void Mostra(RecordInput& r, const Vettore3& c) {
    const double v[3] = {c.x, c.y, c.z};
    std::memcpy(r.shownPosition, v, sizeof v);
}

} // namespace

// Returns 0 for a sub-mode that is not in the table, without raising an error.
int32_t ModoNumerico(int32_t subMode) {
    const SottoModo* s = Trova(subMode);
    return s ? s->mode : 0;
}

// A null view record yields a block of zeros, so callers can read slots from the result without a
// test.
ValoriRicordati LeggiValoriRicordati(const uint8_t* grc) {
    ValoriRicordati v{};
    if (grc) std::memcpy(&v, grc + kGRCStoredOffset + kGRCValoriRicordati, sizeof v);
    return v;
}

// Replaces the whole block. To change one slot, start from LeggiValoriRicordati, as InputNumeric
// does, or the other remembered values are lost.
void ScriviValoriRicordati(uint8_t* grc, const ValoriRicordati& values) {
    if (grc) std::memcpy(grc + kGRCStoredOffset + kGRCValoriRicordati, &values, sizeof values);
}

// The two copies above have no bounds check at run time, so a block that outgrows its area must
// stop the build here.
static_assert(kGRCValoriRicordati >= kGRCTypedValues &&
                  kGRCValoriRicordati + static_cast<int32_t>(sizeof(ValoriRicordati)) <=
                      kGRCTypedValues + kGRCTypedValuesSize,
              "the remembered block lies inside the view record's typed-value memory");

// Prepares the record for a new numeric step. An unknown sub-mode returns before any field is
// written, so the record keeps the state of the previous step.
void InputNumericSet(RecordModulo& module, RecordInput& record, int32_t subMode, int32_t keyFlags,
                     int32_t reference1, int32_t reference2) {
    const SottoModo* s = Trova(subMode);
    if (s == nullptr) {
        CADFatalError("InputNumericSet1");
        CADFatalError("InputNumericSet2");
        return;
    }
    // Builds the proposed system as a two-digit code: the tens come from bits 0x0100 to 0x0400,
    // where the highest set bit wins, and the units from 0x1000 and 0x2000. Flags 0x0200 and
    // 0x2000 together give 20 + 2 = 22, which InputNumeric reads as polar from the first reference
    // point.
    int32_t tens = 0;
    if (keyFlags & 0x0400)
        tens = 3;
    else if (keyFlags & 0x0200)
        tens = 2;
    else if (keyFlags & 0x0100)
        tens = 1;
    int32_t proposed = tens * 10;
    if (keyFlags & 0x1000) proposed += 1;
    if (keyFlags & 0x2000) proposed += 2;
    if (keyFlags & 0x10000) proposed += kModoScalare;

    double values[3] = {0, 0, 0};
    if (s->count > 0) {
        LeggiSlot(LeggiValoriRicordati(module.grc), *s, values);
        // The block is part of the module's stored view: a damaged file may hold anything there.
        for (double& v : values)
            if (!std::isfinite(v)) v = 0.0;
        // The slot keeps the inverse of what the bar shows: a stored 0.25 is proposed as 4. Zero
        // is left alone to avoid a division by zero.
        if (s->reciprocal && values[0] != 0.0) values[0] = 1.0 / values[0];
    }
    // Must follow both the finite check and the reciprocal: a NaN would pass these two
    // comparisons, and the inverse of a tiny stored value can be far beyond the maximum. Out of
    // range falls back to a factor of 1.
    if (IsScala(s->mode) && (values[0] < kScalaMinima || values[0] > kScalaMassima)) values[0] = 1.0;

    record.numericMode = s->mode;
    record.numericSubMode = subMode;
    record.proposedSystem = proposed;
    record.barSystem = 0;
    record.barState = kBarNuovo;
    record.allowedSystems = keyFlags & 0xFF;
    std::memcpy(record.numericValues, values, sizeof values);
    const double zero[3] = {0, 0, 0};
    std::memcpy(record.shownPosition, zero, sizeof zero);
    record.referencePoint1 = reference1;
    record.referencePoint2 = reference2;
}

// Stores the record's current values in the slot of its sub-mode and leaves the rest of the block
// alone. Sub-mode 100 has no slot and is skipped.
void InputNumeric_SetValINV(ValoriRicordati& block, const RecordInput& record) {
    const SottoModo* s = Trova(record.numericSubMode);
    if (s == nullptr) {
        CADFatalError("InputNumeric_SetValINV");
        return;
    }
    if (s->count == 0) return;
    double values[3];
    std::memcpy(values, record.numericValues, sizeof values);
    // Mirrors the inversion made in InputNumericSet, so 4 in the bar is stored as 0.25 and
    // proposed as 4 again; zero stays zero.
    if (s->reciprocal) values[0] = values[0] != 0.0 ? 1.0 / values[0] : 0.0;
    ScriviSlot(block, *s, values);
}

// Recomputes point and shown position from the record's present state. When the input is not live
// or there is no view record it returns without touching message; a refused value sets message and
// leaves the point, shown position and remembered values unchanged.
void InputNumeric(void* /*work*/, uint8_t* grc, RecordInput& r, int32_t& message) {
    if (r.numericInput != kNumericInputLive || grc == nullptr) return;
    if (grc::Int(grc, grc::Stored(344)) == 0) return; // view value 92: numbers not accepted here

    double t[3];
    std::memcpy(t, r.numericValues, sizeof t);
    const int32_t mode = r.numericMode;
    // Written as a negated comparison so that NaN is refused too; the scale test below does the
    // same.
    if (mode == kNumericoDistanza && !(t[0] > 0.0)) {
        message = kMsgValoreNonPositivo;
        return;
    }
    if (IsScala(mode) && !(t[0] >= kScalaMinima && t[0] <= kScalaMassima)) {
        message = kMsgScalaNonAmmessa;
        return;
    }
    // Cleared before the early return below, so an accepted value removes an earlier refusal even
    // when no point can be computed yet.
    message = 0;
    // A step that has seen no move of the pointer yet (the command chosen from the menu, the
    // pointer gone straight to the bar) has no point of its own: a point typed in the general
    // system needs none, every other value is measured from one.
    const bool general = r.barState == 11 || r.barState == 12;
    const bool points = r.pointCount > 0 && r.pointBuffer != nullptr;
    if (!points && !general) return;

    // A reference of 0 means the latest entry, and a missing second reference falls back to the
    // first. With no reference set, P1 is the latest point itself and the differences shown from
    // it are zero.
    const int32_t k1 = r.referencePoint1 > 0 ? r.referencePoint1 : r.pointCount;
    const int32_t k2 = r.referencePoint2 > 0 ? r.referencePoint2 : k1;
    const Vettore3 P1 = points ? PuntoVoce(r, k1) : Vettore3{0, 0, 0};
    const Vettore3 P2 = points ? PuntoVoce(r, k2) : Vettore3{0, 0, 0};
    const Vettore3 typed{t[0], t[1], t[2]};

    const int32_t ctrl = ValoriPRO().ctrlPremuto;
    if (ctrl != 0 && ctrl != 1) {
        CADFatalError("InputNumeric1");
        return;
    }
    Vettore3 P;
    if (ctrl == 1) {
        // Ctrl held: the cursor stays the point, and nothing typed is used or remembered.
        P = r.modelPoint;
    } else {
        // For two-digit states the tens choose the origin (1 general, 2 from P1, 3 from P2) and
        // the units the form (1 Cartesian, 2 polar). State 32 with values (5, 0, 0) gives P2 moved
        // by 5 along X.
        switch (r.barState) {
        case kBarAggiorna:
            P = PuntoVoce(r, r.pointCount);
            break;
        case 11:
            P = typed;
            break;
        case 12:
            P = Polare(t[0], t[1], t[2]);
            break;
        case 21:
            P = Somma(P1, typed);
            break;
        case 22:
            P = Somma(P1, Polare(t[0], t[1], t[2]));
            break;
        case 31:
            P = Somma(P2, typed);
            break;
        case 32:
            P = Somma(P2, Polare(t[0], t[1], t[2]));
            break;
        case 111:
        case 112:
        case 121:
        case 122:
        case 131:
        case 132:
            // In the scalar states a displacement is measured from P1 whatever the tens digit
            // says. Distance, angle and scale do not move the point: it stays at the latest entry
            // and the number remains in numericValues.
            if (mode == kNumericoSpostamento || mode == kNumericoPuntoStira)
                P = Somma(P1, typed);
            else if (mode == kNumericoDistanza || mode == kNumericoAngolo || IsScala(mode))
                P = PuntoVoce(r, r.pointCount);
            else {
                CADFatalError("InputNumeric2");
                return;
            }
            break;
        default:
            CADFatalError("InputNumeric3");
            return;
        }
        // Model and view point are written together so they describe the same position; the error
        // returns above leave both untouched.
        r.modelPoint = P;
        r.point = VistaDi(grc, P);
    }

    if (r.barState > kBarAggiorna) {
        // Typed values are echoed as entered, so polar input stays polar instead of being
        // converted to coordinates.
        Mostra(r, typed);
    } else if (r.barState == kBarAggiorna) {
        switch (mode) {
        case kNumericoPunto:
            switch (r.barSystem) {
            case 11:
                Mostra(r, P);
                break;
            case 12:
                Mostra(r, PolareInversa(P));
                break;
            case 21:
                Mostra(r, Differenza(P, P1));
                break;
            case 22:
                Mostra(r, PolareInversa(Differenza(P, P1)));
                break;
            case 31:
                Mostra(r, Differenza(P, P2));
                break;
            case 32:
                Mostra(r, PolareInversa(Differenza(P, P2)));
                break;
            // InputNumericSet leaves barSystem at 0; until a system is set the shown position
            // keeps its previous content.
            default:
                break;
            }
            break;
        case kNumericoSpostamento:
        case kNumericoPuntoStira:
            Mostra(r, Differenza(P, P1));
            break;
        case kNumericoDistanza:
            Mostra(r, {t[0], 0, 0});
            break;
        case kNumericoAngolo: {
            // Shows the angle in radians, then the distance in the XY plane; Z is ignored. An
            // offset of (1, 1) shows about 0.785 and 1.414.
            const double dx = P.x - P1.x, dy = P.y - P1.y;
            Mostra(r, {std::atan2(dy, dx), std::sqrt(dx * dx + dy * dy), 0});
            break;
        }
        case kNumericoScala: {
            // One reference length on paper stands for a factor of 1.
            const Vettore3 a = VistaDi(grc, P), b = VistaDi(grc, P1);
            const double d = std::hypot(a.x - b.x, a.y - b.y);
            double reference = ValoriPRO().distanzaScala;
            // Also catches a NaN setting. With a reference of 0.03 and a view scale of 1, a
            // distance of 0.06 shows a factor of 2.
            if (!(reference > 0.0)) reference = 0.03;
            Mostra(r, {grc::Scala(grc) / reference * d, 0, 0});
            break;
        }
        case kNumericoScalaZoom: {
            const double width = grc::Real(grc, kGRCCartaX);
            // The factor grows by 1 for each twentieth of the width dragged, and a drag towards
            // smaller X inverts it: one twentieth gives 2 to the right and 0.5 to the left. A
            // width that is not positive gives 1.
            double m = width > 0.0 ? 20.0 / width * std::fabs(r.dragCurX - r.dragPrevX) + 1.0 : 1.0;
            if (r.dragCurX < r.dragPrevX) m = 1.0 / m;
            const double s0 = r.savedView[2];
            // With a saved value of 0.01 and m = 2 the bar shows 1 / 0.02 = 50; a saved zero shows
            // 0 instead of dividing by it.
            Mostra(r, {s0 != 0.0 ? 1.0 / (m * s0) : 0.0, 0, 0});
            break;
        }
        default:
            CADFatalError("InputNumeric4");
            return;
        }
    }

    if (ctrl == 1) return;
    ValoriRicordati own = r.rememberedValues;
    InputNumeric_SetValINV(own, r);
    r.rememberedValues = own;
    // While the bar only follows the point, the view's block is left alone, so moving the pointer
    // does not replace the values proposed from it. The block is read again first to preserve the
    // other sub-modes' slots.
    if (r.barState != kBarAggiorna) {
        ValoriRicordati view = LeggiValoriRicordati(grc);
        InputNumeric_SetValINV(view, r);
        ScriviValoriRicordati(grc, view);
    }
}
