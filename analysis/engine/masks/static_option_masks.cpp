// Calculation type, reference system, laws and shear method.
#include "analysis/engine/masks/static_option_masks.h"

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBlank = 18100;
constexpr int32_t kTendonCode = 3001;
constexpr int32_t kFirstDomainType = 4; // columns 1-4 of mask 10025 choose types 4-7
constexpr int32_t kShearColumnBase = 5; // columns 6-8 choose shear kinds 1-3

MaskColumn Choice(int32_t label, int32_t help, int32_t check) {
    return {label, help, 0, kMaskBool32, 4, 0, check};
}
MaskColumn Caption(int32_t label) { return {label, kBlank, 0, kMaskUtf16Text, 0, 0, 0}; }

// The caller gives the row size, which must equal the sum of the column sizes. A choice takes 4
// bytes and a caption none, so the calculation type mask with seven choices and one caption needs
// 28.
void SingleRecord(MaskDescriptor& d, int32_t maskId, int32_t rowSize, int32_t columns) {
    d = {};
    d.maskId = maskId;
    d.rows = 1;
    d.rowSize = rowSize;
    d.columns = columns;
}

// Starts from 0, so tendons count as absent unless the lookup sets a value.
bool TendonsPresent() {
    int32_t present = 0;
    GetBoxAttrB(present, kTendonCode);
    return present != 0;
}

// Overwrites all four laws without looking at what the document held.
void SetLaws() {
    RecordDOC& doc = DOC();
    doc.concreteLaw = kConcreteLaw;
    doc.structuralSteelLaw = kStructuralSteelLaw;
    doc.reinforcingSteelLaw = kReinforcingSteelLaw;
    doc.tendonLaw = kTendonLaw;
}

// One check serves the four masks registered below. The shear method has no case of its own, so a
// new mask sharing this routine needs one or it would be checked as shear method.
void StaticOptionCheck(ErrorList& list, MaskDescriptor& descriptor) {
    switch (descriptor.maskId) {
    case kMaskCalculationType:
        ControlTCALC(list);
        break;
    case kMaskReferenceSystem:
        ControlXYRIF(list);
        break;
    case kMaskLaws:
        ControlCURMAT(list);
        break;
    default:
        ControlOPZVTAG(list);
        break;
    }
}

// These adapters fit the drivers to the command signature: the first argument is ignored, and the
// driver's confirmed value becomes the status.
void CalculationTypeCommand(const int32_t&, int32_t& status) { InputTCALC(status); }
void ReferenceSystemCommand(const int32_t&, int32_t& status) { InputXYRIF(status); }
void LawsCommand(const int32_t&, int32_t& status) { InputCURMAT(status); }
void ShearMethodCommand(const int32_t&, int32_t& status) { InputOPZVTAG(status); }

} // namespace

void InputTCALC_Mask(MaskDescriptor& d) {
    SingleRecord(d, kMaskCalculationType, 28, 8);
    d.headerLineCount = 1;
    d.headerLines[0] = 11033;
    SetMaskColumn(d, 1, Choice(12032, 13033, 511));
    SetMaskColumn(d, 2, Choice(12033, 13034, 512));
    SetMaskColumn(d, 3, Choice(12034, 13035, 512));
    SetMaskColumn(d, 4, Choice(12035, 13036, 512));
    SetMaskColumn(d, 5, Caption(12020));
    SetMaskColumn(d, 6, Choice(12021, 13030, 511));
    SetMaskColumn(d, 7, Choice(12022, 13031, 512));
    // Prestressed elements need tendons.
    SetMaskColumn(d, 8, Choice(12023, 13032, TendonsPresent() ? 512 : 502));
}

void InputXYRIF_Mask(MaskDescriptor& d) {
    SingleRecord(d, kMaskReferenceSystem, 8, 2);
    SetMaskColumn(d, 1, Choice(18254, 13010, 511));
    SetMaskColumn(d, 2, Choice(18255, 13010, 512));
}

void InputCURMAT_Mask(MaskDescriptor& d) {
    SingleRecord(d, kMaskLaws, 16, 8);
    static constexpr int32_t kPairs[4][3] = {
        {12110, 12114, 13114}, {12120, 12123, 13123}, {12125, 12128, 13133}, {12130, 12134, 13144}};
    // Each law takes a caption on the odd column and its box on the even one: p = 0 fills columns
    // 1 and 2, p = 3 fills 7 and 8. InputCURMAT_Memory relies on this when it steps through the
    // even columns.
    for (int32_t p = 0; p < 4; ++p) {
        SetMaskColumn(d, 2 * p + 1, Caption(kPairs[p][0]));
        SetMaskColumn(d, 2 * p + 2, Choice(kPairs[p][1], kPairs[p][2], 502));
    }
}

void InputOPZVTAG_Mask(MaskDescriptor& d) {
    SingleRecord(d, kMaskShearMethod, 4, 2);
    SetMaskColumn(d, 1, Caption(12201));
    SetMaskColumn(d, 2, Choice(12202, kBlank, 502));
}

void InputTCALC_Memory(MaskDescriptor& d, const int32_t& direction) {
    RecordDOC& doc = DOC();
    if (direction == 1) {
        // Column 5 is the caption between the two groups and has no bytes in the buffer, so it
        // must not be written. Clearing the others first leaves at most one box set per group.
        for (int32_t c = 1; c <= 8; ++c)
            if (c != kShearColumnBase) SetMaskInt(d, c, 0);
        // Domain type 6 sets column 3 and shear kind 2 sets column 7. A value outside its range
        // leaves its group without a choice.
        if (doc.domainType >= 4 && doc.domainType <= 7) SetMaskInt(d, doc.domainType - 3, 1);
        if (doc.shearKind >= 1 && doc.shearKind <= 3) SetMaskInt(d, doc.shearKind + kShearColumnBase, 1);
        return;
    }
    // The last set column of each group wins; a group without one keeps its field.
    for (int32_t c = 1; c <= 4; ++c)
        if (MaskInt(d, c) != 0) doc.domainType = kFirstDomainType + c - 1;
    for (int32_t c = 6; c <= 8; ++c)
        if (MaskInt(d, c) != 0) doc.shearKind = c - kShearColumnBase;
}

void InputXYRIF_Memory(MaskDescriptor& d, const int32_t& direction) {
    RecordDOC& doc = DOC();
    if (direction == 1) {
        SetMaskInt(d, 1, doc.referenceSystem == 1 ? 1 : 0);
        SetMaskInt(d, 2, doc.referenceSystem == 2 ? 1 : 0);
        return;
    }
    // Column 1 wins if both are set. With neither set the field becomes 0, which ControlXYRIF
    // reports, unlike the calculation type groups, which keep their old value.
    doc.referenceSystem = MaskInt(d, 1) != 0 ? 1 : MaskInt(d, 2) != 0 ? 2 : 0;
}

void InputCURMAT_Memory(MaskDescriptor& d, const int32_t& direction) {
    if (direction == 1) {
        // Ticks every box whatever the document holds, because there is just one law to offer for
        // each material.
        for (int32_t c = 2; c <= 8; c += 2)
            SetMaskInt(d, c, 1);
        return;
    }
    // The buffer is not read on the way back: storing means setting the offered laws.
    SetLaws();
}

// On the way back only a set box has an effect; a cleared one leaves shearOption as it was.
void InputOPZVTAG_Memory(MaskDescriptor& d, const int32_t& direction) {
    RecordDOC& doc = DOC();
    if (direction == 1)
        SetMaskInt(d, 2, doc.shearOption == 1 ? 1 : 0);
    else if (MaskInt(d, 2) == 1)
        doc.shearOption = 1;
}

void InputTCALC(int32_t& confirmed) {
    confirmed = 0;
    RecordDOC& doc = DOC();
    const int32_t domainType = doc.domainType;
    // Kind 3 is the choice that needs tendons. It is dropped before the value is saved for the
    // cancel branch, so cancelling does not bring it back.
    if (!TendonsPresent() && doc.shearKind == 3) doc.shearKind = 0;
    const int32_t shearKind = doc.shearKind;
    MaskDescriptor d;
    InputTCALC_Mask(d);
    if (!FillMaskValues(d, InputTCALC_Memory)) return;
    const int32_t result = ShowMaskChecked(d, kDialogPlain, "InputTCALC");
    // Runs for cancel as well, and the branch below then undoes it from the two saved values. A
    // result that is neither OK nor cancel would keep the entries but leave confirmed at 0.
    if (result != 0) InputTCALC_Memory(d, 2);
    if (result == kMaskButtonOk) confirmed = 1;
    if (result == kMaskButtonCancel) {
        doc.domainType = domainType;
        doc.shearKind = shearKind;
    }
    FreeMaskValues(d);
}

void InputXYRIF(int32_t& confirmed) {
    confirmed = RunMaskWithBackup(InputXYRIF_Mask, InputXYRIF_Memory, "InputXYRIF");
}

void InputCURMAT(int32_t& confirmed) {
    confirmed = 0;
    MaskDescriptor d;
    InputCURMAT_Mask(d);
    if (!FillMaskValues(d, InputCURMAT_Memory)) return;
    const int32_t result = ShowMaskChecked(d, kDialogPlain, "InputCURMAT");
    // Showing the mask brings the laws of an older document up to the offered ones, even on
    // Annulla.
    if (result != 0) SetLaws();
    confirmed = result == kMaskButtonOk ? 1 : 0;
    FreeMaskValues(d);
}

void InputOPZVTAG(int32_t& confirmed) {
    confirmed = RunMaskWithBackup(InputOPZVTAG_Mask, InputOPZVTAG_Memory, "InputOPZVTAG");
}

// Like the other three checks it reads the document record and not the mask buffer, so entries
// count only once the exchange has stored them.
void ControlTCALC(ErrorList& list) {
    const int32_t type = DOC().domainType;
    if (type < 4 || type > 7) ErrorListAdd(list, 14089, kEntryError);
}

void ControlXYRIF(ErrorList& list) {
    const int32_t system = DOC().referenceSystem;
    if (system != 1 && system != 2) ErrorListAdd(list, 18540, kEntryError);
}

void ControlCURMAT(ErrorList& list) {
    const RecordDOC& doc = DOC();
    // The laws are tested independently, so one call can add up to four errors.
    if (doc.concreteLaw != kConcreteLaw) ErrorListAdd(list, 14081, kEntryError);
    if (doc.structuralSteelLaw != kStructuralSteelLaw) ErrorListAdd(list, 14082, kEntryError);
    if (doc.reinforcingSteelLaw != kReinforcingSteelLaw) ErrorListAdd(list, 14083, kEntryError);
    if (doc.tendonLaw != kTendonLaw) ErrorListAdd(list, 14084, kEntryError);
}

void ControlOPZVTAG(ErrorList& list) {
    if (DOC().shearOption != 1) ErrorListAdd(list, 14085, kEntryError);
}

void InstallStaticOptionMaskRoutines() {
    for (int32_t mask : {kMaskCalculationType, kMaskReferenceSystem, kMaskLaws, kMaskShearMethod}) {
        const MaskExchangeRoutine exchange = mask == kMaskCalculationType  ? InputTCALC_Memory
                                             : mask == kMaskReferenceSystem ? InputXYRIF_Memory
                                             : mask == kMaskLaws            ? InputCURMAT_Memory
                                                                            : InputOPZVTAG_Memory;
        SetMaskRoutines(mask, {exchange, nullptr, StaticOptionCheck});
    }
    // The calculation type is the one case where command and mask differ: command 10023 opens mask
    // 10025. The other three use their mask number as the command.
    SetInputRoutine(10023, CalculationTypeCommand);
    SetInputRoutine(kMaskReferenceSystem, ReferenceSystemCommand);
    SetInputRoutine(kMaskLaws, LawsCommand);
    SetInputRoutine(kMaskShearMethod, ShearMethodCommand);
}
