// What every export conversion does first: find the object's module and the styles its kind
// needs, and write the entity head (type, handle, layer, line type, colour, subclass marker).
// Internal to the export conversions.
#pragma once

#include <cstdint>

#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/exchange_model.h"

class CDXF_ENTITY;
class CDXF_TableEntry;

// The styles an object uses; a style may be a numbered module style or an inline part of the
// object, so each is kept as the key list both share.
struct ExportStyles {
    const CCIF_Module* module = nullptr;
    const CCIF_Paragraph* colour = nullptr;
    const CCIF_Paragraph* line = nullptr;
    const CCIF_Paragraph* text = nullptr;
    const CCIF_Paragraph* fill = nullptr;
};

// Which styles a conversion needs.
enum ExportNeeds : int32_t {
    kNeedColour = 1,
    kNeedLine = 2,
    kNeedText = 4,
    kNeedFill = 8,
};

// Finds the module and the needed styles; false when any of them is missing.
bool FindExportStyles(const CCIF_ExportClass& model, const CCIF_Object& object, int32_t needs,
                      ExportStyles& styles);

// A style's keys as a CCIF_Style: the style itself, or scratch filled with the keys of an inline
// style part.
const CCIF_Style& AsStyle(const CCIF_Paragraph& style, CCIF_Style& scratch);

// The LTYPE entry of a line style (made when missing, taking a handle of its own).
const CDXF_TableEntry& LinetypeEntry(TableList& tables, const CCIF_Paragraph& lineStyle);
// The STYLE entry of a text style (made when missing).
const CDXF_TableEntry& TextStyleEntry(TableList& tables, const CCIF_Paragraph& textStyle);

// Names the record and writes its head: (5, new handle), (100, "AcDbEntity"), (8, layer),
// (6, line type) when linetype is given, (62, colour) when colour is given, (100, subclass).
void AddEntityHead(CDXF_ENTITY& record, const char* type, const CCIF_Object& object,
                   const CDXF_TableEntry* linetype, const CCIF_Paragraph* colour, const char* subclass);

// The DXF major axis of an exchange ellipse (centre xc yc, semi-axes rx along xy and ry across
// it): the longer semi-axis, with the ratio of the shorter to it, and the start angle a1 measured
// from that axis.
struct EllipseAxis {
    double x;
    double y;
    double ratio;
    double startAngle;
};
EllipseAxis MajorAxis(const CCIF_Paragraph& ellipse);

// Appends (codeX, x) and (codeX + 10, y).
void AddPointGroups(GroupCodeList& groups, int32_t codeX, double x, double y);

// The angle in degrees of an angle in radians, with the factor the DXF writer has always used.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
