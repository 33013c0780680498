/*
 * Runs the small dialogs that pick a strength class or the automatic-data settings and stores the
 * answer in the document's material modes. A code or mask id is looked up in a constant table, a
 * descriptor is built from the entry, and RunTwoCopies shows one of two equally filled copies,
 * then hands the row taken to a lambda that writes the mode fields. Choices travel as one 32-bit
 * flag per column and are turned into a number counted from 1, with 0 for none.
 */
#include "analysis/engine/masks/resistance_class_masks.h"

#include <array>
#include <cstring>

#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_work.h"

namespace {

struct ClassMask {
    int32_t code;
    int32_t maskId;
    MaterialMode field;
    int32_t firstLabel; // labels follow one another, except for the reinforcing steel
    int32_t count;
};

// The codes are those Family::classCode passes in, and count must not exceed the 17 columns
// InputClassRes_Mask sets aside.
constexpr ClassMask kClassMasks[] = {
    {200201, 10217, kClasseResCls, 17313, 17},
    {200202, 10218, kClasseResAcc, 17341, 4},
    {200204, 10219, kClasseResArm, 17332, 2},
    {200205, 10220, kClasseResCav, 17333, 4},
};

const ClassMask* FindClassMask(int32_t code) {
    for (const ClassMask& mask : kClassMasks)
        if (mask.code == code) return &mask;
    return nullptr;
}

int32_t ReadInt(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void WriteInt(uint8_t* at, int32_t value) {
    std::memcpy(at, &value, 4);
}

// Number of the first set choice among count columns from first (1-based), 0 when none is set.
int32_t FirstSet(const uint8_t* row, int32_t first, int32_t count) {
    // Later flags are ignored once one is found; flags 0, 0, 1 read from column 1 give 3.
    for (int32_t c = 0; c < count; ++c)
        if (ReadInt(row + 4 * (first - 1 + c)) != 0) return c + 1;
    return 0;
}

// Two copies of a single-record mask: the second is shown; OK takes it, cancel the first.
// Returns the row taken (owned by the caller's copies) and the button.
template <typename Build, typename Fill, typename Take>
int32_t RunTwoCopies(const char* name, Build build, Fill fill, Take take) {
    // Both get the same fill, so the first keeps the starting row while the user edits the second.
    // take runs after cancel too, and then writes back what fill put in.
    MaskDescriptor copies[2];
    for (MaskDescriptor& copy : copies) {
        build(copy);
        AllocateMaskRows(copy);
        fill(MaskValues(copy));
    }
    const int32_t button = ShowMaskDialog(copies[1], kDialogPlain);
    if (button == kMaskButtonOk)
        take(MaskValues(copies[1]));
    else if (button == kMaskButtonCancel)
        take(MaskValues(copies[0]));
    else
        MaskFatal(name);
    for (MaskDescriptor& copy : copies) FreeMaskValues(copy);
    return button;
}

struct InitModeMask {
    int32_t maskId;
    int32_t reference;
    std::array<int32_t, 3> labels; // 0 ends the list
    int32_t firstCheck;            // 501 a box, 511 a choice
};

constexpr InitModeMask kInitModes[] = {
    {10211, 12221, {12243}, 501},
    {10212, 12222, {12233, 12234, 12242}, 511},
    {10213, 12225, {12243}, 501},
    {10214, 12226, {12243}, 501},
    {10215, 12223, {12235, 12236}, 511},
    {10216, 12224, {12238, 12239}, 511},
};

const InitModeMask* FindInitMode(int32_t maskId) {
    for (const InitModeMask& mask : kInitModes)
        if (mask.maskId == maskId) return &mask;
    return nullptr;
}

// The field of a single-box automatic-data mask, or of the choice of 10215/10216.
MaterialMode InitModeField(int32_t maskId) {
    // 10212 must not come here, as it has two fields; fill and take deal with it first. The
    // default serves 10216.
    switch (maskId) {
    case 10211: return kAutoSetTermCls;
    case 10213: return kAutoSetTermAcc;
    case 10214: return kAutoSetResAcc;
    case 10215: return kAutoSetTipoArm;
    default: return kAutoSetTipoCav;
    }
}

} // namespace

void InputClassRes_Mask(MaskDescriptor& descriptor, const int32_t& classCode) {
    descriptor = {};
    const ClassMask* mask = FindClassMask(classCode);
    if (!mask) {
        MaskFatal("InputClassRes_Mask");
        return;
    }
    descriptor.maskId = mask->maskId;
    descriptor.rows = 1;
    std::array<MaskColumn, 17> columns{};
    for (int32_t c = 0; c < mask->count; ++c) {
        int32_t label = mask->firstLabel + c;
        int32_t help = 0;
        switch (classCode) {
        case 200202: help = 17411; break;
        case 200204:
            // The two labels run backwards; counting on from 17332 would give 17333, the tendons'
            // first label.
            label = c == 0 ? 17332 : 17331;
            help = c == 0 ? 17413 : 17412;
            break;
        case 200205: help = 17414; break;
        default: break;
        }
        // The first column of a choice has 511 and the ones after it 512.
        columns[static_cast<size_t>(c)] = {label, help, 0, kMaskBool32, 4, 0, c == 0 ? 511 : 512};
    }
    SetMaskColumns(descriptor, std::span(columns).first(static_cast<size_t>(mask->count)));
}

void InputClassRes(const int32_t& classCode) {
    const ClassMask* mask = FindClassMask(classCode);
    if (!mask) {
        MaskFatal("InputClassRes_Mask");
        return;
    }
    // A reference into the document: the number chosen is stored at once, and MaskToRecord reads
    // it there on return.
    int32_t& field = MaterialModeValue(mask->field);
    RunTwoCopies(
        "InputClassRes", [&](MaskDescriptor& d) { InputClassRes_Mask(d, classCode); },
        [&](uint8_t* row) {
            // Class 3 marks the flag at byte 8, which FirstSet turns back into 3; a number outside
            // the list marks none.
            if (field >= 1 && field <= mask->count) WriteInt(row + 4 * (field - 1), 1);
        },
        [&](const uint8_t* row) { field = FirstSet(row, 1, mask->count); });
}

void InputInitMode_Mask(MaskDescriptor& descriptor, const int32_t& maskId) {
    descriptor = {};
    const InitModeMask* mask = FindInitMode(maskId);
    if (!mask) {
        MaskFatal("InputInitMode_Mask");
        return;
    }
    descriptor.maskId = maskId;
    descriptor.headerLineCount = 2;
    descriptor.headerLines[0] = 12243;
    descriptor.headerLines[1] = mask->reference;
    descriptor.rows = 1;
    std::array<MaskColumn, 3> columns{};
    size_t n = 0;
    // With mask 10212 the three columns get 511, 512 and 501; with 10211 the zero in labels stops
    // the loop after one.
    for (; n < mask->labels.size() && mask->labels[n] != 0; ++n) {
        // The third box of the concrete strengths stands on its own.
        const int32_t check = mask->firstCheck == 501 || n == 2 ? 501 : n == 0 ? 511 : 512;
        columns[n] = {mask->labels[n], 13003, 0, kMaskBool32, 4, 0, check};
    }
    SetMaskColumns(descriptor, std::span(columns).first(n));
}

void InputInitMode(const int32_t& maskId, int32_t& result) {
    // Cleared first, so an unknown mask also returns 0; 1 means OK was pressed.
    result = 0;
    if (!FindInitMode(maskId)) {
        MaskFatal("InputInitMode_Mask");
        return;
    }
    const auto fill = [&](uint8_t* row) {
        if (maskId == 10212) {
            const int32_t aggregates = MaterialModeValue(kAutoSetAggregatiCls);
            // The flags at bytes 0 and 4 are the aggregate choice and byte 8 is the separate
            // high-strength box, so both settings can be on together.
            if (aggregates == 1 || aggregates == 2) WriteInt(row + 4 * (aggregates - 1), 1);
            if (MaterialModeValue(kAutoSetClsAltaRes) != 0) WriteInt(row + 8, 1);
        } else if (maskId == 10215 || maskId == 10216) {
            const int32_t kind = MaterialModeValue(InitModeField(maskId));
            if (kind == 1 || kind == 2) WriteInt(row + 4 * (kind - 1), 1);
        }
        // The single boxes always start cleared, whatever their field holds.
    };
    const auto take = [&](const uint8_t* row) {
        if (maskId == 10212) {
            // Limited to two columns so that the third box is never read as an aggregate.
            MaterialModeValue(kAutoSetAggregatiCls) = FirstSet(row, 1, 2);
            MaterialModeValue(kAutoSetClsAltaRes) = ReadInt(row + 8);
        } else if (maskId == 10215 || maskId == 10216) {
            MaterialModeValue(InitModeField(maskId)) = FirstSet(row, 1, 2);
        } else {
            MaterialModeValue(InitModeField(maskId)) = ReadInt(row) == 1 ? 1 : 0;
        }
    };
    const int32_t button =
        RunTwoCopies("InputInitMode", [&](MaskDescriptor& d) { InputInitMode_Mask(d, maskId); }, fill, take);
    result = button == kMaskButtonOk ? 1 : 0;
}
