// Element lists of polylines, dimensions and fills, and the parameter list of a changed type.
#include "cad/engine/database/element_list.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"

namespace {

// Describes one of the three list layouts so that the same code can edit all of them. In each
// layout the variable part holds the headers, dimTesta bytes apiece, followed directly by the
// bodies in the same order. The word at byte 4 of a header is the length of its body, and the
// shared code relies on that for every list.
struct Lista {
    int32_t tipo;
    // The two offsets are byte positions inside the object's fixed part: the element count, and
    // the bytes in use by headers and bodies together.
    int32_t offNumero, offDimensione, dimTesta;
    const char* nome;       // wrong object type
    const char* nomePos;    // position outside the list
    const char* nomeCodice; // unknown access code
};

constexpr Lista kPL{kTipoPolilinea, kOffPolilineaNumElementi, kOffPolilineaDimVariabile, kDimTestaElementoPL,
                    "AccessElemPL", "AccessElemPL_1",         "AccessElemPL_2"};
constexpr Lista kQU{kTipoQuota,     kOffQuotaNumElementi, kOffQuotaDimVariabile, kDimTestaElementoQuota,
                    "AccessElemQU", "AccessElemQU_1",  "AccessElemQU_2"};
constexpr Lista kFI{kTipoRiempimento, kOffRiempimentoNumBordi, kOffRiempimentoDimBordi, kDimTestaElementoFI,
                    "AccessElemFI",   "AccessElemFI_1",        "AccessElemFI_2"};

using byte_fields::ReadWord;
using byte_fields::WriteWord;

// Gives null for an object type that has no list; callers test for it and decide whether that is
// an error.
const Lista* ListaDelTipo(int32_t tipo) {
    if (tipo == kTipoPolilinea) return &kPL;
    if (tipo == kTipoQuota) return &kQU;
    if (tipo == kTipoRiempimento) return &kFI;
    return nullptr;
}

// The state of a list as its fixed part and headers give it. A working object can come from a
// damaged file, so the count, the bytes in use and every body length are checked against each
// other and against the block before anything is moved.
struct Stato {
    // Both fields are 64 bits wide so that products and sums made from a damaged count cannot
    // overflow before they are compared with the block size.
    int64_t n = 0;     // elements
    int64_t corpi = 0; // sum of the body lengths (L)
};

// Fills s only as far as the checks get, so its values count only when this returns true. The
// other helpers here do no checking of their own and depend on this having succeeded for the
// object as it currently stands.
bool LeggiStato(const OggettoEspanso& o, const Lista& l, Stato& s) {
    if (o.tipo != l.tipo || !o.fissa || o.dimFissa < l.offDimensione + 4) return false;
    s.n = ReadWord(o.fissa + l.offNumero);
    const int64_t inUso = ReadWord(o.fissa + l.offDimensione);
    // The headers must fit in the block before the loop below reads a length from each one. An
    // empty list may have no block at all.
    if (s.n < 0 || s.n * l.dimTesta > o.dimVariabile || (s.n > 0 && !o.variabile)) return false;
    s.corpi = 0;
    for (int64_t i = 0; i < s.n; ++i) {
        const int32_t d = ReadWord(o.variabile + i * l.dimTesta + 4);
        if (d < 0) return false;
        s.corpi += d;
    }
    // Equality is required, not just a fit: two 8-byte headers with bodies of 24 and 48 bytes must
    // be recorded as 16 + 72 = 88 bytes in use.
    return inUso == s.n * l.dimTesta + s.corpi && inUso <= o.dimVariabile;
}

// Adds up the body lengths of the elements before position p (counted from 1), which is the offset
// of body p within the body area. With p = n + 1 it gives the length of all bodies, which is where
// an appended body goes.
int64_t CorpiPrima(const OggettoEspanso& o, const Lista& l, int64_t p) {
    int64_t somma = 0;
    for (int64_t i = 0; i < p - 1; ++i)
        somma += ReadWord(o.variabile + i * l.dimTesta + 4);
    return somma;
}

// Writes both fields together, since LeggiStato refuses a list whose count and bytes in use
// disagree.
void ScriviStato(OggettoEspanso& o, const Lista& l, int64_t n, int64_t corpi) {
    WriteWord(o.fissa + l.offNumero, static_cast<int32_t>(n));
    WriteWord(o.fissa + l.offDimensione, static_cast<int32_t>(n * l.dimTesta + corpi));
}

// Closes the gaps left by header p and body p. Deleting element 2 of three with 8-byte headers and
// bodies of 24, 48 and 24 bytes gives B = 24, S = 24, f = 48: header 3 moves from 16 to 8, body 1
// from 24 to 16 and body 3 from 96 to 40, so the bytes in use drop from 120 to 64.
void Elimina(OggettoEspanso& o, const Lista& l, const Stato& s, int64_t p) {
    const int64_t h = l.dimTesta;
    const int64_t B = s.n * h;
    const int64_t S = CorpiPrima(o, l, p);
    // The length has to be read before the first move, which overwrites header p.
    const int64_t f = ReadWord(o.variabile + (p - 1) * h + 4);
    uint8_t* v = o.variabile;
    // Everything moves towards the start, so the pieces go in ascending order; another order would
    // overwrite bytes that have not been moved yet.
    std::memmove(v + (p - 1) * h, v + p * h, static_cast<size_t>((s.n - p) * h));
    std::memmove(v + B - h, v + B, static_cast<size_t>(S));
    std::memmove(v + B - h + S, v + B + S + f, static_cast<size_t>(s.corpi - S - f));
    ScriviStato(o, l, s.n - 1, s.corpi - f);
}

// Opens room for one header and one body at position p, where p = n + 1 appends. Putting a 48-byte
// body at position 2 of two elements with 24-byte bodies and 8-byte headers gives B = 16, S = 24:
// body 2 moves from 40 to 96, body 1 from 16 to 24 and header 2 from 8 to 16, then the new header
// goes to 8 and the new body to 48.
bool Inserisci(OggettoEspanso& o, const Lista& l, const Stato& s, int64_t p, const uint8_t* header,
               const uint8_t* body) {
    const int64_t h = l.dimTesta;
    const int64_t d = ReadWord(header + 4);
    const int64_t needed = s.corpi + d + (s.n + 1) * h;
    if (needed > INT32_MAX) {
        CADFatalError("Allocate");
        return false;
    }
    void* cell = o.variabile;
    ExpandMemoryDouble(cell, o.dimVariabile, static_cast<int32_t>(needed));
    // Growth may have put the block at another address, so pointers into the old one are no longer
    // valid; v is taken only after this.
    o.variabile = static_cast<uint8_t*>(cell);
    if (!o.variabile || o.dimVariabile < needed) return false;
    const int64_t B = s.n * h;
    // The offset must be computed while the headers are still in their old places.
    const int64_t S = CorpiPrima(o, l, p);
    uint8_t* v = o.variabile;
    // Everything moves towards the end, so the last piece goes first, the reverse of the order in
    // Elimina.
    std::memmove(v + B + h + S + d, v + B + S, static_cast<size_t>(s.corpi - S));
    std::memmove(v + B + h, v + B, static_cast<size_t>(S));
    std::memmove(v + p * h, v + (p - 1) * h, static_cast<size_t>((s.n - p + 1) * h));
    std::memcpy(v + (p - 1) * h, header, static_cast<size_t>(h));
    if (d > 0) std::memcpy(v + B + h + S, body, static_cast<size_t>(d));
    ScriviStato(o, l, s.n + 1, s.corpi + d);
    return true;
}

// The shared list operation. bodyLength gives the body length to set in the header for 12-14
// (a negative value: keep the caller's, checked to be 0 or more).
void AccessElem(OggettoEspanso& o, const Lista& l, int32_t& position, void* header, void* body,
                int32_t access, int32_t bodyLength) {
    // The state is read afresh on each call, so a damaged list is refused before any access code
    // is looked at.
    Stato s;
    if (!LeggiStato(o, l, s)) {
        CADFatalError(l.nome);
        return;
    }
    const int64_t p = position;
    // Positions count from 1. An empty list has no valid position, so its first element can only
    // come in through code 12.
    const bool inList = p >= 1 && p <= s.n;
    auto* head = static_cast<uint8_t*>(header);
    switch (access) {
    case 11: {
        if (!inList) break;
        const int64_t h = l.dimTesta;
        // The caller's header buffer must hold dimTesta bytes and its body buffer the length
        // stored in the list, which is not limited here.
        std::memcpy(head, o.variabile + (p - 1) * h, static_cast<size_t>(h));
        const int32_t d = ReadWord(head + 4);
        if (d > 0) std::memcpy(body, o.variabile + s.n * h + CorpiPrima(o, l, p), static_cast<size_t>(d));
        return;
    }
    case 12:
    case 13:
    case 14: {
        // Code 13 inserts before an existing element, so placing one after the last is left to
        // code 12.
        if (access != 12 && !inList) break;
        // The length goes into the caller's own header, which is therefore changed by the call.
        if (bodyLength >= 0)
            WriteWord(head + 4, bodyLength);
        else if (ReadWord(head + 4) < 0) {
            CADFatalError(l.nome);
            return;
        }
        if (ReadWord(head + 4) > 0 && !body) {
            CADFatalError(l.nome);
            return;
        }
        if (access == 12) {
            Inserisci(o, l, s, s.n + 1, head, static_cast<const uint8_t*>(body));
            return;
        }
        // The new element may be larger than the one it replaces: make room first, so that a
        // failed growth leaves the list as it was.
        if (access == 14) {
            const int64_t old = ReadWord(o.variabile + (p - 1) * l.dimTesta + 4);
            const int64_t needed = s.corpi - old + ReadWord(head + 4) + s.n * l.dimTesta;
            if (needed > INT32_MAX) {
                CADFatalError("Allocate");
                return;
            }
            void* cell = o.variabile;
            ExpandMemoryDouble(cell, o.dimVariabile, static_cast<int32_t>(needed + l.dimTesta));
            o.variabile = static_cast<uint8_t*>(cell);
            if (!o.variabile) return;
            Elimina(o, l, s, p);
            // The deletion changed the count and the body sum, so the offsets for the insertion
            // must come from a new reading, not from s.
            Stato after;
            LeggiStato(o, l, after);
            Inserisci(o, l, after, p, head, static_cast<const uint8_t*>(body));
            return;
        }
        Inserisci(o, l, s, p, head, static_cast<const uint8_t*>(body));
        return;
    }
    case 15:
        if (!inList) break;
        Elimina(o, l, s, p);
        return;
    default:
        CADFatalError(l.nomeCodice);
        return;
    }
    CADFatalError(l.nomePos);
}

} // namespace

int32_t DimCorpoElementoPL(int32_t kind) {
    switch (kind) {
    case kElementoSegmento:
        return 24;
    case kElementoQSpline:
    case kElementoArco:
        return 48;
    case kElementoCSpline:
        return 72;
    default:
        CADFatalError("SizeEPL");
        return 0;
    }
}

// Each parameter belongs to one 8-byte number of the body: 24 bytes give 3, 48 give 6 and 72 give
// 9.
int32_t NumParametriElementoPL(int32_t kind) {
    return DimCorpoElementoPL(kind) / 8;
}

void AccessElemPL(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access) {
    int32_t length = -1;
    if (access >= 12 && access <= 14) {
        // The object type is tested before the header is, so that a wrong object is reported as
        // such and not as an unknown element kind.
        if (oggetto.tipo != kTipoPolilinea) {
            CADFatalError(kPL.nome);
            return;
        }
        length = DimCorpoElementoPL(ReadWord(static_cast<const uint8_t*>(header)));
        // DimCorpoElementoPL has already reported the unknown kind; the list is left untouched.
        if (length == 0) return;
    }
    AccessElem(oggetto, kPL, position, header, body, access, length);
}

void AccessElemQU(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access) {
    AccessElem(oggetto, kQU, position, header, body, access, kDimCorpoElementoQuota);
}

void AccessElemFI(OggettoEspanso& oggetto, int32_t& position, void* header, void* body, int32_t access) {
    AccessElem(oggetto, kFI, position, header, body, access, -1);
}

// The result -1 covers both an object type without a list and a list that fails the checks; 0
// means a sound, empty list.
int32_t NumeroElementiLista(const OggettoEspanso& oggetto) {
    const Lista* l = ListaDelTipo(oggetto.tipo);
    Stato s;
    if (!l || !LeggiStato(oggetto, *l, s)) return -1;
    return static_cast<int32_t>(s.n);
}

bool ListaElementiSana(const OggettoEspanso& oggetto) {
    const Lista* l = ListaDelTipo(oggetto.tipo);
    if (!l) return true;
    Stato s;
    if (!LeggiStato(oggetto, *l, s)) return false;
    if (l != &kPL) return true;
    for (int64_t i = 0; i < s.n; ++i) {
        const uint8_t* head = oggetto.variabile + i * l->dimTesta;
        int32_t size = 0;
        // The sizes are repeated here because DimCorpoElementoPL raises a fatal error for an
        // unknown kind, while this check has to stay silent.
        switch (ReadWord(head)) {
        case kElementoSegmento:
            size = 24;
            break;
        case kElementoQSpline:
        case kElementoArco:
            size = 48;
            break;
        case kElementoCSpline:
            size = 72;
            break;
        default:
            return false;
        }
        if (ReadWord(head + 4) < size) return false;
    }
    return true;
}

// The addresses point into the object's own block, so any later insertion, replacement or deletion
// in the list can make them stale.
bool ElementoLista(const OggettoEspanso& oggetto, int32_t position, uint8_t*& header, uint8_t*& body) {
    header = body = nullptr;
    const Lista* l = ListaDelTipo(oggetto.tipo);
    Stato s;
    if (!l || !LeggiStato(oggetto, *l, s)) {
        CADFatalError(l ? l->nome : "AccessElemPL");
        return false;
    }
    if (position < 1 || position > s.n) {
        CADFatalError(l->nomePos);
        return false;
    }
    header = oggetto.variabile + static_cast<int64_t>(position - 1) * l->dimTesta;
    body = oggetto.variabile + s.n * l->dimTesta + CorpiPrima(oggetto, *l, position);
    return true;
}

// For each supported change of type, entries is the length of the new list and copied the number
// of leading entries taken from source. If source has no parameters, target keeps the list it has.
void CopyPar(OggettoEspanso& target, const OggettoEspanso& source) {
    if (source.numParametri <= 0) return;
    int32_t entries = 0, copied = 0;
    const int32_t from = source.tipo, to = target.tipo;
    if (from == kTipoCerchio && to == kTipoArcoCerchio) {
        entries = 9;
        copied = 7;
    } else if (from == kTipoCerchio && to == kTipoEllisse) {
        entries = 8;
        copied = 7;
    } else if (from == kTipoEllisse && to == kTipoArcoEllisse) {
        entries = 10;
        copied = 8;
    } else if ((from == kTipoRettangolo || from == kTipoPoligono || from == kTipoImmagine) &&
               to == kTipoPolilinea) {
        // The length depends on the elements of the target, so its polyline list must be complete
        // before this call. A segment and an arc give 6 + 3 + 6 = 15 entries.
        Stato s;
        if (!LeggiStato(target, kPL, s)) {
            CADFatalError("AccessElemPL");
            return;
        }
        entries = 6;
        for (int64_t i = 0; i < s.n; ++i) {
            const int32_t n = NumParametriElementoPL(ReadWord(target.variabile + i * kDimTestaElementoPL));
            if (n == 0) return;
            entries += n;
        }
        copied = 6;
    } else if ((from == kTipoPrisma || from == kTipoCilindro) && to == kTipoSuperficie) {
        entries = 6;
        copied = 6;
    } else {
        CADFatalError("CopyPar2");
        return;
    }
    // Never read beyond the source's list block, whatever its count says.
    copied = std::min({copied, source.numParametri, std::max(0, source.dimParametri) / kDimParametro});
    const int32_t bytes = entries * kDimParametro;
    int32_t* list = nullptr;
    const int32_t real = Allocate(list, std::max(bytes, 64));
    if (!list) return;
    if (copied > 0 && source.parametri)
        std::memcpy(list, source.parametri, static_cast<size_t>(copied) * kDimParametro);
    // The old list is released only once the new one is allocated and filled, so a failed
    // allocation leaves target as it was. The test is needed because Deallocate treats a null
    // block as a fatal error.
    if (target.parametri) Deallocate(target.parametri);
    target.parametri = list;
    target.dimParametri = real;
    target.numParametri = entries;
}
