#include "cad/engine/render/dispatch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/curve_drawers.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dimension_drawing.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_style_scale.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_drawing.h"
#include "cad/engine/render/fill_style_scale.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/engine/render/point_style_scale.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/surface_drawing.h"
#include "cad/engine/render/text_drawing.h"
#include "cad/engine/render/text_extents.h"
#include "cad/engine/render/transforms.h"
#include "cad/services/engine_services.h"

namespace {

using grc::Int;
using grc::SetInt;

ServiziDisegno g_services;
// The modules whose instances are being drawn, outermost first.
std::vector<const RecordModulo*> g_shownModules;

constexpr int32_t kLayerNascosto = 1 << 0;
constexpr int32_t kLayerColore = 1 << 11;

const VoceLayer* LayerEntry(const RecordModulo& module, int32_t layer) {
    if (layer < kLayerMin || layer > kLayerMax) return nullptr;
    return &module.layer[IndiceLayer(layer)];
}

// Copies the table entry that the object's style number names into the object's own copy of
// that style; a number below 1 keeps the own copy. An entry missing from the table is damaged
// document data: reported once, and the object draws with the default style of the kind (its
// own copy is not stored while it names a table entry).
template <typename Record, typename Reader>
void LoadTableStyle(RecordModulo& module, OggettoEspanso& object, const LayoutOggetto* layout, int32_t index,
                    Reader read, void (*initialise)(Record&) = nullptr) {
    if (!layout || layout->riferimento[index] < 0 || layout->slot[index] < 0) return;
    const int32_t code = grc::Int(object.fissa, layout->riferimento[index]);
    if (code < 1) return;
    const Box& entries = module.stili[index].voci;
    const int32_t position = BoxElementFind(entries, code);
    if (position < 1) {
        ReportDatoInutilizzabile("PointerStile");
        Record fallback{};
        if (initialise) initialise(fallback);
        grc::Put(object.fissa, layout->slot[index], fallback);
        return;
    }
    const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, position));
    const uint8_t* stream = BoxElementData(entries, position);
    Record record{};
    read(stream, stream + head->dataSize, record);
    grc::Put(object.fissa, layout->slot[index], record);
}

// The colour step: only in colour mode 1 do objects bring their own colours.
void LoadColours(RecordModulo& module, uint8_t* grc, OggettoEspanso& object, const LayoutOggetto* layout) {
    if (Int(grc, kGRCModoColore) != 1) return;
    if (!layout || layout->slot[kIndiceColore] < 0) return;
    LoadTableStyle<RecordStileColore>(module, object, layout, kIndiceColore, EspandiStileColore);
    auto pair = grc::Get<RecordStileColore>(object.fissa, layout->slot[kIndiceColore]);
    ColoreModoGRC(grc, pair);
    SetColoreGRC(grc, pair);
}

// The line-style step with the object's own copy of its style. Returns 0 when the style cannot
// be drawn (reported once); the object is then skipped.
int32_t LoadLineStyle(RecordModulo& module, uint8_t* grc, OggettoEspanso& object,
                      const LayoutOggetto* layout) {
    if (!layout || layout->slot[kIndiceLinea] < 0) return 0;
    LoadTableStyle<RecordStileLinea>(module, object, layout, kIndiceLinea, EspandiStileLinea, InitStileLinea);
    auto style = grc::Get<RecordStileLinea>(object.fissa, layout->slot[kIndiceLinea]);
    StileLineaToGRC(grc, style);
    if (!StileLinea(grc, style)) return 0;
    // A polyline's first element may carry widths of its own.
    StileLineaElemento(grc, object, 1);
    return 1;
}

MatriceRotazione FrameMatrix(const OggettoEspanso& object) {
    return grc::Get<MatriceRotazione>(object.fissa, kOffMatrice);
}
Vettore3 FrameOrigin(const OggettoEspanso& object) {
    return grc::Get<Vettore3>(object.fissa, kOffOrigine);
}

// The drawer of a curve type or of a surface (solids draw through their temporary surface).
void DisegnaCurva(uint8_t* grc, OggettoEspanso& object) {
    switch (object.tipo) {
    case kTipoRetta:
        Retta(grc, object);
        return;
    case kTipoQSpline:
        QSpline(grc, object);
        return;
    case kTipoCSpline:
        CSpline(grc, object);
        return;
    case kTipoArcoCerchio:
        ArcoCerchio(grc, object);
        return;
    case kTipoArcoEllisse:
        ArcoEllisse(grc, object);
        return;
    case kTipoRettangolo:
        Rettangolo(grc, object);
        return;
    case kTipoCerchio:
        Cerchio(grc, object);
        return;
    case kTipoEllisse:
        Ellisse(grc, object);
        return;
    case kTipoPoligono:
        Poligono(grc, object);
        return;
    case kTipoPolilinea:
        Polilinea(grc, object);
        return;
    case kTipoSuperficie:
        SuperficieFiFe(grc, object);
        return;
    default:
        return;
    }
}

void DrawCurve(RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    // The layout of the object's type, looked up once for both steps.
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    LoadColours(module, grc, object, layout);
    if (!LoadLineStyle(module, grc, object, layout)) return;
    PennaLinea pen;
    CreatePenLine(grc, pen);
    DisegnaCurva(grc, object);
    DeletePenLine(grc, pen);
}

// A dimension: its dimension style (table entry or own copy) scaled to the view at the
// dimension's own size multiplier, in the working copy the dimension drawers read; they make
// their own pens and colours.
void DrawDimension(RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || object.dimFissa < layout->dimFissa || layout->slot[kIndiceQuota] < 0) {
        ReportDatoInutilizzabile("DisegnaOggetto_Quota");
        return;
    }
    LoadTableStyle<RecordStileQuota>(module, object, layout, kIndiceQuota, EspandiStileQuota, InitStileQuota);
    auto style = grc::Get<RecordStileQuota>(object.fissa, layout->slot[kIndiceQuota]);
    ScalaStileQuota(grc, style, grc::Real(object.fissa, kOffQuotaScalaStile));
    grc::Put(object.fissa, layout->slot[kIndiceQuota], style);
    Quota(grc, object);
}

// A fill: colours, its fill style (table entry or own copy), scaled to the view in the fill's
// own copy unless its style number is negative, at the fill's own scale; the fill drawers make
// their own pens.
void DrawFill(RecordDocumento& document, RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || object.dimFissa < layout->dimFissa ||
        layout->slot[kIndiceRiempimento] < 0) {
        ReportDatoInutilizzabile("DisegnaOggetto_Riempimento");
        return;
    }
    // A fill type outside solid, hatch, module and shade is damaged document data: reported once
    // and skipped, so that a bad file cannot end the program at its first repaint.
    const int32_t tipo = object.fissa[kOffRiempimentoModo];
    if (tipo < 1 || tipo > 4) {
        ReportDatoInutilizzabile("Fill1");
        return;
    }
    LoadColours(module, grc, object, layout);
    LoadTableStyle<RecordStileTratteggio>(module, object, layout, kIndiceRiempimento, EspandiStileTratteggio,
                                          InitStileTratteggio);
    const int32_t number = layout->riferimento[kIndiceRiempimento] >= 0
                               ? grc::Int(object.fissa, layout->riferimento[kIndiceRiempimento])
                               : 0;
    if (number >= 0) {
        const double scale = grc::Real(object.fissa, kOffRiempimentoScala);
        auto style = grc::Get<RecordStileTratteggio>(object.fissa, layout->slot[kIndiceRiempimento]);
        ScalaStileFill(grc, style, std::isfinite(scale) && scale > 0 ? scale : 1.0);
        grc::Put(object.fissa, layout->slot[kIndiceRiempimento], style);
    }
    ObjectFillToRP(document, module, object);
}

// A picture: in colour mode 1 pen and brush take the inverse of the background; the default
// line style gives the pen of its frame.
void DrawPicture(RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    if (Int(grc, kGRCModoColore) == 1) {
        const int32_t inverse = ~Int(grc, grc::Stored(kGRCColoreSfondo)) & 0x00FFFFFF;
        RecordStileColore pair{inverse, inverse};
        SetColoreGRC(grc, pair);
    }
    RecordStileLinea style;
    InitStileLinea(style);
    if (!StileLinea(grc, style)) return;
    PennaLinea pen;
    CreatePenLine(grc, pen);
    DisegnaImmagine(module, object);
    DeletePenLine(grc, pen);
}

// A point: colours, its point style (table entry or own copy) scaled to the view, the pen of its
// symbol, then the symbol.
void DrawPoint(RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || object.dimFissa < layout->dimFissa) {
        ReportDatoInutilizzabile("DisegnaOggetto_Punto");
        return;
    }
    LoadColours(module, grc, object, layout);
    LoadTableStyle<RecordStilePunto>(module, object, layout, kIndicePunto, EspandiStilePunto, InitStilePunto);
    auto style = grc::Get<RecordStilePunto>(object.fissa, layout->slot[kIndicePunto]);
    // The point's own size factor (what Proprietà and the scale command change) sizes its symbol,
    // as a fill's scale sizes its pattern; a factor that is not above 0 draws the style's size.
    const double factor = grc::Real(object.fissa, kOffPuntoFattore);
    ScalaStilePunto(grc, style, std::isfinite(factor) && factor > 0 ? factor : 1.0);
    StileLineaPunto(grc, style);
    PennaLinea pen;
    CreatePenLine(grc, pen);
    Punto(grc, object, style);
    DeletePenLine(grc, pen);
}

// A label or a text: colours, its text style (table entry or own copy) with the object's anchor
// and mode bytes, the text pen, brush and font, then the characters. A fixed part too short for
// the type is damaged document data, reported once and skipped before anything is read from it;
// a text of no measurable size draws nothing.
void DrawText(RecordModulo& module, uint8_t* grc, OggettoEspanso& object) {
    const LayoutOggetto* layout = LayoutTipoOggetto(object.tipo);
    if (!layout || !object.fissa || object.dimFissa < layout->dimFissa) {
        ReportDatoInutilizzabile("DisegnaOggetto_Testo");
        return;
    }
    LoadColours(module, grc, object, layout);
    if (!CaricaStileTesto(module, object)) return;
    if (!TestoMisurabile(grc)) return;
    PennaTesto pen;
    CreatePenText(grc, pen);
    if (object.tipo == kTipoScritta) {
        char16_t text[kMaxCaratteriScritta] = {};
        const int32_t n = CaratteriScritta(object, text);
        Label(grc, FrameOrigin(object), FrameMatrix(object), text, n);
    } else {
        DisegnaRigheTesto(grc, object);
    }
    DeletePenText(grc, pen);
}

} // namespace

void SetServiziDisegno(const ServiziDisegno& services) {
    g_services = services;
}

void DisegnaSolido(RecordModulo& module, OggettoEspanso& surface) {
    DrawCurve(module, module.grc, surface);
}

void DisegnaOggetto(RecordDocumento& document, RecordModulo& module, OggettoEspanso& object) {
    uint8_t* grc = module.grc;
    TestInterruzione(grc);
    if (grc::Stopped(grc)) return;
    const VoceLayer* layer = LayerEntry(module, object.layer);
    const int32_t layerFlags = layer ? layer->flags : 0;
    if (layerFlags & kLayerNascosto) return;
    if (Int(grc, kGRCLayerForzato) == 0) {
        SetInt(grc, kGRCFlagsLayer, layerFlags);
        SetInt(grc, kGRCColoreLayer, layer ? layer->colore : 0);
    } else if (!(Int(grc, kGRCFlagsLayer) & kLayerColore)) {
        SetInt(grc, kGRCColoreLayer, layer ? layer->colore : 0);
    }
    SetAttributiOggetto(grc, object, 2);
    grc::SetReal(grc, kGRCFaseTratteggio, 0.0);

    switch (object.tipo) {
    case kTipoRetta:
    case kTipoQSpline:
    case kTipoCSpline:
    case kTipoArcoCerchio:
    case kTipoArcoEllisse:
    case kTipoRettangolo:
    case kTipoCerchio:
    case kTipoEllisse:
    case kTipoPoligono:
    case kTipoPolilinea:
    case kTipoSuperficie:
        DrawCurve(module, grc, object);
        return;
    case kTipoScritta:
    case kTipoTesto:
        DrawText(module, grc, object);
        return;
    case kTipoPunto:
        DrawPoint(module, grc, object);
        return;
    case kTipoImmagine:
        DrawPicture(module, grc, object);
        return;
    case kTipoPrisma:
        Prisma(module, object);
        return;
    case kTipoCilindro:
        Cilindro(module, object);
        return;
    case kTipoRiempimento:
        DrawFill(document, module, grc, object);
        return;
    case kTipoQuota:
        DrawDimension(module, grc, object);
        return;
    case kTipoModulo:
        if (grc::Scopo(grc) == kScopoMetafile && g_services.esportaMetafileModulo) {
            g_services.esportaMetafileModulo(document, module, object);
            return;
        }
        DisegnaOggetto_Modulo(document, module, object);
        return;
    default:
        CADFatalError("DisegnaOggetto");
        return;
    }
}

void DisegnaOggetto_Modulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance) {
    uint8_t* grc = module.grc;
    RecordModulo* shown = nullptr;
    GetPointerModulo(document, grc::Int(instance.fissa, kOffModuloTipo),
                     grc::Int(instance.fissa, kOffModuloCodice), shown);
    if (!shown) return;
    const int32_t level = Int(grc, kGRCLivelloIstanza);
    if (level >= kMaxLivelloIstanza) {
        ReportDatoInutilizzabile("DisegnaOggetto_Modulo_Livello");
        return;
    }
    // A module that shows itself, directly or through others, can only come from a damaged file
    // (inserting such an instance is refused); with two such instances the nesting limit alone
    // would still leave exponentially many draws, so the chain of modules being shown is kept and
    // a repeat is skipped.
    if (shown == &module ||
        std::find(g_shownModules.begin(), g_shownModules.end(), shown) != g_shownModules.end()) {
        ReportDatoInutilizzabile("DisegnaOggetto_Modulo_Ricorsione");
        return;
    }
    g_shownModules.push_back(shown);
    // Save the instance frame and the layer fields; every one is put back at the end, so nested
    // instances compose and unwind level by level.
    constexpr int32_t kFrameStart = kGRCLivelloIstanza;
    constexpr int32_t kFrameEnd = kGRCMatriceIstanza + 72;
    uint8_t savedFrame[kFrameEnd - kFrameStart];
    std::memcpy(savedFrame, grc + kFrameStart, sizeof savedFrame);
    const double savedAngle = grc::Real(grc, kGRCAngoloIstanza);
    int32_t accumulator[3] = {Int(grc, kGRCLayerForzato), Int(grc, kGRCColoreLayer),
                              Int(grc, kGRCFlagsLayer)};
    const int32_t savedLayer[3] = {accumulator[0], accumulator[1], accumulator[2]};

    Vettore3 o;
    MatriceRotazione M;
    TrasformazioneOModulo(instance.fissa, o, M);
    const auto U = grc::Get<MatriceRotazione>(grc, kGRCMatriceIstanza);
    const auto u = grc::Get<Vettore3>(grc, kGRCOrigineIstanza);
    MatriceRotazione UM;
    Vettore3 origin = o;
    TrasPunti(u, U, &origin, 1);
    for (int j = 0; j < 3; ++j) {
        Vettore3 column{M.m[3 * j], M.m[3 * j + 1], M.m[3 * j + 2]};
        TrasPunti(Vettore3{0, 0, 0}, U, &column, 1);
        UM.m[3 * j] = column.x, UM.m[3 * j + 1] = column.y, UM.m[3 * j + 2] = column.z;
    }
    SetInt(grc, kGRCLivelloIstanza, level + 1);
    grc::Put(grc, kGRCOrigineIstanza, origin);
    grc::Put(grc, kGRCMatriceIstanza, UM);
    double angle = std::atan2(UM.m[1], UM.m[0]);
    if (angle < 0) angle += 2 * std::numbers::pi;
    grc::SetReal(grc, kGRCAngoloIstanza, angle);
    int32_t modeByte = 0;
    ModoOggetto(instance, modeByte, 1);
    if (modeByte & kModoSpecchiato)
        SetInt(grc, kGRCSpecchioIstanza, Int(grc, kGRCSpecchioIstanza) ^ kModoSpecchiato);
    if (const VoceLayer* layer = LayerEntry(module, instance.layer))
        AccumulaAttributiOModulo(*layer, accumulator);
    SetInt(grc, kGRCLayerForzato, accumulator[0]);
    SetInt(grc, kGRCColoreLayer, accumulator[1]);
    SetInt(grc, kGRCFlagsLayer, accumulator[2]);

    uint8_t* ownRecord = shown->grc;
    shown->grc = grc;
    const bool drawable = shown->tipo == kModuloDisegno || shown->tipo == kModuloBlocco ||
                          shown->tipo == kModuloProcesso || shown->tipo == kModuloProcedura;
    if (!drawable) {
        CADFatalError("DisegnaOggetto_Modulo");
    } else {
        // Parametric objects of the shown module draw with current values, linked globals
        // included; a procedure module hands its own values over to the globals first and takes
        // them back after.
        if (module.tipo == kModuloProcedura) TransfertCurrentGlobalVar(document, module);
        SetVariabiliCorrentiMod(document, *shown, 1);
        if (shown->tipo == kModuloDisegno || shown->tipo == kModuloBlocco) {
            for (int32_t pos = 1; pos <= shown->oggetti.count && !grc::Stopped(grc); ++pos)
                DisegnaOggettoCDM(document, *shown, pos);
        } else if (g_services.drawProcesso) {
            g_services.drawProcesso(document, module, *shown);
        }
        if (shown->tipo == kModuloProcedura) {
            TransfertCurrentGlobalVar(document, *shown);
            TransfertGlobalCurrentVar(document, module);
        }
    }
    shown->grc = ownRecord;
    g_shownModules.pop_back();
    std::memcpy(grc + kFrameStart, savedFrame, sizeof savedFrame);
    grc::SetReal(grc, kGRCAngoloIstanza, savedAngle);
    SetInt(grc, kGRCLayerForzato, savedLayer[0]);
    SetInt(grc, kGRCColoreLayer, savedLayer[1]);
    SetInt(grc, kGRCFlagsLayer, savedLayer[2]);
}
