// The boundary edge kinds and the boundary's thermal values.
#include "analysis/engine/masks/boundary_masks.h"

#include <cstring>
#include <vector>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kBlank = 18100;
constexpr int32_t kBaseSection = 1001;
// Upper limit for the vertex count taken from the stored section, so that a wrong count cannot
// make the copy run past the vertices.
constexpr int32_t kMaxVertices = 162;
// One int32 for the kind, four doubles for the two end points and a name of 32 units: 4 + 32 + 64
// = 100 bytes. This has to change together with the columns of InputFrontiera_Mask.
constexpr int32_t kBoundaryRowSize = 100;
constexpr int32_t kKindNameUnits = 32;
constexpr int32_t kNoSection = 11002;

// The base section's vertices as pairs {x, y}.
std::vector<double> BaseVertices() {
    SezGeoRecord record;
    int32_t present = 0;
    LoadSezGeo(record, kBaseSection, present);
    int32_t n = record.element.vertexCount;
    if (n < 0) n = 0;
    if (n > kMaxVertices) n = kMaxVertices;
    // Two doubles for each vertex, so callers get the number of vertices, and with it the number
    // of edges, as half the vector's size.
    std::vector<double> xy(2 * static_cast<size_t>(n));
    // An empty vector's data() may be null, which memcpy must never be given.
    if (!xy.empty()) std::memcpy(xy.data(), record.element.vertices, xy.size() * sizeof(double));
    return xy;
}

// The packet as it was, to put back on Annulla.
struct SavedPacket {
    // Tells a packet that did not exist from one that existed without data; the first is deleted
    // again on restoring, the second is written back empty.
    bool present = false;
    std::vector<uint8_t> data;
    int32_t a = 0;
    int32_t b = 0;
};

SavedPacket SavePacket(int32_t code) {
    SavedPacket saved;
    int32_t size = 0;
    const uint8_t* data = GetBoxPacket(size, saved.a, code, saved.b);
    // Starts zeroed, so that its code can match below only if the lookup filled it in. This finds
    // a packet that has an entry but no data.
    BoxPacketEntry entry{};
    GetBoxPacketEntry(entry, code, 1);
    saved.present = data != nullptr || entry.code == code;
    // The bytes are copied because the packet is rewritten while the mask is open, so the pointer
    // into the store cannot be relied on afterwards.
    if (data && size > 0) saved.data.assign(data, data + size);
    return saved;
}

// Puts back the data together with both attributes, since attribute A holds the number of edge
// codes.
void RestorePacket(const SavedPacket& saved, int32_t code) {
    if (!saved.present) {
        BoxPacketDelete(code);
        return;
    }
    PutBoxPacket(saved.data.data(), static_cast<int32_t>(saved.data.size()), saved.a, code, saved.b);
}

// Adapters for the mask and command tables. The checks ignore the descriptor, as they read the
// stored boundary and not the cells.
void BoundaryCheck(ErrorList& list, MaskDescriptor&) { ControlFrontiera(list); }
void BoundaryThermalCheck(ErrorList& list, MaskDescriptor&) { ControlPTFro(list); }

void BoundaryCommand(const int32_t&, int32_t& status) { InputFrontiera(status); }
void BoundaryThermalCommand(const int32_t&, int32_t& status) { InputPTFro(status); }

// Mask 10020: the value columns in the order of the nine values they show.
struct ThermalColumn {
    int32_t column;
    int32_t value; // place in RecordDOC::boundaryThermal
};
// "Fronte caldo:", "2° fronte caldo:", "Fronte freddo:".
constexpr int32_t kHotFaceName = 14267;
constexpr int32_t kSecondHotFaceName = 14277;
constexpr int32_t kColdFaceName = 14287;

// Showing and storing both walk this table, so a value always returns to the place it came from.
// The flag in column 1, the captions in 2 and 9, and column 12 are missing because they are
// handled separately.
constexpr ThermalColumn kThermalColumns[] = {
    {3, kHotFaceCc},        {4, kHotFaceCi},        {5, kInitialTemperature}, {6, kTemperatureRatio},
    {7, kSecondHotFaceCc},  {8, kSecondHotFaceCi},  {10, kColdFaceCc},        {11, kColdFaceCi},
};
constexpr int32_t kColdTemperatureColumn = 12; // shows the hot face's Ti, stores the cold face's

} // namespace

void InputFrontiera_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskBoundary;
    d.headerLineCount = 5;
    for (int32_t i = 0; i < 5; ++i)
        d.headerLines[i] = 11011 + i;
    d.options = kMaskNumberedRows | kMaskFixedRows | kMaskEngineColours;
    // A closed outline has as many edges as vertices, so there is one row for each vertex. Rows
    // and maximum are equal because edges come from the section and cannot be added here.
    const int32_t n = static_cast<int32_t>(BaseVertices().size() / 2);
    d.rows = n;
    d.maxRows = n;
    d.rowSize = kBoundaryRowSize;
    d.columns = 6;
    // The kind in column 1 is the value to enter. Columns 2 to 6 have code 200, the one used for
    // read-only values, since they show coordinates and a name that follow from other data.
    SetMaskColumn(d, 1, {12151, kBlank, 8, kMaskInt32, 4, 0, 121});
    SetMaskColumn(d, 2, {12591, 11041, 10, kMaskDouble, 8, 1101, 200});
    SetMaskColumn(d, 3, {12593, 11042, 10, kMaskDouble, 8, 1101, 200});
    SetMaskColumn(d, 4, {12592, 11043, 10, kMaskDouble, 8, 1101, 200});
    SetMaskColumn(d, 5, {12594, 11044, 10, kMaskDouble, 8, 1101, 200});
    SetMaskColumn(d, 6, {kBlank, kBlank, 30, kMaskUtf16Text, 2 * kKindNameUnits, 0, 200});
}

void InputFrontiera_MemoryToMask(MaskDescriptor& d, const int32_t&) {
    const std::vector<double> xy = BaseVertices();
    const auto n = static_cast<int32_t>(xy.size() / 2);
    const int32_t k = BoundaryEdgeCount();
    for (int32_t i = 1; i <= n && i <= d.rows; ++i) {
        // Cells hold the kind without kEdgeKindBase, which is added again on storing. Edges beyond
        // the stored codes show 0.
        const int32_t kind = i <= k ? BoundaryEdgeKind(i) - kEdgeKindBase : 0;
        const int32_t next = i < n ? i : 0; // the last edge closes on vertex 1
        // Row i starts at vertex i, which has index i - 1, and ends at the next one. With four
        // vertices, row 2 runs from vertex 2 to vertex 3, and row 4 from vertex 4 back to vertex
        // 1.
        const double values[4] = {xy[2 * (i - 1)], xy[2 * (i - 1) + 1], xy[2 * next], xy[2 * next + 1]};
        uint8_t* kindCell = MaskCellAddress(d, i, 1);
        if (!kindCell) continue;
        std::memcpy(kindCell, &kind, sizeof kind);
        for (int32_t c = 2; c <= 5; ++c)
            std::memcpy(MaskCellAddress(d, i, c), &values[c - 2], sizeof(double));
        // Cleared first, because all 64 bytes are copied into the cell, including those after a
        // short name.
        char16_t name[kKindNameUnits] = {};
        GetUCString(IdsPxr_(kind, 2), name, kKindNameUnits);
        std::memcpy(MaskCellAddress(d, i, 6), name, sizeof name);
    }
}

// Rebuilds the whole list of codes from the rows shown, so the packet ends up with exactly one
// code for each row. A row without a cell address is stored as kEdgeKindBase itself.
void InputFrontiera_MaskToMemory(MaskDescriptor& d, const int32_t&) {
    const int32_t n = d.rows > 0 ? d.rows : 0;
    std::vector<int32_t> kinds(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        int32_t kind = 0;
        if (const uint8_t* cell = MaskCellAddress(d, i, 1)) std::memcpy(&kind, cell, sizeof kind);
        kinds[i - 1] = kind + kEdgeKindBase;
    }
    // Four bytes for each edge, with the number of edges in attribute A.
    PutBoxPacket(kinds.data(), 4 * n, n, kBoundaryCode, 0);
}

// Any direction other than 1 or 2 does nothing.
void InputFrontiera_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    if (direction == 1) InputFrontiera_MemoryToMask(descriptor, direction);
    if (direction == 2) InputFrontiera_MaskToMemory(descriptor, direction);
}

void InputFrontiera(int32_t& confirmed) {
    confirmed = 0;
    // The record check stores the shown kinds while the mask is open: Annulla puts the packet back
    // as it was, so that a cancelled mask neither changes nor pads the boundary.
    const SavedPacket saved = SavePacket(kBoundaryCode);
    MaskDescriptor shown;
    InputFrontiera_Mask(shown);
    if (!FillMaskValues(shown, InputFrontiera_Memory)) return;
    const int32_t result = ShowMaskChecked(shown, kDialogPlain, "InputFrontiera");
    if (result == kMaskButtonOk) {
        confirmed = 1;
        // Stores once more from the final rows, so the result does not depend on when the last
        // check ran.
        InputFrontiera_MaskToMemory(shown, 2);
    } else if (result == kMaskButtonCancel) {
        RestorePacket(saved, kBoundaryCode);
    }
    FreeMaskValues(shown);
}

void ControlFrontiera(ErrorList& list) {
    ErrorHeadings headings(list, kMaskBoundary);
    const auto n = static_cast<int32_t>(BaseVertices().size() / 2);
    // The number of codes can differ from the number of edges when the section was changed after
    // the kinds were stored.
    const int32_t k = BoundaryEdgeCount();
    // No codes at all is one of the ways they fail to match the edges: one line.
    if (k == 0 || k != n) ErrorListAdd(list, 14262, kEntryError);
    // Runs over the stored codes and not over the section's edges, so surplus codes are tested
    // too. The edge number goes into the error line.
    for (int32_t i = 1; i <= k; ++i) {
        const int32_t kind = BoundaryEdgeKind(i);
        if (kind < kEdgeHotFace || kind > kEdgeSecondHotFace) ErrorListAddValues(list, 14011, i, 0, kEntryError);
    }
}

void InputPTFro_MaskInit(MaskDescriptor& descriptor) {
    InputPTFro_Mask(descriptor, kMaskBoundaryThermal);
}

// A key other than 0 builds a fresh descriptor. With key 0 the layout is set again on a descriptor
// already in use: it is not cleared, so it keeps its own key and whatever else is not set here.
void InputPTFro_Mask(MaskDescriptor& d, const int32_t& key) {
    if (key != 0) {
        d = {};
        d.maskId = key;
        d.key = key;
    } else {
        d.maskId = d.key;
    }
    d.headerLineCount = 0;
    d.headerLines[0] = kBlank;
    d.options = 0;
    d.rows = 1;
    // One flag of 4 bytes and nine doubles: 4 + 72 = 76. The captions in columns 2 and 9 take no
    // bytes.
    d.rowSize = 76;
    d.columns = 12;
    const MaskColumn caption{0, kBlank, 0, kMaskUtf16Text, 0, 0, 0};
    SetMaskColumn(d, 1, {12243, 13003, 0, kMaskBool32, 4, 0, 501});
    MaskColumn hot = caption;
    hot.label = 11111;
    SetMaskColumn(d, 2, hot);
    SetMaskColumn(d, 3, {12036, 13004, 16, kMaskDouble, 8, -1200, 102});
    SetMaskColumn(d, 4, {12038, 13006, 16, kMaskDouble, 8, -1200, 102});
    SetMaskColumn(d, 5, {12042, kBlank, 16, kMaskDouble, 8, 1500, 102});
    SetMaskColumn(d, 6, {12043, kBlank, 16, kMaskDouble, 8, -1200, 102});
    // Without a second hot face its two values are neither shown nor checked.
    const int32_t second = IsFrontieraType104() != 0 ? 102 : 310;
    SetMaskColumn(d, 7, {12044, kBlank, 16, kMaskDouble, 8, -1200, second});
    SetMaskColumn(d, 8, {12045, kBlank, 16, kMaskDouble, 8, -1200, second});
    MaskColumn cold = caption;
    cold.label = 11112;
    SetMaskColumn(d, 9, cold);
    SetMaskColumn(d, 10, {12036, 13005, 16, kMaskDouble, 8, -1200, 102});
    SetMaskColumn(d, 11, {12038, kBlank, 16, kMaskDouble, 8, -1200, 102});
    // Read-only in every case, because it repeats the initial temperature entered for the hot face
    // in column 5.
    SetMaskColumn(d, 12, {12042, kBlank, 16, kMaskDouble, 8, 1500, 200});
    // Has to follow the column definitions, whose check codes it overwrites. Column 9 is passed
    // over because it is a caption without a value.
    if (MatStatoDati() != 0) {
        // The defaults are in place: every value is shown read-only.
        for (int32_t c = 3; c <= 12; ++c)
            if (c != 9) d.checkCodes[c - 1] = 200;
    }
}

void InputPTFro_Memory(MaskDescriptor& d, const int32_t& direction) {
    RecordDOC& doc = DOC();
    double* values = doc.boundaryThermal;
    if (direction == 1) {
        SetMaskInt(d, 1, MatStatoDati());
        for (const ThermalColumn& c : kThermalColumns)
            SetMaskReal(d, c.column, values[c.value]);
        // The cold face shows the hot face's temperature, not its own stored one. On storing, the
        // cell goes to the cold face's place, which is how the two are brought to agree.
        SetMaskReal(d, kColdTemperatureColumn, values[kInitialTemperature]);
    } else {
        MatStatoDati() = MaskInt(d, 1);
        for (const ThermalColumn& c : kThermalColumns)
            values[c.value] = MaskReal(d, c.column);
        values[kColdFaceTemperature] = MaskReal(d, kColdTemperatureColumn);
    }
    // Comes after the cells have been stored, so with the flag set the result of InitPTFro takes
    // precedence over what was typed.
    if (MatStatoDati() == 1) InitPTFro();
}

void InputPTFro(int32_t& confirmed) {
    confirmed = 0;
    // The flag is reset on each entry, so the mask opens with the box clear whatever was chosen
    // last time.
    MatStatoDati() = 0;
    int32_t present = 0;
    GetBoxAttrB(present, kBaseSection);
    // Without a base section there is no boundary to give values to: the user gets a message and
    // confirmed stays 0.
    if (present != 1) {
        MessageBoxIds(kNoSection, 1);
        return;
    }
    confirmed = RunMaskWithBackup(InputPTFro_MaskInit, InputPTFro_Memory, "InputPTFro");
}

void ControlPTFro(ErrorList& list) {
    ErrorHeadings headings(list, kMaskBoundaryThermal);
    const double* v = DOC().boundaryThermal;
    // Each test is written so that a value that is not a number fails it.
    const auto positive = [](double value) { return value > 0; };
    // The faces have the same values: each line names its face.
    const auto faceError = [&list](int32_t face, int32_t message) {
        ErrorListAddNamed(list, face, 0, message);
    };
    // Each value is tested on its own, so all faults appear in one pass. Zero is refused as well
    // as negative values.
    if (!positive(v[kHotFaceCc])) faceError(kHotFaceName, 14012);
    if (!positive(v[kHotFaceCi])) faceError(kHotFaceName, 14013);
    if (!positive(v[kInitialTemperature])) faceError(kHotFaceName, 14014);
    if (!positive(v[kTemperatureRatio])) ErrorListAdd(list, 14016, kEntryError);
    // The second hot face is tested under the same condition that makes its columns visible, so no
    // error can point at a value the user does not see.
    if (IsFrontieraType104() != 0) {
        if (!positive(v[kSecondHotFaceCc])) faceError(kSecondHotFaceName, 14012);
        if (!positive(v[kSecondHotFaceCi])) faceError(kSecondHotFaceName, 14013);
    }
    if (!positive(v[kColdFaceCc])) faceError(kColdFaceName, 14012);
    if (!positive(v[kColdFaceCi])) faceError(kColdFaceName, 14013);
    if (!positive(v[kColdFaceTemperature])) faceError(kColdFaceName, 14014);
    // Exact equality is reasonable here because the cold value is a copy made through column 12,
    // not the result of a calculation. Two values that are not numbers fail it as well.
    if (!(v[kColdFaceTemperature] == v[kInitialTemperature])) ErrorListAdd(list, 14015, kEntryError);
}

// The thermal mask also registers its descriptor function, because its check codes depend on the
// flag and on the second hot face. The edge mask has fixed codes and leaves that place empty.
void InstallBoundaryMaskRoutines() {
    SetMaskRoutines(kMaskBoundary, {InputFrontiera_Memory, nullptr, BoundaryCheck});
    SetMaskRoutines(kMaskBoundaryThermal, {InputPTFro_Memory, InputPTFro_Mask, BoundaryThermalCheck});
    SetInputRoutine(kMaskBoundary, BoundaryCommand);
    SetInputRoutine(kMaskBoundaryThermal, BoundaryThermalCommand);
}
