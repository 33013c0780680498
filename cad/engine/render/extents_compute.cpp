#include "cad/engine/render/extents_compute.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_lines.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/fill_extents.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/transforms.h"
#include "platform/core/ticks.h"

namespace {

// Curve sample counts of extents: coarser than the standard counts of fills and hatching.
constexpr int32_t kPuntiArco = 9;
constexpr int32_t kPuntiQSpline = 9;
constexpr int32_t kPuntiCSpline = 17;
constexpr int32_t kPuntiCerchioLimiti = 16;
constexpr int32_t kPuntiEllisseLimiti = 24;
// Counts read from object data beyond this are damaged data: no points are sampled.
constexpr int32_t kMaxPunti = 1 << 22;

// Module instances nested deeper than this (a module that refers to itself) are not followed.
int32_t gProfondita = 0;

struct Annidamento {
    bool ok;
    Annidamento() : ok(gProfondita < kMaxLivelloIstanza) {
        if (ok) ++gProfondita;
        else ReportDatoInutilizzabile("LimitiOModulo_Livello");
    }
    ~Annidamento() {
        if (ok) --gProfondita;
    }
};

// The modules being followed through their instances, outermost first, one chain per routine.
// A module met again on its own chain refers to itself (only a damaged file holds one): with two
// such instances the nesting limit alone would leave exponentially many steps, so the repeat is
// reported and not followed.
struct Catena {
    std::vector<const RecordModulo*>& chain;
    bool ok;
    Catena(std::vector<const RecordModulo*>& c, const RecordModulo& holder, const RecordModulo* referred)
        : chain(c), ok(referred && referred != &holder && std::find(c.begin(), c.end(), referred) == c.end()) {
        if (ok)
            chain.push_back(referred);
        else if (referred)
            ReportDatoInutilizzabile("LimitiOModulo_Ricorsione");
    }
    ~Catena() {
        if (ok) chain.pop_back();
    }
    Catena(const Catena&) = delete;
    Catena& operator=(const Catena&) = delete;
};
std::vector<const RecordModulo*> gCatenaLimiti;
std::vector<const RecordModulo*> gCatenaTick;

LimitiProcessoFn gLimitiProcesso = nullptr;

bool Unset(const Limiti& box) {
    return std::fabs(box.massimo[0]) > kLimiteNonImpostato;
}

void Expand(OggettoEspanso& object, const DescrittoreOggetto& d, const uint8_t* data) {
    CreateOggetto(object);
    object.codice = d.codice;
    object.tipo = d.tipo;
    object.layer = d.layer;
    EspandiOggetto(object, data, d);
}

// The width of the object's line style: -1 none, a positive code the module's table entry
// (copied into the object's own record), otherwise the object's own record.
double LineWidth(RecordModulo& module, OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || layout->slot[kIndiceLinea] < 0 || !object.fissa) return 0;
    const int32_t slot = layout->slot[kIndiceLinea];
    if (slot + static_cast<int32_t>(sizeof(RecordStileLinea)) > object.dimFissa) return 0;
    int32_t code = 0;
    if (layout->riferimento[kIndiceLinea] >= 0)
        code = InteroFissa(object.fissa, layout->riferimento[kIndiceLinea]);
    if (code == -1) return 0;
    if (code >= 1) {
        const Box& entries = module.stili[kIndiceLinea].voci;
        const int32_t position = BoxElementFind(entries, code);
        if (position >= 1) {
            const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, position));
            const uint8_t* stream = BoxElementData(entries, position);
            RecordStileLinea record{};
            EspandiStileLinea(stream, stream + head->dataSize, record);
            std::memcpy(object.fissa + slot, &record, sizeof record);
        }
    }
    RecordStileLinea own;
    std::memcpy(&own, object.fissa + slot, sizeof own);
    return std::isfinite(own.sp) ? std::fabs(own.sp) : 0;
}

bool HasLineStyle(int32_t tipo) {
    switch (tipo) {
    case kTipoPunto:
    case kTipoQuota:
    case kTipoRiempimento:
    case kTipoImmagine:
    case kTipoScritta:
    case kTipoTesto:
        return false;
    default:
        return true;
    }
}

// Labels and texts are measured with the font of the module's view record, which needs a device
// context for the glyph metrics; a view not yet attached to a window has none.
bool CanMeasureText(const RecordModulo& module) {
    return module.grc && (grc::Int(module.grc, kGRCDcUscita) != 0 || grc::Int(module.grc, kGRCDcSecondo) != 0);
}

bool IsText(int32_t tipo) {
    return tipo == kTipoScritta || tipo == kTipoTesto;
}

// Writes the type's sample points in the object's own frame, except for fills, whose two corners
// are already in the module's coordinates. False for a type without extents. The box of a fill
// without a boundary of 3 or more points, and of a label or text that cannot be measured yet (no
// device context) or has no lines, is the small cube around the origin.
bool SamplePoints(RecordModulo& module, OggettoEspanso& o, std::vector<Vettore3>& p) {
    const uint8_t* f = o.fissa;
    auto take = [&](int32_t n) {
        p.assign(static_cast<size_t>(std::clamp(n, 0, kMaxPunti)), Vettore3{0, 0, 0});
        return static_cast<int32_t>(p.size());
    };
    switch (o.tipo) {
    case kTipoPunto:
        take(4), LimitiPunto(f, p.data());
        return true;
    case kTipoRetta:
        take(2), RettaToRP(f, p.data());
        return true;
    case kTipoQSpline: {
        // The points are sized before their data is taken (argument order is unspecified).
        const int32_t n = take(kPuntiQSpline);
        QSplineToRP(f, p.data(), n);
        return true;
    }
    case kTipoCSpline: {
        const int32_t n = take(kPuntiCSpline);
        CSplineToRP(f, p.data(), n);
        return true;
    }
    case kTipoArcoCerchio: {
        const int32_t n = take(kPuntiArco);
        ArcoCerchioToRP(f, p.data(), n);
        return true;
    }
    case kTipoArcoEllisse: {
        const int32_t n = take(kPuntiArco);
        ArcoEllisseToRP(f, p.data(), n);
        return true;
    }
    case kTipoRettangolo:
        take(4), RettangoloToRP(f, p.data());
        return true;
    case kTipoCerchio: {
        const int32_t n = take(kPuntiCerchioLimiti);
        CerchioToRP(f, p.data(), n);
        return true;
    }
    case kTipoEllisse: {
        const int32_t n = take(kPuntiEllisseLimiti);
        EllisseToRP(f, p.data(), n);
        return true;
    }
    case kTipoPoligono: {
        const int32_t n = InteroFissa(f, 104);
        if (n > 0 && n <= kMaxPunti) take(n), PoligonoToRP(f, p.data());
        return true;
    }
    case kTipoPolilinea:
        // An element list that does not hold its count of elements comes from a damaged file.
        if (!PolilineaToRPLetta(o, p, 3, kMaxPunti)) ReportDatoInutilizzabile("LimitiOggetto_Polilinea");
        return true;
    case kTipoImmagine:
        take(4), ImmagineVertici(f, p.data());
        return true;
    case kTipoSuperficie: {
        const int32_t n = std::min(InteroFissa(f, kOffSuperficieNumVertici), o.dimVariabile / 24);
        if (n > 0) take(n), SuperficieToNodi(o, p.data());
        return true;
    }
    case kTipoPrisma:
        take(8), LimitiPrisma(f, p.data());
        return true;
    case kTipoCilindro: {
        const int32_t n = 2 * LatiCilindro(f);
        std::vector<Vettore3> all(2 * kMaxLatiCilindro + 6);
        LimitiCilindro(f, all.data());
        all.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int32_t>(all.size()))));
        p = std::move(all);
        return true;
    }
    case kTipoQuota: {
        // Room for 7 points per dimension point + 2; the routine says how many it wrote.
        const int32_t n = o.dimFissa >= kOffQuotaNumElementi + 4 ? InteroFissa(f, kOffQuotaNumElementi) : 0;
        p.clear();
        if (n < 0 || n > (kMaxPunti - 2) / 7) return true;
        take(7 * n + 2);
        int32_t count = 0;
        LimitiQuota(module, o, p.data(), count);
        p.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(p.size()))));
        // The points bound the measured points and the dimension line's course; the lines reach
        // beyond them by sizes of the style (the dimension line's extensions past its first and
        // last extension line, the extension lines' parts past the dimension line or past their
        // points): their ends are taken as drawn, with the style's size that LimitiQuota left.
        QuotaTratti(o, OsservatoreLineeQuota{[](void* to, double x1, double y1, double x2, double y2) {
                                                 auto& points = *static_cast<std::vector<Vettore3>*>(to);
                                                 points.push_back({x1, y1, 0});
                                                 points.push_back({x2, y2, 0});
                                             },
                                             [](void* to, double radius, double start, double sweep) {
                                                 auto& points = *static_cast<std::vector<Vettore3>*>(to);
                                                 PuntiArcoQuota(radius, start, sweep, points);
                                             },
                                             &p});
        return true;
    }
    case kTipoRiempimento: {
        double e[6];
        LimitiFill(module, o, e);
        p.clear();
        // A fill without a boundary keeps the empty box (1e300 .. -1e300); taken as two corners
        // it would span the whole space.
        if (e[0] <= e[3] && e[1] <= e[4] && e[2] <= e[5]) p = {{e[0], e[1], e[2]}, {e[3], e[4], e[5]}};
        return true;
    }
    case kTipoScritta: {
        p.clear();
        if (!CanMeasureText(module)) return true;
        take(6);
        int32_t count = 0;
        LimitiLabel(module, o, p.data(), count);
        p.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(p.size()))));
        return true;
    }
    case kTipoTesto: {
        p.clear();
        const int32_t lines = TestoNumeroRighe(o);
        if (!CanMeasureText(module) || lines > kMaxPunti / 6) return true;
        take(6 * lines);
        int32_t count = 0;
        if (lines > 0) LimitiTesto(module, o, p.data(), count);
        p.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(p.size()))));
        return true;
    }
    default:
        return false;
    }
}

// Recomputes the box of an object that is not a module instance into head.
void ComputeObject(RecordModulo& module, OggettoEspanso& o, int32_t usesVariables, Limiti& head) {
    ResetLimiti(head, 1);
    if (o.numParametri > 0) ParametriOggetto(module, o);
    if (o.numLegami > 0) ApplicaTieOggetto(module, o);
    // The points' room is kept from object to object (a repaint after opening a drawing works out
    // every object's box); a nested call, if any, takes its own.
    thread_local std::vector<Vettore3> t_points;
    thread_local bool t_inUse = false;
    std::vector<Vettore3> own;
    std::vector<Vettore3>& points = t_inUse ? own : t_points;
    struct InUso {
        bool& flag;
        const bool was;
        explicit InUso(bool& f) : flag(f), was(f) { flag = true; }
        ~InUso() { flag = was; }
    } inUse(t_inUse);
    points.clear();
    if (!o.fissa || o.dimFissa < kDimRiferimento || !SamplePoints(module, o, points)) {
        CADFatalError("LimitiOggetto");
        return;
    }
    double w = HasLineStyle(o.tipo) ? LineWidth(module, o) : 0;
    for (int32_t i = 0; i < o.numReali && o.reali; ++i)
        if (std::isfinite(o.reali[i])) w = std::max(w, o.reali[i]);
    const double h = w * 0.5;
    // A fill's corners are in module coordinates already; every other type's points are in its
    // own frame.
    if (o.tipo != kTipoRiempimento && !points.empty()) {
        Vettore3 origin;
        MatriceRotazione matrix;
        RiferimentoFissa(o.fissa, origin, matrix);
        TrasPunti(origin, matrix, points.data(), static_cast<int32_t>(points.size()));
    }
    // The extremes are kept in registers while the points are walked: written through head at
    // each point, every comparison would wait for the store of the one before.
    double loX = head.minimo[0], loY = head.minimo[1], loZ = head.minimo[2];
    double hiX = head.massimo[0], hiY = head.massimo[1], hiZ = head.massimo[2];
    for (const Vettore3& q : points) {
        loX = std::min(loX, q.x - h), hiX = std::max(hiX, q.x + h);
        loY = std::min(loY, q.y - h), hiY = std::max(hiY, q.y + h);
        loZ = std::min(loZ, q.z - h), hiZ = std::max(hiZ, q.z + h);
    }
    head.minimo[0] = loX, head.minimo[1] = loY, head.minimo[2] = loZ;
    head.massimo[0] = hiX, head.massimo[1] = hiY, head.massimo[2] = hiZ;
    LimitiMinimiOggetto(o, head);
    // A text measured without a device context keeps a stale tick, so it is measured again on
    // the next request, once the view may have one.
    if (IsText(o.tipo) && !CanMeasureText(module))
        head.tick = 0;
    else if (usesVariables == 0 && o.numLegami == 0)
        head.tick = kTickPermanente;
    else
        head.tick = platform::TickCount();
}

int32_t Later(int32_t a, int32_t b) {
    return a > b ? a : b;
}

RecordModulo* ReferredModule(RecordDocumento& document, const OggettoEspanso& instance) {
    if (!instance.fissa || instance.dimFissa < kOffModuloCodice + 4) return nullptr;
    RecordModulo* referred = nullptr;
    GetPointerModulo(document, InteroFissa(instance.fissa, kOffModuloTipo),
                     InteroFissa(instance.fissa, kOffModuloCodice), referred);
    return referred;
}

} // namespace

void TickDipendenzeOModulo(RecordDocumento& document, RecordModulo& module, const OggettoEspanso& instance,
                           int32_t& tick) {
    const Annidamento guard;
    if (!guard.ok) return;
    int32_t mode = 0;
    if (module.variabili.count > 0) {
        mode = 1;
        for (int32_t v = 1; v <= module.variabili.count; ++v)
            if (reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, v))->moduloGlobale != 0)
                mode = 2;
    }
    int32_t newest = 0, uses = 0;
    TickVariabiliOggetto(module, instance, newest, uses);
    if (uses == 1) mode = 1;
    int32_t base = module.tickModifica;
    if (mode == 1) {
        if (module.tipo == kModuloProcesso || module.tipo == kModuloProcedura)
            base = Later(module.tickModifica, document.tickGlobali);
        else if (module.tipo != kModuloDisegno && module.tipo != kModuloBlocco)
            base = 0;
    } else if (mode == 2) {
        base = Later(module.tickModifica, document.tickGlobali);
    }
    tick = Later(Later(tick, base), newest);

    RecordModulo* referred = ReferredModule(document, instance);
    if (!referred) return;
    const Catena chain(gCatenaTick, module, referred);
    if (!chain.ok) return;
    for (int32_t pos = 1; pos <= referred->oggetti.count; ++pos) {
        const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(referred->oggetti, pos));
        if (d.tipo != kTipoModulo) continue;
        OggettoEspanso nested;
        Expand(nested, d, BoxElementData(referred->oggetti, pos));
        TickDipendenzeOModulo(document, *referred, nested, tick);
        TerminateOggetto(nested);
    }
}

void LimitiOModulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance, Limiti& box) {
    RecordModulo* referred = ReferredModule(document, instance);
    if (!referred) return;
    const Annidamento guard;
    if (!guard.ok) return;
    const Catena chain(gCatenaLimiti, module, referred);
    if (!chain.ok) return;
    // Text boxes of the referred module are measured through the holding module's view.
    uint8_t* ownView = referred->grc;
    referred->grc = module.grc;
    int32_t t = 0;
    TickDipendenzeOModulo(document, module, instance, t);
    if (t >= referred->limiti.tick) {
        ResetLimiti(referred->limiti, 1);
        if (module.tipo == kModuloProcedura) TransfertCurrentGlobalVar(document, module);
        SetVariabiliCorrentiMod(document, *referred, 1);
        // Process and procedure modules hold the objects their procedure draws: their box is
        // measured over those objects like a block's, so placing one in a drawing is safe.
        if (referred->tipo == kModuloDisegno || referred->tipo == kModuloBlocco ||
            referred->tipo == kModuloProcesso || referred->tipo == kModuloProcedura) {
            for (int32_t pos = 1; pos <= referred->oggetti.count; ++pos) LimitiOggetto(document, *referred, pos);
        } else {
            CADFatalError("LimitiOModulo");
            referred->grc = ownView;
            return;
        }
        referred->limiti.tick = platform::TickCount();
    }
    Vettore3 origin;
    MatriceRotazione matrix;
    TrasformazioneOModulo(instance.fissa, origin, matrix);
    const double o[3] = {origin.x, origin.y, origin.z};
    double m[9];
    std::memcpy(m, &matrix, sizeof m);
    if (Unset(referred->limiti))
        ResetLimiti(box, 0);
    else
        TrasformaLimiti(o, m, box, referred->limiti);
    box.tick = platform::TickCount();
    referred->grc = ownView;
}

bool LimitiOggettoValidi(RecordModulo& module, const DescrittoreOggetto& d, const uint8_t* data, Limiti& box) {
    if (d.lunghezza < kDimTestaOggetto || d.tipo == kTipoModulo || d.numParametri != 0 || d.numLegami != 0)
        return false;
    // Copied field by field: the repaint reads the corners back in pairs at once, which a copy in
    // blocks that straddle the fields would make wait until the copy has reached memory.
    std::memcpy(&box.tick, data + offsetof(Limiti, tick), sizeof box.tick);
    std::memcpy(&box.reserved, data + offsetof(Limiti, reserved), sizeof box.reserved);
    std::memcpy(box.minimo, data + offsetof(Limiti, minimo), sizeof box.minimo);
    std::memcpy(box.massimo, data + offsetof(Limiti, massimo), sizeof box.massimo);
    if (!(box.tick > module.tickModifica)) return false;
    UnisciLimiti(module.limiti, box);
    return true;
}

Limiti LimitiOggetto(RecordDocumento& document, RecordModulo& module, int32_t position) {
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
    uint8_t* data = BoxElementData(module.oggetti, position);
    if (d.lunghezza < kDimTestaOggetto) return Limiti{};
    Limiti head;
    if (LimitiOggettoValidi(module, d, data, head)) return head;
    std::memcpy(&head, data, sizeof head);
    OggettoEspanso o;
    Expand(o, d, data);
    if (d.tipo == kTipoModulo) {
        int32_t t = 0;
        TickDipendenzeOModulo(document, module, o, t);
        if (!(head.tick > t)) {
            if (o.numParametri > 0) ParametriOggetto(module, o);
            if (o.numLegami > 0) ApplicaTieOggetto(module, o);
            LimitiOModulo(document, module, o, head);
            LimitiMinimiOggetto(o, head);
        }
    } else {
        int32_t newest = 0, uses = 0;
        TickVariabiliOggetto(module, o, newest, uses);
        if (!(head.tick > newest && o.numLegami == 0)) ComputeObject(module, o, uses, head);
    }
    TerminateOggetto(o);
    // The module's heap may have moved while nested modules were computed only if it is one of
    // them; the data is fetched again before the head is written back.
    data = BoxElementData(module.oggetti, position);
    std::memcpy(data, &head, sizeof head);
    UnisciLimiti(module.limiti, head);
    return head;
}

Limiti LimitiOggettoEspanso(RecordModulo& module, int32_t position, OggettoEspanso& o) {
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
    uint8_t* data = BoxElementData(module.oggetti, position);
    if (d.lunghezza < kDimTestaOggetto) return Limiti{};
    Limiti head;
    if (LimitiOggettoValidi(module, d, data, head)) return head;
    std::memcpy(&head, data, sizeof head);
    int32_t newest = 0, uses = 0;
    TickVariabiliOggetto(module, o, newest, uses);
    if (!(head.tick > newest && o.numLegami == 0)) ComputeObject(module, o, uses, head);
    std::memcpy(data, &head, sizeof head);
    UnisciLimiti(module.limiti, head);
    return head;
}

void LimitiModulo(RecordDocumento& document, RecordModulo& module) {
    ResetLimiti(module.limiti, 1);
    SetVariabiliCorrentiMod(document, module, 0);
    if (module.tipo != kModuloDisegno && module.tipo != kModuloBlocco && module.tipo != kModuloProcesso &&
        module.tipo != kModuloProcedura) {
        CADFatalError("LimitiModulo");
        return;
    }
    // A procedure's drawing is what its run draws: an object inside a loop may be drawn many times
    // with other values of its parameters, one its run never reaches is not drawn at all.
    const bool procedure = module.tipo == kModuloProcesso || module.tipo == kModuloProcedura;
    if (!procedure || !gLimitiProcesso || !gLimitiProcesso(document, module))
        for (int32_t pos = 1; pos <= module.oggetti.count; ++pos)
            LimitiOggetto(document, module, pos);
    Limiti& box = module.limiti;
    if (Unset(box)) {
        for (int32_t k = 0; k < 3; ++k) box.minimo[k] = -1, box.massimo[k] = 1;
    } else {
        for (int32_t k = 0; k < 3; ++k)
            if (!(box.minimo[k] < box.massimo[k])) box.massimo[k] *= 1.001;
    }
    box.tick = platform::TickCount();
}

void SetLimitiProcesso(LimitiProcessoFn run) {
    gLimitiProcesso = run;
}

void LimitiToUCS(const uint8_t* grc, Limiti& result, const Limiti& source) {
    result = source;
    int32_t level;
    std::memcpy(&level, grc + kGRCLivelloIstanza, sizeof level);
    if (level <= 0) return;
    Vettore3 origin;
    MatriceRotazione axes;
    std::memcpy(&origin, grc + kGRCOrigineIstanza, sizeof origin);
    std::memcpy(&axes, grc + kGRCMatriceIstanza, sizeof axes);
    Vettore3 corners[2] = {{source.minimo[0], source.minimo[1], source.minimo[2]},
                           {source.massimo[0], source.massimo[1], source.massimo[2]}};
    TrasPunti(origin, axes, corners, 2);
    result.minimo[0] = corners[0].x;
    result.minimo[1] = corners[0].y;
    result.minimo[2] = corners[0].z;
    result.massimo[0] = corners[1].x;
    result.massimo[1] = corners[1].y;
    result.massimo[2] = corners[1].z;
}

void LimitiToView(const uint8_t* grc, Limiti& result, const Limiti& source) {
    const double* lo = source.minimo;
    const double* hi = source.massimo;
    const int32_t n = lo[2] == hi[2] ? 4 : 8;
    Vettore3 corners[8];
    for (int32_t c = 0; c < n; ++c) {
        const int32_t k = c % 4;
        corners[c] = Vettore3{(k == 1 || k == 2) ? hi[0] : lo[0], k >= 2 ? hi[1] : lo[1], c >= 4 ? hi[2] : lo[2]};
    }
    ProiettaPunti(grc, corners, n);
    TrasPW(grc, corners, n);
    ResetLimiti(result, 0);
    for (int32_t c = 0; c < n; ++c) {
        result.minimo[0] = std::min(result.minimo[0], corners[c].x);
        result.minimo[1] = std::min(result.minimo[1], corners[c].y);
        result.massimo[0] = std::max(result.massimo[0], corners[c].x);
        result.massimo[1] = std::max(result.massimo[1], corners[c].y);
    }
    result.minimo[2] = result.massimo[2] = 0;
}
