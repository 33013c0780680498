// The section data-base management command and its mask.
#include "analysis/engine/masks/database_mask.h"

#include <cstring>

#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/packed_elements.h"
#include "analysis/engine/store/section_database.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// Sizes in bytes: a name of 64 UTF-16 units takes 128, and the mask row adds three 4-byte flags,
// 140 in all.
constexpr int32_t kNameBytes = 2 * kDataBaseNameUnits;
constexpr int32_t kRowBytes = kNameBytes + 12;
constexpr int32_t kListTitle = 18170;  // "ELENCO ELEMENTI PRESENTI NEL FILE"
constexpr int32_t kNameExists = 18521; // a name already present (case not counting)
constexpr int32_t kNameMissing = 18523;
constexpr int32_t kNameEmpty = 18524;

// State shared by the list, the mask routines and the operations. The name stays here between
// passes of the mask, so a refused name is shown again for correction.
char16_t g_name[kDataBaseNameUnits] = {};
int32_t g_operation = kDataBaseNoOperation;

// The status is 0 however the command ends, cancelled or failed included.
void Command(const int32_t& code, int32_t& status) {
    GestioneDBE(code);
    status = 0;
}

void Check(ErrorList& list, MaskDescriptor&) {
    ControlGestioneDBE(list);
}

// Puts the project's element of the kind under the current name into the store.
void StoreElement(DBStore& store, const DataBaseKind& kind, const uint8_t* record, int32_t key) {
    // The work is done on a copy, so writing the library name over the first 128 bytes leaves the
    // project's own record as it was. A kind's elementBytes must not exceed this buffer.
    static uint8_t element[29068];
    std::memcpy(element, record + kind.sourceOffset, static_cast<size_t>(kind.elementBytes));
    std::memcpy(element, g_name, kNameBytes);
    void* packed = nullptr;
    int32_t length = 0;
    ComprimiElem(element, packed, length, kind.kind);
    // A null result from the packing stores nothing.
    if (packed) {
        DBStorePut(store, packed, length, 0, key);
        Deallocate(packed);
    }
}

// Runs the management mask until an operation is done, refused for want of a source, or
// cancelled. True when the store is to be written.
bool RunOperations(DBStore& store, const DataBaseKind& kind) {
    // Only a name clash or a missing name goes round again; every other path returns.
    for (;;) {
        int32_t confirmed = 0;
        InputGestioneDBE(kind.commandId, confirmed);
        if (confirmed == 0) return false;
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* record = GetBoxPacket(size, a, kind.sourceCode, b);
        const bool needsSource = g_operation == kDataBaseAdd || g_operation == kDataBaseReplace;
        // The record must reach the end of the element, not merely exist, since StoreElement
        // copies elementBytes from sourceOffset. Deleting needs no source.
        if (needsSource && (!record || size < kind.sourceOffset + kind.elementBytes)) {
            MessageBoxIds(kind.missingSourceId, 2);
            return false;
        }
        // Positions count from 1 and 0 means not found, hence the position - 1 when the index is
        // read.
        const int32_t position = DBFindName(store, g_name);
        switch (g_operation) {
        case kDataBaseAdd: {
            if (position > 0) {
                MessageBoxIds(kNameExists, 1);
                continue;
            }
            int32_t key = 0;
            DBStoreNewKey(store, key);
            StoreElement(store, kind, record, key);
            return true;
        }
        case kDataBaseReplace:
            if (position == 0) {
                MessageBoxIds(kNameMissing, 1);
                continue;
            }
            // Reusing the entry's key puts the new element in place of the old one, where adding
            // takes a new key.
            StoreElement(store, kind, record, store.index[position - 1].key);
            return true;
        case kDataBaseDelete:
            if (position == 0) {
                MessageBoxIds(kNameMissing, 1);
                continue;
            }
            DBStoreEdit(store, position, store.index[position - 1], nullptr, 5);
            return true;
        default:
            return true; // no operation: the library is written compacted
        }
    }
}

} // namespace

char16_t* DataBaseCurrentName() {
    return g_name;
}

int32_t& DataBaseOperation() {
    return g_operation;
}

// Runs the whole command: choose the library, read it into a store, pick a name, run the mask,
// then write the store back only if RunOperations asks for it.
void GestioneDBE(const int32_t& maskId) {
    const DataBaseKind* kind = FindDataBaseKind(maskId);
    // A kind found under an id other than its own command is refused as well.
    if (!kind || kind->commandId != maskId) {
        DOCFatalError("GestioneDBE", 11);
        return;
    }
    FileHeader24 expected{};
    GetCodesDBE(expected, kind->kind);
    char path[kPathBytes] = {};
    // Starts as refused, so the command stops unless the check clears it.
    int32_t refused = 1;
    DBFileOpenCheck(expected, path, kind->filterTextId, kind->patternId, refused, 1);
    if (refused) return;
    // Held open for the whole command, so that no second instance changes the library meanwhile.
    EngineFile file = 0;
    OpenFile(file, path, kOpenExisting, kAccessReadWrite);
    if (file == 0) return;
    DBStore store{};
    DBStoreInit(store);
    if (DBStoreRead(store, file, path)) {
        std::vector<char16_t> names = DBElemNames(store);
        int32_t count = store.count;
        // Sorting parts the list order from the store order, so the choice is carried on as a name
        // and looked up again by DBFindName.
        DBSortNames(names.data(), count);
        int32_t stride = kNameBytes;
        int32_t title = kListTitle;
        int32_t selection = 0;
        DOCSelectList(names.data(), count, stride, title, selection);
        std::memset(g_name, 0, sizeof g_name);
        // The selection counts from 1: choice 3 copies from unit 128. With no valid choice the
        // name stays empty and the mask opens blank.
        if (selection >= 1 && selection <= count)
            std::memcpy(g_name, names.data() + int64_t{selection - 1} * kDataBaseNameUnits, sizeof g_name);
        g_name[kDataBaseNameUnits - 1] = u'\0';
        if (RunOperations(store, *kind)) DBStoreWrite(expected, store, path);
    }
    // Reached after a failed read or a cancelled mask too, so the store and the file are released
    // on each path once the file is open.
    DBStoreFree(store);
    CloseFile(file, path, 0);
}

// The column widths, 128 + 4 + 4 + 4, must add up to kRowBytes.
void InputGestioneDBE_Mask(MaskDescriptor& d, const int32_t& maskId) {
    d = {};
    d.maskId = maskId;
    d.key = maskId;
    d.rows = 1;
    d.rowSize = kRowBytes;
    d.columns = 4;
    SetMaskColumn(d, 1, {17018, 17019, 40, kMaskUtf16Text, kNameBytes, 0, 0});
    SetMaskColumn(d, 2, {17391, 17392, 0, kMaskBool32, 4, 0, 511});
    SetMaskColumn(d, 3, {17393, 17394, 0, kMaskBool32, 4, 0, 512});
    SetMaskColumn(d, 4, {17395, 17396, 0, kMaskBool32, 4, 0, 512});
}

// Direction 1 fills the mask from the current name; any other value takes the name back. The
// operation flags are not moved here but read once the mask is confirmed.
void InputGestioneDBE_Memory(MaskDescriptor& d, const int32_t& direction) {
    uint8_t* values = MaskValues(d);
    if (!values) return;
    if (direction == 1) {
        std::memcpy(values, g_name, kNameBytes);
        return;
    }
    std::memcpy(g_name, values, kNameBytes);
    g_name[kDataBaseNameUnits - 1] = u'\0';
}

// Reads the current name, not the mask's values, so the name must have been taken back first.
// Trimming a copy keeps the name as typed, and one that trims to nothing is an error.
void ControlGestioneDBE(ErrorList& list) {
    char16_t name[kDataBaseNameUnits] = {};
    std::memcpy(name, g_name, sizeof name);
    TrimUCString(name, kDataBaseNameUnits);
    if (name[0] == u'\0') ErrorListAdd(list, kNameEmpty, 2);
}

void InputGestioneDBE(const int32_t& maskId, int32_t& confirmed) {
    // Set first, so a failed allocation counts as a cancel.
    confirmed = 0;
    MaskDescriptor d;
    InputGestioneDBE_Mask(d, maskId);
    uint8_t* values = AllocateMaskValues(d, kRowBytes);
    if (!values) return;
    std::memcpy(values, g_name, kNameBytes);
    const int32_t button = ShowMaskChecked(d, 3, "InputGestioneDBE");
    if (button == kMaskButtonOk) {
        std::memcpy(g_name, values, kNameBytes);
        g_name[kDataBaseNameUnits - 1] = u'\0';
        TrimUCString(g_name, kDataBaseNameUnits);
        // With several flags set, the later column wins: add and delete both at 1 gives delete. A
        // cancelled mask leaves the previous operation in place.
        g_operation = MaskInt(d, 4) == 1   ? kDataBaseDelete
                      : MaskInt(d, 3) == 1 ? kDataBaseReplace
                      : MaskInt(d, 2) == 1 ? kDataBaseAdd
                                           : kDataBaseNoOperation;
        confirmed = 1;
    }
    FreeMaskValues(d);
}

void InstallDataBaseMaskRoutines() {
    SetInputRoutine(10091, Command);
    SetMaskRoutines(10091, {InputGestioneDBE_Memory, nullptr, Check});
}
