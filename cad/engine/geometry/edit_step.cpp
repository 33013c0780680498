/*
 * Turns the entries of a command's input record into one geometric quantity and applies it to the
 * working object. Every step first leaves the object alone if fewer than two entries exist, then
 * lets the kind of the second entry choose where the quantity comes from. Picked values are
 * differences or angles between entries, with entry 1 as the fixed point for rotation, mirror and
 * scale. Only the offset step carries state from one object to the next, through offsetSide in the
 * input record. The stretch step differs most: it changes the object's type, moves selected nodes
 * and may return to a saved copy.
 */
#include "cad/engine/geometry/edit_step.h"

#include <cmath>
#include <cstring>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/geometry/nearest_point.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/type_change.h"
#include "cad/engine/geometry/vector.h"

namespace {

// View record codes read by the steps.
constexpr int32_t kGRCOrientamentoGriglia = 207;
constexpr int32_t kGRCDimensioni = 271;

// Entries are numbered from 1 and the index is not checked; the steps call TooFewPoints before
// they reach this.
const VocePuntoInput& Entry(const RecordInput& r, int32_t i) {
    return r.pointBuffer[i - 1];
}
// Fewer than two entries (or no buffer) means the command has nothing to apply yet.
bool TooFewPoints(const RecordInput& r) {
    return r.pointBuffer == nullptr || r.pointCount < 2;
}
// The second entry speaks for the whole command, however many entries follow it.
int32_t SecondKind(const RecordInput& r) {
    return Entry(r, 2).evento;
}

int32_t ViewInt(RecordModulo& module, int32_t code) {
    // Zero selects the default branch, the xy plane, in the orientation switches of this file.
    int32_t value = 0;
    LoadValueGRC(module, &value, code);
    return value;
}

// Plane coordinates of a world point in the working plane named by the grid orientation.
void Plane(const Vettore3& p, int32_t orientation, double& u, double& v) {
    // Orientation 2 works in xz and 3 in yz; any other value falls back to xy. The mirror step
    // builds its normal with the same numbering, so the two switches must change together.
    switch (orientation) {
    case 2:
        u = p.x;
        v = p.z;
        break;
    case 3:
        u = p.y;
        v = p.z;
        break;
    default:
        u = p.x;
        v = p.y;
        break;
    }
}

// From the direction of the last-but-one pick to that of the last pick, both seen from P1.
double AngleFromPicks(RecordModulo& module, const RecordInput& r) {
    const int32_t orientation = ViewInt(module, kGRCOrientamentoGriglia);
    const int32_t n = r.pointCount;
    double p1, q1, pn, qn;
    Plane(Entry(r, 1).puntoModello, orientation, p1, q1);
    Plane(Entry(r, n).puntoModello, orientation, pn, qn);
    double a = std::atan2(qn - q1, pn - p1);
    // With two entries the last but one is P1 itself and gives no direction, so the angle is
    // measured from the plane's first axis. With P1 = (0, 0), P2 = (1, 0) and P3 = (0, 1) the
    // result is π/2 - 0.
    if (n > 2) {
        double pm, qm;
        Plane(Entry(r, n - 1).puntoModello, orientation, pm, qm);
        a -= std::atan2(qm - q1, pm - p1);
    }
    // The difference is not brought back into one turn: directions of 170 and then -170 degrees
    // give -340, which is the same rotation as 20.
    return a;
}

Vettore3 Sub(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

void ModificaOggettoTrasla(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    Vettore3 v;
    // The picked case uses the last two entries, so each further pick gives only the increment.
    // With P2 = (1, 1, 0) and P3 = (4, 1, 0) the vector is (3, 0, 0) and P1 plays no part.
    if (SecondKind(input) == kInputDigitato)
        v = ValoreDigitatoTrasla(input);
    else if (SecondKind(input) == kInputAutomatico)
        v = {module.valoriAutomatici[kAutoSpostX], module.valoriAutomatici[kAutoSpostY],
             module.valoriAutomatici[kAutoSpostZ]};
    else
        v = Sub(Entry(input, input.pointCount).puntoModello, Entry(input, input.pointCount - 1).puntoModello);
    TraslaOggetto(oggetto, v);
}

void ModificaOggettoRuota(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    double a;
    if (SecondKind(input) == kInputDigitato)
        a = ValoreDigitatoRuota(input);
    else if (SecondKind(input) == kInputAutomatico)
        a = module.valoriAutomatici[kAutoRotazione];
    else
        a = AngleFromPicks(module, input);
    const Vettore3 p1 = Entry(input, 1).puntoModello;
    MatriceRotazione M;
    // Only a view with three dimensions reads the second entry as the far end of the axis;
    // otherwise P1 alone fixes the rotation.
    if (ViewInt(module, kGRCDimensioni) == 3) {
        // About the line from P1 through P2: M = Gᵀ·R(a)·G, G having the axis frame as rows.
        MatriceRotazione G, R;
        MatRotazAsse(p1, Entry(input, 2).puntoModello, G);
        MatRotazLA(R, a, 3);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) {
                // G is read at (k, i), that is transposed, for the way back out of the axis frame;
                // its plain reading at (l, j) leads in.
                double s = 0;
                for (int32_t k = 1; k <= 3; ++k)
                    for (int32_t l = 1; l <= 3; ++l)
                        s += ElementoMatrice(G, k, i) * ElementoMatrice(R, k, l) * ElementoMatrice(G, l, j);
                ElementoMatrice(M, i, j) = s;
            }
    } else {
        MatRotazLA(M, a, 1);
    }
    RuotaOggettoMatrice(oggetto, p1, M, kRuotaMondo);
}

void ModificaOggettoOffset(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    const int32_t n = input.pointCount;
    double d;
    if (SecondKind(input) == kInputDigitato)
        d = ValoreDigitatoOffset(input);
    else if (SecondKind(input) == kInputAutomatico)
        d = module.valoriAutomatici[kAutoOffset];
    else
        d = ModuloVettore(Sub(Entry(input, n).puntoModello, Entry(input, n - 1).puntoModello));
    // offsetSide is 1 or -1 once the side is known and 0 while it is open. A known -1 only flips
    // the sign, so a distance of 2 becomes -2.
    if (input.offsetSide == -1) {
        d = -d;
    } else if (input.offsetSide == 0) {
        // The first object of the selection decides the side for all of them.
        switch (module.tipo) {
        case kModuloDisegno:
        case kModuloBlocco: {
            input.offsetSide = 1;
            int32_t side = 0;
            // Drawing and block modules judge the side from the first entry's view point and the
            // object's position in the view.
            OffsetPosizioneVista(module.grc, oggetto, Entry(input, 1).punto, side);
            // No side could be told: the object is marked as discarded in the input record and the
            // return comes before OffsetOggetto, so its geometry is untouched.
            if (side == 0) {
                input.result = kRisultatoScartaOggetto;
                return;
            }
            if (side == -1) {
                input.offsetSide = -1;
                d = -d;
            }
            break;
        }
        case kModuloProcesso:
        case kModuloProcedura:
            // In these modules only x counts. With the first selected object picked at x = 10 and
            // the first entry at x = 12, the side becomes -1; without a selection list it is 1.
            if (input.selList != nullptr && input.selCount > 0 &&
                Entry(input, 1).punto.x > input.selList[0].puntoPick.x) {
                input.offsetSide = -1;
                d = -d;
            } else {
                input.offsetSide = 1;
            }
            break;
        default:
            input.offsetSide = 1;
        }
    }
    OffsetOggetto(oggetto, d);
}

void ModificaOggettoSpecchio(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    double a;
    if (SecondKind(input) == kInputDigitato)
        a = ValoreDigitatoSpecchio(input);
    else if (SecondKind(input) == kInputAutomatico)
        a = module.valoriAutomatici[kAutoSpecchio];
    else
        a = AngleFromPicks(module, input);
    // The normal is the direction a turned by a quarter turn within the working plane. In xy, a =
    // 0 gives (0, 1, 0), so the mirror plane contains the x direction and y changes sign.
    Vettore3 n;
    switch (ViewInt(module, kGRCOrientamentoGriglia)) {
    case 2:
        n = {-std::sin(a), 0, std::cos(a)};
        break;
    case 3:
        n = {0, -std::sin(a), std::cos(a)};
        break;
    default:
        n = {-std::sin(a), std::cos(a), 0};
        break;
    }
    SpecchioOggetto(oggetto, Entry(input, 1).puntoModello, n);
}

void ModificaOggettoScala(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    const int32_t n = input.pointCount;
    double f;
    if (SecondKind(input) == kInputDigitato) {
        f = ValoreDigitatoScala(input);
    } else if (SecondKind(input) == kInputAutomatico) {
        f = module.valoriAutomatici[kAutoScala];
    } else {
        // The factor comes from the view points together with the view record, whereas the centre
        // passed to ScalaOggetto is the model point of entry 1.
        const Vettore3 d = Sub(Entry(input, n).punto, Entry(input, n - 1).punto);
        f = FattoreScalaPunti(module.grc, d.x, d.y);
    }
    ScalaOggetto(oggetto, Entry(input, 1).puntoModello, f);
}

void ModificaOggettoStira(RecordModulo& module, RecordInput& input, OggettoEspanso& oggetto) {
    if (TooFewPoints(input)) return;
    // There is no automatic value here; anything not typed is the displacement from entry 1 to
    // entry 2.
    const Vettore3 v = SecondKind(input) == kInputDigitato
                           ? ValoreDigitatoStira(input)
                           : Sub(Entry(input, 2).puntoModello, Entry(input, 1).puntoModello);
    OggettoEspanso copia{};
    CreateOggetto(copia);
    // The copy has to be taken before ParametriOggetto and ChangeObjectSTIRA alter the object,
    // because a whole move starts again from it.
    CopyOggetto(copia, oggetto);
    ParametriOggetto(module, oggetto);
    ChangeObjectSTIRA(oggetto);
    Vettore3* nodi = nullptr;
    int32_t k = 0;
    // Nodes are asked for after the type change, so their number and order belong to the changed
    // object.
    NodeObject(oggetto, nodi, k);
    Vettore3 o;
    MatriceRotazione F;
    RiferimentoFissa(oggetto.fissa, o, F);
    for (int32_t i = 0; i < k; ++i) {
        const Vettore3 p = nodi[i];
        // The nodes are brought from the object's frame to the world, where the displacement v is
        // expressed.
        nodi[i] = {o.x + F.m[0] * p.x + F.m[3] * p.y + F.m[6] * p.z,
                   o.y + F.m[1] * p.x + F.m[4] * p.y + F.m[7] * p.z,
                   o.z + F.m[2] * p.x + F.m[5] * p.y + F.m[8] * p.z};
    }
    // The object's run of node flags: the runs of the listed objects follow one another.
    const uint8_t* flags = nullptr;
    int32_t run = 0;
    if (input.stretchList != nullptr && input.stretchFlags != nullptr) {
        // Offset of the current object's run, the sum of the node counts before it. With counts 4,
        // 3 and 5 the third object's flags begin at 7.
        int64_t at = 0;
        for (int32_t i = 0; i < input.stretchCount; ++i) {
            if (input.stretchList[i].codice == oggetto.codice) {
                flags = input.stretchFlags + at;
                run = input.stretchList[i].numNodi;
                break;
            }
            at += input.stretchList[i].numNodi;
        }
    }
    // A run shorter than the object's nodes leaves the nodes beyond it unselected.
    auto selected = [&](int32_t i) { return flags != nullptr && i < run && flags[i] != 0; };
    int32_t s = 0;
    for (int32_t i = 0; i < k; ++i)
        s += selected(i) ? 1 : 0;
    // With no node or every node selected there is nothing to deform, and the object is moved
    // whole. An object absent from the list has no flags and ends up here too.
    bool partial = s > 0 && s < k;
    // Selecting node 0 of a circle or ellipse moves the curve whole, whatever its other nodes say.
    if (partial && (oggetto.tipo == kTipoCerchio || oggetto.tipo == kTipoEllisse) && selected(0))
        partial = false;
    if (partial) {
        for (int32_t i = 0; i < k; ++i)
            if (selected(i)) nodi[i] = {nodi[i].x + v.x, nodi[i].y + v.y, nodi[i].z + v.z};
        StiraOggetto(oggetto, nodi, v);
    } else {
        // The object takes back its blocks from before the type change and moves whole.
        OggettoEspanso scambio = oggetto;
        // The two records are exchanged, not just overwritten, so that TerminateOggetto below
        // releases the type-changed blocks and the object keeps the saved ones.
        oggetto = copia;
        copia = scambio;
        TraslaOggetto(oggetto, v);
    }
    TerminateOggetto(copia);
    if (nodi != nullptr) Deallocate(nodi);
}
