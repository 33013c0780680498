/*
 * Translates a draw mode into a colour code, forced colours and a raster operation, and decides
 * during a pass whether to stop or skip elements. Everything passes through the view record: the
 * tests only raise its stop flag and never clear it, and the filter works only while an
 * interruption mode is set.
 */
#include "cad/engine/render/draw_mode.h"

#include "cad/services/engine_services.h"
#include "cad/services/message_peek.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/render/grc_access.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kPmNoRemove = 0;

} // namespace

void SetModeDraw(uint8_t* grc, int32_t mode) {
    const int32_t sfondo = grc::Int(grc, grc::Stored(kGRCColoreSfondo));
    int32_t modoColore = 0;
    int32_t colour = -1; // not forced
    int32_t rop = R2_COPYPEN;
    switch (mode) {
    case kModoOggetti:
        modoColore = 1;
        break;
    case kModoCancella:
        modoColore = 2;
        colour = sfondo;
        break;
    case kModoFisso:
    case kModoInverti:
        modoColore = 3;
        colour = grc::Int(grc, grc::Stored(kGRCColoreFisso));
        if (mode == kModoInverti) rop = R2_NOT;
        break;
    case kModoElastico:
        modoColore = 4;
        colour = grc::Int(grc, grc::Stored(kGRCColoreElastico));
        break;
    case kModoElasticoXor:
        modoColore = 4;
        // XOR over the background gives back the rubber-band colour: background 0xFFFFFF and
        // colour 0x0000FF make pen 0xFFFF00, which shows as 0x0000FF. Drawing the same line again
        // restores the pixels.
        colour = sfondo ^ grc::Int(grc, grc::Stored(kGRCColoreElastico));
        rop = R2_XORPEN;
        break;
    default:
        CADFatalError("SetModeDraw");
        return;
    }
    grc::SetInt(grc, kGRCModoColore, modoColore);
    // Object mode leaves -1 here, so the pen and border colours already in the record stay.
    if (colour >= 0) {
        grc::SetInt(grc, kGRCColorePenna, colour);
        grc::SetInt(grc, kGRCColoreBordo, colour);
    }
    const auto dc = static_cast<HDC>(grc::Int(grc, kGRCDcUscita));
    if (dc) SetROP2(dc, rop);
}

void SetModeDrawModulo(RecordModulo& module, int32_t mode) {
    if (module.grc) SetModeDraw(module.grc, mode);
}

// Looks for a waiting mouse move of window (0 = any) without taking it from the queue.
static int32_t MouseMoveWaiting(uintptr_t window) {
    alignas(8) uint8_t message[64] = {};
    return CADPeekMessage(message, window, kWmMouseMove, kWmMouseMove, kPmNoRemove) ? -1 : 0;
}

int32_t TestMouseMove() {
    return MouseMoveWaiting(0);
}

void TestInterruzioneAttiva(uint8_t* grc) {
    switch (grc::Int(grc, kGRCInterruzione)) {
    case 1:
        // Each test without a waiting move adds one, so the counter records how far the pass got.
        if (MouseMoveWaiting(static_cast<uint32_t>(grc::Int(grc, kGRCFinestra))))
            grc::SetInt(grc, kGRCStop, 1);
        else
            grc::SetInt(grc, kGRCContatoreInterruzione, grc::Int(grc, kGRCContatoreInterruzione) + 1);
        return;
    case 2: {
        const int32_t count = grc::Int(grc, kGRCContatoreInterruzione);
        // Tested before decrementing: a count of 3 passes three tests and stops at the fourth.
        if (count <= 0)
            grc::SetInt(grc, kGRCStop, 1);
        else
            grc::SetInt(grc, kGRCContatoreInterruzione, count - 1);
        return;
    }
    default:
        return;
    }
}

void FiltroElemento(uint8_t* grc, int32_t n, int32_t m, int32_t& draw) {
    if (grc::Int(grc, kGRCInterruzione) == 0) return;
    const int32_t first = grc::Int(grc, kGRCFiltroPrimo);
    const int32_t last = grc::Int(grc, kGRCFiltroUltimo);
    switch (grc::Int(grc, kGRCFiltroModo)) {
    case 2:
        // Only the last element, n equal to m, keeps its draw flag.
        if (n < m) draw = 0;
        return;
    case 3:
        if (n < first) draw = 0;
        // With limits 3 and 5, element 2 is skipped, while element 6 raises stop but leaves draw
        // as it was.
        if (n > last) grc::SetInt(grc, kGRCStop, 1);
        return;
    case 4:
        if (n < first || n > last) draw = 0;
        return;
    default:
        return;
    }
}
