#include "cad/engine/commands/store_modified.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cad/engine/commands/attach_join.h"
#include "cad/engine/commands/corner_trim.h"
#include "cad/engine/commands/display_order.h"
#include "cad/engine/commands/explode.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/commands/property_edits.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/restyle.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/sequence_copies.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/extents.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/geometry/edit_step.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/services/document_callbacks.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kMaxAree = 3;
// Paper size of the arm of an accepted point's cross.
constexpr double kLatoCroce = 0.001;
constexpr int32_t kDimSel = static_cast<int32_t>(sizeof(ElementoSelezione));

InvalidaAreaFn g_invalida = nullptr;

using PassoOggetto = void (*)(RecordModulo&, RecordInput&, OggettoEspanso&);

PassoOggetto PassoDelComando(int32_t command) {
    switch (command) {
    case kModTrasla:
        return ModificaOggettoTrasla;
    case kModRuota:
        return ModificaOggettoRuota;
    case kModOffset:
        return ModificaOggettoOffset;
    case kModSpecchio:
        return ModificaOggettoSpecchio;
    case kModScala:
        return ModificaOggettoScala;
    case kModStira:
        return ModificaOggettoStira;
    default:
        return nullptr;
    }
}

// An area as the view-plane box (x0, y0, x1, y1) it covers.
double* Area(RecordInput& r, int32_t k) {
    return reinterpret_cast<double*>(r.areas[k]);
}

// The selection list as it was before the store, to be put back when the change is taken back.
struct SelezioneSalvata {
    std::vector<ElementoSelezione> entries;
    int32_t count = 0;

    explicit SelezioneSalvata(const RecordInput& r) : count(r.selCount) {
        if (r.selList && r.selCount > 0) entries.assign(r.selList, r.selList + r.selCount);
    }
    void Ripristina(RecordInput& r) const {
        if (r.selList && !entries.empty())
            std::memcpy(r.selList, entries.data(), entries.size() * sizeof(ElementoSelezione));
        r.selCount = count;
    }
};

// Takes back everything the store has recorded so far: the undo buffer applied to the module, the
// buffer emptied again and the selection put back.
void Annulla(RecordDocumento& d, RecordModulo& module, RecordInput& r, const SelezioneSalvata& saved) {
    if (module.undo && TestUndoVuoto(module.undo) == 0) {
        void* inverse = nullptr;
        Allocate(inverse, kDimTestaUndo);
        if (inverse) {
            UndoRedo(d, module, module.undo, inverse);
            Deallocate(inverse);
        }
    }
    if (module.undo) std::memset(module.undo, 0, kDimTestaUndo);
    saved.Ripristina(r);
    if (r.result == 0) r.result = kRisultatoStoreRifiutato;
}

// Expands the selected object with the code into the record's work object; its position, or 0
// when the module no longer holds it.
int32_t Espandi(RecordModulo& module, RecordInput& r, int32_t code) {
    const int32_t pos = BoxElementFind(module.oggetti, code);
    if (pos == 0) return 0;
    if (!r.objectBuilt.fissa) CreateOggetto(r.objectBuilt);
    EspandiOggettoModulo(module, pos, r.objectBuilt);
    return pos;
}

// Replaces the object at pos by the work object; false when the object list refused it.
bool Sostituisci(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t pos) {
    const int32_t code = r.objectBuilt.codice;
    const int32_t count = module.oggetti.count;
    return AccessMDOgg(d, module, r.objectBuilt, pos, kAccessoSostituisci, 0, 0) &&
           module.oggetti.count == count && pos <= count &&
           reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos))->codice == code;
}

// Every selected object transformed in place (also the stretch of its picked nodes).
void Sposta(RecordDocumento& d, RecordModulo& module, RecordInput& r, PassoOggetto passo, bool readResult) {
    const SelezioneSalvata saved(r);
    RectangleObjects(d, module, r);
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato != kSelInsieme1) continue;
        const int32_t pos = Espandi(module, r, r.selList[i].codice);
        if (pos == 0) return Annulla(d, module, r, saved);
        passo(module, r, r.objectBuilt);
        if (readResult && r.result != 0) return Annulla(d, module, r, saved);
        // A transformed object must hold values the properties dialog would take for it (an
        // ellipse offset inward past its minor semi-axis has none left): the whole change is
        // refused, and the entry of the object keeps the reason to show.
        if (const int32_t reason = VerificaValoriOggetto(r.objectBuilt); reason != 0) {
            r.result = kRisultatoValoreRifiutato;
            Annulla(d, module, r, saved);
            r.selList[i].messaggio = reason;
            return;
        }
        if (!Sostituisci(d, module, r, pos)) return Annulla(d, module, r, saved);
    }
}

using Coppia = CoppiaCopia;

} // namespace

void LegamiTraCopie(RecordModulo& module, const std::vector<CoppiaCopia>& coppie) {
    OggettoEspanso source{}, copy{};
    CreateOggetto(source);
    CreateOggetto(copy);
    for (const Coppia& c : coppie) {
        const int32_t from = BoxElementFind(module.oggetti, c.sorgente);
        if (from == 0) continue;
        EspandiOggettoModulo(module, from, source);
        if (source.numLegami == 0) continue;
        std::vector<VoceLegame> kept;
        for (int32_t t = 1; t <= source.numLegami; ++t) {
            VoceLegame e = LegameOggetto(source, t);
            const auto other = std::find_if(coppie.begin(), coppie.end(),
                                            [&](const Coppia& q) { return q.sorgente == e.codice; });
            if (other == coppie.end()) continue;
            e.codice = other->copia;
            kept.push_back(e);
        }
        if (kept.empty()) continue;
        const int32_t at = BoxElementFind(module.oggetti, c.copia);
        if (at == 0) continue;
        EspandiOggettoModulo(module, at, copy);
        const int32_t bytes = static_cast<int32_t>(kept.size()) * kDimLegame;
        if (copy.dimLegami < bytes) {
            Reallocate(copy.legami, bytes);
            copy.dimLegami = bytes;
        }
        if (!copy.legami) continue;
        std::memcpy(copy.legami, kept.data(), static_cast<size_t>(bytes));
        copy.numLegami = static_cast<int32_t>(kept.size());
        // The copy's insertion is already in the undo buffer: undo removes whatever sits there.
        SostituisciOggettoBox(module.oggetti, at, copy);
    }
    TerminateOggetto(copy);
    TerminateOggetto(source);
}

namespace {

// The copies were appended in selection order; they are put into the drawing order of their
// sources, keeping the positions they occupy. Undo removes the inserted objects by position, so
// the exchange needs no record of its own.
void OrdinaCopie(RecordModulo& module, std::vector<Coppia>& coppie) {
    for (Coppia& c : coppie) {
        c.sorgente = BoxElementFind(module.oggetti, c.sorgente);
        c.copia = BoxElementFind(module.oggetti, c.copia);
    }
    std::vector<int32_t> places;
    for (const Coppia& c : coppie)
        places.push_back(c.copia);
    std::sort(places.begin(), places.end());
    std::vector<Coppia> ordered = coppie;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Coppia& a, const Coppia& b) { return a.sorgente < b.sorgente; });
    bool same = true;
    for (size_t i = 0; i < ordered.size(); ++i)
        same = same && ordered[i].copia == places[i];
    if (same) return;
    struct Copiato {
        DescrittoreOggetto d;
        std::vector<uint8_t> data;
    };
    std::vector<Copiato> packed;
    for (const Coppia& c : ordered) {
        Copiato item{*reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, c.copia)), {}};
        const uint8_t* data = BoxElementData(module.oggetti, c.copia);
        item.data.assign(data, data + item.d.lunghezza);
        packed.push_back(std::move(item));
    }
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        BoxElementDel(module.oggetti, *it);
    for (size_t i = 0; i < places.size(); ++i)
        BoxElementIns(module.oggetti, places[i], &packed[i].d, packed[i].data.data());
}

void DisegnaSelezione(RecordDocumento& d, RecordModulo& module, RecordInput& r, int32_t mode, int32_t mask) {
    if (!module.grc) return;
    SetModeDraw(module.grc, mode);
    DisegnaOggettoSKE(d, module, reinterpret_cast<uint8_t*>(&r), mask);
    SetModeDraw(module.grc, kModoOggetti);
}

// Transformed copies of the selected objects, appended after the module's objects; the copies
// become the selection.
void Copia(RecordDocumento& d, RecordModulo& module, RecordInput& r, PassoOggetto passo) {
    const SelezioneSalvata saved(r);
    if (r.areaCount == 0) RectangleObjects(d, module, r);
    const int32_t start = r.selCount;
    void* list = r.selList;
    ExpandMemoryDouble(list, r.selListBytes, 2 * start * kDimSel);
    r.selList = static_cast<ElementoSelezione*>(list);
    if (!r.selList) return Annulla(d, module, r, saved);
    std::vector<Coppia> coppie;
    coppie.reserve(static_cast<size_t>(start));
    for (int32_t i = 0; i < start; ++i) {
        if (r.selList[i].stato != kSelInsieme1) continue;
        const int32_t source = r.selList[i].codice;
        const int32_t pos = Espandi(module, r, source);
        if (pos == 0) return Annulla(d, module, r, saved);
        passo(module, r, r.objectBuilt);
        if (r.result != 0) return Annulla(d, module, r, saved);
        if (const int32_t reason = VerificaValoriOggetto(r.objectBuilt); reason != 0) {
            r.result = kRisultatoValoreRifiutato;
            Annulla(d, module, r, saved);
            r.selList[i].messaggio = reason;
            return;
        }
        r.objectBuilt.numLegami = 0;
        const int32_t count = module.oggetti.count;
        AccessMDOgg(d, module, r.objectBuilt, pos, kAccessoInserisci, kInserisciInFondo, kNodoDopo);
        if (module.oggetti.count != count + 1) return Annulla(d, module, r, saved);
        ElementoSelezione& added = r.selList[r.selCount++];
        added = ElementoSelezione{};
        added.stato = kSelCreato;
        added.codice = r.objectBuilt.codice;
        added.puntoPick = r.selList[i].puntoPick;
        coppie.push_back({source, r.objectBuilt.codice});
    }
    LegamiTraCopie(module, coppie);
    OrdinaCopie(module, coppie);
    DisegnaSelezione(d, module, r, kModoOggetti, kSelInsieme1);
    DisegnaSelezione(d, module, r, kModoFisso, kSelCreato);
    int32_t n = 0;
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato != kSelCreato) continue;
        r.selList[n] = r.selList[i];
        r.selList[n].stato = kSelInsieme1;
        ++n;
    }
    r.selCount = n;
}

void Cancella(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const SelezioneSalvata saved(r);
    RectangleObjects(d, module, r);
    OggettoEspanso unused{};
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato != kSelInsieme1) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) return Annulla(d, module, r, saved);
        const int32_t count = module.oggetti.count;
        AccessMDOgg(d, module, unused, pos, kAccessoElimina, 0, 0);
        if (module.oggetti.count != count - 1) return Annulla(d, module, r, saved);
        r.selList[i].stato = 0;
    }
    r.selCount = 0;
}

// The selected objects written to the exchange file the view opened for a plug-in, from the
// origin point the user gave. Pictures cannot travel in the file: the user is told how many
// stayed behind. A write that failed refuses the store, so the file is never handed on.
void Esporta(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < r.selCount; ++i)
        if (r.selList[i].stato == kSelInsieme1) codes.push_back(r.selList[i].codice);
    // The program asks for the metafile and draws the selection into it.
    if (r.subCommand == kSubEsportaMetafile)
        return ExportModuleMetafile(d, module, codes.data(), static_cast<int32_t>(codes.size()));
    if (r.subCommand != kSubEsportaScambio) return;
    double base[3] = {0, 0, 0};
    if (r.pointBuffer && r.pointCount >= 1) {
        const Vettore3& origin = r.pointBuffer[0].puntoModello;
        base[0] = origin.x, base[1] = origin.y, base[2] = origin.z;
    }
    const double px = module.grc ? grc::Real(module.grc, kGRCPixelX) : 0.0;
    const double py = module.grc ? grc::Real(module.grc, kGRCPixelY) : 0.0;
    // The job carries the file kind the plug-in asks for (0: native records).
    const EsitoEsportaGIF esito = EsportaGIFKE(d, module, codes.data(), static_cast<int32_t>(codes.size()),
                                               r.extraCode, base, px, py, r.targetCode);
    const bool dxf = r.targetCode == kFileGIFRidotto;
    if (esito.immaginiSaltate > 0)
        MessageCodeLine(dxf ? kMsgImmaginiNonEsportateDXF : kMsgImmaginiNonEsportate, 1,
                        esito.immaginiSaltate, 0);
    // Damaged pieces the reduced records left out are told once, with their number.
    if (esito.datiSaltati > 0) MessageCodeLine(kMsgDatiNonEsportati, 1, esito.datiSaltati, 0);
    // Texts cut at the length of a row of the exchange file, or whose markers were broken (the
    // only change a text of the reduced kind undergoes).
    if (esito.testiModificati > 0)
        MessageCodeLine(dxf ? kMsgTestiModificatiDXF : kMsgTestiModificati, 1, esito.testiModificati, 0);
    if (esito.scritturaFallita != 0) {
        int32_t button = 0;
        MessageCode(kMsgScritturaScambio, button);
        r.result = kRisultatoStoreRifiutato;
    }
}

// The selection written as the clipboard document around the origin point the user gave. The
// selection list is left sorted by object position and then emptied.
void CopiaAppunti(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    RectangleObjects(d, module, r);
    std::vector<std::pair<int32_t, ElementoSelezione>> sorted;
    for (int32_t i = 0; i < r.selCount; ++i)
        sorted.emplace_back(BoxElementFind(module.oggetti, r.selList[i].codice), r.selList[i]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> codes;
    for (size_t i = 0; i < sorted.size(); ++i) {
        r.selList[i] = sorted[i].second;
        codes.push_back(sorted[i].second.codice);
    }
    double base[3] = {0, 0, 0};
    if (r.pointBuffer && r.pointCount >= 1) {
        const Vettore3& origin = r.pointBuffer[0].puntoModello;
        base[0] = origin.x, base[1] = origin.y, base[2] = origin.z;
    }
    EsportaClipboard(d, module, codes.data(), static_cast<int32_t>(codes.size()), base);
    // A cut takes the picked objects away as one undo step once they are on the clipboard.
    if (r.subCommand == kSubCopiaTaglia) return Cancella(d, module, r);
    r.selCount = 0;
}

// A command that changes the selected objects itself; whatever it stored before refusing is taken
// back.
void Cambia(RecordDocumento& d, RecordModulo& module, RecordInput& r,
            void (*routine)(RecordDocumento&, RecordModulo&, RecordInput&)) {
    RectangleObjects(d, module, r);
    const SelezioneSalvata saved(r);
    routine(d, module, r);
    if (r.result != 0) return Annulla(d, module, r, saved);
    // The objects as they are now, which may reach beyond where they were (a larger symbol, a
    // wider line, a longer text): their area is repainted as well as the one they left.
    RectangleObjects(d, module, r);
}

// A curve-cutting command, which leaves the record's selection step cleared whether it stored or not.
void Curve(RecordDocumento& d, RecordModulo& module, RecordInput& r,
           void (*routine)(RecordDocumento&, RecordModulo&, RecordInput&)) {
    Cambia(d, module, r, routine);
    r.selectionStep = 0;
}

// Trim and extend change one picked object at each pick and go back to picking: the object just
// changed is drawn as it now is, and only the edges stay selected, so that the next pick acts on
// the object it names and not on the one before.
void TagliaEstendi(RecordDocumento& d, RecordModulo& module, RecordInput& r,
                   void (*routine)(RecordDocumento&, RecordModulo&, RecordInput&)) {
    r.areaCount = 0;
    RectangleObjects(d, module, r);
    DisegnaSelezione(d, module, r, kModoCancella, kSelInsieme2);
    Cambia(d, module, r, routine);
    r.selectionStep = 0;
    if (r.result != 0) return;
    DisegnaSelezione(d, module, r, kModoOggetti, kSelInsieme2);
    // Edges that were themselves changed are highlighted again over their new picture.
    constexpr int32_t kRievidenzia = 1;
    for (int32_t i = 0; i < r.selCount; ++i)
        if ((r.selList[i].stato & kSelInsieme1) && (r.selList[i].stato & kSelInsieme2))
            r.selList[i].stato |= kRievidenzia;
    DisegnaSelezione(d, module, r, kModoCancella, kRievidenzia);
    DisegnaSelezione(d, module, r, kModoFisso, kRievidenzia);
    int32_t kept = 0;
    for (int32_t i = 0; i < r.selCount; ++i) {
        ElementoSelezione e = r.selList[i];
        if (!(e.stato & kSelInsieme1)) continue;
        e.stato &= ~(kSelInsieme2 | kRievidenzia);
        r.selList[kept++] = e;
    }
    r.selCount = kept;
    // What the erase and the new picture left of the objects crossing them is drawn again whole.
    RectangleObjects(d, module, r);
    RectangleObjects_Invalida(module, r);
}

// The whole view window marked for repainting.
void InvalidaVista(RecordModulo& module) {
    if (!g_invalida || !module.grc) return;
    const int32_t rect[4] = {0, 0, grc::Int(module.grc, kGRCLarghezzaPixel),
                             grc::Int(module.grc, kGRCAltezzaPixel)};
    g_invalida(module.grc, rect);
}

// The sequence copies: the selected objects are deleted afterwards unless the series keeps them.
// A refused series has stored nothing.
void Sequenza(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const SelezioneSalvata saved(r);
    RectangleObjects(d, module, r);
    int32_t keep = 0;
    SequenzaStore(d, module, r, keep);
    if (r.result != 0) return Annulla(d, module, r, saved);
    if (keep == 1) return;
    OggettoEspanso unused{};
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato != kSelInsieme1) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) continue;
        AccessMDOgg(d, module, unused, pos, kAccessoElimina, 0, 0);
        r.selList[i].stato = 0;
    }
}

// The view window as a view-plane box (x0, y0, x1, y1).
void AreaVista(const uint8_t* grc, double (&box)[4]) {
    const int32_t corner0[2] = {0, 0};
    const int32_t corner1[2] = {grc::Int(grc, kGRCLarghezzaPixel), grc::Int(grc, kGRCAltezzaPixel)};
    double w0[3], w1[3];
    TrasPixelMondo(grc, w0, corner0);
    TrasPixelMondo(grc, w1, corner1);
    box[0] = std::min(w0[0], w1[0]);
    box[1] = std::min(w0[1], w1[1]);
    box[2] = std::max(w0[0], w1[0]);
    box[3] = std::max(w0[1], w1[1]);
}

} // namespace

InvalidaAreaFn SetInvalidaArea(InvalidaAreaFn invalidate) {
    const InvalidaAreaFn previous = g_invalida;
    g_invalida = invalidate;
    return previous;
}

void RectangleObjects(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (!r.selList || r.selCount <= 0 || !module.grc) return;
    bool any = false;
    double box[4] = {};
    for (int32_t i = 0; i < r.selCount; ++i) {
        if (r.selList[i].stato == 0) continue;
        const int32_t pos = BoxElementFind(module.oggetti, r.selList[i].codice);
        if (pos == 0) continue;
        double b[4];
        const int32_t tipo =
            reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos))->tipo;
        if (tipo == kTipoQuota || tipo == kTipoPunto) {
            // The extents of a dimension and of a point hold their points only; a dimension's
            // marks, extension lines and texts and a point's symbol are sized by their styles
            // (on paper, or by the view's zoom) and reach beyond them. Their area is the whole
            // view, so that nothing of their picture stays behind.
            AreaVista(module.grc, b);
        } else {
            LimitiOggetto(d, module, pos);
            const Limiti cached = grc::Get<Limiti>(BoxElementData(module.oggetti, pos), 0);
            Limiti view{};
            LimitiToView(module.grc, view, cached);
            b[0] = std::min(view.minimo[0], view.massimo[0]);
            b[1] = std::min(view.minimo[1], view.massimo[1]);
            b[2] = std::max(view.minimo[0], view.massimo[0]);
            b[3] = std::max(view.minimo[1], view.massimo[1]);
        }
        if (!any) {
            std::copy(b, b + 4, box);
            any = true;
            continue;
        }
        box[0] = std::min(box[0], b[0]);
        box[1] = std::min(box[1], b[1]);
        box[2] = std::max(box[2], b[2]);
        box[3] = std::max(box[3], b[3]);
    }
    if (!any) return;
    if (r.areaCount < 0) r.areaCount = 0;
    if (r.areaCount >= kMaxAree) {
        // A command that stores more often than usual (repeated copies) widens its last area.
        double* last = Area(r, kMaxAree - 1);
        last[0] = std::min(last[0], box[0]);
        last[1] = std::min(last[1], box[1]);
        last[2] = std::max(last[2], box[2]);
        last[3] = std::max(last[3], box[3]);
        return;
    }
    std::memcpy(Area(r, r.areaCount), box, sizeof box);
    ++r.areaCount;
}

void RectangleObjects_Invalida(RecordModulo& module, RecordInput& r) {
    const int32_t n = std::min(r.areaCount, kMaxAree);
    r.areaCount = 0;
    if (!g_invalida || !module.grc) return;
    uint8_t* grc = module.grc;
    const int32_t width = grc::Int(grc, kGRCLarghezzaPixel);
    const int32_t height = grc::Int(grc, kGRCAltezzaPixel);
    const auto invalida = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const int32_t rect[4] = {std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
        if (rect[0] < rect[2] && rect[1] < rect[3]) g_invalida(grc, rect);
    };
    for (int32_t k = 0; k < n; ++k) {
        const double* a = Area(r, k);
        int32_t p0[2], p1[2];
        const double w0[3] = {a[0], a[1], 0}, w1[3] = {a[2], a[3], 0};
        TrasMondoPixel(grc, p0, w0);
        TrasMondoPixel(grc, p1, w1);
        invalida(std::min(p0[0], p1[0]) - 1, std::min(p0[1], p1[1]) - 1, std::max(p0[0], p1[0]) + 2,
                 std::max(p0[1], p1[1]) + 2);
    }
    // The crosses of the accepted points stay drawn until the view repaints under them.
    const double px = grc::Real(grc, kGRCPixelX), py = grc::Real(grc, kGRCPixelY);
    if (!r.pointBuffer || !(px > 0) || !(py > 0)) return;
    const int32_t h = static_cast<int32_t>(kLatoCroce / px) + 2,
                  v = static_cast<int32_t>(kLatoCroce / py) + 2;
    for (int32_t i = 0; i < r.pointCount; ++i) {
        if (r.pointBuffer[i].param == 0) continue;
        const Vettore3& p = r.pointBuffer[i].punto;
        int32_t pixel[2];
        const double world[3] = {p.x, p.y, 0};
        TrasMondoPixel(grc, pixel, world);
        invalida(pixel[0] - h, pixel[1] - v, pixel[0] + h + 1, pixel[1] + v + 1);
    }
}

namespace {

void Esegui(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    const int32_t command = r.command;
    if (IsTrasformazione(command)) {
        const PassoOggetto passo = PassoDelComando(command);
        if (r.copyMode == 0) return Sposta(d, module, r, passo, true);
        if (r.copyMode == 1) return Copia(d, module, r, passo);
        return;
    }
    switch (command) {
    case kModCancella:
        return Cancella(d, module, r);
    case kModStira:
        return Sposta(d, module, r, ModificaOggettoStira, false);
    case kModEsplodi:
        return Cambia(d, module, r, ModificaOggettoEsplodi);
    case kModCima:
        return Curve(d, module, r, ModificaOggettoCima);
    case kModRaccorda:
        return Curve(d, module, r, ModificaOggettoRaccorda);
    case kModSpezza:
        return Curve(d, module, r, ModificaOggettoSpezza);
    case kModTaglia:
        return TagliaEstendi(d, module, r, ModificaOggettoTaglia);
    case kModEstendi:
        return TagliaEstendi(d, module, r, ModificaOggettoEstendi);
    case kModProprieta:
        Cambia(d, module, r, [](RecordDocumento& document, RecordModulo& m, RecordInput& in) {
            ModificaOggettoProprieta(document, m, in, 2);
        });
        // A value of Proprietà may change what no extents hold (a symbol sized on paper, the
        // contents a module instance places, a curve between the points its extents sample):
        // the whole view is drawn again, as Ridisegna would draw it.
        if (r.result == 0) InvalidaVista(module);
        return;
    case kModRiassegnaStili:
        return Cambia(d, module, r, ModificaOggettoRiassegnaStili);
    case kModSeleziona:
        return;
    case kModEsporta:
        return Esporta(d, module, r);
    case kModCopia:
        return CopiaAppunti(d, module, r);
    case kModIncolla:
        IncollaStore(d, module, r);
        r.selCount = 0;
        return InvalidaVista(module);
    case kModSequenza:
        return Sequenza(d, module, r);
    case kModOrdine:
        Cambia(d, module, r,
               [](RecordDocumento&, RecordModulo& m, RecordInput& in) { OrdineVisualizzazione(m, in); });
        if (r.subCommand == kSubOrdinaLayer) InvalidaVista(module);
        return;
    case kModTestSelezione:
        return Cambia(d, module, r, ModificaOggettoCSZ);
    case kModCambia:
        return Cambia(d, module, r, UnisciSuperfici);
    case kModAttacca:
        return Cambia(d, module, r, ModificaOggettoAttacca);
    default:
        CADFatalError("ModifyObject_Store");
        return;
    }
}

} // namespace

void ModifyObject_Store(RecordDocumento& d, RecordModulo& module, RecordInput& r) {
    if (module.grc) grc::SetInt(module.grc, kGRCStop, 0);
    const SelezioneSalvata saved(r);
    const uint32_t refused = OggettiRifiutati();
    Esegui(d, module, r);
    if (OggettiRifiutati() == refused) return;
    // An object the command made holds what no document may hold (a value past the range of a
    // number, say), so the object list refused it: whatever the command stored is taken back,
    // whether it noticed the refusal or not, and the user is told unless the command did.
    if (r.result == kRisultatoScartaOggetto || (r.command == kModSequenza && r.result != 0)) return;
    Annulla(d, module, r, saved);
    r.result = kRisultatoValoreNonValido;
}
