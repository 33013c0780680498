/*
 * Drives the command dispatcher with small routines that record what they are asked, and checks
 * its effect on the project flags, the result and the requested drawings. Input handles the data
 * masks, Esegui the analysis commands, and PrintNextPart steps through a printout. The recording
 * routines write to shared globals that the fixture clears before each test, and the test sets
 * their answer through g_status. Routines stay installed until they are removed, so the fixture
 * removes those it knows of at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "engine_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace command_dispatch_test {

namespace {

// What the stand-in routines were asked and answer.
int32_t g_status = 0;
// One list for all routines, so it also shows their order. Masks and analyses add their own code;
// the print routines add negative marks that no command code can equal.
std::vector<int32_t> g_calls;
std::vector<std::pair<int32_t, int32_t>> g_drawings;

// Serves for different commands at once, since the dispatcher passes the code. The status it
// returns tells whether the user confirmed the mask.
void Mask(const int32_t& code, int32_t& status) {
    g_calls.push_back(code);
    status = g_status;
}

// Sets refresh itself, so a refresh of 1 in a result proves that a drawing was requested.
void Drawings(CommandResult& result, const int32_t& first, const int32_t& second) {
    g_drawings.emplace_back(first, second);
    result.refresh = 1;
}

void Analysis(MenuNode& node, CommandResult& result) {
    g_calls.push_back(node.node);
    result.textTitle = 11051;
}

void Selection(int32_t& status) {
    g_calls.push_back(-1);
    status = g_status;
}
void Header(const char16_t*) {
    g_calls.push_back(-2);
}
void DataReport(const int32_t&) {
    g_calls.push_back(-3);
}
// The kind is folded into the mark: kind 1 is recorded as -11 and kind 3 as -13.
void ResultReport(const int32_t& kind, const int32_t&) {
    g_calls.push_back(-10 - kind);
}

class Dispatch : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        // The base class prepares the project first; the routines of this fixture are set on top
        // of it.
        EngineTest::SetUp();
        g_status = 0;
        g_calls.clear();
        g_drawings.clear();
        SetDrawingRequestRoutine(Drawings);
    }
    // A routine left behind would reach the next test. The one for empty entries needs 10001
    // without a routine, while another test installs it. The base class ends last.
    void TearDown() override {
        for (int32_t code : installed_)
            SetInputRoutine(code, nullptr);
        SetDrawingRequestRoutine(nullptr);
        SetPrintRoutines({});
        EngineTest::TearDown();
    }
    void Install(int32_t code) {
        SetInputRoutine(code, Mask);
        installed_.push_back(code);
    }
    CommandResult Run(int32_t code, int32_t parent = 0) {
        MenuNode node{code, 0, 0, parent, 0};
        // Each field starts with a nonzero value, so it shows which of them Input clears and that
        // the output file 5 is kept.
        CommandResult result{77, 5, 9, 1};
        Input(node, result);
        return result;
    }
    std::vector<int32_t> installed_;
};

TEST_F(Dispatch, ConfirmedChangesReduceTheResultsAndPickDrawings) {
    // Of the analysis bits, 1 stands for the mesh and 2 for the temperatures. A change keeps the
    // results it does not affect: from 15, a new geometry leaves 0, thermal data leave 1, and bars
    // leave 1 + 2 = 3.
    struct Case {
        int32_t code;
        int32_t bits;
        int32_t domainType;
        int32_t bitsAfter;
        std::vector<std::pair<int32_t, int32_t>> drawings;
    };
    // For the data commands that redraw the section, the second drawing follows from the bits left
    // over: 103 with mesh and temperatures, 102 with the mesh alone, 0 with neither. The
    // verification actions choose their drawings by domain type instead.
    const Case cases[] = {
        {10002, 15, 4, 0, {{101, 0}}},    // section geometry: everything stale
        {10034, 3, 4, 0, {{101, 0}}},     // boundary
        {10019, 15, 4, 1, {{101, 102}}},  // thermal data: the mesh stays
        {10020, 0, 4, 0, {{101, 0}}},     //   without a mesh only the section
        {10012, 15, 4, 3, {{101, 103}}},  // bars: mesh and temperatures stay
        {10012, 1, 4, 1, {{101, 102}}},   //   mesh only
        {10012, 0, 4, 0, {{101, 0}}},     //   no results
        {10100, 2, 4, 2, {}},             //   temperatures without a mesh: no drawing
        {10045, 15, 4, 1, {}},            // fire curve from the top level
        {10044, 15, 4, 1, {{110, 0}}},    // fire curve from the options
        {10151, 15, 4, 15, {{103, 108}}}, // reference action with domains
        {10151, 15, 5, 15, {{103, 109}}},
        {10151, 3, 4, 3, {}},             //   without domains
        {10152, 15, 6, 15, {{103, 105}}}, // verification actions
        {10152, 15, 7, 15, {{105, 106}}},
        {10241, 15, 4, 15, {{101, 0}}}, // display options
        {17511, 15, 4, 15, {}},         // document name
    };
    for (const Case& c : cases) {
        Install(c.code);
        g_status = 1;
        g_drawings.clear();
        DOC().analysisBits = c.bits;
        DOC().domainType = c.domainType;
        // Set to saved before the run, so the 0 expected below shows that the command marked the
        // project as changed.
        DOC().savedFlag = 1;
        // The fire curve command 10044 is given the parent node 10061; the other commands run with
        // parent 0.
        const CommandResult result = Run(c.code, c.code == 10044 ? 10061 : 0);
        EXPECT_EQ(DOC().analysisBits, c.bitsAfter) << c.code;
        EXPECT_EQ(DOC().savedFlag, 0) << c.code;
        EXPECT_EQ(g_drawings, c.drawings) << c.code;
        // Run starts with refresh 1, so a 0 here means that Input cleared it and no drawing
        // followed.
        EXPECT_EQ(result.refresh, c.drawings.empty() ? 0 : 1) << c.code;
    }
}

TEST_F(Dispatch, CancelledOrUnconfirmedMasksChangeNothing) {
    struct Case {
        int32_t code;
        int32_t status;
    };
    // Masks that confirm with exactly 1 treat another status as no change; the data bases never
    // change the project.
    const Case cases[] = {{10001, 0}, {10001, 2}, {10033, 5}, {10019, 0}, {10092, 1}};
    for (const Case& c : cases) {
        Install(c.code);
        g_status = c.status;
        DOC().analysisBits = 15;
        DOC().savedFlag = 1;
        Run(c.code);
        EXPECT_EQ(DOC().analysisBits, 15) << c.code;
        EXPECT_EQ(DOC().savedFlag, 1) << c.code;
    }
    EXPECT_TRUE(g_drawings.empty());
    // Any non-zero status confirms the others.
    Install(10063);
    // The loop left the flag at 1, so the 0 below shows that status 2 counts as a confirmation for
    // this command.
    g_status = 2;
    Run(10063);
    EXPECT_EQ(DOC().savedFlag, 0);
}

TEST_F(Dispatch, ResultIsClearedButKeepsItsOutputFile) {
    Install(10047);
    const CommandResult result = Run(10047);
    EXPECT_EQ(result.textTitle, 0);
    EXPECT_EQ(result.outputFile, 5);
    EXPECT_EQ(result.reserved, 0);
    EXPECT_EQ(result.refresh, 0);
    // The output file of the result is also copied to the global values, where the print routines
    // can find it.
    EXPECT_EQ(GV().outputFile, 5);
    EXPECT_EQ(g_calls, std::vector<int32_t>{10047});
    // Code 0 is accepted without a routine or an error and still hands the output file back.
    EXPECT_EQ(Run(0).outputFile, 5);
}

// A known command without a routine tells the user so and changes nothing. Input, Esegui and
// PrintNextPart each show one such box here.
TEST_F(Dispatch, EmptyEntriesAnswerFunctionDisabled) {
    DOC().analysisBits = 15;
    Run(10001);
    MenuNode node{22, 0, 0, 0, 0};
    CommandResult result{};
    Esegui(node, result);
    int32_t step = 0, part = 9, part2 = 9;
    PrintNextPart(step, 3, part, part2);
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Funzione non abilitata");
        EXPECT_EQ(box.caption, "Attenzione");
    }
    EXPECT_EQ(DOC().analysisBits, 15);
    // The step stays 0, so a caller that loops until 0 does not start printing.
    EXPECT_EQ(step, 0);
}

// Codes outside the tables are fatal errors, unlike known codes without a routine. Input reports
// them under its own name, Esegui under "*".
TEST_F(Dispatch, UnknownCommandsAreFatal) {
    testsupport::FatalErrorRecorder recorder;
    for (int32_t code : {9999, 10021, 10031, 10243, 17512})
        Run(code);
    EXPECT_EQ(recorder.names(), std::vector<std::string>(5, "Input"));
    recorder.clear();
    for (int32_t code : {0, 8, 24, 26}) {
        MenuNode node{code, 0, 0, 0, 0};
        CommandResult result{};
        Esegui(node, result);
    }
    EXPECT_EQ(recorder.names(), std::vector<std::string>(4, "*"));
}

TEST_F(Dispatch, EseguiRunsItsRoutineAndShowsTheSectionForCode10) {
    SetEseguiRoutine(3, Analysis);
    MenuNode node{3, 0, 0, 0, 0};
    CommandResult result{5, 6, 7, 8};
    Esegui(node, result);
    // Removed here, since TearDown clears only input routines and the drawing and print routines.
    SetEseguiRoutine(3, nullptr);
    EXPECT_EQ(g_calls, std::vector<int32_t>{3});
    EXPECT_EQ(result.textTitle, 11051);
    EXPECT_EQ(result.outputFile, 6);
    EXPECT_EQ(result.refresh, 0);

    // Code 10 has no routine of its own: Esegui requests drawing 101 directly, and no box about a
    // disabled function appears.
    node.node = 10;
    Esegui(node, result);
    EXPECT_EQ(g_drawings, (std::vector<std::pair<int32_t, int32_t>>{{101, 0}}));
    EXPECT_EQ(result.refresh, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Dispatch, ADocumentNamedForCollectionStartsCollectingTexts) {
    Install(17511);
    g_status = 1;
    const std::u16string name = u"+(MD)+Trave";
    // Copies the 11 characters without a terminator, so the name ends there only because the rest
    // of the field is zero.
    std::memcpy(DOC().documentName, name.data(), name.size() * 2);
    GV().languageMode = 1;
    // A confirmed document name that begins with "+(MD)+" switches the language mode from 1 to -1.
    Run(17511);
    EXPECT_EQ(GV().languageMode, -1);
    LanguageResource(0, nullptr, 0, 3);
}

// The first call, at step 0, shows the selection mask and moves to step 1. Each later call prints
// the next selected part and returns its id, and step 0 ends the run.
TEST_F(Dispatch, PrintingWalksTheSelectedPartsOnly) {
    SetPrintRoutines({Selection, Header, DataReport, ResultReport});
    struct Case {
        std::vector<int32_t> flags; // the nine print-selection flags
        std::vector<int32_t> parts; // part ids of the calls after the mask, until step 0
        std::vector<int32_t> calls;
    };
    // The mask is recorded as -1 in each run. Part 15001 calls both header and data report, -2 and
    // -3, while the result parts 15021, 15031 and 15036 call the result report with kinds 1, 2 and
    // 3.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 1}, {15036}, {-1, -13}},
        {{0, 1, 0, 0, 0, 0, 1, 0, 0}, {15001, 15031}, {-1, -2, -3, -12}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {15001, 15021, 15031, 15036}, {-1, -2, -3, -11, -12, -13}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {-1}},
    };
    for (const Case& c : cases) {
        std::memcpy(GV().printSelection, c.flags.data(), 9 * 4);
        g_calls.clear();
        g_status = 1;
        int32_t step = 0, part = 0, part2 = 0;
        PrintNextPart(step, 4, part, part2);
        ASSERT_EQ(step, 1);
        std::vector<int32_t> parts;
        // Four parts are the longest run expected; the limit of ten keeps a step that never
        // returns to 0 from hanging the test.
        for (int guard = 0; guard < 10 && step != 0; ++guard) {
            PrintNextPart(step, 4, part, part2);
            if (step != 0) {
                EXPECT_EQ(part, part2);
                parts.push_back(part);
            }
        }
        EXPECT_EQ(step, 0);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(GV().outputFile, 4);
    }
    // A cancelled mask leaves the step at 0, so nothing is printed.
    g_status = 0;
    int32_t step = 0, part = 0, part2 = 0;
    PrintNextPart(step, 4, part, part2);
    EXPECT_EQ(step, 0);
}

} // namespace

} // namespace command_dispatch_test
