/*
 * Repaints a module whose lines take part of their geometry from elsewhere, a variable or the end
 * of another line, and reads the result from the pixels. RealVariable returns the code that
 * AddLine binds to a parameter entry, and AddLine packs the object into the module in the order of
 * the calls, so a tie can name an earlier line by its position. Draw then runs a whole repaint, in
 * which the values are resolved. The last test calls DisegnaOggetto directly and looks at the view
 * record instead of the pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"

namespace repaint_parametric_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::SetField;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The size copied is that of T, so the argument's type has to match the field: 3 would write 4
// bytes where 3.0 writes 8.
template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

// A drawing module whose stored objects may bind their fields to its variables or hang on one
// another; the module is repainted whole into a 200 x 200 buffer.
class RepaintEvaluated : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        dc = CreateRasterDC(kSide, kSide);
        SetDeviceGRC(drawing->grc, dc, 0);
        rendertest::SetWindow(drawing->grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(drawing->grc, origin, 11);
    }
    void TearDown() override {
        DeleteDC(dc);
        TerminateDocumento(document);
    }

    int32_t RealVariable(double value) {
        VoceVariabile e{};
        e.tipo = kVariabileReale;
        e.lunghezza = 8;
        const std::u16string name = u"lunghezza";
        // The length counts bytes, not characters: 9 UTF-16 units make 18. AccessEditVar is
        // expected to put the new variable's code into the entry, which is why codice is read
        // after the call.
        ElementoNomeVariabile n{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(document, *drawing, e, &value, n, name.data(), 12);
        return e.codice;
    }

    // A solid black line from (x, y) along (vx, vy); its code is its position in the module.
    // parameters: (entry position, variable code) pairs; ties: entries of the tie list.
    void AddLine(double x, double y, double vx, double vy,
                 const std::vector<std::pair<int32_t, int32_t>>& parameters = {},
                 std::vector<VoceLegame> ties = {}) {
        OggettoEspanso o;
        CreateOggettoTipo(o, kTipoRetta);
        o.codice = drawing->oggetti.count + 1;
        PutAt(o.fissa, kOffOrigine, Vettore3{x, y, 0});
        PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
        PutAt(o.fissa, kDimRiferimento, Vettore3{vx, vy, 0});
        const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRetta);
        PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
        RecordStileLinea style;
        InitStileLinea(style);
        style.TY = 1;
        style.sp = 0;
        PutAt(o.fissa, layout->slot[kIndiceLinea], style);
        if (!parameters.empty()) {
            int32_t count = 0;
            for (const auto& p : parameters)
                count = std::max(count, p.first);
            // The list must reach the highest bound entry, since entries are addressed by
            // position. Entry 7 alone gives a count of 7 and its code goes to index 3 * (7 - 1) =
            // 18; the memset leaves entries 1 to 6 at zero.
            const int32_t size = std::max(64, count * kDimParametro);
            Reallocate(o.parametri, size);
            std::memset(o.parametri, 0, static_cast<size_t>(size));
            o.dimParametri = size;
            o.numParametri = count;
            for (const auto& p : parameters)
                o.parametri[3 * (p.first - 1)] = p.second;
        }
        for (VoceLegame& e : ties)
            AccessTie(o, 0, e, 12);
        DescrittoreOggetto d{};
        uint8_t* block = nullptr;
        Allocate(block, 64);
        ComprimiOggetto(o, d, block);
        BoxElementIns(drawing->oggetti, drawing->oggetti.count + 1, &d, block);
        Deallocate(block);
        TerminateOggetto(o);
    }

    // Positions count from 1. A stop flag ends the loop early, but OnDrawMDEnd still runs, so the
    // pass opened by OnDrawMD is closed on both paths.
    void Draw() {
        const RecordRidisegno request = {0, 0, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *drawing, request);
        for (int32_t p = 1; p <= drawing->oggetti.count; ++p) {
            DisegnaOggettoCDM(document, *drawing, p);
            if (Field<int32_t>(drawing->grc, kGRCStop) == 1) break;
        }
        OnDrawMDEnd(document, *drawing, request);
    }
    // World (x, y) on the buffer.
    COLORREF At(int32_t x, int32_t y) const { return GetPixel(dc, x, kSide - 1 - y); }

    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    HDC dc = 0;
};

TEST_F(RepaintEvaluated, LineWhoseEndIsBoundToAVariableDrawsAtItsCurrentValue) {
    // Stored 30 long; the variable makes it 150.
    const int32_t length = RealVariable(150);
    // Entry 7 overrides the x part of the end vector: 10 + 150 = 160 is the drawn end, where the
    // stored 30 would stop at 40. The pixels at 120 and 159 therefore tell the two apart.
    AddLine(10, 50, 30, 0, {{7, length}});
    Draw();
    EXPECT_EQ(At(20, 50), kBlack);
    EXPECT_EQ(At(120, 50), kBlack);
    EXPECT_EQ(At(159, 50), kBlack);
    EXPECT_EQ(At(170, 50), kWhite);
    // Drawing never writes the value back into the stored object.
    OggettoEspanso stored;
    CreateOggetto(stored);
    EspandiOggettoModulo(*drawing, BoxElementFind(drawing->oggetti, 1), stored);
    double vx = 0;
    std::memcpy(&vx, stored.fissa + kDimRiferimento, 8);
    EXPECT_EQ(vx, 30);
    TerminateOggetto(stored);
}

TEST_F(RepaintEvaluated, HangingLineDrawsWhereItsHostEndsAfterTheHostsParameters) {
    const int32_t length = RealVariable(100);
    AddLine(10, 50, 30, 0, {{7, length}});
    // Stored at the world origin, hanging by its origin on the end of line 1: (110, 50) upwards.
    AddLine(0, 0, 0, 60, {}, {{kLegameAppeso, 0, 1, 2, 0, 0}});
    // The host ends at 10 + 100 = 110, so the hanging line covers (110, 50) to (110, 110). White
    // at (40, 80) rules out the host's stored end, 10 + 30, and white at (0, 30) rules out the
    // line's own stored origin.
    Draw();
    EXPECT_EQ(At(110, 80), kBlack);
    EXPECT_EQ(At(110, 105), kBlack);
    EXPECT_EQ(At(40, 80), kWhite);
    EXPECT_EQ(At(0, 30), kWhite);
}

TEST_F(RepaintEvaluated, DrawingAPolylinePreparesTheWidthsOfItsFirstElement) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoPolilinea);
    PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoPolilinea);
    PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{0, 0});
    RecordStileLinea style;
    InitStileLinea(style);
    style.TY = 1;
    style.sp = 0;
    PutAt(o.fissa, layout->slot[kIndiceLinea], style);
    // dimReali is in bytes and numReali in values: two doubles take 16. The second value, 3, has
    // to turn up in kGRCSpessoreFinale.
    Reallocate(o.reali, 16);
    o.dimReali = 16;
    o.reali[0] = 2;
    o.reali[1] = 3;
    o.numReali = 2;
    uint8_t* grc = drawing->grc;
    SetField<int32_t>(grc, kGRCAttributoSpessori, 1);
    DisegnaOggetto(document, *drawing, o);
    EXPECT_EQ(Field<int32_t>(grc, kGRCSpessoriElemento), 1);
    EXPECT_EQ(Field<int32_t>(grc, kGRCTipoLineaSalvato), kLineaContinuaSottile);
    EXPECT_EQ(Field<double>(grc, kGRCSpessoreFinale), 3);
    TerminateOggetto(o);
}

} // namespace

} // namespace repaint_parametric_test
