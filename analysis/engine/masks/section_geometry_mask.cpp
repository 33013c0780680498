/*
 * Keeps one section outline as a working copy and moves it to and from a mask's value buffer. The
 * descriptor's key picks the page: 0 is the header, where the shape type is chosen, and other keys
 * are the geometry page, whose bytes are vertices for type 1001 and parameters for the other
 * types. The header must therefore be stored before the geometry page is exchanged. Storing a
 * parametric page also derives the vertex count and, when that is in range, the vertices. The
 * registered check reads the working copy and not the buffer, so it sees only what has already
 * been stored.
 */
#include "analysis/engine/masks/section_geometry_mask.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/engine/masks/component_header.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

SezGeoElement g_element{};
int32_t g_loadFromDataBase = 0;

// The shape types of the header's choice columns 4-13, in column order.
constexpr std::array<int32_t, 10> kHeaderTypes = {1001, 1002, 1003, 1004, 1005, 1006, 1014, 1007, 1008, 1013};
// CheckPolygon's limit for a polygon entered vertex by vertex; copying is bounded separately by
// kSezGeoMaxVertices.
constexpr int32_t kMaxPolygonRows = 80;
constexpr int32_t kParameterBytes = static_cast<int32_t>(sizeof(SezGeoElement::dimensions));

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

uint8_t* Bytes(SezGeoElement& element) {
    return reinterpret_cast<uint8_t*>(&element);
}

// The data-base element behind "AUTO LOAD DATI" is loaded when the header page is left; the box
// is set back whenever it is shown, so that it never stays ticked.
void ResetDataBaseLoad() {
    if (g_loadFromDataBase == 1) g_loadFromDataBase = 0;
}

void HeaderToMask(uint8_t* row) {
    ComponentHeaderToMask(row, kSezGeoHeaderBytes, g_loadFromDataBase, &g_element, kHeaderTypes,
                          g_element.shapeType);
}

void HeaderToMemory(const uint8_t* row) {
    g_element.shapeType = ComponentHeaderToMemory(row, g_loadFromDataBase, &g_element, kHeaderTypes);
}

// Bytes of the vertex rows the buffer and the outline can both hold.
int32_t PolygonRows(int32_t rows) {
    // The result is a number of rows, and callers multiply it by 16 because a vertex is two
    // doubles. A negative count becomes 0, so the later conversion to size_t cannot turn it into a
    // huge length.
    return std::clamp(rows, 0, kSezGeoMaxVertices);
}

void GeometryToMask(MaskDescriptor& descriptor, uint8_t* row) {
    SezGeoElement& element = g_element;
    if (element.shapeType == 1001) {
        // The smaller of the outline and the buffer decides: 12 vertices shown in a descriptor of
        // 8 rows copy 8 rows, 128 bytes.
        const int32_t rows = std::min(PolygonRows(element.vertexCount), std::max(descriptor.rows, 0));
        std::memcpy(row, Bytes(element) + offsetof(SezGeoElement, vertices), static_cast<size_t>(16 * rows));
        return;
    }
    const int32_t bytes = std::clamp(descriptor.rowSize, 0, kParameterBytes);
    std::memcpy(row, Bytes(element) + offsetof(SezGeoElement, dimensions), static_cast<size_t>(bytes));
}

void GeometryToMemory(const MaskDescriptor& descriptor, const uint8_t* row) {
    SezGeoElement& element = g_element;
    const int32_t type = element.shapeType;
    if (type == 1001) {
        // The count is stored unclamped although the copy below is limited, so that CheckPolygon
        // can still report a table with too many rows.
        element.vertexCount = descriptor.rows;
        std::memcpy(Bytes(element) + offsetof(SezGeoElement, vertices), row,
                    static_cast<size_t>(16 * PolygonRows(descriptor.rows)));
        return;
    }
    if (type < 1002 || type > 1014) {
        Fatal("InputSezGeo_Memory");
        return;
    }
    // CheckShape uses this as the number of the last parameter it tests.
    element.dimensionCount = descriptor.columns;
    const int32_t bytes = std::clamp(descriptor.rowSize, 0, kParameterBytes);
    std::memcpy(Bytes(element) + offsetof(SezGeoElement, dimensions), row, static_cast<size_t>(bytes));
    // The count of a parametric shape follows from its parameters, so it is recomputed on every
    // store and must be settled before the vertices are generated.
    int32_t count = element.vertexCount;
    GetSezGeoNV(element.dimensions, count, type);
    element.vertexCount = count;
    // Outside this range no vertices are generated and the array keeps its earlier contents.
    if (count >= kPolygonMinVertices && count <= kPolygonMaxVertices)
        GetSezGeoXY(element.dimensions, element.vertices, type);
}

void CheckPolygon(ErrorList& list, const SezGeoElement& element) {
    const int32_t n = element.vertexCount;
    // The properties are computed from a copy, so the const element stays as it is whatever the
    // routine does with its argument.
    double vertices[kSezGeoMaxVertices][2];
    std::memcpy(vertices, element.vertices, sizeof vertices);
    double area = 0, sx = 0, sy = 0, ixx = 0, ixy = 0, iyy = 0;
    CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, &vertices[0][0], PolygonRows(n));
    // Written as "not greater than zero" so that a value that is not a number fails too.
    if (!(area > 0)) ErrorListAdd(list, 18461, kEntryError);
    if (!(ixx > 0)) ErrorListAdd(list, 18462, kEntryError);
    if (!(iyy > 0)) ErrorListAdd(list, 18463, kEntryError);
    // Tests the raw count, not the clamped one used for the area. Too few and too many vertices
    // give the same message, which carries the limit 80.
    if (n < kPolygonMinVertices || n > kMaxPolygonRows)
        ErrorListAddValues(list, 18439, kMaxPolygonRows, 0, kEntryError);
}

// Numbers start at 1, so parameter 3 lies 16 bytes into the dimensions. There is no bounds check:
// the caller must keep number between 1 and kParameterBytes / 8.
double Parameter(const SezGeoElement& element, int32_t number) {
    double value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&element) + offsetof(SezGeoElement, dimensions) +
                            8 * (number - 1),
                sizeof value);
    return value;
}

// "Riga [§I]:" and 18464 "Il diametro esterno deve essere maggiore del diametro interno".
constexpr int32_t kRowPrefix = 18453;
constexpr int32_t kInnerNotSmaller = 18464;

void CheckShape(ErrorList& list, const SezGeoElement& element) {
    const int32_t type = element.shapeType;
    int32_t skipped = 0;
    // Type 1008 holds a 32-bit vertex count at byte 24, which is the place of parameter 4. The
    // loop below has to skip that number, or it would read the integer as a double.
    if (type == 1008) {
        int32_t nv;
        std::memcpy(&nv, reinterpret_cast<const uint8_t*>(&element) + offsetof(SezGeoElement, dimensions) + 24, 4);
        if (nv < kPolygonMinVertices || nv > kPolygonMaxVertices)
            ErrorListAddValues(list, 18439, kPolygonMaxVertices, 0, kEntryError);
        skipped = 4;
    }
    // The inner dimension's row names each pair: a ring of type 1012 has two.
    if (type == 1011 && !(Parameter(element, 4) < Parameter(element, 3)))
        ErrorListAddNamed(list, kRowPrefix, 4, kInnerNotSmaller);
    if (type == 1012) {
        if (!(Parameter(element, 5) < Parameter(element, 3)))
            ErrorListAddNamed(list, kRowPrefix, 5, kInnerNotSmaller);
        if (!(Parameter(element, 6) < Parameter(element, 4)))
            ErrorListAddNamed(list, kRowPrefix, 6, kInnerNotSmaller);
    }
    // Limits the loop to parameters that exist in the array, whatever column count the descriptor
    // supplied. Parameters 1 and 2 are not tested for being positive, since the loop starts at 3.
    const int32_t count = std::min(element.dimensionCount, kParameterBytes / 8);
    if (count <= 0) {
        ErrorListAdd(list, 18400, kEntryError);
        return;
    }
    for (int32_t number = 3; number <= count; ++number)
        if (number != skipped && !(Parameter(element, number) > 0))
            ErrorListAddValues(list, 18452, number, 0, kEntryError);
}

void CheckSezGeoMask(ErrorList& list, MaskDescriptor& descriptor) {
    ControlSezGeo(list, g_element, descriptor.key);
}

} // namespace

// Hands out the working copy itself, so a caller's changes show up in the next exchange and check.
SezGeoElement& ElemSezGeo() {
    return g_element;
}

int32_t& CaricaDatiDB() {
    return g_loadFromDataBase;
}

void InputSezGeo_MemoryToMask(MaskDescriptor& descriptor) {
    uint8_t* row = MaskValues(descriptor);
    if (!row) return;
    if (descriptor.key == 0) {
        HeaderToMask(row);
        ResetDataBaseLoad();
    } else {
        GeometryToMask(descriptor, row);
    }
}

void InputSezGeo_MaskToMemory(MaskDescriptor& descriptor) {
    const uint8_t* row = MaskValues(descriptor);
    if (!row) return;
    if (descriptor.key == 0) {
        HeaderToMemory(row);
    } else {
        GeometryToMemory(descriptor, row);
    }
}

void InputSezGeo_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    if (direction == 1)
        InputSezGeo_MemoryToMask(descriptor);
    else
        InputSezGeo_MaskToMemory(descriptor);
}

void ControlSezGeo(ErrorList& list, const SezGeoElement& element, const int32_t& key) {
    const int32_t type = element.shapeType;
    if (key == 0) {
        // The range is wider than the header's choices: 1009 to 1012 have no column in
        // kHeaderTypes but pass here and are checked as parametric shapes.
        if (type < 1001 || type > 1014) ErrorListAdd(list, 17052, kEntryError);
        return;
    }
    if (type == 1001)
        CheckPolygon(list, element);
    else if (type >= 1002 && type <= 1014)
        CheckShape(list, element);
    else
        ErrorListAdd(list, 17055, kEntryError);
}

void InstallSezGeoMaskRoutines() {
    SetMaskRoutines(kMaskSezGeo, {InputSezGeo_Memory, nullptr, CheckSezGeoMask});
}
