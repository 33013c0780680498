/*
 * Turns the pixel of a point step into a point in view and model coordinates. CursorPointSK places
 * the free point first; object snap may then replace it, or the grid when no object-snap mask is
 * in force, and ortho finally pulls one coordinate onto a reference entry. The ControlKey readers
 * settle each state by rank: the one-shot override, then the option of the held Ctrl key, then the
 * view's default. The input record is changed on the way: its fill options, and its pixel when the
 * grid acts in a 3D view.
 */
#include "cad/engine/commands/cursor_point.h"

#include <cmath>

#include "cad/engine/commands/snap.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/grid_cursor.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kComandoFill = 205100;
constexpr int32_t kComandoPolilinea = 203100;

bool Vista3D(const uint8_t* grc) {
    return grc::TipoProiezione(grc) == 3;
}

// Value 0 none, 1 off, 2 on of a one-shot override; another value is fatal with the reader's name.
int32_t LeggiOverride(const uint8_t* grc, int32_t slot, const char* reader, bool& fatal) {
    fatal = false;
    // The overrides are consecutive int32 values: slot 0 is the snap mask, 1 ortho, 2 grid and 3
    // copy, so the grid's lies 8 bytes after the first.
    const int32_t v = grc::Int(grc, kGRCSnapTemp + 4 * slot);
    if (v == 0 || v == 1 || v == 2) return v;
    fatal = true;
    CADFatalError(reader);
    return 0;
}

// The three-level reading of an on/off state: override, Ctrl-key option, default.
void StatoTreLivelli(const uint8_t* grc, const RecordInput& r, int32_t slot, int32_t option, bool byDefault,
                     const char* reader, int32_t& on) {
    bool fatal = false;
    const int32_t override = LeggiOverride(grc, slot, reader, fatal);
    // After a fatal override the state is off; neither the Ctrl option nor the default is
    // consulted.
    if (fatal) {
        on = 0;
        return;
    }
    if (override != 0) {
        on = override == 2 ? 1 : 0;
        return;
    }
    // ControlKeyOption leaves its argument alone when it finds nothing, so -1 surviving the call
    // means that the default decides.
    int32_t state = -1;
    ControlKeyOption(r, state, option);
    on = state >= 0 ? state : (byDefault ? 1 : 0);
}

// Rounds to the nearest multiple of pitch, halves away from zero.
double ArrotondaPasso(double v, double pitch) {
    // The negated test also catches a NaN pitch; a zero or negative pitch leaves the value
    // unrounded instead of dividing by it.
    if (!(pitch > 0.0)) return v;
    // With pitch 5, 7.5 gives 1.5, rounds to 2 and becomes 10; -2.5 becomes -5.
    return std::round(v / pitch) * pitch;
}

// Takes a model point to view-plane coordinates in place. Outside 3D the x and y already serve as
// they are and only z is cleared.
void ProiettaVista(const uint8_t* grc, Vettore3& p) {
    if (Vista3D(grc)) {
        ProiettaPunti(grc, &p, 1);
        TrasPW(grc, &p, 1);
    }
    p.z = 0.0;
}

} // namespace

void ControlKeyOption(const RecordInput& r, int32_t& state, int32_t code) {
    if (ValoriPRO().ctrlPremuto != 1 || r.inputModes == nullptr) return;
    // The count is clamped to 0..8, so a negative one reads nothing and a larger one stops at the
    // eighth entry.
    const int32_t n = r.inputModeCount < 0 ? 0 : (r.inputModeCount > 8 ? 8 : r.inputModeCount);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t entry = r.inputModes[i];
        // The low 16 bits hold the code and the top byte a signed state. 0x01000065 is code 101
        // with state 1, giving 1; 0xFF000065 has state -1, giving 0. The first matching entry
        // decides.
        if (static_cast<int16_t>(entry & 0xFFFF) != code) continue;
        state = static_cast<int8_t>((static_cast<uint32_t>(entry) >> 24) & 0xFF) > 0 ? 1 : 0;
        return;
    }
}

void ControlKeyGetSnap(const uint8_t* grc, const RecordInput& r, int32_t& mask) {
    // Unlike the other three overrides this one carries the mask itself: a positive value is used
    // as it stands and a negative one switches object snap off.
    const int32_t override = grc::Int(grc, kGRCSnapTemp);
    if (override != 0) {
        mask = override > 0 ? override : 0;
        return;
    }
    const int32_t view = grc::Int(grc, grc::Stored(kGRCMascheraSnap));
    int32_t state = -1;
    ControlKeyOption(r, state, kOpzioneSnap);
    if (state >= 0) {
        // The Ctrl option can only let the view's permanent mask through or block it; it brings no
        // modes of its own.
        mask = state == 1 ? view : 0;
        return;
    }
    mask = view;
}

void ControlKeyGetSnapGrid(const uint8_t* grc, const RecordInput& r, int32_t& on) {
    StatoTreLivelli(grc, r, 2, kOpzioneGriglia, grc::Int(grc, grc::Stored(kGRCGrigliaPredefinita)) != 0,
                    "ControlKeyGetSnapGrid", on);
}

void ControlKeyGetSnapOrto(const uint8_t* grc, const RecordInput& r, int32_t& on) {
    StatoTreLivelli(grc, r, 1, kOpzioneOrto, grc::Int(grc, grc::Stored(kGRCOrtoPredefinito)) != 0,
                    "ControlKeyGetSnapOrto", on);
}

void ControlKeyGetCopyMode(const uint8_t* grc, const RecordInput& r, int32_t& on) {
    StatoTreLivelli(grc, r, 3, kOpzioneCopia, grc::Int(grc, grc::Stored(kGRCCopiaPredefinita)) != 0,
                    "ControlKeyGetCopyMode", on);
}

void CursorPointSK(RecordDocumento& document, RecordModulo& module, RecordInput& r, RecordSnapCursore& s) {
    uint8_t* grc = module.grc;
    s = RecordSnapCursore{};
    double world[3];
    TrasPixelMondo(grc, world, {r.pixelX, r.pixelY});
    s.puntoVista = {world[0], world[1], world[2]};
    s.puntoModello = s.puntoVista;
    // In 3D the pixel's point is carried onto the working plane to get the model point. A negative
    // side ends the search here, with no snap, grid or ortho applied.
    if (Vista3D(grc)) {
        int32_t side = 1;
        Proiezione(grc, world[0], world[1], world[2], side);
        s.puntoModello = {world[0], world[1], world[2]};
        if (side < 0) return;
    }
    // Kept from before snap and grid, because ortho chooses its axis by where the cursor really
    // is.
    const Vettore3 cursore = s.puntoModello;

    s.puntoPrecedente = r.pointCount - 1;
    if (r.pointCount > 1 && r.pointBuffer) {
        s.ultimi[0] = r.pointBuffer[r.pointCount - 2].puntoModello;
        s.ultimi[1] = r.pointBuffer[r.pointCount - 1].puntoModello;
    }

    const bool ctrlTable = ValoriPRO().ctrlPremuto == 1 && r.inputModes != nullptr;
    // Both options together give 6. The word is written even when Ctrl is up, so releasing the key
    // clears the options.
    if (r.command == kComandoFill) {
        int32_t options = 0;
        if (ctrlTable) {
            int32_t a = 0, b = 0;
            ControlKeyOption(r, a, kOpzioneFill1);
            ControlKeyOption(r, b, kOpzioneFill2);
            options = (a == 1 ? 2 : 0) + (b == 1 ? 4 : 0);
        }
        SetFillOptions(r, options);
    }
    if (r.command == kComandoPolilinea && r.step == 2) {
        int32_t close = 0;
        if (ctrlTable) ControlKeyOption(r, close, kOpzioneChiudiPolilinea);
        // Closing needs a polyline already under construction. Its start node becomes the point,
        // and the early return keeps snap, grid and ortho from moving it.
        if (close == 1 && r.objectBuilt.fissa != nullptr) {
            SetFillOptions(r, 1);
            Vettore3 start{};
            int32_t selector = 1, status = 0;
            GetNodeOggetto(r.objectBuilt, start, selector, status, kNodoRiferimento);
            s.puntoModello = start;
            s.puntoVista = start;
            ProiettaVista(grc, s.puntoVista);
            return;
        }
        SetFillOptions(r, 0);
    }

    int32_t mask = 0, grid = 0;
    ControlKeyGetSnap(grc, r, mask);
    ControlKeyGetSnapGrid(grc, r, grid);
    // The grid is tried only when the mask is 0: an object snap that finds nothing leaves the free
    // point, not a grid point.
    if (mask != 0) {
        RisultatoSnap snap{};
        snap.puntoVista = {s.puntoVista.x, s.puntoVista.y, 0.0};
        if (Vista3D(grc)) {
            // The cursor in view-plane coordinates: the pixel's point before the working plane.
            TrasPixelMondo(grc, world, {r.pixelX, r.pixelY});
            snap.puntoVista = {world[0], world[1], 0.0};
        }
        snap.puntiPrecedenti = s.puntoPrecedente;
        snap.riferimento1 = s.ultimi[0];
        snap.riferimento2 = s.ultimi[1];
        Snap(document, module, r, snap, mask);
        s.tipo = snap.stato;
        if (snap.stato == 1) {
            s.oggetto = snap.primoOggetto;
            s.nodo = snap.secondoOggetto;
            s.etichetta = snap.codiceSnap;
            s.puntoVista = snap.puntoVista;
            s.puntoModello = snap.puntoMondo;
        }
    } else if (grid == 1) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            const double step = grc::Real(grc, grc::Stored(kGRCPassoGriglia) + 8 * axis);
            const int32_t divisions = grc::Int(grc, grc::Stored(kGRCDivisioniGriglia) + 4 * axis);
            // A step of 10 with 4 divisions gives a pitch of 2.5, so 6 goes to 5. Without
            // divisions the whole step is the pitch.
            const double pitch = divisions > 0 ? step / divisions : step;
            double& c = axis == 0 ? s.puntoModello.x : (axis == 1 ? s.puntoModello.y : s.puntoModello.z);
            c = ArrotondaPasso(c, pitch);
        }
        s.puntoVista = s.puntoModello;
        ProiettaVista(grc, s.puntoVista);
        if (Vista3D(grc)) {
            int32_t pixel[2];
            const double at[3] = {s.puntoVista.x, s.puntoVista.y, 0.0};
            TrasMondoPixel(grc, pixel, at);
            r.pixelX = pixel[0];
            r.pixelY = pixel[1];
        }
        s.tipo = 1;
        s.etichetta = kCodiceSnapGriglia;
    }

    int32_t ortho = 0;
    ControlKeyGetSnapOrto(grc, r, ortho);
    if (ortho != 1 || r.pointBuffer == nullptr) return;
    // The reference is 1-based: with 3 points, base 1 means the last entry and base 0 the one
    // before. With no points the range test below always fails.
    const int32_t reference = r.pointCount + OrthoBase(r) - 1;
    if (reference < 1 || reference > r.pointCount) return;
    const VocePuntoInput& ref = r.pointBuffer[reference - 1];
    // The larger distance from the reference picks the direction, and a tie goes to the
    // horizontal. From (5, 2) a free cursor at (7, 9) is 7 away in y and 2 in x, so x becomes 5.
    if (std::fabs(cursore.y - ref.puntoModello.y) > std::fabs(cursore.x - ref.puntoModello.x)) {
        s.puntoModello.x = ref.puntoModello.x;
        s.puntoVista.x = ref.punto.x;
    } else {
        s.puntoModello.y = ref.puntoModello.y;
        s.puntoVista.y = ref.punto.y;
    }
}
