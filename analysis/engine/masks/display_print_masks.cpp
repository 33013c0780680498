// Display options, document name and print selection.
#include "analysis/engine/masks/display_print_masks.h"

#include <cstring>

#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Text id 18100 stands in the second field of the domain-result columns, where the columns of the
// bars' drawing mask carry their own texts 13551 and 13552.
constexpr int32_t kBlank = 18100;
// Both sizes describe one field: 128 UTF-16 units of 2 bytes make 256 bytes. Change them together
// and with documentName, which the exchange copies whole.
constexpr int32_t kNameBytes = 256;
constexpr int32_t kNameUnits = 128;
constexpr int32_t kPrintFlags = 9;
constexpr int32_t kPrintOptions = 35; // OK, Annulla and the printer set-up

// The print flags' columns: three groups of a heading and three flags.
constexpr int32_t kHeadings[3] = {15005, 15006, 15007};
// The order must follow that of the flags in GV().printSelection, because InputStampa copies them
// as one block and locks them by the same index.
constexpr int32_t kFlagLabels[kPrintFlags] = {15011, 15012, 15013, 15022, 15023, 15024, 15032, 15035, 15036};
// Skips the headings in columns 1, 5 and 9: flag 0 gives column 2, flag 3 gives 3 + 1 + 2 = 6 and
// flag 8 gives 8 + 2 + 2 = 12.
int32_t FlagColumn(int32_t flag) { return flag + flag / 3 + 2; } // flag 0-8

// Needs the value buffer in place, since the flag is cleared there before check code 501 gives way
// to 502. Locking a flag twice has the same effect as locking it once.
void LockFlag(MaskDescriptor& d, int32_t flag) {
    SetMaskInt(d, FlagColumn(flag), 0);
    d.checkCodes[FlagColumn(flag) - 1] = 502;
}

// Starts from 0, so an attribute that GetBoxAttrB leaves untouched counts as none.
int32_t AttributeB(int32_t code) {
    int32_t value = 0;
    GetBoxAttrB(value, code);
    return value;
}

void DocumentNameExchange(MaskDescriptor& d, const int32_t& direction) {
    uint8_t* values = MaskValues(d);
    if (!values) return;
    char16_t* name = DOC().documentName;
    if (direction == 1) {
        std::memcpy(values, name, kNameBytes);
        return;
    }
    std::memcpy(name, values, kNameBytes);
    name[kNameUnits - 1] = u'\0'; // the stored name always ends within its field
}

void DisplayCommand(const int32_t& code, int32_t& status) { InputOPZ(code, status); }
void DocumentNameCommand(const int32_t&, int32_t& status) { InputNDOC(status); }

} // namespace

void InputOPZ_Mask(MaskDescriptor& d, const int32_t& maskId) {
    d = {};
    if (maskId != kMaskDomainResults && maskId != kMaskBarDrawing) {
        // The descriptor has just been cleared, so its maskId stays 0; InputOPZ tests for that and
        // returns 0 without running the dialog.
        MaskFatal("InputOPZ_Mask");
        return;
    }
    d.maskId = maskId;
    d.key = maskId;
    d.rows = 1;
    if (maskId == kMaskDomainResults) {
        d.rowSize = 12;
        d.columns = 3;
        for (int32_t c = 1; c <= 3; ++c)
            SetMaskColumn(d, c, {12480 + c, kBlank, 0, kMaskBool32, 4, 0, 501});
    } else {
        d.rowSize = 8;
        d.columns = 2;
        SetMaskColumn(d, 1, {12484, 13551, 0, kMaskBool32, 4, 0, 511});
        SetMaskColumn(d, 2, {12485, 13552, 0, kMaskBool32, 4, 0, 512});
    }
}

void InputOPZ_Memory(MaskDescriptor& d, const int32_t& direction) {
    int32_t* options = DOC().resultOptions;
    if (d.maskId == kMaskDomainResults) {
        // The mask asks what is shown; the document keeps what is hidden.
        static constexpr int32_t kHidden[3] = {kHideDomainsNM, kHideDomains2D, kHideDomains3D};
        // The value is inverted both ways: a stored 0 fills the mask with 1, and that 1 goes back
        // as 0.
        for (int32_t c = 1; c <= 3; ++c) {
            if (direction == 1)
                SetMaskInt(d, c, options[kHidden[c - 1]] == 0 ? 1 : 0);
            else
                options[kHidden[c - 1]] = MaskInt(d, c) == 0 ? 1 : 0;
        }
        return;
    }
    // Two columns stand for one stored option: 0 fills them with 1 and 0, 1 with 0 and 1. On the
    // way back column 2 alone decides, so the stored value ends as 0 or 1.
    int32_t& fixed = options[kBarsFixedSize];
    if (direction == 1) {
        SetMaskInt(d, 1, fixed == 0 ? 1 : 0);
        SetMaskInt(d, 2, fixed == 1 ? 1 : 0);
    } else {
        fixed = MaskInt(d, 2) == 1 ? 1 : 0;
    }
}

void InputOPZ(const int32_t& code, int32_t& result) {
    MaskDescriptor backup, shown;
    InputOPZ_Mask(backup, code);
    InputOPZ_Mask(shown, code);
    result = backup.maskId == 0 ? 0 : RunBuiltMaskWithBackup(backup, shown, InputOPZ_Memory, "InputOPZ");
}

void InputNDOC_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskDocumentName;
    d.headerLineCount = 1;
    d.headerLines[0] = 17512;
    d.rows = 1;
    d.rowSize = kNameBytes;
    d.columns = 1;
    SetMaskColumn(d, 1, {18201, 17513, 60, kMaskUtf16Text, kNameBytes, 0, 0});
}

void InputNDOC(int32_t& result) {
    result = RunMaskWithBackup(InputNDOC_Mask, DocumentNameExchange, "InputNDOC");
}

void InputStampa_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskPrintSelection;
    d.rows = 1;
    // The headings have size 0, so the nine flags alone fill the 36-byte row, the layout
    // InputStampa copies in one block.
    d.rowSize = 4 * kPrintFlags;
    d.columns = 12;
    for (int32_t g = 0; g < 3; ++g)
        SetMaskColumn(d, 4 * g + 1, {kHeadings[g], 0, 5, kMaskUtf16Text, 0, 0, 0});
    for (int32_t f = 0; f < kPrintFlags; ++f)
        SetMaskColumn(d, FlagColumn(f), {kFlagLabels[f], 0, 0, kMaskBool32, 4, 0, 501});
}

void InputStampa(int32_t& result) {
    result = 0;
    MaskDescriptor d;
    InputStampa_Mask(d);
    uint8_t* values = AllocateMaskValues(d, d.rowSize);
    if (!values) return;
    // Must precede the locks, or the copy would bring back flags that LockFlag has cleared.
    std::memcpy(values, GV().printSelection, sizeof GV().printSelection);
    // What has not been computed, or does not exist, cannot be printed.
    const int32_t bits = DOC().analysisBits;
    if ((bits & kAnalysisThermal) == 0)
        for (int32_t f = 3; f <= 5; ++f) LockFlag(d, f);
    if ((bits & kAnalysisDomains) == 0)
        for (int32_t f = 6; f <= 7; ++f) LockFlag(d, f);
    if ((bits & kAnalysisShear) == 0) LockFlag(d, 8);
    // Flags 4 and 5 can be locked with the thermal group above or here, when their attributes are
    // 0.
    if (AttributeB(2001) + AttributeB(2002) == 0) LockFlag(d, 4);
    if (AttributeB(3001) == 0) LockFlag(d, 5);
    const int32_t button = ShowMaskChecked(d, kPrintOptions, "InputStampa");
    if (button == kMaskButtonOk) {
        // Flags cleared by the locks are stored as 0 too, so the earlier choice for them is lost
        // after OK.
        std::memcpy(GV().printSelection, MaskValues(d), sizeof GV().printSelection);
        result = 1;
    }
    FreeMaskValues(d);
}

void InstallDisplayPrintMaskRoutines() {
    SetInputRoutine(kMaskDomainResults, DisplayCommand);
    SetInputRoutine(kMaskDocumentName, DocumentNameCommand);
    // An empty set is installed for a moment to get hold of the current one; putting that back
    // with only the selection replaced keeps the other print routines.
    PrintRoutines print = SetPrintRoutines({});
    print.selection = InputStampa;
    SetPrintRoutines(print);
}
