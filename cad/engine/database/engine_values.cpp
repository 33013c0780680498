/*
 * Reads and writes engine values by number code, copying bytes between a field and the caller's
 * storage. The sign of the code picks the direction; the Load and Store wrappers force that sign
 * and pass on to the LoadStore routines, which hold the switches. A code that is unknown, or not
 * offered in the direction asked, ends in CADFatalError with nothing copied. Program-wide values
 * live in the single static g_pro, which InitValuePRO must fill before its defaults can be relied
 * on, while module values live in the record passed in.
 */
#include "cad/engine/database/engine_values.h"

#include <algorithm>
#include <cstring>

#include "cad/services/engine_services.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"

namespace {

// Zero until InitValuePRO runs, so the instance handle is null and the apertures are 0 before
// that.
RecordPRO g_pro{};

// Sizes of the records as this engine lays them out: the records that hold native addresses
// are wider than the 32-bit layout, so they report their real size and never less.
constexpr int32_t kSizeDocumento = 860;
constexpr int32_t kSizeModulo = 37280;
constexpr int32_t kSizeStiliModulo = 104;

// INT32_MIN has no positive counterpart, so std::abs must not see it. It stays as it is here and
// becomes INT32_MAX in PositiveOf; neither matches a code, so both end in the fatal error.
int32_t NegativeOf(int32_t code) {
    return code == INT32_MIN ? INT32_MIN : -std::abs(code);
}
int32_t PositiveOf(int32_t code) {
    return code == INT32_MIN ? INT32_MAX : std::abs(code);
}

// Copies exactly sizeof(T) bytes with no type check: value must point to storage of the field's
// own size, though it need not be aligned.
template <class T> void Get(void* value, const T& field) {
    std::memcpy(value, &field, sizeof(T));
}
template <class T> void Set(T& field, const void* value) {
    std::memcpy(&field, value, sizeof(T));
}
// Copies the address itself, not what it points to, so value must be a pointer-sized cell. The
// caller then works on the engine's own storage.
template <class T> void GetAddress(void* value, T* address) {
    void* cell = const_cast<void*>(static_cast<const void*>(address));
    std::memcpy(value, &cell, sizeof cell);
}

// The automatic value of a code 211..332, or -1.
int32_t AutomaticIndex(int32_t code) {
    switch (code) {
    case 211:
        return kAutoSpostX;
    case 212:
        return kAutoSpostY;
    case 213:
        return kAutoSpostZ;
    case 221:
        return kAutoRotazione;
    case 231:
        return kAutoSpecchio;
    case 241:
        return kAutoScala;
    case 251:
        return kAutoOffset;
    case 302:
        return kAutoRaccordoLineare;
    case 312:
        return kAutoRaccordoCircolare;
    case 322:
        return kAutoRaccordoQSpline;
    case 332:
        return kAutoRaccordoCSpline;
    default:
        return -1;
    }
}

} // namespace

RecordPRO& ValoriPRO() {
    return g_pro;
}

// Clears the whole record before setting defaults, so a later call also drops the owner window,
// the Ctrl state and the saved print settings.
void InitValuePRO(const void* instance) {
    std::memset(static_cast<void*>(&g_pro), 0, sizeof g_pro);
    g_pro.istanza = instance;
    // The first four defaults are paper lengths in metres, so 0.003 is 3 mm; the last two are
    // plain ratios.
    g_pro.dimCursore = 0.003;
    g_pro.aperturaPick = 0.002;
    g_pro.aperturaSnap = 0.004;
    g_pro.distanzaScala = 0.03;
    g_pro.margineTesto = 0.1;
    g_pro.limiteSpigolo = 10.0;
}

// Not every value goes both ways: 6 can only be written, 21 and 111 only read. StoreValuePRO with
// 21 therefore ends in the fatal error.
void LoadStoreValuePRO(void* value, int32_t code) {
    switch (code) {
    case 6:
        Set(g_pro.finestraPrincipale, value);
        return;
    case 71:
        Set(g_pro.ctrlPremuto, value);
        return;
    case -71:
        Get(value, g_pro.ctrlPremuto);
        return;
    case -21:
        Get(value, g_pro.stampaAccettata);
        return;
    case 101:
        Set(g_pro.dimCursore, value);
        return;
    case -101:
        Get(value, g_pro.dimCursore);
        return;
    case 102:
        Set(g_pro.aperturaPick, value);
        return;
    case -102:
        Get(value, g_pro.aperturaPick);
        return;
    case 103:
        Set(g_pro.aperturaSnap, value);
        return;
    case -103:
        Get(value, g_pro.aperturaSnap);
        return;
    case -111:
        Get(value, g_pro.distanzaScala);
        return;
    default:
        CADFatalError("LoadStoreValuePRO");
    }
}

void LoadValuePRO(void* value, int32_t code) {
    LoadStoreValuePRO(value, NegativeOf(code));
}
void StoreValuePRO(void* value, int32_t code) {
    LoadStoreValuePRO(value, PositiveOf(code));
}

// The sign is split off first, so each case handles both directions under one key. A case that
// lacks the requested direction breaks out of the switch to reach the fatal error at the end.
void LoadStoreValueMD(RecordModulo& module, void* value, int32_t code) {
    const bool get = code < 0;
    const int32_t key = get ? (code == INT32_MIN ? INT32_MAX : -code) : code;
    const int32_t automatic = AutomaticIndex(key);
    // Automatic values share one array and work both ways, so they are settled before the switch:
    // -221 reads the kAutoRotazione entry and 221 writes it.
    if (automatic >= 0) {
        if (get)
            Get(value, module.valoriAutomatici[automatic]);
        else
            Set(module.valoriAutomatici[automatic], value);
        return;
    }
    switch (key) {
    case 1:
        if (get) {
            GetAddress(value, module.nome);
        } else {
            const auto* name = static_cast<const char16_t*>(value);
            // The search stops at kLenNomeModulo units. A name with no NUL among them measures 0
            // and is stored as empty rather than cut short.
            const int32_t n = LenUCString(name, kLenNomeModulo);
            std::memcpy(module.nome, name, static_cast<size_t>(n) * sizeof(char16_t));
            if (n < kLenNomeModulo) module.nome[n] = 0;
        }
        return;
    case 2:
        if (!get) break;
        Get(value, module.tipo);
        return;
    case 3:
        get ? Get(value, module.codice) : Set(module.codice, value);
        return;
    case 4:
        get ? Get(value, module.flags) : Set(module.flags, value);
        return;
    case 5:
        get ? Get(value, module.dimIcona) : Set(module.dimIcona, value);
        return;
    case 6:
        get ? Get(value, module.dimDescrizione) : Set(module.dimDescrizione, value);
        return;
    case 9:
        get ? Get(value, module.alberoProcedura) : Set(module.alberoProcedura, value);
        return;
    case 10:
        get ? Get(value, module.grc) : Set(module.grc, value);
        return;
    case 11:
        if (!get) break;
        Get(value, module.oggetti.count);
        return;
    case 12:
        if (!get) break;
        Get(value, module.variabili.count);
        return;
    case 14:
        if (!get) break;
        GetAddress(value, &module.oggetti);
        return;
    case 20:
        // The two directions differ: a read yields the address of the array, whereas a write
        // copies the full array from value, which must hold that many bytes.
        if (get)
            GetAddress(value, module.ultimaModifica);
        else
            std::memcpy(module.ultimaModifica, value, sizeof module.ultimaModifica);
        return;
    case 21:
        if (get) break;
        Set(module.inizializzazioneGlobali, value);
        return;
    case 30:
        if (get) break;
        // Writes just the four bytes at kPrintFlagOffset and leaves the other print settings
        // alone; code 31 reads the address of the whole block.
        std::memcpy(module.stampa + kPrintFlagOffset, value, sizeof(int32_t));
        return;
    case 31:
        if (!get) break;
        GetAddress(value, module.stampa);
        return;
    case 40:
        if (get) {
            Get(value, module.layerCorrente);
        } else {
            // The layer goes through a local so that a number outside kLayerMin to kLayerMax
            // leaves the current layer unchanged.
            int32_t layer;
            Set(layer, value);
            if (layer < kLayerMin || layer > kLayerMax) {
                CADFatalError("LoadStoreValueMD_Layer");
                return;
            }
            module.layerCorrente = layer;
        }
        return;
    case 41:
        if (!get) break;
        // The address is that of entry 1, so the caller's index 0 is layer 1.
        GetAddress(value, &module.layer[1]);
        return;
    default:
        break;
    }
    CADFatalError("LoadStoreValueMD");
}

void LoadValueMD(RecordModulo& module, void* value, int32_t code) {
    LoadStoreValueMD(module, value, NegativeOf(code));
}
void StoreValueMD(RecordModulo& module, void* value, int32_t code) {
    LoadStoreValueMD(module, value, PositiveOf(code));
}

void ZeroValue(int32_t& value) {
    value = 0;
}

// Reports how many bytes to allocate for a record. Taking the larger of the fixed size and sizeof
// keeps the result large enough when native addresses widen the structure. An unknown code leaves
// size untouched.
void GetSizeStructure(int32_t& size, int32_t code) {
    switch (code) {
    case 1:
        size = std::max<int32_t>(kSizeDocumento, sizeof(RecordDocumento));
        return;
    case 2:
        size = std::max<int32_t>(kSizeModulo, sizeof(RecordModulo));
        return;
    case 3:
        size = kSizeGRC;
        return;
    case 4:
        size = kSizeFileStili;
        return;
    case 5:
        size = kSizeRecordInput;
        return;
    case 6:
        size = std::max<int32_t>(kSizeStiliModulo, sizeof(StiliModulo));
        return;
    default:
        CADFatalError("GetSizeStructure");
    }
}
