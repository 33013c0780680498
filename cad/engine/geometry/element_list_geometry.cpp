// Fill boundaries from curves and widths carried over to converted polylines.
#include "cad/engine/geometry/element_list_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/measures.h"
#include "cad/engine/geometry/parametric_objects.h"

namespace {

constexpr int32_t kPrefissoPolilinea = 112;
// This and the next count must match the pieces PolilineaToDXF produces, 100 and 51 points less
// one; otherwise CopySpe would give widths to the wrong elements.
constexpr int32_t kSegmentiArco = 99;
constexpr int32_t kSegmentiSpline = 50;

using byte_fields::ReadWord;

// Body bytes of a boundary curve's fixed part; 0 for a type that cannot bound a fill here.
int32_t CorpoBordo(int32_t type) {
    switch (type) {
    case kTipoQSpline:
        return 152;
    case kTipoCSpline:
        return 176;
    case kTipoArcoCerchio:
        return 128;
    case kTipoArcoEllisse:
        return 136;
    case kTipoRettangolo:
    case kTipoEllisse:
        return 120;
    case kTipoCerchio:
    case kTipoPoligono:
        return 112;
    // Polylines and labels land here as well, so callers have to handle those two types before
    // they trust a zero.
    default:
        return 0;
    }
}

// Valid for segment bodies only, whose three doubles are the displacement. The bytes are copied
// out because the body pointer promises no alignment for doubles.
double Lunghezza(const uint8_t* body) {
    double v[3];
    std::memcpy(v, body, sizeof v);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The new block is obtained before the old one is released, so a failed allocation leaves the
// object's reals as they were. Even an empty list gets a block of at least 64 bytes.
void ScriviReali(OggettoEspanso& o, const std::vector<double>& reals) {
    const int32_t bytes = std::max<int32_t>(64, static_cast<int32_t>(reals.size() * sizeof(double)));
    double* block = nullptr;
    const int32_t real = Allocate(block, bytes);
    if (!block) return;
    if (!reals.empty()) std::memcpy(block, reals.data(), reals.size() * sizeof(double));
    if (o.reali) Deallocate(o.reali);
    o.reali = block;
    o.dimReali = real;
    o.numReali = static_cast<int32_t>(reals.size());
}

// The reals of a list, bounded by its block.
std::vector<double> Reali(const OggettoEspanso& o) {
    // The count is cut to what the block can hold, and a missing block or a negative count gives
    // an empty vector.
    const int32_t n = o.reali ? std::min(std::max(0, o.numReali), std::max(0, o.dimReali) / kDimReale) : 0;
    return std::vector<double>(o.reali, o.reali + n);
}

} // namespace

void FillAddObject(RecordModulo& module, OggettoEspanso& fill, const OggettoEspanso& curve) {
    if (curve.tipo == kTipoScritta) {
        // A label enters as the polyline of its border.
        OggettoEspanso label, border;
        CreateOggetto(label);
        CopyOggetto(label, curve);
        CreateOggettoTipo(border, kTipoPolilinea);
        RTestoBordo(module, label, border);
        // The nested call receives a polyline and so goes through the branch below. A border
        // without elements adds nothing to the fill.
        if (ReadWord(border.fissa + kOffPolilineaNumElementi) > 0) FillAddObject(module, fill, border);
        TerminateOggetto(border);
        TerminateOggetto(label);
        return;
    }
    // The element header is the type in the first four bytes and the body length in the next four.
    uint8_t header[8] = {};
    std::memcpy(header, &curve.tipo, 4);
    int32_t position = 0;
    if (curve.tipo == kTipoPolilinea) {
        // The first 112 bytes of the fixed part, then the element list as it stands.
        const int32_t inUse = ReadWord(curve.fissa + kOffPolilineaDimVariabile);
        // Checked before any copy: the bytes in use must lie within the variable block and the
        // fixed part must cover the prefix.
        if (inUse < 0 || inUse > curve.dimVariabile || curve.dimFissa < kPrefissoPolilinea) {
            CADFatalError("FillAddObject");
            return;
        }
        // For 64 bytes of elements in use the body is 176 bytes long, prefix first.
        const int32_t length = kPrefissoPolilinea + inUse;
        uint8_t* body = nullptr;
        Allocate(body, length);
        if (!body) return;
        std::memcpy(body, curve.fissa, kPrefissoPolilinea);
        if (inUse > 0) std::memcpy(body + kPrefissoPolilinea, curve.variabile, static_cast<size_t>(inUse));
        std::memcpy(header + 4, &length, 4);
        AccessElemFI(fill, position, header, body, 12);
        Deallocate(body);
        return;
    }
    const int32_t length = CorpoBordo(curve.tipo);
    // Rejects both a type that cannot bound a fill and a fixed part too short for the bytes about
    // to be read.
    if (length == 0 || curve.dimFissa < length) {
        CADFatalError("FillAddObject");
        return;
    }
    std::memcpy(header + 4, &length, 4);
    AccessElemFI(fill, position, header, curve.fissa, 12);
}

void FillAssGetObject(RecordModulo& module, OggettoEspanso& oggetto, int32_t code, int32_t& type) {
    // Zero stays as the answer when the code is not positive or not found, and the caller's object
    // is then not touched.
    type = 0;
    const int32_t pos = code > 0 ? BoxElementFind(module.oggetti, code) : 0;
    if (pos == 0) return;
    EspandiOggettoModulo(module, pos, oggetto);
    ParametriOggetto(module, oggetto);
    // Taken before the label is replaced by its border, so the caller learns the original type
    // while the record it gets back is a polyline.
    type = oggetto.tipo;
    if (oggetto.tipo == kTipoScritta) {
        // The caller's record comes back holding the polyline of the label's border.
        OggettoEspanso border;
        CreateOggettoTipo(border, kTipoPolilinea);
        RTestoBordo(module, oggetto, border);
        // After the swap, border holds the label, and that is what TerminateOggetto releases.
        std::swap(oggetto, border);
        TerminateOggetto(border);
        return;
    }
    // The object has been expanded all the same; only the type tells the caller that it cannot
    // serve as a boundary.
    if (oggetto.tipo != kTipoPolilinea && CorpoBordo(oggetto.tipo) == 0) type = 0;
}

// Three cases: a target that is no polyline takes the pair unchanged, a curve made into a polyline
// gets its pair spread along the length, and a polyline made from a polyline is matched element by
// element. The target's reals are replaced only at the end of a case, so the early returns leave
// them alone.
void CopySpe(OggettoEspanso& target, const OggettoEspanso& source) {
    const std::vector<double> reals = Reali(source);
    if (reals.empty()) return;
    if (target.tipo != kTipoPolilinea) {
        if (reals.size() != 2) {
            CADFatalError("CopySpe1");
            return;
        }
        ScriviReali(target, reals);
        return;
    }
    if (source.tipo != kTipoPolilinea) {
        if (source.tipo < kTipoRetta || source.tipo > kTipoPoligono) return;
        // A curve made into a polyline: its start and end widths run along the elements' lengths.
        const int32_t m = ReadWord(target.fissa + kOffPolilineaNumElementi);
        // Entry i is the length from the start to the end of element i, with 0 in front, so
        // element i runs from entry i - 1 to entry i.
        std::vector<double> cumulative{0.0};
        for (int32_t i = 1; i <= m; ++i) {
            uint8_t *header = nullptr, *body = nullptr;
            if (!ElementoLista(target, i, header, body)) return;
            const int32_t kind = ReadWord(header);
            if (kind != kElementoSegmento && kind != kElementoQSpline && kind != kElementoCSpline && kind != kElementoArco) {
                CADFatalError("PolilineaElemToRP");
                return;
            }
            cumulative.push_back(cumulative.back() + LunghezzaElementoPolilinea(kind, body));
        }
        const double w0 = reals[0], w1 = reals.size() > 1 ? reals[1] : reals[0];
        const double total = cumulative.back();
        // Width gained per unit of length. Widths 1 and 3 over elements of length 2 and 6 give g =
        // 0.25 and the pairs 1, 1.5 and 1.5, 3. With no total length every entry is 0, so the
        // fallback value has no effect and all widths equal w0.
        const double g = total > 0 ? (w1 - w0) / total : 1.0;
        std::vector<double> out;
        for (int32_t i = 1; i <= m; ++i) {
            out.push_back(w0 + g * cumulative[i - 1]);
            out.push_back(w0 + g * cumulative[i]);
        }
        ScriviReali(target, out);
        return;
    }
    const int32_t targetCount = ReadWord(target.fissa + kOffPolilineaNumElementi);
    const int32_t sourceCount = ReadWord(source.fissa + kOffPolilineaNumElementi);
    // Two widths per target element; those the loop does not reach keep 0.
    std::vector<double> out(static_cast<size_t>(2 * std::max(0, targetCount)), 0.0);
    int32_t cursor = 1;
    for (int32_t i = 1; i <= sourceCount && cursor <= targetCount; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(source, i, header, body)) return;
        // Element i owns reals 2i - 2 and 2i - 1. A list shorter than the elements counts as width
        // 0 from there on.
        const double a = 2 * i - 1 <= static_cast<int32_t>(reals.size()) ? reals[2 * i - 2] : 0.0;
        const double b = 2 * i <= static_cast<int32_t>(reals.size()) ? reals[2 * i - 1] : 0.0;
        int32_t k = 0;
        switch (ReadWord(header)) {
        case kElementoSegmento:
            k = 1;
            break;
        case kElementoArco: {
            uint8_t *th = nullptr, *tb = nullptr;
            if (!ElementoLista(target, cursor, th, tb)) return;
            // The target tells what became of the arc: still an arc at the cursor means it was
            // kept whole, anything else that it was broken into segments.
            k = ReadWord(th) == kElementoArco ? 1 : kSegmentiArco;
            break;
        }
        case kElementoQSpline:
        case kElementoCSpline:
            k = kSegmentiSpline;
            break;
        default:
            CADFatalError("CopySpe2");
            return;
        }
        // Never runs past the target's last element, even if it has fewer pieces than expected.
        k = std::min(k, targetCount - cursor + 1);
        if (k == 1) {
            out[2 * cursor - 2] = a;
            out[2 * cursor - 1] = b;
            ++cursor;
            continue;
        }
        std::vector<double> lengths;
        double total = 0;
        for (int32_t j = 0; j < k; ++j) {
            uint8_t *th = nullptr, *tb = nullptr;
            if (!ElementoLista(target, cursor + j, th, tb)) return;
            lengths.push_back(Lunghezza(tb));
            total += lengths.back();
        }
        // From a = 2 to b = 4 over pieces of length 1 and 3 the rate is 0.5, giving 2 to 2.5 and
        // 2.5 to 4. Each piece starts with the width at which the last one ended.
        const double rate = total == 0 ? 0.0 : (b - a) / total;
        double w = a;
        for (int32_t j = 0; j < k; ++j) {
            out[2 * (cursor + j) - 2] = w;
            w += lengths[j] * rate;
            out[2 * (cursor + j) - 1] = w;
        }
        cursor += k;
    }
    ScriviReali(target, out);
}
