// The default drawing of a DXF export.
#include "plugins/dxf/dxf_template.h"

#include <cstring>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/run_state.h"

namespace {

// Fills a DXF document with the fixed content to which an export adds its own entries.
// CreateTemplate drives the work: it sets the header variables, appends classes and dictionaries,
// then fetches the symbol tables through FindOrAddTable and lets new entries fill themselves with
// group codes. Handles are drawn from NextHandle as the parts are made, so a part that is referred
// to by handle has to exist before the part that refers to it: the root handle before the
// dictionaries, the STYLE entry before the DIMSTYLE entry.
void AddClass(GrowableArray<CDXF_CLASS*>& classes, const char* name, const char* className) {
    auto* item = new CDXF_CLASS();
    // Until the append succeeds only this pointer holds the object, so a throw there has to delete
    // it. Make runs after the append, when a throw leaves the object reachable through the list.
    try {
        PointerArrayAdd(classes, item);
    } catch (...) {
        delete item;
        throw;
    }
    item->Make(name, className);
}

CDXF_DICTIONARY* AddDictionary(DictionaryList& dictionaries, const char* name, int32_t owner) {
    auto* dictionary = new CDXF_DICTIONARY();
    try {
        PointerArrayAdd(dictionaries, dictionary);
    } catch (...) {
        delete dictionary;
        throw;
    }
    dictionary->MakeDictionaryEntry(name, owner);
    return dictionary;
}

// The DIMSTYLE STANDARD values after its name: code, then the value (integers and empty texts
// as text, reals marked by a null text and taken from the real column).
struct DimValue {
    int32_t code;
    const char* text;
    double real;
};

// The pairs go into the entry in the order of these rows. The -1 of the 340 row is not used:
// MakeDimStyle puts the handle of the text style there.
constexpr DimValue kDimStyleValues[] = {
    {70, "0", 0},   {3, "", 0},     {4, "", 0},        {5, "", 0},       {6, "", 0},     {7, "", 0},
    {40, nullptr, 1.0},  {41, nullptr, 0.18},  {42, nullptr, 0.0625}, {43, nullptr, 0.38},
    {44, nullptr, 0.18}, {45, nullptr, 0.0},   {46, nullptr, 0.0},    {47, nullptr, 0.0},
    {48, nullptr, 0.0},  {140, nullptr, 0.18}, {141, nullptr, 0.09},  {142, nullptr, 0.0},
    {143, nullptr, 25.4}, {144, nullptr, 1.0}, {145, nullptr, 0.0},   {146, nullptr, 1.0},
    {147, nullptr, 0.09}, {71, "0", 0},  {72, "0", 0},   {73, "1", 0},   {74, "1", 0},   {75, "0", 0},
    {76, "0", 0},   {77, "0", 0},   {78, "0", 0},      {170, "0", 0},    {171, "2", 0},  {172, "0", 0},
    {173, "0", 0},  {174, "0", 0},  {175, "0", 0},     {176, "0", 0},    {177, "0", 0},  {178, "0", 0},
    {270, "2", 0},  {271, "4", 0},  {272, "4", 0},     {273, "2", 0},    {274, "2", 0},  {340, nullptr, -1},
    {275, "0", 0},  {280, "0", 0},  {281, "0", 0},     {282, "0", 0},    {283, "1", 0},  {284, "0", 0},
    {285, "0", 0},  {286, "0", 0},  {287, "3", 0},     {288, "0", 0},
};

} // namespace

void AddDefaultLinetypes(TableList& tables) {
    // FindOrAddTable returns an index, hence the subscript. The entries are appended without a
    // search for their names, so a second call on the same list would add all three again.
    CDXF_TABLE* table = tables[FindOrAddTable(tables, kTableLinetype)];
    static constexpr const char* kNames[] = {"BYBLOCK", "BYLAYER", "CONTINUOUS"};
    for (int32_t i = 0; i < 3; ++i) {
        LineStyleRecord record{};
        record.ty = 1;
        record.md = 25;
        // The lengths only keep the three records apart.
        record.patternLength = 0.01 * (i + 1);
        table->AddEntry()->MakeLinetype(record, kNames[i]);
    }
}

void CDXF_TableEntry::MakeDimStyle(int32_t styleHandle) {
    handle = NextHandle();
    name = CCADString("STANDARD");
    // A DIMSTYLE entry carries its handle under 105, unlike the other entries here, which use 5.
    // In this entry code 5 is one of the plain text values of the table above.
    AddGroupCodeHandle(codes, 105, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbDimStyleTableRecord");
    AddGroupCode(codes, 2, "STANDARD");
    for (const DimValue& value : kDimStyleValues) {
        // This test has to come first: the 340 row also has a null text and would otherwise be
        // written as the real -1.
        if (value.code == 340)
            AddGroupCodeHandle(codes, 340, styleHandle);
        else if (value.text == nullptr)
            AddGroupCodeReal(codes, value.code, value.real);
        else
            AddGroupCode(codes, value.code, value.text);
    }
}

void CDXF_TableEntry::MakeAppId() {
    handle = NextHandle();
    name = CCADString("ACAD");
    AddGroupCodeHandle(codes, 5, handle);
    AddGroupCode(codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(codes, 100, "AcDbRegAppTableRecord");
    AddGroupCode(codes, 2, "ACAD");
    AddGroupCode(codes, 70, "0");
}

// The handle and the name are stored twice, in the members and as pairs 5 and 2, and the two
// places must agree.
void MakeDefaultLayer(CDXF_TableEntry& entry) {
    entry.handle = NextHandle();
    entry.name = CCADString("0");
    AddGroupCodeHandle(entry.codes, 5, entry.handle);
    AddGroupCode(entry.codes, 100, "AcDbSymbolTableRecord");
    AddGroupCode(entry.codes, 100, "AcDbLayerTableRecord");
    AddGroupCode(entry.codes, 2, "0");
    AddGroupCode(entry.codes, 70, "0");
    AddGroupCode(entry.codes, 62, "7");
    AddGroupCode(entry.codes, 6, "CONTINUOUS");
    AddGroupCode(entry.codes, 390, "0");
}

void CDXFFile::CreateTemplate() {
    GroupCodeList codes;
    AddGroupCode(codes, 1, "AC1015");
    // SetVariable takes the pairs over and leaves the list empty, so the same list can be filled
    // again for $INSBASE without carrying the version text along.
    header.SetVariable("$ACADVER", codes);
    AddGroupCodeReal(codes, 10, 0.0);
    AddGroupCodeReal(codes, 20, 0.0);
    AddGroupCodeReal(codes, 30, 0.0);
    header.SetVariable("$INSBASE", codes);

    AddClass(classes, "LWPOLYLINE", "AcDbPolyline");
    AddClass(classes, "HATCH", "AcDbHatch");

    // Drawn first because both dictionaries name it as their owner.
    rootDictionaryHandle = NextHandle();
    AddDictionary(dictionaries, "ACAD_GROUP", rootDictionaryHandle);
    CDXF_DICTIONARY* styles = AddDictionary(dictionaries, "ACAD_MLINESTYLE", rootDictionaryHandle);
    auto* mlineStyle = new CDXF_OBJECTS();
    try {
        PointerArrayAdd(styles->entries, mlineStyle);
    } catch (...) {
        delete mlineStyle;
        throw;
    }
    mlineStyle->MakeMlineStyle(styles->handle);

    AddDefaultLinetypes(tables);
    CDXF_TABLE* textStyles = tables[FindOrAddTable(tables, kTableStyle)];
    CDXF_TableEntry* standard = textStyles->AddEntry();
    standard->MakeTextStyle(TextStyleRecord{}, "STANDARD");
    // The DIMSTYLE entry stores the handle of the STYLE entry, so MakeTextStyle has to run on that
    // entry before this line.
    tables[FindOrAddTable(tables, kTableDimStyle)]->AddEntry()->MakeDimStyle(standard->handle);
    tables[FindOrAddTable(tables, kTableAppId)]->AddEntry()->MakeAppId();
    // These three tables are wanted even without entries; the call is made for its side effect and
    // the index is dropped.
    FindOrAddTable(tables, kTableUcs);
    FindOrAddTable(tables, kTableView);
    FindOrAddTable(tables, kTableVport);

    AddBlock("*MODEL_SPACE", "0", 0, 0, 0, 0.0, 0.0);
    AddBlock("*PAPER_SPACE", "0", 1, 0, 1, 0.0, 0.0);
    // The blocks stand on the layer "0", which every DXF drawing has; the layers of the
    // conversion follow it in the same table.
    MakeDefaultLayer(*tables[FindOrAddTable(tables, kTableLayer)]->AddEntry());
}
