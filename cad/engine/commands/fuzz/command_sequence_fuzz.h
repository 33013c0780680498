// The body of the command-sequence fuzzer, shared with the test that runs it on fixed inputs: the
// bytes choose a sequence of edits of a document (objects made, copied into another module,
// deleted and instances exploded by their commands' stores, modules duplicated, Annulla and Ripristina,
// variables retyped or deleted), and after each edit the document is saved and read back, and what was read
// must be what was in memory: every object of every module and every use counter, with no notice and no fatal
// error on the way.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/store_modified.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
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
#include "cad/engine/render/render_init.h"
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

// What went wrong while alive: the fatal reports and the message boxes, each kept as text.
class Avvisi {
  public:
    Avvisi() {
        current_ = this;
        previousFatal_ = platform::SetFatalErrorHandler(&Fatal);
        previousBox_ = platform::SetMessageBoxHandler(&Box);
    }
    ~Avvisi() {
        platform::SetFatalErrorHandler(previousFatal_);
        platform::SetMessageBoxHandler(previousBox_);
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
    static inline Avvisi* current_ = nullptr;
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
            }
        }
    }
    return std::string();
}

// The document saved and read back into `read`; what the read said, empty when it said nothing.
inline std::string SalvaERileggi(RecordDocumento& memory, RecordDocumento& read, int32_t& result) {
    fuzzfile::MemoryFile file;
    result = 1;
    if (file.handle() < 0) return std::string();
    CodiciFile1 header;
    GetCodiciFile1(header, kFileDocumento);
    WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
    WriteDocumento(file.handle(), memory);
    CloseCodiciFile1(file.handle());
    ::lseek(file.handle(), 0, SEEK_SET);
    Avvisi said;
    if (CheckCodiciFile1(file.handle(), kFileDocumento, kControlloApertura) != 0) return "header refused";
    OggettiTralasciati leftOut;
    ReadDocumento(file.handle(), read, result, leftOut);
    std::string text = said.Take();
    if (!leftOut.empty()) text += "objects left out; ";
    return text;
}

// A document under edit, its modules' undo and redo records kept as the shell keeps them.
class Sequenza {
  public:
    Sequenza() {
        InitRenderer();
        CreateDocumento(doc_);
        Nuovo(kModuloBlocco, u"B");
        Nuovo(kModuloBlocco, u"C");
        Nuovo(kModuloDisegno, u"D");
    }
    ~Sequenza() { TerminateDocumento(doc_); }
    Sequenza(const Sequenza&) = delete;
    Sequenza& operator=(const Sequenza&) = delete;

    RecordDocumento& Documento() { return doc_; }

    // One edit chosen by the input; a description of it for the report.
    std::string Passo(Scelte& s) {
        std::vector<RecordModulo*> modules = Moduli();
        RecordModulo& m = *modules[s.Next(static_cast<uint32_t>(modules.size()))];
        switch (s.Next(11)) {
        case 0:
            Inserisci(m, Linea(s));
            return Fine(m, "line in " + Nome(m));
        case 1: {
            const int32_t variable =
                m.variabili.count > 0 ? reinterpret_cast<VoceVariabile*>(BoxElementAt(m.variabili, 1))->codice
                                      : 0;
            Inserisci(m, Cerchio(s, variable));
            return Fine(m, "circle bound to " + std::to_string(variable) + " in " + Nome(m));
        }
        case 2:
        case 3: {
            // An instance of a block made before the module: no module comes to place itself.
            RecordModulo* placed = BloccoPrima(s, m);
            if (!placed) return "no block to place in " + Nome(m);
            Inserisci(m, Istanza(placed->codice));
            return Fine(m, "instance of " + Nome(*placed) + " in " + Nome(m));
        }
        case 4: {
            // Copy of an object of another module (Edita > Copia, Incolla into m).
            RecordModulo& from = *modules[s.Next(static_cast<uint32_t>(modules.size()))];
            if (from.oggetti.count == 0) return "nothing to copy from " + Nome(from);
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(
                from, 1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(from.oggetti.count))), o);
            std::string what = "copy from " + Nome(from) + " into " + Nome(m);
            int32_t kind = 0, code = 0;
            GetModuloRecordOggetto(o, kind, code);
            const bool placesLater = o.tipo == kTipoModulo && !(kind == kModuloBlocco && PrimaDi(code, m));
            // The copy keeps no ties and names no variable of another module.
            o.numLegami = 0;
            o.numParametri = 0;
            if (!placesLater) Inserisci(m, o);
            TerminateOggetto(o);
            return placesLater ? what + " refused" : Fine(m, what);
        }
        case 5:
            if (m.oggetti.count == 0) return "nothing to delete in " + Nome(m);
            Comando(m, kModCancella,
                    1 + static_cast<int32_t>(s.Next(static_cast<uint32_t>(m.oggetti.count))));
            return Fine(m, "Cancella in " + Nome(m));
        case 6: {
            const int32_t pos = PrimaIstanza(m);
            if (pos == 0) return "nothing to explode in " + Nome(m);
            Comando(m, kModEsplodi, pos);
            return Fine(m, "Esplodi in " + Nome(m));
        }
        case 7: {
            const int32_t n = names_++;
            const std::u16string name = u"M" + std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + n / 26 % 26));
            DuplicaModulo(doc_, m.tipo, m.codice, name.c_str());
            return "Duplica " + Nome(m);
        }
        case 8:
            return Storia(m, true) ? "Annulla in " + Nome(m) : "nothing to undo in " + Nome(m);
        case 9:
            return Storia(m, false) ? "Ripristina in " + Nome(m) : "nothing to redo in " + Nome(m);
        default:
            return Variabile(m, s);
        }
    }

  private:
    using Chiave = std::pair<int32_t, int32_t>;
    struct Pile {
        std::vector<std::vector<uint8_t>> annulla, ripristina;
    };

    static std::string Nome(const RecordModulo& m) {
        std::string name;
        for (int32_t i = 0; i < kLenNomeModulo && m.nome[i]; ++i)
            name += static_cast<char>(m.nome[i] < 128 ? m.nome[i] : '?');
        return name;
    }

    std::vector<RecordModulo*> Moduli() {
        std::vector<RecordModulo*> modules;
        for (int32_t kind : {kModuloBlocco, kModuloDisegno}) {
            const Box& table = Tabella(doc_, kind);
            for (int32_t pos = 1; pos <= table.count; ++pos)
                modules.push_back(ElementoAt(table, pos).modulo);
        }
        return modules;
    }

    void Nuovo(int32_t kind, const char16_t* name) {
        RecordModulo* m = nullptr;
        int32_t code = 0;
        OpenModulo(doc_, m, kind, code, name);
        VoceVariabile entry{};
        entry.tipo = kVariabileReale;
        entry.lunghezza = 8;
        const double value = 2.5;
        ElementoNomeVariabile element{0, 2};
        AccessEditVar(doc_, *m, entry, &value, element, u"R", 12);
        RicostruisciValoriCorrenti(*m);
    }

    // Blocks are made in code order and only place blocks of lower codes: a block's copy places
    // what it placed, which stays lower.
    bool PrimaDi(int32_t blockCode, const RecordModulo& m) const {
        return m.tipo == kModuloDisegno || blockCode < m.codice;
    }
    RecordModulo* BloccoPrima(Scelte& s, const RecordModulo& m) {
        std::vector<RecordModulo*> blocks;
        const Box& table = Tabella(doc_, kModuloBlocco);
        for (int32_t pos = 1; pos <= table.count; ++pos)
            if (PrimaDi(ElementoAt(table, pos).code, m)) blocks.push_back(ElementoAt(table, pos).modulo);
        return blocks.empty() ? nullptr : blocks[s.Next(static_cast<uint32_t>(blocks.size()))];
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

    void Inserisci(RecordModulo& m, const std::unique_ptr<Tenuto>& object) { Inserisci(m, object->o); }
    void Inserisci(RecordModulo& m, OggettoEspanso& o) {
        AccessMDOgg(doc_, m, o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    // A modification command's store on the object at pos, selected alone, as its job ends it.
    void Comando(RecordModulo& m, int32_t command, int32_t pos) {
        std::vector<uint8_t> bytes(sizeof(RecordInput), 0);
        RecordInput& r = *reinterpret_cast<RecordInput*>(bytes.data());
        r.command = command;
        const int32_t size = static_cast<int32_t>(2 * sizeof(ElementoSelezione));
        Allocate(r.selList, size);
        r.selListBytes = size;
        r.selCount = 1;
        r.selList[0].stato = kSelInsieme1;
        r.selList[0].codice =
            reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.oggetti, pos))->codice;
        ModifyObject_Store(doc_, m, r);
        if (r.selList) Deallocate(r.selList);
        if (r.pointBuffer) Deallocate(r.pointBuffer);
        if (r.boxA.kind != 0) TerminateBox(r.boxA);
        if (r.boxB.kind != 0) TerminateBox(r.boxB);
        if (r.objectBuilt.fissa) TerminateOggetto(r.objectBuilt);
    }

    // The module's undo buffer as one record of its history, as the shell takes it when a command
    // ends; a new command forgets what could be redone.
    std::string Fine(RecordModulo& m, std::string what) {
        std::vector<uint8_t> record = Prendi(m);
        if (record.empty()) return what;
        Pile& piles = pile_[{m.tipo, m.codice}];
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
    bool Storia(RecordModulo& m, bool undo) {
        Pile& piles = pile_[{m.tipo, m.codice}];
        std::vector<std::vector<uint8_t>>& from = undo ? piles.annulla : piles.ripristina;
        std::vector<std::vector<uint8_t>>& to = undo ? piles.ripristina : piles.annulla;
        if (from.empty()) return false;
        const std::vector<uint8_t> record = std::move(from.back());
        from.pop_back();
        void* result = nullptr;
        Allocate(result, 100);
        UndoRedo(doc_, m, record.data(), result);
        int32_t used = 0;
        if (result) std::memcpy(&used, result, 4);
        if (used >= 8)
            to.emplace_back(static_cast<const uint8_t*>(result), static_cast<const uint8_t*>(result) + used);
        Deallocate(result);
        return true;
    }

    // Edita > Variabili: R given another value, deleted when nothing uses it, or made again.
    std::string Variabile(RecordModulo& m, Scelte& s) {
        const std::vector<ImprontaVariabile> before = ImpronteVariabili(m);
        std::string what;
        if (m.variabili.count == 0) {
            VoceVariabile entry{};
            entry.tipo = kVariabileReale;
            entry.lunghezza = 8;
            const double value = 2.5;
            ElementoNomeVariabile element{0, 2};
            AccessEditVar(doc_, m, entry, &value, element, u"R", 12);
            what = "variable made in " + Nome(m);
        } else {
            VoceVariabile entry;
            std::memcpy(&entry, BoxElementAt(m.variabili, 1), sizeof entry);
            ElementoNomeVariabile element{0, 2};
            if (entry.contatore <= 0 && s.Next(2) == 0) {
                AccessEditVar(doc_, m, entry, nullptr, element, u"R", 15);
                what = "variable deleted in " + Nome(m);
            } else {
                const double value = 1.0 + s.Next(7) * 0.3;
                AccessEditVar(doc_, m, entry, &value, element, u"R", 14);
                what = "variable retyped in " + Nome(m);
            }
        }
        // The variables' current values follow, as the dialog's OK makes them; what the history
        // would bring back bound to what changed comes back unbound.
        RicostruisciValoriCorrenti(m);
        const std::vector<int32_t> released = VariabiliCambiate(m, before);
        Pile& piles = pile_[{m.tipo, m.codice}];
        for (auto* stack : {&piles.annulla, &piles.ripristina})
            for (std::vector<uint8_t>& record : *stack)
                UndoSvincolaParametri(m, record, released);
        return what;
    }

    RecordDocumento doc_{};
    std::map<Chiave, Pile> pile_;
    int32_t names_ = 0;
};

// Runs the edits the input chooses, saving and reading back after each; the first disagreement
// as "<edits so far>: <what differs>", empty when there is none.
inline std::string EseguiSequenza(const uint8_t* data, size_t size) {
    Scelte choices(data, size);
    Sequenza sequence;
    std::string done;
    for (int32_t step = 0; step < 64 && !choices.Finite(); ++step) {
        std::string said;
        {
            Avvisi edits;
            done += sequence.Passo(choices) + "; ";
            said = edits.Take();
        }
        if (!said.empty()) return done + ": while editing " + said;
        RecordDocumento read{};
        CreateDocumento(read);
        int32_t result = 1;
        said = SalvaERileggi(sequence.Documento(), read, result);
        std::string differs = result != 0 ? "not read" : Differenze(sequence.Documento(), read);
        TerminateDocumento(read);
        if (!said.empty()) return done + ": reading " + said;
        if (!differs.empty()) return done + ": " + differs;
    }
    return std::string();
}

} // namespace sequencefuzz
