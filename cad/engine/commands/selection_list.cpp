/*
 * Builds the list of objects a command works on from point picks, windows, a typed code or a
 * criterion. A pick sets up a pick box, draws the candidate objects in a hit-testing purpose and
 * records a verdict for each one hit. Those verdicts are then settled into additions or removals,
 * tied objects are pulled in, and the result is highlighted. The steps share the input record's
 * list, where the marked bit and message last for one pick, and the graphics context, whose
 * purpose is put back at the end. List and object positions are 1-based, with 0 meaning not found.
 */
#include "cad/engine/commands/selection_list.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "cad/engine/commands/selection_accept.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_index.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/box_corners.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/services/engine_services.h"

namespace {

// Copied in by SetServiziSelezioneLista. Each callback is tested before use, so an unset one skips
// its step.
ServiziSelezioneLista g_servizi;

// Commands whose rules differ from the others'.
constexpr int32_t kCancella = 102000;
constexpr int32_t kProprieta = 110000;
constexpr int32_t kProprietaCodice = 110002;
constexpr int32_t kCambia = 111010;
constexpr int32_t kAttacca = 117000;
constexpr int32_t kCerchio = 202200;
constexpr int32_t kEsporta = 115000;
constexpr int32_t kEsportaPlugin = 115200;

// The selection-window request of the view record: a square around one point, a rectangle of
// two corners, and hit on touching rather than on lying inside.
constexpr int32_t kFinestraPunto = 1;
constexpr int32_t kFinestraRettangolo = 2;
// This bit is combined with one of the two shape bits; a point pick sets 1 | 4 = 5.
constexpr int32_t kFinestraTocca = 4;
// The highlight bits of the input record's draw flags.
constexpr int32_t kEvidenzia = 8 | 16;
// Program value of the Ctrl key.
constexpr int32_t kValoreCtrl = 71;

// Layer flags: hidden (neither drawn nor selectable), not selectable.
constexpr int32_t kLayerNascostoSel = 1;
constexpr int32_t kLayerBloccato = 2;

constexpr int32_t kDimVoce = static_cast<int32_t>(sizeof(ElementoSelezione));

// In these two module types the same object can be reached more than once in a pick, so hits are
// remembered through kPassoColpito.
bool ModuloProcedura(const RecordModulo& module) {
    return module.tipo == kModuloProcesso || module.tipo == kModuloProcedura;
}

// The circle command is judged by its subcommand: 202200 with subcommand 202204 yields 202204,
// which SelectListCheck accepts, whereas 202200 itself would end in its fatal default.
int32_t ComandoEffettivo(const RecordInput& in) {
    return in.command == kCerchio ? in.subCommand : in.command;
}

// D: 1 when the picks of this step remove objects (Ctrl held in a selection step).
int32_t Deseleziona(const RecordInput& in) {
    // Starts at 0 so that a load which writes nothing counts as not held. Multiplying by
    // selectionStep gives 0 outside a selection step; callers compare the result with 0 and 1, so
    // the step must be one of those.
    int32_t ctrl = 0;
    LoadValuePRO(&ctrl, -kValoreCtrl);
    return (ctrl != 0 ? 1 : 0) * in.selectionStep;
}

void Mostra(int32_t code) {
    int32_t button = 0;
    MessageCode(code, button);
}

// Positions run from 1 to oggetti.count, and 0 must be ruled out before the call. The result
// points into the module's object table and is not a copy, so it is valid only while that table
// stays put.
const DescrittoreOggetto* Descrittore(const RecordModulo& module, int32_t position) {
    return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, position));
}

// A layer number out of range gives 0, so such an object counts as visible and selectable and the
// layer array is not read outside its bounds.
int32_t FlagsLayer(const RecordModulo& module, int32_t layer) {
    if (layer < kLayerMin || layer > kLayerMax) return 0;
    return module.layer[IndiceLayer(layer)].flags;
}

// Positions of the module's objects by code: for a routine that looks up many codes, a table
// kept from one pick to the next while the module's object table stays where it is (picks do not
// change it); every answer is checked against the object at that position, so a table that has
// gone stale costs a search, never a wrong answer. A few codes are searched for directly.
class PosizioniCodici {
  public:
    PosizioniCodici(const RecordModulo& module, int32_t lookups) : module_(module) {
        // Below either limit building the map costs more than it saves, so table_ stays null and
        // lookups go straight to BoxElementFind. With 20 lookups in a module of 50 objects, for
        // example, no table is built.
        if (lookups < 16 || module.oggetti.count < 64) return;
        Tabella& t = TheTable();
        // Module address, element block and count together tell whether the kept table still fits.
        // A change that leaves all three alone is caught later by the check in operator().
        if (t.module != &module || t.elements != module.oggetti.elements || t.count != module.oggetti.count) {
            t.map.clear();
            t.map.reserve(static_cast<size_t>(module.oggetti.count));
            // emplace keeps the first position seen, so if a code occurs twice the lower position
            // is the one stored.
            for (int32_t p = 1; p <= module.oggetti.count; ++p)
                t.map.emplace(Descrittore(module, p)->codice, p);
            t.module = &module;
            t.elements = module.oggetti.elements;
            t.count = module.oggetti.count;
        }
        table_ = &t;
    }
    // Returns the 1-based position, or 0 for a code that is not positive or not in the module.
    int32_t operator()(int32_t code) const {
        if (code <= 0) return 0;
        if (table_) {
            const auto it = table_->map.find(code);
            // The bound is tested before the descriptor is read, because a stale position may lie
            // past the present end of the table. A mismatch falls through to the direct search.
            if (it != table_->map.end() && it->second <= module_.oggetti.count &&
                Descrittore(module_, it->second)->codice == code)
                return it->second;
        }
        return BoxElementFind(module_.oggetti, code);
    }

  private:
    struct Tabella {
        const RecordModulo* module = nullptr;
        const uint8_t* elements = nullptr;
        int32_t count = 0;
        std::unordered_map<int32_t, int32_t> map;
    };
    // One table serves all instances, so a lookup for another module rebuilds it and discards the
    // previous contents.
    static Tabella& TheTable() {
        static Tabella table;
        return table;
    }
    const RecordModulo& module_;
    const Tabella* table_ = nullptr;
};

// Entries of the list by object code, kept while one routine appends to the list and nothing
// else moves its entries.
class IndiceLista {
  public:
    explicit IndiceLista(const RecordInput& in) {
        // Runs backwards so that with a repeated code the lowest position is written last and
        // wins, the same answer SelectListTrova gives.
        for (int32_t i = in.selCount; i >= 1; --i)
            map_[in.selList[i - 1].codice] = i;
    }
    int32_t Trova(int32_t code) const {
        const auto it = map_.find(code);
        return it == map_.end() ? 0 : it->second;
    }
    // emplace leaves an existing code alone, so the earlier entry keeps winning here too.
    void Aggiunto(int32_t code, int32_t position) { map_.emplace(code, position); }

  private:
    std::unordered_map<int32_t, int32_t> map_;
};

// The pick in progress: SelectListDraw finds entries through its index.
struct Pick {
    // Compared by address: a search in some other input record must not use this index and falls
    // back to the linear one.
    const RecordInput* input = nullptr;
    IndiceLista* indice = nullptr;
};
Pick g_pick;

int32_t Trova(const RecordInput& in, int32_t code) {
    if (g_pick.input == &in && g_pick.indice) return g_pick.indice->Trova(code);
    return SelectListTrova(in, code);
}

ElementoSelezione& Aggiungi(RecordInput& in, const ElementoSelezione& entry) {
    ElementoSelezione& added = SelectListAggiungi(in, entry);
    // After the append selCount is the 1-based position of the new entry. Appending during a pick
    // without this line would leave the index blind to the entry, and a second hit would add it
    // again.
    if (g_pick.input == &in && g_pick.indice) g_pick.indice->Aggiunto(entry.codice, in.selCount);
    return added;
}

// Draws the list's marked entries: erased and drawn again in the highlight colour (show 1), or
// the highlight erased and drawn again in the objects' own colours (show 0).
void Evidenzia(RecordDocumento& document, RecordModulo& module, RecordInput& in, int32_t show) {
    uint8_t* grc = module.grc;
    auto* bytes = reinterpret_cast<uint8_t*>(&in);
    const int32_t flags = in.drawFlags;
    if (show == 1) {
        SetModeDraw(grc, kModoCancella);
        DisegnaOggettoSKE(document, module, bytes, kSelMarcato);
        in.drawFlags = flags | kEvidenzia;
        SetModeDraw(grc, kModoFisso);
        DisegnaOggettoSKE(document, module, bytes, kSelMarcato);
    } else {
        // The highlight bits are set while erasing so that this pass repeats the drawing that put
        // the highlight there; they come off before the objects are redrawn in their own colours.
        in.drawFlags = flags | kEvidenzia;
        SetModeDraw(grc, kModoCancella);
        DisegnaOggettoSKE(document, module, bytes, kSelMarcato);
        in.drawFlags = flags & ~kEvidenzia;
        SetModeDraw(grc, kModoOggetti);
        DisegnaOggettoSKE(document, module, bytes, kSelMarcato);
    }
    // The highlight bits end up cleared even if they were set on entry, while the other draw flags
    // come back as they were.
    in.drawFlags = flags & ~kEvidenzia;
    SetModeDraw(grc, kModoOggetti);
}

// The highlight of the entries a routine added without a pick, then every mark cleared.
void EvidenziaAggiunti(RecordDocumento& document, RecordModulo& module, RecordInput& in) {
    uint8_t* grc = module.grc;
    if (grc) {
        // The purpose is saved because drawing needs kScopoVisualizza, while the caller may be in
        // the middle of a different purpose.
        const int32_t purpose = grc::Int(grc, kGRCScopo);
        grc::SetInt(grc, kGRCScopo, kScopoVisualizza);
        grc::SetInt(grc, kGRCStop, 0);
        if (grc::Int(grc, kGRCDcUscita) != 0) Evidenzia(document, module, in, 1);
        grc::SetInt(grc, kGRCColpito, 0);
        grc::SetInt(grc, kGRCStop, 0);
        grc::SetInt(grc, kGRCScopo, purpose);
    }
    // Outside the grc test on purpose: marks must go even when nothing could be drawn, or the next
    // pick would take these entries for fresh hits.
    for (int32_t i = 0; i < in.selCount; ++i)
        in.selList[i].stato &= ~kSelMarcato;
}

// The type a chooser shows for an object: a fill by its fill mode, an instance by the kind of
// the module it places; 0 when the object is missing.
int32_t TipoScelta(const RecordModulo& module, int32_t code) {
    const int32_t position = BoxElementFind(module.oggetti, code);
    if (position == 0) return 0;
    const DescrittoreOggetto* d = Descrittore(module, position);
    // For other types the descriptor is enough; only fills and instances need the costly expansion
    // to read their fixed data.
    if (d->tipo != kTipoRiempimento && d->tipo != kTipoModulo) return d->tipo;
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    int32_t type = o.tipo;
    if (o.fissa) {
        if (type == kTipoRiempimento) {
            const int32_t mode = o.fissa[kOffRiempimentoModo];
            // Fill mode 2, for example, gives kTipoRiempimento + 20. A mode outside 1 to 4 leaves
            // the plain fill type.
            if (mode >= 1 && mode <= 4) type = kTipoRiempimento + 10 * mode;
        } else {
            int32_t kind = 0;
            // Copied bytewise because the value sits at an offset in a byte block, which need not
            // be aligned for an int32_t.
            std::memcpy(&kind, o.fissa + kOffModuloTipo, sizeof kind);
            type = kind;
        }
    }
    TerminateOggetto(o);
    return type;
}

// Drops the entries after keep, leaving their slots zero-filled.
void Tronca(RecordInput& in, int32_t keep) {
    // keep must lie between 0 and selCount; a larger value would raise the count over slots that
    // were never filled.
    if (keep < in.selCount)
        std::memset(in.selList + keep, 0, static_cast<size_t>(in.selCount - keep) * kDimVoce);
    in.selCount = keep;
}

// The entries marked to be removed go to the front (the highlight pass draws them), the others
// into a new block that becomes the list.
void Rimuovi(RecordDocumento& document, RecordModulo& module, RecordInput& in) {
    void* block = nullptr;
    // The new block has the full capacity of the old one, so selListBytes stays correct after the
    // swap without being touched. If the allocation fails the list is left as it was.
    Allocate(block, in.selListBytes);
    if (!block) return;
    auto* kept = static_cast<ElementoSelezione*>(block);
    int32_t removed = 0, keep = 0;
    for (int32_t i = 0; i < in.selCount; ++i) {
        const ElementoSelezione e = in.selList[i];
        // The entry was copied first, and removed never exceeds i, so writing to the front cannot
        // overwrite an entry still to be read. Kept entries retain their order.
        if (e.passi & kPassoDaRimuovere)
            in.selList[removed++] = e;
        else
            kept[keep++] = e;
    }
    // The list is shortened to the removed entries for the drawing pass alone; the old block may
    // be released only after that pass has used it.
    in.selCount = removed;
    if (module.grc && grc::Int(module.grc, kGRCDcUscita) != 0) Evidenzia(document, module, in, 0);
    Deallocate(in.selList);
    in.selList = kept;
    in.selCount = keep;
    if (removed > 0) in.result = kSelFatto;
}

// Declared ahead because SelectListM calls it before its definition further down.
void SelectListDrawPosition(RecordDocumento& document, RecordModulo& module, RecordInput& in,
                            int32_t checkKind, int32_t position);

} // namespace

void SetServiziSelezioneLista(const ServiziSelezioneLista& services) {
    g_servizi = services;
}

// Needs the window mode and its vertices already in the context. The point bit is tested first, so
// it wins if both shape bits are set; with neither, the box is left unchanged after the fatal
// error.
void SetWindowSelect(uint8_t* grc) {
    const int32_t mode = grc::Int(grc, kGRCModoFinestraSelezione);
    const auto first = grc::Get<Vettore3>(grc, kGRCPrimoVerticeSelezione);
    double x0, y0, x1, y1;
    if (mode & kFinestraPunto) {
        const double scale = grc::Scala(grc);
        // The aperture is the full side in screen units and is turned into drawing units by the
        // scale: aperture 10 at scale 2 gives h = 2.5, a square 5 wide. A scale of zero or less is
        // taken as 1 to avoid dividing by it.
        const double h = 0.5 * ValoriPRO().aperturaPick / (scale > 0.0 ? scale : 1.0);
        x0 = first.x - h, x1 = first.x + h, y0 = first.y - h, y1 = first.y + h;
    } else if (mode & kFinestraRettangolo) {
        const auto second = grc::Get<Vettore3>(grc, kGRCSecondoVerticeSelezione);
        // The two corners may have been given in any order, so they are sorted here. SelectListM
        // relies on corner 0 being the minimum and corner 2 the maximum.
        x0 = std::min(first.x, second.x), x1 = std::max(first.x, second.x);
        y0 = std::min(first.y, second.y), y1 = std::max(first.y, second.y);
    } else {
        CADFatalError("SetWindowSelect");
        return;
    }
    BoxQuattroAngoli box{};
    box.angolo[0] = {x0, y0, 0.0};
    box.angolo[1] = {x1, y0, 0.0};
    box.angolo[2] = {x1, y1, 0.0};
    box.angolo[3] = {x0, y1, 0.0};
    grc::Put(grc, kGRCBoxSelezione, box);
}

// Returns index + 1, so callers reach the entry as selList[result - 1] and can test 0 for absent.
int32_t SelectListTrova(const RecordInput& input, int32_t code) {
    if (!input.selList) return 0;
    for (int32_t i = 0; i < input.selCount; ++i)
        if (input.selList[i].codice == code) return i + 1;
    return 0;
}

ElementoSelezione& SelectListAggiungi(RecordInput& input, const ElementoSelezione& entry) {
    void* block = input.selList;
    // Growing may move the block, so references into the list taken before this call must not be
    // used afterwards. For the same reason entry must not refer to an element of this list;
    // callers pass temporaries or copies.
    ExpandMemoryDouble(block, input.selListBytes, (input.selCount + 1) * kDimVoce);
    input.selList = static_cast<ElementoSelezione*>(block);
    ElementoSelezione& added = input.selList[input.selCount++];
    added = entry;
    return added;
}

void SelectListLibera(RecordInput& input) {
    if (input.selList) Deallocate(input.selList);
    input.selList = nullptr;
    // Capacity and count must be zeroed with the pointer, since the next append grows the block
    // from selListBytes.
    input.selListBytes = input.selCount = 0;
}

// The earlier remembered selection is dropped first, so an empty list leaves nothing remembered.
// Only the entries in use are copied, not the spare capacity.
void SelectListRicorda(RecordModulo& module, const RecordInput& input) {
    SelectListDimentica(module);
    if (!input.selList || input.selCount <= 0) return;
    const int32_t bytes = input.selCount * kDimVoce;
    Allocate(module.selezioneRicordata, bytes);
    // The counts were already zeroed by SelectListDimentica, so a failed allocation leaves a
    // consistent empty memory.
    if (!module.selezioneRicordata) return;
    std::memcpy(module.selezioneRicordata, input.selList, static_cast<size_t>(bytes));
    module.dimSelezioneRicordata = bytes;
    module.numSelezioneRicordata = input.selCount;
}

void SelectListDimentica(RecordModulo& module) {
    if (module.selezioneRicordata) Deallocate(module.selezioneRicordata);
    module.selezioneRicordata = nullptr;
    module.dimSelezioneRicordata = module.numSelezioneRicordata = 0;
}

void SelectList(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t mode) {
    // Depends on the point and window modes having consecutive values with kSelectPuntoInserisci
    // lowest and kSelectFinestra highest.
    if (mode >= kSelectPuntoInserisci && mode <= kSelectFinestra)
        return SelectListM(document, module, input, mode);
    if (mode == kSelectCodice) return SelectListA(document, module, input, mode);
    CADFatalError("SelectList");
}

// Runs a whole pick: box, hit test, settlement, tied objects, drawing, cleanup. The order matters,
// because SelectList_Aggiorna needs the verdicts left by the hit test, and the highlight passes
// need the marks that it and SelectListCheck leave.
void SelectListM(RecordDocumento& document, RecordModulo& module, RecordInput& in, int32_t mode) {
    uint8_t* grc = module.grc;
    in.result = kSelFatto;
    if (!grc) return;
    if (mode == kSelectPuntoInserisci || mode == kSelectPuntoModifica) {
        grc::SetInt(grc, kGRCModoFinestraSelezione, kFinestraPunto | kFinestraTocca);
        grc::Put(grc, kGRCPrimoVerticeSelezione, Vettore3{in.point.x, in.point.y, 0.0});
    } else if (!(grc::Int(grc, kGRCModoFinestraSelezione) & kFinestraRettangolo)) {
        in.result = kSelNiente;
        return;
    }
    SetWindowSelect(grc);
    const int32_t purpose = grc::Int(grc, kGRCScopo);
    grc::SetInt(grc, kGRCColpito, 0);
    grc::SetInt(grc, kGRCStop, 0);
    // The purpose makes the drawing calls below test against the box: touching it for a point pick
    // or a touching window, lying inside it for any other window.
    grc::SetInt(grc, kGRCScopo,
                (grc::Int(grc, kGRCModoFinestraSelezione) & kFinestraTocca) ? kScopoTocca : kScopoInterno);
    SetModeDraw(grc, kModoOggetti);
    SetVariabiliCorrentiMod(document, module, 0);

    // Entries from this index on belong to the current pick; SelectList_Aggiorna uses the boundary
    // to tell old from new.
    const int32_t before = in.selCount;
    IndiceLista indice(in);
    // The former pick is saved and put back afterwards, so a pick started inside another does not
    // leave it without its index.
    const Pick outer = g_pick;
    g_pick = {&in, &indice};
    switch (module.tipo) {
    case kModuloDisegno:
    case kModuloBlocco: {
        // In a 2-D view only the objects whose boxes may meet the pick box are tested; the
        // others would be culled by their boxes anyway.
        const InsiemeOggetti* near = nullptr;
        if (grc::Int(grc, kGRCLivelloIstanza) == 0 && grc::ModoVista(grc) != 3) {
            const auto box = grc::Get<BoxQuattroAngoli>(grc, kGRCBoxSelezione);
            near = OggettiNelBox(module,
                                 BoxXY{box.angolo[0].x, box.angolo[0].y, box.angolo[2].x, box.angolo[2].y});
        }
        if (near) {
            // The positions are copied so that the loop does not depend on the returned set
            // staying unchanged while objects are drawn.
            const std::vector<int32_t> positions = near->posizioni;
            for (const int32_t position : positions)
                SelectListDrawPosition(document, module, in, mode, position);
        } else {
            for (int32_t position = 1; position <= module.oggetti.count; ++position)
                SelectListDrawPosition(document, module, in, mode, position);
        }
        break;
    }
    case kModuloProcesso:
    case kModuloProcedura:
        if (g_servizi.selectProcesso) g_servizi.selectProcesso(document, module, in, mode);
        // The hit bit only guards against repeats within one pick. Left set, it would make the
        // next pick skip these objects.
        for (int32_t i = 0; i < in.selCount; ++i)
            in.selList[i].passi &= ~kPassoColpito;
        break;
    default:
        CADFatalError("SelectListM");
        break;
    }
    // The index must be out of use before SelectList_Aggiorna, which swaps and truncates entries
    // and so makes its positions wrong.
    g_pick = outer;

    int32_t outcome = 0;
    SelectList_Aggiorna(module, before, in, mode, outcome);
    // Relies on the order of the result codes: from kSelRifiutato upwards neither the tied objects
    // nor the removal ties are examined.
    if (in.result < kSelRifiutato) {
        if (outcome == 1) {
            SelectListCheck(module, in);
        } else if (outcome == -1) {
            // An object others are tied to stays: removing it alone would break the ties.
            for (int32_t i = 0; i < in.selCount; ++i) {
                ElementoSelezione& e = in.selList[i];
                if (!(e.passi & kPassoDaRimuovere)) continue;
                const int32_t position = BoxElementFind(module.oggetti, e.codice);
                if (position == 0 || Descrittore(module, position)->numLegami == 0) continue;
                // Taking off the removal bit makes Rimuovi keep the entry. The other entries
                // marked for removal still go.
                e.passi &= ~kPassoDaRimuovere;
                in.result = kSelRifiutato;
                Mostra(kMsgIncompatibile);
            }
        }
    }

    // Back to displaying before anything is redrawn; under the testing purpose the highlight
    // passes would test for hits instead.
    grc::SetInt(grc, kGRCScopo, kScopoVisualizza);
    grc::SetInt(grc, kGRCStop, 0);
    const bool drawable = grc::Int(grc, kGRCDcUscita) != 0;
    // Removal changes the list itself and so runs even without an output context; adding a
    // highlight is pure drawing and does not.
    if (outcome == -1) {
        Rimuovi(document, module, in);
    } else if (outcome == 1 && drawable) {
        Evidenzia(document, module, in, 1);
    }
    for (int32_t i = 0; i < in.selCount; ++i) {
        in.selList[i].stato &= ~kSelMarcato;
        in.selList[i].messaggio = 0;
    }
    grc::SetInt(grc, kGRCColpito, 0);
    grc::SetInt(grc, kGRCStop, 0);
    grc::SetInt(grc, kGRCScopo, purpose);
}

// Adds a single object by its code, for one subcommand of the properties command. The object must
// exist and pass the same check as a modifying pick; a refusal sets kSelCodiceNo and leaves the
// list untouched.
void SelectListA(RecordDocumento& document, RecordModulo& module, RecordInput& in, int32_t) {
    in.result = kSelFatto;
    if (in.command != kProprieta || in.subCommand != kProprietaCodice) CADFatalError("SelectListA");
    const int32_t position = in.targetCode > 0 ? BoxElementFind(module.oggetti, in.targetCode) : 0;
    if (position == 0) {
        in.result = kSelCodiceNo;
        Mostra(kMsgIncompatibile);
        return;
    }
    int32_t verdict = 0;
    SelectListObject_Modify(module, position, in, Descrittore(module, position)->tipo, verdict);
    if (verdict != 0) {
        in.result = kSelCodiceNo;
        Mostra(verdict);
        return;
    }
    // The marked bit is what lets EvidenziaAggiunti draw this entry, and the set bit makes
    // SelectListCheck treat it as a user pick whose ties are followed.
    SelectListAggiungi(in, {kSelMarcato | kSelInsieme1, in.targetCode, 0, 0, {0.0, 0.0, 0.0}});
    SelectListCheck(module, in);
    EvidenziaAggiunti(document, module, in);
}

// Range-checked entry point for callers that supply a position of their own; SelectListM uses the
// inner function directly with positions it already holds.
void SelectListDraw(RecordDocumento& document, RecordModulo& module, RecordInput& input, int32_t checkKind,
                    int32_t position) {
    if (position < 1 || position > module.oggetti.count) return;
    SelectListDrawPosition(document, module, input, checkKind, position);
}

namespace {

// Tests one object by drawing it and, on a hit, marks its entry or appends a new one, leaving the
// verdict in messaggio: 0 for accepted, otherwise a message code. Nothing is removed or refused
// here; SelectList_Aggiorna does that from the messages.
void SelectListDrawPosition(RecordDocumento& document, RecordModulo& module, RecordInput& in,
                            int32_t checkKind, int32_t position) {
    uint8_t* grc = module.grc;
    // Cleared before each object, or a hit on the previous one would be credited to this one.
    grc::SetInt(grc, kGRCColpito, 0);
    grc::SetInt(grc, kGRCStop, 0);
    const DescrittoreOggetto* d = Descrittore(module, position);
    const int32_t code = d->codice, type = d->tipo;
    const bool procedura = ModuloProcedura(module);
    if (procedura) {
        const int32_t found = Trova(in, code);
        if (found != 0 && (in.selList[found - 1].passi & kPassoColpito)) return;
    }
    const int32_t own = FlagsLayer(module, d->layer);
    // With a forced layer the flags already in the context stay, and the test below joins them
    // with the object's own, so either layer being hidden or locked excludes the object.
    if (grc::Int(grc, kGRCLayerForzato) == 0) grc::SetInt(grc, kGRCFlagsLayer, own);
    if ((own | grc::Int(grc, kGRCFlagsLayer)) & (kLayerNascostoSel | kLayerBloccato)) return;

    DisegnaOggettoCDM(document, module, position);
    if (grc::Int(grc, kGRCColpito) != 1) return;

    int32_t found = Trova(in, code);
    if (found != 0) in.selList[found - 1].stato |= kSelMarcato;
    const int32_t command = ComandoEffettivo(in);
    // For these two commands a repeated pick without Ctrl is reported at once and gets no verdict.
    if ((command == kCambia || command == kAttacca) && found != 0 && Deseleziona(in) == 0) {
        Mostra(kMsgDuplicato);
        return;
    }
    const bool old = found != 0;
    if (!old) {
        const int32_t flags = kSelMarcato | (in.selectionSet == 2 ? kSelInsieme2 : kSelInsieme1);
        Aggiungi(in, {flags, code, 0, procedura ? kPassoColpito : 0, in.point});
        found = in.selCount;
    }
    int32_t verdict = 0;
    if (checkKind == kCheckInserisci) {
        // kMsgDuplicato means accepted but already listed. It is a refusal when adding, yet with
        // Ctrl held it is the very sign by which SelectList_Aggiorna finds the entries to remove.
        SelectListObject_Insert(in, type, verdict);
        if (verdict == 0 && old) verdict = kMsgDuplicato;
    } else if (checkKind == kCheckModifica || checkKind == kCheckModificaFinestra) {
        SelectListObject_Modify(module, position, in, type, verdict);
        if (checkKind == kCheckModificaFinestra && verdict == kMsgIncompatibile)
            verdict = kMsgDuplicatoFinestra;
        if (verdict == 0 && old) {
            ElementoSelezione& e = in.selList[found - 1];
            if (in.selectionSet == 1) {
                // The state without its set-1 bit shows whether the entry is a dependent. Marked +
                // dependent + set 1 reduces to marked + dependent, so the entry is promoted to a
                // user pick with verdict 0; marked + set 1 alone is already a pick and becomes a
                // duplicate.
                const int32_t base = e.stato & ~kSelInsieme1;
                if (e.stato == (kSelMarcato | kSelInsieme1)) {
                    verdict = kMsgDuplicato;
                } else if (base == (kSelMarcato | kSelDipendente) ||
                           base == (kSelMarcato | kSelDipendente | kSelDipendente2)) {
                    e.stato = kSelMarcato | kSelInsieme1;
                    e.puntoPick = in.point;
                } else {
                    CADFatalError("SelectListDraw");
                }
            } else if (in.selectionSet == 2) {
                // An object already listed may also join the second set, so its verdict stays 0
                // and the entry is not doubled.
                e.stato |= kSelInsieme2;
                e.puntoPick = in.point;
            } else {
                CADFatalError("SelectListDraw");
            }
        }
    }
    in.selList[found - 1].messaggio = verdict;
}

} // namespace

// Settles one pick. Refused new entries are dropped, then the marked ones are counted as additions
// or removals, a point pick is narrowed to one object, and the leftovers are cut. outcome is 1 for
// additions, -1 for removals and 0 when nothing changes.
void SelectList_Aggiorna(RecordModulo& module, int32_t before, RecordInput& in, int32_t mode,
                         int32_t& outcome) {
    outcome = 0;
    const int32_t D = Deseleziona(in);
    // New entries: the accepted stay, in order, right behind the old ones.
    int32_t kept = before, dropped = 0, lastMessage = 0;
    for (int32_t i = before; i < in.selCount; ++i) {
        // Copied before writing; kept never passes i, so compaction is done in place. With before
        // = 3 and five new entries of which the second and fourth are refused, kept ends at 6.
        const ElementoSelezione e = in.selList[i];
        // Only an entry that was in the list before the pick can be a duplicate, so one among the
        // new entries means the verdicts are inconsistent.
        if (e.messaggio == kMsgDuplicato) CADFatalError("SelectList_Aggiorna");
        if (e.messaggio == 0) {
            in.selList[kept++] = e;
        } else {
            ++dropped;
            lastMessage = e.messaggio;
            in.result = kSelRifiutato;
        }
    }
    Tronca(in, kept);
    int32_t keep = before;
    int32_t A = 0, B = 0;
    // The refusal is shown only if no new object was accepted; the last refused one supplies the
    // text.
    if (kept == before && dropped > 0) {
        Mostra(lastMessage != 0 ? lastMessage : kMsgIncompatibile);
        if (in.selCount == 0) return;
    }
    if (in.selCount == 0) {
        in.result = kSelNiente;
        keep = 0;
    } else {
        int32_t M = 0;
        // M counts the hits, A those that can be added, B those that can be removed. D decides
        // which of A and B may grow, so at most one of them is above zero.
        for (int32_t i = 0; i < in.selCount; ++i) {
            const ElementoSelezione& e = in.selList[i];
            if (!(e.stato & kSelMarcato)) continue;
            ++M;
            if (D == 0 && e.messaggio == 0) ++A;
            if (D == 1 && e.messaggio == kMsgDuplicato) ++B;
        }
        if (A + B > 0) {
            in.result = kSelFatto;
            for (int32_t i = 0; i < in.selCount; ++i) {
                ElementoSelezione& e = in.selList[i];
                // Marks survive only where they serve the current direction: message 0 when
                // adding, a nonzero message when removing.
                if (D == 0 ? e.messaggio != 0 : e.messaggio == 0) e.stato &= ~kSelMarcato;
            }
            if (mode == kSelectPuntoInserisci || mode == kSelectPuntoModifica) {
                std::vector<int32_t> positions, types;
                for (int32_t i = 0; i < in.selCount; ++i) {
                    if (!(in.selList[i].stato & kSelMarcato)) continue;
                    const int32_t type = TipoScelta(module, in.selList[i].codice);
                    if (type == 0) CADFatalError("SelectList_Aggiorna_3");
                    positions.push_back(i + 1);
                    types.push_back(type);
                }
                if (positions.empty()) CADFatalError("SelectList_Aggiorna_4");
                // A lone candidate is taken without asking. With several, 1 is also the answer if
                // no chooser is installed; an answer out of range counts as a cancellation.
                int32_t choice = positions.empty() ? 0 : 1;
                if (positions.size() > 1) {
                    if (g_servizi.selectObjectFromList)
                        g_servizi.selectObjectFromList(types.data(), static_cast<int32_t>(types.size()),
                                                       choice);
                    if (choice < 0 || choice > static_cast<int32_t>(positions.size())) choice = 0;
                }
                if (choice == 0) {
                    in.result = kSelRifiutato;
                    Mostra(kMsgNonSelezionato);
                    for (int32_t i = 0; i < in.selCount; ++i)
                        in.selList[i].stato &= ~kSelMarcato;
                    // With both counts at zero outcome becomes 0, and keep = before discards
                    // whatever this pick appended.
                    A = B = 0;
                    keep = before;
                } else {
                    const int32_t chosen = positions[static_cast<size_t>(choice - 1)];
                    for (const int32_t p : positions)
                        if (p != chosen) in.selList[p - 1].stato &= ~kSelMarcato;
                    if (chosen > before) {
                        // The chosen new entry is moved to the first slot after the old ones so
                        // that truncation drops the other candidates. With before = 3 and chosen =
                        // 5, indices 3 and 4 are swapped and 4 entries remain.
                        std::swap(in.selList[before], in.selList[chosen - 1]);
                        keep = before + 1;
                    } else {
                        keep = before;
                        // The other old entries hit by the same pick also carry the duplicate
                        // message; unless it is cleared, the final pass would flag them for
                        // removal along with the chosen one.
                        if (D == 1)
                            for (int32_t i = 0; i < before; ++i)
                                if (i + 1 != chosen) in.selList[i].messaggio = 0;
                    }
                    // Only the chosen entry counts.
                    A = D == 0 ? 1 : 0;
                    B = D == 1 ? 1 : 0;
                }
            } else if (mode == kSelectFinestra) {
                // With Ctrl a window only removes, so objects it hit that were not listed before
                // are cut off again.
                keep = D == 0 ? in.selCount : before;
            } else {
                CADFatalError("SelectList_Aggiorna_5");
                keep = 0;
            }
        } else {
            for (int32_t i = 0; i < in.selCount; ++i)
                in.selList[i].stato &= ~kSelMarcato;
            // There were hits but none usable: when adding, they were already listed; when
            // removing, none of them was in the list.
            if (M > 0) {
                in.result = kSelRifiutato;
                Mostra(D == 0 ? kMsgDuplicato : kMsgNonValido);
            } else {
                in.result = kSelNiente;
            }
            keep = before;
        }
    }
    Tronca(in, std::min(keep, in.selCount));
    for (int32_t i = 0; i < in.selCount; ++i) {
        ElementoSelezione& e = in.selList[i];
        if (D == 1) {
            // The duplicate message turns into the removal bit that SelectListM checks against
            // ties and Rimuovi acts on. These entries stay marked, so their highlight can be
            // erased.
            if (e.messaggio == kMsgDuplicato)
                e.passi |= kPassoDaRimuovere;
            else
                e.stato &= ~kSelMarcato;
        } else {
            if (e.messaggio == kMsgDuplicato) e.stato &= ~kSelMarcato;
            e.messaggio = 0;
        }
    }
    outcome = B >= 1 ? -1 : (A >= 1 ? 1 : 0);
}

// Extends the picks with the objects tied to them, as far as the command requires, then adjusts
// the dependents for deletion and copying. An unlisted command is a fatal error, so a new command
// that selects needs a case here.
void SelectListCheck(RecordModulo& module, RecordInput& in) {
    // kUnLivello follows the ties of the picks alone and not those of fills; kTutti also follows
    // the ties of the dependents it adds, until nothing new turns up.
    enum Regola { kNessuna, kUnLivello, kTutti };
    const int32_t command = ComandoEffettivo(in);
    Regola rule = kNessuna;
    switch (command) {
    case kCancella:
    case 103000:
    case 104000:
    case 105000:
    case 106000:
    case 107000:
    case kProprieta:
    case 116000:
        rule = kUnLivello;
        break;
    case 101001:
    case 101002:
    case 101003:
    case 101004:
    case 101005:
    case 108000:
    case 109000:
    case 113000:
        rule = kTutti;
        break;
    case kEsporta:
        rule = in.subCommand == kEsportaPlugin ? kTutti : kNessuna;
        break;
    case 111000:
    case kCambia:
    case 111100:
    case 111200:
    case 112000:
    case kAttacca:
    case 202204:
    case 205100:
    case 302100:
        break;
    default:
        CADFatalError("SelectListCheck");
        return;
    }
    if (rule == kNessuna || in.selCount == 0) return;

    const int32_t dipendente =
        kSelMarcato | kSelDipendente | (in.selectionSet == 2 ? kSelInsieme2 : kSelInsieme1);
    const PosizioniCodici posizioni(module, in.selCount);
    IndiceLista indice(in);
    // riferimenti counts the ties leading to an entry from user picks, legami holds its own number
    // of ties. Both run parallel to the list, so each append to the list needs an append to both.
    std::vector<int32_t> riferimenti(static_cast<size_t>(in.selCount), 0);
    std::vector<int32_t> legami(static_cast<size_t>(in.selCount), 0);
    OggettoEspanso o{};
    CreateOggetto(o);
    int32_t first = 1, last = in.selCount;
    // Works in waves: entries appended during one wave form the next. Two picks that bring in
    // three objects make the next wave 3 to 5; a wave that adds nothing leaves first above last
    // and ends the loop, also for circular ties.
    while (first <= last) {
        for (int32_t i = first; i <= last; ++i) {
            const int32_t position = posizioni(in.selList[i - 1].codice);
            if (position == 0) continue;
            const DescrittoreOggetto* d = Descrittore(module, position);
            legami[static_cast<size_t>(i - 1)] = d->numLegami;
            if (d->numLegami == 0) continue;
            // Read into a local before the inner loop, because the appends there may move the
            // list.
            const bool isDependent = (in.selList[i - 1].stato & kSelDipendente) != 0;
            if (rule == kUnLivello && (isDependent || d->tipo == kTipoRiempimento)) continue;
            EspandiOggettoModulo(module, position, o);
            for (int32_t t = 1; t <= o.numLegami; ++t) {
                const int32_t tied = LegameOggetto(o, t).codice;
                if (posizioni(tied) == 0) continue;
                if (const int32_t at = indice.Trova(tied)) {
                    // Ties from dependents are not counted: the deletion rule below asks how many
                    // of an object's ties lead to picks.
                    if (!isDependent) ++riferimenti[static_cast<size_t>(at - 1)];
                    continue;
                }
                SelectListAggiungi(in,
                                   {dipendente | (isDependent ? kSelDipendente2 : 0), tied, 0, 0, {0, 0, 0}});
                indice.Aggiunto(tied, in.selCount);
                riferimenti.push_back(1);
                legami.push_back(0);
            }
        }
        first = last + 1;
        last = in.selCount;
    }
    // A user pick tied directly to a second-level dependent makes it a first-level one.
    for (int32_t i = 1; i <= in.selCount; ++i) {
        const ElementoSelezione& e = in.selList[i - 1];
        if ((e.stato & kSelDipendente) || !(e.stato & (kSelInsieme1 | kSelInsieme2))) continue;
        if (legami[static_cast<size_t>(i - 1)] == 0) continue;
        // The position cannot be 0 here, since a nonzero legami was stored only for an object that
        // was found.
        EspandiOggettoModulo(module, posizioni(e.codice), o);
        for (int32_t t = 1; t <= o.numLegami; ++t) {
            const int32_t tied = LegameOggetto(o, t).codice;
            for (int32_t j = 0; j < in.selCount; ++j)
                if ((in.selList[j].stato & kSelDipendente2) && in.selList[j].codice == tied) {
                    in.selList[j].stato &= ~kSelDipendente2;
                    break;
                }
        }
    }
    TerminateOggetto(o);

    if (command == kCancella) {
        // A dependent all of whose ties are being deleted goes too; fills stay listed unmarked
        // (they lose their boundary, the command decides); other dependents are dropped.
        int32_t keep = 0;
        for (int32_t i = 0; i < in.selCount; ++i) {
            ElementoSelezione e = in.selList[i];
            if (e.stato & kSelDipendente) {
                const int32_t position = posizioni(e.codice);
                const DescrittoreOggetto* d = position ? Descrittore(module, position) : nullptr;
                // Example: a dependent with 2 ties, both to picked objects, has riferimenti 2 and
                // becomes an ordinary marked entry. With just one of them picked, 1 differs from 2
                // and it is dropped, unless it is a fill.
                if (d && riferimenti[static_cast<size_t>(i)] == d->numLegami) {
                    e.stato = (e.stato & ~(kSelMarcato | kSelDipendente | kSelDipendente2)) | kSelMarcato;
                } else if (d && d->tipo == kTipoRiempimento) {
                    e.stato &= ~kSelMarcato;
                } else {
                    continue;
                }
            }
            // Compacts in place. riferimenti must be read with the old index i, since it is not
            // compacted along with the list.
            in.selList[keep++] = e;
        }
        Tronca(in, keep);
    } else if (command >= 101001 && command <= 101005 && in.copyMode == 1) {
        // When copying, dependents remain listed but lose their mark, so the highlight pass leaves
        // them out.
        for (int32_t i = 0; i < in.selCount; ++i)
            if (in.selList[i].stato & kSelDipendente) in.selList[i].stato &= ~kSelMarcato;
    }
}

// Adds the objects meeting a criterion to the list without a pick, then checks the whole list
// against the command. It acts only when reselect is 1. Objects already listed are not added
// again, and an unknown criterion adds nothing but still has the list checked.
void SelectListCriterio(RecordDocumento& document, RecordModulo& module, RecordInput& in, int32_t criterion,
                        int32_t value, int32_t colourFilter, int32_t checkKind) {
    if (in.reselect != 1) return;
    IndiceLista indice(in);
    const auto aggiungi = [&](int32_t code) {
        SelectListAggiungi(in, {kSelMarcato | kSelInsieme1, code, 0, 0, {0, 0, 0}});
        indice.Aggiunto(code, in.selCount);
    };
    if (criterion == kCriterioUltimaSelezione) {
        const auto* kept = static_cast<const ElementoSelezione*>(module.selezioneRicordata);
        const PosizioniCodici posizioni(module, module.numSelezioneRicordata);
        for (int32_t i = 0; kept && i < module.numSelezioneRicordata; ++i) {
            const ElementoSelezione e = kept[i];
            // Dependents of the first set carry its bit too, so they qualify as well; remembered
            // codes that no longer exist in the module are passed over.
            if (!(e.stato & kSelInsieme1) || posizioni(e.codice) == 0 || indice.Trova(e.codice) != 0)
                continue;
            ElementoSelezione copy = e;
            // The state is rebuilt from scratch, so a remembered dependent returns as an ordinary
            // pick.
            copy.stato = kSelMarcato | kSelInsieme1;
            SelectListAggiungi(in, copy);
            indice.Aggiunto(e.codice, in.selCount);
        }
    } else if (criterion == kCriterioLayer) {
        for (int32_t p = 1; p <= module.oggetti.count; ++p) {
            const DescrittoreOggetto* d = Descrittore(module, p);
            if (d->layer == value && indice.Trova(d->codice) == 0) aggiungi(d->codice);
        }
    } else if (criterion >= kStileColore && criterion <= kStilePunto) {
        OggettoEspanso o{};
        CreateOggetto(o);
        // Word k of the references is the style of kind 20100 + k; word 1 the colour.
        const size_t kind = static_cast<size_t>(criterion - (kStileColore - 1));
        for (int32_t p = 1; p <= module.oggetti.count; ++p) {
            const int32_t code = Descrittore(module, p)->codice;
            if (indice.Trova(code) != 0) continue;
            EspandiOggettoModulo(module, p, o);
            intptr_t refs[7] = {};
            StiliOggetto(o, refs, kStiliLeggiValori);
            if (static_cast<int32_t>(refs[kind]) != value) continue;
            // A colour filter of 0 means no filter; otherwise the object must match both the
            // wanted style and this colour.
            if (colourFilter != 0 && static_cast<int32_t>(refs[1]) != colourFilter) continue;
            aggiungi(code);
        }
        TerminateOggetto(o);
    }
    // The whole list is checked again: what the command refuses, or a hidden layer holds, goes.
    const PosizioniCodici posizioni(module, in.selCount);
    // Goes from the end so that closing a gap moves only entries already checked. Dropping entry 3
    // of 5 shifts 4 and 5 down, and the loop goes on with 2.
    for (int32_t i = in.selCount; i >= 1; --i) {
        const int32_t position = posizioni(in.selList[i - 1].codice);
        int32_t verdict = 0;
        bool drop = position == 0;
        if (!drop) {
            const DescrittoreOggetto* d = Descrittore(module, position);
            if (checkKind == kCriterioCheckInserisci) SelectListObject_Insert(in, d->tipo, verdict);
            if (checkKind == kCriterioCheckModifica)
                SelectListObject_Modify(module, position, in, d->tipo, verdict);
            // Only the hidden flag counts here; an object on a layer that is merely locked stays
            // in the list, unlike in a pick.
            drop = verdict != 0 || (FlagsLayer(module, d->layer) & kLayerNascostoSel) != 0;
        }
        if (!drop) continue;
        std::memmove(in.selList + (i - 1), in.selList + i, static_cast<size_t>(in.selCount - i) * kDimVoce);
        Tronca(in, in.selCount - 1);
    }
    EvidenziaAggiunti(document, module, in);
}
