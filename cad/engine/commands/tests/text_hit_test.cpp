// Texts are hit anywhere inside their border, also between their characters, and objects are
// carried into the view's user coordinate system.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/commands/snap.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/commands/text_hit.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/tests/text_objects.h"

namespace text_hit_test {

namespace {

// Label puts one text into the module and Stored expands an object back out by its position. The
// record that Stored returns owns its parts, so each test hands it to TerminateOggetto when done.
class TextHit : public jobtest::JobFixture {
  protected:
    // "A" and "B" far apart on one line: the middle of the line holds no glyph.
    void Label() {
        OggettoEspanso o{};
        texttest::MakeLabel(o, u"A            B", 1, 1.0, {0.02, 0.03, 0}, texttest::Identity(),
                            texttest::Style(0.005));
        texttest::Store(*module, o);
    }
    OggettoEspanso Stored(int32_t position) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*module, position, o);
        return o;
    }
};

TEST_F(TextHit, ASnapBetweenTheCharactersOfATextFindsIt) {
    Label();
    OggettoEspanso label = Stored(1);
    int32_t inside = -1;
    // The point is 0.01 to the right of the label's origin and 0.0025 above it, in the gap between
    // the two letters.
    PuntoInternoRTesto(*module, label, 0.03, 0.0325, inside);
    EXPECT_EQ(inside, 1);
    // 0.02 above the origin, four times the 0.005 given to the style. The variable still holds 1
    // from the call before, so the 0 also proves that the function resets it.
    PuntoInternoRTesto(*module, label, 0.045, 0.05, inside);
    EXPECT_EQ(inside, 0);
    TerminateOggetto(label);

    RisultatoSnap s{};
    s.puntoVista = {0.03, 0.0325, 0};
    // Only the text origin is asked for, so the snap must answer with (0.02, 0.03), the label's
    // origin, and not with the pointer's (0.03, 0.0325).
    int32_t mask = kSnapOrigineTesto;
    Snap(document, *module, record(), s, mask);
    EXPECT_EQ(s.stato, 1);
    EXPECT_NEAR(s.puntoMondo.x, 0.02, 1e-12);
    EXPECT_NEAR(s.puntoMondo.y, 0.03, 1e-12);
}

TEST_F(TextHit, EachLineOfAMultiLineTextHasItsOwnBorder) {
    OggettoEspanso text{};
    // A long first line above a short second one: beside the second line lies outside both.
    texttest::MakeText(text, {u"AAAAAAAAAA", u"B"}, 1, 0.0, 0.01, 1.0, texttest::Style(0.005));
    const Vettore3 origin{0.02, 0.04, 0};
    std::memcpy(text.fissa + kOffOrigine, &origin, sizeof origin);
    int32_t inside = -1;
    PuntoInternoTestoMulti(*module, text, 0.03, 0.0525, inside);
    EXPECT_EQ(inside, 1) << "inside the first line";
    PuntoInternoTestoMulti(*module, text, 0.021, 0.0425, inside);
    EXPECT_EQ(inside, 1) << "inside the second line";
    // The same height as the hit on "B", but 0.01 from the origin instead of 0.001. One border
    // around the whole text would wrongly answer 1 here.
    PuntoInternoTestoMulti(*module, text, 0.03, 0.0425, inside);
    EXPECT_EQ(inside, 0) << "beside the short second line";
    TerminateOggetto(text);
}

TEST_F(TextHit, AnObjectIsCarriedIntoTheUserCoordinateSystemOnlyWhenItIsOn) {
    OggettoEspanso o{};
    CreateOggettoTipo(o, kTipoRetta);
    const Vettore3 origin{1, 0, 0};
    const MatriceRotazione identity = texttest::Identity();
    std::memcpy(o.fissa + kOffOrigine, &origin, sizeof origin);
    std::memcpy(o.fissa + kOffMatrice, &identity, sizeof identity);
    // The instance level is still 0 at this point, so the call returns before it touches the
    // object.
    ApplicaUCSOggetto(grc, o);
    Vettore3 moved{};
    std::memcpy(&moved, o.fissa + kOffOrigine, sizeof moved);
    EXPECT_EQ(moved.x, 1.0) << "no user system: nothing changes";

    // A system at (1, 2, 0) turned a quarter turn about z.
    const MatriceRotazione quarter{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    // The matrix lists the images of the axes one after another: its first three numbers send x to
    // (0, 1, 0). The object's origin (1, 0, 0) therefore becomes (1, 2, 0) + (0, 1, 0) = (1, 3,
    // 0).
    const Vettore3 ucs{1, 2, 0};
    const int32_t level = 1;
    std::memcpy(grc + kGRCLivelloIstanza, &level, 4);
    std::memcpy(grc + kGRCOrigineIstanza, &ucs, sizeof ucs);
    std::memcpy(grc + kGRCMatriceIstanza, &quarter, sizeof quarter);
    ApplicaUCSOggetto(grc, o);
    std::memcpy(&moved, o.fissa + kOffOrigine, sizeof moved);
    EXPECT_NEAR(moved.x, 1.0, 1e-15);
    EXPECT_NEAR(moved.y, 3.0, 1e-15);
    MatriceRotazione frame{};
    std::memcpy(&frame, o.fissa + kOffMatrice, sizeof frame);
    // The object's frame was the identity, so the product is the system's matrix itself, and
    // products of 0, 1 and -1 are exact enough to compare without a tolerance.
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(frame.m[i], quarter.m[i]) << i;
    const int32_t off = 0;
    std::memcpy(grc + kGRCLivelloIstanza, &off, 4);
    TerminateOggetto(o);
}

} // namespace

} // namespace text_hit_test
