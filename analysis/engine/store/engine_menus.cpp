// The data and analysis menus as the engine lists them, and the state of each item from the
// project's data.
#include <cstring>
#include <span>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Zero doubles as the start and end mark of a walk in NextItem, so a separator is never handed out
// under this value; NodeAt gives it a negative one.
constexpr int32_t kSeparator = 0; // a separator row in the lists below

// The last three values are copied unchanged into the MenuNode. A submenu of 1 stands on the rows
// whose node DataItems accepts as a parent, so a new row with 1 also needs a case there.
struct MenuItem {
    int32_t node; // kSeparator for a separator
    int32_t caption;
    int32_t command;
    int32_t submenu;
};

// Row order is menu order, and it also fixes the separators' nodes: inserting a row shifts the
// negative node of each separator after it.
constexpr MenuItem kDataTop[] = {
    {17511, 16023, 16024, 0}, {kSeparator, 0, 0, 0},    {10231, 16027, 16028, 0}, {kSeparator, 0, 0, 0},
    {10047, 16025, 16026, 0}, {10031, 16001, 16002, 1}, {10032, 16003, 16004, 1}, {10033, 16005, 16006, 0},
    {10034, 16007, 16008, 0}, {kSeparator, 0, 0, 0},    {10021, 16097, 16098, 0}, {10020, 16101, 16102, 0},
    {10019, 16103, 16104, 0}, {10045, 16122, 16121, 0}, {kSeparator, 0, 0, 0},    {10022, 16099, 16100, 0},
    {10023, 16111, 16112, 0}, {10100, 16107, 16108, 0}, {10041, 16105, 16106, 0}, {10120, 16109, 16110, 0},
    {kSeparator, 0, 0, 0},    {10151, 16013, 16014, 0}, {10152, 16091, 16092, 0}, {kSeparator, 0, 0, 0},
    {10061, 16071, 16072, 1}, {kSeparator, 0, 0, 0},    {10018, 16123, 16124, 1},
};

// DataState subtracts 10000 from these nodes to get the section index, so they must stay
// consecutive.
constexpr MenuItem kSections[] = {
    {10001, 16031, 16032, 0}, {10002, 16033, 16034, 0}, {10003, 16035, 16036, 0}, {10004, 16037, 16038, 0},
    {10005, 16039, 16040, 0}, {10006, 16041, 16042, 0}, {10007, 16043, 16044, 0}, {10008, 16045, 16046, 0},
    {10009, 16047, 16048, 0}, {10010, 16049, 16050, 0},
};

constexpr MenuItem kBarGroups[] = {{10011, 16051, 16052, 0}, {10012, 16053, 16054, 0}};

constexpr MenuItem kOptions[] = {
    {10030, 16113, 16114, 0}, {10038, 16115, 16116, 0}, {10044, 16117, 16118, 0}, {10039, 16119, 16120, 0},
    {10063, 16162, 16163, 0}, {10241, 16139, 16140, 0}, {10242, 16141, 16142, 0},
};

constexpr MenuItem kDataBase[] = {
    {10091, 16125, 16126, 0}, {10092, 16127, 16128, 0}, {10093, 16129, 16130, 0}};

constexpr MenuItem kAnalysis[] = {
    {21, 16015, 16016, 0}, {22, 16017, 16018, 0}, {23, 16019, 16020, 0}, {25, 16021, 16022, 0},
    {kSeparator, 0, 0, 0}, {3, 16143, 16144, 0},  {4, 16145, 16146, 0},  {5, 16147, 16148, 0},
    {6, 16149, 16150, 0},  {7, 16151, 16152, 0},
};

// The spans point into constant arrays that live as long as the program. An unknown parent gives
// an empty span, which NextItem reports as the end of the list.
std::span<const MenuItem> DataItems(int32_t parent) {
    switch (parent) {
    case 0:
        return kDataTop;
    case 10031:
        return kSections;
    case 10032:
        return kBarGroups;
    case 10061:
        return kOptions;
    case 10018:
        return kDataBase;
    default:
        return {};
    }
}

// A separator's node is minus its 1-based position, so that each separator of a list is a distinct
// place to go on from.
int32_t NodeAt(std::span<const MenuItem> items, size_t index) {
    // In kDataTop the separators at indices 1 and 3 become -2 and -4, which cannot collide with
    // the positive nodes of real items.
    return items[index].node == kSeparator ? -static_cast<int32_t>(index + 1) : items[index].node;
}

// Moves a cursor one row on: node 0 asks for the first row, and 0 comes back after the last. From
// 10231 (index 2 of kDataTop) it gives the separator -4, and from -4 it gives 10047. The parent is
// left alone, so the same MenuNode can be passed in again.
void NextItem(MenuNode& node, std::span<const MenuItem> items) {
    size_t next = 0;
    if (node.node != 0) {
        // Starting from the end makes a node that is not in the list finish the walk instead of
        // restarting it, which could loop forever.
        next = items.size();
        for (size_t i = 0; i < items.size(); ++i)
            if (NodeAt(items, i) == node.node) next = i + 1;
    }
    if (next >= items.size()) {
        node.node = node.caption = node.command = node.submenu = 0;
        return;
    }
    node.node = NodeAt(items, next);
    node.caption = items[next].caption;
    node.command = items[next].command;
    node.submenu = items[next].submenu;
}

// The int32 at offset of a packet, 0 when the packet is missing or shorter.
int32_t PacketInt(int32_t code, size_t offset) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    int32_t value = 0;
    // The sign is tested before the cast, since a negative size would turn into a huge unsigned
    // one and pass the comparison.
    if (data && size >= 0 && static_cast<size_t>(size) >= offset + 4) std::memcpy(&value, data + offset, 4);
    return value;
}

// A component's state: 0 absent, 2 present with elements, 1 present and empty.
int32_t ComponentState(int32_t code, size_t countOffset) {
    int32_t present = 0;
    GetBoxAttrB(present, code);
    if (present == 0) return 0;
    // A component marked present whose packet is too short to hold the count reads as 0 and so
    // counts as empty.
    return PacketInt(code, countOffset) > 0 ? 2 : 1;
}

// Index 3 reads packet 1003. The offset is that of the expanded SezGeoRecord, not of the packed
// form made for saving.
int32_t SectionState(int32_t index) {
    return ComponentState(1000 + index,
                          offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, vertexCount));
}
int32_t BarGroupState(int32_t index) {
    return ComponentState(2000 + index, offsetof(SezArmRecord, element) + offsetof(SezArmElement, barCount));
}
int32_t TendonState() {
    return ComponentState(3001, offsetof(SezCavRecord, element) + offsetof(SezCavElement, tendonCount));
}

// The most of several component states: 0 none present, 2 any with elements.
int32_t GroupState(int32_t first, int32_t last, int32_t (*state)(int32_t)) {
    // Taking the maximum works because the states are ordered: one filled component gives 2 even
    // when the others are absent or empty.
    int32_t result = 0;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t s = state(i);
        if (s > result) result = s;
    }
    return result;
}

// Gives 0 where the data an item depends on is missing, 2 where its own data is filled in, and 1
// otherwise.
int32_t DataState(int32_t node) {
    const RecordDOC& doc = DOC();
    // An empty first section is enough here, while 10034 below insists on one with vertices.
    const bool baseSection = SectionState(1) != 0;
    if (node >= 10001 && node <= 10010) return SectionState(node - 10000);
    if (node == 10011 || node == 10012) return BarGroupState(node - 10010);
    switch (node) {
    case 10033:
        return TendonState();
    case 10031:
        return GroupState(1, 10, SectionState);
    case 10032:
        return GroupState(1, 2, BarGroupState);
    case 10034: {
        // State 1 is not enough: the section must have an outline before its edges count.
        if (SectionState(1) != 2) return 0;
        int32_t edges = 0;
        GetBoxAttrA(edges, 4001);
        return edges != 0 ? 2 : 1;
    }
    case 10019:
    case 10020:
    case 10023:
    case 10041:
    case 10100:
    case 10120:
        return baseSection ? 1 : 0;
    case 10045:
        if (!baseSection) return 0;
        return doc.fireCurve != 0 ? 2 : 1;
    case 10021:
    case 10022:
        return 0;
    case 10151:
        return doc.domainType == 4 || doc.domainType == 5 ? 2 : 0;
    case 10152: {
        if (doc.domainType < 3 || doc.domainType > 7) return 0;
        int32_t actions = 0;
        // For the action tables this attribute is the row count, as UnpackActions stores it.
        GetBoxAttrA(actions, 4011);
        return actions > 0 ? 2 : 1;
    }
    case 17511:
        return doc.documentName[0] != u'\0' ? 2 : 1;
    // Options, submenu parents without a group state and the negative nodes of separators end
    // here.
    default:
        return 1;
    }
}

// Derives each step's state from the bits of the steps already done. With only the mesh bit set,
// 21 gives 2, 22 gives 1 and 23 gives 0. LoadDOC clears the bits, so a project just opened offers
// 21 but not yet 22, 23 or 25.
int32_t AnalysisState(int32_t node) {
    RecordDOC& doc = DOC();
    const int32_t bits = doc.analysisBits;
    // The step's own bit is tested first, so a finished step stays 2 whatever its prerequisite
    // says; a prerequisite of 0 means none is needed.
    const auto done = [bits](int32_t bit, int32_t before) {
        if ((bits & bit) != 0) return 2;
        return before == 0 || (bits & before) != 0 ? 1 : 0;
    };
    switch (node) {
    case 21:
        return done(kAnalysisMesh, 0);
    case 22:
        return done(kAnalysisThermal, kAnalysisMesh);
    case 23:
        return done(kAnalysisDomains, kAnalysisThermal);
    case 25: {
        // A verification with tendons needs tendons: without them the kind is chosen again.
        int32_t tendons = 0;
        GetBoxAttrB(tendons, 3001);
        // This query writes to the project: shearKind is one of the saved fields, so the reset
        // also reaches the next save.
        if (doc.shearKind == 3 && tendons == 0) doc.shearKind = 0;
        if (doc.shearKind < 1 || doc.shearKind > 3) return 0;
        // Depends on the thermal step, as 23 does, and not on the domains.
        return done(kAnalysisShear, kAnalysisThermal);
    }
    // Nodes 4 to 6 open once the matching step is done and never report 2.
    case 4:
        return (bits & kAnalysisThermal) != 0 ? 1 : 0;
    case 5:
        return (bits & kAnalysisDomains) != 0 ? 1 : 0;
    case 6:
        return (bits & kAnalysisShear) != 0 ? 1 : 0;
    default:
        return 1;
    }
}

} // namespace

// Start with node 0 and the wanted parent, then call until node is 0 again. The analysis list is
// flat and ignores the parent; any other mode leaves the node untouched.
void GetMenuNode(MenuNode& node, const int32_t& mode) {
    if (mode == kMenuData)
        NextItem(node, DataItems(node.parent));
    else if (mode == kMenuAnalysis)
        NextItem(node, kAnalysis);
}

// An unknown mode leaves state as the caller set it, so it needs a value beforehand.
void GetInputState(const MenuNode& node, int32_t& state, const int32_t& mode) {
    if (mode == kMenuData)
        state = DataState(node.node);
    else if (mode == kMenuAnalysis)
        state = AnalysisState(node.node);
}
