/*
 * Decides whether an object would draw nothing, and counts or deletes such objects across a
 * module. NullObjectTest looks at the type: simple shapes are settled by their size fields,
 * polylines and surfaces by MisureOggetto, and fills, texts and pictures by helpers that measure
 * paths or look for visible characters. Whatever cannot be read or recognized in a fill boundary
 * makes the fill not null, since the answer drives deletion. CancellaOggettiNulli expands each
 * stored object into one reused working record, tests it, and then either counts it or passes it
 * to AccessMDOgg.
 */
#include "cad/engine/geometry/null_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/measures.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/vector.h"

namespace {

// Fixed-part fields read by the tests (offsets from the start of the fixed part).
constexpr int32_t kOffScala = 96;          // point, label, text
constexpr int32_t kOffQuotaScala = 104;    // dimension
// Upper limit of points built for one boundary, 1,048,576, so that a wild count cannot ask for an
// enormous block.
constexpr int32_t kMaxPuntiBordo = 1 << 20;

double Reale(const uint8_t* f, int32_t at) {
    // Copied byte by byte because the fixed part is a plain byte block, and a cast pointer would
    // depend on its alignment.
    double v;
    std::memcpy(&v, f + at, 8);
    return v;
}
int32_t Intero(const uint8_t* f, int32_t at) {
    int32_t v;
    std::memcpy(&v, f + at, 4);
    return v;
}
double Lunghezza(const uint8_t* f, int32_t at) {
    // hypot keeps a vector of 1e-300 from squaring to 0.
    return std::hypot(Reale(f, at), Reale(f, at + 8), Reale(f, at + 16));
}
// Exact comparison: -0.0 counts as zero, while 1e-300 and a value that is not a number do not.
bool Zero(double v) { return v == 0.0; }

// The closing side can be left out: an open path has length 0 only if its points coincide, and
// then the closing side is 0 too.
double PercorsoAperto(const std::vector<Vettore3>& punti) {
    if (punti.empty()) return 0.0;
    double misure[4] = {};
    MisurePoligono(punti.data(), static_cast<int32_t>(punti.size()), misure);
    return misure[0];
}

// The open path length through the standard points of one fill boundary; false when the
// boundary type has no points (after the fatal error "ObjectFillToRP").
bool LunghezzaBordo(int32_t tipo, const uint8_t* corpo, int32_t dimCorpo, double& lunghezza) {
    lunghezza = 0.0;
    std::vector<Vettore3> punti;
    if (tipo == kTipoPolilinea) {
        // A body too short to hold the fixed part cannot be rebuilt. It reports length 0 with
        // success, so the boundary counts as collapsed.
        if (dimCorpo < kDimFissaPolilineaBordo) return true;
        // The body is a polyline's fixed part followed by its elements. It is unpacked into a
        // temporary object so that the ordinary polyline routines can produce the points.
        OggettoEspanso pl;
        CreateOggettoTipo(pl, kTipoPolilinea);
        std::memcpy(pl.fissa, corpo, kDimFissaPolilineaBordo);
        const int32_t elementi = dimCorpo - kDimFissaPolilineaBordo;
        // The block is replaced only when the elements do not fit. Its old contents are not
        // needed, so it is freed before the new one is requested. The recorded size must follow
        // the block, and becomes 0 if the allocation fails.
        if (elementi > pl.dimVariabile) {
            Deallocate(pl.variabile);
            Allocate(pl.variabile, elementi);
            pl.dimVariabile = pl.variabile ? elementi : 0;
        }
        if (elementi > 0 && pl.variabile) std::memcpy(pl.variabile, corpo + kDimFissaPolilineaBordo, elementi);
        int32_t n = 0;
        PolilineaGetNv(pl, n, 1);
        if (n > 0 && n <= kMaxPuntiBordo) {
            punti.resize(static_cast<size_t>(n));
            PolilineaToRP(pl, punti.data(), n, 1);
            // The count is passed to PolilineaToRP too, so the vector is cut again to the value it
            // holds afterwards.
            punti.resize(static_cast<size_t>(n > 0 ? n : 0));
        }
        // The temporary object owns its blocks, so no path may return between its creation and
        // this call.
        TerminateOggetto(pl);
        lunghezza = PercorsoAperto(punti);
        return true;
    }
    int32_t dimFissa = 0;
    switch (tipo) {
    case kTipoQSpline: case kTipoCSpline: case kTipoArcoCerchio: case kTipoArcoEllisse:
    case kTipoRettangolo: case kTipoCerchio: case kTipoEllisse: case kTipoPoligono:
        SizeStOggetto(dimFissa, tipo);
        break;
    default:
        CADFatalError("ObjectFillToRP");
        return false;
    }
    // The buffer has the full size of the type and starts as zeros. A shorter body leaves its last
    // fields at 0 and a longer one is cut, so the point routines read inside the buffer either
    // way.
    std::vector<uint8_t> fissa(static_cast<size_t>(dimFissa > 0 ? dimFissa : 0), 0);
    std::memcpy(fissa.data(), corpo, static_cast<size_t>(std::min(dimCorpo, dimFissa)));
    const uint8_t* f = fissa.data();
    switch (tipo) {
    case kTipoQSpline: punti.resize(51); QSplineToRP(f, punti.data(), 51); break;
    case kTipoCSpline: punti.resize(51); CSplineToRP(f, punti.data(), 51); break;
    case kTipoArcoCerchio: punti.resize(100); ArcoCerchioToRP(f, punti.data(), 100); break;
    case kTipoCerchio: punti.resize(100); CerchioToRP(f, punti.data(), 100); break;
    case kTipoArcoEllisse: punti.resize(160); ArcoEllisseToRP(f, punti.data(), 160); break;
    case kTipoEllisse: punti.resize(160); EllisseToRP(f, punti.data(), 160); break;
    case kTipoRettangolo: punti.resize(4); RettangoloToRP(f, punti.data()); break;
    case kTipoPoligono: {
        const int32_t lati = Intero(f, kOffPoligonoLati);
        // A side count no polygon can have gives no points rather than a runaway block.
        if (lati < 1 || lati > kMaxPuntiBordo) break;
        punti.resize(static_cast<size_t>(lati));
        PoligonoToRP(f, punti.data());
        break;
    }
    default: break;
    }
    lunghezza = PercorsoAperto(punti);
    return true;
}

bool RiempimentoNullo(const OggettoEspanso& o) {
    // A fill that takes its boundary from ties is judged by the ties alone; its stored boundaries
    // are not examined.
    if ((o.fissa[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) != 0) return o.numLegami == 0;
    const int32_t bordi = Intero(o.fissa, kOffRiempimentoNumBordi);
    if (bordi <= 0) return true;
    for (int32_t i = 1; i <= bordi; ++i) {
        uint8_t* testa = nullptr;
        uint8_t* corpo = nullptr;
        // An unreadable element or an unknown boundary type answers not null, so the fill is kept.
        // One boundary with some length is enough to end the search.
        if (!ElementoLista(o, i, testa, corpo)) return false;
        double lunghezza = 0.0;
        if (!LunghezzaBordo(Intero(testa, 0), corpo, Intero(testa, 4), lunghezza)) return false;
        if (!Zero(lunghezza)) return false;
    }
    return true;
}

// Codes 0 to 32 are blank, control characters included. Any higher code counts as visible, even a
// no-break space (160).
bool Vuoto(char16_t c) { return c <= 32; }

bool ScrittaNulla(const OggettoEspanso& o) {
    const int32_t n = o.fissa[kOffScrittaNumCaratteri];
    if (n == 0) return true;
    // The count is one byte and can reach 255, so it is limited to the capacity of the text field
    // before the characters are read.
    const int32_t leggibili = std::min(n, kMaxCaratteriScritta);
    bool vuota = true;
    for (int32_t i = 0; i < leggibili && vuota; ++i) {
        char16_t c;
        std::memcpy(&c, o.fissa + kOffScrittaTesto + 2 * i, 2);
        if (!Vuoto(c)) vuota = false;
    }
    return vuota || Zero(Reale(o.fissa, kOffScala));
}

// The line table lies after the characters: line count, record size, then one record per line
// beginning with the line's length in bytes (16 bits). Reads stay inside the variable part.
bool TestoNullo(const OggettoEspanso& o) {
    if (Intero(o.fissa, kOffTestoCaratteri) == 0) return true; // no line table
    if (Zero(Reale(o.fissa, kOffScala))) return true;
    // The first visible character settles the matter. The start of a line is a byte offset into
    // the variable part, and characters take two bytes each.
    for (const RigaTesto& riga : RigheTesto(o)) {
        for (int32_t k = 0; k < riga.caratteri; ++k) {
            char16_t c;
            std::memcpy(&c, o.variabile + riga.inizio + 2 * k, 2);
            if (!Vuoto(c)) return false;
        }
    }
    return true;
}

bool ImmagineNulla(const uint8_t* f) {
    if (Zero(Reale(f, 96)) && Zero(Reale(f, 104))) return true;
    // The size alone does not settle a picture, so its four corners are computed and it is null if
    // they all coincide.
    std::vector<Vettore3> angoli(4);
    ImmagineVertici(f, angoli.data());
    return Zero(PercorsoAperto(angoli));
}

} // namespace

void NullObjectTest(const OggettoEspanso& object, int32_t& null) {
    const uint8_t* f = object.fissa;
    bool nullo = false;
    double misure[5];
    switch (object.tipo) {
    case kTipoPunto: nullo = Zero(Reale(f, kOffScala)); break;
    case kTipoRetta: nullo = Zero(Lunghezza(f, 96)); break;
    case kTipoQSpline: nullo = Zero(Lunghezza(f, 96)) && Zero(Lunghezza(f, 120)); break;
    case kTipoCSpline: nullo = Zero(Lunghezza(f, 96)) && Zero(Lunghezza(f, 120)) && Zero(Lunghezza(f, 144)); break;
    // Either a zero radius or a zero sweep removes a circle arc. An ellipse arc, a rectangle or an
    // ellipse needs both sizes at 0, because one size left still draws a segment.
    case kTipoArcoCerchio: nullo = Zero(Reale(f, 96)) || Zero(Reale(f, 112)); break;
    case kTipoArcoEllisse: nullo = (Zero(Reale(f, 96)) && Zero(Reale(f, 104))) || Zero(Reale(f, 120)); break;
    case kTipoRettangolo:
    case kTipoEllisse: nullo = Zero(Reale(f, 96)) && Zero(Reale(f, 104)); break;
    // A negative radius is null too, unlike the sizes of the other types, which are compared with
    // 0 only.
    case kTipoCerchio: nullo = Reale(f, 96) <= 0.0; break;
    case kTipoPoligono: nullo = Zero(Reale(f, 96)); break;
    case kTipoPolilinea:
        nullo = Intero(f, kOffPolilineaNumElementi) <= 0;
        if (!nullo) {
            // MisureOggetto fills all five entries first, so the array needs no initial values. A
            // perimeter it did not compute stays at 1e300 and reads as not null.
            MisureOggetto(object, misure);
            nullo = Zero(misure[kMisuraPerimetro]);
        }
        break;
    case kTipoQuota: nullo = Intero(f, kOffQuotaNumElementi) <= 0 || Zero(Reale(f, kOffQuotaScala)); break;
    case kTipoRiempimento: nullo = RiempimentoNullo(object); break;
    case kTipoScritta: nullo = ScrittaNulla(object); break;
    case kTipoTesto: nullo = TestoNullo(object); break;
    case kTipoImmagine: nullo = ImmagineNulla(f); break;
    case kTipoModulo:
        // One zero scale factor is enough here, whereas a prism must have all three sizes at 0.
        nullo = Zero(Reale(f, kOffModuloScala)) || Zero(Reale(f, kOffModuloScala + 8)) ||
                Zero(Reale(f, kOffModuloScala + 16));
        break;
    case kTipoSuperficie:
        MisureOggetto(object, misure);
        nullo = Zero(misure[kMisuraSuperficie]);
        break;
    case kTipoPrisma: nullo = Zero(Reale(f, 96)) && Zero(Reale(f, 104)) && Zero(Reale(f, 112)); break;
    case kTipoCilindro: nullo = Zero(Reale(f, 96)) && Zero(Reale(f, 104)); break;
    default: CADFatalError("NullObjectTest"); break;
    }
    null = nullo ? 1 : 0;
}

void CancellaOggettiNulli(RecordDocumento& document, RecordModulo& module, void*& undo, int32_t& null,
                          int32_t& withParameters, int32_t& mode) {
    // Every undo record written by the deletions lands in the caller's block.
    std::swap(module.undo, undo);
    OggettoEspanso o;
    CreateOggetto(o);
    if (mode == 0) {
        null = 0;
        withParameters = 0;
    }
    // Going from the last position down means that a deletion cannot shift the positions still to
    // be visited.
    for (int32_t pos = module.oggetti.count; pos >= 1; --pos) {
        DescrittoreOggetto d;
        std::memcpy(&d, BoxElementAt(module.oggetti, pos), sizeof d);
        EspandiOggetto(o, BoxElementData(module.oggetti, pos), d);
        int32_t nullo = 0;
        NullObjectTest(o, nullo);
        if (nullo == 0) continue;
        const bool parametri = o.numParametri != 0;
        // With five null objects, two of them with parameters, mode 0 gives the counts 5 and 2.
        // Mode 1 would then delete three, mode 2 two and mode 3 all five.
        if (mode == 0) {
            ++null;
            if (parametri) ++withParameters;
        } else if ((!parametri && (mode & kNulliSenzaParametri) != 0) ||
                   (parametri && (mode & kNulliConParametri) != 0)) {
            AccessMDOgg(document, module, o, pos, 15, 0, 0);
        }
    }
    TerminateOggetto(o);
    // Undoes the first swap: the caller gets the block with the new records and the module its own
    // buffer back. The function must not return before this point.
    std::swap(module.undo, undo);
}
