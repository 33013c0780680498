// Exposure time, mesh size with the mesh grid, and the fire curve.
#include "analysis/engine/masks/thermal_option_masks.h"

#include <cmath>
#include <cstring>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"

namespace {

constexpr int32_t kBlank = 18100;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kSmallestElement = 0.001; // m
constexpr double kLargestElement = 1.0;    // m
constexpr double kGridLimit = 32000.0;     // elements from the origin, each way
constexpr double kTenthsOfMm = 10000.0;    // per metre
constexpr double kDiagonalFactor = 2.01;

// Rounds half away from zero into an int32; 0 when the value does not fit.
int32_t RoundToInt(double value) {
    const double rounded = std::round(value);
    if (!(rounded >= -2147483647.0 && rounded <= 2147483647.0)) return 0;
    return static_cast<int32_t>(rounded);
}

// One axis of the grid: element count and origin from the widened extent, when the quotients are
// usable (within the grid limit both ways, so floor and ceil fit an int32).
void GridAxis(double least, double greatest, double size, int32_t& count, double& origin) {
    count = 0;
    origin = 0;
    const double low = least / size;
    const double high = greatest / size;
    if (!(low >= -kGridLimit && low <= kGridLimit && high >= -kGridLimit && high <= kGridLimit)) return;
    const auto first = static_cast<int32_t>(std::floor(low));
    const auto last = static_cast<int32_t>(std::ceil(high));
    count = last - first;
    origin = first * size;
}

// The grid origin on a whole number of integer steps; 0 without a step.
int32_t IntegerOrigin(double origin, int32_t step) {
    if (step == 0) return 0;
    return step * (RoundToInt(kTenthsOfMm * origin) / step);
}

void ThermalOptionCheck(ErrorList& list, MaskDescriptor& descriptor) {
    switch (descriptor.maskId) {
    case kMaskExposureTime:
        ControlREI(list);
        break;
    case kMaskMeshSize:
        ControlMESH(list);
        break;
    default:
        ControlCurTemp(list);
        break;
    }
}

void FireCurveCommand(const int32_t&, int32_t& status) { InputCurTemp(status); }

} // namespace

void InputREI_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskExposureTime;
    d.headerLineCount = 1;
    d.headerLines[0] = kBlank;
    d.rows = 1;
    d.rowSize = 8;
    d.columns = 1;
    SetMaskColumn(d, 1, {12473, 0, 12, kMaskDouble, 8, -1000, 102});
}

void InputMESH_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskMeshSize;
    d.headerLineCount = 1;
    d.headerLines[0] = kBlank;
    d.rows = 1;
    d.rowSize = 16;
    d.columns = 2;
    SetMaskColumn(d, 1, {12471, 0, 12, kMaskDouble, 8, 1101, 102});
    SetMaskColumn(d, 2, {12472, 0, 12, kMaskDouble, 8, 1101, 102});
}

void InputCurTemp_Mask(MaskDescriptor& d) {
    d = {};
    d.maskId = kMaskFireCurve;
    d.rows = 1;
    d.rowSize = 4 * kFireCurveCount;
    d.columns = kFireCurveCount;
    for (int32_t k = 1; k <= kFireCurveCount; ++k)
        SetMaskColumn(d, k, {12100 + k, 13100 + k, 0, kMaskBool32, 4, 0, k == 1 ? 511 : 512});
}

void InputREI_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    if (direction == 1)
        SetMaskReal(descriptor, 1, DOC().exposureTime / kSecondsPerMinute);
    else
        DOC().exposureTime = MaskReal(descriptor, 1) * kSecondsPerMinute;
}

void InputMESH_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    for (int32_t c = 1; c <= 2; ++c) {
        if (direction == 1)
            SetMaskReal(descriptor, c, DOC().meshSize[c - 1]);
        else
            DOC().meshSize[c - 1] = MaskReal(descriptor, c);
    }
}

void InputCurTemp_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    RecordDOC& doc = DOC();
    if (direction == 1) {
        for (int32_t k = 1; k <= kFireCurveCount; ++k)
            SetMaskInt(descriptor, k, k == doc.fireCurve ? 1 : 0);
        return;
    }
    // A buffer with several curves set (as another writer may leave it) keeps the last one.
    int32_t curve = 0;
    for (int32_t k = 1; k <= kFireCurveCount; ++k)
        if (MaskInt(descriptor, k) == 1) curve = k;
    doc.fireCurve = curve;
}

void InputREI(int32_t& confirmed) {
    confirmed = 0;
    const double before = DOC().exposureTime;
    MaskDescriptor d;
    InputREI_Mask(d);
    if (!FillMaskValues(d, InputREI_Memory)) return;
    const int32_t result = ShowMaskChecked(d, kDialogPlain, "InputREI");
    if (result == kMaskButtonOk) {
        InputREI_Memory(d, 2);
        confirmed = 1;
    } else if (result == kMaskButtonCancel) {
        DOC().exposureTime = before;
    }
    FreeMaskValues(d);
}

void InputMESH(int32_t& confirmed) {
    confirmed = RunMaskWithBackup(InputMESH_Mask, InputMESH_Memory, "InputMESH");
}

void InputCurTemp(int32_t& confirmed) {
    confirmed = RunMaskWithBackup(InputCurTemp_Mask, InputCurTemp_Memory, "InputCurTemp");
}

void ControlREI(ErrorList& list) {
    const double time = DOC().exposureTime;
    if (!(time > 0))
        ErrorListAdd(list, 14261, kEntryError);
    else if (time > kLongestExposure)
        ErrorListAdd(list, 14263, kEntryError);
}

void ControlMESH(ErrorList& list) {
    const double dx = DOC().meshSize[0];
    const double dy = DOC().meshSize[1];
    // A size that is not a number counts as too small.
    if (!(dx >= kSmallestElement && dy >= kSmallestElement)) ErrorListAdd(list, 14781, kEntryError);
    if (dx > kLargestElement || dy > kLargestElement) ErrorListAdd(list, 14782, kEntryError);
}

void ControlCurTemp(ErrorList& list) {
    const int32_t curve = DOC().fireCurve;
    if (curve < 1 || curve > kFireCurveCount) ErrorListAdd(list, 14072, kEntryError);
}

void ControlMESHSize(ErrorList& list) {
    RecordDOC& doc = DOC();
    const double dx = doc.meshSize[0];
    const double dy = doc.meshSize[1];
    double xmin = 1e100, ymin = 1e100, xmax = -1e100, ymax = -1e100;
    for (int32_t s = 1; s <= 10; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        SezGeoRecord record;
        LoadSezGeo(record, code, present);
        const int32_t n = record.element.vertexCount;
        if (present == 0 || n < 1) continue;
        const int32_t count = n < 162 ? n : 162;
        double vertices[162][2];
        std::memcpy(vertices, record.element.vertices, sizeof vertices);
        double least = 0, greatest = 0;
        MinMaxReal8(&vertices[0][0], least, greatest, count, 16);
        xmin = std::fmin(xmin, least);
        xmax = std::fmax(xmax, greatest);
        MinMaxReal8(&vertices[0][1], least, greatest, count, 16);
        ymin = std::fmin(ymin, least);
        ymax = std::fmax(ymax, greatest);
    }
    xmin -= dx;
    xmax += dx;
    ymin -= dy;
    ymax += dy;
    // The extent of the whole geometry, empty or beyond the grid along either axis: one line.
    if (!(xmin < xmax) || !(ymin < ymax) || xmin / dx < -kGridLimit || xmax / dx > kGridLimit ||
        ymin / dy < -kGridLimit || ymax / dy > kGridLimit)
        ErrorListAdd(list, 14792, kEntryError);
    // The reach of the closeness checks of the sections the user drew: their vertices and edges
    // must lie more than two element diagonals apart.
    doc.minimumDistance = kDiagonalFactor * std::sqrt(dx * dx + dy * dy);
    GridAxis(xmin, xmax, dx, doc.meshColumns, doc.meshX0);
    GridAxis(ymin, ymax, dy, doc.meshRows, doc.meshY0);
    doc.meshStepX = RoundToInt(kTenthsOfMm * dx);
    doc.meshStepY = RoundToInt(kTenthsOfMm * dy);
    doc.meshOriginX = IntegerOrigin(doc.meshX0, doc.meshStepX);
    doc.meshOriginY = IntegerOrigin(doc.meshY0, doc.meshStepY);
}

void InstallThermalOptionMaskRoutines() {
    SetMaskRoutines(kMaskExposureTime, {InputREI_Memory, nullptr, ThermalOptionCheck});
    SetMaskRoutines(kMaskMeshSize, {InputMESH_Memory, nullptr, ThermalOptionCheck});
    SetMaskRoutines(kMaskFireCurve, {InputCurTemp_Memory, nullptr, ThermalOptionCheck});
    SetInputRoutine(10044, FireCurveCommand);
}
