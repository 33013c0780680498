#include "cad/engine/render/repaint.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/surface_drawing.h"
#include "cad/engine/render/transforms.h"
#include "platform/core/pointer_ids.h"

namespace {

using grc::Int;
using grc::SetInt;

// The window size the depth buffer was made for, kept beside it in the renderer's tail.
constexpr int32_t kGRCProfonditaLarghezza = kGRCRendererTail + 12;
constexpr int32_t kGRCProfonditaAltezza = kGRCRendererTail + 16;
constexpr double kLontano = 1e100;

constexpr int32_t kLayerNascosto = 1 << 0;
constexpr int32_t kLayerNonStampato = 1 << 3;
constexpr int32_t kLayerColore = 1 << 11;
constexpr int32_t kLayerSenzaSpessore = 1 << 12;

// The layer entry of a layer number, or nullptr for a number outside -127..127 (damaged data:
// the object is then drawn as if on a plain layer).
const VoceLayer* LayerEntry(const RecordModulo& module, int32_t layer) {
    if (layer < kLayerMin || layer > kLayerMax) return nullptr;
    return &module.layer[IndiceLayer(layer)];
}

// The cached extents brought into view coordinates: through the instance frame, then projected.
// False when the extents are not valid (they are then not used for culling).
bool ExtentsInView(const uint8_t* grc, const Limiti& limiti, double (&lo)[2], double (&hi)[2]) {
    if (limiti.tick == 0) return false;
    // A plain 2-D view outside instances leaves points where they are: the corners' extremes
    // are the box's own, taken as the loop below takes them.
    if (Int(grc, kGRCLivelloIstanza) <= 0 && grc::ModoVista(grc) != 3) {
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(limiti.minimo[k], limiti.massimo[k]);
            hi[k] = std::max(limiti.minimo[k], limiti.massimo[k]);
        }
        return true;
    }
    Vettore3 corners[8];
    for (int k = 0; k < 8; ++k)
        corners[k] = Vettore3{(k & 1) ? limiti.massimo[0] : limiti.minimo[0],
                              (k & 2) ? limiti.massimo[1] : limiti.minimo[1],
                              (k & 4) ? limiti.massimo[2] : limiti.minimo[2]};
    if (Int(grc, kGRCLivelloIstanza) > 0)
        TrasPunti(grc::Get<Vettore3>(grc, kGRCOrigineIstanza),
                  grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza), corners, 8);
    ProiettaPunti(grc, corners, 8);
    TrasPW(grc, corners, 8);
    lo[0] = hi[0] = corners[0].x;
    lo[1] = hi[1] = corners[0].y;
    for (const Vettore3& c : corners) {
        lo[0] = std::min(lo[0], c.x), hi[0] = std::max(hi[0], c.x);
        lo[1] = std::min(lo[1], c.y), hi[1] = std::max(hi[1], c.y);
    }
    return true;
}

// The xy extremes of a four-corner box of the view record (corners 0 and 2), read without
// copying the box.
struct RettangoloXY {
    double left, bottom, right, top;
};
RettangoloXY AngoliXY(const uint8_t* grc, int32_t at) {
    constexpr int32_t kAngolo2 = 2 * sizeof(Vettore3);
    return {grc::Real(grc, at), grc::Real(grc, at + 8), grc::Real(grc, at + kAngolo2),
            grc::Real(grc, at + kAngolo2 + 8)};
}

// The objects a repaint of the module may draw, from the module's object index: only for the
// view purpose, outside module instances, in a 2-D view (where cached boxes are compared with
// the repaint box as they are); nullptr when every object has to be visited.
const InsiemeOggetti* OggettiDaVedere(RecordModulo& module) {
    const uint8_t* grc = module.grc;
    if (grc::Scopo(grc) != kScopoVisualizza || Int(grc, kGRCLivelloIstanza) != 0 || grc::ModoVista(grc) == 3)
        return nullptr;
    const RettangoloXY box = AngoliXY(grc, kGRCBoxRidisegno);
    return OggettiNelBox(module, BoxXY{box.left, box.bottom, box.right, box.top});
}

// How far ahead of the object being drawn the repaint of a listed view asks for the records of
// the objects to come: the objects in view of a large drawing lie far apart in memory, and
// waiting for each one's element and data would take about as long as drawing it. Elements are
// asked for first, the data once its element has arrived.
constexpr size_t kAnticipoElementi = 16;
constexpr size_t kAnticipoDati = 8;
constexpr int32_t kMaxDatiAnticipati = 512;

// Where the repaint stands in the list of objects in view: the list index of the last object
// drawn, so that the next one is found without a search when the objects are drawn in order.
struct Cursore {
    const InsiemeOggetti* visible = nullptr;
    size_t index = 0;
};
thread_local Cursore t_cursore;

// An object's table entry and its data, found without calls: the repaint asks for them for
// every object it visits.
const DescrittoreOggetto* VoceOggetto(const Box& objects, int32_t position) {
    return reinterpret_cast<const DescrittoreOggetto*>(BoxElement(objects, position, sizeof(DescrittoreOggetto)));
}
const uint8_t* DatiOggetto(const Box& objects, const DescrittoreOggetto& d) {
    return objects.heap + d.posizione - 1;
}

// Asks for the records of the objects that follow `position` in the list of objects in view.
void AnticipaOggetti(const RecordModulo& module, const InsiemeOggetti& visible, int32_t position) {
    const std::vector<int32_t>& list = visible.posizioni;
    size_t k = t_cursore.index + 1;
    if (t_cursore.visible != &visible || k >= list.size() || list[k] != position) {
        const auto at = std::lower_bound(list.begin(), list.end(), position);
        if (at == list.end() || *at != position) return;
        k = static_cast<size_t>(at - list.begin());
    }
    t_cursore = {&visible, k};
    const Box& objects = module.oggetti;
    if (k + kAnticipoElementi < list.size())
        __builtin_prefetch(VoceOggetto(objects, list[k + kAnticipoElementi]));
    if (k + kAnticipoDati < list.size()) {
        const int32_t next = list[k + kAnticipoDati];
        const DescrittoreOggetto* d = VoceOggetto(objects, next);
        const auto data = reinterpret_cast<uintptr_t>(DatiOggetto(objects, *d));
        const uintptr_t end = data + static_cast<uintptr_t>(std::clamp(d->lunghezza, 0, kMaxDatiAnticipati));
        for (uintptr_t line = data & ~uintptr_t{63}; line < end; line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

// Blocks of a working record this large or larger are given back rather than cleared for the next
// object, so that one very large object does not make every later one slower.
constexpr int32_t kMaxBloccoRiusato = 4096;
static_assert((kMaxBloccoRiusato & (kMaxBloccoRiusato - 1)) == 0, "a block size is tested by its bits");

// The kinds from line to polyline (the curves) are drawn from their working record without
// writing into it beyond the own-style slots of their fixed part: their drawers read it only.
constexpr bool SoloLettura(int32_t tipo) {
    return tipo >= kTipoRetta && tipo <= kTipoPolilinea;
}
static_assert(SoloLettura(kTipoQSpline) && SoloLettura(kTipoCSpline) && SoloLettura(kTipoArcoCerchio) &&
              SoloLettura(kTipoArcoEllisse) && SoloLettura(kTipoRettangolo) && SoloLettura(kTipoCerchio) &&
              SoloLettura(kTipoEllisse) && SoloLettura(kTipoPoligono));
static_assert(!SoloLettura(kTipoPunto) && !SoloLettura(kTipoQuota) && !SoloLettura(kTipoRiempimento) &&
              !SoloLettura(kTipoImmagine) && !SoloLettura(kTipoScritta) && !SoloLettura(kTipoTesto) &&
              !SoloLettura(kTipoModulo) && !SoloLettura(kTipoSuperficie) && !SoloLettura(kTipoPrisma) &&
              !SoloLettura(kTipoCilindro));

// The working records DisegnaOggettoCDM expands objects into, one per nesting depth (the objects
// of a module instance are drawn from inside the drawing of the instance). They are kept from
// object to object, so that drawing an object allocates nothing: before each use a record is
// cleared to what CreateOggetto gives. Each record remembers how far into each block the last
// object may have written, so that only those bytes are cleared.
class RecordiDiLavoro {
  public:
    RecordiDiLavoro() = default;
    RecordiDiLavoro(const RecordiDiLavoro&) = delete;
    RecordiDiLavoro& operator=(const RecordiDiLavoro&) = delete;
    ~RecordiDiLavoro() {
        for (auto& record : records_)
            Libera(record->o);
    }

    struct Lavoro;

    // The record for the next depth, cleared; records stay where they are while deeper ones are
    // added, so that the one taken is handed back by its address.
    Lavoro& Prendi() {
        if (depth_ == records_.size()) {
            records_.push_back(std::make_unique<Lavoro>());
            CreateOggetto(records_.back()->o);
        } else {
            Svuota(*records_[depth_]);
        }
        return *records_[depth_++];
    }
    // The drawing of the object of the record taken last has ended. Where the descriptor it was
    // expanded from names a kind that only reads its record and no ties or parameters, what the
    // expansion and the style steps wrote lies in the type's fixed part, the variable part and the
    // reals; otherwise anything in the record may have been written.
    void Rendi(Lavoro& record, const DescrittoreOggetto& d) {
        --depth_;
        const OggettoEspanso& o = record.o;
        record.rifare = !o.fissa || !o.variabile || !o.legami || !o.parametri || !o.reali ||
                        (o.dimFissa | o.dimVariabile | o.dimLegami | o.dimParametri | o.dimReali) >= kMaxBloccoRiusato;
        const LayoutOggetto* layout =
            SoloLettura(d.tipo) && (d.numLegami | d.numParametri) == 0 ? LayoutTipoOggetto(d.tipo) : nullptr;
        if (layout)
            record.scritti = {std::min(o.dimFissa, layout->dimFissa), layout->dimVariabile >= 0 ? o.dimVariabile : 0,
                              0, 0, d.numReali != 0 ? o.dimReali : 0};
        else
            record.scritti = {o.dimFissa, o.dimVariabile, o.dimLegami, o.dimParametri, o.dimReali};
    }

    struct Lavoro {
        OggettoEspanso o{};
        // Bytes from the start of fissa, variabile, legami, parametri and reali that may not be 0.
        std::array<int32_t, 5> scritti{};
        // A block is missing or too large to be kept: the record is made anew.
        bool rifare = false;
    };

  private:
    template <class T> static void Azzera(T* block, int32_t size) {
        if (size > 0) std::memset(static_cast<void*>(block), 0, static_cast<size_t>(size));
    }
    template <class T> static void LiberaBlocco(T*& block) {
        if (block) Deallocate(block);
    }
    static void Libera(OggettoEspanso& o) {
        LiberaBlocco(o.fissa);
        LiberaBlocco(o.variabile);
        LiberaBlocco(o.legami);
        LiberaBlocco(o.parametri);
        LiberaBlocco(o.reali);
    }
    static void Svuota(Lavoro& record) {
        OggettoEspanso& o = record.o;
        if (record.rifare) {
            Libera(o);
            CreateOggetto(o);
            record.rifare = false;
        } else {
            const std::array<int32_t, 5>& n = record.scritti;
            Azzera(o.fissa, n[0]);
            Azzera(o.variabile, n[1]);
            Azzera(o.legami, n[2]);
            Azzera(o.parametri, n[3]);
            Azzera(o.reali, n[4]);
            o.codice = o.tipo = o.layer = 0;
            o.numLegami = o.numParametri = o.numReali = 0;
            o.utente = o.riserva = 0;
        }
        record.scritti = {};
    }

    std::vector<std::unique_ptr<Lavoro>> records_;
    size_t depth_ = 0;
};

thread_local RecordiDiLavoro t_recordi;

// The working record of one object drawing, handed back when the drawing ends.
class RecordInUso {
  public:
    explicit RecordInUso(const DescrittoreOggetto& descriptor)
        : owner_(t_recordi), record_(owner_.Prendi()), object(record_.o), descriptor_(descriptor) {}
    ~RecordInUso() { owner_.Rendi(record_, descriptor_); }
    RecordInUso(const RecordInUso&) = delete;
    RecordInUso& operator=(const RecordInUso&) = delete;

  private:
    RecordiDiLavoro& owner_;
    RecordiDiLavoro::Lavoro& record_;

  public:
    OggettoEspanso& object;

  private:
    // A copy: drawing may move the module's table.
    const DescrittoreOggetto descriptor_;
};

} // namespace

int32_t ProssimoOggettoCDM(RecordModulo& module, int32_t position) {
    if (module.grc && position >= 0 && position < module.oggetti.count)
        if (const InsiemeOggetti* visible = OggettiDaVedere(module)) {
            const int32_t next = visible->Dopo(position);
            return next > 0 ? next : module.oggetti.count + 1;
        }
    return position + 1;
}

bool OggettiDaDisegnareCDM(RecordModulo& module, std::vector<int32_t>& positions) {
    positions.clear();
    const InsiemeOggetti* visible = module.grc ? OggettiDaVedere(module) : nullptr;
    if (!visible) return false;
    positions.assign(visible->posizioni.begin(), visible->posizioni.end());
    return true;
}

void AzzeraProfondita(RecordModulo& module) {
    uint8_t* grc = module.grc;
    const int32_t w = std::max(Int(grc, kGRCLarghezzaPixel), 0);
    const int32_t h = std::max(Int(grc, kGRCAltezzaPixel), 0);
    const int64_t count = static_cast<int64_t>(w) * h;
    RilasciaProfondita(module);
    if (count <= 0 || count > INT32_MAX / 8) return;
    Allocate(module.bufferProfondita, static_cast<int32_t>(count * 8));
    auto* depth = static_cast<double*>(module.bufferProfondita);
    if (!depth) return;
    std::fill(depth, depth + count, kLontano);
    SetInt(grc, kGRCBufferProfondita, static_cast<int32_t>(platform::PointerId(depth)));
    SetInt(grc, kGRCProfonditaLarghezza, w);
    SetInt(grc, kGRCProfonditaAltezza, h);
}

void RilasciaProfondita(RecordModulo& module) {
    if (module.grc) {
        const auto id = static_cast<uint32_t>(Int(module.grc, kGRCBufferProfondita));
        if (id) platform::ReleasePointerId(id);
        SetInt(module.grc, kGRCBufferProfondita, 0);
        SetInt(module.grc, kGRCProfonditaLarghezza, 0);
        SetInt(module.grc, kGRCProfonditaAltezza, 0);
    }
    if (module.bufferProfondita) Deallocate(module.bufferProfondita);
}

double* BufferProfondita(const uint8_t* grc, int32_t& count) {
    count = 0;
    auto* depth =
        static_cast<double*>(platform::PointerFromId(static_cast<uint32_t>(Int(grc, kGRCBufferProfondita))));
    const int32_t w = Int(grc, kGRCLarghezzaPixel), h = Int(grc, kGRCAltezzaPixel);
    if (!depth || w <= 0 || h <= 0 || Int(grc, kGRCProfonditaLarghezza) != w ||
        Int(grc, kGRCProfonditaAltezza) != h)
        return nullptr;
    count = w * h;
    return depth;
}

void OnDrawMD(RecordDocumento& document, RecordModulo& module, const RecordRidisegno& request) {
    uint8_t* grc = module.grc;
    if (!grc) {
        CADFatalError("OnDrawMD");
        return;
    }
    SetInt(grc, kGRCStop, 0);
    // Cached extents are kept only while their styles stay; any style change or a change of the
    // module's data makes them be computed again.
    const bool restyled = request[3] || request[4] || request[5] || request[7];
    int32_t mode = kModoOggetti;
    switch (request[0]) {
    case 0:
        break;
    case 1:
        break;
    case 2:
    case 3:
        mode = kModoInverti;
        break;
    default:
        CADFatalError("OnDrawMD_1");
        return;
    }
    NuovaRipresaIndiceOggetti(module);
    if (restyled || request[0] == 1) {
        ScartaIndiceOggetti(module);
        for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
            auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(module.oggetti, pos));
            if (head->dataSize >= static_cast<int32_t>(sizeof(int32_t)))
                grc::SetInt(BoxElementData(module.oggetti, pos), 0, 0);
        }
        module.limiti.tick = 0;
    }
    SetInt(grc, kGRCScopo, kScopoVisualizza);
    SetInt(grc, kGRCInterruzione, request[0] == 2 || request[1] == 1 || request[1] == 2 ? 1 : 0);
    // Parametric objects draw with current values: those of every variables module, then this
    // module's own, with linked globals only when the module asks for them.
    const Box& variables = document.moduli[kNumTipiModulo - 1];
    for (int32_t pos = 1; pos <= variables.count; ++pos)
        if (RecordModulo* m = reinterpret_cast<const ElementModulo*>(BoxElementAt(variables, pos))->modulo)
            RicostruisciValoriCorrenti(*m);
    if (module.tipo != kModuloVariabili) SetVariabiliCorrentiMod(document, module, 0);
    SetModeDraw(grc, mode);
    ApriScortaPenne(grc);
    // One depth buffer for the whole pass, instances included, made before the first object
    // whether or not that object is drawn.
    if (grc::ModoVista(grc) == 3 && ModoResaDisegno(Int(grc, grc::Stored(kGRCModoResa))) == kResaOmbreggiata &&
        Int(grc, kGRCLivelloIstanza) == 0)
        AzzeraProfondita(module);
}

void OnDrawMDEnd(RecordDocumento& /*document*/, RecordModulo& module, const RecordRidisegno& /*request*/) {
    uint8_t* grc = module.grc;
    if (!grc) {
        CADFatalError("OnDrawMD");
        return;
    }
    SetInt(grc, kGRCStop, 0);
    SetInt(grc, kGRCScopo, kScopoVisualizza);
    SetInt(grc, kGRCInterruzione, 0);
    ChiudiScortaPenne(grc);
    if (Int(grc, kGRCLivelloIstanza) == 0) RilasciaProfondita(module);
}

void DisegnaOggettoCDM(RecordDocumento& document, RecordModulo& module, int32_t position) {
    uint8_t* grc = module.grc;
    if (!grc || Int(grc, kGRCDcUscita) == 0) {
        CADFatalError("DisegnaOggettoCDM_0");
        return;
    }
    if (position < 1 || position > module.oggetti.count) return;
    // A plain repaint passes over the objects whose cached boxes miss the repaint box without
    // reading them.
    if (const InsiemeOggetti* visible = OggettiDaVedere(module)) {
        if (!visible->Contiene(position)) return;
        AnticipaOggetti(module, *visible, position);
    }
    const DescrittoreOggetto* descriptor = VoceOggetto(module.oggetti, position);
    const uint8_t* data = DatiOggetto(module.oggetti, *descriptor);
    const VoceLayer* layer = LayerEntry(module, descriptor->layer);
    const int32_t layerFlags = layer ? layer->flags : 0;
    if (layerFlags & kLayerNascosto) return;

    // A curve without parameters or ties is expanded once, before its box is worked out, and
    // drawn from that record: the first repaint of a drawing works out every box.
    const bool unaEspansione =
        SoloLettura(descriptor->tipo) && (descriptor->numLegami | descriptor->numParametri) == 0;
    std::optional<RecordInUso> record;
    const auto espandi = [&] {
        record.emplace(*descriptor);
        OggettoEspanso& object = record->object;
        object.codice = descriptor->codice;
        object.tipo = descriptor->tipo;
        object.layer = descriptor->layer;
        EspandiOggetto(object, data, *descriptor);
    };
    const int32_t scopo = grc::Scopo(grc);
    switch (scopo) {
    case kScopoVisualizza:
    case kScopoInterno:
    case kScopoTocca: {
        if (descriptor->lunghezza < kDimTestaOggetto) break;
        // A stale box is recomputed first (which also widens the module's box), so objects
        // that moved or were packed again are culled by where they are now.
        Limiti limiti;
        if (!LimitiOggettoValidi(module, *descriptor, data, limiti)) {
            if (unaEspansione) {
                espandi();
                limiti = LimitiOggettoEspanso(module, position, record->object);
            } else {
                limiti = LimitiOggetto(document, module, position);
                data = BoxElementData(module.oggetti, position);
            }
        }
        double lo[2], hi[2];
        if (!ExtentsInView(grc, limiti, lo, hi)) break;
        const auto [left, bottom, right, top] =
            AngoliXY(grc, scopo == kScopoVisualizza ? kGRCBoxRidisegno : kGRCBoxSelezione);
        if (lo[0] > right || lo[1] > top || left > hi[0] || bottom > hi[1]) return;
        if (scopo != kScopoVisualizza && left <= lo[0] && hi[0] <= right && bottom <= lo[1] && hi[1] <= top) {
            SetInt(grc, kGRCColpito, 1);
            return;
        }
        break;
    }
    case kScopoMetafile:
    case kScopoEsplodi:
        break;
    default:
        CADFatalError("DisegnaOggettoCDM");
        break;
    }

    if (Int(grc, kGRCLayerForzato) == 0) SetInt(grc, kGRCFlagsLayer, layerFlags);
    const int32_t inForce = layerFlags | Int(grc, kGRCFlagsLayer);
    if (inForce & kLayerNascosto) return;
    if ((inForce & kLayerNonStampato) && grc::Int(module.stampa, kPrintFlagOffset) == 1) return;

    if (!record) espandi();
    OggettoEspanso& object = record->object;
    // Parametric objects take the variables' current values, then hanging objects their place.
    if (object.numParametri > 0) ParametriOggetto(module, object);
    if (object.numLegami > 0) ApplicaTieOggetto(module, object);
    DisegnaOggetto(document, module, object);
}

void SetAttributiOggetto(uint8_t* grc, OggettoEspanso& object, int32_t mode) {
    int32_t colori = 0, spessori = 0, dimensioni = 0;
    const int32_t scopo = grc::Scopo(grc);
    if (mode == 1 || (mode != 0 && (scopo == kScopoAppunti || scopo == kScopoEsplodi))) {
        colori = spessori = dimensioni = 1;
    } else if (mode != 0) {
        const int32_t flags = Int(grc, kGRCFlagsLayer);
        int32_t modeFlags = 0;
        bool read = false;
        auto bit = [&](int32_t n) {
            if (!read) {
                ModoOggetto(object, modeFlags, 1);
                read = true;
            }
            return (modeFlags >> n) & 1;
        };
        switch (Int(grc, grc::Stored(kGRCRegolaColori))) {
        case 1:
            colori = (flags & kLayerColore) ? 2 : 1;
            break;
        case 2:
            colori = bit(4);
            break;
        default:
            break;
        }
        switch (Int(grc, grc::Stored(kGRCRegolaSpessori))) {
        case 1:
            spessori = (flags & kLayerSenzaSpessore) ? 0 : 1;
            break;
        case 2:
            spessori = bit(5);
            break;
        default:
            break;
        }
        switch (Int(grc, grc::Stored(kGRCRegolaDimensioni))) {
        case 1:
            dimensioni = 1;
            break;
        case 2:
            dimensioni = bit(6);
            break;
        default:
            break;
        }
    }
    SetInt(grc, kGRCAttributoColori, colori);
    SetInt(grc, kGRCAttributoSpessori, spessori);
    SetInt(grc, kGRCAttributoDimensioni, dimensioni);
}
