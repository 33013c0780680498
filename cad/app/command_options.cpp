/*
 * Answers questions about a command id from fixed tables: which variants its group has, which
 * string names it in undo texts, and which kind it is for the status bar. The menu functions build
 * on the first answer, turning a group's table into menu items. The tables are constant and no
 * state is kept, so calls may come in any order. Command ids recur across the tables, and a new
 * command usually needs an entry in more than one of them.
 */
#include "cad/app/command_options.h"

#include <iterator>

#include "platform/ui/resource_strings.h"

namespace {

// Each entry holds the engine code, the command id and the string id, and the order of entries is
// the order of the menu items.
constexpr CommandOption kFills[] = {{205110, 32830, 32830}, {205120, 32877, 32877}};
constexpr CommandOption kEllipseArcs[] = {{201401, 32836, 1010}, {201402, 32837, 1011}};
constexpr CommandOption kPolygons[] = {{202401, 32839, 1050}, {202402, 32840, 1051}, {202403, 32841, 1052}};
constexpr CommandOption kCircles[] = {
    {202201, 32843, 1020}, {202202, 32844, 1021}, {202203, 32845, 1022}, {202204, 32846, 1023}};
constexpr CommandOption kEllipses[] = {{202301, 32847, 1030}, {202302, 32848, 1031}};
constexpr CommandOption kBreaks[] = {{105001, 32857, 1090}, {105002, 32858, 1091}};
constexpr CommandOption kSplines[] = {{201210, 32900, 1040}, {201220, 32901, 1041}};
constexpr CommandOption kArcs[] = {{201301, 32905, 1000}, {201302, 32906, 1001}};
constexpr CommandOption kTexts[] = {
    {206111, 32910, 1070}, {206112, 32911, 1071}, {206121, 32912, 1072}, {206122, 32913, 1073}};
constexpr CommandOption kPolylines[] = {{203101, 32920, 1060}, {203102, 32921, 1061}, {203103, 32922, 1062},
                                        {203104, 32923, 1063}, {203105, 32924, 1064}, {203106, 32925, 1065},
                                        {203201, 32926, 1066}, {203202, 32927, 1067}};
// Engine code 0 in both entries. The group's commands 32940 to 32944 are not listed as variants;
// they only lead to this table.
constexpr CommandOption kTransforms[] = {{0, 33038, 1087}, {0, 33039, 1086}};
constexpr CommandOption kDimensions[] = {{204110, 32970, 1110}, {204120, 32971, 1111}, {204130, 32972, 1112},
                                         {204140, 32973, 1113}, {204150, 32974, 1114}, {204160, 32975, 1115},
                                         {204170, 32976, 1116}, {204180, 32977, 1117}};
constexpr CommandOption kFillets[] = {
    {104001, 32980, 1100}, {104002, 32981, 1101}, {104003, 32982, 1102}, {104004, 32983, 1103}};
constexpr CommandOption kFillKinds[] = {{205110, 32985, 3237}, {205120, 32986, 3238}, {205130, 32987, 3239}};

// Takes the count from the array's type, so entries can be added without keeping a number in step.
// The result points to the array, which must therefore have static lifetime.
template <size_t N>
constexpr CommandOptionTable Table(const CommandOption (&entries)[N], int32_t values = 0,
                                   int32_t valuesText = 0) {
    return {entries, static_cast<int32_t>(N), values, valuesText};
}

// A range may be wider than the table's entries: 32859 belongs to the group of kBreaks and 32979
// to that of kFillets, though neither is a variant there. The groups do not overlap, so their
// order does not affect the search.
struct Group {
    int32_t first, last;  // command ids of the group (inclusive)
    int32_t also1, also2; // further members outside the range (0 when none)
    CommandOptionTable table;
};

constexpr Group kGroups[] = {
    {32830, 32830, 32877, 0, Table(kFills)},
    {32836, 32837, 0, 0, Table(kEllipseArcs)},
    {32839, 32841, 0, 0, Table(kPolygons, 32842, 1053)},
    {32843, 32846, 0, 0, Table(kCircles)},
    {32847, 32848, 0, 0, Table(kEllipses)},
    {32857, 32859, 0, 0, Table(kBreaks)},
    {32900, 32901, 0, 0, Table(kSplines)},
    {32905, 32906, 0, 0, Table(kArcs)},
    {32910, 32913, 0, 0, Table(kTexts)},
    {32920, 32927, 0, 0, Table(kPolylines)},
    {32940, 32944, 33038, 33039, Table(kTransforms, 33040, 1088)},
    {32970, 32977, 0, 0, Table(kDimensions)},
    {32979, 32983, 0, 0, Table(kFillets, 32856, 1104)},
    {32985, 32987, 0, 0, Table(kFillKinds)},
};

struct UndoName {
    int32_t first, last, id;
};

// These ranges are independent of kGroups: 32910 to 32913 share one option table but have two undo
// names, 3018 and 3019. No two ranges overlap, so the order is free.
constexpr UndoName kUndoNames[] = {
    {32832, 32832, 3004}, {32985, 32987, 3005}, {32831, 32831, 3006}, {32836, 32837, 3007},
    {32838, 32838, 3008}, {32839, 32841, 3009}, {32843, 32846, 3010}, {32847, 32848, 3011},
    {32970, 32977, 3012}, {32900, 32901, 3016}, {32905, 32906, 3017}, {32910, 32911, 3018},
    {32912, 32913, 3019}, {32920, 32927, 3020}, {32943, 32943, 3021}, {32944, 32944, 3022},
    {32960, 32960, 3023}, {32855, 32855, 3024}, {32979, 32979, 3025}, {32859, 32859, 3026},
    {32861, 32861, 3027}, {32868, 32868, 3028}, {32869, 32869, 3029}, {32870, 32870, 3030},
    {32887, 32887, 3031}, {32880, 32880, 3032}, {32873, 32873, 3033}, {32940, 32940, 3045},
    {32941, 32941, 3046}, {32942, 32942, 3047}, {57637, 57637, 3048}, {32773, 32773, 3049},
    {32774, 32774, 3050}, {32775, 32775, 3051}, {32776, 32776, 3052}, {32777, 32777, 3053},
    {32778, 32778, 3054}, {32866, 32866, 3055}, {32822, 32822, 3056}, {32819, 32819, 3058},
    {32820, 32820, 3059}, {32823, 32823, 3060}, {32826, 32826, 3061}, {32824, 32824, 3062},
    {32825, 32825, 3057}, {32904, 32904, 3069}, {32956, 32956, 3070}, {32959, 32959, 3071},
    {32965, 32965, 3072}, {32961, 32961, 3073}, {33063, 33063, 3074}, {32989, 32989, 3079},
    {32990, 32990, 3080}, {32991, 32991, 3082}, {32992, 32992, 3081}, {32993, 32993, 3083},
    {32994, 32994, 3084},
};

// Commands whose group has no variants for the status bar.
constexpr int32_t kPlainCommands[] = {32830, 32831, 32832, 32838, 32855, 32861, 32868,
                                      32869, 32870, 32873, 32877, 32880, 32887, 32904,
                                      32956, 32959, 32960, 33036, 57634, 57635, 57637};

} // namespace

// The result points into kGroups and stays valid for the whole run; callers must not free it.
const CommandOptionTable* CommandOptions(int32_t command) {
    for (const Group& group : kGroups) {
        const bool member = (command >= group.first && command <= group.last) ||
                            (group.also1 != 0 && command == group.also1) ||
                            (group.also2 != 0 && command == group.also2);
        if (member) return &group.table;
    }
    return nullptr;
}

int32_t UndoDescriptionId(int32_t command) {
    for (const UndoName& name : kUndoNames)
        if (command >= name.first && command <= name.last) return name.id;
    return 0;
}

int32_t LastCommandKind(int32_t command) {
    if (command == 0) return 1;
    // This test comes before the others and overrides the option tables: 32830 and 32877 have a
    // table and still count as having no variants.
    for (int32_t plain : kPlainCommands)
        if (command == plain) return 2;
    // Only the polygon commands and 32979 have a values pane; 32980 to 32983 give 3 although they
    // share the table of 32979. Anything not caught above also gives 3, so a new command without
    // variants must be added to kPlainCommands.
    if ((command >= 32839 && command <= 32841) || command == 32979) return 4;
    return 3;
}

BOOL BuildOptionsMenu(CMenu popup, int32_t command, BOOL values) {
    const CommandOptionTable* table = CommandOptions(command);
    // Tested before the pop-up is emptied, so a command without a table leaves the menu as it was.
    if (!table) return FALSE;
    popup.RemoveAll();
    for (int32_t i = 0; i < table->count; ++i) {
        const CommandOption& entry = table->entries[i];
        popup.AppendMenu(MF_STRING, static_cast<UINT>(entry.command),
                         platform::LoadResourceString(entry.stringId));
    }
    // Both conditions count: the caller must want the values item and the group must have one. For
    // 32839 that adds a separator and command 32842 after the three polygon variants.
    if (values && table->valuesCommand != 0) {
        popup.AppendMenu(MF_SEPARATOR);
        popup.AppendMenu(MF_STRING, static_cast<UINT>(table->valuesCommand),
                         platform::LoadResourceString(table->valuesStringId));
    }
    return TRUE;
}

void FillModuleMenuOptions(CMenu menu) {
    // The command can be any member of the wanted group, since it serves only to find the table.
    // Positions start at 0 and must follow the layout of the module menu.
    struct Slot {
        int position;
        int32_t command;
    };
    static constexpr Slot kInsertSlots[] = {{2, 32900}, {3, 32905},  {4, 32836},  {7, 32839},  {8, 32843},
                                            {9, 32847}, {11, 32920}, {13, 32910}, {15, 32970}, {17, 32985}};
    static constexpr Slot kOptionSlots[] = {{0, 33038}, {1, 32980}, {2, 32857}};
    const CMenu insert = menu.GetSubMenu(4);
    for (const Slot& slot : kInsertSlots)
        if (CMenu popup = insert.GetSubMenu(slot.position); popup.IsValid())
            BuildOptionsMenu(popup, slot.command, TRUE);
    const CMenu modify = menu.GetSubMenu(5);
    // Found from the end of the menu, so items may be added above the options pop-up, but not
    // below it.
    const CMenu options = modify.GetSubMenu(modify.GetMenuItemCount() - 1);
    for (const Slot& slot : kOptionSlots)
        if (CMenu popup = options.GetSubMenu(slot.position); popup.IsValid())
            BuildOptionsMenu(popup, slot.command, TRUE);
}
