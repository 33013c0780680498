// Helpers shared by the undo, counter, object-access, module-list and extents tests: a document
// with modules of each kind, objects of a few types built in working form, and a snapshot of a
// module's objects and counters to compare byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/variables.h"
#include "platform/core/message_box.h"

namespace accesstest {

inline void PutInt(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}
// Gives the text object o the text of length characters as its two stored blocks (characters
// and line table), whatever their lengths.
inline void PutTextBlocks(OggettoEspanso& o, const char16_t* text, int32_t length) {
    std::vector<uint8_t> characters, table;
    BlocchiTesto(text, length, characters, table);
    const auto n1 = static_cast<int32_t>(characters.size()), n2 = static_cast<int32_t>(table.size());
    void* block = o.variabile;
    Reallocate(block, n1 + n2);
    o.variabile = static_cast<uint8_t*>(block);
    o.dimVariabile = n1 + n2;
    std::memcpy(o.variabile, characters.data(), characters.size());
    std::memcpy(o.variabile + n1, table.data(), table.size());
    std::memcpy(o.fissa + kOffTestoCaratteri, &n1, 4);
    std::memcpy(o.fissa + kOffTestoTabella, &n2, 4);
}
inline int32_t GetInt(const void* base, int64_t at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + at, 4);
    return v;
}
inline void PutReal(uint8_t* at, double v) {
    std::memcpy(at, &v, 8);
}

// An owned working object.
struct Oggetto {
    explicit Oggetto(int32_t tipo) { CreateOggettoTipo(o, tipo); }
    ~Oggetto() { TerminateOggetto(o); }
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    OggettoEspanso o{};
};

// Identity frame at origin (x, y, z).
inline void SetFrame(OggettoEspanso& o, double x, double y, double z) {
    PutReal(o.fissa + kOffOrigine, x);
    PutReal(o.fissa + kOffOrigine + 8, y);
    PutReal(o.fissa + kOffOrigine + 16, z);
    for (int32_t i = 0; i < 9; ++i)
        PutReal(o.fissa + kOffMatrice + 8 * i, (i % 4 == 0) ? 1.0 : 0.0);
}

// A style reference of kind index k (kIndiceColore..kIndicePunto), where the type has one.
inline void SetStyle(OggettoEspanso& o, int32_t k, int32_t code) {
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    if (layout && layout->riferimento[k] >= 0) PutInt(o.fissa + layout->riferimento[k], code);
}

inline void SetParameters(OggettoEspanso& o, const std::vector<int32_t>& words) {
    const int32_t bytes = static_cast<int32_t>(words.size() * 4);
    if (bytes > o.dimParametri) {
        Deallocate(o.parametri);
        Allocate(o.parametri, bytes);
        o.dimParametri = bytes;
    }
    std::memcpy(o.parametri, words.data(), static_cast<size_t>(bytes));
    o.numParametri = static_cast<int32_t>(words.size() / 3);
}

inline void SetInstance(OggettoEspanso& o, int32_t kind, int32_t code) {
    PutInt(o.fissa + kOffModuloTipo, kind);
    PutInt(o.fissa + kOffModuloCodice, code);
    for (int32_t i = 0; i < 3; ++i)
        PutReal(o.fissa + kOffModuloScala + 8 * i, 1.0);
}

inline void SetModuleFill(OggettoEspanso& o, int32_t kind, int32_t code) {
    o.fissa[kOffRiempimentoModo] = 3;
    PutInt(o.fissa + kOffRiempimentoModulo, kind);
    PutInt(o.fissa + kOffRiempimentoModulo + 4, code);
}

inline ElementModulo& ModuleElement(RecordDocumento& doc, const RecordModulo& m) {
    Box* table = nullptr;
    GetPointerBoxModuli(doc, m.tipo, table);
    return *reinterpret_cast<ElementModulo*>(BoxElementAt(*table, BoxElementFind(*table, m.codice)));
}

inline int32_t StyleCounter(const RecordModulo& m, int32_t k, int32_t code) {
    const Box& entries = m.stili[k].voci;
    const int32_t pos = BoxElementFind(entries, code);
    return pos ? reinterpret_cast<const BoxElementHead*>(BoxElementAt(entries, pos))->fourth : -999;
}

inline const DescrittoreOggetto& Descriptor(const RecordModulo& m, int32_t pos) {
    return *reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(m.oggetti, pos));
}

inline std::vector<int32_t> Codes(const RecordModulo& m) {
    std::vector<int32_t> codes;
    for (int32_t p = 1; p <= m.oggetti.count; ++p)
        codes.push_back(Descriptor(m, p).codice);
    return codes;
}

// The module's objects (descriptor words from the length on, packed data less the extents head)
// and every style and variable counter, as one byte string.
inline std::vector<uint8_t> Snapshot(const RecordModulo& m) {
    std::vector<uint8_t> out;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    for (int32_t p = 1; p <= m.oggetti.count; ++p) {
        const DescrittoreOggetto& d = Descriptor(m, p);
        add(&d.lunghezza, sizeof d - 4);
        add(BoxElementData(m.oggetti, p) + kDimTestaOggetto,
            static_cast<size_t>(d.lunghezza - kDimTestaOggetto));
    }
    for (const StiliModulo& t : m.stili)
        for (int32_t e = 1; e <= t.voci.count; ++e)
            add(BoxElementAt(t.voci, e) + 4, 12);
    // A module or variable counter of -1 (referred to earlier, no longer) is history rather than
    // content: files store it as 0, and undo cannot tell it from 0.
    for (int32_t v = 1; v <= m.variabili.count; ++v) {
        const int32_t words[2] = {
            GetInt(BoxElementAt(m.variabili, v), 8),
            GetInt(BoxElementAt(m.variabili, v), 12) == -1 ? 0 : GetInt(BoxElementAt(m.variabili, v), 12)};
        add(words, sizeof words);
    }
    return out;
}

// A document with one opened module of each kind that holds objects, and a variables module.
// Puts the object, packed, at the end of the module's list as a damaged file holds it, without
// the object list's check (which refuses it) or its counters and undo.
inline int32_t InsertDamaged(RecordModulo& m, OggettoEspanso& o) {
    int32_t code = 0, pos = 0;
    NewCodeBox(m.oggetti, code, pos);
    o.codice = code;
    DescrittoreOggetto d{};
    uint8_t* data = nullptr;
    Allocate(data, 0);
    ComprimiOggetto(o, d, data);
    BoxElementIns(m.oggetti, pos, &d, data);
    Deallocate(data);
    return code;
}

struct Documento {
    Documento() {
        CreateDocumento(doc);
        drawing = Open(kModuloDisegno, u"Disegno");
        block = Open(kModuloBlocco, u"Blocco");
        procedure = Open(kModuloProcedura, u"Procedura");
    }
    ~Documento() { TerminateDocumento(doc); }
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    RecordModulo* Open(int32_t kind, const char16_t* name) {
        RecordModulo* m = nullptr;
        int32_t code = 0;
        OpenModulo(doc, m, kind, code, name);
        return m;
    }

    int32_t Insert(RecordModulo& m, OggettoEspanso& o, int32_t pos = 0,
                   int32_t placement = kInserisciInFondo) {
        AccessMDOgg(doc, m, o, pos, kAccessoInserisci, placement, 0);
        return o.codice;
    }
    int32_t InsertDamaged(RecordModulo& m, OggettoEspanso& o) { return accesstest::InsertDamaged(m, o); }

    // Adds an integer variable to the module and returns its code.
    int32_t AddVariable(RecordModulo& m, const std::u16string& name) {
        VoceVariabile entry{};
        entry.tipo = kVariabileIntera;
        entry.lunghezza = 4;
        int32_t value = 0;
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(doc, m, entry, &value, element, name.data(), kAccessoAggiungi);
        return entry.codice;
    }

    RecordDocumento doc{};
    RecordModulo* drawing = nullptr;
    RecordModulo* block = nullptr;
    RecordModulo* procedure = nullptr;
};

// Gives the object with that code the tie entries (one per partner code) and stores it again.
inline void SetTies(RecordModulo& m, int32_t code, const std::vector<int32_t>& partners) {
    const int32_t pos = BoxElementFind(m.oggetti, code);
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(m.oggetti, pos), Descriptor(m, pos));
    const int32_t bytes = static_cast<int32_t>(partners.size()) * kDimLegame;
    if (bytes > o.dimLegami) {
        Deallocate(o.legami);
        Allocate(o.legami, bytes);
        o.dimLegami = bytes;
    }
    for (size_t i = 0; i < partners.size(); ++i) {
        const int32_t tie[6] = {2, 0, partners[i], 0, 0, 0};
        std::memcpy(o.legami + i * kDimLegame, tie, sizeof tie);
    }
    o.numLegami = static_cast<int32_t>(partners.size());
    AccessOggReplace(m, o, pos);
    TerminateOggetto(o);
}

// Takes the module's current undo buffer as one record and gives the module a fresh buffer, as
// the shell does when a command ends.
inline std::vector<uint8_t> TakeUndo(RecordModulo& m) {
    const int32_t used = GetInt(m.undo, 0);
    std::vector<uint8_t> record(static_cast<const uint8_t*>(m.undo),
                                static_cast<const uint8_t*>(m.undo) + (used < 12 ? 12 : used));
    if (used < 12) {
        PutInt(record.data(), 12);
        PutInt(record.data() + 4, kUndoOggetti);
        PutInt(record.data() + 8, 0);
    }
    Deallocate(m.undo);
    Allocate(m.undo, 0);
    return record;
}

// Applies a record and returns its inverse.
inline std::vector<uint8_t> Apply(RecordDocumento& doc, RecordModulo& m, const std::vector<uint8_t>& record) {
    void* result = nullptr;
    Allocate(result, 64);
    UndoRedo(doc, m, record.data(), result);
    const int32_t used = GetInt(result, 0);
    std::vector<uint8_t> inverse(static_cast<const uint8_t*>(result),
                                 static_cast<const uint8_t*>(result) + (used > 0 ? used : 0));
    Deallocate(result);
    return inverse;
}

// Records the message boxes asked for while alive.
class MessageRecorder {
  public:
    MessageRecorder() {
        current_ = this;
        previous_ = platform::SetMessageBoxHandler(&Record);
    }
    ~MessageRecorder() {
        platform::SetMessageBoxHandler(previous_);
        current_ = nullptr;
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        if (current_) current_->texts_.emplace_back(request.text);
        return platform::kMessageOk;
    }
    static inline MessageRecorder* current_ = nullptr;
    platform::MessageBoxHandler previous_ = nullptr;
    std::vector<std::string> texts_;
};

} // namespace accesstest
