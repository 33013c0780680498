/*
 * Checks the menu tables and the state of each menu item against the document records and the
 * box-packet store. Items walks a menu by feeding each returned node back into GetMenuNode until
 * node 0 ends it, while State asks GetInputState about one node. The state tests first put packets
 * in the store or set fields of DOC(), then query, and expect 0 for a disabled item, 1 for an
 * enabled one and 2 for one whose data or analysis is present. Those records are shared globals,
 * so each query sees whatever the test, or an earlier query, left there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "engine_fixture.h"

namespace engine_menus_test {

namespace {

using EngineMenus = pxrtest::EngineTest;

// The node returned by one call is the cursor for the next: 0 asks for the first item and 0 coming
// back means the end. The guard stops a walk that never ends at 100 items, so a broken chain fails
// the comparison instead of hanging.
std::vector<MenuNode> Items(int32_t parent, int32_t mode) {
    std::vector<MenuNode> items;
    MenuNode node{0, 0, 0, parent, 0};
    for (int guard = 0; guard < 100; ++guard) {
        GetMenuNode(node, mode);
        if (node.node == 0) break;
        items.push_back(node);
    }
    return items;
}

// The start value -1 is none of the expected states, so a node that GetInputState leaves untouched
// shows up as a mismatch instead of passing for disabled.
int32_t State(int32_t node, int32_t mode) {
    int32_t state = -1;
    GetInputState(MenuNode{node, 0, 0, 0, 0}, state, mode);
    return state;
}

// Section index 1 is stored under key 1001, index 2 under 1002. The final 1 switches the packet
// on, unlike the 0 used elsewhere for data that is kept but off.
void PutSection(int32_t index, int32_t vertices) {
    auto* record = reinterpret_cast<SezGeoRecord*>(NewBoxPacket(sizeof(SezGeoRecord), 0, 1000 + index, 1));
    record->element.vertexCount = vertices;
}

TEST_F(EngineMenus, DataMenuTopLevelListsItemsAndSeparatorsInOrder) {
    const std::vector<MenuNode> items = Items(0, kMenuData);
    std::vector<int32_t> nodes;
    for (const MenuNode& item : items)
        nodes.push_back(item.node < 0 ? -1 : item.node);
    EXPECT_EQ(nodes, (std::vector<int32_t>{17511, -1,    10231, -1,    10047, 10031, 10032, 10033, 10034,
                                           -1,    10021, 10020, 10019, 10045, -1,    10022, 10023, 10100,
                                           10041, 10120, -1,    10151, 10152, -1,    10061, -1,    10018}));
    // Each separator is a distinct node, so the walk goes on past it.
    EXPECT_NE(items[1].node, items[3].node);
    // Positions count separators too, so items[13] is node 10045.
    EXPECT_EQ(items[0].caption, 16023);
    EXPECT_EQ(items[0].command, 16024);
    EXPECT_EQ(items[13].command, 16121); // the fire curve's prompt comes before its caption
    for (const MenuNode& item : items)
        EXPECT_EQ(item.submenu,
                  item.node == 10031 || item.node == 10032 || item.node == 10061 || item.node == 10018)
            << item.node;
}

// 10033 is a real item without a submenu and 12345 is not in the menu; for both, the first call
// must already return node 0.
TEST_F(EngineMenus, SubMenusListTheirItemsAndOtherParentsNone) {
    struct Case {
        int32_t parent;
        std::vector<int32_t> nodes;
    };
    const Case cases[] = {
        {10031, {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010}},
        {10032, {10011, 10012}},
        {10061, {10030, 10038, 10044, 10039, 10063, 10241, 10242}},
        {10018, {10091, 10092, 10093}},
        {10033, {}},
        {12345, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> nodes;
        for (const MenuNode& item : Items(c.parent, kMenuData))
            nodes.push_back(item.node);
        EXPECT_EQ(nodes, c.nodes) << c.parent;
    }
}

TEST_F(EngineMenus, ChoosingSezione2FindsItsNodeUnderGeometria) {
    MenuNode node{0, 0, 0, 10031, 0};
    // The test comes after the call because the starting node 0 is also the end mark. Here the
    // second call reaches 10002; if the command were missing, the loop would stop at node 0 and
    // the checks below would fail.
    do
        GetMenuNode(node, kMenuData);
    while (node.node != 0 && node.command != 16034);
    EXPECT_EQ(node.node, 10002);
    EXPECT_EQ(node.caption, 16033);
    EXPECT_EQ(node.command, 16034);
    EXPECT_EQ(node.parent, 10031);
    EXPECT_EQ(node.submenu, 0);
}

// 10031 is a parent from the data menu, yet the analysis list comes back whole. The made-up
// caption 1 and state 7 then show that modes 3 and 0 write nothing to their arguments.
TEST_F(EngineMenus, AnalysisMenuIgnoresTheParentAndOtherModesChangeNothing) {
    std::vector<int32_t> nodes;
    for (const MenuNode& item : Items(10031, kMenuAnalysis))
        nodes.push_back(item.node < 0 ? -1 : item.node);
    EXPECT_EQ(nodes, (std::vector<int32_t>{21, 22, 23, 25, -1, 3, 4, 5, 6, 7}));

    MenuNode node{10002, 1, 2, 10031, 0};
    GetMenuNode(node, 3);
    EXPECT_EQ(node.node, 10002);
    EXPECT_EQ(node.caption, 1);
    int32_t state = 7;
    GetInputState(node, state, 0);
    EXPECT_EQ(state, 7);
}

TEST_F(EngineMenus, WithoutSection1OnlyTheDocumentItemsStayEnabled) {
    struct Case {
        int32_t node;
        int32_t state;
    };
    const Case cases[] = {{17511, 1}, {10231, 1}, {10047, 1}, {10018, 1}, {10091, 1}, {10031, 0},
                          {10001, 0}, {10032, 0}, {10033, 0}, {10034, 0}, {10021, 0}, {10022, 0},
                          {10019, 0}, {10020, 0}, {10045, 0}, {10023, 0}, {10100, 0}, {10041, 0},
                          {10120, 0}, {10151, 0}, {10152, 0}, {10044, 1}, {10030, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(State(c.node, kMenuData), c.state) << c.node;
}

// Section 1 has vertices and gives 2, section 2 is on but has none and gives 1, and section 3 is
// switched off and gives 0. The parent 10031 gives 2 although only one of its sections is filled.
TEST_F(EngineMenus, ComponentItemsFollowPresenceAndElements) {
    PutSection(1, 4);
    PutSection(2, 0);
    NewBoxPacket(sizeof(SezGeoRecord), 0, 1003, 0); // data kept, switched off
    auto* bars = reinterpret_cast<SezArmRecord*>(NewBoxPacket(sizeof(SezArmRecord), 0, 2002, 1));
    bars->element.barCount = 3;
    // No element count is written here, so 10033 is expected at 1, not 2.
    NewBoxPacket(sizeof(SezCavRecord), 0, 3001, 1);
    struct Case {
        int32_t node;
        int32_t state;
    };
    const Case cases[] = {{10001, 2}, {10002, 1}, {10003, 0}, {10031, 2}, {10011, 0}, {10012, 2},
                          {10032, 2}, {10033, 1}, {10034, 1}, {10019, 1}, {10045, 1}, {10021, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(State(c.node, kMenuData), c.state) << c.node;

    // These three settings lift 10034, 10045 and 17511 from 1 to 2, with no refresh call between
    // the change and the query.
    NewBoxPacket(8, 2, 4001, 0); // two boundary edges
    DOC().fireCurve = 1;
    DOC().documentName[0] = u'T';
    EXPECT_EQ(State(10034, kMenuData), 2);
    EXPECT_EQ(State(10045, kMenuData), 2);
    EXPECT_EQ(State(17511, kMenuData), 2);
}

// With two 4011 entries stored, types 4 and 5 give both actions, 3, 6 and 7 only the verification,
// and 2 and 8 neither.
TEST_F(EngineMenus, ActionItemsFollowTheDomainType) {
    PutSection(1, 4);
    NewBoxPacket(48, 2, 4011, 0);
    struct Case {
        int32_t domainType;
        int32_t reference;
        int32_t verification;
    };
    const Case cases[] = {{2, 0, 0}, {3, 0, 2}, {4, 2, 2}, {5, 2, 2}, {6, 0, 2}, {7, 0, 2}, {8, 0, 0}};
    for (const Case& c : cases) {
        DOC().domainType = c.domainType;
        EXPECT_EQ(State(10151, kMenuData), c.reference) << c.domainType;
        EXPECT_EQ(State(10152, kMenuData), c.verification) << c.domainType;
    }
    // A zero-sized packet under the same key leaves no entries, so for type 6 the verification
    // item drops from 2 to 1: still enabled, but without data.
    NewBoxPacket(0, 0, 4011, 0);
    DOC().domainType = 6;
    EXPECT_EQ(State(10152, kMenuData), 1);
}

// Each finished analysis opens later items: bit value 1 sets 21 to 2 and enables 22, and 3 also
// enables 23, 25 and 4. Items 3 and 7 stay at 1 throughout. A valid shear kind is set first, since
// 25 would otherwise stay disabled.
TEST_F(EngineMenus, AnalysisItemsFollowTheAnalysesDone) {
    DOC().shearKind = 1;
    struct Case {
        int32_t bits;
        int32_t states[9]; // 21, 22, 23, 25, 3, 4, 5, 6, 7
    };
    const Case cases[] = {
        {0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {1, {2, 1, 0, 0, 1, 0, 0, 0, 1}},
        {3, {2, 2, 1, 1, 1, 1, 0, 0, 1}},
        {15, {2, 2, 2, 2, 1, 1, 1, 1, 1}},
    };
    // This order must match the columns of states, because the two are paired by index.
    const int32_t nodes[] = {21, 22, 23, 25, 3, 4, 5, 6, 7};
    for (const Case& c : cases) {
        DOC().analysisBits = c.bits;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(State(nodes[i], kMenuAnalysis), c.states[i]) << c.bits << " " << nodes[i];
    }
}

// The query has a side effect: asking for item 25 with kind 3 and no 3001 packet resets shearKind
// to 0. Analysis bits 3 meet the other condition, so only the kind decides here.
TEST_F(EngineMenus, ShearNeedsAKindAndTendonsForKind3) {
    DOC().analysisBits = 3;
    DOC().shearKind = 0;
    EXPECT_EQ(State(25, kMenuAnalysis), 0);
    DOC().shearKind = 3;
    EXPECT_EQ(State(25, kMenuAnalysis), 0);
    EXPECT_EQ(DOC().shearKind, 0);

    NewBoxPacket(sizeof(SezCavRecord), 0, 3001, 1);
    // The kind has to be set again, because the earlier query cleared it.
    DOC().shearKind = 3;
    EXPECT_EQ(State(25, kMenuAnalysis), 1);
    EXPECT_EQ(DOC().shearKind, 3);
}

} // namespace

} // namespace engine_menus_test
