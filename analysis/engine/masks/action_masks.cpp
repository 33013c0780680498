// Axial forces, verification actions, reference action and domain precision.
#include "analysis/engine/masks/action_masks.h"

#include <cstring>

#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBlank = 18100;
constexpr int32_t kListOptions = kMaskDeleteRows | kMaskInsertRows | kMaskCopyCommands | kMaskEngineColours |
                                 kMaskNumberedRows; // 229
constexpr int32_t kAxialForcesCode = 4004;
constexpr int32_t kReferenceActionCode = 4010;
constexpr int32_t kVerifyActionsCode = 4011;
// There are five levels, one tick box each, so a column number in the precision mask is also the
// level it stands for.
constexpr int32_t kLevels = 5;
// 64 UTF-16 units of two bytes. With one double before it a row takes 8 + 128 = 136 bytes, with
// three doubles 24 + 128 = 152, which must agree with the row sizes in the header.
constexpr int32_t kNameBytes = 128;

// Clears the descriptor before filling it, so columns have to be set after this call; anything set
// earlier is lost.
void ListMask(MaskDescriptor& d, int32_t maskId, int32_t line, int32_t rows, int32_t maxRows, int32_t rowSize) {
    d = {};
    d.maskId = maskId;
    d.headerLineCount = 1;
    d.headerLines[0] = line;
    d.options = kListOptions;
    d.rows = rows;
    d.maxRows = maxRows;
    d.rowSize = rowSize;
}

// The rows of a stored list: attribute A, never more than the mask allows nor than the packet
// holds (a packet from a file may claim more).
int32_t StoredRows(int32_t code, int32_t rowSize, int32_t maxRows) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    // No packet, or a row count of zero or less, gives an empty list.
    if (!data || a <= 0) return 0;
    int32_t rows = a < maxRows ? a : maxRows;
    // The division drops a part row at the end: a packet of 300 bytes that claims 5 rows of 136
    // gives 300 / 136 = 2 rows.
    if (rows > size / rowSize) rows = size / rowSize;
    return rows;
}

// A buffer of the descriptor's rows filled from the packet's first bytes.
bool FillFromPacket(MaskDescriptor& d, int32_t code) {
    const int32_t bytes = d.rows * d.rowSize;
    uint8_t* values = AllocateMaskValues(d, bytes);
    if (!values) return false;
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    // Copies the smaller of the two sizes, so neither the mask buffer nor the packet is overrun
    // when they differ. An empty list copies nothing.
    if (data && bytes > 0) std::memcpy(values, data, static_cast<size_t>(bytes < size ? bytes : size));
    return true;
}

// A list keeps its row count in attribute A, where StoredRows looks for it on the next entry. A
// single record passes rowsInA as false and stores 0 there.
void StoreToPacket(const MaskDescriptor& d, int32_t code, bool rowsInA) {
    const int32_t rows = d.rows > 0 ? d.rows : 0;
    PutBoxPacket(MaskValues(d), rows * d.rowSize, rowsInA ? rows : 0, code, 0);
}

// The list and single-record masks of the packets: two copies, the second shown; OK stores the
// shown copy with its final rows, Annulla the first copy as read on entry.
int32_t RunPacketMask(MaskDescriptor& first, MaskDescriptor& shown, int32_t code, bool rowsInA,
                      const char* routine) {
    int32_t result = 0;
    // The mask is shown when both copies could be filled. If either allocation fails, result stays
    // 0, nothing is stored, and control still reaches the two calls that free the buffers.
    if (FillFromPacket(first, code) && FillFromPacket(shown, code)) {
        result = ShowMaskChecked(shown, kDialogPlain, routine);
        if (result == kMaskButtonOk) StoreToPacket(shown, code, rowsInA);
        if (result == kMaskButtonCancel) StoreToPacket(first, code, rowsInA);
    }
    FreeMaskValues(first);
    FreeMaskValues(shown);
    return result == kMaskButtonOk ? 1 : 0;
}

// Ticks the box of the current level. A level outside 1 to 5 leaves all five boxes clear.
void PrecisionToMask(MaskDescriptor& d) {
    const int32_t level = DOC().domainPrecision;
    for (int32_t c = 1; c <= kLevels; ++c)
        SetMaskInt(d, c, c == level ? 1 : 0);
}

// The loop does not stop at the first ticked box, so the highest one would win. Boxes 0, 0, 1, 0,
// 0 give level 3; with no box ticked the stored level stays as it is.
void PrecisionFromMask(const MaskDescriptor& d) {
    for (int32_t c = 1; c <= kLevels; ++c)
        if (MaskInt(d, c) == 1) DOC().domainPrecision = c;
}

// These three adapters give the input functions the signature that SetInputRoutine takes. The
// first argument is not used, and status receives the 1 or 0 of the input function.
void VerifyActionsCommand(const int32_t&, int32_t& status) { InputSVDOMI(status); }
void ReferenceActionCommand(const int32_t&, int32_t& status) { InputNRIF(status); }
void PrecisionCommand(const int32_t&, int32_t& status) { InputLevNpx(status); }

} // namespace

// The column sizes must add up to the packet's row size, because rows are copied between packet
// and mask as plain bytes: 8 + 128 = 136.
void InputNZDOMI_Mask(MaskDescriptor& d, int32_t rows) {
    ListMask(d, kMaskAxialForces, 11036, rows, kMaxAxialForces, kAxialForceRowBytes);
    d.columns = 2;
    SetMaskColumn(d, 1, {12059, 13056, 12, kMaskDouble, 8, 1401, 0});
    SetMaskColumn(d, 2, {12011, 13002, 48, kMaskUtf16Text, kNameBytes, 0, 0});
}

void InputSVDOMI_Mask(MaskDescriptor& d, int32_t rows) {
    ListMask(d, kMaskVerifyActions, 11038, rows, kMaxVerifyActions, kVerifyActionRowBytes);
    d.columns = 4;
    SetMaskColumn(d, 1, {12059, 13056, 12, kMaskDouble, 8, 1401, 0});
    SetMaskColumn(d, 2, {12060, 13057, 12, kMaskDouble, 8, 1403, 0});
    SetMaskColumn(d, 3, {12061, 13058, 12, kMaskDouble, 8, 1403, 0});
    SetMaskColumn(d, 4, {17035, 13002, 36, kMaskUtf16Text, kNameBytes, 0, 0});
}

// One row of one double with no row limit or list options, since this is a form and not a list.
void InputNRIF_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskReferenceAction;
    d.headerLineCount = 1;
    d.headerLines[0] = kBlank;
    d.rows = 1;
    d.rowSize = 8;
    d.columns = 1;
    SetMaskColumn(d, 1, {12053, 13056, 16, kMaskDouble, 8, 1401, 0});
}

void InputLevNpx_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskDomainPrecision;
    d.rows = 1;
    // Five flags of 4 bytes each, 20 bytes in all.
    d.rowSize = 4 * kLevels;
    d.columns = kLevels;
    // The labels run from 12581 to 12585. The first box has check code 511 and the other four have
    // 512.
    for (int32_t c = 1; c <= kLevels; ++c)
        SetMaskColumn(d, c, {12580 + c, 12580, 0, kMaskBool32, 4, 0, c == 1 ? 511 : 512});
}

void InputNZDOMI(int32_t& result) {
    // The row count is read once and given to both descriptors, so the copy for Annulla and the
    // shown copy start with the same shape.
    const int32_t rows = StoredRows(kAxialForcesCode, kAxialForceRowBytes, kMaxAxialForces);
    MaskDescriptor first, shown;
    InputNZDOMI_Mask(first, rows);
    InputNZDOMI_Mask(shown, rows);
    result = RunPacketMask(first, shown, kAxialForcesCode, true, "InputNZDOMI");
}

void InputSVDOMI(int32_t& result) {
    const int32_t rows = StoredRows(kVerifyActionsCode, kVerifyActionRowBytes, kMaxVerifyActions);
    MaskDescriptor first, shown;
    InputSVDOMI_Mask(first, rows);
    InputSVDOMI_Mask(shown, rows);
    result = RunPacketMask(first, shown, kVerifyActionsCode, true, "InputSVDOMI");
}

void InputNRIF(int32_t& result) {
    MaskDescriptor first, shown;
    InputNRIF_Mask(first);
    InputNRIF_Mask(shown);
    result = RunPacketMask(first, shown, kReferenceActionCode, false, "InputNRIF");
}

// Has its own sequence instead of RunPacketMask because the level lives in the project record, not
// in a packet. The two copies play the same parts: OK reads the shown one, Annulla the one filled
// on entry.
void InputLevNpx(int32_t& result) {
    result = 0;
    MaskDescriptor first, shown;
    InputLevNpx_Mask(first);
    InputLevNpx_Mask(shown);
    if (AllocateMaskValues(first, first.rowSize) && AllocateMaskValues(shown, shown.rowSize)) {
        PrecisionToMask(first);
        PrecisionToMask(shown);
        const int32_t button = ShowMaskChecked(shown, kDialogPlain, "InputLevNpx");
        if (button == kMaskButtonOk) PrecisionFromMask(shown);
        if (button == kMaskButtonCancel) PrecisionFromMask(first);
        result = button == kMaskButtonOk ? 1 : 0;
    }
    FreeMaskValues(first);
    FreeMaskValues(shown);
}

void InstallActionMaskRoutines() {
    SetInputRoutine(kMaskVerifyActions, VerifyActionsCommand);
    SetInputRoutine(kMaskReferenceAction, ReferenceActionCommand);
    SetInputRoutine(kMaskDomainPrecision, PrecisionCommand);
}
