#include "cad/engine/database/document_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_file.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_checks.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/use_counters.h"
#include "platform/core/fatal.h"

static_assert(std::endian::native == std::endian::little, "the engine block is byte-copied little-endian");

namespace {

constexpr int32_t kTipiModulo[kNumTipiModulo] = {kModuloDisegno, kModuloBlocco, kModuloProcesso,
                                                 kModuloProcedura, kModuloVariabili};
constexpr int32_t kLenConteggi = 4 * kNumTipiModulo;
constexpr int32_t kLenTesta = static_cast<int32_t>(sizeof(RecordDocumento::testa));
static_assert(kLenTesta == 40);
constexpr int32_t kLenSlot = 16;
// The least a module frame takes: header, slot and a version-0 record with an empty name.
constexpr int32_t kMinLenFrame = kSizeCodiciFile2 + kLenSlot + 16;

// The notice of objects left out, and the two lines of its text.
constexpr int32_t kMsgOggettiTralasciati = 13112;
constexpr int32_t kTestoOggettiTralasciati = 13113;  // "Oggetti tralasciati: "
constexpr int32_t kTestoModuliTralasciati = 13114;   // "Moduli: "
constexpr int32_t kTestoLegamiTralasciati = 13115;   // "Collegamenti a variabili globali tralasciati: "
constexpr int32_t kTestoFinestreTralasciate = 13116; // "Finestre di moduli tralasciate: "
constexpr int32_t kTestoImpostazioni = 13124;        // "Impostazioni ripristinate: "
// The names of the settings a reader resets, in the order of their bits.
constexpr int32_t kNomiImpostazioni[] = {13134, 13144, 13154, 13160, 13161, 13162, 13163,
                                         13164, 13165, 13166, 13167, 13168, 13169};
constexpr int32_t kMessaggioAttenzione = 1;
constexpr int32_t kMaxTesto = 256;

std::u16string Numero(int32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

int32_t Word(const uint8_t* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}
void PutWord(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}

void WriteInt(platform::FileHandle file, int32_t v) {
    WriteFile(file, 0, &v, 4);
}

// The engine block starts behind the header and the shell's block.
int32_t StartOfBlock(const CodiciFile1& header) {
    return header.testa.posApplicazione > 0 ? kSizeCodiciFile1 + 1 + header.testa.lenApplicazione
                                            : kSizeCodiciFile1 + 1;
}

// The load checks expand every stored object and would end the program on a damaged one, so the
// fatal reports of the expansion are trapped while they run, and a damaged object is left out of
// the document instead. An object must hold what its kind stores (OggettoCoerente): drawing,
// measuring and editing trust its counts and values, and would end the program or set pixels
// outside their picture on one that does not. An object that places a module (an instance, a
// module fill) must name a module of the document: measuring or drawing it would otherwise look
// up a module that is not there.
bool g_oggettoAvariato = false;
void TrappolaOggettoAvariato(std::string_view) {
    g_oggettoAvariato = true;
}

bool ModuloPresente(const RecordDocumento& document, const OggettoEspanso& oggetto) {
    const bool places = oggetto.tipo == kTipoModulo ||
                        (oggetto.tipo == kTipoRiempimento && oggetto.dimFissa > kOffRiempimentoModo &&
                         oggetto.fissa[kOffRiempimentoModo] == 3);
    if (!places) return true;
    int32_t kind = 0;
    int32_t code = 0;
    GetModuloRecordOggetto(oggetto, kind, code);
    const int32_t index = IndiceTipoModulo(kind);
    return index != 0 && BoxElementFind(document.moduli[index - 1], code) != 0;
}

// Asked right after each object was expanded: the trap then tells whether that expansion failed.
bool OggettoAccettato(const RecordDocumento& document, const RecordModulo& module,
                      const OggettoEspanso& oggetto) {
    const bool expanded = !g_oggettoAvariato;
    g_oggettoAvariato = false;
    return expanded && OggettoCoerente(module, oggetto) && ModuloPresente(document, oggetto);
}

// The load checks of a document read whole, every object expanded once: an object that does not
// expand cleanly or that the checks above refuse is left out, the use counters of styles, modules
// and variables are recounted and the ties between the objects of every module but the variables
// modules are checked. False refuses the document (a fatal report outside an object's expansion),
// with nothing reported yet.
bool ControllaDocumentoLetto(RecordDocumento& document, ControlliLettura& checks) {
    g_oggettoAvariato = false;
    const platform::FatalErrorHandler previous = platform::SetFatalErrorHandler(&TrappolaOggettoAvariato);
    checks.Esegui(document, &OggettoAccettato);
    const bool accepted = !g_oggettoAvariato;
    platform::SetFatalErrorHandler(previous);
    return accepted;
}

// Reads from the current position and refuses, before every read, what the file no longer holds.
struct Lettore {
    platform::FileHandle file;
    int64_t left = 0;
    int32_t error = 0;

    bool Fail(int32_t code) {
        if (error == 0) error = code;
        return false;
    }
    bool Bytes(void* bytes, int64_t n) {
        if (error != 0) return false;
        if (n < 0) return Fail(kMsgFileIncompatibile);
        if (n > left) return Fail(kMsgLunghezzaFile);
        if (n > 0) ReadFile(file, 0, bytes, static_cast<int32_t>(n));
        left -= n;
        return true;
    }
    bool Int(int32_t& v) { return Bytes(&v, 4); }
    // A length that must be exactly `expected`.
    bool Fixed(int32_t expected) {
        int32_t v = 0;
        return Int(v) && (v == expected || Fail(kMsgFileIncompatibile));
    }
};

bool ReadDataBlock(Lettore& in, void*& block, int32_t& size) {
    int32_t n = 0;
    if (!in.Int(n)) return false;
    if (n < 0) return in.Fail(kMsgFileIncompatibile);
    if (n > in.left) return in.Fail(kMsgLunghezzaFile);
    if (n > 0) {
        void* fresh = nullptr;
        Allocate(fresh, n);
        if (!fresh) return in.Fail(kMsgLunghezzaFile);
        if (!in.Bytes(fresh, n)) {
            Deallocate(fresh);
            return false;
        }
        if (block) Deallocate(block);
        block = fresh;
    }
    size = n;
    return true;
}

bool ReadModules(Lettore& in, RecordDocumento& document, const int32_t (&counts)[kNumTipiModulo]) {
    for (int32_t k = 0; k < kNumTipiModulo; ++k) {
        Box& table = document.moduli[k];
        for (int32_t i = 1; i <= counts[k]; ++i) {
            uint8_t header[kSizeCodiciFile2];
            int32_t slot[4] = {};
            if (!in.Bytes(header, sizeof header) || !in.Bytes(slot, sizeof slot)) return false;
            const int32_t code = slot[2];
            if (code <= 0 || BoxElementFind(table, code) != 0) return in.Fail(kMsgFileIncompatibile);
            RecordModulo* module = nullptr;
            Allocate(module, static_cast<int32_t>(sizeof(RecordModulo)));
            if (!module) return in.Fail(kMsgLunghezzaFile);
            CreateModulo(*module, kTipiModulo[k]);
            module->codice = code;
            int32_t here = 0;
            GetFilePointer(in.file, here);
            int32_t result = 0;
            ReadModulo(in.file, *module, result);
            if (result != 0) {
                TerminateModulo(*module);
                Deallocate(module);
                return in.Fail(result);
            }
            int32_t after = 0;
            GetFilePointer(in.file, after);
            in.left -= after - here;
            ElementModulo element{module, code, slot[3]};
            BoxElementIns(table, i, &element, nullptr);
        }
    }
    return true;
}

// Reads the engine block into document (a record just created); the message code of a fault.
int32_t ReadBlock(platform::FileHandle file, RecordDocumento& document) {
    int64_t length = 0;
    if (!platform::FileLength(file, length) || length > INT32_MAX || length < kSizeCodiciFile1)
        return kMsgFileIncompatibile;
    CodiciFile1 header;
    ReadFile(file, 1, &header, kSizeCodiciFile1);
    const int32_t start = header.testa.posMotore;
    if (start <= kSizeCodiciFile1 || start > length + 1) return kMsgLunghezzaFile;
    SetFilePointer(file, start);
    Lettore in{file, length - (start - 1)};

    int32_t counts[kNumTipiModulo] = {};
    if (!in.Fixed(kLenConteggi) || !in.Bytes(counts, sizeof counts)) return in.error;
    int64_t frames = 0;
    for (const int32_t count : counts) {
        if (count < 0) return kMsgFileIncompatibile;
        frames += count;
    }
    // Counts that the file cannot hold are refused before any module is made.
    if (frames * kMinLenFrame > in.left) return kMsgLunghezzaFile;
    if (!in.Fixed(kLenTesta) || !in.Bytes(document.testa, kLenTesta)) return in.error;

    int32_t lists = 0;
    if (!in.Int(lists)) return in.error;
    if (lists < 0 || lists > kMaxLenListeCodici) return kMsgFileIncompatibile;
    uint8_t block[kMaxLenListeCodici] = {};
    if (!in.Bytes(block, lists)) return in.error;
    if (const int32_t code = CodificaListeCodici(document, block, lists, kCodificaDecodifica)) return code;

    if (!ReadDataBlock(in, document.dati1, document.dimDati1) ||
        !ReadDataBlock(in, document.dati2, document.dimDati2) || !ReadModules(in, document, counts))
        return in.error;
    return 0;
}

} // namespace

int32_t CodificaListeCodici(RecordDocumento& document, uint8_t* block, int32_t& length, int32_t direction) {
    if (direction == kCodificaCodifica) {
        document.numListe = kNumListeCodici;
        uint8_t* at = block;
        PutWord(at, kNumListeCodici);
        at += 4;
        for (const ListaCodici& list : document.liste) {
            const int32_t count = std::clamp(list.numero, 0, kMaxCodiciLista);
            PutWord(at, count);
            at += 4;
            for (int32_t i = 0; i < count; ++i, at += 4)
                PutWord(at, static_cast<int32_t>(static_cast<uint32_t>(list.codici[i]) >> 24));
        }
        length = static_cast<int32_t>(at - block);
        return 0;
    }
    // Decoding checks the whole block before the document takes anything from it.
    if (length < 4 || length > kMaxLenListeCodici) return kMsgFileIncompatibile;
    const int32_t lists = Word(block);
    if (lists < 0 || lists > kNumListeCodici) return kMsgFileIncompatibile;
    int32_t at = 4;
    for (int32_t l = 0; l < lists; ++l) {
        if (at + 4 > length) return kMsgFileIncompatibile;
        const int32_t count = Word(block + at);
        if (count < 0 || count > kMaxCodiciLista || at + 4 + 4 * count > length) return kMsgFileIncompatibile;
        at += 4 + 4 * count;
    }
    document.numListe = lists;
    at = 4;
    for (int32_t l = 0; l < lists; ++l) {
        const int32_t count = Word(block + at);
        at += 4;
        for (int32_t i = 0; i < count; ++i, at += 4) {
            int32_t& item = document.liste[l].codici[i];
            item = static_cast<int32_t>((static_cast<uint32_t>(item) & 0x00FFFFFFu) |
                                        (static_cast<uint32_t>(block[at]) << 24));
        }
    }
    return 0;
}

void WriteDocumento(platform::FileHandle file, RecordDocumento& document) {
    CodiciFile1 header;
    ReadFile(file, 1, &header, kSizeCodiciFile1);
    const int32_t start = StartOfBlock(header);
    SetFilePointer(file, start);

    WriteInt(file, kLenConteggi);
    for (const Box& table : document.moduli)
        WriteInt(file, table.count);
    WriteInt(file, kLenTesta);
    WriteFile(file, 0, document.testa, kLenTesta);

    uint8_t block[kMaxLenListeCodici] = {};
    int32_t lists = 0;
    CodificaListeCodici(document, block, lists, kCodificaCodifica);
    WriteInt(file, lists);
    WriteFile(file, 0, block, lists);

    WriteInt(file, document.dimDati1);
    WriteFile(file, 0, document.dati1, document.dimDati1);
    WriteInt(file, document.dimDati2);
    WriteFile(file, 0, document.dati2, document.dimDati2);

    for (int32_t k = 0; k < kNumTipiModulo; ++k) {
        Box& table = document.moduli[k];
        for (int32_t pos = 1; pos <= table.count; ++pos) {
            ElementModulo& element = *reinterpret_cast<ElementModulo*>(BoxElementAt(table, pos));
            // The frame's header carries no tick, so that saving the same document twice gives
            // the same engine block.
            CodiciFile2 frame;
            GetCodiciFile2(frame, kTipiModulo[k]);
            frame.formato = kFormatoFile;
            frame.tick = 0;
            WriteFile(file, 0, &frame, kSizeCodiciFile2);
            int32_t slotPos = 0;
            GetFilePointer(file, slotPos);
            int32_t slot[4] = {0, 0, element.code, std::max(element.counter, 0)};
            WriteFile(file, 0, slot, kLenSlot);
            int32_t moduleStart = 0;
            GetFilePointer(file, moduleStart);
            WriteModulo(file, *element.modulo);
            int32_t moduleEnd = 0;
            GetFilePointer(file, moduleEnd);
            slot[1] = moduleEnd - moduleStart;
            WriteFile(file, slotPos, slot, kLenSlot);
            SetFilePointer(file, moduleEnd);
        }
    }

    int32_t end = 0;
    GetFilePointer(file, end);
    ReadFile(file, 1, &header, kSizeCodiciFile1);
    header.testa.formato = kFormatoFile;
    header.testa.posMotore = start;
    header.testa.lenMotore = end - start;
    WriteFile(file, 1, &header, kSizeCodiciFile1);
    TruncateFile(file, end);
    SetFilePointer(file, end);
}

void ReadDocumento(platform::FileHandle file, RecordDocumento& document, int32_t& result,
                   OggettiTralasciati& leftOut) {
    leftOut.clear();
    RecordDocumento* fresh = nullptr;
    Allocate(fresh, static_cast<int32_t>(sizeof(RecordDocumento)));
    if (!fresh) {
        result = 1;
        return;
    }
    CreateDocumento(*fresh);
    ControlliLettura checks;
    int32_t code = ReadBlock(file, *fresh);
    if (code == 0 && !ControllaDocumentoLetto(*fresh, checks)) code = kMsgFileIncompatibile;
    if (code != 0) {
        TerminateDocumento(*fresh);
        Deallocate(fresh);
        MessageCode(code, result);
        result = 1;
        return;
    }
    // Read whole: the fresh record takes the place of the caller's, which held nothing yet; then
    // the repaired counters (a notice per table) and broken ties (an error) are reported.
    TerminateDocumento(document);
    std::memcpy(static_cast<void*>(&document), fresh, sizeof document);
    Deallocate(fresh);
    result = checks.Segnala(document) == 0 ? 0 : 1;
    if (result == 0) leftOut = checks.Tralasciati();
}

void ReadDocumento(platform::FileHandle file, RecordDocumento& document, int32_t& result) {
    OggettiTralasciati leftOut;
    ReadDocumento(file, document, result, leftOut);
    SegnalaTralasciati(document, leftOut);
}

void SegnalaTralasciati(RecordDocumento& document, const OggettiTralasciati& leftOut) {
    if (leftOut.empty()) return;
    const std::u16string text = u"\n" + TestoOggettiTralasciati(document, leftOut);
    // The capacity counts the ending NUL, which the length is measured to.
    MessageCodeNome(kMsgOggettiTralasciati, kMessaggioAttenzione, text.c_str(),
                    static_cast<int32_t>(text.size()) + 1);
}

std::u16string TestoOggettiTralasciati(RecordDocumento& document, const OggettiTralasciati& leftOut) {
    int32_t total = 0;
    int32_t links = 0;
    int32_t windows = 0;
    int32_t settings = 0;
    std::u16string modules;
    for (const ModuloTralasciato& entry : leftOut) {
        total += entry.oggetti;
        links += entry.legami;
        windows += entry.finestre;
        settings |= entry.impostazioni;
        // A window left out names a module the document does not hold, and a setting reset no
        // module at all: there is no name to give.
        if (entry.oggetti + entry.legami == 0) continue;
        RecordModulo* module = nullptr;
        GetPointerModulo(document, entry.tipo, entry.codice, module);
        if (!modules.empty()) modules += u", ";
        if (module)
            modules.append(module->nome, static_cast<size_t>(LenUCString(module->nome, kLenNomeModulo)));
        modules += u" (" + Numero(entry.oggetti + entry.legami) + u")";
    }
    std::u16string text;
    if (total > 0 || (links == 0 && windows == 0 && settings == 0))
        text += LoadUCText(kTestoOggettiTralasciati, kMaxTesto) + Numero(total) + u"\n";
    if (links > 0) text += LoadUCText(kTestoLegamiTralasciati, kMaxTesto) + Numero(links) + u"\n";
    if (windows > 0) text += LoadUCText(kTestoFinestreTralasciate, kMaxTesto) + Numero(windows) + u"\n";
    if (settings != 0) {
        std::u16string names;
        for (size_t bit = 0; bit < std::size(kNomiImpostazioni); ++bit) {
            if (!(settings & (1 << bit))) continue;
            if (!names.empty()) names += u", ";
            names += LoadUCText(kNomiImpostazioni[bit], kMaxTesto);
        }
        text += LoadUCText(kTestoImpostazioni, kMaxTesto) + names + u"\n";
    }
    if (modules.empty()) {
        if (!text.empty()) text.pop_back();
        return text;
    }
    return text + LoadUCText(kTestoModuliTralasciati, kMaxTesto) + modules;
}
