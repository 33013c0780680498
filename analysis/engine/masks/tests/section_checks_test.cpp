// The checks over all section components: edges, close boundaries, crossing and contained
// polygons, bars outside the resisting material, radiating air voids, the reference standard and
// the materials of every component.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/section_checks.h"
#include "analysis/engine/masks/tests/error_texts.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace section_checks_test {

namespace {

using calctest::PutSection;
using calctest::Rectangle;

// Gives the checks a known mesh and closeness limit. Sections are put in the box store first; the
// checks either read them there or take the array that Sections() loads.
class SectionChecks : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        pxrtest::EngineTest::SetUp();
        DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
        // 0.0008 is 0.02² + 0.02², so the limit is slightly more than two cell diagonals of 0.0283
        // m. The distances in the closeness cases below are chosen around it.
        DOC().minimumDistance = 2.01 * std::sqrt(0.0008); // a 0.02 m mesh: 0.0568 m
    }
    // Runs the four geometry checks into one list, so an empty result means that none of them had
    // anything to say.
    static std::vector<std::string> Geometry() {
        return pxrtest::CheckTexts([](ErrorList& list) {
            ControlSezGeoSpigoli(list);
            ControlFrontiereVicine(list);
            ControlSezGeoIntersezioni(list);
            ControlSezGeoDomini(list);
        });
    }
    // Loads components 1001 to 1010 into elements 0 to 9. The array is a snapshot: sections put
    // into the store afterwards do not appear in it, so call this after the last PutSection.
    static std::unique_ptr<SezGeoRecord[]> Sections() {
        auto sections = std::make_unique<SezGeoRecord[]>(10);
        for (int32_t s = 1; s <= 10; ++s) {
            int32_t present = 0;
            LoadSezGeo(sections[s - 1], 1000 + s, present);
        }
        return sections;
    }
};

TEST_F(SectionChecks, ASeparateVoidInsideTheBaseSectionIsClean) {
    PutSection(1, 1, Rectangle(0, 0, 0.4, 0.3));
    // The void keeps at least 0.1 m from each side of the base, well over the 0.0568 m limit, and
    // it is neither crossed nor outside.
    PutSection(2, 5, Rectangle(0.1, 0.1, 0.2, 0.2));
    EXPECT_TRUE(Geometry().empty());
}

TEST_F(SectionChecks, CoincidentVerticesGiveAnEdgeWithoutLength) {
    // Points 2 and 3 are both (0.3, 0). Edge n starts at point n, so the edge without length is
    // number 2.
    PutSection(1, 1, {0, 0, 0.3, 0, 0.3, 0, 0.3, 0.3, 0, 0.3});
    const auto texts = pxrtest::CheckTexts(ControlSezGeoSpigoli);
    EXPECT_EQ(texts,
              std::vector<std::string>{"Poligonale sezione 1, spigolo 2: lunghezza troppo piccola o nulla"});
}

// Each closeness is told once, with the points, or the point and the edge, that are too close.
TEST_F(SectionChecks, TwoVerticesCloserThanACellDiagonalAreTooClose) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> sections; // section 1, 2, ...
        std::vector<std::string> texts;
    };
    const std::string points =
        "Poligonale sezione 1, punto 4 - punto 6: Frontiere 1 - 1: punti poligonale(i) troppo vicini";
    // Distances behind the texts: the V mouth joins points 4 and 6, 0.02 m apart. In the slot,
    // points 5 and 6 are also 0.04 m apart but are ends of one edge, which this check leaves out.
    // The corner void has point 1 at 0.03 * √2 = 0.042 m from the base corner; that pair is told
    // as two points and not repeated against edges 1 and 4, while points 2 and 4 lie 0.03 m from
    // those edges.
    const Case cases[] = {
        {"a V-notch whose mouth is 0.02 m wide",
         {{0, 0, 0.3, 0, 0.3, 0.3, 0.16, 0.3, 0.15, 0.1, 0.14, 0.3, 0, 0.3}},
         {points}},
        {"a slot 0.04 m wide: its mouth; its bottom is a short edge, told as such",
         {{0, 0, 0.3, 0, 0.3, 0.3, 0.17, 0.3, 0.17, 0.1, 0.13, 0.1, 0.13, 0.3, 0, 0.3}},
         {"Poligonale sezione 1, punto 4 - punto 7: Frontiere 1 - 1: punti poligonale(i) troppo vicini"}},
        {"a notch whose tip comes 0.04 m near the opposite edge",
         {{0, 0, 0.3, 0, 0.3, 0.3, 0.2, 0.3, 0.15, 0.04, 0.1, 0.3, 0, 0.3}},
         {"Poligonale sezione 1, spigolo 1 - poligonale sezione 1, punto 5: Frontiere 1 - 1: punti "
          "poligonale(i) troppo vicini"}},
        {"a void near the middle of an edge of the base section",
         {Rectangle(0, 0, 0.4, 0.3), Rectangle(0.15, 0.03, 0.25, 0.1)},
         {"Poligonale sezione 1, spigolo 1 - poligonale sezione 2, punto 1: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini",
          "Poligonale sezione 1, spigolo 1 - poligonale sezione 2, punto 2: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini"}},
        {"a void whose corner is near a corner of the base section",
         {Rectangle(0, 0, 0.4, 0.3), Rectangle(0.03, 0.03, 0.1, 0.1)},
         {"Poligonale sezione 1, punto 1 - poligonale sezione 2, punto 1: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini",
          "Poligonale sezione 1, spigolo 1 - poligonale sezione 2, punto 2: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini",
          "Poligonale sezione 1, spigolo 4 - poligonale sezione 2, punto 4: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini"}},
    };
    for (const Case& c : cases) {
        // Sections stay in the store between cases, so a void left by one case would add messages
        // to the next.
        for (int32_t s = 1; s <= 10; ++s)
            BoxPacketDelete(1000 + s);
        // The first outline becomes the base section of kind 1, and further outlines become voids
        // of kind 5.
        for (size_t s = 0; s < c.sections.size(); ++s)
            PutSection(static_cast<int32_t>(s + 1), s == 0 ? 1 : 5, c.sections[s]);
        EXPECT_EQ(pxrtest::CheckTexts(ControlFrontiereVicine), c.texts) << c.what;
    }
}

TEST_F(SectionChecks, CrossingAndContainedSectionsAreReported) {
    PutSection(1, 1, Rectangle(0, 0, 0.4, 0.3));
    // A plus sign: no vertex of either bar lies inside the other, their edges cross.
    PutSection(2, 5, Rectangle(0.15, 0.05, 0.25, 0.25));
    PutSection(3, 5, Rectangle(0.1, 0.1, 0.3, 0.2));
    EXPECT_EQ(pxrtest::CheckTexts(ControlSezGeoIntersezioni),
              std::vector<std::string>{"Intersezione poligonale sezione 2 con poligonale sezione 3"});

    PutSection(3, 5, Rectangle(0.17, 0.1, 0.2, 0.15)); // inside section 2
    // Spans x from 0.35 to 0.5 while the base ends at 0.4; lying partly outside is enough to be
    // reported as external.
    PutSection(4, 5, Rectangle(0.35, 0.1, 0.5, 0.2));  // leaves the base section
    const auto domains = pxrtest::CheckTexts(ControlSezGeoDomini);
    EXPECT_EQ(domains,
              (std::vector<std::string>{"Dominio 4 esterno al dominio 1", "Dominio 3 interno al dominio 2"}));
    // Section 3 lies wholly within section 2 and their edges do not meet, yet the pair is reported
    // here as well: a section contained in one other than the base counts as an intersection.
    // Sections 2 and 3 within the base are not reported.
    const auto crossings = pxrtest::CheckTexts(ControlSezGeoIntersezioni);
    EXPECT_EQ(crossings,
              (std::vector<std::string>{"Intersezione poligonale sezione 1 con poligonale sezione 4",
                                        "Intersezione poligonale sezione 2 con poligonale sezione 3"}));
}

TEST_F(SectionChecks, ARadiatingAirVoidMustTurnLeftAtEveryVertex) {
    // A fault needs both a non-zero emission and a right turn somewhere along the outline.
    struct Case {
        std::vector<double> polygon;
        double emission;
        bool reported;
    };
    // Going up to (0.1, 0.2) and then right to (0.2, 0.2) gives the cross product 0 * 0 - 0.1 *
    // 0.1 = -0.01, a right turn.
    const std::vector<double> clockwise = {0.1, 0.1, 0.1, 0.2, 0.2, 0.2, 0.2, 0.1};
    // In the L the turn at (0.15, 0.15) is the wrong one: the path arrives by (-0.15, 0) and
    // leaves by (0, 0.1), so the cross product is -0.015. The other corners turn left, which shows
    // that the overall direction alone does not decide.
    const Case cases[] = {
        {Rectangle(0.1, 0.1, 0.2, 0.2), 0.7, false},
        {clockwise, 0.7, true},
        {clockwise, 0, false},
        // An L-shaped void, counter-clockwise but not convex.
        {{0.1, 0.1, 0.3, 0.1, 0.3, 0.15, 0.15, 0.15, 0.15, 0.25, 0.1, 0.25}, 0.7, true},
    };
    for (const Case& c : cases) {
        PutSection(2, 5, c.polygon);
        auto record = std::make_unique<SezGeoRecord>();
        int32_t present = 0;
        LoadSezGeo(*record, 1002, present);
        // The emission is set on the loaded copy only; the check takes that record as an argument,
        // so it need not be stored again.
        record->cavityCe = c.emission;
        const auto texts = pxrtest::CheckTexts([&](ErrorList& list) { ControlVuotoAria(list, *record, 2); });
        if (c.reported)
            EXPECT_EQ(texts,
                      std::vector<std::string>{"Materiale 2: pareti di vuoto interno dichiarato aria, se "
                                               "irradianti devono avere il contorno poligonale concavo"});
        else
            EXPECT_TRUE(texts.empty());
    }
}

TEST_F(SectionChecks, BarsOutsideTheResistingMaterialAreReportedOneByOne) {
    PutSection(1, 1, Rectangle(0, 0, 0.4, 0.3));
    PutSection(2, 5, Rectangle(0.1, 0.1, 0.2, 0.2));
    auto bars = std::make_unique<SezArmRecord>();
    // Each row is x, y and area. Rows 1 and 4 lie in the concrete, row 2 is beyond x = 0.4 and row
    // 3 falls in the void.
    const double points[4][3] = {
        {0.05, 0.05, 1e-4}, {0.5, 0.05, 1e-4}, {0.15, 0.15, 1e-4}, {0.35, 0.25, 1e-4}};
    bars->element.barCount = 4;
    std::memcpy(bars->element.bars, points, sizeof points);
    const auto sections = Sections();
    // Captures the record by reference, so each call checks the bars as they stand after the edits
    // below.
    const auto bad = [&] {
        return pxrtest::CheckTexts(
            [&](ErrorList& list) { ControlSezArmInterna(list, sections.get(), *bars); });
    };
    EXPECT_EQ(bad(), (std::vector<std::string>{"Riga 2: armatura esterna alla sezione",
                                               "Riga 3: armatura esterna alla sezione"}));
    // Bars generated by fields are named by the field's row and their place in it; a field of a
    // negative count generated none.
    bars->element.arrangementType = 2002;
    bars->element.layoutCount = 3;
    // Fields use up the bars in row order: row 1 gives none, row 2 gives bar 1 and row 3 gives
    // bars 2 to 4. The faulty bars 2 and 3 are therefore bars 1 and 2 of the field in row 3.
    // Counting -1 into the sum would shift these names.
    for (const auto& [row, count] : {std::pair{0, -1}, std::pair{1, 1}, std::pair{2, 3}}) {
        CampoArm field{};
        field.Tipo = 1;
        field.NumBarre = count;
        std::memcpy(bars->element.layouts[row], &field, sizeof field);
    }
    EXPECT_EQ(bad(), (std::vector<std::string>{"Riga 3: armatura 1 del campo esterna alla sezione",
                                               "Riga 3: armatura 2 del campo esterna alla sezione"}));

    auto tendons = std::make_unique<SezCavRecord>();
    // The check must bound its loop by the array and not by this count, which would lead it past
    // the record.
    tendons->element.tendonCount = 100000; // more than the record holds
    const auto all =
        pxrtest::CheckTexts([&](ErrorList& list) { ControlSezCavInterna(list, sections.get(), *tendons); });
    EXPECT_EQ(all.size(), 0u); // every tendon at the origin, a corner of the concrete
    // The first tendon stays at the origin, which counts as inside, so only the second one, moved
    // into the void, is expected.
    tendons->element.tendonCount = 2;
    const double outside[5] = {0.15, 0.15, 1e-4, 0, 0}; // in the void
    std::memcpy(tendons->element.tendons[1], outside, sizeof outside);
    EXPECT_EQ(
        pxrtest::CheckTexts([&](ErrorList& list) { ControlSezCavInterna(list, sections.get(), *tendons); }),
        std::vector<std::string>{"Riga 2: cavo esterno alla sezione"});
    // With a generated arrangement the same tendon is named by field and place: the single field
    // holds two tendons, and the second is the faulty one.
    tendons->element.arrangementType = 3002;
    tendons->element.layoutCount = 1;
    CampoCav field{};
    field.Tipo = 1;
    field.NumCavi = 2;
    std::memcpy(tendons->element.layouts[0], &field, sizeof field);
    EXPECT_EQ(
        pxrtest::CheckTexts([&](ErrorList& list) { ControlSezCavInterna(list, sections.get(), *tendons); }),
        std::vector<std::string>{"Riga 1: cavo 2 del campo esterno alla sezione"});
}

TEST_F(SectionChecks, PointsTellTheirSection) {
    PutSection(1, 1, Rectangle(0, 0, 0.4, 0.3));
    PutSection(3, 5, Rectangle(0.1, 0.1, 0.2, 0.2));
    PutSection(4, 2, Rectangle(0.12, 0.12, 0.18, 0.18)); // a steel core inside the void
    const auto sections = Sections();
    struct Case {
        double x, y;
        int32_t section;
    };
    // The point (0.15, 0.15) lies in sections 1, 3 and 4 and is expected to give the void, 3, not
    // the core. A point outside every outline gives 0.
    for (const Case& c : {Case{0.05, 0.05, 1}, Case{0.11, 0.11, 3}, Case{0.15, 0.15, 3}, Case{0.5, 0.5, 0}}) {
        // Starts at -1, which is not an expected answer, so a call that leaves the argument alone
        // is noticed.
        int32_t s = -1;
        GetSezOfPoint(sections.get(), c.x, c.y, s);
        EXPECT_EQ(s, c.section) << c.x << " " << c.y;
    }
}

TEST_F(SectionChecks, ReferenceStandardAndMaterialsOfPresentComponents) {
    DOC().referenceStandard = 2;
    EXPECT_EQ(pxrtest::CheckTexts(ControlNormativa),
              std::vector<std::string>{"Normativa di riferimento per AutoSetDati oltre i limiti"});
    // A non-resisting section has no material check and leaves no heading.
    PutSection(1, 4, Rectangle(0, 0, 0.4, 0.3));
    // One list serves both ControlMATAll calls. The first must leave it empty, otherwise the
    // heading expected at index 0 and 1 after the second call would be further down.
    ErrorList list{};
    ErrorListInit(list);
    ControlMATAll(list);
    EXPECT_EQ(list.count, 0);
    // A concrete section without strengths is reported under its material heading.
    PutSection(1, 1, Rectangle(0, 0, 0.4, 0.3));
    ControlMATAll(list);
    const auto texts = pxrtest::ListTexts(list);
    // A blank line and the title make up the heading, so more than two texts means that at least
    // one message follows it.
    ASSERT_GT(texts.size(), 2u);
    EXPECT_EQ(texts[0], " ");
    EXPECT_EQ(texts[1], "PROPRIETA' MECCANICHE MATERIALE SEZIONE 1");
    ErrorListFree(list);
}

} // namespace

} // namespace section_checks_test
