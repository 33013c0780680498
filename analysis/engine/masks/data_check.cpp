// The data check before an analysis.
#include "analysis/engine/masks/data_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/arrangement_masks.h"
#include "analysis/engine/masks/boundary_masks.h"
#include "analysis/engine/masks/component_masks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/material_parameter_checks.h"
#include "analysis/engine/masks/material_type_masks.h"
#include "analysis/engine/masks/section_checks.h"
#include "analysis/engine/masks/section_components_mask.h"
#include "analysis/engine/masks/section_geometry_mask.h"
#include "analysis/engine/masks/static_option_masks.h"
#include "analysis/engine/masks/thermal_option_masks.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/texts.h"
#include "analysis/engine/store/units.h"
#include "analysis/engine/store/value_range.h"

namespace {

constexpr int32_t kDataCheckTitle = 18111;

void CheckComponents(ErrorList& list) {
    ControlESEZ(list, 0);
    // The ten records stay loaded for the bars' and tendons' checks.
    auto sections = std::make_unique<SezGeoRecord[]>(kSectionCount);
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(sections[s - 1], code, present);
        // The base section is checked even when it is switched off.
        if (present == 0 && s != 1) continue;
        ErrorHeadings headings(list, 10000 + s);
        ControlSezGeo(list, sections[s - 1].element, 1);
        ControlVuotoAria(list, sections[s - 1], s);
    }
    for (int32_t g = 1; g <= 2; ++g) {
        auto bars = std::make_unique<SezArmRecord>();
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        LoadSezArm(*bars, code, present);
        if (present == 0) continue;
        ErrorHeadings headings(list, 10010 + g);
        ControlSezArm(list, bars->element, 1);
        ControlSezArmAree(list, bars->element);
        ControlSezArmInterna(list, sections.get(), *bars);
    }
    {
        auto tendons = std::make_unique<SezCavRecord>();
        int32_t code = 0, present = 0;
        GetCodeGCAV(1, code);
        LoadSezCav(*tendons, code, present);
        if (present != 0) {
            ErrorHeadings headings(list, 10013);
            ControlSezCav(list, tendons->element, 1);
            ControlSezCavAree(list, tendons->element);
            ControlSezCavInterna(list, sections.get(), *tendons);
        }
    }
    ControlFrontiera(list);
    ErrorHeadings headings(list, 11073);
    ControlSezGeoIntersezioni(list);
    ControlSezGeoDomini(list);
}

void CheckMesh(ErrorList& list) {
    ErrorHeadings headings(list, 10141);
    ControlMESH(list);
    ControlMESHSize(list);
    ControlSezGeoForma(list);
    ControlSezGeoSpigoli(list);
    ControlFrontiereVicine(list);
}

void CheckThermal(ErrorList& list) {
    ControlPTFro(list);
    ControlNormativa(list);
    static constexpr int32_t kSectionForms[4] = {10071, 10072, 10070, 10073};
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        ControlPTMat(list, s, 10170 + s);
        for (int32_t form : kSectionForms)
            ControlPTMat(list, s, form);
    }
    ControlCurTemp(list);
    ErrorHeadings headings(list, kMaskExposureTime);
    ControlREI(list);
}

void CheckStatic(ErrorList& list) {
    ErrorHeadings headings(list, 0);
    ControlTCALC(list);
    ControlMATAll(list);
    ControlPSMat(list, 0);
    ControlXYRIF(list);
    ControlCURMAT(list);
}

void CheckShear(ErrorList& list) {
    ErrorHeadings headings(list, kMaskShearMethod);
    ControlOPZVTAG(list);
}

} // namespace

namespace {

// True when any of count tables holds a value: the user (or AUTO SET DATI) has filled them in.
bool HoldsValues(const TemperatureTable* tables, int32_t count) {
    for (int32_t t = 0; t < count; ++t)
        for (int32_t p = 0; p < 13; ++p) {
            // By copy: the packed tables' doubles are never read through a reference.
            const TemperatureTable table = tables[t];
            if (table.temperature[p] != 0.0 || table.value[p] != 0.0) return true;
        }
    return false;
}

constexpr int32_t kFirstStaticMask = 10190;  // + component 1-13
constexpr int32_t kFirstThermalMask = 10170; // + section 1-10
constexpr int32_t kBarGroups = 2;

// The static tables of a component from index first of its tables (dL/L first, as the analysis
// reads them), when they hold a value.
void CheckHeldStatic(ErrorList& list, int32_t component, const TemperatureTable* tables, int32_t count) {
    if (HoldsValues(tables, count)) ControlPSMat(list, kFirstStaticMask + component);
}

constexpr int32_t kRowPrefix = 18453;  // "Riga [§I]:"
constexpr int32_t kValueReset = 18466; // "[§V], valore non numerico (NaN o infinito), posto uguale a [§V]"
constexpr int32_t kUnitReset = 18456;  // "Unità di misura [§V] ([§V]): fattore di scala ... ([§V])"
constexpr int32_t kUnitKindReset = 18457; // "... tipo di unità [§V] non previsto ..."
constexpr int32_t kUnitValueReset =
    18458; // "... fattore di scala [§V] diverso da quello dell'unità ([§V]) ..."
constexpr int32_t kUnitNumberTypeReset = 18459; // "... formato [§V] non previsto ..."
constexpr int32_t kUnitDecimalsReset = 18460;   // "... [§V] decimali, più di 8 ..."
constexpr int32_t kTextCapacity = 257;
// The shear verification's actions and its mask ("VERIFICA A TAGLIO"), which sets them and the
// shear parameters of the document.
constexpr int32_t kShearActionsCode = 4012;
constexpr int32_t kShearMask = 10159;

// text with its "[§V]" placeholders filled by inserts, in order.
std::u16string Filled(int32_t id, const std::vector<std::u16string>& inserts) {
    char16_t buffer[kTextCapacity] = {};
    GetUCString(id, buffer, kTextCapacity);
    std::u16string text(buffer);
    size_t at = 0;
    for (const std::u16string& insert : inserts) {
        at = text.find(u"[\u00A7V]", at);
        if (at == std::u16string::npos) break;
        text.replace(at, 4, insert);
        at += insert.size();
    }
    return text;
}

std::u16string Ascii(const char* text) {
    return std::u16string(text, text + std::strlen(text));
}

// A value that is no number (NaN, infinite, or beyond what a mask takes) is told, named by its row
// (0: a value of a form) and its name, and set to fresh, the value of a new project or of a cell
// left blank: the forms and the analyses then read a number the user sees and can mend. True when
// the value was reset.
bool ResetNotANumber(ErrorList& list, int32_t row, const std::u16string& name, double& value, double fresh) {
    if (IsKeptReal(value)) return false;
    value = fresh;
    char shown[32] = {};
    std::snprintf(shown, sizeof shown, "%g", fresh);
    std::u16string line;
    if (row > 0) {
        char16_t prefix[kTextCapacity] = {};
        GetUCString(kRowPrefix, prefix, kTextCapacity);
        const int32_t length = InsertValuesToUCString(prefix, kTextCapacity, &row, 1);
        line.assign(prefix, static_cast<size_t>(length));
        line += u' ';
    }
    line += Filled(kValueReset, {name, Ascii(shown)});
    ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kEntryError);
    return true;
}

bool ResetNotANumber(ErrorList& list, int32_t row, const char* name, double& value, double fresh) {
    return ResetNotANumber(list, row, Ascii(name), value, fresh);
}

// The same for a real stored at at, at any alignment.
bool ResetStoredReal(ErrorList& list, int32_t row, const std::u16string& name, uint8_t* at, double fresh) {
    double value = 0;
    std::memcpy(&value, at, 8);
    if (!ResetNotANumber(list, row, name, value, fresh)) return false;
    std::memcpy(at, &value, 8);
    return true;
}

// False when any of count reals stored from at on is no number.
bool AllKept(const uint8_t* at, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        double value = 0;
        std::memcpy(&value, at + 8 * i, 8);
        if (!IsKeptReal(value)) return false;
    }
    return true;
}

// A real column of a grid's rows: its place in the row and its name.
struct RealColumn {
    int32_t offset;
    const char16_t* name;
};

// The reals of rows rows of rowBytes from at on, told and set to 0 (a cell left blank) row by row;
// true when any was reset.
bool ResetGridRows(ErrorList& list, uint8_t* at, int32_t rows, int32_t rowBytes,
                   std::initializer_list<RealColumn> columns) {
    bool reset = false;
    for (int32_t r = 1; r <= rows; ++r)
        for (const RealColumn& column : columns)
            reset |=
                ResetStoredReal(list, r, column.name, at + int64_t{r - 1} * rowBytes + column.offset, 0.0);
    return reset;
}

// The lists of actions the domains and the shear verification read: their reals, row by row, as
// the masks that set them take them (the rest of a row is its description).
struct ActionList {
    int32_t code;
    int32_t title; // the mask that sets the list
    int32_t rowBytes;
    int32_t columns;
    const char* names[3];
};
constexpr ActionList kActionLists[] = {
    {4004, kMaskAxialForces, kAxialForceRowBytes, 1, {"Nz"}},
    {4010, kMaskReferenceAction, 8, 1, {"Nz"}},
    {4011, kMaskVerifyActions, kVerifyActionRowBytes, 3, {"Nz", "Mx", "My"}},
    // The shear actions' rows are laid out as the verification actions' (three reals, then room).
    {kShearActionsCode, kShearMask, kVerifyActionRowBytes, 3, {"NEd", "MEd", "VEd"}},
};

void ResetActionLists(ErrorList& list) {
    for (const ActionList& table : kActionLists) {
        int32_t size = 0, a = 0, b = 0;
        uint8_t* data = GetBoxPacket(size, a, table.code, b);
        if (!data) continue;
        ErrorHeadings headings(list, table.title);
        const int32_t rows = size / table.rowBytes;
        for (int32_t r = 1; r <= rows; ++r)
            for (int32_t c = 0; c < table.columns; ++c)
                ResetStoredReal(list, table.code == 4010 ? 0 : r, Ascii(table.names[c]),
                                data + int64_t{r - 1} * table.rowBytes + 8 * c, 0.0);
    }
}

// The reals of the document block that its forms set, against a new project's values.
void ResetDocumentReals(ErrorList& list) {
    RecordDOC& doc = DOC();
    {
        ErrorHeadings headings(list, kMaskMeshSize);
        ResetNotANumber(list, 0, "dx", doc.meshSize[0], 0.0);
        ResetNotANumber(list, 0, "dy", doc.meshSize[1], 0.0);
    }
    {
        ErrorHeadings headings(list, kMaskExposureTime);
        ResetNotANumber(list, 0, "t", doc.exposureTime, 0.0);
    }
    {
        ErrorHeadings headings(list, kShearMask);
        ResetNotANumber(list, 0, "Ctg(teta)", doc.shearParameters[0], 0.0);
        ResetNotANumber(list, 0, "alfa", doc.shearParameters[1], 0.0);
    }
    {
        // The thermal values of the boundary take the values AUTO SET DATI of their mask gives.
        ErrorHeadings headings(list, kMaskBoundaryThermal);
        double given[9];
        std::memcpy(given, doc.boundaryThermal, sizeof given);
        InitPTFro();
        double fresh[9];
        std::memcpy(fresh, doc.boundaryThermal, sizeof fresh);
        std::memcpy(doc.boundaryThermal, given, sizeof given);
        static constexpr const char16_t* kNames[9] = {
            u"Cc fronte caldo",        u"Ci fronte caldo",  u"Ti fronte caldo",  u"Beta",
            u"Cc fronte freddo",       u"Ci fronte freddo", u"Ti fronte freddo", u"Cc 2\u00B0 fronte caldo",
            u"Ci 2\u00B0 fronte caldo"};
        for (int32_t k = 0; k < 9; ++k)
            ResetNotANumber(list, 0, kNames[k], doc.boundaryThermal[k], fresh[k]);
    }
    {
        // Factors no form sets: those of a new project. The concrete sections' design strengths
        // follow the cube-to-cylinder factor.
        ErrorHeadings headings(list, 0);
        ResetNotANumber(list, 0, "coefficiente del calcestruzzo", doc.concreteFactor, 1.0);
        if (ResetNotANumber(list, 0, "rapporto tra resistenza cilindrica e cubica", doc.cubeCylinderFactor,
                            0.83))
            UpdateFckSez();
    }
}

constexpr int32_t kSectionTitle = 10000;  // + section 1-10, "SEZIONE GEOMETRICA 1 (BASE)"
constexpr int32_t kBarGroupTitle = 10010; // + group 1-2, "ARMATURE GRUPPO 1"
constexpr int32_t kTendonTitle = 10013;   // "CAVI DI PRECOMPRESSIONE"

// The pages of the initial strains ("DEFORMAZIONI ELASTICHE SEZIONE 1", "... ARMATURE 1") and the
// labels of ez, cx and cy.
constexpr int32_t kFirstSectionStrains = 10121;
constexpr int32_t kFirstBarStrains = 10131;
constexpr int32_t kStrainLabels[3] = {12056, 12057, 12058};

// The forms of a value of every section: their title, the base of their labels (section s's is
// labelBase + s) and the value's place in the section's record.
struct SectionForm {
    int32_t title;
    int32_t labelBase;
    size_t offset;
};
constexpr SectionForm kSectionForms[] = {
    {10070, 12450, offsetof(SezGeoRecord, cavityCe)},
    {10071, 12400, offsetof(SezGeoRecord, cavityCc)},
    {10072, 12410, offsetof(SezGeoRecord, cavityCi)},
    {10073, 12420, offsetof(SezGeoRecord, freeWater)},
};

// The short name of a label ("B   =[§V] [§UdM], larghezza sezione" gives "B").
std::u16string LabelName(int32_t label) {
    char16_t text[kTextCapacity] = {};
    GetUCString(label, text, kTextCapacity);
    std::u16string name(text);
    name = name.substr(0, name.find(u'='));
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    return name;
}

// The initial strains ez, cx and cy stored from at on, told under the title of their page and
// set to 0; true when any was reset.
bool ResetStrains(ErrorList& list, int32_t page, uint8_t* at) {
    ErrorHeadings strains(list, page);
    bool reset = false;
    for (int32_t k = 0; k < 3; ++k)
        reset |= ResetStoredReal(list, 0, LabelName(kStrainLabels[k]), at + 8 * k, 0.0);
    return reset;
}

constexpr int32_t kConcreteDesignStrength = 276; // fck, in the material element

// The values of a material element at at that its mask of typeMask shows, told under the heading
// in place and set to 0; true when any was reset.
bool ResetMaterialValues(ErrorList& list, uint8_t* at, int32_t typeMask) {
    bool reset = false;
    for (const MaterialValue& value : MaterialValues(typeMask)) {
        // The design strength of concrete is the cube strength's, made anew with it.
        if (typeMask == kMaterialConcrete && value.byte == kConcreteDesignStrength) continue;
        reset |= ResetStoredReal(list, value.row, value.label != 0 ? LabelName(value.label) : value.name,
                                 at + value.byte, 0.0);
    }
    return reset;
}

// The material mask of a section's material kind (1 concrete, 2 structural steel, 3 generic
// resisting); 0 for a kind without one.
int32_t SectionMaterialMask(int32_t kind) {
    switch (kind) {
    case 1:
        return kMaterialConcrete;
    case 2:
        return kMaterialSteel;
    case 3:
        return kMaterialGeneric;
    default:
        return 0;
    }
}

// The stored copy of a component record: read whole, changed, and written back over its packet.
template <typename Record> struct StoredRecord {
    int32_t code;
    uint8_t* data = nullptr;
    int32_t size = 0;
    std::unique_ptr<Record> record = std::make_unique<Record>();
    explicit StoredRecord(int32_t packet) : code(packet) {
        int32_t a = 0, b = 0;
        data = GetBoxPacket(size, a, code, b);
        if (data)
            std::memcpy(record.get(), data, std::min<size_t>(static_cast<size_t>(size), sizeof(Record)));
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(record.get()); }
    void Store() {
        std::memcpy(data, record.get(), std::min<size_t>(static_cast<size_t>(size), sizeof(Record)));
    }
};

// The tendons' grid (the tendons, or their fields and the tendons made of them) and material
// values, told under their title and set to 0.
void ResetTendonReals(ErrorList& list, StoredRecord<SezCavRecord>& stored) {
    ErrorHeadings headings(list, kTendonTitle);
    SezCavElement& element = stored.record->element;
    uint8_t* tendons = stored.Bytes() + offsetof(SezCavElement, tendons);
    uint8_t* fields = stored.Bytes() + offsetof(SezCavElement, layouts);
    const int32_t count = std::clamp<int32_t>(element.tendonCount, 0, 120);
    bool reset = false;
    if (element.arrangementType == 3001) {
        reset = ResetGridRows(list, tendons, count, 40,
                              {{0, u"x"}, {8, u"y"}, {16, u"A"}, {24, u"Alfa"}, {32, u"Sigma"}});
    } else if (element.arrangementType == 3002) {
        reset = ResetGridRows(
            list, fields, std::clamp<int32_t>(element.layoutCount, 0, 16), 64,
            {{8, u"A"}, {16, u"Alfa"}, {24, u"Sigma"}, {32, u"Xo"}, {40, u"Yo"}, {48, u"dX"}, {56, u"dY"}});
        if (reset || !AllKept(tendons, 5 * count)) {
            GeneraCampiCavi(element);
            reset = true;
        }
    }
    reset |= ResetMaterialValues(list, stored.Bytes() + offsetof(SezCavRecord, material), kMaterialTendons);
    if (reset) stored.Store();
}

// The coordinates of the sections (the vertices of a drawn one, the parameters of a standard
// shape), of the bars and of the tendons, with their areas and the values of their fields, row by
// row under the component's title with the values of the component's material mask, and the
// initial strains and the thermal values of the sections' forms under the title of their page or
// form, set to 0 as a blank cell. The outline of a standard shape and the bars and tendons of
// fields are made anew from what they are made of, as their masks make them.
void ResetComponentReals(ErrorList& list) {
    // The design strength of concrete follows its cube strength once a material value is reset.
    bool materials = false;
    for (int32_t s = 1; s <= kSectionCount; ++s) {
        int32_t code = 0;
        GetCodeGGEO(s, code);
        StoredRecord<SezGeoRecord> stored(code);
        if (!stored.data) continue;
        std::optional<ErrorHeadings> headings;
        headings.emplace(list, kSectionTitle + s);
        SezGeoElement& element = stored.record->element;
        uint8_t* vertices =
            stored.Bytes() + offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, vertices);
        uint8_t* dimensions =
            stored.Bytes() + offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, dimensions);
        const int32_t type = element.shapeType;
        const int32_t count = std::clamp<int32_t>(element.vertexCount, 0, kSezGeoMaxVertices);
        bool reset = false;
        if (type == 1001) {
            reset = ResetGridRows(list, vertices, count, 16, {{0, u"x"}, {8, u"y"}});
        } else if (type >= 1002 && type <= 1014) {
            const int32_t parameters = std::clamp<int32_t>(element.dimensionCount, 0, 20);
            bool shapeReset = false;
            for (int32_t number = 1; number <= parameters; ++number) {
                // The vertex count of an inscribed polygon is a whole number. A parameter is one
                // value of the shape's page, named by its label.
                if (type == 1008 && number == 4) continue;
                shapeReset |= ResetStoredReal(list, 0, LabelName(ShapeParameterLabel(type, number)),
                                              dimensions + 8 * (number - 1), 0.0);
            }
            if (shapeReset || !AllKept(vertices, 2 * count)) {
                int32_t made = element.vertexCount;
                GetSezGeoNV(dimensions, made, type);
                element.vertexCount = made;
                if (made >= kPolygonMinVertices && made <= kPolygonMaxVertices)
                    GetSezGeoXY(dimensions, vertices, type);
                reset = true;
            }
        }
        // The material values of the section's material mask.
        if (const int32_t mask = SectionMaterialMask(stored.record->materialKind)) {
            const bool material =
                ResetMaterialValues(list, stored.Bytes() + offsetof(SezGeoRecord, material), mask);
            materials |= material;
            reset |= material;
        }
        headings.reset();
        // The initial strains of the section's page, and its values in the forms of the thermal
        // values of the sections (emission, air convection and radiation, free water).
        reset |= ResetStrains(list, kFirstSectionStrains + s - 1,
                              stored.Bytes() + offsetof(SezGeoRecord, initialStrain));
        for (const SectionForm& form : kSectionForms) {
            ErrorHeadings values(list, form.title);
            reset |=
                ResetStoredReal(list, 0, LabelName(form.labelBase + s), stored.Bytes() + form.offset, 0.0);
        }
        if (reset) stored.Store();
    }
    for (int32_t g = 1; g <= kBarGroups; ++g) {
        int32_t code = 0;
        GetCodeGARM(g, code);
        StoredRecord<SezArmRecord> stored(code);
        if (!stored.data) continue;
        std::optional<ErrorHeadings> headings;
        headings.emplace(list, kBarGroupTitle + g);
        SezArmElement& element = stored.record->element;
        uint8_t* bars = stored.Bytes() + offsetof(SezArmElement, bars);
        uint8_t* fields = stored.Bytes() + offsetof(SezArmElement, layouts);
        const int32_t count = std::clamp<int32_t>(element.barCount, 0, 1000);
        bool reset = false;
        if (element.arrangementType == 2001) {
            reset = ResetGridRows(list, bars, count, 24, {{0, u"x"}, {8, u"y"}, {16, u"A"}});
        } else if (element.arrangementType == 2002) {
            reset = ResetGridRows(list, fields, std::clamp<int32_t>(element.layoutCount, 0, 100), 48,
                                  {{8, u"Diametro"}, {16, u"Xo"}, {24, u"Yo"}, {32, u"dX"}, {40, u"dY"}});
            if (reset || !AllKept(bars, 3 * count)) {
                GeneraCampiArmature(element);
                reset = true;
            }
        }
        reset |= ResetMaterialValues(list, stored.Bytes() + offsetof(SezArmRecord, material), kMaterialBars);
        headings.reset();
        reset |= ResetStrains(list, kFirstBarStrains + g - 1,
                              stored.Bytes() + offsetof(SezArmRecord, initialStrain));
        if (reset) stored.Store();
    }
    {
        int32_t code = 0;
        GetCodeGCAV(1, code);
        StoredRecord<SezCavRecord> stored(code);
        if (stored.data) ResetTendonReals(list, stored);
    }
    if (materials) UpdateFckSez();
}

// The entered part of the shear verification's data, kept with the document: its reals under the
// verification's title, a leg of the stirrups named by its row, set to 0 as a blank cell.
void ResetShearData(ErrorList& list) {
    int32_t size = 0, a = 0, b = 0;
    uint8_t* data = GetBoxPacket(size, a, kBoxShearData, b);
    if (!data || size <= 0) return;
    const int32_t kept = std::min(size, kShearDataSaved);
    ErrorHeadings headings(list, kShearMask);
    struct Field {
        int32_t label;
        size_t offset;
    };
    static constexpr Field kFields[] = {
        {12321, offsetof(DatiTaglio, Fck)},   {12322, offsetof(DatiTaglio, Fcd)},
        {12323, offsetof(DatiTaglio, Fctd)},  {12051, offsetof(DatiTaglio, Cs)},
        {12328, offsetof(DatiTaglio, V)},     {12324, offsetof(DatiTaglio, Fyk)},
        {12325, offsetof(DatiTaglio, Fyd)},   {12334, offsetof(DatiTaglio, Ha1)},
        {12335, offsetof(DatiTaglio, Ha2)},   {12336, offsetof(DatiTaglio, He1)},
        {12337, offsetof(DatiTaglio, He2)},   {12343, offsetof(DatiTaglio, DNegT)},
        {12344, offsetof(DatiTaglio, DPosT)}, {12345, offsetof(DatiTaglio, ZNegT)},
        {12346, offsetof(DatiTaglio, ZPosT)},
    };
    for (const Field& field : kFields)
        if (static_cast<int32_t>(field.offset) + 8 <= kept)
            ResetStoredReal(list, 0, LabelName(field.label), data + field.offset, 0.0);
    static constexpr Field kLegFields[] = {
        {12365, offsetof(BraccioStaffa, Diametro)},
        {12366, offsetof(BraccioStaffa, Passo)},
        {12367, offsetof(BraccioStaffa, X)},
        {12368, offsetof(BraccioStaffa, Y)},
        {12369, offsetof(BraccioStaffa, Inclinazione)},
    };
    for (int32_t leg = 0; leg < kShearLegs; ++leg)
        for (const Field& field : kLegFields) {
            const size_t at = offsetof(DatiTaglio, Bracci) + sizeof(BraccioStaffa) * leg + field.offset;
            if (static_cast<int32_t>(at) + 8 <= kept)
                ResetStoredReal(list, leg + 1, LabelName(field.label), data + at, 0.0);
        }
}

// The unit records: a category whose record its unit dialog would not take takes the record a new
// project starts from, and is told with what was wrong: a kind the dialog has no unit for, a
// factor 0, negative or no number (every length would then be shown as 0 or infinite and every
// typed one stored as 0), a unit of a fixed kind with another unit's factor or offset (centimetres
// with the factor of metres: every length shown and taken a hundred times off), a number type or
// decimals the reports cannot write. A derived unit taken so that is defined from the base units
// is defined from them again, as the dialogs do when a base unit changes; the base categories
// come first in the visiting order.
void ResetUnits(ErrorList& list) {
    ErrorHeadings headings(list, 0);
    NewProjectUnits fresh{};
    bool taken = false;
    for (int32_t code = 0;;) {
        GetNextUnitCategory(code);
        if (code == 0) break;
        uint8_t* record = nullptr;
        GetUnitRecord(code, record);
        const UnitRecordFault fault = FindUnitRecordFault(code, record);
        if (fault == UnitRecordFault::None) continue;
        if (!taken) TakeNewProjectUnits(fresh);
        taken = true;
        const bool wide = UnitRecordSize(code) == sizeof(UnitRecordWide);
        const size_t lengths =
            wide ? offsetof(UnitRecordWide, symbolLength) : offsetof(UnitRecord, symbolLength);
        const size_t kind = wide ? offsetof(UnitRecordWide, kind) : offsetof(UnitRecord, kind);
        const auto symbol = [lengths](const uint8_t* r) {
            std::u16string text(std::min<size_t>(r[lengths], 16), u'\0');
            std::memcpy(text.data(), r + lengths + 2, text.size() * 2);
            return text;
        };
        const auto number = [](double value) {
            char shown[32] = {};
            std::snprintf(shown, sizeof shown, "%.10g", value);
            return Ascii(shown);
        };
        // The category, the symbol it had, what was wrong, and the symbol of the unit taken.
        std::vector<std::u16string> inserts{UnitCategoryName(code), symbol(record)};
        int32_t text = kUnitReset;
        switch (fault) {
        case UnitRecordFault::Kind:
            text = kUnitKindReset;
            inserts.push_back(number(record[kind]));
            break;
        case UnitRecordFault::Value: {
            text = kUnitValueReset;
            double value = 0;
            std::memcpy(&value, record, 8);
            bool fixed = false;
            const double expected = FixedUnitValue(code, record, fixed);
            inserts.push_back(number(value));
            inserts.push_back(number(expected));
            break;
        }
        case UnitRecordFault::NumberType:
            text = kUnitNumberTypeReset;
            inserts.push_back(number(record[kind + 1]));
            break;
        case UnitRecordFault::Decimals:
            text = kUnitDecimalsReset;
            inserts.push_back(number(record[kind + 2]));
            break;
        default:
            break;
        }
        std::memcpy(record, NewProjectUnitRecord(fresh, code), static_cast<size_t>(UnitRecordSize(code)));
        DefineDerivedUnit(code);
        inserts.push_back(symbol(record));
        const std::u16string line = Filled(text, inserts);
        ErrorListAddText(list, line.data(), static_cast<int32_t>(line.size()), kEntryError);
    }
}

} // namespace

void ControlOpenedProject(uint32_t sectionsWithoutThermal) {
    // The thermal values of the boundary, once any of them was given (a value that is no number is
    // no value given).
    bool boundaryHeld = false;
    for (const double value : DOC().boundaryThermal)
        if (IsKeptReal(value) && value != 0.0) boundaryHeld = true;
    ErrorList list{};
    ErrorListInit(list);
    ResetUnits(list);
    ResetActionLists(list);
    ResetDocumentReals(list);
    ResetComponentReals(list);
    ResetShearData(list);
    // A mended project is no longer the file's: closing it asks whether to save it.
    if (list.errorCount > 0) DOC().savedFlag = 0;
    {
        auto record = std::make_unique<SezGeoRecord>();
        for (int32_t s = 1; s <= kSectionCount; ++s) {
            int32_t code = 0, present = 0;
            GetCodeGGEO(s, code);
            LoadSezGeo(*record, code, present);
            if (present != 1) continue;
            // Conductivity, specific heat and density, then the static tables from dL/L on. Tables
            // a text has no block for (an older layout has none) never came from the file: the
            // thermal analysis would refuse them, and they are told as it tells them.
            const bool notGiven = ((sectionsWithoutThermal >> (s - 1)) & 1U) != 0;
            if (notGiven || HoldsValues(record->tables, 3)) ControlPTMat(list, s, kFirstThermalMask + s);
            CheckHeldStatic(list, s, record->tables + 3, 6);
        }
    }
    for (int32_t g = 1; g <= kBarGroups; ++g) {
        auto bars = std::make_unique<SezArmRecord>();
        int32_t code = 0, present = 0;
        GetCodeGARM(g, code);
        LoadSezArm(*bars, code, present);
        if (present == 1) CheckHeldStatic(list, kSectionCount + g, bars->tables, 4);
    }
    {
        auto tendons = std::make_unique<SezCavRecord>();
        int32_t code = 0, present = 0;
        GetCodeGCAV(1, code);
        LoadSezCav(*tendons, code, present);
        if (present == 1) CheckHeldStatic(list, kSectionCount + kBarGroups + 1, tendons->tables, 6);
    }
    if (boundaryHeld) ControlPTFro(list);
    if (list.errorCount > 0) ErrorListShow(list, kDataCheckTitle, 1);
    ErrorListFree(list);
}

void ControlloDati(const int32_t& group, int32_t& refused) {
    refused = 0;
    ErrorList list{};
    ErrorListInit(list);
    switch (group) {
    case kCheckComponents:
        CheckComponents(list);
        break;
    case kCheckMesh:
        CheckMesh(list);
        break;
    case kCheckThermal:
        CheckThermal(list);
        break;
    case kCheckStatic:
        CheckStatic(list);
        break;
    case kCheckShear:
        CheckShear(list);
        break;
    default:
        break;
    }
    if (ErrorListShow(list, kDataCheckTitle, 1) == 1) refused = 1;
    ErrorListFree(list);
}
