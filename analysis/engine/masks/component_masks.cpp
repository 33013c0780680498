/*
 * Builds the pages of the section, bar and tendon dialogs and runs them as a two-step sequence. An
 * entry checks its command, turns it into a record code and hands EditComponent a ComponentDialog,
 * which holds what sets the three kinds apart. EditComponent copies the stored element into the
 * shared working element, and RunPages builds, fills, shows and reads back page after page on it.
 * The second page is chosen by the type held in that working element, so the header has to be read
 * back before the second page is built.
 */
#include "analysis/engine/masks/component_masks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/masks/arrangement_masks.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/section_geometry_mask.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/section_database.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kGridOptions = 237;      // grid with symmetry, copy, insert and delete commands
constexpr int32_t kFieldGridOptions = 229; // the same without symmetry

constexpr MaskColumn kX = {18251, 18351, 12, kMaskDouble, 8, 1101, 0};
constexpr MaskColumn kY = {18252, 18352, 12, kMaskDouble, 8, 1101, 0};

// Name, description and data-base box of every header page, then one choice per type.
void HeaderColumns(MaskDescriptor& d, int32_t loadLabel, int32_t loadHelp,
                   std::span<const std::array<int32_t, 2>> choices) {
    // The byte sizes 4, 42 and 128, then 4 per choice, must stay equal to the row layout of
    // component_header.cpp, where the flags begin at byte 174. The geometry header uses 3 + 10 =
    // 13 of the slots.
    std::array<MaskColumn, kMaskSlots> columns{};
    columns[0] = {loadLabel, loadHelp, 0, kMaskBool32, 4, 0, 501};
    columns[1] = {17018, 17019, 40, kMaskUtf16Text, 42, 0, 0};
    columns[2] = {17020, 17035, 40, kMaskUtf16Text, 128, 0, 0};
    for (size_t i = 0; i < choices.size(); ++i)
        columns[3 + i] = {choices[i][0], choices[i][1], 0, kMaskBool32, 4, 0, i == 0 ? 511 : 512};
    SetMaskColumns(d, std::span(columns).first(3 + choices.size()));
}

// Replaces the heading lines of the descriptor. The ids must fit headerLines; the calls here pass
// one to three, the command's own id first.
void Lines(MaskDescriptor& d, std::initializer_list<int32_t> lines) {
    d.headerLineCount = 0;
    for (const int32_t line : lines)
        d.headerLines[d.headerLineCount++] = line;
}

// The parameter page of a standard shape: its title line and its columns.
struct ShapePage {
    int32_t type;
    int32_t title;
    // The position is the parameter number less one, so reordering the labels would rename the
    // parameters. Entries not listed are 0 by initialization.
    std::array<int32_t, 10> labels; // 0 ends the list
};

// Type 1001 is absent because its page is a grid of vertices, built apart in GeometryPage. Type
// 1007 fills all ten places and has no closing 0, so a loop over the labels must also stop at the
// array's size.
constexpr ShapePage kShapes[] = {
    {1002, 18052, {18211, 18212, 18213, 18214}},
    {1003, 18053, {18211, 18212, 18213, 18214}},
    {1004, 18054, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1005, 18055, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1006, 18056, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1014, 18057, {18211, 18212, 18213, 18214, 18215, 18219}},
    {1007, 18058, {18211, 18212, 18217, 18215, 18218, 18214, 18220, 18222, 18223, 18221}},
    {1008, 18059, {18211, 18212, 18233, 18234}},
    {1013, 18064, {18211, 18212, 18216, 18215, 18214, 18219, 18235}},
};

} // namespace

// Type 1007 with number 3 gives labels[2], 18217. Type 1002 with number 5 meets the zero fill and
// gives 0, and number 11 fails the range test and also ends at 0. The data check relies on this,
// as it may ask for numbers up to 20.
int32_t ShapeParameterLabel(int32_t type, int32_t number) {
    for (const ShapePage& shape : kShapes)
        if (shape.type == type && number >= 1 && number <= static_cast<int32_t>(shape.labels.size()))
            return shape.labels[static_cast<size_t>(number - 1)];
    return 0;
}

namespace {

// Expects a cleared descriptor and takes the type from the working element. A type that is neither
// 1001 nor in kShapes falls through with mask id 0, which RunPages reads as "no second page".
void GeometryPage(MaskDescriptor& d, int32_t command) {
    const SezGeoElement& element = ElemSezGeo();
    const int32_t type = element.shapeType;
    if (type == 1001) {
        d.maskId = kMaskSezGeo;
        d.key = 1001;
        Lines(d, {command, 18051, 18141});
        d.options = kGridOptions;
        // The grid opens with the vertices already there and can grow to 80 rows; a stored count
        // of 95 would open 80 rows, a negative one none.
        d.rows = std::clamp(element.vertexCount, 0, 80);
        d.maxRows = 80;
        SetMaskColumns(d, std::array{kX, kY});
        return;
    }
    for (const ShapePage& shape : kShapes) {
        if (shape.type != type) continue;
        d.maskId = kMaskSezGeo;
        d.key = type;
        Lines(d, {command, shape.title});
        // A standard shape has a single row with its parameters side by side as columns.
        d.rows = 1;
        std::array<MaskColumn, 10> columns{};
        size_t n = 0;
        for (; n < shape.labels.size() && shape.labels[n] != 0; ++n) {
            const int32_t label = shape.labels[n];
            // Label 18234 is the vertex count of the inscribed polygon, a whole number of 4 bytes;
            // the other parameters are doubles. Help ids lie 100 above their labels, so 18211 has
            // 18311.
            columns[n] = label == 18234
                             ? MaskColumn{label, label + 100, 8, kMaskInt32, 4, 0, 111}
                             : MaskColumn{label, label + 100, 12, kMaskDouble, 8, 1101, n < 2 ? 0 : 102};
        }
        // n has stopped at the first 0 or at ten, so type 1002 shows 4 columns and type 1007 shows
        // 10.
        SetMaskColumns(d, std::span(columns).first(n));
        return;
    }
}

// Serves bars and tendons, each either as a list of single items (2001, 3001) or as fields that
// generate them (2002, 3002). Any other mode returns before the descriptor is touched, leaving
// mask id 0 for RunPages.
void ArrangementPage(MaskDescriptor& d, int32_t command, int32_t mode, bool bars) {
    const bool list = mode == (bars ? 2001 : 3001);
    const bool fields = mode == (bars ? 2002 : 3002);
    if (!list && !fields) return;
    d.maskId = bars ? kMaskSezArm : kMaskSezCav;
    // List and fields share one mask id; the key tells the two pages apart.
    d.key = mode;
    if (bars && list) {
        const SezArmElement& element = ElemSezArm();
        Lines(d, {command, 18072});
        d.options = kGridOptions;
        d.rows = std::clamp(element.barCount, 0, kMaxBars);
        d.maxRows = kMaxBars;
        // Three columns of 8 bytes make the 24-byte bar row that the data check also steps
        // through.
        SetMaskColumns(d, std::array{kX, kY, MaskColumn{18236, 18336, 12, kMaskDouble, 8, 1102, 101}});
    } else if (bars) {
        const SezArmElement& element = ElemSezArm();
        Lines(d, {command, 18073, 18121});
        d.options = kFieldGridOptions;
        // The rows here are fields, not bars, so the limit is 100 layouts instead of kMaxBars.
        d.rows = std::clamp(element.layoutCount, 0, 100);
        d.maxRows = 100;
        SetMaskColumns(d, std::array{MaskColumn{18237, 18337, 6, kMaskInt32, 4, 0, 112},
                                     MaskColumn{18238, 18338, 8, kMaskInt32, 4, 0, 113},
                                     MaskColumn{18239, 18339, 10, kMaskInt32, 8, 0, 101},
                                     MaskColumn{18240, 18340, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18241, 18341, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18242, 18342, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18243, 18343, 10, kMaskDouble, 8, 1101, 0}});
    } else if (list) {
        const SezCavElement& element = ElemSezCav();
        Lines(d, {command, 18082});
        d.options = kGridOptions;
        d.rows = std::clamp(element.tendonCount, 0, kMaxTendons);
        d.maxRows = kMaxTendons;
        // Five columns of 8 bytes make the 40-byte tendon row, in the order x, y, A, Alfa, Sigma
        // that the data check reads.
        SetMaskColumns(d, std::array{kX, kY, MaskColumn{18244, 18344, 12, kMaskDouble, 8, 1102, 101},
                                     MaskColumn{18245, 18345, 12, kMaskDouble, 8, -1450, 117},
                                     MaskColumn{18246, 18346, 12, kMaskDouble, 8, 1410, 101}});
    } else {
        const SezCavElement& element = ElemSezCav();
        Lines(d, {command, 18083, 18122});
        d.options = kFieldGridOptions;
        d.rows = std::clamp(element.layoutCount, 0, 16);
        d.maxRows = 16;
        // Two integers and seven doubles, 2 * 4 + 7 * 8 = 64 bytes, the size of a tendon field's
        // row in the data check.
        SetMaskColumns(d, std::array{MaskColumn{18237, 18347, 6, kMaskInt32, 4, 0, 201},
                                     MaskColumn{18247, 18348, 6, kMaskInt32, 4, 0, 115},
                                     MaskColumn{18244, 18344, 10, kMaskDouble, 8, 1102, 101},
                                     MaskColumn{18245, 18345, 10, kMaskDouble, 8, -1450, 117},
                                     MaskColumn{18246, 18346, 10, kMaskDouble, 8, 1410, 101},
                                     MaskColumn{18240, 18340, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18241, 18341, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18242, 18342, 10, kMaskDouble, 8, 1101, 0},
                                     MaskColumn{18243, 18343, 10, kMaskDouble, 8, 1101, 0}});
    }
}

// What a component dialog is made of.
struct ComponentDialog {
    const char* name;
    // Receives the command and the page number, and must leave mask id 0 when the type has no such
    // page.
    void (*build)(MaskDescriptor&, const int32_t&, const int32_t&);
    // Called with 1 to fill the value buffer before the page is shown and with 2 to bring the
    // values back after it.
    void (*exchange)(MaskDescriptor&, const int32_t&);
    int32_t noPageMessage; // shown when the type has no second page
    bool (*loadFromDataBase)(void* element); // "AUTO LOAD DATI": an element chosen from a data base
    // Must be the same object that EditComponent receives as work, or a loaded element would never
    // reach the record.
    void* element;                           // the working element it loads into
};

// The two pages, each copied back into the working element whatever closed it; 1 after "Fine",
// 0 after "Annulla".
int32_t RunPages(const ComponentDialog& dialog, int32_t command) {
    ModoInputSez() = 1;
    // Drops a tick left by an earlier dialog before the first page is filled.
    CaricaDatiDB() = 0;
    int32_t page = 1;
    for (;;) {
        // Built anew on each pass, because the header just left may have changed the type and with
        // it the columns of the second page.
        MaskDescriptor d;
        dialog.build(d, command, page);
        if (d.maskId == 0) {
            // A type without a second page: say so and stay on the header.
            MessageBoxIds(dialog.noPageMessage, 1);
            // The page 1 builders always set a mask id, so going back to the header cannot repeat
            // this branch without the user acting. No rows are allocated yet, so there is nothing
            // to free.
            page = 1;
            continue;
        }
        AllocateMaskRows(d);
        dialog.exchange(d, 1);
        const int32_t button = ShowMaskDialog(d, page == 1 ? kDialogFirstPage : kDialogLastPage);
        // Must come after the dialog and before the values are freed. Going back keeps what was
        // typed; after "Annulla" the values reach only the working element, as EditComponent then
        // stores nothing.
        dialog.exchange(d, 2);
        FreeMaskValues(d);
        // A ticked "AUTO LOAD DATI" on the header loads a data-base element into the working
        // element once the page is left; the box is never shown ticked again.
        if (page == 1 && button != kMaskButtonCancel && CaricaDatiDB() == 1)
            dialog.loadFromDataBase(dialog.element);
        CaricaDatiDB() = 0;
        switch (button) {
        case kMaskButtonCancel:
            return 0;
        case kMaskButtonBack:
        case kMaskButtonNext:
            // A data-base load has already been done at this point, so the second page is built
            // for the type of the loaded element.
            page = button == kMaskButtonBack ? 1 : 2;
            CaricaDatiDB() = 0;
            break;
        case kMaskButtonFinish:
            return 1;
        default:
            // An unknown button ends as a cancel, so the stored record stays as it was.
            MaskFatal(dialog.name);
            return 0;
        }
    }
}

// These overloads let EditComponent pick the loader from the record's type.
void Load(SezGeoRecord& record, int32_t code, int32_t& present) {
    LoadSezGeo(record, code, present);
}
void Load(SezArmRecord& record, int32_t code, int32_t& present) {
    LoadSezArm(record, code, present);
}
void Load(SezCavRecord& record, int32_t code, int32_t& present) {
    LoadSezCav(record, code, present);
}

// Loads the component's record, runs its pages on the working element, and stores the record
// whole when the user finished. An absent component has nothing to edit.
template <typename Record, typename Element>
void EditComponent(int32_t code, Element& work, const ComponentDialog& dialog, int32_t command,
                   int32_t& result) {
    result = 0;
    auto record = std::make_unique<Record>();
    int32_t present = 0;
    Load(*record, code, present);
    if (present == 0) return;
    // Overwrites whatever an earlier, cancelled dialog left in the working element.
    work = record->element;
    result = RunPages(dialog, command);
    if (result != 1) return;
    // Only the element is replaced; the record's other parts, such as material, tables and initial
    // strains, go back as they were loaded.
    record->element = work;
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(Record)), 0, code, present);
}

} // namespace

void InputSezGeo_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page) {
    // Clearing first is what makes a type without a second page show up as mask id 0.
    descriptor = {};
    if (page != 1) {
        GeometryPage(descriptor, command);
        return;
    }
    // Pairs of label and help id. Their order matters: the header exchange matches flag i with
    // entry i of its type list, so a choice moved here alone would select another type.
    static constexpr std::array<std::array<int32_t, 2>, 10> kChoices = {{{16507, 16508},
                                                                         {16509, 16510},
                                                                         {16511, 16512},
                                                                         {16513, 16514},
                                                                         {16515, 16516},
                                                                         {16517, 16518},
                                                                         {16519, 16520},
                                                                         {16521, 16522},
                                                                         {16523, 16524},
                                                                         {16533, 16534}}};
    descriptor.maskId = kMaskSezGeo;
    Lines(descriptor, {command});
    descriptor.rows = 1;
    HeaderColumns(descriptor, 17091, 17092, kChoices);
}

void InputSezArm_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page) {
    descriptor = {};
    if (page != 1) {
        // The arrangement type is the one last read back from the header, or loaded from the data
        // base, not the one in the stored record.
        ArrangementPage(descriptor, command, ElemSezArm().arrangementType, true);
        return;
    }
    static constexpr std::array<std::array<int32_t, 2>, 2> kChoices = {{{16543, 16544}, {16545, 16546}}};
    descriptor.maskId = kMaskSezArm;
    Lines(descriptor, {command});
    descriptor.rows = 1;
    HeaderColumns(descriptor, 17093, 17094, kChoices);
}

void InputSezCav_Mask(MaskDescriptor& descriptor, const int32_t& command, const int32_t& page) {
    descriptor = {};
    if (page != 1) {
        // As for the bars, but false selects the tendon modes 3001 and 3002.
        ArrangementPage(descriptor, command, ElemSezCav().arrangementType, false);
        return;
    }
    static constexpr std::array<std::array<int32_t, 2>, 2> kChoices = {{{16553, 16554}, {16555, 16556}}};
    descriptor.maskId = kMaskSezCav;
    Lines(descriptor, {command});
    descriptor.rows = 1;
    HeaderColumns(descriptor, 17093, 17094, kChoices);
}

void InputSezGeo(const int32_t& command, int32_t& result) {
    result = 0;
    if (command < 10001 || command > 10010) {
        MaskFatal("InputSezGeo");
        return;
    }
    // Initialized once, at the first call, so ElemSezGeo must go on returning the same object.
    static const ComponentDialog kDialog = {"InputSezGeo", InputSezGeo_Mask, InputSezGeo_Memory, 17052,
                                            DBElemLoadGeo, &ElemSezGeo()};
    // Commands 10001 to 10010 give record codes 1001 to 1010. These name sections, not shapes:
    // record 1007 may hold a shape of type 1002.
    const int32_t code = command - 9000;
    // Loaded before the edit, since EditComponent overwrites the stored record and the old outline
    // could not be compared afterwards.
    auto former = std::make_unique<SezGeoRecord>();
    int32_t present = 0;
    LoadSezGeo(*former, code, present);
    EditComponent<SezGeoRecord>(code, ElemSezGeo(), kDialog, command, result);
    // A base section saved with the rolled I's former outline of 44 vertices, drawn now with the
    // outline of 20, keeps the boundary the user gave its edges.
    int32_t base = 0;
    GetCodeGGEO(1, base);
    // After a finished edit the working element equals what was stored, so it stands for the new
    // outline. Any other section, shape or pair of vertex counts leaves the boundary packet alone.
    if (result != 1 || code != base || former->element.shapeType != 1013 ||
        former->element.vertexCount != 44 || ElemSezGeo().shapeType != 1013 || ElemSezGeo().vertexCount != 20)
        return;
    int32_t size = 0, edges = 0, b = 0;
    const uint8_t* packet = GetBoxPacket(size, edges, kBoundaryCode, b);
    // The packet must hold one 4-byte kind for each of the 44 former edges, at least 176 bytes;
    // otherwise it is left as it is.
    if (!packet || edges != 44 || size < 4 * edges) return;
    // Works on a copy, so the stored packet stays unchanged if the conversion returns false. The
    // new size and entry count are taken from the vector after the conversion.
    std::vector<int32_t> kinds(static_cast<size_t>(edges));
    std::memcpy(kinds.data(), packet, kinds.size() * 4);
    if (RolledBoundaryFromFormerOutline(kinds))
        PutBoxPacket(kinds.data(), static_cast<int32_t>(4 * kinds.size()), static_cast<int32_t>(kinds.size()),
                     kBoundaryCode, b);
}

void InputSezArm(const int32_t& command, int32_t& result) {
    result = 0;
    if (command != 10011 && command != 10012) {
        MaskFatal("InputSezArm");
        return;
    }
    static const ComponentDialog kDialog = {"InputSezArm", InputSezArm_Mask, InputSezArm_Memory, 17053,
                                            DBElemLoadArm, &ElemSezArm()};
    // Here 2001 and 2002 are the records of the two bar groups, not the arrangement types with the
    // same numbers; either group may hold a list or fields.
    EditComponent<SezArmRecord>(command == 10011 ? 2001 : 2002, ElemSezArm(), kDialog, command, result);
}

void InputSezCav(const int32_t& command, int32_t& result) {
    result = 0;
    if (command != 10033) {
        MaskFatal("InputSezCav");
        return;
    }
    static const ComponentDialog kDialog = {"InputSezCav", InputSezCav_Mask, InputSezCav_Memory, 17054,
                                            DBElemLoadCav, &ElemSezCav()};
    // There is a single tendon record, 3001, whichever arrangement type it holds.
    EditComponent<SezCavRecord>(3001, ElemSezCav(), kDialog, command, result);
}
