/*
 * Builds, fills, reads back and checks the dialogs that edit one material element: four families
 * are driven by constant tables, a fifth is a plain grid of points. A build reads the document's
 * stress-strain law to choose the column checks. An exchange copies between the row buffer and the
 * element in MatCorrente, and on the way back may open the class list or compute automatic values.
 * MatSelClasse and MatStatoDati carry that request to the next build, which makes the filled-in
 * values read-only, so the exchange has to come before the rebuild. The checks read the same
 * element bytes as the tables.
 */
#include "analysis/engine/masks/material_type_masks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_defaults.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/resistance_class_masks.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kLaw = -1;         // the column's check comes from the law table
// The value block is addressed by byte because each family gives the same bytes its own meaning:
// 276 is fck for concrete, fu for steel and fpyk for tendons. family.init receives a pointer to
// this byte, not to the element.
constexpr int32_t kValues = 268;     // first value byte of the element
constexpr int32_t kRowPrefix = 18453; // "Riga [§I]:"
constexpr int32_t kNameBytes = 42;   // the 21 units of the name the masks show
// Name, description and two four-byte flags: 42 + 128 + 4 + 4 = 178. A change to columns 1-4 in
// BuildRecordMask must move this offset and the literals 170 and 174 with it.
constexpr int32_t kFirstValue = 178; // row offset of column 5
constexpr int32_t kGenericBytes = 96;

// A value column from column 5 on.
struct ValueColumn {
    int32_t label;
    int32_t help;
    int32_t unit;
    int32_t check; // kLaw: from the law table
    // Not in column order: the tendons' third value lies at 316 and their fourth at 284, so the
    // row offset is taken from the index and not from this byte.
    int32_t byte;  // element byte
    // The element keeps the fraction: 0.0035 is shown as 0.35 and divided by 100 again on the way
    // back.
    bool percent;  // shown multiplied by 100
};

// The law-dependent part: checks of the kLaw columns in order, the law column's label, and
// whether the hot strains stay editable with automatic data.
struct LawRow {
    std::array<int32_t, 7> checks;
    int32_t label;
    bool hotStrainsEditable;
};

// What differs between the four value masks. A new value needs its table entry, a larger
// valueCount and, if its check is kLaw, an entry in every LawRow of the family; hotStrainColumns
// must follow any shift.
struct Family {
    int32_t typeMask;
    std::array<ValueColumn, 11> values;
    int32_t valueCount;
    int32_t lawHelp;
    // Mask column numbers, where column 5 is values[0]: 11 to 13 of the steels are values[6] to
    // values[8], and 15 of the tendons is values[10].
    std::array<int32_t, 3> hotStrainColumns; // 1-based; 0 ends the list
    int32_t classCode;
    MaterialMode classField;
    void (*init)(void*, const int32_t&);
    int32_t (*law)();
    LawRow (*lawRow)(int32_t law);
};

// The four entries go to the strains at bytes 316, 324, 332 and 340. The columns with 104 are the
// ones ControlMATCls tests for that law: under 103 these are 316, 332 and 340, with 324 left out.
// Any law beyond 101-103 gets the default row.
LawRow ConcreteLaw(int32_t law) {
    switch (law) {
    case 101:
        return {{104, 104, 300, 300}, 12111, false};
    case 102:
        return {{104, 104, 300, 300}, 12112, false};
    case 103:
        return {{104, 300, 104, 104}, 12113, false};
    default:
        return {{300, 300, 300, 300}, 12114, false};
    }
}

LawRow SteelLaw(int32_t law) {
    switch (law) {
    case 201:
        return {{300, 300, 300, 300, 300}, 12121, false};
    case 202:
        return {{102, 102, 300, 300, 300}, 12122, false};
    default:
        return {{300, 300, 102, 102, 102}, 12123, true};
    }
}

LawRow BarsLaw(int32_t law) {
    switch (law) {
    case 401:
        return {{300, 300, 300, 300, 300}, 12126, false};
    case 402:
        return {{102, 102, 300, 300, 300}, 12127, false};
    default:
        return {{300, 300, 102, 102, 102}, 12128, true};
    }
}

// The entries go to bytes 284, 292, 300, 308, 332, 340 and 348 in that order. Law 503 opens the
// four strengths with eud and euk; the default row opens 292 and 348, the two values ControlMATCav
// tests under 504.
LawRow TendonLaw(int32_t law) {
    switch (law) {
    case 501:
        return {{300, 300, 300, 300, 300, 300, 300}, 12131, false};
    case 502:
        return {{300, 300, 300, 300, 102, 102, 300}, 12132, false};
    case 503:
        return {{102, 102, 102, 102, 102, 102, 300}, 12133, false};
    default:
        return {{300, 102, 300, 300, 300, 300, 102}, 12134, true};
    }
}

// The second column, fck, has the read-only code 200 under every law, because RecordToMask fills
// it from the first.
const Family kConcrete = {
    kMaterialConcrete,
    {{{12047, 13048, 1410, 102, 268, false},
      {12049, 13049, 1410, 200, 276, false},
      {12081, 13041, 1406, 102, 284, false},
      {12052, 13051, -1200, 102, 292, false},
      {12073, 17409, -1300, kLaw, 316, true},
      {12074, 18100, -1300, kLaw, 324, true},
      {12075, 18100, -1300, kLaw, 332, true},
      {12076, 18100, -1300, kLaw, 340, true}}},
    8,
    13114,
    {},
    200201,
    kClasseResCls,
    InitMatCls,
    [] { return DOC().concreteLaw; },
    ConcreteLaw,
};

const Family kSteel = {
    kMaterialSteel,
    {{{12249, 13463, 1410, 102, 268, false},
      {12250, 13464, 1410, 102, 276, false},
      {12082, 13042, 1406, 102, 284, false},
      {12052, 13051, -1200, 102, 292, false},
      {12271, 13471, -1300, kLaw, 300, true},
      {12272, 13472, -1300, kLaw, 308, true},
      {12273, 13473, -1300, kLaw, 316, true},
      {12274, 13474, -1300, kLaw, 324, true},
      {12275, 13475, -1300, kLaw, 332, true}}},
    9,
    13123,
    {11, 12, 13},
    200202,
    kClasseResAcc,
    InitMatAcc,
    [] { return DOC().structuralSteelLaw; },
    SteelLaw,
};

const Family kBars = {
    kMaterialBars,
    {{{12251, 13465, 1410, 102, 268, false},
      {12252, 13466, 1410, 102, 276, false},
      {12083, 13043, 1406, 102, 284, false},
      {12052, 13051, -1200, 102, 292, false},
      {12271, 13471, -1300, kLaw, 300, true},
      {12272, 13472, -1300, kLaw, 308, true},
      {12273, 13473, -1300, kLaw, 316, true},
      {12276, 13476, -1300, kLaw, 324, true},
      {12277, 13477, -1300, kLaw, 332, true}}},
    9,
    13133,
    {11, 12, 13},
    200204,
    kClasseResArm,
    InitMatArm,
    [] { return DOC().reinforcingSteelLaw; },
    BarsLaw,
};

const Family kTendons = {
    kMaterialTendons,
    {{{12253, 13449, 1410, 102, 268, false},
      {12254, 13450, 1410, 102, 276, false},
      {12084, 13044, 1406, 102, 316, false},
      {12281, 13481, 1410, kLaw, 284, false},
      {12282, 13482, 1410, kLaw, 292, false},
      {12283, 13483, 1410, kLaw, 300, false},
      {12284, 13484, 1410, kLaw, 308, false},
      {12052, 13051, -1200, 102, 324, false},
      {12271, 13471, -1300, kLaw, 332, true},
      {12272, 13472, -1300, kLaw, 340, true},
      {12273, 13473, -1300, kLaw, 348, true}}},
    11,
    13144,
    {15},
    200205,
    kClasseResCav,
    InitMatCav,
    [] { return DOC().tendonLaw; },
    TendonLaw,
};

// Byte 268 is not a multiple of 8, so the value is copied out rather than read through a double
// pointer, which could be misaligned.
double Get(const MaterialElement& element, int32_t byte) {
    double value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&element) + byte, 8);
    return value;
}

void Put(MaterialElement& element, int32_t byte, double value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&element) + byte, &value, 8);
}

int32_t LawColumn(const Family& family) {
    return 4 + family.valueCount + 2;
}

// Lays out the row in the order RecordToMask and MaskToRecord address by offset, then closes
// columns as the two states require. It also uses up the class request.
void BuildRecordMask(const Family& family, MaskDescriptor& d, int32_t key) {
    if (key != 0) {
        d = {};
        d.maskId = key;
        d.key = key;
    } else {
        d.maskId = d.key;
    }
    d.headerLineCount = 1;
    d.headerLines[0] = family.typeMask;
    d.options = 0;
    d.rows = 1;
    d.maxRows = 0;
    const int32_t law = family.law();
    const LawRow row = family.lawRow(law);
    std::array<MaskColumn, kMaskSlots> columns{};
    columns[0] = {17018, 17019, 40, kMaskUtf16Text, kNameBytes, 0, 200};
    columns[1] = {17020, 17035, 40, kMaskUtf16Text, 128, 0, 0};
    columns[2] = {17097, 17098, 0, kMaskBool32, 4, 0, 501};
    columns[3] = {12243, 13003, 0, kMaskBool32, 4, 0, 501};
    // Advances at kLaw columns only, which keeps the checks in step even where a fixed column lies
    // between, as at byte 324 of the tendons.
    size_t lawColumn = 0;
    for (int32_t i = 0; i < family.valueCount; ++i) {
        const ValueColumn& v = family.values[static_cast<size_t>(i)];
        const int32_t check = v.check == kLaw ? row.checks[lawColumn++] : v.check;
        columns[static_cast<size_t>(4 + i)] = {v.label, v.help, 16, kMaskDouble, 8, v.unit, check};
    }
    // The spacer takes 0 bytes, so the law flag follows directly after the last value, where
    // RecordToMask writes it.
    columns[static_cast<size_t>(4 + family.valueCount)] = {17349, 18100, 0, kMaskUtf16Text, 0, 0, 0};
    columns[static_cast<size_t>(5 + family.valueCount)] = {row.label, family.lawHelp, 0, kMaskBool32, 4, 0,
                                                           502};
    SetMaskColumns(d, std::span(columns).first(static_cast<size_t>(LawColumn(family))));

    // With a class being chosen or automatic data, the values they set are read-only; the hot
    // strains of the EN laws stay the user's while no class is being chosen.
    const bool choosing = MatSelClasse() != 0;
    if (!choosing && MatStatoDati() == 0) return;
    for (int32_t c = 5; c < 5 + family.valueCount; ++c) {
        int32_t& check = d.checkCodes[c - 1];
        if (check != 102 && check != 104) continue;
        const bool hot = std::find(family.hotStrainColumns.begin(), family.hotStrainColumns.end(), c) !=
                         family.hotStrainColumns.end();
        // Steel under law 203 with automatic data, for example, has columns 5 to 8 closed and 11
        // to 13 left open; columns 9 and 10 already have 300.
        if (!choosing && row.hotStrainsEditable && hot) continue;
        check = 200;
    }
    if (choosing) {
        // Cleared only after the loop has used it. State 2 sends later builds down the
        // automatic-data path, while MaskToRecord computes on 1 alone and so does not run init
        // again.
        MatSelClasse() = 0;
        MatStatoDati() = 2;
    }
}

void RecordToMask(const Family& family, uint8_t* row) {
    const MaterialElement& element = MatCorrente();
    std::memcpy(row, element.name, kNameBytes);
    std::memcpy(row + kNameBytes, element.description, sizeof element.description);
    std::memcpy(row + 170, &MatSelClasse(), 4);
    std::memcpy(row + 174, &MatStatoDati(), 4);
    for (int32_t i = 0; i < family.valueCount; ++i) {
        const ValueColumn& v = family.values[static_cast<size_t>(i)];
        double value = Get(element, v.byte);
        // The stored fck is bypassed: with 30 at byte 268 and a factor of 0.83 the row shows 24.9.
        // MaskToRecord later stores the row's figure at byte 276.
        if (family.typeMask == kMaterialConcrete && v.byte == 276)
            value = Get(element, 268) * DOC().cubeCylinderFactor;
        if (v.percent) value *= 100;
        std::memcpy(row + kFirstValue + 8 * i, &value, 8);
    }
    // The law flag is for display: it is set to 1 here and MaskToRecord does not read it back.
    const int32_t one = 1;
    std::memcpy(row + kFirstValue + 8 * family.valueCount, &one, 4);
}

// The order is fixed: store what was typed, read the two flags, then let the class list or the
// automatic data work on the value block, which by then holds the typed strengths. A class request
// wins when both flags are set.
void MaskToRecord(const Family& family, const uint8_t* row) {
    MaterialElement& element = MatCorrente();
    // Only what the mask shows is taken: the name's first 21 units (the rest of the name is
    // cleared, so that a shortened name leaves no tail), the description and the values. The
    // other bytes of the element stay as they were.
    std::memset(element.name, 0, sizeof element.name);
    std::memcpy(element.name, row, kNameBytes);
    TrimUCString(element.name, 64);
    std::memcpy(element.description, row + kNameBytes, sizeof element.description);
    for (int32_t i = 0; i < family.valueCount; ++i) {
        const ValueColumn& v = family.values[static_cast<size_t>(i)];
        double value;
        std::memcpy(&value, row + kFirstValue + 8 * i, 8);
        if (v.percent) value /= 100;
        Put(element, v.byte, value);
    }
    std::memcpy(&MatSelClasse(), row + 170, 4);
    std::memcpy(&MatStatoDati(), row + 174, 4);
    auto* values = reinterpret_cast<uint8_t*>(&element) + kValues;
    if (MatSelClasse() == 1) {
        InputClassRes(family.classCode);
        // InputClassRes has just written this field. With 0 the typed values stay and the request
        // ends; otherwise MatSelClasse stays 1 so that the next build closes the columns.
        const int32_t chosen = MaterialModeValue(family.classField);
        if (chosen == 0)
            MatSelClasse() = 0;
        else
            family.init(values, chosen);
        if (MaterialModeValue(family.classField) == 0) MatSelClasse() = 0;
    } else if (MatStatoDati() == 1) {
        const int32_t fromStrength = 0;
        family.init(values, fromStrength);
        // Moving from 1 to 2 keeps the next read-back from computing again over hot strains the
        // user may still edit.
        MatStatoDati() = 2;
    }
}

void Exchange(const Family& family, MaskDescriptor& d, int32_t direction) {
    uint8_t* row = MaskValues(d);
    // Nothing is copied if the buffer is missing or its row is too short for the last field: steel
    // needs 178 + 72 + 4 = 254 bytes.
    if (!row || d.rowSize < kFirstValue + 8 * family.valueCount + 4) return;
    if (direction == 1)
        RecordToMask(family, row);
    else
        MaskToRecord(family, row);
}

// Warns at once (never a list entry) of a safety factor below 1.
void CheckSafetyFactor(ErrorList& list, double cs) {
    // The negated test reports NaN as well. A factor of 0 gives both the list entry and the box,
    // 0.9 the box alone.
    if (!(cs > 0)) ErrorListAdd(list, 17257, kEntryError);
    if (cs < 1) MessageBoxIds(14802, 2);
}

void Error(ErrorList& list, int32_t id) {
    ErrorListAdd(list, id, kEntryError);
}

void CheckSteel(ErrorList& list, const MaterialElement& e, int32_t law, int32_t bilinear, int32_t en) {
    const double fy = Get(e, 268), fu = Get(e, 276);
    if (!(fy > 0)) Error(list, 18483);
    if (!(fy <= fu)) Error(list, 18484);
    if (!(Get(e, 284) > 0)) Error(list, 17258);
    CheckSafetyFactor(list, Get(e, 292));
    const double eud = Get(e, 300), euk = Get(e, 308), eyT = Get(e, 316), etT = Get(e, 324),
                 euT = Get(e, 332);
    if (law == bilinear) {
        if (!(eud > 0)) Error(list, 18487);
        if (!(eud < euk)) Error(list, 18488);
    } else if (law == en) {
        if (!(eyT > 0)) Error(list, 18489);
        if (!(eyT < etT)) Error(list, 18490);
        if (!(etT < euT)) Error(list, 18491);
    }
}

} // namespace

void InputMATCls_Mask(MaskDescriptor& descriptor, const int32_t& key) {
    BuildRecordMask(kConcrete, descriptor, key);
}
void InputMATAcc_Mask(MaskDescriptor& descriptor, const int32_t& key) {
    BuildRecordMask(kSteel, descriptor, key);
}
void InputMATArm_Mask(MaskDescriptor& descriptor, const int32_t& key) {
    BuildRecordMask(kBars, descriptor, key);
}
void InputMATCav_Mask(MaskDescriptor& descriptor, const int32_t& key) {
    BuildRecordMask(kTendons, descriptor, key);
}

void InputMATGen_Mask(MaskDescriptor& descriptor, const int32_t& key) {
    MaskDescriptor& d = descriptor;
    d = {};
    d.maskId = key;
    d.key = key;
    d.headerLineCount = 1;
    d.headerLines[0] = kMaterialGeneric;
    d.options = kMaskNumberedRows | kMaskFixedRows | kMaskEngineColours;
    d.rows = 6;
    d.maxRows = 6;
    SetMaskColumns(d, std::array{MaskColumn{12014, 18100, 12, kMaskDouble, 8, -2420, 0},
                                 MaskColumn{12015, 13014, 12, kMaskDouble, 8, -2442, 0}});
}

void InputMATCls_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    Exchange(kConcrete, descriptor, direction);
}
void InputMATAcc_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    Exchange(kSteel, descriptor, direction);
}
void InputMATArm_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    Exchange(kBars, descriptor, direction);
}
void InputMATCav_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    Exchange(kTendons, descriptor, direction);
}

void InputMATGen_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    uint8_t* rows = MaskValues(descriptor);
    if (!rows || descriptor.rows * descriptor.rowSize < kGenericBytes) return;
    // Only the six points: name, description and the rest of the element are not on this mask.
    auto* points = reinterpret_cast<uint8_t*>(&MatCorrente()) + kValues;
    if (direction == 1)
        std::memcpy(rows, points, kGenericBytes);
    else
        std::memcpy(points, rows, kGenericBytes);
}

void ControlMATCls(ErrorList& list, const MaterialElement& e) {
    if (!(Get(e, 268) > 0)) ErrorListAddField(list, 12047, 18481); // Rck
    if (!(Get(e, 276) > 0)) ErrorListAddField(list, 12049, 18481); // fck
    if (!(Get(e, 284) > 0)) Error(list, 17258);
    CheckSafetyFactor(list, Get(e, 292));
    // Concrete strains are negative here, so the ultimate strain has to be the smaller number: ec2
    // = -0.002 with ecu2 = -0.0035 passes.
    const double ec2 = Get(e, 316), ecu2 = Get(e, 324), ec3 = Get(e, 332), ecu3 = Get(e, 340);
    const int32_t law = DOC().concreteLaw;
    if (law == 101 || law == 102) {
        if (!(ec2 < 0) || !(ecu2 < ec2)) ErrorListAddField(list, 12073, 17263);
    } else if (law == 103) {
        // Law 103 does not use ecu2, so ec2 is held against ecu3, and ec3 as well.
        if (!(ec2 < 0) || !(ecu3 < ec2)) ErrorListAddField(list, 12073, 17263);
        if (!(ec3 < 0) || !(ecu3 < ec3)) ErrorListAddField(list, 12075, 17263);
    }
}

void ControlMATAcc(ErrorList& list, const MaterialElement& element) {
    CheckSteel(list, element, DOC().structuralSteelLaw, 202, 203);
}

void ControlMATArm(ErrorList& list, const MaterialElement& element) {
    CheckSteel(list, element, DOC().reinforcingSteelLaw, 402, 403);
}

void ControlMATCav(ErrorList& list, const MaterialElement& e) {
    const double fptk = Get(e, 268), fpyk = Get(e, 276), fp0 = Get(e, 284), fp01 = Get(e, 292),
                 fp02 = Get(e, 300), fp1 = Get(e, 308), ep = Get(e, 316), cs = Get(e, 324), eud = Get(e, 332),
                 euk = Get(e, 340), eyT = Get(e, 348);
    // One field, one line: the message covers both of its faults.
    if (!(fpyk <= fptk) || !(fpyk > 0)) Error(list, 18483);
    if (!(ep > 0)) Error(list, 17258);
    CheckSafetyFactor(list, cs);
    const int32_t law = DOC().tendonLaw;
    if (law == 502 || law == 503) {
        if (!(eud > 0)) Error(list, 18487);
        if (!(eud < euk)) ErrorListAddField(list, 12272, 18488); // euk
    }
    if (law == 503) {
        // Each strength must pass the one before it: the line names the one that does not.
        const struct {
            bool good;
            int32_t label;
        } progression[] = {{fp0 > 0, 12281},
                           {fp0 < fp01, 12282},
                           {fp01 < fp02, 12283},
                           {fp02 < fp1, 12284},
                           {fp1 < fptk, 12253}};
        for (const auto& step : progression)
            if (!step.good) ErrorListAddField(list, step.label, 18485);
        // The design strain must pass the elastic strain at fp(1)k by at least 1 %.
        if (ep > 0 && cs > 0 && !(eud > fp1 / cs / ep + 0.01)) ErrorListAddField(list, 12271, 18488); // eud
    } else if (law == 504) {
        // Both ends are excluded: 2 in the mask is stored as 0.02 and passes, 5 is stored as 0.05
        // and does not.
        if (!(eyT > 0) || !(eyT < 0.05)) Error(list, 18489);
        if (!(fp01 > 0)) Error(list, 14803);
    }
}

void ControlMATGen(ErrorList& list, const MaterialElement& e) {
    // Each line names the mask's row of the point that does not pass the one before it.
    for (int32_t i = 2; i <= 6; ++i) {
        // The strain is at this byte and the stress 8 bytes on: for i = 2 they are 284 and 292,
        // compared with 268 and 276 of the first point. Equal neighbours are reported too.
        const int32_t at = kValues + 16 * (i - 1);
        if (!(Get(e, at) > Get(e, at - 16))) ErrorListAddNamed(list, kRowPrefix, i, 14051);
        if (!(Get(e, at + 8) > Get(e, at - 8))) ErrorListAddNamed(list, kRowPrefix, i, 14052);
    }
}

namespace {

// Indexed by type mask minus 10083, so the order must follow the kMaterial constants, with the
// generic material third.
constexpr MaterialTypeRoutines kTypes[] = {
    {InputMATCls_Mask, InputMATCls_Memory, ControlMATCls},
    {InputMATAcc_Mask, InputMATAcc_Memory, ControlMATAcc},
    {InputMATGen_Mask, InputMATGen_Memory, ControlMATGen},
    {InputMATArm_Mask, InputMATArm_Memory, ControlMATArm},
    {InputMATCav_Mask, InputMATCav_Memory, ControlMATCav},
};

// Gives each type a plain function that also accepts a descriptor. It tests MatCorrente and not
// the buffer, so edits must have been read back first.
template <int32_t Type> void CheckWorkElement(ErrorList& list, MaskDescriptor&) {
    kTypes[Type - kMaterialConcrete].check(list, MatCorrente());
}

} // namespace

std::vector<MaterialValue> MaterialValues(int32_t typeMask) {
    std::vector<MaterialValue> values;
    if (typeMask == kMaterialGeneric) {
        for (int32_t row = 1; row <= kGenericBytes / 16; ++row) {
            values.push_back({row, 0, u"Epsilon", kValues + 16 * (row - 1)});
            values.push_back({row, 0, u"Sigma", kValues + 16 * (row - 1) + 8});
        }
        return values;
    }
    for (const Family* family : {&kConcrete, &kSteel, &kBars, &kTendons}) {
        if (family->typeMask != typeMask) continue;
        for (int32_t i = 0; i < family->valueCount; ++i) {
            const ValueColumn& v = family->values[static_cast<size_t>(i)];
            values.push_back({0, v.label, nullptr, v.byte});
        }
    }
    return values;
}

const MaterialTypeRoutines* FindMaterialType(int32_t typeMask) {
    if (typeMask < kMaterialConcrete || typeMask > kMaterialTendons) return nullptr;
    return &kTypes[typeMask - kMaterialConcrete];
}

// The order here is exchange, build, check, while kTypes has build first. Both functions have the
// same signature, so a swap would compile unnoticed.
void InstallMaterialTypeMaskRoutines() {
    SetMaterialMaskRoutines(kMaterialConcrete,
                            {InputMATCls_Memory, InputMATCls_Mask, CheckWorkElement<kMaterialConcrete>});
    SetMaterialMaskRoutines(kMaterialSteel,
                            {InputMATAcc_Memory, InputMATAcc_Mask, CheckWorkElement<kMaterialSteel>});
    SetMaterialMaskRoutines(kMaterialGeneric,
                            {InputMATGen_Memory, InputMATGen_Mask, CheckWorkElement<kMaterialGeneric>});
    SetMaterialMaskRoutines(kMaterialBars,
                            {InputMATArm_Memory, InputMATArm_Mask, CheckWorkElement<kMaterialBars>});
    SetMaterialMaskRoutines(kMaterialTendons,
                            {InputMATCav_Memory, InputMATCav_Mask, CheckWorkElement<kMaterialTendons>});
}
