// Import of an exchange file: the four passes into a temporary document, the checks of what was
// read, and the merge into the open document.
#include "cad/engine/exchange/gif_import.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/number_text.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_file_blocks.h"
#include "cad/engine/exchange/gif_rows.h"
#include "cad/engine/exchange/gif_styles.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/engine_services.h"
#include "cad/services/module_read_check.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kBoxAvviso = 1;
constexpr int32_t kBoxErrore = 2;

const LettoreBloccoGIF* LettoreDi(const ContestoGIF& c, int32_t n) {
    // The row as RigaUgualeGIF compares it, trailing blanks dropped, taken once for the table.
    std::string_view word(c.Riga(), static_cast<size_t>(std::max(n, 0)));
    while (!word.empty() && word.back() == ' ')
        word.remove_suffix(1);
    int32_t count = 0;
    const LettoreBloccoGIF* table = LettoriOggettiGIF(count);
    for (int32_t i = 0; i < count; ++i)
        if (word == table[i].parola) return &table[i];
    return nullptr;
}

// The module of the entry with number hm, or nullptr when the number names no module.
RecordModulo* ModuloDi(ContestoGIF& c, RecordDocumento& document, int32_t hm, const VoceMappaGIF*& entry) {
    entry = ModuloMappaGIF(c, hm);
    return entry ? ModuloGIF(c, document, *entry) : nullptr;
}

// Checks and stores one object read in pass 3 or 4; the code of the first failure.
int32_t StoreObject(ContestoGIF& c, RecordDocumento& document, OggettoEspanso& object, int32_t pass,
                    const LettoreBloccoGIF& reader) {
    if (object.tipo == 0) return 0;
    if (object.layer < kLayerMin || object.layer > kLayerMax) return kGIFLayerOltre;
    const VoceMappaGIF* entry = nullptr;
    RecordModulo* module = ModuloDi(c, document, c.HM, entry);
    if (!module) return kGIFLayerNonDefinito;
    if (object.layer != 0 && module->layer[IndiceLayer(object.layer)].flags == 0) return kGIFLayerNonDefinito;
    intptr_t places[7] = {};
    StiliOggetto(object, places, kStiliLeggiIndirizzi);
    for (int32_t slot = 0; slot < kSlotStiliGIF; ++slot) {
        auto* cell = reinterpret_cast<int32_t*>(places[slot + 1]);
        if (!cell) continue;
        const int32_t number = c.stile[slot];
        const int32_t inlined = c.inlinea[slot];
        if ((slot == 0 || slot == 4) && *cell == -1) continue;
        if (number == 0) {
            if (inlined == 0) return kGIFStileAssente;
            continue;
        }
        if (inlined == 1) return kGIFStileDoppio;
        if (number < 0) continue;
        const VoceMappaGIF* style = StileMappaGIF(c, number);
        if (!style) return kGIFStileNonDefinito;
        *cell = style->valore2;
    }
    if (pass == 4 && c.HO == 0) return 0;
    const int32_t kind = entry->chiave1;
    const int32_t code = entry->chiave2;
    // The temporary document is merged and freed, never undone: its modules record no steps.
    const auto store = [&](int32_t position, int32_t access) {
        void* undo = module->undo;
        module->undo = nullptr;
        const bool stored = AccessMDOgg(document, *module, object, position, access, 0, 0);
        module->undo = undo;
        return stored;
    };
    if (pass == 3) {
        // The map entry of a numbered object goes in at the next position, as ImportaGIF_MOD_Table
        // would put it once the object is stored; its index learns it while the duplicate is
        // looked for, in the same probe.
        const ChiaveMappaGIF key{kind, code, -c.HO};
        const auto position = static_cast<int32_t>(c.mappa.size()) + 1;
        if (c.HO != 0 && c.indiceChiavi.TrovaOEntra(key, position) != 0) return kGIFDuplicato;
        // An object no document may hold (a value past the range of a number) is a wrong block.
        if (!store(module->oggetti.count + 1, kAccessoInserisci)) return kGIFParagrafoErrato;
        if (c.HO != 0) c.mappa.push_back({kind, code, object.tipo, object.codice, -c.HO, 0});
        return 0;
    }
    const int32_t at = ImportaGIF_Index(c, kind, code, -c.HO, kIndiceOggetto);
    if (at == 0) return kGIFDaSostituire;
    object.codice = c.mappa[static_cast<size_t>(at - 1)].valore2;
    const int32_t position = BoxElementFind(module->oggetti, object.codice);
    if (position == 0) return kGIFDaSostituire;
    (void)reader;
    return store(position, kAccessoSostituisci) ? 0 : kGIFParagrafoErrato;
}

// One block of pass 3 or 4 read by an object reader.
int32_t ReadObject(ContestoGIF& c, RecordDocumento& document, int32_t pass, const LettoreBloccoGIF& reader) {
    OggettoEspanso object{};
    CreateOggetto(object);
    int32_t code = 1;
    c.secondaLettura = pass == 4 ? 1 : 0;
    reader.lettore(c, document, object, code);
    c.secondaLettura = 0;
    if (code == 0 && pass == 3 && object.numLegami != 0) {
        if (reader.riempimento) object.numLegami = 0;
        else code = 1;
    }
    if (code == 0 && c.HM == 1 && object.tipo != 0 && object.fissa && object.dimFissa >= 24) {
        double origin[3];
        std::memcpy(origin, object.fissa, sizeof origin);
        for (int i = 0; i < 3; ++i)
            origin[i] -= c.origine[i];
        std::memcpy(object.fissa, origin, sizeof origin);
    }
    if (code == 0) code = StoreObject(c, document, object, pass, reader);
    TerminateOggetto(object);
    return code;
}

// Style names marked with a trailing U+0001 lose the mark and become unique in their table.
void CleanStyleNames(RecordDocumento& document) {
    for (const int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        Box* modules = nullptr;
        GetPointerBoxModuli(document, kind, modules);
        for (int32_t m = 1; modules && m <= modules->count; ++m) {
            RecordModulo* module =
                reinterpret_cast<const ElementModulo*>(BoxElement(*modules, m, sizeof(ElementModulo)))->modulo;
            if (!module) continue;
            for (StiliModulo& table : module->stili) {
                for (int32_t pos = 1; pos <= table.nomi.count; ++pos) {
                    const auto* head = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(table.nomi, pos));
                    const int32_t units = std::clamp(head->dataSize / 2, 0, kMaxNomeStile);
                    const auto* stored = reinterpret_cast<const char16_t*>(BoxElementData(table.nomi, pos));
                    if (units == 0 || stored[units - 1] != u'\x01') continue;
                    char16_t name[kSlotNomeStile] = {};
                    std::copy(stored, stored + units - 1, name);
                    if (UniqueUCNomeBox(table.nomi, name, kSlotNomeStile, pos) == 0) continue;
                    DescrittoreNomeStile entry{0, 2 * LenUCString(name, kSlotNomeStile)};
                    BoxElementDel(table.nomi, pos);
                    BoxElementIns(table.nomi, pos, &entry, name);
                }
            }
        }
    }
}

// What the first pass learnt of a block after the header: where it starts, the rows it spans
// (its marker row and every row of the cleaned block, as a skip counts them) and which later
// passes read it. The second and fourth passes read few blocks: the others are passed over by
// their place, without loading them again.
struct BloccoLetto {
    int64_t inizio;
    int32_t righe;
    uint8_t passi; // bit p: pass p reads the block (the trailer: every pass)
};

uint8_t PassiDelBlocco(const ContestoGIF& c, int32_t n, const LettoreBloccoGIF* reader) {
    if (reader) return reader->riempimento ? 1 << 4 : 0;
    if (RigaUgualeGIF(c, n, "Torvelimax") || RigaUgualeGIF(c, n, "DATAFILE")) return 0xFF;
    if (RigaUgualeGIF(c, n, "LAYER") || RigaUgualeGIF(c, n, "STYLE")) return 1 << 2;
    return 0;
}

// The rows of the loaded block, as above, and the number of its first "HM" row (0 without one).
int32_t RigheDelBlocco(const ContestoGIF& c, int32_t& hm) {
    hm = 0;
    const char* b = c.buffer.data();
    const int32_t n = c.lunghezzaBlocco;
    const std::vector<int32_t>& ends = c.fineRighe;
    for (size_t r = 0; r + 1 < ends.size(); ++r) {
        const int32_t row = ends[r] + 2;
        if (row + 3 >= n || b[row] != 'H' || b[row + 1] != 'M' || b[row + 2] != ' ') continue;
        if (StringToInt4(hm, b + row + 3, ends[r + 1] - row - 3) != 0) hm = 0;
        break;
    }
    return 1 + static_cast<int32_t>(ends.size());
}

// Packed objects take about twice the bytes of their blocks (1.7 for the lines, arcs, circles,
// polylines and texts of a DXF import): their object tables are made three times as large before
// the third pass, so that filling them moves nothing. Only address space is taken beyond what the
// objects fill.
constexpr int64_t kOggettiPerByteBlocco = 3;

struct OggettiDelModulo {
    int32_t blocchi = 0;
    int64_t byte = 0;
};

// The address space the process may still take before its limit (RLIMIT_AS), INT64_MAX without
// one or when it cannot be known.
int64_t SpazioIndirizziLibero() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT64_MAX;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return INT64_MAX;
    long pages = 0;
    const bool read = std::fscanf(statm, "%ld", &pages) == 1;
    std::fclose(statm);
    if (!read) return INT64_MAX;
    const int64_t held = static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
    // Room kept for what the program does besides the import's own records (its windows, the
    // messages it shows): the refusal itself needs memory.
    constexpr int64_t kRiserva = 64 << 20;
    const int64_t free = static_cast<int64_t>(limit.rlim_cur) - held - kRiserva;
    return free > 0 ? free : 0;
}

// True when the objects of the file have their room: their tables in the temporary document
// and again in the document they are merged into.
bool MemoriaOggetti(ContestoGIF& c, const std::unordered_map<int32_t, OggettiDelModulo>& perModule) {
    int64_t bytes = 0;
    for (const auto& [hm, objects] : perModule)
        bytes += 2 * (objects.byte * kOggettiPerByteBlocco + static_cast<int64_t>(objects.blocchi) * 64);
    return c.PrendiMemoria(bytes);
}

void RiservaOggetti(ContestoGIF& c, RecordDocumento& document,
                    const std::unordered_map<int32_t, OggettiDelModulo>& perModule) {
    // Every object block may add one entry to the map and its index.
    size_t blocks = 0;
    for (const auto& [hm, objects] : perModule)
        blocks += static_cast<size_t>(objects.blocchi);
    c.mappa.reserve(c.mappa.size() + blocks);
    c.indiceChiavi.Riserva(blocks);
    for (const auto& [hm, objects] : perModule) {
        const VoceMappaGIF* entry = nullptr;
        RecordModulo* module = ModuloDi(c, document, hm, entry);
        if (!module || module->oggetti.count != 0) continue;
        const int64_t bytes = std::min<int64_t>(objects.byte * kOggettiPerByteBlocco, int64_t{1} << 30);
        // Objects that fit the table as it was made need no room reserved: a reserve also takes
        // the spare room of a grown table (some 10,000 entries and a megabyte of data), which a
        // file of thousands of small blocks would take for every one of them.
        int32_t size = 0;
        GetSCodeBox(module->oggetti, size);
        const int64_t entries = static_cast<int64_t>(objects.blocchi) * size;
        if (entries <= module->oggetti.capacity && bytes <= module->oggetti.heapSize) continue;
        RiservaBox(module->oggetti, objects.blocchi, bytes);
    }
}

} // namespace

void ImportaGrInFile(ContestoGIF& c, int32_t& result, RecordDocumento& document) {
    result = 1;
    std::fill(std::begin(c.origine), std::end(c.origine), 0.0);
    int32_t unknown = 0;
    // In pieces, so that a large file's list grows without moving what it holds.
    std::deque<BloccoLetto> blocks;
    std::unordered_map<int32_t, OggettiDelModulo> perModule; // object blocks of each HM
    for (int32_t pass = 1; pass <= 4; ++pass) {
        if (pass == 3) {
            if (!MemoriaOggetti(c, perModule)) {
                result = kGIFMemoria;
                return;
            }
            RiservaOggetti(c, document, perModule);
        }
        c.numeroRiga = 0;
        if (!PosizionaFileGIF(c, 0)) return;
        int32_t code = 0;
        SkipToBlockGIF(c, code);
        if (code != 0) {
            result = code;
            return;
        }
        if (TakeBlockGIF(c) == 0) return;
        int32_t n = TakeRowGIF(c);
        if (n == 0 || !RigaUgualeGIF(c, n, "Torvelimax")) return;
        int32_t frame = 0;
        CheckFrameGIF(c, frame);
        if (frame != 1) {
            result = kGIFPrimoParagrafo;
            return;
        }
        size_t next = 0; // the block about to be taken, in blocks
        for (;;) {
            if (pass == 2 || pass == 4) {
                // The file has not changed since the first pass, which loaded every block up to
                // the trailer: a block this pass would only skip adds its rows and no more.
                const uint8_t bit = static_cast<uint8_t>(1 << pass);
                bool passed = false;
                while (next < blocks.size() && (blocks[next].passi & bit) == 0) {
                    c.numeroRiga += blocks[next].righe;
                    ++next;
                    passed = true;
                }
                if (next == blocks.size()) return;
                if (passed && !PosizionaFileGIF(c, blocks[next].inizio)) return;
                ++next;
            }
            int64_t start = 0;
            if (pass == 1) {
                if (!SpostaFileGIF(c, 0)) return;
                start = c.posizioneLettura;
            }
            if (TakeBlockGIF(c) == 0) return;
            n = TakeRowGIF(c);
            if (n == 0) return;
            const LettoreBloccoGIF* reader = LettoreDi(c, n);
            if (pass == 1) {
                int32_t hm = 0;
                blocks.push_back({start, RigheDelBlocco(c, hm), PassiDelBlocco(c, n, reader)});
                if (hm != 0 && reader != nullptr) {
                    OggettiDelModulo& objects = perModule[hm];
                    ++objects.blocchi;
                    objects.byte += c.lunghezzaBlocco;
                }
            }
            code = 0;
            if (!reader && RigaUgualeGIF(c, n, "Torvelimax")) {
                CheckFrameGIF(c, frame);
                if (frame != 2) {
                    result = kGIFUltimoParagrafo;
                    return;
                }
                break;
            }
            if (!reader && RigaUgualeGIF(c, n, "DATAFILE")) {
                RecordDataFile data;
                ImportaGIF_DataFile(c, data, code);
            } else if (pass == 1 && RigaUgualeGIF(c, n, "MODULE")) {
                ImportaGIF_Modulo(c, document, code);
            } else if (pass == 1 && RigaUgualeGIF(c, n, "ORIGIN_TRANSLATE")) {
                ImportaGIF_OriginTranslate(c, code);
            } else if (pass == 2 && RigaUgualeGIF(c, n, "LAYER")) {
                ImportaGIF_Layer(c, document, code);
            } else if (pass == 2 && RigaUgualeGIF(c, n, "STYLE")) {
                ImportaGIF_Stile(c, document, code);
            } else if (reader && (pass == 3 || (pass == 4 && reader->riempimento))) {
                code = ReadObject(c, document, pass, *reader);
            } else {
                if (pass == 3 && !reader && !RigaUgualeGIF(c, n, "MODULE") &&
                    !RigaUgualeGIF(c, n, "ORIGIN_TRANSLATE") && !RigaUgualeGIF(c, n, "LAYER") &&
                    !RigaUgualeGIF(c, n, "STYLE"))
                    ++unknown;
                SkipBlockGIF(c);
            }
            if (code != 0) {
                result = code;
                return;
            }
        }
    }
    CleanStyleNames(document);
    result = 0;
    if (unknown > 0) MessageCodeLine(kGIFTestoSconosciuti, kBoxAvviso, unknown, 0);
}

namespace {

// The checks of the modules the file's objects place: a block module that places a drawing
// module gives kGIFBloccoConDisegno, modules that place each other (directly or through others,
// a module placing itself too) kGIFRicorsione; 0 when neither. The modules are looked up once
// and walked once, without recursion, so that modules nested thousands deep cost time and memory
// in proportion to their number.
int32_t ControllaRiferimentiModuli(RecordDocumento& document) {
    struct Nodo {
        std::vector<int32_t> placed; // indices of the modules it places
        uint8_t stato = 0;           // 0 not yet walked, 1 on the walk's path, 2 done
    };
    std::vector<Nodo> nodes;
    std::unordered_map<uint64_t, int32_t> index; // (kind, code) -> node
    std::vector<std::pair<int32_t, RecordModulo*>> modules;
    auto key = [](int32_t kind, int32_t code) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) | static_cast<uint32_t>(code);
    };
    for (const int32_t scanned : {kModuloDisegno, kModuloBlocco}) {
        Box* table = nullptr;
        GetPointerBoxModuli(document, scanned, table);
        for (int32_t m = 1; table && m <= table->count; ++m) {
            const auto* element =
                reinterpret_cast<const ElementModulo*>(BoxElement(*table, m, sizeof(ElementModulo)));
            index.emplace(key(scanned, element->code), static_cast<int32_t>(nodes.size()));
            nodes.emplace_back();
            modules.emplace_back(scanned, element->modulo);
        }
    }
    for (size_t n = 0; n < modules.size(); ++n) {
        const auto [scanned, module] = modules[n];
        for (int32_t pos = 1; module && pos <= module->oggetti.count; ++pos) {
            int32_t kind = 0, referred = 0;
            GetModuloOggetto(*module, pos, kind, referred);
            if (kind == 0) continue;
            if (scanned == kModuloBlocco && kind == kModuloDisegno) return kGIFBloccoConDisegno;
            auto found = index.find(key(kind, referred));
            if (found != index.end()) nodes[n].placed.push_back(found->second);
        }
    }
    for (size_t start = 0; start < nodes.size(); ++start) {
        if (nodes[start].stato != 0) continue;
        std::vector<std::pair<int32_t, size_t>> path{{static_cast<int32_t>(start), 0}};
        nodes[start].stato = 1;
        while (!path.empty()) {
            const int32_t at = path.back().first;
            const size_t next = path.back().second++;
            if (next >= nodes[at].placed.size()) {
                nodes[at].stato = 2;
                path.pop_back();
                continue;
            }
            Nodo& placed = nodes[nodes[at].placed[next]];
            if (placed.stato == 1) return kGIFRicorsione;
            if (placed.stato == 0) {
                placed.stato = 1;
                path.emplace_back(nodes[at].placed[next], 0);
            }
        }
    }
    return 0;
}

// Works out the boxes of the texts and dimensions of the merged modules, each module measured
// through a view record with a device. A text's box is the box of its characters only where a device measures
// them; a merged module that no window shows has none, and the boxes it would get later (an
// instance placed, the extents of the drawing that holds it) would shrink its texts to their
// insertion points. Boxes once worked out stay until the module changes.
void MisuraModuliIncorporati(RecordDocumento& document, const TabelleCodici& tables) {
    const HDC dc = CreateRasterDC(1, 1);
    if (dc == 0) return;
    struct Misurato {
        RecordModulo* module;
        uint8_t* propria; // a view record made for the measure, or null
    };
    std::vector<Misurato> measured;
    for (const int32_t kind : {kModuloBlocco, kModuloDisegno}) {
        const int32_t index = IndiceTabellaModuli(kind);
        const VoceCodiceModulo* entries = VociModuli(tables, index);
        // The modules of the table by code, looked up once for all the merged ones.
        Box* table = nullptr;
        GetPointerBoxModuli(document, kind, table);
        if (!table) continue;
        std::unordered_map<int32_t, RecordModulo*> byCode;
        byCode.reserve(static_cast<size_t>(table->count));
        for (int32_t pos = 1; pos <= table->count; ++pos) {
            const auto* element = reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, pos));
            byCode.emplace(element->code, element->modulo);
        }
        for (int32_t i = 0; i < tables.tabelle[index].numero; ++i) {
            const auto found = byCode.find(entries[i].nuovoCodice);
            if (found == byCode.end()) CADFatalError("GetPointerModulo");
            RecordModulo* module = found == byCode.end() ? nullptr : found->second;
            if (!module || (module->grc && (grc::Int(module->grc, kGRCDcUscita) != 0 ||
                                            grc::Int(module->grc, kGRCDcSecondo) != 0)))
                continue;
            uint8_t* own = nullptr;
            if (!module->grc) {
                CreateGRC(own);
                if (!own) continue;
                module->grc = own;
            }
            SetDeviceGRC(module->grc, dc, 0);
            measured.push_back({module, own});
        }
    }
    // Only the objects whose boxes depend on their characters are measured: the rest (module
    // instances above all, which would walk every module they place) are worked out when asked.
    for (const Misurato& m : measured) {
        for (int32_t pos = 1; pos <= m.module->oggetti.count; ++pos) {
            const int32_t tipo =
                reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.module->oggetti, pos))->tipo;
            if (tipo == kTipoScritta || tipo == kTipoTesto || tipo == kTipoQuota)
                LimitiOggetto(document, *m.module, pos);
        }
    }
    for (const Misurato& m : measured) {
        SetDeviceGRC(m.module->grc, 0, 0);
        if (m.propria) {
            m.module->grc = nullptr;
            uint8_t* own = m.propria;
            TerminateGRC(own);
        }
    }
    DeleteDC(dc);
}

} // namespace

void ImportaGrInFile_CtrlCapStip(RecordDocumento& document, platform::FileHandle file, int32_t targetKind,
                                 int32_t& rootKind, int32_t& rootCode, int32_t& result) {
    ContestoGIF c;
    c.file = file;
    c.memoriaLibera = SpazioIndirizziLibero();
    RecordDocumento temporary{};
    CreateDocumento(temporary);
    int32_t code = 0;
    ImportaGrInFile(c, code, temporary);
    bool checked = code != 0;
    rootKind = 0;
    rootCode = 0;
    if (code == 0) {
        int32_t roots = 0;
        for (const VoceMappaGIF& e : c.mappa) {
            if (e.flag == 1) {
                ++roots;
                rootKind = e.chiave1;
                rootCode = e.chiave2;
            }
        }
        if (roots != 1) code = kGIFCapostipite;
        else if (rootKind == kModuloDisegno && targetKind == kModuloBlocco) code = kGIFBloccoConDisegno;
    }
    if (code == 0) code = ControllaRiferimentiModuli(temporary);
    if (code == 0) {
        // What the modules bring is checked by the shell with the rules it sets them by (the unit
        // records of dimension styles) before they join the document.
        for (Box& modules : temporary.moduli)
            for (int32_t pos = 1; pos <= modules.count; ++pos)
                if (RecordModulo* module = reinterpret_cast<ElementModulo*>(BoxElementAt(modules, pos))->modulo)
                    ControllaModuloLetto(*module);
        TabelleCodici tables;
        CreateTabelleCodici(tables);
        CreaTabelleModuli(temporary, tables);
        RinominaModuliIncorporati(document, tables);
        IncorporaDocumento(document, temporary, tables, true);
        MisuraModuliIncorporati(document, tables);
        const int32_t index = IndiceTabellaModuli(rootKind);
        const VoceCodiceModulo* entries = VociModuli(tables, index);
        for (int32_t i = 0; i < tables.tabelle[index].numero; ++i) {
            if (entries[i].vecchioCodice == rootCode) {
                rootCode = entries[i].nuovoCodice;
                break;
            }
        }
        TerminateTabelleCodici(tables);
        TerminateDocumento(temporary);
        result = 0;
        return;
    }
    if (!checked) c.numeroRiga = 0;
    MessageCodeLine(kGIFTestoErrore, kBoxErrore, c.numeroRiga, code >= 2 ? code : 0);
    result = 1;
    TerminateDocumento(temporary);
}
