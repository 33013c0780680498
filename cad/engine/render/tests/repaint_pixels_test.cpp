// The pixels of whole repaints of a drawing of many thin objects (lines, polylines of four
// segments, circle arcs, a few of them dashed, wide or large, in several colours) compared with
// pictures kept under testdata/render/pixels: at full extent, zoomed in, interruptible and in the
// inverting mode. An interruptible repaint, which draws segment by segment, gives the same pixels
// as a plain one. The drawing is large enough for the module's object index to be used, so the
// pictures hold whatever the fast paths of the repaint do to the pixels.
//
// SUITE_UPDATE_PIXELS=1 writes the pictures anew instead of comparing (only after a change that
// is meant to alter the drawing).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/kept_picture.h"
#include "testsupport/fatal_recorder.h"

namespace repaint_pixels_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;

constexpr int32_t kW = 480, kH = 300;
constexpr int32_t kObjects = 6000;

template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

// Uniform in [lo, hi) from the generator's raw words, the same on every library.
double Uniform(std::mt19937& random, double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(random()) / 4294967296.0);
}

class RepaintPixels : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Pixels");
        ASSERT_NE(module, nullptr);
        dc = CreateRasterDC(kW, kH);
        SetDeviceGRC(module->grc, dc, 0);
        rendertest::SetWindow(module->grc, kW, kH);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(module->grc, origin, 11);
        Fill();
    }
    void TearDown() override {
        DeleteDC(dc);
        TerminateDocumento(document);
    }

    void Fill() {
        std::mt19937 random(29);
        constexpr int32_t kColours[5] = {0x000000, 0x0000C0, 0x008000, 0xC00000, 0x808080};
        uint8_t* block = nullptr;
        int32_t capacity = 0;
        for (int32_t i = 0; i < kObjects; ++i) {
            static constexpr int32_t kTypes[3] = {kTipoRetta, kTipoPolilinea, kTipoArcoCerchio};
            const int32_t type = kTypes[i % 3];
            OggettoEspanso o;
            CreateOggettoTipo(o, type);
            o.codice = i + 1;
            // Some objects start a little outside the window, so that clipping is drawn too.
            PutAt(o.fissa, kOffOrigine, Vettore3{Uniform(random, -10, kW + 10), Uniform(random, -10, kH + 10), 0});
            PutAt(o.fissa, kOffMatrice, MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}});
            if (type == kTipoRetta) {
                const double reach = i % 97 == 0 ? 200 : 16;
                PutAt(o.fissa, kDimRiferimento,
                      Vettore3{Uniform(random, -reach, reach), Uniform(random, -reach, reach), 0});
            } else if (type == kTipoArcoCerchio) {
                const double radius = i % 89 == 2 ? Uniform(random, 40, 150) : Uniform(random, 0.2, 12);
                const double geometry[3] = {radius, Uniform(random, 0, 6.283185307179586),
                                            Uniform(random, -6.283185307179586, 6.283185307179586)};
                PutAt(o.fissa, kDimRiferimento, geometry);
            } else {
                constexpr int32_t kElements = 4;
                TestaElementoPL heads[kElements];
                double bodies[3 * kElements];
                for (int32_t k = 0; k < kElements; ++k) {
                    heads[k] = {kElementoSegmento, 24};
                    bodies[3 * k] = Uniform(random, -8, 8), bodies[3 * k + 1] = Uniform(random, -8, 8);
                    bodies[3 * k + 2] = 0;
                }
                const int32_t size = static_cast<int32_t>(sizeof heads + sizeof bodies);
                Reallocate(o.variabile, size);
                o.dimVariabile = size;
                std::memcpy(o.variabile, heads, sizeof heads);
                std::memcpy(o.variabile + sizeof heads, bodies, sizeof bodies);
                PutAt(o.fissa, kOffPolilineaNumElementi, kElements);
                PutAt(o.fissa, kOffPolilineaDimVariabile, size);
                if (i % 7 == 1) o.fissa[kOffPolilineaChiusa] = 1;
            }
            RecordStileLinea style;
            InitStileLinea(style);
            style.TY = i % 41 == 5 ? 2 : 1;
            style.sp = i % 53 == 7 ? 3 * kPixel : 0;
            const int32_t colour = kColours[(i / 5) % 5];
            const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
            PutAt(o.fissa, layout->slot[kIndiceColore], RecordStileColore{colour, colour});
            PutAt(o.fissa, layout->slot[kIndiceLinea], style);
            DescrittoreOggetto d{};
            ComprimiOggettoBuffer(o, d, block, capacity);
            BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, block);
            TerminateOggetto(o);
        }
        if (block) Deallocate(block);
    }

    // One repaint on a white buffer, the loop drawing the repaint's list of positions.
    void Repaint(int32_t kind, int32_t interrupt) {
        PatBlt(dc, 0, 0, kW, kH, WHITENESS);
        const RecordRidisegno request = {kind, interrupt, 0, 0, 0, 0, 0, 0};
        OnDrawMD(document, *module, request);
        std::vector<int32_t> list;
        if (OggettiDaDisegnareCDM(*module, list)) {
            for (const int32_t p : list)
                DisegnaOggettoCDM(document, *module, p);
        } else {
            for (int32_t p = 1; p <= module->oggetti.count; ++p)
                DisegnaOggettoCDM(document, *module, p);
        }
        OnDrawMDEnd(document, *module, request);
    }

    void ExpectPicture(const std::string& name) {
        EXPECT_EQ(testsupport::CompareWithKeptPicture(dc, "render/pixels/" + name + ".png"), "");
    }

    RecordDocumento document{};
    RecordModulo* module = nullptr;
    HDC dc = 0;
};

TEST_F(RepaintPixels, RepaintsOfAManyObjectDrawingKeepTheirPixels) {
    testsupport::FatalErrorRecorder fatal;
    Repaint(0, 0); // works out the boxes; the next repaint draws through the object index
    Repaint(0, 0);
    ExpectPicture("mixed_full");
    Repaint(0, 1); // segment by segment, the same pixels
    ExpectPicture("mixed_full");
    Repaint(2, 0);
    ExpectPicture("mixed_full_inverted");
    const double zoom[3] = {kW * 0.45, kH * 0.45, 10 * kPixel};
    SetVistaGRC(module->grc, zoom, 11);
    Repaint(0, 0);
    ExpectPicture("mixed_zoomed");
    Repaint(0, 1);
    ExpectPicture("mixed_zoomed");
    EXPECT_TRUE(fatal.names().empty());
}

} // namespace

} // namespace repaint_pixels_test
