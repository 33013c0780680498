/*
 * Rewrites the objects named in the selection list, with entry 1 as the fixed partner and the
 * later entries as the ones that change. Each object is looked up by code in the module's box,
 * expanded into a working copy, altered there and stored back through AccessMDOgg. Hanging stores
 * object by object inside its loop, while joining gathers the whole mesh first and touches the
 * module only at the end. Positions are 1-based, and 0 from the lookup means the code is not
 * there.
 */
#include "cad/engine/commands/attach_join.h"

#include <cstring>
#include <vector>

#include "cad/engine/commands/selection_accept.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/engine/geometry/tie_placement.h"

namespace {

// An expanded object, freed when it goes.
struct Oggetto {
    OggettoEspanso o{};
    Oggetto() { CreateOggetto(o); }
    ~Oggetto() { TerminateOggetto(o); }
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
};

// Message 0 refuses silently. Callers return straight after it, and the result code is what tells
// the store that the command failed.
void Rifiuta(RecordInput& r, int32_t message) {
    if (message != 0) {
        int32_t button = 0;
        MessageCode(message, button);
    }
    r.result = kRisultatoStoreRifiutato;
}

// The node numbers (1-based) of the last node marked origin, x axis and y direction on the
// object with the code; 0 where no node carries the mark.
void NodiMarcati(const RecordInput& r, int32_t code, int32_t (&nodi)[3]) {
    nodi[0] = nodi[1] = nodi[2] = 0;
    if (!r.stretchList || !r.stretchFlags) return;
    // The flags of all listed objects lie end to end in one array, so at counts the nodes of the
    // entries passed over. With runs of 4 and 3 nodes, node 2 of the second object is flag 4 + 1 =
    // 5 and is reported as 2. A negative node count adds nothing.
    int64_t at = 0;
    for (int32_t i = 0; i < r.stretchCount; ++i) {
        const int32_t run = r.stretchList[i].numNodi > 0 ? r.stretchList[i].numNodi : 0;
        if (r.stretchList[i].codice == code) {
            for (int32_t k = 0; k < run; ++k) {
                const uint8_t mark = r.stretchFlags[at + k];
                if (mark >= 1 && mark <= 3) nodi[mark - 1] = k + 1;
            }
            return;
        }
        at += run;
    }
}

// The frame of an object as drawn: its parameters evaluated and its ties applied.
void RiferimentoEffettivo(RecordModulo& module, const OggettoEspanso& stored, Vettore3& origine,
                          MatriceRotazione& matrice) {
    // Parameters and ties are applied to a copy, because the caller later stores the object it
    // passed in and that must keep its own unevaluated values.
    Oggetto copy;
    CopyOggetto(copy.o, stored);
    ParametriOggetto(module, copy.o);
    ApplicaTieOggetto(module, copy.o);
    RiferimentoFissa(copy.o.fissa, origine, matrice);
}

// The matrix is stored by columns, so these are dot products with the columns, which for a
// rotation undoes it. A quarter turn about z has the columns (0,1,0), (-1,0,0), (0,0,1), and
// (0,1,0) comes back as (1,0,0).
Vettore3 PerTrasposta(const MatriceRotazione& M, const Vettore3& v) {
    return {M.m[0] * v.x + M.m[1] * v.y + M.m[2] * v.z, M.m[3] * v.x + M.m[4] * v.y + M.m[5] * v.z,
            M.m[6] * v.x + M.m[7] * v.y + M.m[8] * v.z};
}

} // namespace

void ModificaOggettoAttacca(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (!r.selList || r.selCount < 2) return Rifiuta(r, 0);
    const int32_t target = r.selList[0].codice;
    const int32_t targetPos = BoxElementFind(module.oggetti, target);
    if (targetPos == 0) return Rifiuta(r, 0);
    int32_t nodi[3];
    NodiMarcati(r, target, nodi);
    Oggetto hung, o;
    EspandiOggettoModulo(module, targetPos, hung.o);
    for (int32_t i = 1; i < r.selCount; ++i) {
        const int32_t code = r.selList[i].codice;
        const int32_t pos = BoxElementFind(module.oggetti, code);
        if (pos == 0) return Rifiuta(r, 0);
        // The object hung on may not itself hang, through any chain, on the object to attach.
        int32_t cycle = 0;
        TestRicorsioneTie(module, hung.o, code, cycle);
        if (cycle != 0) return Rifiuta(r, kMsgRicorsivo);
        EspandiOggettoModulo(module, pos, o.o);
        bool attached = false;
        // Counts down so that removing tie t does not renumber the ties still to be looked at.
        // Ties of other kinds stay.
        for (int32_t t = o.o.numLegami; t >= 1; --t) {
            if (LegameOggetto(o.o, t).tipo != kLegameAppeso) continue;
            VoceLegame unused{};
            AccessTie(o.o, t, unused, kAccessoElimina);
            attached = true;
        }
        if (!attached) {
            const Vettore3 zero{0, 0, 0};
            MatriceRotazione identity;
            MatRotazN(identity, 1);
            ScriviVettoreFissa(o.o.fissa, 0, zero);
            // The rotation matrix sits directly behind the origin vector in the fixed part, hence
            // the offset of one vector.
            std::memcpy(o.o.fissa + sizeof(Vettore3), identity.m, sizeof identity.m);
        }
        VoceLegame tie{kLegameAppeso, 0, target, nodi[0], nodi[1], nodi[2]};
        AccessTie(o.o, 0, tie, kAccessoAggiungi);
        // Having no tie at all after the addition shows that it failed, and the object is then not
        // stored.
        if (o.o.numLegami == 0) return Rifiuta(r, 0);
        AccessMDOgg(d, module, o.o, pos, kAccessoSostituisci, 0, 0);
    }
}

void UnisciSuperfici(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (!r.selList || r.selCount < 2) return Rifiuta(r, 0);
    const int32_t receiver = r.selList[0].codice;
    int32_t posA = BoxElementFind(module.oggetti, receiver);
    if (posA == 0) return Rifiuta(r, 0);
    Oggetto a, b;
    EspandiOggettoModulo(module, posA, a.o);
    MeshSuperficie mesh;
    if (a.o.tipo != kTipoSuperficie || !LeggiMeshSuperficie(a.o, mesh)) return Rifiuta(r, kMsgIncompatibile);
    Vettore3 oA;
    MatriceRotazione MA;
    RiferimentoEffettivo(module, a.o, oA, MA);
    std::vector<int32_t> merged;
    for (int32_t i = 1; i < r.selCount; ++i) {
        const int32_t code = r.selList[i].codice;
        const int32_t pos = BoxElementFind(module.oggetti, code);
        // The receiver must not turn up again among the later entries: its mesh would be added to
        // itself and the object then deleted with the others.
        if (pos == 0 || code == receiver) return Rifiuta(r, 0);
        EspandiOggettoModulo(module, pos, b.o);
        MeshSuperficie other;
        if (b.o.tipo != kTipoSuperficie || !LeggiMeshSuperficie(b.o, other))
            return Rifiuta(r, kMsgIncompatibile);
        Vettore3 oB;
        MatriceRotazione MB;
        RiferimentoEffettivo(module, b.o, oB, MB);
        // A vertex v of B lies at oB + MB v in the world, so at MA^T (oB + MB v - oA) in A's frame.
        const int32_t base = static_cast<int32_t>(mesh.vertici.size());
        for (const Vettore3& v : other.vertici) {
            const Vettore3 w{oB.x + MB.m[0] * v.x + MB.m[3] * v.y + MB.m[6] * v.z - oA.x,
                             oB.y + MB.m[1] * v.x + MB.m[4] * v.y + MB.m[7] * v.z - oA.y,
                             oB.z + MB.m[2] * v.x + MB.m[5] * v.y + MB.m[8] * v.z - oA.z};
            mesh.vertici.push_back(PerTrasposta(MA, w));
        }
        // Face entries index the vertices of their own mesh, so they move up by the count present
        // before this surface was appended. With 8 vertices already there, index 3 becomes 11.
        for (auto& face : other.facce) {
            for (int32_t& n : face)
                n += base;
            mesh.facce.push_back(std::move(face));
        }
        merged.push_back(code);
    }
    // Nothing has been stored up to here, so an unsuitable entry found in the loop leaves the
    // module as it was. The receiver is stored before the deletions, while posA still holds.
    if (!ScriviMeshSuperficie(a.o, mesh)) return Rifiuta(r, 0);
    SuperficieUnisciVertici(a.o);
    AccessMDOgg(d, module, a.o, posA, kAccessoSostituisci, 0, 0);
    for (int32_t code : merged) {
        // Looked up afresh each time, since every deletion can shift the positions behind it. A
        // code selected twice is not found the second time and refuses the join.
        const int32_t pos = BoxElementFind(module.oggetti, code);
        if (pos == 0) return Rifiuta(r, 0);
        const int32_t count = module.oggetti.count;
        AccessMDOgg(d, module, b.o, pos, kAccessoElimina, 0, 0);
        if (module.oggetti.count != count - 1) return Rifiuta(r, 0);
    }
    r.selCount = 1;
}
