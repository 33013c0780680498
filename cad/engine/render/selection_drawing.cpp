#include "cad/engine/render/selection_drawing.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/edit_step.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/type_change.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/selection_input.h"
#include "cad/engine/render/thin_lines.h"
#include "cad/engine/render/transforms.h"
#include "platform/gdi/gdi.h"

using grc::Int;

namespace {

constexpr int32_t kTrasla = 101001;
constexpr int32_t kRuota = 101002;
constexpr int32_t kOffset = 101003;
constexpr int32_t kSpecchio = 101004;
constexpr int32_t kScala = 101005;
constexpr int32_t kStira = 108000;
constexpr int32_t kAttacca = 117000;

// Flag value of an entry that is selected and nothing else.
constexpr int32_t kSoloSelezionato = 2;
// The node flags that ask for any node work, and the entry flags that keep an object's nodes out
// (dependents, second-level dependents, members of the second selection set).
constexpr int32_t kNodiLavoro = kNodiRegistra | kNodiScegli | 4 | kNodiDisegnaScelti;
constexpr int32_t kDipendenti = 0x30;
constexpr int32_t kSecondoInsieme = 4;
// Half side of a node marker: 1 mm of paper.
constexpr double kMezzoLatoNodo = 0.001;

ServiziSelezione g_servizi;

// The selection marks of the running DisegnaOggettoSKE: one word per object position, the flags
// of the object's selection entry (0 = not drawn).
struct Segni {
    RecordModulo* module = nullptr;
    int32_t* marks = nullptr;
    int32_t count = 0;
};
Segni g_segni;

RecordInput& Input(uint8_t* input) {
    return *reinterpret_cast<RecordInput*>(input);
}

// The entries of the selection list that lie inside its block.
int32_t VociSelezione(const RecordInput& in) {
    if (!in.selList || in.selCount <= 0 || in.selListBytes <= 0) return 0;
    return std::min<int32_t>(in.selCount, in.selListBytes / static_cast<int32_t>(sizeof(ElementoSelezione)));
}

bool Conta(const RecordInput& in, int32_t flags, int32_t mask) {
    if (in.transformedDrawing == 0) return (flags & mask) != 0;
    if (in.transformedDrawing == 1) {
        if (FiltroSelezioneSK(in) == 0) return (flags & mask) != 0;
        if (FiltroSelezioneSK(in) == 1) return flags == kSoloSelezionato;
    }
    return false;
}

// The object at a position, expanded; false when the position is outside the module.
bool Espandi(RecordModulo& module, int32_t position, OggettoEspanso& object) {
    if (position < 1 || position > module.oggetti.count) return false;
    const auto* descriptor =
        reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
    CreateOggetto(object);
    object.codice = descriptor->codice;
    object.tipo = descriptor->tipo;
    object.layer = descriptor->layer;
    EspandiOggetto(object, BoxElementData(module.oggetti, position), *descriptor);
    return true;
}

// The per-object transform of the command; false (reported) for a command without one.
bool Trasforma(RecordModulo& module, RecordInput& in, OggettoEspanso& object) {
    switch (in.command) {
    case kTrasla:
        ModificaOggettoTrasla(module, in, object);
        return true;
    case kRuota:
        ModificaOggettoRuota(module, in, object);
        return true;
    case kOffset:
        ModificaOggettoOffset(module, in, object);
        return true;
    case kSpecchio:
        ModificaOggettoSpecchio(module, in, object);
        return true;
    case kScala:
        ModificaOggettoScala(module, in, object);
        return true;
    case kStira:
        ModificaOggettoStira(module, in, object);
        return true;
    default:
        CADFatalError("DisegnaOggettoSKE");
        return false;
    }
}

// Draws the object at a position with mark m, then its nodes when the command shows nodes.
// false when the pass must end (a command that cannot transform).
bool PassoOggetto(RecordDocumento& document, RecordModulo& module, uint8_t* input, int32_t position,
                  int32_t m) {
    RecordInput& in = Input(input);
    if (!(in.drawFlags & kNodiSenzaOggetti)) {
        OggettoEspanso object{};
        if (!Espandi(module, position, object)) return true;
        bool draw = true;
        if (in.transformedDrawing == 1) {
            if (m == kSoloSelezionato && !Trasforma(module, in, object)) {
                TerminateOggetto(object);
                return false;
            }
            draw = InterruttoreDisegnoSK(in) != kSKNonDisegnare;
        }
        if (draw) {
            ParametriOggetto(module, object);
            ApplicaTieOggetto(module, object);
            DisegnaOggetto(document, module, object);
        }
        TerminateOggetto(object);
    }
    if ((in.command == kStira || in.command == kAttacca) && (m & 3) && (in.drawFlags & kNodiLavoro) &&
        !(m & kDipendenti) && !(m & kSecondoInsieme))
        DisegnaOggettiSKNodi(module, input, position);
    return true;
}

// The object's run of node states in the node table: its first byte and length, or -1.
int64_t TrovaNodi(const RecordInput& in, int32_t code, int32_t& run) {
    run = 0;
    if (!in.stretchList || in.stretchCount <= 0) return -1;
    int64_t at = 0;
    for (int32_t i = 0; i < in.stretchCount; ++i) {
        const int32_t n = std::max(in.stretchList[i].numNodi, 0);
        if (in.stretchList[i].codice == code) {
            run = n;
            return at;
        }
        at += n;
    }
    return -1;
}

int64_t NodiRegistrati(const RecordInput& in) {
    int64_t total = 0;
    if (!in.stretchList) return 0;
    for (int32_t i = 0; i < in.stretchCount; ++i)
        total += std::max(in.stretchList[i].numNodi, 0);
    return total;
}

// Appends (code, count) to the node table and count zero states to the state bytes.
void Registra(RecordInput& in, int32_t code, int32_t count) {
    const int32_t entries = std::max(in.stretchList ? in.stretchCount : 0, 0);
    const int64_t states = NodiRegistrati(in);
    const int64_t listBytes =
        (static_cast<int64_t>(entries) + 1) * static_cast<int64_t>(sizeof(VoceStiraOggetto));
    if (listBytes > INT32_MAX || states + count > INT32_MAX) {
        CADFatalError("Allocate");
        return;
    }
    VoceStiraOggetto* list = nullptr;
    uint8_t* flags = nullptr;
    Allocate(list, static_cast<int32_t>(listBytes));
    Allocate(flags, static_cast<int32_t>(std::max<int64_t>(states + count, 1)));
    if (!list || !flags) {
        if (list) Deallocate(list);
        if (flags) Deallocate(flags);
        return;
    }
    if (entries > 0)
        std::memcpy(list, in.stretchList, sizeof(VoceStiraOggetto) * static_cast<size_t>(entries));
    if (states > 0 && in.stretchFlags) std::memcpy(flags, in.stretchFlags, static_cast<size_t>(states));
    list[entries] = {code, count};
    if (in.stretchList) Deallocate(in.stretchList);
    if (in.stretchFlags) Deallocate(in.stretchFlags);
    in.stretchList = list;
    in.stretchFlags = flags;
    in.stretchCount = entries + 1;
}

// The view point of a node: projected and divided in a 3-D view, as it is in a 2-D one.
Vettore3 PuntoVista(const uint8_t* grc, Vettore3 p) {
    ProiettaPunti(grc, &p, 1);
    TrasPW(grc, &p, 1);
    return p;
}

} // namespace

void SetServiziSelezione(const ServiziSelezione& services) {
    g_servizi = services;
}

void DisegnaOggettoSKE(RecordDocumento& document, RecordModulo& module, uint8_t* input, int32_t mask) {
    if (!input || !module.grc) return;
    RecordInput& in = Input(input);
    const int32_t voci = VociSelezione(in);
    if (voci == 0) return;

    const Segni outer = g_segni;
    Segni segni;
    segni.module = &module;
    segni.count = std::max(module.oggetti.count, 0);
    Allocate(segni.marks, std::max<int32_t>(segni.count, 1) * static_cast<int32_t>(sizeof(int32_t)));
    if (!segni.marks) return;
    // The entries' codes are matched in one pass over the module's objects, so that a long list
    // costs no more than a short one times the module.
    std::unordered_map<int32_t, int32_t> wanted;
    for (int32_t i = 0; i < voci; ++i) {
        const ElementoSelezione entry = in.selList[i];
        if (Conta(in, entry.stato, mask)) wanted[entry.codice] = entry.stato;
    }
    size_t matched = 0;
    for (int32_t position = 1; position <= segni.count && matched < wanted.size(); ++position) {
        const auto* d = reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
        const auto it = wanted.find(d->codice);
        if (it == wanted.end() || d->codice <= 0) continue;
        segni.marks[position - 1] = it->second;
        ++matched;
    }
    // A code the module does not hold is the lookup's own failure; the entry is skipped.
    if (matched < wanted.size())
        for (const auto& [code, flags] : wanted)
            if (code <= 0 || BoxElementFind(module.oggetti, code) == 0) KEBox(module.oggetti, code > 0 ? code : 0);
    g_segni = segni;

    switch (module.tipo) {
    case kModuloDisegno:
    case kModuloBlocco:
        for (int32_t position = 1; position <= segni.count; ++position) {
            const int32_t m = segni.marks[position - 1];
            if (m != 0 && !PassoOggetto(document, module, input, position, m)) break;
            if (grc::Stopped(module.grc)) break;
        }
        break;
    case kModuloProcesso:
    case kModuloProcedura:
        RicostruisciValoriCorrenti(module);
        if (g_servizi.drawSelectedProcesso) g_servizi.drawSelectedProcesso(document, module, input);
        break;
    default:
        break;
    }

    g_segni = outer;
    Deallocate(segni.marks);
}

void DisegnaOggettoSKEIndice(RecordDocumento& document, RecordModulo& module, uint8_t* input,
                             int32_t position) {
    if (!input || g_segni.module != &module || position < 1 || position > g_segni.count) return;
    // The object list may have changed under the marks; the position is checked again there.
    if (position > module.oggetti.count) return;
    const int32_t m = g_segni.marks[position - 1];
    if (m == 0) return;
    PassoOggetto(document, module, input, position, m);
}

void DisegnaOggettiSKNodi(RecordModulo& module, uint8_t* input, int32_t position) {
    uint8_t* grc = module.grc;
    if (!input || !grc) return;
    RecordInput& in = Input(input);
    OggettoEspanso object{};
    if (!Espandi(module, position, object)) return;
    ParametriOggetto(module, object);
    ApplicaTieOggetto(module, object);
    if (in.command == kStira) ChangeObjectSTIRA(object);

    Vettore3* nodes = nullptr;
    int32_t count = 0;
    NodeObject(object, nodes, count);
    if (!nodes) count = 0;
    Vettore3 origin;
    MatriceRotazione frame;
    RiferimentoFissa(object.fissa, origin, frame);
    TrasPunti(origin, frame, nodes, count);

    int32_t run = 0;
    if ((in.drawFlags & kNodiRegistra) && TrovaNodi(in, object.codice, run) < 0)
        Registra(in, object.codice, count);

    if (in.drawFlags & kNodiScegli) {
        const int64_t at = TrovaNodi(in, object.codice, run);
        if (at < 0 || !in.stretchFlags) {
            CADFatalError("DisegnaOggettiSKNodi");
        } else {
            uint8_t* states = in.stretchFlags + at;
            // Only the nodes both the object and its registered run have.
            const int32_t n = std::min(run, count);
            const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);
            bool picked = false;
            for (int32_t i = 0; i < n; ++i) {
                int32_t inside = 0;
                PuntoInBox(box, PuntoVista(grc, nodes[i]), inside);
                if (!inside) continue;
                states[i] = static_cast<uint8_t>(in.command == kAttacca ? in.step - 1 : 1);
                in.drawFlags |= kNodiSceltoAlmenoUno;
                picked = true;
                if (SceltaSingolaSK(in) == 1) break;
            }
            if (object.tipo == kTipoPolilinea) StiraNodiChiusi(object, states, n);
            if (picked && SceltaSingolaSK(in) == 1) grc::SetInt(grc, kGRCStop, 1);
        }
    }

    if (in.drawFlags & (kNodiDisegnaLiberi | kNodiDisegnaScelti)) {
        const int64_t at = TrovaNodi(in, object.codice, run);
        const uint8_t* states = at >= 0 && in.stretchFlags ? in.stretchFlags + at : nullptr;
        const HPEN pen = CreatePen(PS_SOLID, 0, static_cast<COLORREF>(Int(grc, kGRCColorePenna)) & 0xFFFFFF);
        const uint32_t previous = pen ? SelectObjectGRC(grc, pen) : 0;
        const double h = kMezzoLatoNodo / grc::Scala(grc);
        for (int32_t i = 0; i < count && !grc::Stopped(grc); ++i) {
            const bool scelto = states && i < run && states[i] != 0;
            if (!(scelto ? (in.drawFlags & kNodiDisegnaScelti) : (in.drawFlags & kNodiDisegnaLiberi)))
                continue;
            const Vettore3 c = PuntoVista(grc, nodes[i]);
            const Vettore3 square[4] = {
                {c.x - h, c.y - h, 0}, {c.x + h, c.y - h, 0}, {c.x + h, c.y + h, 0}, {c.x - h, c.y + h, 0}};
            DrawPolylineCF(grc, square, 4, kPolilineaChiusa);
        }
        if (pen) {
            if (previous) SelectObjectGRC(grc, previous);
            DeleteObject(pen);
        }
    }

    TerminateOggetto(object);
    if (nodes) Deallocate(nodes);
}
