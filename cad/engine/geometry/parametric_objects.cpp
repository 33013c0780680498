// Evaluation of an object's parameters from its module's current variable values.
#include "cad/engine/geometry/parametric_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cad/engine/database/box.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

constexpr int32_t kParametriRiferimento = 6;
constexpr int32_t kParametriPuntoQuota = 3;
// A dimension point's text: at most this many bytes of the text value, into its 64 characters.
constexpr int32_t kMaxByteTestoQuota = 128;
constexpr int32_t kOffTestoPuntoQuota = 40;
constexpr int32_t kOffLunghezzaTestoPuntoQuota = 9;
constexpr int32_t kOffQuotaTipo = 120;

// A value read from a variable: a number (with its kind) or a text element.
struct Valore {
    uint8_t tipo = 0;
    int32_t intero = 0;
    double reale = 0.0;
    const uint8_t* testo = nullptr;
    int32_t byteTesto = 0;

    bool Numero() const { return tipo == kVariabileIntera || tipo == kVariabileReale; }
    double Reale() const { return tipo == kVariabileIntera ? static_cast<double>(intero) : reale; }
    // The integer a field takes (a real is rounded to the nearest); false when it has none.
    bool Intero(int32_t& v) const {
        if (tipo == kVariabileIntera) {
            v = intero;
            return true;
        }
        if (tipo != kVariabileReale || !std::isfinite(reale) || std::fabs(reale) > 1e9) return false;
        v = static_cast<int32_t>(std::lround(reale));
        return true;
    }
};

enum class Lettura { kSalta, kLetto, kFatale };

using byte_fields::ReadReal;
using byte_fields::WriteReal;
using byte_fields::ReadWord;
using byte_fields::WriteWord;

const VoceVariabile& EntryAt(const RecordModulo& module, int32_t pos) {
    return *reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, pos));
}

// The index a word names; false when it names none that can be used (a variable that does not
// exist or holds no 32-bit value counts as an index outside the bounds).
bool Indice(const RecordModulo& module, int32_t word, int64_t& index) {
    if (word < 0) {
        index = -static_cast<int64_t>(word) - kBaseIndiceLetterale;
        return true;
    }
    const int32_t pos = BoxElementFind(module.variabili, word);
    if (pos == 0 || EntryAt(module, pos).lunghezza < 4) return false;
    const uint8_t* value = ValoreCorrenteVariabile(module, pos);
    if (!value) return false;
    index = ReadWord(value);
    return true;
}

// Reads the value bound by the parameter entry at position (1-based) of an object of the type
// (steps of the variable lookup, index rule and bounds). kSalta: nothing to write, also when the
// entry names no variable the module can give it a value from (one deleted or retyped after the
// object was bound, which undo or redo brought back): the field keeps what the object stores.
Lettura LeggiValore(const RecordModulo& module, int32_t type, int32_t position, const int32_t* entry,
                    Valore& out) {
    if (!ParametroUsabile(module, type, position, entry)) return Lettura::kSalta;
    const int32_t pos = BoxElementFind(module.variabili, entry[0]);
    const VoceVariabile& v = EntryAt(module, pos);
    const int64_t size = DimElementoVariabile(v);
    int64_t offset = 0;
    if (v.dimensioni > 0) {
        int64_t i = 0, j = 0;
        if (!Indice(module, entry[1], i)) return Lettura::kSalta;
        if (i < v.inferiore1 || i > v.superiore1) return Lettura::kSalta;
        offset = i - v.inferiore1;
        if (v.dimensioni == 2) {
            if (!Indice(module, entry[2], j)) return Lettura::kSalta;
            if (j < v.inferiore2 || j > v.superiore2) return Lettura::kSalta;
            offset += (j - v.inferiore2) * (static_cast<int64_t>(v.superiore1) - v.inferiore1 + 1);
        }
    }
    const uint8_t* value = ValoreCorrenteVariabile(module, pos);
    if (!value) {
        CADFatalError("PointerValoreVariabile");
        return Lettura::kFatale;
    }
    // A value shorter than its shape promises (a damaged file) is never read past its end.
    if ((offset + 1) * size > v.lunghezza) return Lettura::kSalta;
    const uint8_t* at = value + offset * size;
    out.tipo = v.tipo;
    if (v.tipo == kVariabileIntera)
        out.intero = ReadWord(at);
    else if (v.tipo == kVariabileReale)
        out.reale = ReadReal(at);
    else {
        out.testo = at;
        out.byteTesto = static_cast<int32_t>(size);
    }
    return Lettura::kLetto;
}

// Copies a text value into a slot of the given characters, NUL-terminated within maxBytes, and
// returns the characters before the first NUL. A value longer than the slot is cut between whole
// characters: the first half of a character of two units is not kept without its second.
int32_t CopiaTesto(const Valore& v, uint8_t* slot, int32_t slotChars, int32_t maxBytes) {
    const int32_t n = std::min({v.byteTesto, 2 * slotChars, maxBytes}) & ~1;
    std::memset(slot, 0, static_cast<size_t>(2 * slotChars));
    if (n < 2) return 0;
    std::u16string units(static_cast<size_t>(n / 2), u'\0');
    std::memcpy(units.data(), v.testo, static_cast<size_t>(n));
    units.resize(std::min(units.find(u'\0'), units.size()));
    const size_t chars = platform::WholeCharsPrefix(units, static_cast<size_t>(n / 2 - 1));
    std::memcpy(slot, units.data(), 2 * chars);
    return static_cast<int32_t>(chars);
}

void ScriviSePositivo(uint8_t* at, const Valore& v) {
    if (v.Numero() && v.Reale() > 0) WriteReal(at, v.Reale());
}
void ScriviAssoluto(uint8_t* at, const Valore& v) {
    if (v.Numero()) WriteReal(at, std::fabs(v.Reale()));
}
void ScriviReale(uint8_t* at, const Valore& v) {
    if (v.Numero()) WriteReal(at, v.Reale());
}
void ScriviAngoloIniziale(uint8_t* at, const Valore& v) {
    if (v.Numero()) WriteReal(at, std::fmod(v.Reale(), kDuePi));
}
void ScriviAmpiezza(uint8_t* at, const Valore& v) {
    if (v.Numero()) WriteReal(at, NormalizzaAngolo(v.Reale()));
}
void ScriviLati(uint8_t* at, const Valore& v, int32_t most) {
    int32_t n = 0;
    if (v.Intero(n) && n >= 3 && n <= most) WriteWord(at, n);
}

// Positions from 7 of the types without an element list.
void ScriviCampo(OggettoEspanso& o, int32_t b, const Valore& v) {
    uint8_t* f = o.fissa;
    const int32_t k = b - 7; // 0-based position among the type's own fields
    switch (o.tipo) {
    case kTipoPunto:
    case kTipoRiempimento:
    case kTipoTesto:
        if (k == 0) ScriviSePositivo(f + 96, v);
        break;
    case kTipoRetta:
        if (k < 3) ScriviReale(f + 96 + 8 * k, v);
        break;
    case kTipoQSpline:
        if (k < 6) ScriviReale(f + 96 + 8 * k, v);
        break;
    case kTipoCSpline:
        if (k < 9) ScriviReale(f + 96 + 8 * k, v);
        break;
    case kTipoArcoCerchio:
        if (k == 0) ScriviAssoluto(f + 96, v);
        if (k == 1) ScriviAngoloIniziale(f + 104, v);
        if (k == 2) ScriviAmpiezza(f + 112, v);
        break;
    case kTipoArcoEllisse:
        if (k <= 1) ScriviAssoluto(f + 96 + 8 * k, v);
        if (k == 2) ScriviAngoloIniziale(f + 112, v);
        if (k == 3) ScriviAmpiezza(f + 120, v);
        break;
    case kTipoRettangolo:
    case kTipoEllisse:
        if (k <= 1) ScriviAssoluto(f + 96 + 8 * k, v);
        break;
    case kTipoCerchio:
        if (k == 0) ScriviAssoluto(f + 96, v);
        break;
    case kTipoPoligono:
        if (k == 0) ScriviAssoluto(f + 96, v);
        if (k == 1) ScriviLati(f + 104, v, 21);
        break;
    case kTipoImmagine:
        if (k <= 1) ScriviSePositivo(f + 96 + 8 * k, v);
        if (k >= 2 && k < 10) ScriviReale(f + 112 + 8 * (k - 2), v);
        break;
    case kTipoScritta:
        if (k == 0) ScriviSePositivo(f + 96, v);
        if (k == 1 && v.tipo == kVariabileTesto)
            f[kOffScrittaNumCaratteri] = static_cast<uint8_t>(std::min(
                255, CopiaTesto(v, f + kOffScrittaTesto, kMaxCaratteriScritta, 2 * kMaxCaratteriScritta)));
        break;
    case kTipoModulo:
    case kTipoPrisma:
        if (k < 3) ScriviSePositivo(f + 96 + 8 * k, v);
        break;
    case kTipoCilindro:
        if (k <= 1) ScriviSePositivo(f + 96 + 8 * k, v);
        if (k == 2) ScriviLati(f + 112, v, 80);
        break;
    default: // surface: none
        break;
    }
}

// The polyline's elements take the entries after the placement, element after element.
bool ParametriPolilinea(RecordModulo& module, OggettoEspanso& o, int32_t count) {
    const int32_t m = ReadWord(o.fissa + kOffPolilineaNumElementi);
    int32_t e = kParametriRiferimento; // entries used so far
    for (int32_t i = 1; i <= m; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(o, i, header, body)) return false;
        const int32_t kind = ReadWord(header);
        if (kind != kElementoSegmento && kind != kElementoQSpline && kind != kElementoCSpline && kind != kElementoArco) {
            CADFatalError("ParametriOggetto_EPL");
            return false;
        }
        const int32_t n = NumParametriElementoPL(kind);
        for (int32_t k = 0; k < n && e + k < count; ++k) {
            const int32_t* entry = o.parametri + 3 * (e + k);
            if (entry[0] == 0) continue;
            Valore v;
            const Lettura r = LeggiValore(module, o.tipo, e + k + 1, entry, v);
            if (r == Lettura::kFatale) return false;
            if (r != Lettura::kLetto || !v.Numero()) continue;
            WriteReal(body + 8 * k, v.Reale());
        }
        e += n;
    }
    return true;
}

// A closed polyline's last element ends again at the start: its end vector (the last three
// reals of every kind's body) becomes minus the start of that element.
void RichiudiPolilinea(OggettoEspanso& o) {
    const int32_t m = ReadWord(o.fissa + kOffPolilineaNumElementi);
    if (m < 2) return;
    double start[3] = {0, 0, 0};
    for (int32_t i = 1; i <= m; ++i) {
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(o, i, header, body)) return;
        const int32_t size = ReadWord(header + 4);
        if (size < 24) return;
        uint8_t* end = body + size - 24;
        for (int32_t c = 0; c < 3; ++c) {
            if (i < m)
                start[c] += ReadReal(end + 8 * c);
            else
                WriteReal(end + 8 * c, -start[c]);
        }
    }
    o.fissa[kOffPolilineaChiusa] = 1;
}

bool ParametriQuota(RecordModulo& module, OggettoEspanso& o, int32_t count) {
    const int32_t m = ReadWord(o.fissa + kOffQuotaNumElementi);
    const int32_t kind = o.fissa[kOffQuotaTipo];
    for (int32_t i = 1; i <= m; ++i) {
        const int32_t first = kParametriRiferimento + kParametriPuntoQuota * (i - 1);
        if (first >= count) break;
        uint8_t *header = nullptr, *body = nullptr;
        if (!ElementoLista(o, i, header, body)) return false;
        for (int32_t k = 0; k < kParametriPuntoQuota && first + k < count; ++k) {
            const int32_t* entry = o.parametri + 3 * (first + k);
            if (entry[0] == 0) continue;
            Valore v;
            const Lettura r = LeggiValore(module, o.tipo, first + k + 1, entry, v);
            if (r == Lettura::kFatale) return false;
            if (r == Lettura::kSalta) continue;
            const bool polar = kind == 20 || kind == 80;
            if (k == 0) {
                if (polar)
                    ScriviSePositivo(body, v);
                else
                    ScriviReale(body, v);
            } else if (k == 1) {
                if (polar)
                    ScriviAmpiezza(body + 8, v);
                else
                    ScriviReale(body + 8, v);
            } else if (v.tipo == kVariabileTesto) {
                const int32_t chars =
                    CopiaTesto(v, body + kOffTestoPuntoQuota, kMaxCaratteriElementoQuota, kMaxByteTestoQuota);
                header[kOffLunghezzaTestoPuntoQuota] = static_cast<uint8_t>(chars);
            }
        }
    }
    return true;
}

} // namespace

void ParametriOggetto(RecordModulo& module, OggettoEspanso& oggetto) {
    if (oggetto.numParametri <= 0) return;
    const LayoutOggetto* layout = LayoutTipoOggetto(oggetto.tipo);
    if (!layout || !oggetto.fissa || oggetto.dimFissa < layout->dimFissa || !oggetto.parametri) {
        CADFatalError("ParametriOggetto");
        return;
    }
    // Never read entries beyond the list's block, whatever the count says.
    const int32_t count = std::min(oggetto.numParametri, std::max(0, oggetto.dimParametri) / kDimParametro);
    const bool elements = oggetto.tipo == kTipoPolilinea || oggetto.tipo == kTipoQuota;
    const int32_t n = elements ? std::min(count, kParametriRiferimento) : count;

    double angle[3] = {0, 0, 0};
    bool written[3] = {false, false, false};
    for (int32_t b = 1; b <= n; ++b) {
        const int32_t* entry = oggetto.parametri + 3 * (b - 1);
        if (entry[0] == 0) continue;
        Valore v;
        const Lettura r = LeggiValore(module, oggetto.tipo, b, entry, v);
        if (r == Lettura::kFatale) return;
        if (r == Lettura::kSalta) continue;
        if (b <= 3) {
            ScriviReale(oggetto.fissa + kOffOrigine + 8 * (b - 1), v);
        } else if (b <= 6) {
            if (!v.Numero()) continue;
            angle[b - 4] = v.Reale();
            written[b - 4] = true;
        } else {
            ScriviCampo(oggetto, b, v);
        }
    }
    if (written[0] || written[1] || written[2]) {
        MatriceRotazione frame;
        std::memcpy(frame.m, oggetto.fissa + kOffMatrice, sizeof frame.m);
        double current[3];
        MatRotazToAngoli(frame, current[0], current[1], current[2]);
        for (int32_t a = 0; a < 3; ++a)
            if (written[a]) current[a] = angle[a];
        MatRotazZYX(frame, current[0], current[1], current[2]);
        std::memcpy(oggetto.fissa + kOffMatrice, frame.m, sizeof frame.m);
    }
    if (oggetto.tipo == kTipoPolilinea) {
        if (!ParametriPolilinea(module, oggetto, count)) return;
        if (oggetto.fissa[kOffPolilineaChiusa] == 1) RichiudiPolilinea(oggetto);
    } else if (oggetto.tipo == kTipoQuota) {
        ParametriQuota(module, oggetto, count);
    }
}
