#include "cad/engine/database/document_merge.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/variables.h"
#include "cad/services/document_callbacks.h"
#include "cad/services/engine_services.h"

namespace {

// Module kinds in the order of tables 0-4.
constexpr int32_t kTipiTabelle[5] = {kModuloProcedura, kModuloProcesso, kModuloDisegno, kModuloBlocco,
                                     kModuloVariabili};
constexpr int32_t w = kLenNomeModuloCodici;

// Words 2 and 3 of the document head: kind and code of the root module.
constexpr int32_t kParolaTipoRadice = 1;
constexpr int32_t kParolaCodiceRadice = 2;

Box* Modules(RecordDocumento& document, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    return table;
}
ElementModulo& Element(const Box& table, int32_t pos) {
    return *reinterpret_cast<ElementModulo*>(BoxElement(table, pos, sizeof(ElementModulo)));
}
VoceVariabile& Variable(const RecordModulo& module, int32_t pos) {
    return *reinterpret_cast<VoceVariabile*>(BoxElement(module.variabili, pos, sizeof(VoceVariabile)));
}

// The names of the target's modules of a kind in 128-unit slots (at most 127 units and a NUL).
std::vector<char16_t> ModuleNames(const Box& table) {
    std::vector<char16_t> names(static_cast<size_t>(std::max(table.count, 1)) * w, u'\0');
    for (int32_t i = 1; i <= table.count; ++i) {
        const RecordModulo* m = Element(table, i).modulo;
        if (!m) continue;
        const int32_t n = LenUCString(m->nome, kLenNomeModulo);
        std::memcpy(names.data() + (i - 1) * w, m->nome, static_cast<size_t>(std::min(n, w - 1)) * 2);
    }
    return names;
}

// The position of each code in a table (the first element of the code, as BoxElementFind gives
// it), so that a merge of n modules looks codes up n times without scanning the table each time.
class CodePositions {
  public:
    explicit CodePositions(const Box& table) {
        positions_.reserve(static_cast<size_t>(std::max(table.count, 0)));
        for (int32_t i = 1; i <= table.count; ++i)
            positions_.emplace(Element(table, i).code, i);
    }
    // 0 when the table has no element of the code.
    int32_t Find(int32_t code) const {
        const auto found = positions_.find(code);
        return found == positions_.end() ? 0 : found->second;
    }

  private:
    std::unordered_map<int32_t, int32_t> positions_;
};

// The position of each module name of a table (folded, the first module of the name, as
// FindUCNomeArray over ModuleNames finds it).
std::unordered_map<std::u16string, int32_t> NamePositions(const Box& table) {
    const std::vector<char16_t> names = ModuleNames(table);
    std::unordered_map<std::u16string, int32_t> positions;
    positions.reserve(static_cast<size_t>(std::max(table.count, 0)));
    for (int32_t i = 1; i <= table.count; ++i)
        positions.emplace(FoldUCNome(names.data() + static_cast<size_t>(i - 1) * w, w), i);
    return positions;
}
int32_t FindName(const std::unordered_map<std::u16string, int32_t>& positions, const char16_t* name) {
    const auto found = positions.find(FoldUCNome(name, w));
    return found == positions.end() ? 0 : found->second;
}

// The new code of each old code of a module table (the first entry of the code, as
// IncorporaDocumentoNewCodeGEM takes it).
using NewCodes = std::unordered_map<int32_t, int32_t>;
NewCodes NewCodesOf(const TabelleCodici& tables, int32_t table) {
    NewCodes codes;
    const VoceCodiceModulo* voci = VociModuli(tables, table);
    codes.reserve(static_cast<size_t>(std::max(tables.tabelle[table].numero, 0)));
    for (int32_t i = 0; voci && i < tables.tabelle[table].numero; ++i)
        codes.emplace(voci[i].vecchioCodice, voci[i].nuovoCodice);
    return codes;
}
// Translates code; a code the table lacks is the fatal error "IncorporaDocumentoNewCodeGEM" and
// stays as it was (false).
bool NewCode(const NewCodes& codes, int32_t& code) {
    const auto found = codes.find(code);
    if (found == codes.end()) {
        CADFatalError("IncorporaDocumentoNewCodeGEM");
        return false;
    }
    code = found->second;
    return true;
}

// Every object of an added module that places a module is pointed at that module's code in the
// target. False after a fatal report.
bool RelinkObjects(RecordModulo& module, const NewCodes (&codes)[5]) {
    OggettoEspanso o;
    CreateOggetto(o);
    bool ok = true;
    for (int32_t pos = 1; pos <= module.oggetti.count && ok; ++pos) {
        DescrittoreOggetto d;
        std::memcpy(&d, BoxElementAt(module.oggetti, pos), sizeof d);
        if (d.tipo != kTipoModulo && d.tipo != kTipoRiempimento) continue;
        EspandiOggettoBox(module.oggetti, pos, o);
        uint8_t* kindCell = nullptr;
        uint8_t* codeCell = nullptr;
        if (!CelleModuloOggetto(o, kindCell, codeCell)) continue;
        int32_t kind = 0, code = 0;
        std::memcpy(&kind, kindCell, 4);
        std::memcpy(&code, codeCell, 4);
        const int32_t table = IndiceTabellaModuli(kind);
        if (table < kTabModuliProcedura || table > kTabModuliBlocco) {
            CADFatalError("IncorporaDocumento_NewLinkMD");
            ok = false;
            break;
        }
        const int32_t before = code;
        // A failed lookup ends the merge.
        if (!NewCode(codes[table], code)) {
            ok = false;
            break;
        }
        if (code == before) continue;
        std::memcpy(codeCell, &code, 4);
        SostituisciOggettoBox(module.oggetti, pos, o);
    }
    TerminateOggetto(o);
    return ok;
}

// The placements a module's objects make (instances and module fills), added per module table to
// the counts by code, as the codes stand in the module's own document.
using Placements = std::unordered_map<int32_t, int32_t>;
void CountPlacements(const RecordModulo& module, Placements (&placed)[5]) {
    OggettoEspanso o;
    CreateOggetto(o);
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        DescrittoreOggetto d;
        std::memcpy(&d, BoxElementAt(module.oggetti, pos), sizeof d);
        if (d.tipo != kTipoModulo && d.tipo != kTipoRiempimento) continue;
        EspandiOggettoBox(module.oggetti, pos, o);
        int32_t kind = 0, code = 0;
        GetModuloRecordOggetto(o, kind, code);
        const int32_t table = IndiceTabellaModuli(kind);
        if (table >= kTabModuliProcedura && table <= kTabModuliBlocco) ++placed[table][code];
    }
    TerminateOggetto(o);
}

bool Travels(const VoceCodiceModulo& v) {
    return v.stato == kStatoAggiunto || v.stato == kStatoRinominato;
}

} // namespace

void CreaTabelleModuli(RecordDocumento& source, TabelleCodici& tables) {
    const int32_t rootKind = source.testa[kParolaTipoRadice];
    const int32_t rootCode = source.testa[kParolaCodiceRadice];
    for (int32_t t = 0; t < 5; ++t) {
        const int32_t kind = kTipiTabelle[t];
        Box* table = Modules(source, kind);
        if (!table) return;
        NuovaTabellaCodici(tables, t, table->count);
        VoceCodiceModulo* voci = VociModuli(tables, t);
        int32_t n = 0;
        for (int32_t i = 1; i <= table->count; ++i) {
            const ElementModulo& e = Element(*table, i);
            if (rootKind != 0 && kind == rootKind && e.code == rootCode) {
                if (kind == kModuloVariabili) {
                    CADFatalError("*");
                    return;
                }
                continue;
            }
            VoceCodiceModulo& v = voci[n++];
            v.stato = kStatoAggiunto;
            v.vecchioCodice = e.code;
            v.nuovoCodice = 0;
            std::memcpy(v.vecchioNome, e.modulo->nome, sizeof v.vecchioNome);
            std::memcpy(v.nuovoNome, e.modulo->nome, sizeof v.nuovoNome);
        }
        tables.tabelle[t].numero = n;
    }
}

void AbbinaModuliPerNome(RecordDocumento& target, TabelleCodici& tables) {
    for (int32_t t = 0; t < 4; ++t) {
        const int32_t n = tables.tabelle[t].numero;
        if (n == 0) continue;
        Box* table = Modules(target, kTipiTabelle[t]);
        if (!table) return;
        const auto names = NamePositions(*table);
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = FindName(names, voci[i].nuovoNome);
            if (k == 0) continue;
            voci[i].stato = kStatoAbbinato;
            voci[i].nuovoCodice = Element(*table, k).code;
            std::memcpy(voci[i].nuovoNome, Element(*table, k).modulo->nome, sizeof voci[i].nuovoNome);
        }
    }
}

void RinominaModuliIncorporati(RecordDocumento& target, TabelleCodici& tables) {
    for (int32_t t = 0; t < 5; ++t) {
        const int32_t n = tables.tabelle[t].numero;
        if (n == 0) continue;
        Box* table = Modules(target, kTipiTabelle[t]);
        if (!table) return;
        const std::vector<char16_t> names = ModuleNames(*table);
        VoceCodiceModulo* voci = VociModuli(tables, t);
        std::vector<int32_t> which;
        for (int32_t i = 0; i < n; ++i)
            if (voci[i].stato != kStatoAbbinato) which.push_back(i);
        if (which.empty()) continue;
        const int32_t countB = static_cast<int32_t>(which.size());
        std::vector<char16_t> list(static_cast<size_t>(countB) * w, u'\0');
        std::vector<int32_t> changed(static_cast<size_t>(countB), 0);
        for (int32_t j = 0; j < countB; ++j) {
            std::memcpy(list.data() + j * w, voci[which[static_cast<size_t>(j)]].nuovoNome, w * 2);
            list[static_cast<size_t>(j * w + w - 1)] = u'\0';
        }
        UniqueUCNomiLista(names.data(), list.data(), changed.data(), table->count, countB, w);
        for (int32_t j = 0; j < countB; ++j) {
            if (!changed[static_cast<size_t>(j)]) continue;
            VoceCodiceModulo& v = voci[which[static_cast<size_t>(j)]];
            v.stato = kStatoRinominato;
            std::memcpy(v.nuovoNome, list.data() + j * w, w * 2);
        }
    }
}

void IncorporaDocumento(RecordDocumento& target, RecordDocumento& source, TabelleCodici& tables,
                        bool takeObjects) {
    // The source's tables keep their elements in place throughout: their codes are looked up
    // through maps made once.
    std::vector<CodePositions> theirs;
    for (int32_t t = 0; t < 5; ++t) {
        Box* table = Modules(source, kTipiTabelle[t]);
        if (!table) return;
        theirs.emplace_back(*table);
    }
    const auto sourceModule = [&](int32_t t, int32_t code) -> RecordModulo* {
        const int32_t pos = theirs[static_cast<size_t>(t)].Find(code);
        return pos == 0 ? nullptr : Element(*Modules(source, kTipiTabelle[t]), pos).modulo;
    };
    // A. What the merge places: the objects of the modules that are copied in and those of the
    // source's root module, which the caller puts into a module of the target. A module matched by
    // name keeps its own objects, so what the source's copy of it places is not placed again.
    Placements placed[5];
    {
        const int32_t rootKind = source.testa[kParolaTipoRadice];
        const int32_t rootTable = rootKind != 0 ? IndiceTabellaModuli(rootKind) : -1;
        if (rootTable >= kTabModuliProcedura && rootTable <= kTabModuliBlocco) {
            if (RecordModulo* root = sourceModule(rootTable, source.testa[kParolaCodiceRadice]))
                CountPlacements(*root, placed);
        }
        for (int32_t t = 0; t < 5; ++t) {
            const VoceCodiceModulo* voci = VociModuli(tables, t);
            for (int32_t i = 0; i < tables.tabelle[t].numero; ++i)
                if (Travels(voci[i]))
                    if (RecordModulo* m = sourceModule(t, voci[i].vecchioCodice)) CountPlacements(*m, placed);
        }
    }
    const auto placedCount = [&](int32_t t, int32_t code) {
        const auto found = placed[t].find(code);
        return found == placed[t].end() ? 0 : found->second;
    };
    // B. Matched modules take the code of the target module of their new name.
    for (int32_t t = 0; t < 4; ++t) {
        Box* table = Modules(target, kTipiTabelle[t]);
        if (!table) return;
        VoceCodiceModulo* voci = VociModuli(tables, t);
        const bool matched = std::any_of(voci, voci + tables.tabelle[t].numero,
                                         [](const VoceCodiceModulo& v) { return v.stato == kStatoAbbinato; });
        if (!matched) continue;
        const auto names = NamePositions(*table);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            if (voci[i].stato != kStatoAbbinato) continue;
            const int32_t k = FindName(names, voci[i].nuovoNome);
            if (k == 0) {
                CADFatalError("*");
                return;
            }
            voci[i].nuovoCodice = Element(*table, k).code;
        }
    }
    // C. Modules: matched ones count what the merge places of them, the others are copied in,
    // counting as much. The modules added land at the end of the target's table, so the positions
    // of the target's own modules (those matched ones are counted on) stay as they were found.
    std::vector<RecordModulo*> added[5];
    for (int32_t t = 0; t < 5; ++t) {
        const int32_t kind = kTipiTabelle[t];
        Box* mine = Modules(target, kind);
        Box* from = Modules(source, kind);
        if (!mine || !from) return;
        VoceCodiceModulo* voci = VociModuli(tables, t);
        added[t].assign(static_cast<size_t>(std::max(tables.tabelle[t].numero, 0)), nullptr);
        const bool matched = std::any_of(voci, voci + tables.tabelle[t].numero,
                                         [](const VoceCodiceModulo& v) { return v.stato == kStatoAbbinato; });
        const CodePositions own = matched ? CodePositions(*mine) : CodePositions(Box{});
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            VoceCodiceModulo& v = voci[i];
            const int32_t sp = theirs[static_cast<size_t>(t)].Find(v.vecchioCodice);
            if (sp == 0 || !Element(*from, sp).modulo) {
                CADFatalError("IncorporaDocumentoNewCodeGEM");
                return;
            }
            const ElementModulo se = Element(*from, sp);
            if (v.stato == kStatoAbbinato) {
                const int32_t tp = own.Find(v.nuovoCodice);
                if (tp == 0) {
                    CADFatalError("*");
                    return;
                }
                for (int32_t u = placedCount(t, v.vecchioCodice); u > 0; --u)
                    NewCodeC(Element(*mine, tp).counter, 1);
            } else if (v.stato == kStatoAggiunto || v.stato == kStatoRinominato) {
                int32_t code = 0, pos = 0;
                NewCodeBox(*mine, code, pos);
                RecordModulo* copy = nullptr;
                Allocate(copy, static_cast<int32_t>(sizeof(RecordModulo)));
                if (!copy) return;
                CreateModulo(*copy, kind);
                // Modules without a procedure tree keep nothing that refers to their objects by
                // position: their objects can be handed over rather than copied.
                const bool take = takeObjects && (kind == kModuloDisegno || kind == kModuloBlocco);
                Box taken{};
                if (take) {
                    CreateBox(taken, kBoxOggetti);
                    PassaBox(taken, se.modulo->oggetti);
                }
                CopyModulo(*copy, *se.modulo);
                if (take) {
                    PassaBox(copy->oggetti, taken);
                    TerminateBox(taken);
                }
                copy->tipo = kind;
                copy->codice = code;
                if (v.stato == kStatoRinominato) std::memcpy(copy->nome, v.nuovoNome, sizeof copy->nome);
                ElementModulo element{copy, code, placedCount(t, v.vecchioCodice)};
                BoxElementIns(*mine, pos, &element, nullptr);
                v.nuovoCodice = code;
                added[t][static_cast<size_t>(i)] = copy;
                if (takeObjects) {
                    // A source that is freed after the merge gives each module up once it is
                    // copied: the two documents never hold every module at once.
                    ElementModulo& given = Element(*from, sp);
                    TerminateModulo(*given.modulo);
                    Deallocate(given.modulo);
                }
            } else {
                CADFatalError("*");
                return;
            }
        }
    }
    // D. Links of the added modules: global variables follow the added variables modules.
    NewCodes codes[5];
    for (int32_t t = 0; t < 5; ++t)
        codes[t] = NewCodesOf(tables, t);
    for (int32_t t = 0; t < 5; ++t) {
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            if (voci[i].stato != kStatoAggiunto && voci[i].stato != kStatoRinominato) continue;
            RecordModulo* m = added[t][static_cast<size_t>(i)];
            if (!m) continue;
            if (!RelinkObjects(*m, codes)) return;
            for (int32_t p = 1; p <= m->variabili.count; ++p) {
                VoceVariabile& v = Variable(*m, p);
                const auto global = v.moduloGlobale > 0 ? codes[kTabModuliVariabili].find(v.moduloGlobale)
                                                        : codes[kTabModuliVariabili].end();
                if (global != codes[kTabModuliVariabili].end()) {
                    v.moduloGlobale = global->second;
                } else {
                    // A link to a variables module the source does not hold is left out: the
                    // variable comes in standing alone.
                    v.moduloGlobale = 0;
                    v.codiceGlobale = 0;
                }
            }
        }
    }
    // E. The global variables copied in count the links that came with them: those of the modules
    // copied in. The source's other modules link to its globals from modules the target keeps its
    // own of (matched) or that the caller takes no variables from (the root).
    Box* globals = Modules(target, kModuloVariabili);
    if (!globals) return;
    for (RecordModulo* m : added[kTabModuliVariabili])
        for (int32_t p = 1; m && p <= m->variabili.count; ++p)
            Variable(*m, p).contatore = 0;
    for (int32_t t = 0; t < 5; ++t) {
        for (RecordModulo* m : added[t]) {
            for (int32_t p = 1; m && p <= m->variabili.count; ++p) {
                const VoceVariabile& v = Variable(*m, p);
                if (v.moduloGlobale <= 0) continue;
                const int32_t at = BoxElementFind(*globals, v.moduloGlobale);
                RecordModulo* owner = at != 0 ? Element(*globals, at).modulo : nullptr;
                // Links from modules copied in only name globals copied in with them.
                if (!owner || std::find(added[kTabModuliVariabili].begin(), added[kTabModuliVariabili].end(),
                                        owner) == added[kTabModuliVariabili].end())
                    continue;
                const int32_t q = BoxElementFind(owner->variabili, v.codiceGlobale);
                if (q != 0) ++Variable(*owner, q).contatore;
            }
        }
    }
}

void ImportaDocumento(RecordDocumento& document, int32_t kind) {
    RecordDocumento* imported = nullptr;
    Allocate(imported, static_cast<int32_t>(sizeof(RecordDocumento)));
    if (!imported) return;
    CreateDocumento(*imported);
    int32_t failed = 1;
    ImportDocFile(*imported, kind, failed);
    if (failed == 0) {
        // No matching by name: an import adds every module, renamed where its name is taken.
        TabelleCodici tables;
        CreateTabelleCodici(tables);
        CreaTabelleModuli(*imported, tables);
        RinominaModuliIncorporati(document, tables);
        IncorporaDocumento(document, *imported, tables);
        TerminateTabelleCodici(tables);
    }
    TerminateDocumento(*imported);
    Deallocate(imported);
}
