// The body of the command-sequence fuzzer, shared with the test that runs it on fixed inputs: the
// bytes choose a sequence of edits of two documents (objects made, instances and module fills of
// blocks placed, objects copied and pasted within a document and between the two through the
// clipboard document, the other document imported, objects deleted and instances exploded by their
// commands' stores, modules of every kind duplicated, Annulla and Ripristina, variables retyped,
// deleted, linked to a global variable and unlinked), and after each edit both documents are saved
// and read back, and what was read must be what was in memory: every object of every module and
// every use counter, with no notice and no fatal error on the way.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_merge.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/fuzz_file.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/render_init.h"
#include "cad/services/document_callbacks.h"
#include "platform/core/fatal.h"
#include "platform/core/message_box.h"

namespace sequencefuzz {

// The next choice of the input; 0 once it is used up.
class Scelte {
  public:
    Scelte(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Finite() const { return at_ >= size_; }
    uint32_t Next(uint32_t range) {
        if (range == 0 || at_ >= size_) return 0;
        return data_[at_++] % range;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// What went wrong while alive: the fatal reports, the message boxes and the reports of data that
// cannot be used (an instance found placing the module it is in, say), each kept as text.
class Avvisi {
  public:
    Avvisi() {
        current_ = this;
        previousFatal_ = platform::SetFatalErrorHandler(&Fatal);
        previousBox_ = platform::SetMessageBoxHandler(&Box);
        // Each kind of unusable data is reported once: forget those met before.
        AzzeraDatiInutilizzabili();
        previousReport_ = SetRenderDataReportHook(&Report);
    }
    ~Avvisi() {
        platform::SetFatalErrorHandler(previousFatal_);
        platform::SetMessageBoxHandler(previousBox_);
        SetRenderDataReportHook(previousReport_);
        current_ = nullptr;
    }
    Avvisi(const Avvisi&) = delete;
    Avvisi& operator=(const Avvisi&) = delete;
    std::string Take() {
        std::string taken;
        taken.swap(text_);
        return taken;
    }

  private:
    static void Fatal(std::string_view routine) {
        if (current_) current_->text_ += "fatal error " + std::string(routine) + "; ";
    }
    static int32_t Box(const platform::MessageBoxRequest& request) {
        if (current_) current_->text_ += "message \"" + std::string(request.text) + "\"; ";
        return platform::kMessageOk;
    }
    static void Report(const char* tag) {
        if (current_) current_->text_ += "data not usable " + std::string(tag) + "; ";
    }
    static inline Avvisi* current_ = nullptr;
    RenderDataReportHook previousReport_ = nullptr;
    platform::FatalErrorHandler previousFatal_ = nullptr;
    platform::MessageBoxHandler previousBox_ = nullptr;
    std::string text_;
};

inline ElementModulo& ElementoAt(const Box& table, int32_t pos) {
    return *reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos));
}

inline Box& Tabella(RecordDocumento& document, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    return *table;
}

// One object as compared: its expanded parts, byte for byte.
inline std::vector<uint8_t> Contenuto(const RecordModulo& module, int32_t pos) {
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, pos, o);
    std::vector<uint8_t> bytes;
    const auto add = [&bytes](const void* at, int64_t n) {
        if (at && n > 0)
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(at), static_cast<const uint8_t*>(at) + n);
    };
    const int32_t head[6] = {o.codice, o.tipo, o.layer, o.numLegami, o.numParametri, o.numReali};
    add(head, sizeof head);
    int32_t fixed = o.dimFissa;
    SizeStOggetto(fixed, o.tipo);
    add(o.fissa, fixed < o.dimFissa ? fixed : o.dimFissa);
    add(o.legami, static_cast<int64_t>(o.numLegami) * kDimLegame);
    add(o.parametri, static_cast<int64_t>(o.numParametri) * 12);
    add(o.reali, static_cast<int64_t>(o.numReali) * 8);
    TerminateOggetto(o);
    return bytes;
}

// A counter as the file keeps it: "referred to earlier, no longer" (-1) is stored as 0.
inline int32_t ComeSalvato(int32_t counter) {
    return counter == -1 ? 0 : counter;
}

// Where the document read back differs from the one in memory; empty when nowhere.
inline std::string Differenze(RecordDocumento& memory, RecordDocumento& read) {
    for (int32_t kind :
         {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura, kModuloVariabili}) {
        const Box& mine = Tabella(memory, kind);
        const Box& theirs = Tabella(read, kind);
        const std::string where = "kind " + std::to_string(kind);
        if (mine.count != theirs.count)
            return where + ": modules " + std::to_string(mine.count) + " read " +
                   std::to_string(theirs.count);
        for (int32_t m = 1; m <= mine.count; ++m) {
            const ElementModulo& a = ElementoAt(mine, m);
            const ElementModulo& b = ElementoAt(theirs, m);
            const std::string module = where + " module " + std::to_string(a.code);
            if (a.code != b.code || !a.modulo || !b.modulo) return module + ": code or record";
            if (ComeSalvato(a.counter) != b.counter)
                return module + ": use counter " + std::to_string(a.counter) + " read " +
                       std::to_string(b.counter);
            const RecordModulo& x = *a.modulo;
            const RecordModulo& y = *b.modulo;
            if (x.oggetti.count != y.oggetti.count)
                return module + ": objects " + std::to_string(x.oggetti.count) + " read " +
                       std::to_string(y.oggetti.count);
            for (int32_t pos = 1; pos <= x.oggetti.count; ++pos)
                if (Contenuto(x, pos) != Contenuto(y, pos)) return module + ": object " + std::to_string(pos);
            for (int32_t k = 0; k < kNumTipiStile; ++k) {
                // Unused standard entries need not be stored; every used one must be, with its count.
                const Box& s = x.stili[k].voci;
                const Box& t = y.stili[k].voci;
                const auto counter = [](const Box& entries, int32_t code) {
                    const int32_t at = BoxElementFind(entries, code);
                    return at == 0
                               ? 0
                               : reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, at))->fourth;
                };
                for (const Box* entries : {&s, &t})
                    for (int32_t e = 1; e <= entries->count; ++e) {
                        const int32_t code =
                            reinterpret_cast<const BoxElementHead*>(BoxElementAt(*entries, e))->code;
                        if (counter(s, code) != counter(t, code))
                            return module + ": style " + std::to_string(k) + " entry " +
                                   std::to_string(code) + " counter " + std::to_string(counter(s, code)) +
                                   " read " + std::to_string(counter(t, code));
                    }
            }
            if (x.variabili.count != y.variabili.count) return module + ": variables";
            for (int32_t v = 1; v <= x.variabili.count; ++v) {
                const auto* c = reinterpret_cast<const VoceVariabile*>(BoxElementAt(x.variabili, v));
                const auto* d = reinterpret_cast<const VoceVariabile*>(BoxElementAt(y.variabili, v));
                if (c->codice != d->codice || ComeSalvato(c->contatore) != d->contatore ||
                    c->moduloGlobale != d->moduloGlobale || c->codiceGlobale != d->codiceGlobale)
                    return module + ": variable " + std::to_string(c->codice) + " counter " +
                           std::to_string(c->contatore) + " read " + std::to_string(d->contatore);
                // Its type, shape and stored value.
                const int32_t length = std::max(c->lunghezza, 0);
                if (c->tipo != d->tipo || c->dimensioni != d->dimensioni || c->lunghezza != d->lunghezza ||
                    std::memcmp(BoxElementData(x.variabili, v), BoxElementData(y.variabili, v),
                                static_cast<size_t>(length)) != 0)
                    return module + ": variable " + std::to_string(c->codice) + " value";
            }
        }
    }
    return std::string();
}

// The document as a file of a kind (kFileDocumento, kFileAppunti) holds it.
inline std::vector<uint8_t> Scritto(RecordDocumento& document, int32_t kind) {
    fuzzfile::MemoryFile file;
    if (file.handle() < 0) return {};
    CodiciFile1 header;
    GetCodiciFile1(header, kind);
    WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
    WriteDocumento(file.handle(), document);
    CloseCodiciFile1(file.handle());
    const off_t length = ::lseek(file.handle(), 0, SEEK_END);
    std::vector<uint8_t> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    ::lseek(file.handle(), 0, SEEK_SET);
    if (!bytes.empty() &&
        ::read(file.handle(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return {};
    return bytes;
}

// The file read into `read` as the program reads it; false when it is refused. Objects the
// reading left out are told in `said`.
inline bool Letto(const std::vector<uint8_t>& bytes, int32_t kind, RecordDocumento& read, std::string& said) {
    fuzzfile::MemoryFile file(bytes);
    if (file.handle() < 0 || bytes.empty()) return false;
    if (CheckCodiciFile1(file.handle(), kind, kControlloApertura) != 0) {
        said += "header refused; ";
        return false;
    }
    OggettiTralasciati leftOut;
    int32_t result = 1;
    ReadDocumento(file.handle(), read, result, leftOut);
    if (!leftOut.empty()) said += "objects left out; ";
    return result == 0;
}

// Two documents under edit, their modules' undo and redo records kept as the shell keeps them. The
// first holds blocks B and C, drawing D, global variables G (X), a process P and a procedure Q
// whose R is linked to G.X; the second blocks B (another B of the same name) and E, drawing F and
// global variables G. Every block and drawing has a variable R of its own.
class Sequenza {
  public:
    Sequenza() {
        InitRenderer();
        for (RecordDocumento& d : doc_)
            CreateDocumento(d);
        Nuovo(0, kModuloBlocco, u"B");
        Nuovo(0, kModuloBlocco, u"C");
        Nuovo(0, kModuloDisegno, u"D");
        const VoceVariabile x = Globali(0);
        Nuovo(0, kModuloProcesso, u"P", &x);
        Nuovo(0, kModuloProcedura, u"Q", &x);
        Nuovo(1, kModuloBlocco, u"B");
        Nuovo(1, kModuloBlocco, u"E");
        Nuovo(1, kModuloDisegno, u"F");
        Globali(1);
        corrente_ = this;
        previousSave_ = SetSaveDocToTempFileHandler(&SalvaAppunti);
        previousImport_ = SetImportDocFileHandler(&LeggiFile);
        // As the program starts: an object leaving a module for the history keeps the values it
        // shows there.
        previousShown_ = SetValoriMostratiUndo(ParametriOggetto);
    }
    ~Sequenza() {
        SetSaveDocToTempFileHandler(previousSave_);
        SetImportDocFileHandler(previousImport_);
        SetValoriMostratiUndo(previousShown_);
        corrente_ = nullptr;
        for (RecordDocumento& d : doc_)
            TerminateDocumento(d);
    }
    Sequenza(const Sequenza&) = delete;
    Sequenza& operator=(const Sequenza&) = delete;

    static constexpr int kDocumenti = 2;
    RecordDocumento& Documento(int d) { return doc_[d]; }

    // One edit chosen by the input; a description of it for the report.
    std::string Passo(Scelte& s) {
        std::vector<Modulo> modules = Moduli();
        const Modulo chosen = modules[s.Next(static_cast<uint32_t>(modules.size()))];
        const int d = chosen.documento;
        RecordDocumento& doc = doc_[d];
        RecordModulo& m = *chosen.modulo;
        Mostra(doc, m);
        switch (s.Next(16)) {
        case 0:
            Inserisci(d, m, Linea(s));
            return Fine(d, m, "line in " + Nome(d, m));
        case 1: {
            const int32_t variable =
                m.variabili.count > 0 ? reinterpret_cast<VoceVariabile*>(BoxElementAt(m.variabili, 1))->codice
                                      : 0;
            Inserisci(d, m, Cerchio(s, variable));
            return Fine(d, m, "circle bound to " + std::to_string(variable) + " in " + Nome(d, m));
        }
        case 2:
        case 3: {
            RecordModulo* placed = BloccoPosabile(s, d);
            if (!placed) return "no block to place in " + Nome(d, m);
            if (Ricorsivo(d, m, *placed))
                return "instance of " + Nome(d, *placed) + " refused in " + Nome(d, m);
            Inserisci(d, m, Istanza(placed->codice));
            return Fine(d, m, "instance of " + Nome(d, *placed) + " in " + Nome(d, m));
        }
        case 4: {
            // Edita > Copia of objects of a module of either document, Edita > Incolla into m.
            const Modulo from = modules[s.Next(static_cast<uint32_t>(modules.size()))];
            return Incolla(s, from, chosen);
        }
        case 5:
            if (m.oggetti.count == 0) return "nothing to delete in " + Nome(d, m);
            Comando(doc, m, kModCancella,
                    1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(m.oggetti.count))));
            return Fine(d, m, "Cancella in " + Nome(d, m));
        case 6: {
            const int32_t pos = PrimaIstanza(m);
            if (pos == 0) return "nothing to explode in " + Nome(d, m);
            Comando(doc, m, kModEsplodi, pos);
            return Fine(d, m, "Esplodi in " + Nome(d, m));
        }
        case 7:
            return Duplica(d, m);
        case 8:
            return Storia(d, m, true) ? "Annulla in " + Nome(d, m) : "nothing to undo in " + Nome(d, m);
        case 9:
            return Storia(d, m, false) ? "Ripristina in " + Nome(d, m) : "nothing to redo in " + Nome(d, m);
        case 10:
            return Variabile(d, m, s);
        case 11: {
            RecordModulo* placed = BloccoPosabile(s, d);
            if (!placed) return "no block to fill with in " + Nome(d, m);
            if (Ricorsivo(d, m, *placed)) return "fill of " + Nome(d, *placed) + " refused in " + Nome(d, m);
            Inserisci(d, m, Riempimento(placed->codice));
            return Fine(d, m, "fill of " + Nome(d, *placed) + " in " + Nome(d, m));
        }
        case 12:
            return Collega(d, m, s);
        case 13: {
            // File > Importa > Documento of the other document, as it is saved now. A few per
            // sequence: each brings every module of the other document along.
            if (importazioni_ >= 3) return "no more imports";
            ++importazioni_;
            importato_ = Scritto(doc_[1 - d], kFileDocumento);
            ImportaDocumento(doc, kFileImportazione);
            return "Importa " + std::to_string(1 - d) + " into " + std::to_string(d);
        }
        case 15:
            return Globale(d, s);
        default: {
            // Duplica of a module of the kinds that no edit here changes: global variables,
            // processes and procedures, and their copies.
            std::vector<RecordModulo*> others;
            for (int32_t kind : {kModuloVariabili, kModuloProcesso, kModuloProcedura}) {
                const Box& table = Tabella(doc, kind);
                for (int32_t pos = 1; pos <= table.count; ++pos)
                    others.push_back(ElementoAt(table, pos).modulo);
            }
            if (others.empty()) return "no other module to duplicate";
            return Duplica(d, *others[s.Next(static_cast<uint32_t>(others.size()))]);
        }
        }
    }

  private:
    struct Modulo {
        int documento;
        RecordModulo* modulo;
    };
    using Chiave = std::tuple<int, int32_t, int32_t>;
    struct Pile {
        std::vector<std::vector<uint8_t>> annulla, ripristina;
    };

    static std::string Nome(int d, const RecordModulo& m) {
        std::string name = std::to_string(d) + ":";
        for (int32_t i = 0; i < kLenNomeModulo && m.nome[i]; ++i)
            name += static_cast<char>(m.nome[i] < 128 ? m.nome[i] : '?');
        return name;
    }

    // The blocks and drawings of both documents: those of the first document first.
    std::vector<Modulo> Moduli() {
        std::vector<Modulo> modules;
        for (int d = 0; d < kDocumenti; ++d)
            for (int32_t kind : {kModuloBlocco, kModuloDisegno}) {
                const Box& table = Tabella(doc_[d], kind);
                for (int32_t pos = 1; pos <= table.count; ++pos)
                    modules.push_back({d, ElementoAt(table, pos).modulo});
            }
        return modules;
    }

    // A module with R = 2.5 (linked to the global `linked` when given).
    void Nuovo(int d, int32_t kind, const char16_t* name, const VoceVariabile* linked = nullptr) {
        RecordModulo* m = nullptr;
        int32_t code = 0;
        OpenModulo(doc_[d], m, kind, code, name);
        VoceVariabile entry{};
        entry.tipo = kVariabileReale;
        entry.lunghezza = 8;
        if (linked) {
            entry.moduloGlobale = GlobaliDi(d)->codice;
            entry.codiceGlobale = linked->codice;
        }
        const double value = 2.5;
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(doc_[d], *m, entry, &value, element, u"R", 12);
        RicostruisciValoriCorrenti(*m);
    }
    // The global-variables module G with X = 2.5; X's entry.
    VoceVariabile Globali(int d) {
        RecordModulo* g = nullptr;
        int32_t code = 0;
        OpenModulo(doc_[d], g, kModuloVariabili, code, u"G");
        VoceVariabile entry{};
        entry.tipo = kVariabileReale;
        entry.lunghezza = 8;
        const double value = 2.5;
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(doc_[d], *g, entry, &value, element, u"X", 12);
        RicostruisciValoriCorrenti(*g);
        return entry;
    }
    RecordModulo* GlobaliDi(int d) {
        const Box& table = Tabella(doc_[d], kModuloVariabili);
        return table.count > 0 ? ElementoAt(table, 1).modulo : nullptr;
    }

    // The module opened in its window as the user opens it before working in it (its standard
    // styles come back), and drawn: the current values of the document's global variables and of
    // the module's own are made from those stored.
    static void Mostra(RecordDocumento& doc, RecordModulo& m) {
        RecordModulo* opened = nullptr;
        int32_t code = m.codice;
        OpenModulo(doc, opened, m.tipo, code, nullptr);
        const Box& table = Tabella(doc, kModuloVariabili);
        for (int32_t pos = 1; pos <= table.count; ++pos)
            RicostruisciValoriCorrenti(*ElementoAt(table, pos).modulo);
        SetVariabiliCorrentiMod(doc, m, 0);
    }

    // Any block of the document; the insertion refuses it, as the insert command does, when it
    // is m or places m, directly or through others.
    RecordModulo* BloccoPosabile(Scelte& s, int d) {
        const Box& table = Tabella(doc_[d], kModuloBlocco);
        if (table.count == 0) return nullptr;
        return ElementoAt(table, 1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(table.count)))).modulo;
    }
    bool Ricorsivo(int d, const RecordModulo& m, const RecordModulo& placed) {
        int32_t found = 0;
        TestRicorsioneModulo(doc_[d], m.tipo, m.codice, placed.tipo, placed.codice, found);
        return found == 1;
    }
    static int32_t PrimaIstanza(const RecordModulo& m) {
        for (int32_t pos = 1; pos <= m.oggetti.count; ++pos)
            if (reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.oggetti, pos))->tipo ==
                kTipoModulo)
                return pos;
        return 0;
    }

    static void Telaio(OggettoEspanso& o, double x, double y) {
        const double frame[12] = {x, y, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(o.fissa + kOffOrigine, frame, 24);
        std::memcpy(o.fissa + kOffMatrice, frame + 3, 72);
    }
    static void Stile(OggettoEspanso& o, int32_t k) {
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        const int32_t one = 1;
        if (layout && layout->riferimento[k] >= 0) std::memcpy(o.fissa + layout->riferimento[k], &one, 4);
    }
    struct Tenuto {
        explicit Tenuto(int32_t type) { CreateOggettoTipo(o, type); }
        ~Tenuto() { TerminateOggetto(o); }
        Tenuto(const Tenuto&) = delete;
        Tenuto& operator=(const Tenuto&) = delete;
        OggettoEspanso o{};
    };
    std::unique_ptr<Tenuto> Linea(Scelte& s) {
        auto line = std::make_unique<Tenuto>(kTipoRetta);
        Telaio(line->o, s.Next(10), s.Next(10));
        const double end[3] = {1.0 + s.Next(5), 1.0, 0.0};
        std::memcpy(line->o.fissa + kDimRiferimento, end, sizeof end);
        Stile(line->o, kIndiceColore);
        Stile(line->o, kIndiceLinea);
        return line;
    }
    std::unique_ptr<Tenuto> Cerchio(Scelte& s, int32_t variable) {
        auto circle = std::make_unique<Tenuto>(kTipoCerchio);
        Telaio(circle->o, s.Next(10), s.Next(10));
        const double radius = 2.5;
        std::memcpy(circle->o.fissa + 96, &radius, 8);
        Stile(circle->o, kIndiceColore);
        Stile(circle->o, kIndiceLinea);
        if (variable != 0) {
            std::vector<int32_t> parameters(3 * 7, 0);
            parameters[3 * 6] = variable;
            const auto bytes = static_cast<int32_t>(parameters.size() * 4);
            if (bytes > circle->o.dimParametri) {
                Deallocate(circle->o.parametri);
                Allocate(circle->o.parametri, bytes);
                circle->o.dimParametri = bytes;
            }
            std::memcpy(circle->o.parametri, parameters.data(), parameters.size() * 4);
            circle->o.numParametri = 7;
        }
        return circle;
    }
    static std::unique_ptr<Tenuto> Istanza(int32_t block) {
        auto instance = std::make_unique<Tenuto>(kTipoModulo);
        Telaio(instance->o, 0, 0);
        const int32_t words[2] = {kModuloBlocco, block};
        std::memcpy(instance->o.fissa + kOffModuloTipo, &words[0], 4);
        std::memcpy(instance->o.fissa + kOffModuloCodice, &words[1], 4);
        const double one = 1.0;
        for (int32_t i = 0; i < 3; ++i)
            std::memcpy(instance->o.fissa + kOffModuloScala + 8 * i, &one, 8);
        Stile(instance->o, kIndiceColore);
        Stile(instance->o, kIndiceLinea);
        return instance;
    }
    // A fill of a circle of radius 1 about the origin with the block as its pattern.
    static std::unique_ptr<Tenuto> Riempimento(int32_t block) {
        auto fill = std::make_unique<Tenuto>(kTipoRiempimento);
        fill->o.fissa[kOffRiempimentoModo] = 3;
        const int32_t words[2] = {kModuloBlocco, block};
        std::memcpy(fill->o.fissa + kOffRiempimentoModulo, words, 8);
        const double one = 1.0;
        std::memcpy(fill->o.fissa + kOffRiempimentoScala, &one, 8);
        uint8_t circle[112] = {};
        const double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(circle + kOffMatrice, frame, sizeof frame);
        std::memcpy(circle + 96, &one, 8);
        int32_t header[2] = {kTipoCerchio, 112};
        int32_t position = 0;
        AccessElemFI(fill->o, position, header, circle, 12);
        Stile(fill->o, kIndiceColore);
        return fill;
    }

    void Inserisci(int d, RecordModulo& m, const std::unique_ptr<Tenuto>& object) {
        AccessMDOgg(doc_[d], m, object->o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }

    // An input record of a job, freed with what the job left in it.
    struct Registro {
        Registro() : bytes(sizeof(RecordInput), 0), r(*reinterpret_cast<RecordInput*>(bytes.data())) {}
        ~Registro() {
            if (r.selList) Deallocate(r.selList);
            if (r.pointBuffer) Deallocate(r.pointBuffer);
            if (r.boxA.kind != 0) TerminateBox(r.boxA);
            if (r.boxB.kind != 0) TerminateBox(r.boxB);
            if (r.objectBuilt.fissa) TerminateOggetto(r.objectBuilt);
        }
        Registro(const Registro&) = delete;
        Registro& operator=(const Registro&) = delete;
        std::vector<uint8_t> bytes;
        RecordInput& r;
    };

    // A modification command's store on the object at pos, selected alone, as its job ends it.
    static void Comando(RecordDocumento& doc, RecordModulo& m, int32_t command, int32_t pos) {
        Registro record;
        RecordInput& r = record.r;
        r.command = command;
        const int32_t size = static_cast<int32_t>(2 * sizeof(ElementoSelezione));
        Allocate(r.selList, size);
        r.selListBytes = size;
        r.selCount = 1;
        r.selList[0].stato = kSelInsieme1;
        r.selList[0].codice =
            reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.oggetti, pos))->codice;
        ModifyObject_Store(doc, m, r);
    }

    // Edita > Copia of up to three objects of `from` (the clipboard document written as the copy
    // writes it), then Edita > Incolla into `to` as the paste job loads it and stores it at its
    // insertion point.
    std::string Incolla(Scelte& s, const Modulo& from, const Modulo& to) {
        std::string what =
            "copy from " + Nome(from.documento, *from.modulo) + " into " + Nome(to.documento, *to.modulo);
        RecordModulo& source = *from.modulo;
        if (source.oggetti.count == 0) return what + ": nothing to copy";
        Mostra(doc_[from.documento], source);
        const int32_t first = 1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(source.oggetti.count)));
        const int32_t last = std::min(source.oggetti.count, first + static_cast<int32_t>(s.Next(3)));
        std::vector<int32_t> codes;
        for (int32_t pos = first; pos <= last; ++pos)
            codes.push_back(
                reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(source.oggetti, pos))->codice);
        const double base[3] = {0, 0, 0};
        appunti_.clear();
        EsportaClipboard(doc_[from.documento], source, codes.data(), static_cast<int32_t>(codes.size()),
                         base);
        if (appunti_.empty()) return what + ": nothing copied";

        RecordDocumento& doc = doc_[to.documento];
        RecordModulo& target = *to.modulo;
        Registro record;
        RecordInput& r = record.r;
        Allocate(r.pointBuffer, static_cast<int32_t>(sizeof(VocePuntoInput)));
        r.pointBufferBytes = static_cast<int32_t>(sizeof(VocePuntoInput));
        std::memset(static_cast<void*>(r.pointBuffer), 0, sizeof(VocePuntoInput));
        r.pointBuffer[0].puntoModello = {1.0 + s.Next(5), 1.0, 0.0};
        IncollaCreaDocumenti(r);
        int32_t result = -1;
        IncollaCarica(doc, target, r, result);
        if (result == kIncollaPronto) IncollaStore(doc, target, r);
        IncollaTerminaDocumenti(r);
        if (result != kIncollaPronto) return what + " refused (" + std::to_string(result) + ")";
        return Fine(to.documento, target, what);
    }

    std::string Duplica(int d, RecordModulo& m) {
        const int32_t n = nomi_++;
        const std::u16string name = u"M" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) +
                                    std::u16string(1, static_cast<char16_t>(u'a' + n / 26 % 26));
        const std::string what = "Duplica " + Nome(d, m);
        DuplicaModulo(doc_[d], m.tipo, m.codice, name.c_str());
        return what;
    }

    // The module's undo buffer as one record of its history, as the shell takes it when a command
    // ends; a new command forgets what could be redone.
    std::string Fine(int d, RecordModulo& m, std::string what) {
        std::vector<uint8_t> record = Prendi(m);
        if (record.empty()) return what;
        Pile& piles = pile_[{d, m.tipo, m.codice}];
        piles.annulla.push_back(std::move(record));
        piles.ripristina.clear();
        return what;
    }
    static std::vector<uint8_t> Prendi(RecordModulo& m) {
        int32_t used = 0;
        std::memcpy(&used, m.undo, 4);
        std::vector<uint8_t> record;
        if (used > 12)
            record.assign(static_cast<const uint8_t*>(m.undo), static_cast<const uint8_t*>(m.undo) + used);
        Deallocate(m.undo);
        Allocate(m.undo, 0);
        return record;
    }
    bool Storia(int d, RecordModulo& m, bool undo) {
        Pile& piles = pile_[{d, m.tipo, m.codice}];
        std::vector<std::vector<uint8_t>>& from = undo ? piles.annulla : piles.ripristina;
        std::vector<std::vector<uint8_t>>& to = undo ? piles.ripristina : piles.annulla;
        if (from.empty()) return false;
        // A step that would make m contain itself is refused and stays, as the shell keeps it.
        if (UndoTestRicorsione(doc_[d], m, from.back()) == 1) return false;
        const std::vector<uint8_t> record = std::move(from.back());
        from.pop_back();
        void* result = nullptr;
        Allocate(result, 100);
        UndoRedo(doc_[d], m, record.data(), result);
        int32_t used = 0;
        if (result) std::memcpy(&used, result, 4);
        if (used >= 8)
            to.emplace_back(static_cast<const uint8_t*>(result), static_cast<const uint8_t*>(result) + used);
        Deallocate(result);
        return true;
    }

    // The codes of the module's variables.
    static std::vector<int32_t> Codici(const RecordModulo& m) {
        std::vector<int32_t> codes;
        for (int32_t v = 1; v <= m.variabili.count; ++v)
            codes.push_back(reinterpret_cast<const VoceVariabile*>(BoxElementAt(m.variabili, v))->codice);
        return codes;
    }

    // Edita > Variabili: R given another value, deleted when nothing uses it, or made again.
    std::string Variabile(int d, RecordModulo& m, Scelte& s) {
        const std::vector<int32_t> before = Codici(m);
        std::string what;
        if (m.variabili.count == 0) {
            VoceVariabile entry{};
            entry.tipo = kVariabileReale;
            entry.lunghezza = 8;
            const double value = 2.5;
            ElementoNomeVariabile element{0, 2};
            AccessEditVar(doc_[d], m, entry, &value, element, u"R", 12);
            what = "variable made in " + Nome(d, m);
        } else {
            VoceVariabile entry;
            std::memcpy(&entry, BoxElementAt(m.variabili, 1), sizeof entry);
            ElementoNomeVariabile element{0, 2};
            if (entry.contatore <= 0 && s.Next(2) == 0) {
                AccessEditVar(doc_[d], m, entry, nullptr, element, u"R", 15);
                what = "variable deleted in " + Nome(d, m);
            } else {
                const double value = 1.0 + s.Next(7) * 0.3;
                AccessEditVar(doc_[d], m, entry, &value, element, u"R", 14);
                what = "variable retyped in " + Nome(d, m);
            }
        }
        VariabiliMutate(d, m, before);
        return what;
    }
    // Edita > Variabili: R linked to X of a global-variables module of the document, or its link
    // taken away.
    std::string Collega(int d, RecordModulo& m, Scelte& s) {
        if (m.variabili.count == 0) return "no variable to link in " + Nome(d, m);
        const std::vector<int32_t> before = Codici(m);
        VoceVariabile entry;
        std::memcpy(&entry, BoxElementAt(m.variabili, 1), sizeof entry);
        std::string what;
        if (entry.moduloGlobale != 0) {
            entry.moduloGlobale = 0;
            entry.codiceGlobale = 0;
            what = "link taken from R in " + Nome(d, m);
        } else {
            const Box& table = Tabella(doc_[d], kModuloVariabili);
            if (table.count == 0) return "no globals to link to in " + Nome(d, m);
            const RecordModulo& g =
                *ElementoAt(table, 1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(table.count))))
                     .modulo;
            if (g.variabili.count == 0) return "no global variable in " + Nome(d, g);
            const auto& x = *reinterpret_cast<const VoceVariabile*>(BoxElementAt(g.variabili, 1));
            if (x.tipo != entry.tipo) return "no global of R's type in " + Nome(d, g);
            entry.moduloGlobale = g.codice;
            entry.codiceGlobale = x.codice;
            what = "R in " + Nome(d, m) + " linked to " + Nome(d, g);
        }
        const double value = 2.5;
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(doc_[d], m, entry, &value, element, u"R", 14);
        VariabiliMutate(d, m, before);
        return what;
    }
    // Edita > Variabili globali: the first variable of a global-variables module deleted when no
    // variable links to it (the dialog refuses it otherwise), or one made again as X = 2.5.
    std::string Globale(int d, Scelte& s) {
        const Box& table = Tabella(doc_[d], kModuloVariabili);
        if (table.count == 0) return "no global variables";
        RecordModulo& g =
            *ElementoAt(table, 1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(table.count)))).modulo;
        ElementoNomeVariabile element{0, 2};
        std::string what;
        if (g.variabili.count == 0) {
            VoceVariabile entry{};
            entry.tipo = kVariabileReale;
            entry.lunghezza = 8;
            const double value = 2.5;
            AccessEditVar(doc_[d], g, entry, &value, element, u"X", 12);
            what = "global made in " + Nome(d, g);
        } else {
            VoceVariabile entry;
            std::memcpy(&entry, BoxElementAt(g.variabili, 1), sizeof entry);
            if (entry.contatore > 0) return "global in use in " + Nome(d, g);
            AccessEditVar(doc_[d], g, entry, nullptr, element, u"X", 15);
            what = "global deleted in " + Nome(d, g);
        }
        RicostruisciValoriCorrenti(g);
        return what;
    }

    // The variables' current values follow, as the dialog's OK makes them; what the history
    // would bring back loses, as the program's dialog has it, its bindings to the variables
    // deleted and to those its fields can no longer take. A variable given another value keeps
    // them bound.
    void VariabiliMutate(int d, RecordModulo& m, const std::vector<int32_t>& before) {
        RicostruisciValoriCorrenti(m);
        std::vector<int32_t> released;
        for (const int32_t code : before)
            if (BoxElementFind(m.variabili, code) == 0) released.push_back(code);
        Pile& piles = pile_[{d, m.tipo, m.codice}];
        for (auto* stack : {&piles.annulla, &piles.ripristina})
            for (std::vector<uint8_t>& record : *stack)
                UndoSvincolaParametri(m, record, released);
    }

    // The clipboard document and the document to import, as files hold them.
    static void SalvaAppunti(RecordDocumento& document, int32_t kind) {
        if (corrente_) corrente_->appunti_ = Scritto(document, kind);
    }
    static void LeggiFile(RecordDocumento& document, int32_t kind, int32_t& failed) {
        failed = 1;
        if (!corrente_) return;
        const bool clipboard = kind == kFileAppunti;
        std::string said;
        if (Letto(clipboard ? corrente_->appunti_ : corrente_->importato_,
                  clipboard ? kFileAppunti : kFileDocumento, document, said))
            failed = 0;
        // Told as the edit's own notice, so that the sequence reports it.
        const std::string text = "reading " + said;
        if (!said.empty())
            platform::ShowMessageBox(
                {text, "", platform::MessageButtons::Ok, platform::MessageIcon::None, nullptr});
    }

    RecordDocumento doc_[kDocumenti]{};
    std::map<Chiave, Pile> pile_;
    int32_t nomi_ = 0;
    int32_t importazioni_ = 0;
    std::vector<uint8_t> appunti_, importato_;
    SaveDocToTempFileHandler previousSave_ = nullptr;
    ImportDocFileHandler previousImport_ = nullptr;
    ValoriMostratiUndo previousShown_ = nullptr;
    static inline Sequenza* corrente_ = nullptr;
};

// Runs the edits the input chooses, saving and reading back after each; the first disagreement
// as "<edits so far>: <what differs>", empty when there is none. A document whose file is the one
// already read back is compared with what that reading gave.
inline std::string EseguiSequenza(const uint8_t* data, size_t size) {
    Scelte choices(data, size);
    Sequenza sequence;
    std::string done;
    struct Riletto {
        Riletto() { CreateDocumento(document); }
        ~Riletto() { TerminateDocumento(document); }
        Riletto(const Riletto&) = delete;
        Riletto& operator=(const Riletto&) = delete;
        std::vector<uint8_t> file;
        RecordDocumento document{};
    } read[Sequenza::kDocumenti];
    for (int32_t step = 0; step < 64 && !choices.Finite(); ++step) {
        std::string said;
        {
            Avvisi edits;
            done += sequence.Passo(choices) + "; ";
            said = edits.Take();
        }
        if (!said.empty()) return done + ": while editing " + said;
        for (int d = 0; d < Sequenza::kDocumenti; ++d) {
            const std::string where = "document " + std::to_string(d) + " ";
            std::vector<uint8_t> file = Scritto(sequence.Documento(d), kFileDocumento);
            if (file.empty()) return done + ": " + where + "not written";
            if (file != read[d].file) {
                TerminateDocumento(read[d].document);
                CreateDocumento(read[d].document);
                read[d].file.clear();
                Avvisi reading;
                std::string text;
                const bool ok = Letto(file, kFileDocumento, read[d].document, text);
                said = reading.Take() + text;
                if (!said.empty()) return done + ": reading " + where + said;
                if (!ok) return done + ": " + where + "not read";
                read[d].file = std::move(file);
            }
            const std::string differs = Differenze(sequence.Documento(d), read[d].document);
            if (!differs.empty()) return done + ": " + where + differs;
        }
    }
    return std::string();
}

} // namespace sequencefuzz
