#include "cad/engine/render/fill_drawing.h"

#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_extents.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/hatch_patterns.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/polygons.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi.h"

namespace {

using grc::Int;
using grc::SetInt;


// Colour modes of the view record (draw modes 302, 303/304 and 305/306).
constexpr int32_t kColoreCancella = 2;
constexpr int32_t kColoreFisso = 3;
constexpr int32_t kColoreElastico = 4;
// Pen-state fill mode of solid and shade fills: always filled.
constexpr int32_t kRiempimentoPieno = 2;

// The device-point buffer of the one-region form starts this large and doubles when full.
constexpr int32_t kBufferRegioneIniziale = 512;
// No fill needs point lists beyond this; larger ones come from damaged data and are cut short.
constexpr int64_t kMaxByteLista = int64_t{1} << 29;

bool UnaRegione(const OggettoEspanso& fill) {
    return (fill.fissa[kOffRiempimentoBordo] & kRiempimentoUnaRegione) != 0;
}

// The points of one boundary in view coordinates, in an engine block of size bytes.
struct Bordo {
    Bordo() = default;
    Bordo(const Bordo&) = delete;
    Bordo& operator=(const Bordo&) = delete;
    ~Bordo() {
        if (punti) Deallocate(punti);
    }
    Vettore3* punti = nullptr;
    int32_t size = 0;
    int32_t count = 0;
};

// Region points of boundary i through its own frame into view coordinates. False when the fill's
// boundary list cannot be read at i (nor beyond it); a boundary of fewer than 3 points is left
// untransformed for the caller to skip.
bool CalcolaBordo(uint8_t* grc, RecordModulo& module, const OggettoEspanso& fill, int32_t i, Bordo& b) {
    Vettore3 origin{0, 0, 0};
    MatriceRotazione matrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    b.count = 0;
    const bool read = BordoFillToRP(module, fill, i, b.punti, b.count, origin, matrix);
    b.size = b.punti ? b.count * static_cast<int32_t>(sizeof(Vettore3)) : 0;
    if (!read) return false;
    if (b.count >= kMinPuntiBordo) {
        SetTrasfGRC(grc, origin, matrix);
        TrasPuntiGRC(grc, b.punti, b.count);
        TrasPW(grc, b.punti, b.count);
    }
    return true;
}

// Makes room for needed bytes in a growing list block, keeping its contents. False when the list
// would grow beyond any real fill or the memory cannot be had.
template <typename T> bool SpazioBlocco(T*& block, int32_t& size, int64_t needed) {
    if (needed > kMaxByteLista) return false;
    if (needed <= size && block) return true;
    void* cell = block;
    ExpandMemoryDouble(cell, size, static_cast<int32_t>(needed));
    block = static_cast<T*>(cell);
    return block && needed <= size;
}

// Every boundary of at least 3 points, one after the other, with a count per ring.
struct Anelli {
    Anelli() = default;
    Anelli(const Anelli&) = delete;
    Anelli& operator=(const Anelli&) = delete;
    ~Anelli() {
        if (punti) Deallocate(punti);
        if (conteggi) Deallocate(conteggi);
    }
    bool Aggiungi(const Bordo& b) {
        const int64_t bytes = (int64_t{totale} + b.count) * static_cast<int64_t>(sizeof(Vettore3));
        const int64_t ring = (int64_t{anelli} + 1) * static_cast<int64_t>(sizeof(int32_t));
        if (!SpazioBlocco(punti, dimPunti, bytes) || !SpazioBlocco(conteggi, dimConteggi, ring)) return false;
        std::memcpy(punti + totale, b.punti, sizeof(Vettore3) * static_cast<size_t>(b.count));
        conteggi[anelli++] = b.count;
        totale += b.count;
        return true;
    }
    Vettore3* punti = nullptr;
    int32_t dimPunti = 0;
    int32_t totale = 0;
    int32_t* conteggi = nullptr;
    int32_t dimConteggi = 0;
    int32_t anelli = 0;
};

// Collects the boundaries 1..boundaries of at least 3 points in view coordinates.
void RaccogliAnelli(uint8_t* grc, RecordModulo& module, const OggettoEspanso& fill, int32_t boundaries,
                    Anelli& anelli) {
    Bordo b;
    for (int32_t i = 1; i <= boundaries; ++i) {
        if (!CalcolaBordo(grc, module, fill, i, b)) break;
        if (b.count < kMinPuntiBordo) continue;
        if (!anelli.Aggiungi(b)) break;
    }
}

// Purpose 2: every boundary must lie wholly inside the pick box; the first that does not ends
// the test with no hit.
void TestInterno(uint8_t* grc, RecordModulo& module, const OggettoEspanso& fill, int32_t boundaries) {
    const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);
    Bordo b;
    for (int32_t i = 1; i <= boundaries; ++i) {
        if (!CalcolaBordo(grc, module, fill, i, b)) break;
        if (b.count < kMinPuntiBordo) continue;
        int32_t flag = 0;
        TestPolilineaFinestra(box, b.punti, b.count, flag, kPolilineaChiusa, kTestInterno);
        if (!flag) {
            SetInt(grc, kGRCColpito, 0);
            SetInt(grc, kGRCStop, 1);
            return;
        }
        SetInt(grc, kGRCColpito, 1);
        SetInt(grc, kGRCStop, 0);
    }
}

// Whether a corner of the pick box lies inside the fill: inside an odd number of its boundaries.
bool AngoloInterno(const BoxQuattroAngoli& box, const Anelli& anelli) {
    for (const Vettore3& corner : box.angolo) {
        int32_t odd = 0;
        for (int32_t r = 0, start = 0; r < anelli.anelli; start += anelli.conteggi[r], ++r) {
            int32_t flag = 0;
            PuntoInternoPoligono(anelli.punti + start, anelli.conteggi[r], corner, flag);
            odd ^= flag ? 1 : 0;
        }
        if (odd) return true;
    }
    return false;
}

// Draws the pattern of one boundary: the hatch or shade of that boundary, or the whole module
// once under the region in force.
void DisegnaMotivo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill, int32_t tipo,
                   int32_t i, OggettoEspanso& istanza) {
    switch (tipo) {
    case kFillTratteggio:
        DrawFillTratteggio(module, fill, i);
        return;
    case kFillSfumatura:
        DrawFillShade(module, fill, i);
        return;
    case kFillModulo:
        DisegnaOggetto_Modulo(document, module, istanza);
        return;
    default:
        return;
    }
}

// The module instance a module fill draws: the fill's frame, its scale on all three axes, its
// module and its mirror bit. It takes the fill's layer, so that the module's objects inherit the
// attributes of the layer the fill is on, as those of an instance placed there would.
void IstanzaModulo(OggettoEspanso& fill, OggettoEspanso& istanza) {
    CreateOggettoTipo(istanza, kTipoModulo);
    std::memcpy(istanza.fissa, fill.fissa, kDimRiferimento);
    const double scala = grc::Real(fill.fissa, kOffRiempimentoScala);
    for (int32_t k = 0; k < 3; ++k)
        grc::SetReal(istanza.fissa, kOffModuloScala + 8 * k, scala);
    SetInt(istanza.fissa, kOffModuloTipo, Int(fill.fissa, kOffRiempimentoModulo));
    SetInt(istanza.fissa, kOffModuloCodice, Int(fill.fissa, kOffRiempimentoModulo + 4));
    int32_t modo = fill.fissa[kOffRiempimentoModoOggetto] & kModoSpecchiato;
    ModoOggetto(istanza, modo, 2);
    istanza.layer = fill.layer;
}

// Selects region as the clip of both contexts on top of the clip in force, and gives the state
// that puts that clip back (RestoreDCGRC), so a fill drawn inside another module fill, or under
// a caller's clip, stays inside it.
int32_t ClipRegione(uint8_t* grc, HRGN region) {
    const int32_t state = SaveDCGRC(grc);
    SelectClipRgnGRC(grc, region);
    return state;
}

void FineClip(uint8_t* grc, HRGN region, int32_t state) {
    RestoreDCGRC(grc, state);
    DeleteObject(region);
}

// One-region form of a pattern: all clipped boundaries make one even-odd region, and the pattern
// of every boundary is drawn under it. In a touch test no region is made.
void MotivoUnaRegione(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill,
                      int32_t boundaries, int32_t tipo, OggettoEspanso& istanza) {
    uint8_t* grc = module.grc;
    const bool tocca = grc::Scopo(grc) == kScopoTocca;
    const auto repaint = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxRidisegno);
    POINT* device = nullptr;
    int32_t dimDevice = 0;
    int32_t totale = 0;
    int32_t* conteggi = nullptr;
    int32_t dimConteggi = 0;
    int32_t anelli = 0;
    int32_t letti = 0;
    SpazioBlocco(device, dimDevice, kBufferRegioneIniziale);
    Bordo b;
    for (int32_t i = 1; i <= boundaries; ++i) {
        if (!CalcolaBordo(grc, module, fill, i, b)) break;
        letti = i;
        if (b.count < kMinPuntiBordo) continue;
        ClipPoligonoBox(repaint, b.punti, b.size, b.count);
        if (b.count < kMinPuntiBordo || tocca) continue;
        const int64_t bytes = (int64_t{totale} + b.count) * static_cast<int64_t>(sizeof(POINT));
        const int64_t ring = (int64_t{anelli} + 1) * static_cast<int64_t>(sizeof(int32_t));
        if (!SpazioBlocco(device, dimDevice, bytes) || !SpazioBlocco(conteggi, dimConteggi, ring)) break;
        TrasPuntiDevice(grc, b.punti, device + totale, b.count);
        totale += b.count;
        conteggi[anelli++] = b.count;
    }
    HRGN region = 0;
    int32_t state = 0;
    // Without a ring there is no region, and drawing without one would cover the whole view.
    if (!tocca && anelli > 0) region = CreatePolyPolygonRgn(device, conteggi, anelli, ALTERNATE);
    if (region) state = ClipRegione(grc, region);
    if (tocca || region) {
        for (int32_t i = 1; i <= letti && !grc::Stopped(grc); ++i)
            DisegnaMotivo(document, module, fill, tipo, i, istanza);
    }
    if (region) FineClip(grc, region, state);
    if (device) Deallocate(device);
    if (conteggi) Deallocate(conteggi);
}

// Separate form: each clipped boundary is a region of its own with its own pattern.
void MotivoSeparato(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill, int32_t boundaries,
                    int32_t tipo, OggettoEspanso& istanza) {
    uint8_t* grc = module.grc;
    const bool tocca = grc::Scopo(grc) == kScopoTocca;
    const auto repaint = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxRidisegno);
    Bordo b;
    for (int32_t i = 1; i <= boundaries && !grc::Stopped(grc); ++i) {
        if (!CalcolaBordo(grc, module, fill, i, b)) break;
        if (b.count < kMinPuntiBordo) continue;
        ClipPoligonoBox(repaint, b.punti, b.size, b.count);
        if (b.count < kMinPuntiBordo) continue;
        if (tocca) {
            DisegnaMotivo(document, module, fill, tipo, i, istanza);
            continue;
        }
        // Device points take a third of the room of the world points they replace.
        auto* device = reinterpret_cast<POINT*>(b.punti);
        TrasPuntiDevice(grc, b.punti, device, b.count);
        const HRGN region = CreatePolygonRgn(device, b.count, ALTERNATE);
        if (!region) continue;
        const int32_t state = ClipRegione(grc, region);
        DisegnaMotivo(document, module, fill, tipo, i, istanza);
        FineClip(grc, region, state);
    }
}

} // namespace

void ObjectFillToRP(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill) {
    uint8_t* grc = module.grc;
    if (!grc) return;
    if (!FillLeggibile(fill)) {
        // A fill record too short for its type comes from damaged data: nothing can be read.
        ReportDatoInutilizzabile("ObjectFillToRP_Dati");
        SetInt(grc, kGRCModoRiempimento, 0);
        return;
    }
    int32_t tipo = fill.fissa[kOffRiempimentoModo];
    const int32_t modoColore = Int(grc, kGRCModoColore);
    const int32_t scopo = grc::Scopo(grc);
    bool disegna = true;
    if (tipo == kFillSolido) {
        // Erasing in the background colour leaves solid areas alone (they would wipe what lies
        // under them).
        if (modoColore == kColoreCancella)
            disegna = false;
        else
            SetInt(grc, kGRCModoRiempimento, kRiempimentoPieno);
    } else if (tipo == kFillSfumatura) {
        if (modoColore == kColoreCancella) {
            disegna = false;
        } else {
            // A forced or rubber-band colour has no shades: the area is drawn solid in it, and a
            // touch test needs only the area.
            if (modoColore == kColoreFisso || modoColore == kColoreElastico || scopo == kScopoTocca)
                tipo = kFillSolido;
            SetInt(grc, kGRCModoRiempimento, kRiempimentoPieno);
        }
    }
    if (disegna) {
        const int32_t bordi = NumeroBordiFill(fill);
        switch (scopo) {
        case kScopoVisualizza:
        case kScopoMetafile:
            if (tipo == kFillSolido)
                DrawFillSolid(module, fill, bordi);
            else if (tipo >= kFillTratteggio && tipo <= kFillSfumatura)
                DrawFillPattern(document, module, fill, bordi);
            else
                ReportDatoInutilizzabile("Fill1"); // a fill mode read from a damaged file
            break;
        case kScopoInterno:
            TestInterno(grc, module, fill, bordi);
            break;
        case kScopoTocca: {
            Anelli anelli;
            RaccogliAnelli(grc, module, fill, bordi, anelli);
            if (!AngoloInterno(grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione), anelli)) {
                SetInt(grc, kGRCColpito, 0);
                SetInt(grc, kGRCStop, 1);
            } else if (tipo == kFillSolido) {
                DrawFillSolid(module, fill, bordi);
            } else if (tipo >= kFillTratteggio && tipo <= kFillSfumatura) {
                DrawFillPattern(document, module, fill, bordi);
            } else {
                ReportDatoInutilizzabile("Fill2");
            }
            break;
        }
        default:
            CADFatalError("Fill3");
            break;
        }
    }
    SetInt(grc, kGRCModoRiempimento, 0);
}

void DrawFillSolid(RecordModulo& module, OggettoEspanso& fill, int32_t boundaries) {
    uint8_t* grc = module.grc;
    if (!grc || !FillLeggibile(fill)) return;
    PennaLinea pen;
    CreatePenLine(grc, pen);
    if (UnaRegione(fill)) {
        Anelli anelli;
        RaccogliAnelli(grc, module, fill, boundaries, anelli);
        if (anelli.anelli > 0) DrawPolyPolygon(grc, anelli.punti, anelli.conteggi, anelli.anelli);
    } else {
        Bordo b;
        for (int32_t i = 1; i <= boundaries && !grc::Stopped(grc); ++i) {
            if (!CalcolaBordo(grc, module, fill, i, b)) break;
            if (b.count < kMinPuntiBordo) continue;
            DrawPolygon(grc, b.punti, b.count);
        }
    }
    DeletePenLine(grc, pen);
}

void DrawFillPattern(RecordDocumento& document, RecordModulo& module, OggettoEspanso& fill,
                     int32_t boundaries) {
    uint8_t* grc = module.grc;
    if (!grc || !FillLeggibile(fill)) return;
    const bool tocca = grc::Scopo(grc) == kScopoTocca;
    if (tocca) {
        // The boundaries must be touched as an area first; then the pattern decides, so a pick
        // box between two hatch lines is no touch.
        const int32_t colpito = Int(grc, kGRCColpito);
        SetInt(grc, kGRCColpito, 0);
        DrawFillSolid(module, fill, boundaries);
        const bool area = Int(grc, kGRCColpito) == 1;
        SetInt(grc, kGRCColpito, colpito);
        if (!area) return;
        SetInt(grc, kGRCStop, 0);
    }
    const int32_t tipo = fill.fissa[kOffRiempimentoModo];
    OggettoEspanso istanza{};
    if (tipo == kFillModulo) IstanzaModulo(fill, istanza);
    const int32_t state = tocca ? 0 : SaveDCGRC(grc);
    if (UnaRegione(fill))
        MotivoUnaRegione(document, module, fill, boundaries, tipo, istanza);
    else
        MotivoSeparato(document, module, fill, boundaries, tipo, istanza);
    if (!tocca) RestoreDCGRC(grc, state);
    if (tipo == kFillModulo) TerminateOggetto(istanza);
}
