// The boundary edge kinds (mask 10034) and the boundary's thermal values (mask 10020).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/boundary_masks.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/masks/tests/mask_dialog_script.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/tests/engine_fixture.h"
#include "platform/core/codepage.h"

namespace boundary_masks_test {

namespace {

using pxrtest::Confirm;
using pxrtest::Get;
using pxrtest::MaskDialogScript;
using pxrtest::Set;

const std::string kWrongCount =
    "Codici tipi fronte sulla frontiera della sezione non assegnati o incompleti o sovrabbondanti";

// The section is a 0.4 by 0.3 rectangle, so a complete boundary has four edges; the expected row
// counts and messages below rest on that. The mask routines are installed because Confirm relies
// on them to check a page.
class BoundaryMasks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        InstallBoundaryMaskRoutines();
        calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    }
    // Reads the stored codes back one by one. Edges are numbered from 1, and the count is that of
    // the packet, which may differ from the section's four.
    static std::vector<int32_t> Packet() {
        std::vector<int32_t> kinds;
        for (int32_t i = 1; i <= BoundaryEdgeCount(); ++i) kinds.push_back(BoundaryEdgeKind(i));
        return kinds;
    }
    // Runs the boundary check on a fresh list and copies its texts out before the list is freed.
    // An empty result means that no fault was found; otherwise a blank line and a heading come
    // before the messages.
    static std::vector<std::string> BoundaryTexts() {
        ErrorList list{};
        ErrorListInit(list);
        ControlFrontiera(list);
        std::vector<std::string> texts = pxrtest::ListTexts(list);
        ErrorListFree(list);
        return texts;
    }
    // Takes the 64 bytes of the name in column 6 and cuts the text at its first zero character.
    static std::string KindName(const MaskDescriptor& d, int row) {
        char16_t name[32] = {};
        std::memcpy(name, MaskCellAddress(d, row, 6), sizeof name);
        return platform::Utf16ToUtf8(std::u16string(name));
    }
    MaskDialogScript script;
};

TEST_F(BoundaryMasks, ShowsOneRowPerEdgeWithItsVerticesAndKind) {
    calctest::PutBoundary({101, 102, 103});
    script.Then([](MaskDescriptor& d) {
        EXPECT_EQ(d.rows, 4);
        EXPECT_EQ(d.maxRows, 4);
        EXPECT_EQ(d.options, 0x07);
        // The mask shows the packet's code less 100, so 101 becomes kind 1. Three codes cover four
        // edges: the row count follows the section, and the edge without a code shows 0 and a
        // blank name.
        const int32_t kinds[4] = {1, 2, 3, 0};
        for (int row = 1; row <= 4; ++row) EXPECT_EQ(Get<int32_t>(d, row, 1), kinds[row - 1]) << row;
        EXPECT_EQ(KindName(d, 1), " Fronte caldo");
        EXPECT_EQ(KindName(d, 4), " ");
        // The last edge closes on vertex 1.
        EXPECT_DOUBLE_EQ(Get<double>(d, 4, 2), 0.0);
        EXPECT_DOUBLE_EQ(Get<double>(d, 4, 3), 0.3);
        EXPECT_DOUBLE_EQ(Get<double>(d, 4, 4), 0.0);
        EXPECT_DOUBLE_EQ(Get<double>(d, 4, 5), 0.0);
        // Columns 2 and 3 hold the edge's first vertex, 4 and 5 its second. Edge 2 runs up the
        // right side and ends at (0.4, 0.3).
        EXPECT_DOUBLE_EQ(Get<double>(d, 2, 4), 0.4);
        EXPECT_DOUBLE_EQ(Get<double>(d, 2, 5), 0.3);
        return kMaskButtonCancel;
    });
    int32_t confirmed = 1;
    InputFrontiera(confirmed);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.shown[0].grid);
    EXPECT_EQ(confirmed, 0);
}

TEST_F(BoundaryMasks, AnnullaLeavesThePacketExactlyAsItWas) {
    calctest::PutBoundary({101, 102, 103});
    // The user fixes the fourth edge, the record check refuses the rest, and he cancels.
    script.Then([](MaskDescriptor& d) {
        Set(d, 1, 1, 7);
        // The confirmation is run before Cancel on purpose: whatever the exchange and check did to
        // the packet on the way must not survive the cancel.
        Confirm(d, kMaskButtonOk);
        return kMaskButtonCancel;
    });
    int32_t confirmed = 1;
    InputFrontiera(confirmed);
    // The packet again holds three codes for four edges, so the check still finds the count wrong.
    EXPECT_EQ(Packet(), (std::vector<int32_t>{101, 102, 103}));
    const std::vector<std::string> texts = BoundaryTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{" ", "FRONTIERA", kWrongCount}));

    // Without a packet, Annulla leaves none.
    BoxPacketDelete(kBoundaryCode);
    InputFrontiera(confirmed);
    int32_t size = 0, a = 0, b = 0;
    EXPECT_EQ(GetBoxPacket(size, a, kBoundaryCode, b), nullptr);
}

// The packet starts with one code too many. The mask shows the four real edges, so confirming
// drops the fifth code along with storing the corrected kind of edge 4.
TEST_F(BoundaryMasks, OkStoresOneKindPerEdgeAndTheCheckRefusesAMissingKind) {
    calctest::PutBoundary({101, 102, 103, 104, 102});
    script.Then([](MaskDescriptor& d) {
        Set(d, 4, 1, 0);
        EXPECT_EQ(Confirm(d, kMaskButtonOk), 1); // edge 4 without a kind
        Set(d, 4, 1, 3);
        // Closes with OK only when the check accepts the page, as the real dialog would. If it
        // were refused, the Cancel returned here would make the expectation on confirmed fail.
        return Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    int32_t confirmed = 0;
    InputFrontiera(confirmed);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(Packet(), (std::vector<int32_t>{101, 102, 103, 103}));
    int32_t a = 0;
    // Attribute A holds the number of codes and must have come down from 5 to 4 with the data.
    GetBoxAttrA(a, kBoundaryCode);
    EXPECT_EQ(a, 4);
    EXPECT_TRUE(BoundaryTexts().empty());
}

TEST_F(BoundaryMasks, BoundaryCheckCountsEntriesAndWrongKinds) {
    struct Case {
        std::vector<int32_t> kinds;
        std::vector<std::string> expected;
    };
    const std::string edge4 = "Spigolo 4: codice tipo frontiera errato";
    // The count and the codes are checked separately. Four codes with a 100 among them give only
    // the edge message; five codes with a 0 in fourth place give the count message, then edge 4
    // and also edge 5, since 105 is no valid kind either. An empty packet gives the count message
    // alone, not one line for each edge.
    const Case cases[] = {
        {{101, 102, 103, 104}, {}},
        {{101, 102, 103, 100}, {" ", "FRONTIERA", edge4}},
        {{101, 102, 103, 0, 105},
         {" ", "FRONTIERA", kWrongCount, edge4, "Spigolo 5: codice tipo frontiera errato"}},
        // No codes at all is told once.
        {{}, {" ", "FRONTIERA", kWrongCount}},
    };
    for (const Case& c : cases) {
        calctest::PutBoundary(c.kinds);
        EXPECT_EQ(BoundaryTexts(), c.expected) << c.kinds.size();
    }
}

// Code 104 marks an edge of the second hot face. Without one, columns 7 and 8 get check code 310;
// once the boundary has such an edge, rebuilding the descriptor gives them 102. The array is
// indexed from 0, so checkCodes[6] belongs to column 7.
TEST_F(BoundaryMasks, ThermalMaskHidesTheSecondHotFaceWithoutEdgesOfThatKind) {
    calctest::PutBoundary({101, 102, 103, 102});
    MaskDescriptor d;
    InputPTFro_MaskInit(d);
    EXPECT_EQ(d.maskId, 10020);
    EXPECT_EQ(d.key, 10020);
    EXPECT_EQ(d.rowSize, 76);
    EXPECT_EQ(d.checkCodes[6], 310);
    EXPECT_EQ(d.checkCodes[7], 310);
    EXPECT_EQ(d.checkCodes[11], 200);
    calctest::PutBoundary({101, 104, 103, 102});
    InputPTFro_Mask(d, 0);
    EXPECT_EQ(d.maskId, 10020);
    EXPECT_EQ(d.checkCodes[6], 102);
    EXPECT_EQ(d.checkCodes[7], 102);
}

TEST_F(BoundaryMasks, TickingAutoSetDatiFillsTheDefaultsReadOnly) {
    calctest::PutBoundary({101, 102, 103, 102});
    for (const int32_t curve : {2, 1}) {
        DOC().fireCurve = curve;
        // Fills the record with a value that is none of the expected defaults, so a value left
        // untouched would show up in the comparisons below.
        for (double& v : DOC().boundaryThermal) v = 9;
        script.Then([](MaskDescriptor& d) {
            Set(d, 1, 1, 1);
            int32_t result = 0;
            // Ticking the box changes nothing until the field check runs. It rebuilds the mask and
            // gives the listed columns check code 200.
            InputControlField(d, 1, 1, result);
            EXPECT_EQ(result, kFieldRebuilt);
            for (int32_t c : {3, 4, 5, 6, 7, 8, 10, 11, 12}) EXPECT_EQ(d.checkCodes[c - 1], 200) << c;
            return Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
        });
        int32_t confirmed = 0;
        InputPTFro(confirmed);
        EXPECT_EQ(confirmed, 1);
        // The hot face coefficient depends on the fire curve, 50 for curve 2 and 25 for curve 1,
        // while the two cold face values are the same for both.
        EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kHotFaceCc], curve == 2 ? 50.0 : 25.0);
        EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kColdFaceCc], 4.0);
        EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kColdFaceTemperature], 293.15);
    }
}

// The defaults have equal initial temperatures on both faces, so moving the cold one to 300 makes
// a mismatch that the check reports. Opening the mask already shows 293.15 in column 12, and
// confirming writes it to the record.
TEST_F(BoundaryMasks, ConfirmingTheMaskAlignsTheColdFaceTemperature) {
    InitPTFro();
    DOC().boundaryThermal[kColdFaceTemperature] = 300;
    const std::string mismatch = "Temperatura iniziale fronte freddo non coerente (TiFF<>TiFC)";
    ErrorList list{};
    ErrorListInit(list);
    ControlPTFro(list);
    EXPECT_EQ(pxrtest::ListTexts(list), (std::vector<std::string>{" ", "PARAMETRI TERMICI FRONTIERA", mismatch}));
    ErrorListFree(list);
    script.Then([](MaskDescriptor& d) {
        EXPECT_DOUBLE_EQ(Get<double>(d, 1, 12), 293.15);
        return Confirm(d, kMaskButtonOk) == 0 ? kMaskButtonOk : kMaskButtonCancel;
    });
    int32_t confirmed = 0;
    InputPTFro(confirmed);
    EXPECT_EQ(confirmed, 1);
    EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kColdFaceTemperature], 293.15);
}

TEST_F(BoundaryMasks, ThermalCheckReportsEveryValueOutOfRange) {
    struct Case {
        int32_t place;
        double value;
        bool secondHotFace;
        std::string expected;
    };
    // The faces have the same values: each line names its face.
    const std::string cc = "Coefficiente di convezione negativo o nullo";
    const std::string ci = "Coefficiente di irraggiamento negativo o nullo";
    const std::string ti = "Temperatura iniziale inferiore allo zero assoluto";
    const std::string beta = "Rapporto temperatura reale con temperatura nominale diverso da 1";
    const std::string hot = "Fronte caldo: ", second = "2\u00b0 fronte caldo: ", cold = "Fronte freddo: ";
    // One value is spoiled at a time on top of the defaults. The second hot face counts only if
    // the boundary has an edge of that kind: the same zero coefficient is reported with code 104
    // present and passed over without it. The NaN case must be reported like a value that is not
    // positive.
    const Case cases[] = {
        {kHotFaceCc, 0, false, hot + cc},
        {kHotFaceCi, -1, false, hot + ci},
        {kTemperatureRatio, 0, false, beta},
        {kSecondHotFaceCc, 0, true, second + cc},
        {kSecondHotFaceCi, std::nan(""), true, second + ci},
        {kSecondHotFaceCc, 0, false, ""},
        {kColdFaceCc, -4, false, cold + cc},
        {kColdFaceCi, 0, false, cold + ci},
    };
    for (const Case& c : cases) {
        // Restores the defaults, or the fault of the previous case would be reported along with
        // this one.
        InitPTFro();
        // Two codes are too few for four edges, but this check looks at the thermal values alone,
        // so no count message appears.
        calctest::PutBoundary(c.secondHotFace ? std::vector<int32_t>{101, 104} : std::vector<int32_t>{101, 102});
        DOC().boundaryThermal[c.place] = c.value;
        ErrorList list{};
        ErrorListInit(list);
        ControlPTFro(list);
        const std::vector<std::string> texts = pxrtest::ListTexts(list);
        ErrorListFree(list);
        if (c.expected.empty())
            EXPECT_TRUE(texts.empty()) << c.place;
        else
            EXPECT_EQ(texts, (std::vector<std::string>{" ", "PARAMETRI TERMICI FRONTIERA", c.expected})) << c.place;
    }
    InitPTFro();
    // Both temperatures are set to the same value, which keeps the mismatch message out and leaves
    // one line for each face.
    DOC().boundaryThermal[kInitialTemperature] = 0;
    DOC().boundaryThermal[kColdFaceTemperature] = 0;
    ErrorList list{};
    ErrorListInit(list);
    ControlPTFro(list);
    EXPECT_EQ(pxrtest::ListTexts(list),
              (std::vector<std::string>{" ", "PARAMETRI TERMICI FRONTIERA", hot + ti, cold + ti}));
    ErrorListFree(list);
}

TEST_F(BoundaryMasks, ThermalMaskWithoutABaseSectionSaysSoAndShowsNothing) {
    BoxPacketDelete(1001);
    // Starts the state at 2 and the result at 1, so the zeros expected below can only come from
    // the call.
    MatStatoDati() = 2;
    int32_t confirmed = 1;
    InputPTFro(confirmed);
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(script.shown.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, platform::Utf16ToAnsi(u"Non è stata assegnata nessuna sezione"));
    EXPECT_EQ(MatStatoDati(), 0);
}

} // namespace

} // namespace boundary_masks_test
