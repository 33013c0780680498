/*
 * Turns a cross-section and a strain plane into resultant forces and stiffness sums. VisitFibre
 * walks mesh elements, bars and tendons, and for each one that can carry stress builds a FibraSLU
 * holding geometry, initial plane and coefficients interpolated at its own temperature.
 * TensioneFibra then evaluates the material law of that fibre for one plane. RispostaSezione does
 * both in one pass, while FibreSezioneSLU stores the fibres so that many planes can be tried
 * without repeating the table lookups. The material laws selected in DOC() decide which
 * coefficients are filled, so stored fibres go stale when those laws, the section or its
 * temperatures change.
 */
#include "analysis/engine/calc/section_response.h"

#include <cmath>
#include <cstring>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/material_laws.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/temperature_tables.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"

namespace {

// The places of the static tables in the component records.
constexpr int32_t kGeoDilatazione = 3;
constexpr int32_t kGeoResistenza = 4;
constexpr int32_t kGeoProporzionalita = 5;
constexpr int32_t kGeoModulo = 6;
constexpr int32_t kGeoDeformazioneC1 = 7;
constexpr int32_t kGeoDeformazioneCu1 = 8;
constexpr int32_t kArmDilatazione = 0;
constexpr int32_t kArmResistenza = 1;
constexpr int32_t kArmProporzionalita = 2;
constexpr int32_t kArmModulo = 3;
// Tendon tables use the kArm places 0 to 3 for the quantities they share with bars; these two
// follow on, so the kArm numbers cannot change for bars alone.
constexpr int32_t kCavDeformazioneT = 4;
constexpr int32_t kCavDeformazioneU = 5;

constexpr int32_t kBarCapacity = 1000;
constexpr int32_t kTendonCapacity = 120;

// Points into the record without copying, so a fibre is usable only as long as the section it was
// built from.
const void* Block(const MaterialElement& material) {
    return reinterpret_cast<const uint8_t*>(&material) + kBlockStart;
}

// plane is a packed record's field, off a double's alignment: it is read by copy.
void SetPlane(FibraSLU& fibra, const void* plane) {
    double values[3];
    std::memcpy(values, plane, sizeof values);
    fibra.e0s = values[0];
    fibra.kxs = values[1];
    fibra.kys = values[2];
}

// The temperatures of one of the packets 6102 / 6103, fetched once per integration.
struct Temperatures {
    // Borrowed from the packet store and read in place; nothing here frees it.
    const uint8_t* data = nullptr;
    int32_t count = 0;

    explicit Temperatures(int32_t code) {
        int32_t size = 0, attributeB = 0;
        data = GetBoxPacket(size, count, code, attributeB);
        // Limits count to the whole doubles the packet holds: 20 bytes announced as 5 values leave
        // 2. A negative count needs no handling, since At then finds no index below it.
        if (data == nullptr || size < 0)
            count = 0;
        else if (count > size / 8)
            count = size / 8;
    }

    // A bar without a stored temperature (a packet shorter than the bars) takes the first point
    // of its tables, as at ambient temperature.
    double At(int32_t index) const {
        double t = 0;
        if (index >= 0 && index < count) std::memcpy(&t, data + 8 * index, sizeof t);
        return t;
    }
};

// The fibre of mesh element e; false when its section carries no stress.
bool FibraMesh(const SezioneSLU& sezione, const ElementoMesh& element, FibraSLU& fibra) {
    const int32_t s = element.sezione;
    // Sections are numbered from 1, so section 1 reads Geo[0]; a number out of range drops the
    // element from the sums.
    if (s < 1 || s > kSezGeoCount) return false;
    const SezGeoRecord& geo = sezione.Geo[s - 1];
    const int32_t kind = geo.materialKind;
    if (kind < 1 || kind > 3) return false;
    const double t = element.temp;
    // The caller reuses one fibre for the whole walk; without this reset, coefficients that the
    // current law leaves unset would keep the previous element's values.
    fibra = FibraSLU{};
    fibra.block = Block(geo.material);
    fibra.x = element.xg;
    fibra.y = element.yg;
    fibra.area = element.area;
    fibra.c = 1.0;
    SetPlane(fibra, geo.initialStrain);
    const RecordDOC& doc = DOC();
    fibra.k1 = InterpolaTabella(geo.tables[kGeoResistenza], t);
    if (kind == 1) {
        fibra.famiglia = kFibraCls;
        // Under any other concrete law k2, k3 and epsTh stay 0, so no thermal strain is subtracted
        // from the plane.
        if (doc.concreteLaw == 104) {
            fibra.k2 = InterpolaTabella(geo.tables[kGeoDeformazioneC1], t);
            fibra.k3 = InterpolaTabella(geo.tables[kGeoDeformazioneCu1], t);
            fibra.epsTh = InterpolaTabella(geo.tables[kGeoDilatazione], t);
        }
    } else if (kind == 2) {
        fibra.famiglia = kFibraAcc;
        // Read whatever the steel law is, unlike k2 and the thermal strain below.
        fibra.k3 = InterpolaTabella(geo.tables[kGeoModulo], t);
        if (doc.structuralSteelLaw == 203) {
            fibra.k2 = InterpolaTabella(geo.tables[kGeoProporzionalita], t);
            fibra.epsTh = InterpolaTabella(geo.tables[kGeoDilatazione], t);
        }
    } else {
        fibra.famiglia = kFibraGen;
        fibra.epsTh = InterpolaTabella(geo.tables[kGeoDilatazione], t);
    }
    return true;
}

void FibraBarra(const SezArmRecord& arm, int32_t bar, double t, FibraSLU& fibra) {
    fibra = FibraSLU{};
    fibra.famiglia = kFibraArm;
    fibra.block = Block(arm.material);
    fibra.x = arm.element.bars[bar][0];
    fibra.y = arm.element.bars[bar][1];
    fibra.area = arm.element.bars[bar][2];
    fibra.c = 1.0;
    SetPlane(fibra, arm.initialStrain);
    fibra.k1 = InterpolaTabella(arm.tables[kArmResistenza], t);
    fibra.k3 = InterpolaTabella(arm.tables[kArmModulo], t);
    if (DOC().reinforcingSteelLaw == 403) {
        fibra.k2 = InterpolaTabella(arm.tables[kArmProporzionalita], t);
        fibra.epsTh = InterpolaTabella(arm.tables[kArmDilatazione], t);
    }
}

void FibraCavo(const SezCavRecord& cav, int32_t tendon, double t, FibraSLU& fibra) {
    fibra = FibraSLU{};
    fibra.famiglia = kFibraCav;
    fibra.block = Block(cav.material);
    double row[5]; // a copy: the packed record's doubles may lie off their alignment
    std::memcpy(row, cav.element.tendons[tendon], sizeof row);
    fibra.x = row[0];
    fibra.y = row[1];
    fibra.area = row[2];
    fibra.c = std::cos(row[3]);
    // Converts the initial stress into a strain: 1000 over an Ep of 200000 in the same unit gives
    // 0.005.
    fibra.pre = row[4] / BlockValue(fibra.block, kCavEp);
    SetPlane(fibra, cav.initialStrain);
    fibra.k1 = InterpolaTabella(cav.tables[kArmResistenza], t);
    fibra.k3 = InterpolaTabella(cav.tables[kArmModulo], t);
    if (DOC().tendonLaw == 504) {
        fibra.k2 = InterpolaTabella(cav.tables[kArmProporzionalita], t);
        fibra.epsT = InterpolaTabella(cav.tables[kCavDeformazioneT], t);
        fibra.epsU = InterpolaTabella(cav.tables[kCavDeformazioneU], t);
        fibra.epsTh = InterpolaTabella(cav.tables[kArmDilatazione], t);
    }
}

// Keeps the stored count within the bar array: -1 becomes 0 and 1200 becomes 1000.
int32_t BarCount(const SezArmRecord& arm) {
    const int32_t n = arm.element.barCount;
    return n < 0 ? 0 : (n > kBarCapacity ? kBarCapacity : n);
}

int32_t TendonCount(const SezCavRecord& cav) {
    const int32_t n = cav.element.tendonCount;
    return n < 0 ? 0 : (n > kTendonCapacity ? kTendonCapacity : n);
}

// Visits the stress-carrying fibres in the order of the sums: mesh elements, the bars of group 1
// then group 2 (one running index into the bar temperatures), the tendons.
template <typename Visit> void VisitFibre(const SezioneSLU& sezione, Visit&& visit) {
    // One object serves all visits, so a visitor that wants to keep a fibre must copy it, as
    // FibreSezioneSLU does.
    FibraSLU fibra;
    for (int32_t i = 0; i < sezione.NumMesh; ++i) {
        if (FibraMesh(sezione, sezione.Mesh[i], fibra)) visit(fibra);
    }
    const Temperatures barTemps(kTempBarrePacket);
    // Not reset between groups: with 12 bars in group 1, the first bar of group 2 reads
    // temperature 12.
    int32_t running = 0;
    for (const SezArmRecord& arm : sezione.Arm) {
        const int32_t n = BarCount(arm);
        for (int32_t b = 0; b < n; ++b, ++running) {
            FibraBarra(arm, b, barTemps.At(running), fibra);
            visit(fibra);
        }
    }
    const int32_t tendons = TendonCount(sezione.Cav[0]);
    // Leaves before the tendon packet is requested when there is nothing to apply it to.
    if (tendons == 0) return;
    const Temperatures tendonTemps(kTempCaviPacket);
    for (int32_t k = 0; k < tendons; ++k) {
        FibraCavo(sezione.Cav[0], k, tendonTemps.At(k), fibra);
        visit(fibra);
    }
}

} // namespace

void TensioneFibra(const FibraSLU& fibra, const double& e0, const double& ky, double& stress,
                   double& modulus) {
    // The plane's own gradient along x is always 0 here; it is kept in the sum so that the
    // component's initial plane enters exactly as the general plane would.
    constexpr double kx = 0.0;
    const double plane = (e0 + fibra.e0s) + (kx + fibra.kxs) * fibra.x + (ky + fibra.kys) * fibra.y;
    // For a tendon, only the strain coming from the section is scaled by c squared; the prestrain
    // already lies along the tendon. With c = 0.8, pre = 0.005 and a net plane strain of 0.002,
    // the result is 0.005 + 0.64 × 0.002 = 0.00628.
    const double strain = fibra.famiglia == kFibraCav
                              ? fibra.pre + (fibra.c * fibra.c) * (plane - fibra.epsTh)
                              : plane - fibra.epsTh;
    // Stay 0 for an unknown famiglia, which then adds nothing to the sums.
    double s = 0;
    double m = 0;
    switch (fibra.famiglia) {
    case kFibraCls:
        TensioneCls(fibra.block, strain, s, m, fibra.k1, fibra.k2, fibra.k3);
        break;
    case kFibraAcc:
        TensioneAcc(fibra.block, strain, s, m, fibra.k1, fibra.k2, fibra.k3);
        break;
    case kFibraGen:
        TensioneGen(fibra.block, strain, s, m, fibra.k1);
        break;
    case kFibraArm:
        TensioneArm(fibra.block, strain, s, m, fibra.k1, fibra.k2, fibra.k3);
        break;
    case kFibraCav:
        TensioneCav(fibra.block, strain, s, m, fibra.k1, fibra.k2, fibra.k3, fibra.epsT, fibra.epsU);
        break;
    default:
        break;
    }
    // Takes the component of the tendon's stress normal to the section; other fibres have c = 1
    // and are unchanged.
    stress = s * fibra.c;
    modulus = m * fibra.c;
}

void FibreSezioneSLU(const SezioneSLU& sezione, std::vector<FibraSLU>& fibre) {
    fibre.clear();
    VisitFibre(sezione, [&](const FibraSLU& fibra) { fibre.push_back(fibra); });
}

void RispostaSezione(const SezioneSLU& sezione, RisultatoSezione& risultato, const double& e0,
                     const double& ky) {
    // Clears the sums before e0 and ky are read, so neither reference may point into risultato. A
    // section without fibres returns zero forces and stiffnesses with its plane filled in.
    risultato = RisultatoSezione{};
    risultato.E0 = e0;
    risultato.Ky = ky;
    VisitFibre(sezione, [&](const FibraSLU& fibra) {
        double stress = 0, modulus = 0;
        TensioneFibra(fibra, e0, ky, stress, modulus);
        const double force = stress * fibra.area;
        const double stiffness = modulus * fibra.area;
        // Floating-point sums depend on order, so changing the order of the walk or of these
        // products can alter the last digits. A stress of 10 MPa on 0.0004 m² adds 4000 N, and at
        // x = 0.2 m adds 800 N m to Mx.
        risultato.N += force;
        risultato.Mx += force * fibra.x;
        risultato.My += force * fibra.y;
        risultato.KN += stiffness;
        risultato.KMx += stiffness * fibra.x;
        risultato.KMy += stiffness * fibra.y;
    });
}
