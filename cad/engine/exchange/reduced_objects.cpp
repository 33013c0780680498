// Reduction of the program's objects to the primitive records of the reduced exchange kind:
// which record each curve becomes, the polylines of curves, surfaces and solids without a record
// of their own, the reduction of a fill's boundary, and the dispatch by object type.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/object_blocks.h"
#include "cad/engine/exchange/reduced_common.h"
#include "cad/engine/exchange/reduced_records.h"
#include "cad/engine/geometry/curve_to_polyline.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/geometry/transform.h"
#include "platform/gdi/gdi.h"

using namespace ridotto;

namespace {

// Line widths from this one up are drawn as outlines, so such curves travel as polylines that
// carry their widths.
constexpr double kSpessoreDXF = 0.00211;

constexpr uint8_t kFillPieno = 1;
constexpr uint8_t kFillBlocco = 3;
constexpr uint8_t kFillSfumato = 4;
constexpr int32_t kGrigioBlocco = 200;

int32_t Spesso(const OggettoEspanso& o) {
    const auto* l = StileProprio<RecordStileLinea>(o, kIndiceLinea);
    RecordStileLinea none{};
    int32_t r = 0;
    TestSpessoreDXF(o, l ? *l : none, r);
    return r;
}

// Converts with conversion into a polyline, optionally through PolilineaToDXF, and writes it.
template <typename Conv>
void ComePolilinea(ContestoGIF& ctx, const OggettoEspanso& o, Conv conversion, bool dxf) {
    Lavoro p(kTipoPolilinea);
    conversion(p.o, o);
    if (!dxf) {
        EsportaGIF_WritePolyline(ctx, p.o);
        return;
    }
    Lavoro q(kTipoPolilinea);
    PolilineaToDXF(q.o, p.o);
    EsportaGIF_WritePolyline(ctx, q.o);
}

} // namespace

void TestSpessoreDXF(const OggettoEspanso& o, const RecordStileLinea& style, int32_t& result) {
    result = (style.sp > 0 && ((style.MD & 1) != 0 || style.sp > kSpessoreDXF)) ? 1 : 0;
    for (int32_t i = 0; i < o.numReali && o.reali && result == 0; ++i)
        if (!(o.reali[i] == 0)) result = 1; // a NaN counts as a width
}

void Retta_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    if (Spesso(o) == 0)
        EsportaGIF_WriteLine(ctx, o);
    else
        ComePolilinea(ctx, o, RettaToPolilinea, false);
}

void ArcoCerchio_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    if (Spesso(o) == 0 && Frame::Di(o.fissa).InPiano())
        EsportaGIF_WriteCircleArc(ctx, o);
    else
        ComePolilinea(ctx, o, ArcoCerchioToPolilinea, true);
}

void ArcoEllisse_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    if (Spesso(o) == 0 && Frame::Di(o.fissa).InPiano())
        EsportaGIF_WriteEllipseArc(ctx, o);
    else
        ComePolilinea(ctx, o, ArcoEllisseToPolilinea, false);
}

void Cerchio_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    if (Spesso(o) == 0 && Frame::Di(o.fissa).InPiano())
        EsportaGIF_WriteCircle(ctx, o);
    else
        ComePolilinea(ctx, o, CerchioToPolilinea, true);
}

void Ellisse_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    if (Spesso(o) == 0 && Frame::Di(o.fissa).InPiano())
        EsportaGIF_WriteEllipse(ctx, o);
    else
        ComePolilinea(ctx, o, EllisseToPolilinea, false);
}

void SplineQuadratica_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    ComePolilinea(ctx, o, QSplineToPolilinea, true);
}
void SplineCubica_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    ComePolilinea(ctx, o, CSplineToPolilinea, true);
}
void Rettangolo_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    ComePolilinea(ctx, o, RettangoloToPolilinea, false);
}
void Poligono_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    ComePolilinea(ctx, o, PoligonoToPolilinea, false);
}

void Polilinea_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    PulisciElementiPL(ctx, o);
    Lavoro q(kTipoPolilinea);
    PolilineaToDXF(q.o, o);
    EsportaGIF_WritePolyline(ctx, q.o);
}

void Superficie_DXF(ContestoGIF& ctx, OggettoEspanso& s) {
    const int32_t nv = RdI(s.fissa, kOffSuperficieNumVertici);
    const int32_t nf = RdI(s.fissa, kOffSuperficieNumFacce);
    const int64_t bytes = std::min<int64_t>(s.dimVariabile, RdI(s.fissa, kOffSuperficieDimVariabile));
    if (nv <= 0 || nf <= 0 || !s.variabile) return;
    const int64_t sizesAt = int64_t{nv} * 24;
    int64_t indexAt = sizesAt + int64_t{nf} * 4;
    if (indexAt > bytes) {
        SaltaDatoRidotto(ctx);
        return;
    }
    const Frame f = Frame::Di(s.fissa);
    std::vector<Vettore3> face;
    for (int32_t k = 0; k < nf; ++k) {
        const int32_t n = RdI(s.variabile, static_cast<int32_t>(sizesAt + 4 * k));
        if (n < 0 || indexAt + int64_t{n} * 4 > bytes) {
            SaltaDatoRidotto(ctx);
            return;
        }
        const int64_t at = indexAt;
        indexAt += int64_t{n} * 4;
        if (n < 3) continue;
        face.clear();
        bool sound = true;
        for (int32_t j = 0; j < n && sound; ++j) {
            const int32_t v = RdI(s.variabile, static_cast<int32_t>(at + 4 * j));
            if (v < 1 || v > nv) {
                sound = false;
                break;
            }
            Vettore3 p;
            std::memcpy(&p, s.variabile + 24 * (v - 1), 24);
            face.push_back(p);
        }
        if (!sound) {
            SaltaDatoRidotto(ctx);
            continue;
        }
        Lavoro p(kTipoPolilinea);
        p.o.layer = s.layer;
        const Vettore3 first = face[0];
        const Vettore3 origin = f.Mondo(first);
        std::memcpy(p.o.fissa + kOffOrigine, &origin, 24);
        std::memcpy(p.o.fissa + kOffMatrice, f.M.m, 72);
        p.o.fissa[kOffPolilineaChiusa] = 1;
        // References and own colour and line style stand at the same places in both types.
        std::memcpy(p.o.fissa + kOffSuperficieStili, s.fissa + kOffSuperficieStili, kDimStiliSolidi);
        for (Vettore3& q : face)
            q = {q.x - first.x, q.y - first.y, q.z - first.z};
        PolilineaDaPunti(p.o, face.data(), n, n);
        Polilinea_DXF(ctx, p.o);
    }
}

void Prisma_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    Lavoro s(kTipoSuperficie);
    PrismaToSuperficie(s.o, o);
    Superficie_DXF(ctx, s.o);
}

void Cilindro_DXF(ContestoGIF& ctx, OggettoEspanso& o) {
    Lavoro s(kTipoSuperficie);
    CilindroToSuperficie(s.o, o);
    Superficie_DXF(ctx, s.o);
}

// ---- fills ---------------------------------------------------------------------------------------

namespace {

// Record sizes of the boundary kinds a reduced FILL carries.
int32_t DimRecordBordo(int32_t tipo) {
    switch (tipo) {
    case kTipoArcoCerchio:
        return 128;
    case kTipoArcoEllisse:
        return 136;
    case kTipoCerchio:
        return 112;
    case kTipoEllisse:
        return 120;
    case kTipoPolilinea:
        return kDimFissaPolilineaBordo;
    default:
        return 0;
    }
}

// The boundary record as a work object of its type: the record is the head of its fixed part, a
// polyline's element list follows its first 112 bytes.
bool OggettoDaRecord(int32_t tipo, const uint8_t* record, int32_t size, OggettoEspanso& o) {
    int32_t fixed = 0;
    SizeStOggetto(fixed, tipo);
    const int32_t head = tipo == kTipoPolilinea ? kDimFissaPolilineaBordo : std::min(size, fixed);
    if (size < head || head > o.dimFissa) return false;
    std::memcpy(o.fissa, record, static_cast<size_t>(head));
    if (tipo == kTipoPolilinea) {
        const int32_t list = size - head;
        if (RdI(o.fissa, kOffPolilineaDimVariabile) > list) return false;
        if (list > 0) {
            void* cell = o.variabile;
            Reallocate(cell, std::max(list, kDimBloccoIniziale));
            o.variabile = static_cast<uint8_t*>(cell);
            o.dimVariabile = std::max(list, kDimBloccoIniziale);
            std::memcpy(o.variabile, record + head, static_cast<size_t>(list));
        }
    }
    return true;
}

} // namespace

namespace ridotto {

void AggiungiBordoFill(OggettoEspanso& fill, const OggettoEspanso& curve) {
    const int32_t size = curve.tipo == kTipoRettangolo ? 120 : DimRecordBordo(curve.tipo);
    if (size == 0) return;
    std::vector<uint8_t> record(static_cast<size_t>(size));
    std::memcpy(record.data(), curve.fissa, static_cast<size_t>(std::min(size, curve.dimFissa)));
    if (curve.tipo == kTipoPolilinea) {
        const int32_t list = std::min(curve.dimVariabile, RdI(curve.fissa, kOffPolilineaDimVariabile));
        if (list > 0 && curve.variabile) record.insert(record.end(), curve.variabile, curve.variabile + list);
        // Bytes of the head after the closed flag belong to the fixed part beyond the record.
        std::memset(record.data() + kOffPolilineaChiusa + 1, 0,
                    kDimFissaPolilineaBordo - kOffPolilineaChiusa - 1);
    }
    int32_t pair[2] = {curve.tipo, static_cast<int32_t>(record.size())};
    int32_t position = 0;
    AccessElemFI(fill, position, pair, record.data(), 12);
}

} // namespace ridotto

void Fill_DXF_AddObject(ContestoGIF& ctx, OggettoEspanso& fill, const OggettoEspanso& curve) {
    if (DimRecordBordo(curve.tipo) == 0) {
        SaltaDatoRidotto(ctx);
        return;
    }
    AggiungiBordoFill(fill, curve);
}

void Fill_DXF(RecordModulo* module, ContestoGIF& ctx, OggettoEspanso& o) {
    uint8_t* p = o.fissa;
    if (p[kOffRiempimentoModo] == kFillBlocco) {
        // A block fill goes out as a plain grey area: the converter has no repeated modules.
        p[kOffRiempimentoModo] = kFillPieno;
        WrI(p, 120, 0);
        WrI(p, 128, RGBColore(kGrigioBlocco, kGrigioBlocco, kGrigioBlocco));
        WrI(p, 132, 0);
        WrI(p, kOffRiempimentoModulo, 0);
        WrI(p, kOffRiempimentoModulo + 4, 0);
    } else if (p[kOffRiempimentoModo] == kFillSfumato) {
        p[kOffRiempimentoModo] = kFillPieno;
    }
    Lavoro w(kTipoRiempimento);
    w.o.layer = o.layer;
    std::memcpy(w.o.fissa, p, static_cast<size_t>(std::min(o.dimFissa, w.o.dimFissa)));
    WrI(w.o.fissa, kOffRiempimentoNumBordi, 0);
    WrI(w.o.fissa, kOffRiempimentoDimBordi, 0);

    const int32_t n = NumeroElementiLista(o);
    if (n < 0) SaltaDatoRidotto(ctx);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* head = nullptr;
        uint8_t* body = nullptr;
        if (!ElementoLista(o, i, head, body)) continue;
        const int32_t tipo = RdI(head, 0);
        const int32_t size = RdI(head, 4);
        int32_t fits = 1;
        TestContornoFill(tipo, fits);
        if (fits != 0 || tipo == kTipoScritta) {
            SaltaDatoRidotto(ctx);
            continue;
        }
        Lavoro c(tipo);
        if (!OggettoDaRecord(tipo, body, size, c.o)) {
            SaltaDatoRidotto(ctx);
            continue;
        }
        // Curves that lie in the drawing plane and have a boundary record of their own stay;
        // the others become polylines, cut into segments where the converter needs them.
        const bool inPiano = Frame::Di(c.o.fissa).InPiano();
        Lavoro a(kTipoPolilinea), b(kTipoPolilinea);
        auto polilinea = [&](auto conversion, bool dxf) {
            conversion(a.o, c.o);
            if (dxf) PolilineaToDXF(b.o, a.o);
            Fill_DXF_AddObject(ctx, w.o, dxf ? b.o : a.o);
        };
        switch (tipo) {
        case kTipoQSpline:
            polilinea(QSplineToPolilinea, true);
            break;
        case kTipoCSpline:
            polilinea(CSplineToPolilinea, true);
            break;
        case kTipoRettangolo:
            polilinea(RettangoloToPolilinea, false);
            break;
        case kTipoPoligono:
            polilinea(PoligonoToPolilinea, false);
            break;
        case kTipoArcoCerchio:
            inPiano ? Fill_DXF_AddObject(ctx, w.o, c.o) : polilinea(ArcoCerchioToPolilinea, true);
            break;
        case kTipoArcoEllisse:
            inPiano ? Fill_DXF_AddObject(ctx, w.o, c.o) : polilinea(ArcoEllisseToPolilinea, true);
            break;
        case kTipoCerchio:
            inPiano ? Fill_DXF_AddObject(ctx, w.o, c.o) : polilinea(CerchioToPolilinea, true);
            break;
        case kTipoEllisse:
            inPiano ? Fill_DXF_AddObject(ctx, w.o, c.o) : polilinea(EllisseToPolilinea, false);
            break;
        case kTipoPolilinea:
            PulisciElementiPL(ctx, c.o);
            PolilineaToDXF(b.o, c.o);
            Fill_DXF_AddObject(ctx, w.o, b.o);
            break;
        default:
            SaltaDatoRidotto(ctx);
            break;
        }
    }
    CopyTieOggetto(w.o, o);
    EsportaGIF_WriteFill(module, ctx, w.o);
}

// ---- the dispatch ------------------------------------------------------------------------------------

namespace {

void SpostaOrigine(uint8_t* frame, const double (&by)[3]) {
    for (int32_t k = 0; k < 3; ++k)
        Wr(frame, kOffOrigine + 8 * k, Rd(frame, kOffOrigine + 8 * k) - by[k]);
}

bool MisuraCaratteri(int32_t tipo) {
    return tipo == kTipoScritta || tipo == kTipoTesto || tipo == kTipoQuota || tipo == kTipoRiempimento;
}

bool HaDispositivo(const uint8_t* grc) {
    uint32_t devices[2] = {};
    std::memcpy(&devices[0], grc + kGRCDcUscita, 4);
    std::memcpy(&devices[1], grc + kGRCDcSecondo, 4);
    return devices[0] != 0 || devices[1] != 0;
}

// The view record that measures the characters of one object. Texts are split where a view
// would draw their characters, so they are measured on a device. A module that no window shows
// (a block that an instance of the selection places, any module written while no view is open)
// has none in its view record: the record then gets a measuring device of the kind views draw on
// for the object (a module without a view record gets a default one), so that the pieces of a
// split text lie where its characters stand rather than all on its insertion point.
class VistaMisura {
  public:
    VistaMisura(RecordModulo& module, int32_t tipo) : module_(module) {
        if (!MisuraCaratteri(tipo) || (module.grc && HaDispositivo(module.grc))) return;
        if (!module.grc) {
            CreateGRC(propria_);
            if (!propria_) return;
            module.grc = propria_;
        }
        dc_ = CreateRasterDC(1, 1);
        if (dc_ != 0) SetDeviceGRC(module.grc, dc_, 0);
    }
    ~VistaMisura() {
        if (dc_ != 0) {
            SetDeviceGRC(module_.grc, 0, 0);
            DeleteDC(dc_);
        }
        if (propria_) {
            module_.grc = nullptr;
            TerminateGRC(propria_);
        }
    }
    VistaMisura(const VistaMisura&) = delete;
    VistaMisura& operator=(const VistaMisura&) = delete;

    uint8_t* grc() const { return module_.grc && HaDispositivo(module_.grc) ? module_.grc : nullptr; }

  private:
    RecordModulo& module_;
    uint8_t* propria_ = nullptr;
    HDC dc_ = 0;
};

} // namespace

bool EsportaGIF_Ridotto(ContestoGIF& ctx, RecordModulo& module, OggettoEspanso& o, int32_t moduleNumber) {
    if (ctx.HM == 1) {
        // One origin for every part of a record: a fill's boundary records are absolute too.
        SpostaOrigine(o.fissa, ctx.origine);
        if (o.tipo == kTipoRiempimento) {
            const int32_t n = NumeroElementiLista(o);
            for (int32_t i = 1; i <= n; ++i) {
                uint8_t* head = nullptr;
                uint8_t* body = nullptr;
                if (ElementoLista(o, i, head, body) && RdI(head, 4) >= kDimRiferimento)
                    SpostaOrigine(body, ctx.origine);
            }
        }
    }
    const VistaMisura vista(module, o.tipo);
    uint8_t* grc = vista.grc();
    int32_t written = 1;
    switch (o.tipo) {
    case kTipoPunto:
        Punto_DXF_FS(ctx, o);
        break;
    case kTipoRetta:
        Retta_DXF(ctx, o);
        break;
    case kTipoQSpline:
        SplineQuadratica_DXF(ctx, o);
        break;
    case kTipoCSpline:
        SplineCubica_DXF(ctx, o);
        break;
    case kTipoArcoCerchio:
        ArcoCerchio_DXF(ctx, o);
        break;
    case kTipoArcoEllisse:
        ArcoEllisse_DXF(ctx, o);
        break;
    case kTipoRettangolo:
        Rettangolo_DXF(ctx, o);
        break;
    case kTipoCerchio:
        Cerchio_DXF(ctx, o);
        break;
    case kTipoEllisse:
        Ellisse_DXF(ctx, o);
        break;
    case kTipoPoligono:
        Poligono_DXF(ctx, o);
        break;
    case kTipoPolilinea:
        Polilinea_DXF(ctx, o);
        break;
    case kTipoQuota:
        Quota_DXF(grc, ctx, o);
        break;
    case kTipoRiempimento:
        Fill_DXF(&module, ctx, o);
        break;
    case kTipoScritta:
        Scritta_DXF(grc, ctx, o, written);
        break;
    case kTipoTesto:
        Testo_DXF(grc, ctx, o, written);
        break;
    case kTipoModulo:
        OModulo_DXF(ctx, o, moduleNumber);
        break;
    case kTipoSuperficie:
        Superficie_DXF(ctx, o);
        break;
    case kTipoPrisma:
        Prisma_DXF(ctx, o);
        break;
    case kTipoCilindro:
        Cilindro_DXF(ctx, o);
        break;
    default:
        written = 0;
        break;
    }
    return written != 0;
}
