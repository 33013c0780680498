#include "cad/engine/database/use_counters.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/variables.h"
#include "cad/services/engine_services.h"
#include "cad/services/procedure_tree.h"

namespace {

// The order in which the document's modules are walked.
constexpr int32_t kOrdineTipi[kNumTipiModulo] = {kModuloProcedura, kModuloProcesso, kModuloDisegno,
                                                 kModuloBlocco, kModuloVariabili};

Box& Table(RecordDocumento& document, int32_t kind) {
    return document.moduli[IndiceTipoModulo(kind) - 1];
}

ElementModulo& ModuleElementAt(const Box& table, int32_t pos) {
    return *reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos));
}

BoxElementHead& StyleEntryAt(const Box& entries, int32_t pos) {
    return *reinterpret_cast<BoxElementHead*>(BoxElementAt(entries, pos));
}

VoceVariabile& VariableAt(const Box& variables, int32_t pos) {
    return *reinterpret_cast<VoceVariabile*>(BoxElementAt(variables, pos));
}

// How a found counter changes: by NewCodeC's rules (raise, lower) or by plain counting.
enum class Passo { Aumenta, Diminuisci, Conta };

void Change(int32_t& counter, Passo step, const RecordModulo& owner, int32_t notice) {
    if (step == Passo::Conta)
        ++counter;
    else
        CambiaContatore(counter, step == Passo::Aumenta ? 1 : -1, owner, notice);
}

// References 1 to 3 of one expanded object.
void CountObject(RecordDocumento& document, RecordModulo& module, const OggettoEspanso& object, Passo step) {
    intptr_t styles[7];
    StiliOggetto(object, styles, kStiliLeggiValori);
    for (int32_t k = 0; k < kNumTipiStile; ++k) {
        const auto code = static_cast<int32_t>(styles[k + 1]);
        if (code <= 0) continue;
        const Box& entries = module.stili[k].voci;
        const int32_t pos = BoxElementFind(entries, code);
        if (pos == 0) continue;
        int32_t& counter = StyleEntryAt(entries, pos).fourth;
        if (step == Passo::Diminuisci && counter < 1) {
            // A style counter is a plain count: one that a command would take below zero was
            // wrong, and stays at zero once told.
            counter = 0;
            MessageCodeNome(kMsgContatoriStili + k, 3, module.nome, kLenNomeModulo);
            continue;
        }
        counter += step == Passo::Diminuisci ? -1 : 1;
    }
    for (int32_t e = 0; e < object.numParametri && object.parametri; ++e) {
        for (int32_t w = 0; w < 3; ++w) {
            const int32_t code = object.parametri[3 * e + w];
            if (w == 0 ? code == 0 : code <= 0) continue;
            const int32_t pos = BoxElementFind(module.variabili, code);
            if (pos != 0)
                Change(VariableAt(module.variabili, pos).contatore, step, module, kMsgContatoriVariabili);
        }
    }
    int32_t kind = 0;
    int32_t code = 0;
    GetModuloRecordOggetto(object, kind, code);
    if (IndiceTipoModulo(kind) == 0) return;
    const Box& table = Table(document, kind);
    const int32_t pos = BoxElementFind(table, code);
    if (pos == 0) return;
    ElementModulo& placed = ModuleElementAt(table, pos);
    if (placed.modulo) Change(placed.counter, step, *placed.modulo, kMsgContatoreModulo);
}

template <class Visit> void ForEachModule(RecordDocumento& document, Visit visit) {
    for (int32_t kind : kOrdineTipi) {
        const Box& table = Table(document, kind);
        for (int32_t pos = 1; pos <= table.count; ++pos) {
            RecordModulo* module = ModuleElementAt(table, pos).modulo;
            if (module) visit(kind, pos, *module);
        }
    }
}

void Expand(const RecordModulo& module, int32_t pos, OggettoEspanso& object) {
    const auto& d = *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module.oggetti, pos));
    EspandiOggetto(object, BoxElementData(module.oggetti, pos), d);
}

int32_t TieWord(const OggettoEspanso& object, int32_t tie, int32_t word) {
    int32_t v;
    std::memcpy(&v, object.legami + static_cast<int64_t>(tie) * kDimLegame + 4 * word, 4);
    return v;
}

} // namespace

void CambiaContatore(int32_t& counter, int32_t step, const RecordModulo& owner, int32_t notice) {
    if (!NewCodeC(counter, step)) MessageCodeNome(notice, 3, owner.nome, kLenNomeModulo);
}

void AggiornaContatori(RecordDocumento& document, RecordModulo& module, const OggettoEspanso& object,
                       int32_t operation) {
    CountObject(document, module, object,
                operation == kContatoriDiminuisci ? Passo::Diminuisci : Passo::Aumenta);
}

namespace {

// Visits the counters of document in the order CorreggiContatori reports them: per module, its
// own counter (kind 0), those of its style tables (kind 1 + style kind), those of its variables
// (kind 1 + kNumTipiStile). Modules missing from their element are passed over.
template <class Visit> void ForEachCounter(RecordDocumento& document, Visit visit) {
    for (int32_t kind : kOrdineTipi) {
        const Box& table = Table(document, kind);
        for (int32_t pos = 1; pos <= table.count; ++pos) {
            ElementModulo& element = ModuleElementAt(table, pos);
            RecordModulo* module = element.modulo;
            if (!module) continue;
            visit(*module, 0, element.counter);
            for (int32_t k = 0; k < kNumTipiStile; ++k) {
                const Box& entries = module->stili[k].voci;
                for (int32_t e = 1; e <= entries.count; ++e)
                    visit(*module, 1 + k, StyleEntryAt(entries, e).fourth);
            }
            for (int32_t v = 1; v <= module->variabili.count; ++v)
                visit(*module, 1 + kNumTipiStile, VariableAt(module->variabili, v).contatore);
        }
    }
}

void AzzeraContatori(RecordDocumento& document) {
    ForEachModule(document, [&](int32_t kind, int32_t pos, RecordModulo& module) {
        ModuleElementAt(Table(document, kind), pos).counter = 0;
        for (StiliModulo& table : module.stili)
            for (int32_t e = 1; e <= table.voci.count; ++e)
                StyleEntryAt(table.voci, e).fourth = 0;
        for (int32_t v = 1; v <= module.variabili.count; ++v)
            VariableAt(module.variabili, v).contatore = 0;
    });
}

// The global variable a module variable's link names: its entry in the variables module, nullptr
// when the link names a variables module or a variable the document does not hold.
VoceVariabile* GlobaleCollegata(RecordDocumento& document, const VoceVariabile& entry) {
    const Box& globals = Table(document, kModuloVariabili);
    const int32_t at = entry.moduloGlobale > 0 ? BoxElementFind(globals, entry.moduloGlobale) : 0;
    const RecordModulo* owner = at ? ModuleElementAt(globals, at).modulo : nullptr;
    if (!owner || entry.codiceGlobale <= 0) return nullptr;
    const int32_t g = BoxElementFind(owner->variabili, entry.codiceGlobale);
    return g != 0 ? &VariableAt(owner->variabili, g) : nullptr;
}

// Whether a variable and the global it names can give each other their values, as taking the
// globals' values does: the same type, one whose values are copied, a text with room for a
// character.
bool ValoriScambiabili(const VoceVariabile& entry, const VoceVariabile& global) {
    const auto copied = [](uint8_t type) {
        return type == kVariabileIntera || type == kVariabileLogica || type == kVariabileReale ||
               type == kVariabileTesto;
    };
    if (entry.tipo != global.tipo || !copied(entry.tipo)) return false;
    return entry.tipo != kVariabileTesto || (entry.lunghezzaTesto >= 1 && global.lunghezzaTesto >= 1);
}

// The counts a module's variables add besides its objects: the procedure tree's uses of them and
// the global variables they stand for. With `leaveOut`, a link to a global the document does not
// hold (or one it cannot take values from) is left out, the variable then standing alone, and the
// links left out are returned.
int32_t ContaVariabili(RecordDocumento& document, int32_t kind, RecordModulo& module, bool leaveOut = false) {
    if (kind == kModuloProcesso || kind == kModuloProcedura)
        ProcessoCountVarUses(module, module.variabili.elements, module.variabili.count);
    int32_t leftOut = 0;
    for (int32_t v = 1; v <= module.variabili.count; ++v) {
        VoceVariabile& entry = VariableAt(module.variabili, v);
        if (entry.moduloGlobale == 0) continue;
        VoceVariabile* global = GlobaleCollegata(document, entry);
        if (global && (!leaveOut || ValoriScambiabili(entry, *global))) {
            ++global->contatore;
        } else if (leaveOut) {
            entry.moduloGlobale = 0;
            entry.codiceGlobale = 0;
            ++leftOut;
        }
    }
    return leftOut;
}

std::vector<int32_t> ContatoriAttuali(RecordDocumento& document) {
    std::vector<int32_t> counters;
    ForEachCounter(document, [&](RecordModulo&, int32_t, int32_t& counter) { counters.push_back(counter); });
    return counters;
}

// Reports every table whose counters differ from `stored` (the counters before a recount) once,
// in the order CorreggiContatori reports them.
void SegnalaContatori(RecordDocumento& document, const std::vector<int32_t>& stored) {
    size_t at = 0;
    const RecordModulo* told = nullptr;
    int32_t toldKind = -1;
    ForEachCounter(document, [&](RecordModulo& module, int32_t kind, int32_t& counter) {
        const int32_t before = at < stored.size() ? stored[at] : counter;
        ++at;
        if (before == counter || (told == &module && toldKind == kind && kind != 0)) return;
        told = &module;
        toldKind = kind;
        if (kind == 0)
            MessageCodeNome(kMsgContatoreModulo, 3, module.nome, kLenNomeModulo);
        else if (kind <= kNumTipiStile)
            MessageCodeNome(kMsgContatoriStili + kind - 1, 3, module.nome, kLenNomeModulo);
        else
            MessageCodeNome(kMsgContatoriVariabili, 3, module.nome, kLenNomeModulo);
    });
}

// The positions of a module's objects by code, sorted once, the first time a tie is followed: a
// tie is found without walking the module. Of objects sharing a code the first is found, as
// BoxElementFind finds it.
class PosizioniCodici {
  public:
    explicit PosizioniCodici(const Box& objects) : objects_(objects) {}
    int32_t Find(int32_t code) {
        if (sorted_.empty() && objects_.count > 0) {
            sorted_.reserve(static_cast<size_t>(objects_.count));
            for (int32_t pos = 1; pos <= objects_.count; ++pos)
                sorted_.emplace_back(ReadCode(pos), pos);
            std::sort(sorted_.begin(), sorted_.end());
        }
        const auto at =
            std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<int32_t, int32_t>(code, 0));
        return at != sorted_.end() && at->first == code ? at->second : 0;
    }

  private:
    int32_t ReadCode(int32_t pos) const {
        int32_t code;
        std::memcpy(&code, BoxElementAt(objects_, pos) + 8, 4);
        return code;
    }
    const Box& objects_;
    std::vector<std::pair<int32_t, int32_t>> sorted_;
};

// Whether every tie of object names an object of the module that ties back to it exactly once.
bool LegamiCoerenti(const RecordModulo& module, const OggettoEspanso& object, PosizioniCodici& positions,
                    OggettoEspanso& tied) {
    for (int32_t t = 0; t < object.numLegami; ++t) {
        const int32_t at = positions.Find(TieWord(object, t, 2));
        if (at == 0) return false;
        Expand(module, at, tied);
        int32_t back = 0;
        for (int32_t u = 0; u < tied.numLegami; ++u)
            if (TieWord(tied, u, 2) == object.codice) ++back;
        if (back != 1) return false;
    }
    return true;
}

// 0 for sound ties, else 1 after the broken-ties message.
int32_t SegnalaLegami(bool consistent) {
    if (consistent) return 0;
    int32_t answer = 0;
    MessageCode(kMsgTieAvariati, answer);
    return 1;
}

const DescrittoreOggetto& DescriptorAt(const Box& objects, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(objects, pos));
}

// Takes the objects at `positions` (ascending) out of the module, and the ties that name them out
// of the objects it keeps, as deleting them would: no tie is left naming an object that is gone.
void TogliOggetti(RecordModulo& module, const std::vector<int32_t>& positions, OggettoEspanso& object) {
    std::vector<int32_t> codes;
    codes.reserve(positions.size());
    for (const int32_t pos : positions)
        codes.push_back(DescriptorAt(module.oggetti, pos).codice);
    std::sort(codes.begin(), codes.end());
    for (auto at = positions.rbegin(); at != positions.rend(); ++at)
        BoxElementDel(module.oggetti, *at);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        if (DescriptorAt(module.oggetti, pos).numLegami == 0) continue;
        Expand(module, pos, object);
        int32_t kept = 0;
        for (int32_t t = 0; t < object.numLegami; ++t) {
            if (std::binary_search(codes.begin(), codes.end(), TieWord(object, t, 2))) continue;
            if (kept != t)
                std::memmove(object.legami + static_cast<int64_t>(kept) * kDimLegame,
                             object.legami + static_cast<int64_t>(t) * kDimLegame, kDimLegame);
            ++kept;
        }
        if (kept == object.numLegami) continue;
        object.numLegami = kept;
        SostituisciOggettoBox(module.oggetti, pos, object);
    }
}

} // namespace

void RicontaContatori(RecordDocumento& document) {
    AzzeraContatori(document);
    ForEachModule(document, [&](int32_t kind, int32_t, RecordModulo& module) {
        OggettoEspanso object{};
        CreateOggetto(object);
        for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
            Expand(module, pos, object);
            CountObject(document, module, object, Passo::Conta);
        }
        TerminateOggetto(object);
        ContaVariabili(document, kind, module);
    });
}

void CorreggiContatori(RecordDocumento& document, RecordDocumento& copy) {
    for (int32_t kind : kOrdineTipi) {
        const Box& table = Table(document, kind);
        const Box& other = Table(copy, kind);
        for (int32_t pos = 1; pos <= table.count && pos <= other.count; ++pos) {
            ElementModulo& element = ModuleElementAt(table, pos);
            const ElementModulo& recount = ModuleElementAt(other, pos);
            RecordModulo* module = element.modulo;
            const RecordModulo* counted = recount.modulo;
            if (!module || !counted) continue;
            if (element.counter != recount.counter) {
                MessageCodeNome(kMsgContatoreModulo, 3, module->nome, kLenNomeModulo);
                element.counter = recount.counter;
            }
            for (int32_t k = 0; k < kNumTipiStile; ++k) {
                const Box& entries = module->stili[k].voci;
                const Box& recounted = counted->stili[k].voci;
                bool told = false;
                for (int32_t e = 1; e <= entries.count && e <= recounted.count; ++e) {
                    int32_t& c = StyleEntryAt(entries, e).fourth;
                    const int32_t right = StyleEntryAt(recounted, e).fourth;
                    if (c == right) continue;
                    if (!told) MessageCodeNome(kMsgContatoriStili + k, 3, module->nome, kLenNomeModulo);
                    told = true;
                    c = right;
                }
            }
            bool told = false;
            for (int32_t v = 1; v <= module->variabili.count && v <= counted->variabili.count; ++v) {
                int32_t& c = VariableAt(module->variabili, v).contatore;
                const int32_t right = VariableAt(counted->variabili, v).contatore;
                if (c == right) continue;
                if (!told) MessageCodeNome(kMsgContatoriVariabili, 3, module->nome, kLenNomeModulo);
                told = true;
                c = right;
            }
        }
    }
}

void ControllaContatori(RecordDocumento& document) {
    // The counters as stored are kept aside, the document is recounted in place, and every table
    // whose counters were wrong is reported once, in the order CorreggiContatori reports them:
    // what a recount of a copy would give, without copying the objects of a large document.
    const std::vector<int32_t> stored = ContatoriAttuali(document);
    RicontaContatori(document);
    SegnalaContatori(document, stored);
}

void ControllaTie(RecordDocumento& document, int32_t& status) {
    OggettoEspanso object{};
    OggettoEspanso tied{};
    CreateOggetto(object);
    CreateOggetto(tied);
    bool consistent = true;
    for (int32_t kind : kOrdineTipi) {
        if (kind == kModuloVariabili || !consistent) continue;
        const Box& table = Table(document, kind);
        for (int32_t m = 1; m <= table.count && consistent; ++m) {
            const RecordModulo* module = ModuleElementAt(table, m).modulo;
            if (!module) continue;
            PosizioniCodici positions(module->oggetti);
            for (int32_t pos = 1; pos <= module->oggetti.count && consistent; ++pos) {
                Expand(*module, pos, object);
                consistent = LegamiCoerenti(*module, object, positions, tied);
            }
        }
    }
    TerminateOggetto(object);
    TerminateOggetto(tied);
    status = SegnalaLegami(consistent);
}

void ControlliLettura::Esegui(RecordDocumento& document, Accetta accept) {
    stored_ = ContatoriAttuali(document);
    AzzeraContatori(document);
    legamiCoerenti_ = true;
    tralasciati_.clear();
    OggettoEspanso object{};
    OggettoEspanso tied{};
    CreateOggetto(object);
    CreateOggetto(tied);
    ForEachModule(document, [&](int32_t kind, int32_t, RecordModulo& module) {
        std::vector<int32_t> refused;
        for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
            Expand(module, pos, object);
            if (!accept(document, module, object)) {
                refused.push_back(pos);
                continue;
            }
            CountObject(document, module, object, Passo::Conta);
        }
        if (!refused.empty()) TogliOggetti(module, refused, object);
        // The ties are checked once the module holds only what it keeps: a tie to an object left
        // out is gone by then, one that was broken on file still refuses the document.
        if (legamiCoerenti_ && kind != kModuloVariabili) {
            PosizioniCodici positions(module.oggetti);
            for (int32_t pos = 1; pos <= module.oggetti.count && legamiCoerenti_; ++pos) {
                if (DescriptorAt(module.oggetti, pos).numLegami == 0) continue;
                Expand(module, pos, object);
                legamiCoerenti_ = LegamiCoerenti(module, object, positions, tied);
            }
        }
        // Merging, copying and taking the globals' values follow every variable's link: one to
        // nothing is left out here rather than met there.
        const int32_t links = ContaVariabili(document, kind, module, true);
        if (!refused.empty() || links > 0)
            tralasciati_.push_back({kind, module.codice, static_cast<int32_t>(refused.size()), links});
    });
    TerminateOggetto(object);
    TerminateOggetto(tied);
}

int32_t ControlliLettura::Segnala(RecordDocumento& document) {
    if (tralasciati_.empty()) SegnalaContatori(document, stored_);
    return SegnalaLegami(legamiCoerenti_);
}
