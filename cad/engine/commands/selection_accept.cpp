/*
 * Maps the running command to the tests an object must pass before it enters the selection list.
 * The two entry points set the verdict to 0 and then call the tests in turn on the same variable.
 * A test writes only when it refuses, so a later refusal replaces an earlier one and the order of
 * calls decides which message the user sees. Cheap tests read the type or the stored descriptor;
 * the others expand the object, look at its data and release it.
 */
#include "cad/engine/commands/selection_accept.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/commands/selection_list.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kCerchioTangente = 202204;
constexpr int32_t kRaccordoCircolare = 104002;
constexpr int32_t kInterroga = 112000;
constexpr int32_t kInterrogaSelezione = 112100;
// Quantities of the query that need a curve: length, perimeter, area.
constexpr int32_t kQuantitaLunghezza = 112103;
constexpr int32_t kQuantitaArea = 112105;

constexpr double kFuoriPiano = 1e-6;
constexpr double kScalaUniforme = 1e-10;
constexpr int32_t kMaxCaratteriRiga = 255;

// The test mode bits of SelectListTestAttacca.
constexpr int32_t kTestCiclo = 1;
constexpr int32_t kTestParametricoProcedura = 2;

bool Curva(int32_t t) {
    return t == kTipoRetta || t == kTipoQSpline || t == kTipoCSpline || t == kTipoArcoCerchio ||
           t == kTipoArcoEllisse;
}
bool Chiusa(int32_t t) {
    return t == kTipoRettangolo || t == kTipoCerchio || t == kTipoEllisse || t == kTipoPoligono;
}
// The accepted types are listed one by one, so a type not named here is refused by the commands
// that use this test until it is added.
bool Mobile(int32_t t) {
    return t == kTipoPunto || Curva(t) || Chiusa(t) || t == kTipoPolilinea || t == kTipoQuota ||
           t == kTipoRiempimento || t == kTipoImmagine || t == kTipoScritta || t == kTipoTesto ||
           t == kTipoModulo || t == kTipoSuperficie || t == kTipoPrisma || t == kTipoCilindro;
}
bool Spline(int32_t t) {
    return t == kTipoQSpline || t == kTipoCSpline || t == kTipoArcoEllisse;
}

// Null for position 0, which is what BoxElementFind gives for an unknown code, so its result can
// be passed straight in.
const DescrittoreOggetto* Descrittore(const RecordModulo& module, int32_t position) {
    if (position < 1 || position > module.oggetti.count) return nullptr;
    return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
}

// Parametric gives 14512, then tied 14513 (the later test wins).
void ParametricoCollegato(const RecordModulo& module, int32_t position, int32_t& verdict) {
    const DescrittoreOggetto* d = Descrittore(module, position);
    if (!d) return;
    if (d->numParametri != 0) verdict = kMsgParametrico;
    if (d->numLegami != 0) verdict = kMsgCollegato;
}

// An accepted type leaves the verdict alone, so a refusal set before this call survives.
void Tipi(bool accepted, int32_t& verdict) {
    if (!accepted) verdict = kMsgIncompatibile;
}

bool PolilineaChiusa(RecordModulo& module, int32_t position) {
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    // The size is checked before the flag is read, so a fixed part too short to hold it counts as
    // an open polyline.
    const bool closed = o.fissa && o.dimFissa > kOffPolilineaChiusa && o.fissa[kOffPolilineaChiusa] != 0;
    TerminateOggetto(o);
    return closed;
}

// Whether tying the objects of two codes would close a chain of ties.
bool Ciclo(const RecordModulo& module, int32_t first, int32_t second) {
    // The search starts at the second object and looks for the first code among its ties; a second
    // code that is not in the module closes nothing.
    const int32_t position = BoxElementFind(module.oggetti, second);
    if (position == 0) return false;
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    int32_t found = 0;
    TestRicorsioneTie(module, o, first, found);
    TerminateOggetto(o);
    return found != 0;
}

} // namespace

void SelectListObject_Insert(const RecordInput& input, int32_t type, int32_t& verdict) {
    const int32_t command = input.command == 202200 ? input.subCommand : input.command;
    verdict = 0;
    switch (command) {
    case kCerchioTangente:
        // Any curve has a line to touch: lines, arcs, splines, closed outlines and polylines.
        return Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
    case kTipoRiempimento: {
        int32_t refused = 1;
        TestContornoFill(type, refused);
        return Tipi(refused == 0, verdict);
    }
    case kTipoSuperficie:
        return Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
    default:
        CADFatalError("SelectListObject_Insert");
        return;
    }
}

void SelectListObject_Modify(RecordModulo& module, int32_t position, const RecordInput& input, int32_t type,
                             int32_t& verdict) {
    verdict = 0;
    const int32_t set = input.selectionSet;
    switch (input.command) {
    case 101001:
    case 101002:
    case 101004:
    case 101005:
    case 108000:
        return Tipi(Mobile(type), verdict);
    case 101003:
    case 103000:
        // The tests run from type to ties to plane and the last refusal stands: a parametric line
        // gives 14512, but 14522 if the list also holds an object off the plane. The plane test
        // looks at the objects in input.selList, not at position.
        Tipi(input.command == 103000 ? Curva(type) : Curva(type) || Chiusa(type), verdict);
        ParametricoCollegato(module, position, verdict);
        return SelectListTestPianoXY(module, verdict, input);
    case 102000:
    case 109000:
    case 110000:
    case 111100:
    case 113000:
    case 115000:
    case 116000:
        return;
    case 104000:
        // Every type this test refuses is a curve, so the type test after it cannot replace 14521
        // by the general message.
        SelectListTestRaccordo(input, type, verdict);
        Tipi(Curva(type), verdict);
        ParametricoCollegato(module, position, verdict);
        return SelectListTestPianoXY(module, verdict, input);
    case 105000:
        Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
        ParametricoCollegato(module, position, verdict);
        return SelectListTestPianoXY(module, verdict, input);
    case 106000:
        Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
        // Only the objects of set 2 must also be free of variables and ties and lie in the plane.
        if (set != 2) return;
        ParametricoCollegato(module, position, verdict);
        return SelectListTestPianoXY(module, verdict, input);
    case 107000:
        if (set == 1) {
            Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
        } else if (set == 2) {
            Tipi(Curva(type) || type == kTipoPolilinea, verdict);
            // Whether a polyline is closed is held in its data, not in its type, so it has to be
            // expanded. If it is also parametric or tied, the next call replaces this message.
            if (type == kTipoPolilinea && PolilineaChiusa(module, position)) verdict = kMsgPolilineaChiusa;
            ParametricoCollegato(module, position, verdict);
        } else {
            verdict = 0;
            CADFatalError("SelectList_Estendi");
        }
        return SelectListTestPianoXY(module, verdict, input);
    case 111000:
        // This test refuses only texts and instances, which the type list below accepts, so its
        // message is kept.
        SelectListTestEsplodi(module, position, type, verdict);
        return Tipi(type == kTipoRettangolo || type == kTipoPoligono || type == kTipoPolilinea ||
                        type == kTipoScritta || type == kTipoTesto || type == kTipoModulo,
                    verdict);
    case 111010:
        // A type other than surface ends as 14714 whatever this test found.
        SelectListTestCambia(module, input, verdict);
        return Tipi(type == kTipoSuperficie, verdict);
    case 111200:
        return Tipi(type != kTipoModulo, verdict);
    case kInterroga:
        if (input.subCommand != kInterrogaSelezione) {
            CADFatalError("SelectListObject_Modify_S");
            return;
        }
        if (input.targetCode >= kQuantitaLunghezza && input.targetCode <= kQuantitaArea)
            Tipi(Curva(type) || Chiusa(type) || type == kTipoPolilinea, verdict);
        return;
    case 117000:
        if (set == 1) {
            SelectListTestAttacca(module, input, verdict, kTestParametricoProcedura);
            Tipi(Chiusa(type) || type == kTipoSuperficie || type == kTipoPrisma || type == kTipoCilindro,
                 verdict);
        } else if (set >= 2) {
            // Sets from the second on take any type, but are also tested for chains of ties.
            SelectListTestAttacca(module, input, verdict, kTestCiclo | kTestParametricoProcedura);
        }
        return;
    default:
        CADFatalError("SelectListObject_Modify");
        return;
    }
}

void SelectListTestPianoXY(RecordModulo& module, int32_t& verdict, const RecordInput& input) {
    OggettoEspanso o{};
    CreateOggetto(o);
    // One node buffer serves all objects and is released once after the loop, so the skips inside
    // it need not free it.
    Vettore3* nodes = nullptr;
    bool off = false;
    for (int32_t i = 0; i < input.selCount && !off; ++i) {
        const int32_t position = BoxElementFind(module.oggetti, input.selList[i].codice);
        if (position == 0) continue;
        EspandiOggettoModulo(module, position, o);
        int32_t count = 0;
        NodeObject(o, nodes, count);
        if (!nodes || count <= 0 || !o.fissa) continue;
        Vettore3 origin;
        MatriceRotazione frame;
        RiferimentoFissa(o.fissa, origin, frame);
        // The nodes are brought from the object's own frame into the module's before z is
        // compared, so a tilted object shows its real height. A z of 0.0000005 passes, 0.000002
        // does not.
        TrasPunti(origin, frame, nodes, count);
        for (int32_t k = 0; k < count && !off; ++k)
            off = std::fabs(nodes[k].z) > kFuoriPiano;
    }
    if (nodes) Deallocate(nodes);
    TerminateOggetto(o);
    if (off) verdict = kMsgNonPianoXY;
}

void SelectListTestAttacca(RecordModulo& module, const RecordInput& input, int32_t& verdict, int32_t mode) {
    if (mode & kTestCiclo) {
        bool cycle = false;
        // Each pair is tried once with i < j until one closes a chain: three listed objects give
        // at most the pairs 1-2, 1-3 and 2-3.
        for (int32_t i = 0; i < input.selCount && !cycle; ++i)
            for (int32_t j = i + 1; j < input.selCount && !cycle; ++j)
                cycle = Ciclo(module, input.selList[i].codice, input.selList[j].codice);
        if (cycle) verdict = kMsgRicorsivo;
    }
    // Runs after the chain test, so 14735 replaces 14715 when both apply.
    if ((mode & kTestParametricoProcedura) && input.selCount >= 1 &&
        (module.tipo == kModuloProcesso || module.tipo == kModuloProcedura)) {
        const DescrittoreOggetto* d =
            Descrittore(module, BoxElementFind(module.oggetti, input.selList[0].codice));
        if (d && d->numParametri != 0) verdict = kMsgAttaccaParametrico;
    }
}

void SelectListTestRaccordo(const RecordInput& input, int32_t type, int32_t& verdict) {
    if (input.subCommand == kRaccordoCircolare && Spline(type)) verdict = kMsgRaccordoSpline;
}

void SelectListTestEsplodi(RecordModulo& module, int32_t position, int32_t type, int32_t& verdict) {
    if (type != kTipoTesto && type != kTipoModulo) return;
    // Guards the expansion: a position outside the module leaves the verdict unchanged.
    if (!Descrittore(module, position)) return;
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    if (type == kTipoTesto) {
        for (const RigaTesto& riga : RigheTesto(o))
            if (riga.caratteri > kMaxCaratteriRiga) verdict = kMsgRigaLunga;
    } else if (o.fissa) {
        // The factors are read only after this call, so any change it makes to the fixed part is
        // what gets tested.
        ParametriOggetto(module, o);
        double s[3];
        std::memcpy(s, o.fissa + kOffModuloScala, sizeof s);
        // Both ratios compare with the x factor: 2, 2, 2 gives 0 and 0, while 2, 1, 2 gives 1 and
        // 0 and is refused. Signs count too: 1, -1, 1 gives 2 and 0.
        const double a = std::fabs(1.0 - s[0] / s[1]), b = std::fabs(1.0 - s[0] / s[2]);
        // A zero factor gives no finite ratio: such an instance cannot be taken apart either.
        if (!(std::max(a, b) <= kScalaUniforme)) verdict = kMsgScalaNonUniforme;
    }
    TerminateOggetto(o);
}

void SelectListTestCambia(RecordModulo& module, const RecordInput& input, int32_t& verdict) {
    if (input.selCount < 1) return;
    const auto tipo = [&](int32_t code) {
        const DescrittoreOggetto* d = Descrittore(module, BoxElementFind(module.oggetti, code));
        return d ? d->tipo : 0;
    };
    const int32_t first = tipo(input.selList[0].codice);
    for (int32_t i = 1; i < input.selCount; ++i)
        if (tipo(input.selList[i].codice) != first) {
            verdict = kMsgIncompatibile;
            break;
        }
    // Chains are searched even after a mixed list was found, and 14715 then replaces 14714.
    SelectListTestAttacca(module, input, verdict, kTestCiclo);
}
