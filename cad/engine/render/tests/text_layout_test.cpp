/*
 * Checks how a string becomes character widths, cells, a box and finally a border in world units.
 * A test fills a Stato, Load writes it into the view and selects a 200-pixel font, and the layout
 * calls then read everything from the view. Expected cells are rebuilt from the font's own
 * metrics, so the tests do not depend on exact glyph sizes, while fixed-pitch boxes and borders
 * are given as plain numbers for cells 2 wide and 4 high. The margin setting is global, so the
 * fixture sets it for each test and puts it back.
 */
#include "cad/engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_font.h"
#include "testsupport/fatal_recorder.h"

namespace text_layout_test {

namespace {

using rendertest::Canvas;
using rendertest::SetField;

constexpr double kEps = 1e-9;

// W and H are the cell's width and height; PB and PH are the steps between characters as multiples
// of them. The defaults put cells at x = 0, 2, 4 and so on, with no rise.
struct Stato {
    const char16_t* face = u"Liberation Mono";
    double W = 2.0, H = 4.0;
    double PB = 1.0, PH = 0.0, slant = 0.0;
    bool proportional = false, reversed = false, upsideDown = false;
    int32_t anchor = 0;
};

// A view over a raster context with the text font selected, as the text drawers have it.
class TextLayout : public Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        savedMargin_ = ValoriPRO().margineTesto;
        // With the default cell width of 2 this gives the 0.2 that the box and border tests expect
        // on each side.
        ValoriPRO().margineTesto = 0.1;
    }
    void TearDown() override {
        // The font has to be deselected while the view and its context still exist, so this
        // precedes Canvas::TearDown.
        Release();
        ValoriPRO().margineTesto = savedMargin_;
        Canvas::TearDown();
    }

    // Loads the text state and selects its 200-pixel font.
    void Load(const Stato& s) {
        // A test may load several states. pen_ can hold only one selection, so the earlier one is
        // undone before the font fields change.
        Release();
        state = s;
        const std::u16string face = s.face;
        // Clears the whole field, because the copy below brings no terminator and a shorter name
        // would otherwise keep the tail of the previous one.
        std::memset(grc + kGRCTestoFont, 0, sizeof(char16_t) * kGRCTestoFontMax);
        std::memcpy(grc + kGRCTestoFont, face.data(), face.size() * sizeof(char16_t));
        SetField<int32_t>(grc, kGRCTestoLunghezzaFont, static_cast<int32_t>(face.size()));
        SetField<int32_t>(grc, kGRCTestoProporzionale, s.proportional ? 1 : 0);
        SetField<int32_t>(grc, kGRCTestoAncora, s.anchor);
        SetField(grc, kGRCTestoLarghezzaCella, s.W);
        SetField(grc, kGRCTestoAltezza, s.H);
        // Maps font pixels to world units: W = 2 gives 0.01 per pixel and H = 4 gives 0.02. A
        // negative scale is how mirroring is expressed.
        SetField(grc, kGRCTestoScalaFontX, (s.reversed ? -1 : 1) * s.W / 200);
        SetField(grc, kGRCTestoScalaFontY, (s.upsideDown ? -1 : 1) * s.H / 200);
        SetField(grc, kGRCTestoInclinazione, s.slant);
        SetField(grc, kGRCTestoPassoB, s.PB);
        SetField(grc, kGRCTestoPassoH, s.PH);
        CreatePenText(grc, pen_);
        // Leaves Load before selected_ is set, so Release does not undo a selection that never
        // took place.
        ASSERT_NE(pen_.fontPrecedente, 0u);
        selected_ = true;
    }
    void Release() {
        if (selected_) DeletePenText(grc, pen_);
        selected_ = false;
    }

    // Scaled descent of the selected font and the advances of the characters, world units.
    double Descent() const {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_GT(tm.tmHeight, 0);
        // The descent's share of the font height, applied to the cell height: 40 of 200 pixels at
        // H = 4 would be 0.8.
        return tm.tmDescent * state.H / tm.tmHeight;
    }
    // The advance is the sum of all three ABC parts; abcA and abcC may be negative, so abcB alone
    // would not do. 120 pixels at W = 2 give 1.2. Mirroring is left out, so the results are plain
    // widths.
    std::vector<double> Advances(const std::u16string& text) {
        std::vector<ABC> abc(text.size());
        StringToABC(grc, abc.data(), text.data(), static_cast<int32_t>(text.size()));
        std::vector<double> w;
        for (const ABC& r : abc)
            w.push_back((r.abcA + r.abcB + r.abcC) * state.W / 200);
        return w;
    }
    // Asks for the characters' cells plus extra further ones. The -7 filling makes a cell that was
    // not written stand out in the comparisons.
    std::vector<CELL> Cells(const std::u16string& text, int32_t extra = 1, bool anchored = false) {
        const auto n = static_cast<int32_t>(text.size());
        std::vector<CELL> cells(static_cast<size_t>(n + extra), CELL{-7, -7, -7, -7, -7, -7, -7});
        (anchored ? StringToCELLAncora : StringToCELL)(grc, text.data(), n, cells.data(), n + extra);
        return cells;
    }
    void Box(const std::u16string& text, Vettore3 (&box)[2], bool widen = false) {
        StringToBox(grc, box, text.data(), static_cast<int32_t>(text.size()), widen ? 1 : 0);
    }
    std::vector<Vettore3> Border(const std::u16string& text, int32_t anchor) {
        Vettore3 corners[6] = {};
        // Starts at an impossible count, so a call that leaves it untouched is noticed. Any count
        // other than 4 or 6 yields an empty vector instead of a read past the array.
        int32_t count = -1;
        StringToBordo(grc, corners, text.data(), static_cast<int32_t>(text.size()), anchor, count);
        EXPECT_TRUE(count == 4 || count == 6) << count;
        return std::vector<Vettore3>(corners, corners + (count == 4 || count == 6 ? count : 0));
    }

    Stato state;

  private:
    PennaTesto pen_;
    bool selected_ = false;
    double savedMargin_ = 0;
};

void ExpectCell(const CELL& c, const CELL& e, const std::string& where) {
    EXPECT_NEAR(c.x, e.x, kEps) << where;
    EXPECT_NEAR(c.y, e.y, kEps) << where;
    EXPECT_NEAR(c.baselineDx, e.baselineDx, kEps) << where;
    EXPECT_NEAR(c.baselineDy, e.baselineDy, kEps) << where;
    EXPECT_NEAR(c.larghezza, e.larghezza, kEps) << where;
    EXPECT_NEAR(c.altezza, e.altezza, kEps) << where;
    EXPECT_NEAR(c.spostamentoAlto, e.spostamentoAlto, kEps) << where;
}

void ExpectPoints(const std::vector<Vettore3>& got, const std::vector<Vettore3>& want,
                  const std::string& where) {
    // Stops before the loop indexes past the shorter list. Corners are compared by position, so
    // their order and starting point count too.
    ASSERT_EQ(got.size(), want.size()) << where;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, kEps) << where << " corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, kEps) << where << " corner " << i;
        EXPECT_EQ(got[i].z, 0.0) << where << " corner " << i;
    }
}

// ---- character widths ---------------------------------------------------------------------------

TEST_F(TextLayout, AbcWidthsAreTheFontsDeviceWidthsWhateverTheContextOrigin) {
    Load(Stato{u"Liberation Sans"});
    const std::u16string text = u"AiW";
    ABC direct[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GetCharABCWidthsA(dc, text[i], text[i], &direct[i]));
    // Moves the context's origin after the reference widths were taken; a width computed from
    // transformed points without removing the offset would now differ.
    SetViewportOrgEx(dc, 37, 11, nullptr);
    ABC abc[3];
    StringToABC(grc, abc, text.data(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(abc[i].abcA, direct[i].abcA) << i;
        EXPECT_EQ(abc[i].abcB, direct[i].abcB) << i;
        EXPECT_EQ(abc[i].abcC, direct[i].abcC) << i;
    }
    // Shows that the font is really proportional, so the comparisons above involved different
    // widths.
    EXPECT_GT(direct[2].abcA + direct[2].abcB + direct[2].abcC,
              direct[1].abcA + direct[1].abcB + direct[1].abcC);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

TEST_F(TextLayout, MetricsComeFromTheAttributeContextWhenThereIsOne) {
    Load(Stato{u"Liberation Sans"});
    const HDC attribute = CreateRasterDC(50, 50);
    ASSERT_NE(attribute, 0u);
    // Twice the height of the font selected in dc, so that the two contexts report different
    // widths for the same letter.
    const HFONT wide = CreateFontA(400, 0, 0, 0, 400, 0, 0, 0, 1, 7, 0, 0, 0, "Liberation Sans");
    const HGDIOBJ old = SelectObject(attribute, wide);
    ABC onAttribute{}, onOutput{};
    ASSERT_TRUE(GetCharABCWidthsA(attribute, 'W', 'W', &onAttribute));
    ASSERT_TRUE(GetCharABCWidthsA(dc, 'W', 'W', &onOutput));
    // Without this difference the checks below could not tell which context was asked.
    ASSERT_NE(onAttribute.abcB, onOutput.abcB);

    SetDeviceGRC(grc, dc, attribute);
    ABC abc{};
    StringToABC(grc, &abc, u"W", 1);
    EXPECT_EQ(abc.abcB, onAttribute.abcB);
    // With the attribute context removed, measuring has to fall back to the output context.
    SetDeviceGRC(grc, dc, 0);
    StringToABC(grc, &abc, u"W", 1);
    EXPECT_EQ(abc.abcB, onOutput.abcB);

    // A font must not be deleted while it is selected in a context, so the old one goes back
    // first.
    SelectObject(attribute, old);
    DeleteObject(wide);
    DeleteDC(attribute);
}

// ---- cells -------------------------------------------------------------------------------------

// Fixed pitch: cell i at i x PB x W and i x PH x H, each W wide with its glyph centred; the
// further cell follows at n x PB x W.
TEST_F(TextLayout, FixedPitchCellsStepByTheCellWidthAndCentreTheirGlyphs) {
    struct Case {
        double PB, PH;
    };
    for (const Case k : {Case{1, 0}, Case{1.5, 0}, Case{0.5, 0}, Case{1, 0.5}, Case{-1, -1}}) {
        Stato s;
        s.PB = k.PB, s.PH = k.PH;
        Load(s);
        const std::u16string text = u"iWm.";
        const std::vector<double> w = Advances(text);
        const double d = Descent();
        ASSERT_GT(w[0], 0);
        EXPECT_NEAR(w[0], w[1], kEps) << "a fixed-pitch font";
        const std::vector<CELL> cells = Cells(text);
        const std::string where = "PB " + std::to_string(k.PB) + " PH " + std::to_string(k.PH);
        // With PB = 1.5 the cells start at 0, 3, 6 and 9 although each is only 2 wide; with PB =
        // PH = -1 the second is at (-2, -4).
        for (int i = 0; i < 4; ++i)
            ExpectCell(cells[i], CELL{i * k.PB * s.W, i * k.PH * s.H, (s.W - w[i]) / 2, d, s.W, s.H, 0},
                       where + " cell " + std::to_string(i));
        // No glyph belongs to this cell, so its baselineDx is 0 instead of a centring offset. At
        // PB = 1.5 it starts at 4 * 3 = 12.
        ExpectCell(cells[4], CELL{4 * k.PB * s.W, 4 * k.PH * s.H, 0, d, s.W, s.H, 0},
                   where + " further cell");
    }
}

TEST_F(TextLayout, ProportionalCellsTakeEachCharactersOwnAdvance) {
    Stato s;
    s.face = u"Liberation Sans", s.proportional = true, s.PB = 1.2;
    Load(s);
    const std::u16string text = u"AiW";
    const std::vector<double> w = Advances(text);
    ASSERT_GT(w[2], w[1]);
    const double d = Descent();
    const std::vector<CELL> cells = Cells(text);
    // The gap between neighbours i-1 and i is 0.1 (w(i-1) + w(i)).
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        // Each character sits in the middle of a slot PB times its advance, which leaves (1.2 - 1)
        // / 2 = 0.1 of its width free on either side. Between neighbours both free parts add up.
        if (i > 0) x += w[i - 1] + 0.1 * (w[i - 1] + w[i]);
        ExpectCell(cells[i], CELL{x, 0, 0, d, w[i], s.H, 0}, "cell " + std::to_string(i));
    }
    // The further cell is a fixed-pitch cell after the running position.
    const double run = x + (w[2] + 1.2 * w[2]) / 2;
    ExpectCell(cells[3], CELL{run + (1.2 * s.W - s.W) / 2, 0, 0, d, s.W, s.H, 0}, "further cell");

    // With PB = 1 the cells touch.
    s.PB = 1.0;
    Load(s);
    const std::vector<CELL> touching = Cells(text, 0);
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(touching[i].x, touching[i - 1].x + touching[i - 1].larghezza, kEps) << i;
}

TEST_F(TextLayout, ProportionalColumnCentresItsCharactersOnOneLine) {
    Stato s;
    s.face = u"Liberation Sans", s.proportional = true, s.PB = 0, s.PH = 1;
    Load(s);
    const std::u16string text = u"WiA";
    const std::vector<double> w = Advances(text);
    const std::vector<CELL> cells = Cells(text, 0);
    for (int i = 0; i < 3; ++i) {
        // With PB = 0 the step is w[i-1] - 0.5 * (w[i-1] + w[i]), half the difference of the two
        // widths. The second cell starts at (w[0] - w[1]) / 2, so its middle is at w[0] / 2 like
        // the first one's.
        EXPECT_NEAR(cells[i].x + cells[i].larghezza / 2, w[0] / 2, kEps) << i;
        EXPECT_NEAR(cells[i].y, i * s.H, kEps) << i;
    }
    // Steps whose product is 0 give the four-corner border.
    EXPECT_EQ(Border(text, 1).size(), 4u);
}

TEST_F(TextLayout, SlantReplacesTheCentringAndShiftsTheUpperEdge) {
    Stato s;
    s.slant = 0.2;
    Load(s);
    // The glyph's offset is now slant times descent, whatever its width, and the upper edge moves
    // by 0.2 * 4 = 0.8. The loop's third cell is the further one, which follows the same rule
    // here.
    const double d = Descent();
    const std::vector<CELL> cells = Cells(u"iW");
    for (int i = 0; i < 3; ++i)
        ExpectCell(cells[i], CELL{i * s.W, 0, 0.2 * d, d, s.W, s.H, 0.2 * s.H}, "cell " + std::to_string(i));
}

// Mirrors move each cell's corner to the other edge and negate its extents, so that the cell
// keeps its place; the string's box does not change.
TEST_F(TextLayout, ReversedAndUpsideDownCellsMirrorInTheirOwnPlace) {
    struct Case {
        bool reversed, upsideDown;
        double slant;
    };
    const std::u16string text = u"Aj";
    for (const Case k : {Case{true, false, 0}, Case{false, true, 0}, Case{true, true, 0},
                         Case{true, false, 0.25}, Case{false, true, 0.25}}) {
        Stato s;
        // PH is not 0, so the rows differ and a mirror about the whole string instead of each cell
        // would be noticed.
        s.face = u"Liberation Sans", s.proportional = true, s.PH = 0.5, s.slant = k.slant;
        Load(s);
        const std::vector<CELL> plain = Cells(text);
        Vettore3 plainBox[2];
        Box(text, plainBox);
        s.reversed = k.reversed, s.upsideDown = k.upsideDown;
        Load(s);
        const std::vector<CELL> mirrored = Cells(text);
        const std::string where = std::string(k.reversed ? "reversed" : "") +
                                  (k.upsideDown ? " upside down" : "") + " slant " + std::to_string(k.slant);
        for (size_t i = 0; i < plain.size(); ++i) {
            CELL e = plain[i];
            // A cell at y = 0 with height 4 becomes y = 4 with height -4 and covers the same span.
            // The horizontal values, the upper edge's shift among them, stay as they are.
            if (k.upsideDown) {
                e.y += e.altezza;
                e.baselineDy = -e.baselineDy;
                e.altezza = -e.altezza;
            }
            // A cell at x = 3 and 2 wide becomes x = 5 with width -2. The lean changes sign as
            // well, since it is measured along the writing direction.
            if (k.reversed) {
                e.x += e.larghezza;
                e.larghezza = -e.larghezza;
                e.baselineDx = -e.baselineDx;
                e.spostamentoAlto = -e.spostamentoAlto;
            }
            ExpectCell(mirrored[i], e, where + " cell " + std::to_string(i));
        }
        // A reversed lean points the other way, so a slanted string's box does change: a cell from
        // 0 to 2 leaning by 1 reaches 0 to 3, and reversed -1 to 2.
        if (k.slant == 0) {
            Vettore3 box[2];
            Box(text, box);
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(box[c].x, plainBox[c].x, kEps) << where;
                EXPECT_NEAR(box[c].y, plainBox[c].y, kEps) << where;
            }
        }
    }
}

TEST_F(TextLayout, EmptyStringHasOnlyTheFurtherCell) {
    Stato s;
    s.PB = 1.5;
    Load(s);
    testsupport::FatalErrorRecorder fatal;
    CELL cell{};
    StringToCELL(grc, u"", 0, &cell, 1);
    // For no characters the position is not n * PB * W = 0: the cell is centred in its step, (3 -
    // 2) / 2 = 0.5.
    ExpectCell(cell, CELL{(1.5 * s.W - s.W) / 2, 0, 0, Descent(), s.W, s.H, 0}, "further cell");

    // Anchored on its own box: code 9 puts its upper right corner at the origin.
    SetField<int32_t>(grc, kGRCTestoAncora, 9);
    StringToCELLAncora(grc, u"", 0, &cell, 1);
    // The cell ran from 0.5 to 2.5, and moving its right edge to 0 puts its start at 0.5 - 2.5 =
    // -2.
    EXPECT_NEAR(cell.x, -s.W, kEps);
    EXPECT_NEAR(cell.y, -s.H, kEps);
    EXPECT_TRUE(fatal.empty());
}

TEST_F(TextLayout, NoMoreCellsAreWrittenThanAsked) {
    Load(Stato{});
    std::vector<CELL> cells(4, CELL{-7, -7, -7, -7, -7, -7, -7});
    // Two cells are asked for although the text has three characters: the limit wins over the
    // length, and the last two keep their filling.
    StringToCELL(grc, u"abc", 3, cells.data(), 2);
    EXPECT_NEAR(cells[1].x, state.W, kEps);
    EXPECT_EQ(cells[2].x, -7.0);
    EXPECT_EQ(cells[3].x, -7.0);
}

// ---- anchors and boxes -------------------------------------------------------------------------

TEST_F(TextLayout, AnchorCodesMoveTheirPointOfTheBoxToTheOrigin) {
    // Five fixed-pitch cells 2 wide and 4 high: the box is (0, 0)-(10, 4).
    struct Case {
        int32_t code;
        double dx, dy;
    };
    // Codes 1 to 9 climb the left, middle and right columns, so code 8 is the right edge at half
    // height, (10, 2). Codes outside that range leave the cells where they are.
    const Case cases[] = {{1, 0, 0},  {2, 0, 2},  {3, 0, 4},  {4, 5, 0}, {5, 5, 2},  {6, 5, 4},
                          {7, 10, 0}, {8, 10, 2}, {9, 10, 4}, {0, 0, 0}, {10, 0, 0}, {-3, 0, 0}};
    const std::u16string text = u"ABCDE";
    for (const Case& k : cases) {
        Stato s;
        s.anchor = k.code;
        Load(s);
        const std::vector<CELL> cells = Cells(text, 1, true);
        // Runs to 5 inclusive, so the further cell is seen to move with the others.
        for (int i = 0; i <= 5; ++i) {
            EXPECT_NEAR(cells[i].x, i * 2.0 - k.dx, kEps) << "code " << k.code << " cell " << i;
            EXPECT_NEAR(cells[i].y, -k.dy, kEps) << "code " << k.code << " cell " << i;
        }
    }
}

TEST_F(TextLayout, BoxAlwaysHoldsTheOriginAndIsWidenedOnlyAlongX) {
    struct Case {
        double PB, PH;
        bool upsideDown;
        double x0, y0, x1, y1;
    };
    // Three fixed-pitch cells 2 wide and 4 high.
    const Case cases[] = {
        {1, 0, false, 0, 0, 6, 4},
        {-1, -1, false, -4, -8, 2, 4},
        {-1, -1, true, -4, -8, 2, 4},
        {0.5, 2, false, 0, 0, 4, 20},
    };
    // PB = PH = -1 puts the cells at (0, 0), (-2, -4) and (-4, -8), which span (-4, -8) to (2, 4);
    // turning them upside down must not change that. PB = 0.5 with PH = 2 gives overlapping
    // columns up to x = 2 + 2 and rows up to y = 16 + 4.
    for (const Case& k : cases) {
        Stato s;
        s.PB = k.PB, s.PH = k.PH, s.upsideDown = k.upsideDown;
        Load(s);
        Vettore3 box[2];
        Box(u"abc", box);
        EXPECT_NEAR(box[0].x, k.x0, kEps) << k.PB << " " << k.PH;
        EXPECT_NEAR(box[0].y, k.y0, kEps) << k.PB << " " << k.PH;
        EXPECT_NEAR(box[1].x, k.x1, kEps) << k.PB << " " << k.PH;
        EXPECT_NEAR(box[1].y, k.y1, kEps) << k.PB << " " << k.PH;
        EXPECT_EQ(box[0].z, 0.0);
        EXPECT_EQ(box[1].z, 0.0);
        Box(u"abc", box, true);
        EXPECT_NEAR(box[0].x, k.x0 - 0.2, kEps);
        EXPECT_NEAR(box[1].x, k.x1 + 0.2, kEps);
        EXPECT_NEAR(box[0].y, k.y0, kEps);
        EXPECT_NEAR(box[1].y, k.y1, kEps);
    }
}

TEST_F(TextLayout, EmptyStringBoxIsOneCharacterHighAndTheMarginWide) {
    Load(Stato{});
    Vettore3 box[2];
    Box(u"", box);
    EXPECT_EQ(box[0].x, 0.0);
    EXPECT_EQ(box[0].y, 0.0);
    EXPECT_EQ(box[1].x, 0.0);
    EXPECT_EQ(box[1].y, 4.0);
    // Widening applies to the empty string too, so its box gets a width of 0.4 instead of none.
    Box(u"", box, true);
    EXPECT_NEAR(box[0].x, -0.2, kEps);
    EXPECT_NEAR(box[1].x, 0.2, kEps);
    EXPECT_EQ(box[1].y, 4.0);
}

// Characters leaning against the writing direction reach beyond their lower corners; the box
// takes every corner of every cell.
TEST_F(TextLayout, BoxHoldsEveryCornerOfLeaningCells) {
    for (const double slant : {0.3, -0.3}) {
        for (const bool reversed : {false, true}) {
            Stato s;
            s.slant = slant, s.reversed = reversed;
            Load(s);
            const std::u16string text = u"ab";
            const std::vector<CELL> cells = Cells(text, 0);
            Vettore3 box[2];
            Box(text, box);
            // Both limits start at 0 because the box holds the origin.
            double lo = 0, hi = 0;
            for (const CELL& c : cells)
                for (const double x : {c.x, c.x + c.larghezza, c.x + c.spostamentoAlto,
                                       c.x + c.larghezza + c.spostamentoAlto}) {
                    // A slant of 0.3 at height 4 shifts the upper edge by 1.2, so two cells reach
                    // 5.2 on the right; at -0.3 the first one reaches -1.2 on the left. Looking at
                    // the lower corners alone would miss both.
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            EXPECT_NEAR(box[0].x, lo, kEps) << slant << (reversed ? " reversed" : "");
            EXPECT_NEAR(box[1].x, hi, kEps) << slant << (reversed ? " reversed" : "");
        }
    }
}

// ---- borders -----------------------------------------------------------------------------------

TEST_F(TextLayout, StraightRunHasAFourCornerBorderMovedLikeTheCells) {
    Stato s;
    // The anchored cells read this code from the view, whereas the border takes its code as an
    // argument and ignores this one, as the code 1 check shows.
    s.anchor = 5;
    Load(s);
    const std::u16string text = u"ABCDE"; // box (0, 0)-(10, 4), margin 0.2
    ExpectPoints(Border(text, 1), {{-0.2, 0, 0}, {10.2, 0, 0}, {10.2, 4, 0}, {-0.2, 4, 0}}, "code 1");
    // The shift is half of the unwidened box, (-5, -2), so the margin stays equal on both sides:
    // -0.2 - 5 and 10.2 - 5.
    ExpectPoints(Border(text, 5), {{-5.2, -2, 0}, {5.2, -2, 0}, {5.2, 2, 0}, {-5.2, 2, 0}}, "code 5");
    // The border surrounds the anchored cells.
    const std::vector<CELL> cells = Cells(text, 0, true);
    EXPECT_NEAR(cells[0].x, -5.0, kEps);
    EXPECT_NEAR(cells[0].y, -2.0, kEps);
}

TEST_F(TextLayout, DiagonalRunHasASixCornerBorderRisingOrFalling) {
    Stato s;
    // Both steps differ from 0, and that is what selects six corners. The outline goes
    // counter-clockwise from the first cell's lower left, along the rising flank to the last cell
    // and back.
    s.PB = 1, s.PH = 0.5;
    Load(s);
    // Cells at (0, 0), (2, 2), (4, 4): box (0, 0)-(6, 8).
    ExpectPoints(Border(u"ABC", 1),
                 {{-0.2, 0, 0}, {2.2, 0, 0}, {6.2, 4, 0}, {6.2, 8, 0}, {3.8, 8, 0}, {-0.2, 4, 0}}, "rising");
    // Same outline, moved by the box's full size (-6, -8).
    ExpectPoints(Border(u"ABC", 9),
                 {{-6.2, -8, 0}, {-3.8, -8, 0}, {0.2, -4, 0}, {0.2, 0, 0}, {-2.2, 0, 0}, {-6.2, -4, 0}},
                 "rising, code 9");

    // For a falling run the cut corners change sides, and the list starts at the upper left of the
    // first cell.
    s.PH = -0.5;
    Load(s);
    // Cells at (0, 0), (2, -2), (4, -4): box (0, -4)-(6, 4); code 1 lifts it by 4.
    ExpectPoints(Border(u"ABC", 1),
                 {{-0.2, 8, 0}, {-0.2, 4, 0}, {3.8, 0, 0}, {6.2, 0, 0}, {6.2, 4, 0}, {2.2, 8, 0}}, "falling");

    // An empty string: the steps still ask for six corners, all on the empty box and its margin.
    s.PH = 0.5;
    Load(s);
    ExpectPoints(Border(u"", 1),
                 {{-0.2, 0, 0}, {0.2, 0, 0}, {0.2, 4, 0}, {0.2, 4, 0}, {-0.2, 4, 0}, {-0.2, 0, 0}}, "empty");
}

TEST_F(TextLayout, DiagonalProportionalBorderHugsTheFirstAndLastGlyphs) {
    Stato s;
    s.face = u"Liberation Sans", s.proportional = true, s.PB = 1, s.PH = 1;
    Load(s);
    const std::u16string text = u"iAW";
    const std::vector<double> w = Advances(text);
    Vettore3 box[2];
    Box(text, box);
    const double x0 = box[0].x, y0 = box[0].y, x1 = box[1].x, y1 = box[1].y;
    const double W = s.W, H = s.H, m = 0.2;
    // Half the room a glyph leaves in a cell of width W. The ends of the border are W wide and
    // centred on the first and last glyph, so they stick out of the box by these amounts: a glyph
    // 0.5 wide gives (2 - 0.5) / 2 = 0.75.
    const double g1 = (W - w[0]) / 2, g2 = (W - w[2]) / 2;
    // The first glyph has to be narrower than the cell, otherwise the overhang would not be
    // exercised at its end.
    ASSERT_GT(g1, 0);
    ExpectPoints(Border(text, 1),
                 {{x0 - g1 - m, y0, 0},
                  {x0 + W - g1 + m, y0, 0},
                  {x1 + g2 + m, y1 - H, 0},
                  {x1 + g2 + m, y1, 0},
                  {x1 - W + g2 - m, y1, 0},
                  {x0 - g1 - m, y0 + H, 0}},
                 "proportional");
}

TEST_F(TextLayout, BorderShiftIsComputedForAnyCodeWithoutOverflow) {
    // Unlike the anchored cells, which stay put for code 0, the border applies its fractions to
    // any code. (0 - 1) / 3 truncates to 0, and 2 % 3 = 2 lowers it by the full height of 4.
    Load(Stato{}); // "AB": box (0, 0)-(4, 4)
    // Code 0: no horizontal step, the vertical fraction is that of (0 + 2) mod 3 = 2.
    ExpectPoints(Border(u"AB", 0), {{-0.2, -4, 0}, {4.2, -4, 0}, {4.2, 0, 0}, {-0.2, 0, 0}}, "code 0");
    // code - 1 and code + 2 do not fit in 32 bits at these ends. Only the number of corners and
    // finite coordinates are required, not a particular place.
    for (const int32_t code : {INT_MIN, INT_MAX}) {
        const std::vector<Vettore3> corners = Border(u"AB", code);
        ASSERT_EQ(corners.size(), 4u);
        for (const Vettore3& p : corners) {
            EXPECT_TRUE(std::isfinite(p.x)) << code;
            EXPECT_TRUE(std::isfinite(p.y)) << code;
        }
    }
}

// ---- failures ----------------------------------------------------------------------------------

TEST_F(TextLayout, CellWidthOrHeightNotPositiveIsReportedOnceEach) {
    struct Case {
        double W, H;
        size_t reports;
    };
    // Width and height are checked separately, so two bad values give two reports, and a negative
    // value counts like 0.
    for (const Case k : {Case{0, 4, 1}, Case{2, 0, 1}, Case{-1, -1, 2}, Case{2, 4, 0}}) {
        Stato s;
        s.W = k.W, s.H = k.H;
        Load(s);
        // Created after Load, so that only what the layout call reports is counted.
        testsupport::FatalErrorRecorder fatal;
        CELL cells[3];
        StringToCELL(grc, u"ab", 2, cells, 3);
        ASSERT_EQ(fatal.names().size(), k.reports) << k.W << " " << k.H;
        for (const std::string& name : fatal.names())
            EXPECT_EQ(name, "StringToCELL");
    }
}

TEST_F(TextLayout, FailedWidthQueryIsReportedAndTheLayoutGoesOn) {
    Stato s;
    Load(s);
    SetDeviceGRC(grc, 0, 0); // no context: nothing can be measured
    testsupport::FatalErrorRecorder fatal;
    // Filled with 9 so that the 0 checked below must have been written by the failing call.
    ABC abc[2] = {{9, 9, 9}, {9, 9, 9}};
    StringToABC(grc, abc, u"ab", 2);
    // One report for the whole string, not one for each character.
    ASSERT_EQ(fatal.names().size(), 1u);
    EXPECT_EQ(fatal.last(), "StringToABC");
    EXPECT_EQ(abc[1].abcB, 0);

    fatal.clear();
    CELL cells[3];
    StringToCELL(grc, u"ab", 2, cells, 3);
    EXPECT_EQ(fatal.last(), "StringToABC");
    EXPECT_NEAR(cells[1].x, s.W, kEps); // fixed pitch places the cells without the widths
    // Without a context there is no descent either, and the offset comes out as 0 instead of an
    // unset value.
    EXPECT_NEAR(cells[1].baselineDy, 0.0, kEps);
    // The context returns before TearDown, whose DeletePenText works through this view.
    SetDeviceGRC(grc, dc, 0);
}

} // namespace

} // namespace text_layout_test
