// Style look-ups, the entity head and the lineweight rule shared by the export conversions.
#include "plugins/dxf/export_common.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/run_state.h"

namespace {

// DXF lineweights in hundredths of a millimetre, ascending.
constexpr int32_t kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// kind indexes module.styles directly, with no range check, so it must be one of the module's
// style kinds.
const CCIF_Paragraph* FindStyleOf(const CCIF_Object& object, const CCIF_Module& module, int32_t kind,
                                  const char* referenceKey, const char* inlineTag) {
    return object.FindStyle(referenceKey, inlineTag, module.styles[static_cast<size_t>(kind)]);
}

} // namespace

// needs is a mask of ExportNeeds bits, tested in the order colour, line, text, fill. The search
// stops at the first miss, so after a false result the styles found earlier stay set and the rest
// are null.
bool FindExportStyles(const CCIF_ExportClass& model, const CCIF_Object& object, int32_t needs,
                      ExportStyles& styles) {
    // Cleared first so that a reused struct keeps no pointers from the previous object.
    styles = ExportStyles{};
    styles.module = model.FindModule(object.moduleNumber);
    if (styles.module == nullptr) return false;
    const CCIF_Module& module = *styles.module;
    if ((needs & kNeedColour) != 0 &&
        (styles.colour = FindStyleOf(object, module, kStyleColor, "HC", "SC")) == nullptr)
        return false;
    if ((needs & kNeedLine) != 0 &&
        (styles.line = FindStyleOf(object, module, kStyleLine, "HL", "SL")) == nullptr)
        return false;
    if ((needs & kNeedText) != 0 &&
        (styles.text = FindStyleOf(object, module, kStyleText, "HT", "ST")) == nullptr)
        return false;
    if ((needs & kNeedFill) != 0 &&
        (styles.fill = FindStyleOf(object, module, kStyleFill, "HF", "SF")) == nullptr)
        return false;
    return true;
}

// The result may refer to scratch, so scratch must outlive its use. Keys are added to what scratch
// already holds, so pass a fresh one.
const CCIF_Style& AsStyle(const CCIF_Paragraph& style, CCIF_Style& scratch) {
    if (const auto* own = dynamic_cast<const CCIF_Style*>(&style)) return *own;
    for (int32_t i = 0; i < style.KeyCount(); ++i) {
        const uint16_t unit = style.KeyAt(i);
        // The first letter of a key sits in the low byte: 0x5053 unpacks to "SP".
        const char key[3] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8), '\0'};
        scratch.AddKey(key, style.ValueAt(i));
    }
    return scratch;
}

const CDXF_TableEntry& LinetypeEntry(TableList& tables, const CCIF_Paragraph& lineStyle) {
    CCIF_Style scratch(kStyleLine);
    CDXF_TABLE& table = *tables[FindOrAddTable(tables, kTableLinetype)];
    return *table.FindOrAddLinetype(AsStyle(lineStyle, scratch));
}

const CDXF_TableEntry& TextStyleEntry(TableList& tables, const CCIF_Paragraph& textStyle) {
    CCIF_Style scratch(kStyleText);
    CDXF_TABLE& table = *tables[FindOrAddTable(tables, kTableStyle)];
    return *table.FindOrAddTextStyle(AsStyle(textStyle, scratch));
}

// A record whose name is still empty counts as left out, both in FromExchange's result and when
// hatches are linked. Conversions therefore call this only once their styles are found.
void AddEntityHead(CDXF_ENTITY& record, const char* type, const CCIF_Object& object,
                   const CDXF_TableEntry* linetype, const CCIF_Paragraph* colour, const char* subclass) {
    record.name = CCADString(type);
    // Kept in the record as well as in group 5, because hatch linking reads the field.
    record.handle = NextHandle();
    AddGroupCodeHandle(record.groups, 5, record.handle);
    AddGroupCode(record.groups, 100, "AcDbEntity");
    AddGroupCode(record.groups, 8, EntityLayerName(object.GetInt("LY")).Text());
    if (linetype != nullptr) AddGroupCode(record.groups, 6, linetype->name.Text());
    if (colour != nullptr) AddGroupCodeInt(record.groups, 62, NearestAci(colour->GetInt("C1")));
    AddGroupCode(record.groups, 100, subclass);
}

CDXF_ENTITY* AddEntity(EntityList& list) {
    auto* record = new CDXF_ENTITY();
    // Until the list has taken the pointer nothing else owns the record, so a failed append must
    // delete it.
    try {
        PointerArrayAdd(list, record);
    } catch (...) {
        delete record;
        throw;
    }
    return record;
}

// Metres become hundredths of a millimetre, rounded, then the nearest listed weight: 0.00022 gives
// 22, which lies between 20 and 25 and becomes 20.
int32_t LineweightCode(double width) {
    const double scaled = width * 100000.0 + 0.5;
    // Written as a negation so that a NaN width also ends here.
    if (!(scaled < 1000.0)) return 211; // also keeps a huge width away from the integer cast
    const auto v = static_cast<int32_t>(scaled);
    constexpr auto count = static_cast<int32_t>(std::size(kLineweights));
    int32_t i = 0;
    while (i < count && kLineweights[i] < v)
        ++i;
    // Values from 212 to 999 run off the end of the table and take its largest weight.
    if (i == count) return 211;
    if (i == 0) return 0;
    const int32_t lower = kLineweights[i - 1];
    const int32_t upper = kLineweights[i];
    // A tie goes to the thinner weight: 45 lies midway between 40 and 50 and gives 40.
    return upper - v < v - lower ? upper : lower;
}

void CDXF_ENTITY::AddLineweight(double width) {
    // A zero, negative or NaN width writes no group 370 at all.
    if (!(width > 0.0)) return;
    AddGroupCodeInt(groups, 370, LineweightCode(width));
}

EllipseAxis MajorAxis(const CCIF_Paragraph& ellipse) {
    constexpr double pi = std::numbers::pi;
    const double rx = ellipse.GetReal("rx"), ry = ellipse.GetReal("ry"), xy = ellipse.GetReal("xy");
    const double a1 = ellipse.GetReal("a1");
    // Equal semi-axes keep the rx direction; the rx > 0.0 test avoids dividing zero by zero.
    if (rx >= ry) return {rx * std::cos(xy), rx * std::sin(xy), rx > 0.0 ? ry / rx : 1.0, a1};
    // The major axis lies across xy (also when a semi-axis is not a number).
    return {ry * std::cos(xy + pi / 2.0), ry * std::sin(xy + pi / 2.0), ry > 0.0 ? rx / ry : 1.0,
            a1 - pi / 2.0};
}

void AddPointGroups(GroupCodeList& groups, int32_t codeX, double x, double y) {
    AddGroupCodeReal(groups, codeX, x);
    AddGroupCodeReal(groups, codeX + 10, y);
}
