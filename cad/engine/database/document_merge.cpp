#include "cad/engine/database/document_merge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cad/services/document_callbacks.h"
#include "cad/services/engine_services.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/variables.h"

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
RecordModulo* ModuleByCode(RecordDocumento& document, int32_t kind, int32_t code) {
    Box* table = Modules(document, kind);
    if (!table) return nullptr;
    const int32_t pos = BoxElementFind(*table, code);
    return pos == 0 ? nullptr : Element(*table, pos).modulo;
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

// Every object of an added module that places a module is pointed at that module's code in the
// target. False after a fatal report.
bool RelinkObjects(RecordModulo& module, const TabelleCodici& tables) {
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
        IncorporaDocumentoNewCodeGEM(VociModuli(tables, table), tables.tabelle[table].numero, code);
        if (code == before) {
            // Unchanged either because the entry maps the code to itself or because the lookup
            // failed and reported; a failed lookup ends the merge.
            bool found = false;
            for (int32_t e = 0; e < tables.tabelle[table].numero; ++e)
                if (VociModuli(tables, table)[e].vecchioCodice == before) found = true;
            if (!found) {
                ok = false;
                break;
            }
            continue;
        }
        std::memcpy(codeCell, &code, 4);
        SostituisciOggettoBox(module.oggetti, pos, o);
    }
    TerminateOggetto(o);
    return ok;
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
        const std::vector<char16_t> names = ModuleNames(*table);
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = FindUCNomeArray(names.data(), 0, table->count, voci[i].nuovoNome, w);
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
    // A. The links of matched modules no longer count for the source's globals.
    for (int32_t t = 0; t < 4; ++t) {
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            if (voci[i].stato != kStatoAbbinato) continue;
            RecordModulo* m = ModuleByCode(source, kTipiTabelle[t], voci[i].vecchioCodice);
            if (!m) continue;
            for (int32_t p = 1; p <= m->variabili.count; ++p) {
                const VoceVariabile& v = Variable(*m, p);
                if (v.moduloGlobale <= 0) continue;
                RecordModulo* globals = ModuleByCode(source, kModuloVariabili, v.moduloGlobale);
                const int32_t q = globals ? BoxElementFind(globals->variabili, v.codiceGlobale) : 0;
                if (q == 0) {
                    CADFatalError("TransfertGlobalCurrentVar");
                    return;
                }
                NewCodeC(Variable(*globals, q).contatore, -1);
            }
        }
    }
    // B. Matched modules take the code of the target module of their new name.
    for (int32_t t = 0; t < 4; ++t) {
        Box* table = Modules(target, kTipiTabelle[t]);
        if (!table) return;
        const std::vector<char16_t> names = ModuleNames(*table);
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            if (voci[i].stato != kStatoAbbinato) continue;
            const int32_t k = FindUCNomeArray(names.data(), 0, table->count, voci[i].nuovoNome, w);
            if (k == 0) {
                CADFatalError("*");
                return;
            }
            voci[i].nuovoCodice = Element(*table, k).code;
        }
    }
    // C. Modules: matched ones count the source's uses, the others are copied in.
    for (int32_t t = 0; t < 5; ++t) {
        const int32_t kind = kTipiTabelle[t];
        Box* mine = Modules(target, kind);
        Box* theirs = Modules(source, kind);
        if (!mine || !theirs) return;
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            VoceCodiceModulo& v = voci[i];
            const int32_t sp = BoxElementFind(*theirs, v.vecchioCodice);
            if (sp == 0) {
                CADFatalError("IncorporaDocumentoNewCodeGEM");
                return;
            }
            const ElementModulo se = Element(*theirs, sp);
            if (v.stato == kStatoAbbinato) {
                const int32_t tp = BoxElementFind(*mine, v.nuovoCodice);
                if (tp == 0) {
                    CADFatalError("*");
                    return;
                }
                for (int32_t u = 0; u < se.counter; ++u) NewCodeC(Element(*mine, tp).counter, 1);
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
                ElementModulo element{copy, code, se.counter};
                BoxElementIns(*mine, pos, &element, nullptr);
                v.nuovoCodice = code;
            } else {
                CADFatalError("*");
                return;
            }
        }
    }
    // D. Links of the added modules: global variables follow the added variables modules.
    for (int32_t t = 0; t < 5; ++t) {
        VoceCodiceModulo* voci = VociModuli(tables, t);
        for (int32_t i = 0; i < tables.tabelle[t].numero; ++i) {
            if (voci[i].stato != kStatoAggiunto && voci[i].stato != kStatoRinominato) continue;
            RecordModulo* m = ModuleByCode(target, kTipiTabelle[t], voci[i].nuovoCodice);
            if (!m) continue;
            if (!RelinkObjects(*m, tables)) return;
            for (int32_t p = 1; p <= m->variabili.count; ++p) {
                VoceVariabile& v = Variable(*m, p);
                if (v.moduloGlobale > 0) {
                    IncorporaDocumentoNewCodeGEM(VociModuli(tables, kTabModuliVariabili),
                                                 tables.tabelle[kTabModuliVariabili].numero, v.moduloGlobale);
                } else if (v.moduloGlobale == 0) {
                    v.codiceGlobale = 0;
                }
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
