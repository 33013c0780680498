/*
 * Exercises StileLineaElemento, which reads one element's start and end width from an object's
 * real list and sets the line kind, the per-element flag and the two widths in the graphics
 * context. The tests write the style's kind into the context, make the call and read the fields
 * back. The context keeps its fields between calls, so some tests depend on what an earlier call
 * left there. The fixture owns a single working object, which has to be made before the call that
 * uses it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace pen_state_element_test {

namespace {

using rendertest::Field;
using rendertest::SetField;

// One world unit is one pixel, so a width below 1 is thinner than a pixel.
class ElementWidths : public rendertest::Canvas {
  protected:
    void SetUp() override {
        Canvas::SetUp();
        SetField<int32_t>(grc, kGRCAttributoSpessori, 1);
        SetField<int32_t>(grc, kGRCSpessoriElemento, 0);
    }
    // The object is released first, while the canvas still exists.
    void TearDown() override {
        Drop();
        Canvas::TearDown();
    }
    // The flag keeps TerminateOggetto to objects that CreateOggettoTipo has filled, so Drop may
    // run before the first Make and again at teardown.
    void Drop() {
        if (made) TerminateOggetto(object);
        made = false;
    }
    // A working object of the type whose real list holds the values (replacing the one before).
    void Make(int32_t type, const std::vector<double>& reals) {
        Drop();
        CreateOggettoTipo(object, type);
        made = true;
        if (reals.empty()) return;
        // The list is sized in bytes at 8 per double, while numReali counts the values: two widths
        // give dimReali 16 and numReali 2.
        Reallocate(object.reali, static_cast<int32_t>(8 * reals.size()));
        object.dimReali = static_cast<int32_t>(8 * reals.size());
        for (size_t k = 0; k < reals.size(); ++k)
            object.reali[k] = reals[k];
        object.numReali = static_cast<int32_t>(reals.size());
    }
    int32_t Kind() const { return Field<int32_t>(grc, kGRCTipoLinea); }
    int32_t PerElement() const { return Field<int32_t>(grc, kGRCSpessoriElemento); }
    double Start() const { return Field<double>(grc, kGRCSpessoreIniziale); }
    double End() const { return Field<double>(grc, kGRCSpessoreFinale); }

    OggettoEspanso object{};
    bool made = false;
};

// One end of at least a pixel is enough for a thick line, as 0 and 4 show. When both ends are
// below a pixel the line turns thin and both widths load as 0, but the per-element flag is still 1
// because the element did give a width. Dashed stays dashed and continuous stays continuous.
TEST_F(ElementWidths, WidthsOfTheElementDecideThickOrThinAndTheKind) {
    struct Case {
        const char* name;
        int32_t styleKind;
        double start, end;
        int32_t perElement, kind;
        double loadedStart, loadedEnd;
    };
    // The NaN start is expected to load as 0, while the valid end of 2 still makes the line thick.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"thick continuous", kLineaContinuaSottile, 2, 3, 1, kLineaContinuaSpessa, 2, 3},
        {"thick dashed", kLineaTratteggiataSottile, 0, 4, 1, kLineaTratteggiataSpessa, 0, 4},
        {"below a pixel is thin", kLineaContinuaSpessa, 0.2, 0.1, 1, kLineaContinuaSottile, 0, 0},
        {"below a pixel dashed", kLineaTratteggiataSpessa, 0.5, 0, 1, kLineaTratteggiataSottile, 0, 0},
        {"no width keeps the style's", kLineaContinuaSpessa, 0, 0, 0, kLineaContinuaSpessa, -1, -1},
        {"width that is not a number", kLineaContinuaSottile, nan, 2, 1, kLineaContinuaSpessa, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(kTipoPolilinea, {c.start, c.end});
        SetField<int32_t>(grc, kGRCTipoLinea, c.styleKind);
        // No case loads -1, so finding it afterwards proves that the call left the widths alone,
        // as the case without a width expects.
        SetField<double>(grc, kGRCSpessoreIniziale, -1);
        SetField<double>(grc, kGRCSpessoreFinale, -1);
        StileLineaElemento(grc, object, 1);
        EXPECT_EQ(PerElement(), c.perElement);
        EXPECT_EQ(Kind(), c.kind);
        EXPECT_EQ(Start(), c.loadedStart);
        EXPECT_EQ(End(), c.loadedEnd);
    }
}

// Element n owns the reals at 2(n-1) and 2(n-1)+1, so the pairs here are 2,2 then 0,0 then
// 0.1,0.1. The style's kind is written only once, so the second call has to undo the thick kind
// that the first one left in the context.
TEST_F(ElementWidths, EveryElementStartsFromTheKindTheStyleGave) {
    Make(kTipoPolilinea, {2, 2, 0, 0, 0.1, 0.1});
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    StileLineaElemento(grc, object, 1);
    EXPECT_EQ(Kind(), kLineaContinuaSpessa);
    // Element 2 has no width: back to the style's thin kind, the style's width in force.
    StileLineaElemento(grc, object, 2);
    EXPECT_EQ(Kind(), kLineaContinuaSottile);
    EXPECT_EQ(PerElement(), 0);
    // The pair 0.1,0.1 is a given width below a pixel: the flag goes back to 1, but the line is
    // thin with a start of 0.
    StileLineaElemento(grc, object, 3);
    EXPECT_EQ(Kind(), kLineaContinuaSottile);
    EXPECT_EQ(PerElement(), 1);
    EXPECT_EQ(Start(), 0);
}

TEST_F(ElementWidths, WidthsAreLeftOutWhenTheViewDrawsNoneOrTheyAreMissing) {
    Make(kTipoPolilinea, {2, 3});
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    SetField<int32_t>(grc, kGRCAttributoSpessori, 0);
    StileLineaElemento(grc, object, 1);
    EXPECT_EQ(PerElement(), 0);
    EXPECT_EQ(Kind(), kLineaContinuaSottile);

    SetField<int32_t>(grc, kGRCAttributoSpessori, 1);
    // An element beyond the width list, and an object that draws no line of its own.
    SetField<int32_t>(grc, kGRCSpessoriElemento, 1);
    // Element 2 would need the reals at 2 and 3, but the list ends after index 1. The flag was
    // raised by hand, so reading 0 shows that the call cleared it.
    StileLineaElemento(grc, object, 2);
    EXPECT_EQ(PerElement(), 0);
    Make(kTipoSuperficie, {2, 3});
    SetField<int32_t>(grc, kGRCSpessoriElemento, 1);
    StileLineaElemento(grc, object, 1);
    EXPECT_EQ(PerElement(), 0);
    EXPECT_EQ(Kind(), kLineaContinuaSottile);
}

// A single curve is its own one element: its one width pair is drawn, as a polyline element's.
TEST_F(ElementWidths, ASingleCurveDrawsItsOneWidthPair) {
    for (const int32_t type : {kTipoRetta, kTipoQSpline, kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse,
                               kTipoRettangolo, kTipoCerchio, kTipoEllisse, kTipoPoligono}) {
        SCOPED_TRACE(type);
        Make(type, {2, 3});
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        StileLineaElemento(grc, object, 1);
        EXPECT_EQ(PerElement(), 1);
        EXPECT_EQ(Kind(), kLineaContinuaSpessa);
        EXPECT_EQ(Start(), 2);
        EXPECT_EQ(End(), 3);
        // It has no second element, whatever its list holds.
        Make(type, {2, 3, 4, 5});
        // The values 4 and 5 sit where a polyline's second element would have its widths, yet they
        // are not used. The call also brings back the thin kind after the thick one of element 1.
        StileLineaElemento(grc, object, 2);
        EXPECT_EQ(PerElement(), 0);
        EXPECT_EQ(Kind(), kLineaContinuaSottile);
    }
}

TEST_F(ElementWidths, ExchangeOutputKeepsWidthsBelowAPixel) {
    Make(kTipoPolilinea, {0.2, 0.1});
    SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
    // Under this purpose a width below a pixel is not dropped, so 0.2 makes the line thick and is
    // loaded unchanged.
    SetScopo(kScopoScambio);
    StileLineaElemento(grc, object, 1);
    EXPECT_EQ(Kind(), kLineaContinuaSpessa);
    EXPECT_EQ(Start(), 0.2);
    testsupport::FatalErrorRecorder recorder;
    // A purpose outside the known range is reported through the fatal path under the tag of
    // SpessoreCtrl, the width check, not of the function called here.
    SetScopo(99);
    StileLineaElemento(grc, object, 1);
    EXPECT_EQ(recorder.last(), "SpessoreCtrl");
}

} // namespace

} // namespace pen_state_element_test
