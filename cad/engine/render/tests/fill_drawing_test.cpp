/*
 * Draws or hit-tests fill objects on a raster and checks the pixels, the clip and the hit fields
 * that result. The fixture binds the raster to the drawing module's GRC, with a view in which one
 * world unit is one pixel. A test builds a Riempimento, mostly from rectangles, sets a purpose
 * with Pick or keeps the display purpose, and runs it through Fill. Drawing is judged by pixel
 * colour, hit tests by the colpito and stop fields. Process modules are drawn by a static callback
 * that records its calls, so those tests count draws and probe the clip instead of looking for
 * ink.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/geometry/element_list_geometry.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/render/data_report.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/fill_drawing.h"
#include "cad/engine/render/hatch_patterns.h"
#include "cad/engine/render/pen_state.h"
#include "cad/engine/render/tests/render_fixture.h"
#include "testsupport/fatal_recorder.h"

namespace fill_drawing_test {

namespace {

using rendertest::Field;
using rendertest::kPixel;
using rendertest::kSide;
using rendertest::MakeBox;
using rendertest::SetField;
using rendertest::Stored;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

constexpr int32_t kOffBordi = 113; // boundary byte
constexpr uint8_t kUnaRegione = 4; // all boundaries form one region
constexpr int32_t kOffScala = 96;  // fill scale
constexpr int32_t kOffModoFill = 112;

// As many bytes are written as T has, so a scale has to be passed as 1.0; a plain 1 would
// overwrite only four bytes of the double.
template <typename T> void PutAt(uint8_t* fissa, int32_t at, const T& v) {
    std::memcpy(fissa + at, &v, sizeof v);
}

MatriceRotazione Identity() {
    return MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

// An owned working object of a type placed at origin.
struct Oggetto {
    // The identity matrix leaves the local axes parallel to the world's, so sizes and offsets can
    // be read as world distances from origin.
    explicit Oggetto(int32_t tipo, const Vettore3& origin = {0, 0, 0}) {
        CreateOggettoTipo(o, tipo);
        PutAt(o.fissa, kOffOrigine, origin);
        PutAt(o.fissa, kOffMatrice, Identity());
    }
    ~Oggetto() { TerminateOggetto(o); }
    // The destructor frees what the working object holds, so a copy would free it a second time.
    Oggetto(const Oggetto&) = delete;
    Oggetto& operator=(const Oggetto&) = delete;
    OggettoEspanso o{};
};

// A w x h rectangle with its lower-left corner at (x, y).
struct Rettangolo : Oggetto {
    Rettangolo(double x, double y, double w, double h) : Oggetto(kTipoRettangolo, {x, y, 0}) {
        PutAt(o.fissa, 96, w);
        PutAt(o.fissa, 104, h);
    }
};

struct Quadro {
    double x, y, w, h;
};

// World (x, y) lands on pixel (x, 199 - y).
int32_t Row(double y) {
    // The fraction is cut before the flip: y = 10 and y = 10.9 both give row 189.
    return kSide - 1 - static_cast<int32_t>(y);
}

// Every test starts from the display purpose, object mode, a thin continuous line and red for both
// pen and border, and changes only what it is about. The block and process modules serve fills
// whose content is a module.
class FillDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, drawing, kModuloDisegno, u"Disegno");
        ASSERT_NE(drawing, nullptr);
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        ASSERT_NE(block, nullptr);
        InsertNewModulo(document, process, kModuloProcesso, u"Processo");
        ASSERT_NE(process, nullptr);
        dc = CreateRasterDC(kSide, kSide);
        ASSERT_NE(dc, 0u);
        grc = drawing->grc;
        SetDeviceGRC(grc, dc, 0);
        rendertest::SetWindow(grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(grc, origin, 11);
        SetModeDraw(grc, kModoOggetti);
        SetField<int32_t>(grc, kGRCScopo, kScopoVisualizza);
        SetField<int32_t>(grc, kGRCTipoLinea, kLineaContinuaSottile);
        Colours(kRed, kRed);
        // The g_ members are static and outlive a test, so calls left by the one before must go
        // and the handles must be the new ones.
        g_calls.clear();
        g_dc = dc;
        g_grc = grc;
    }
    void TearDown() override {
        // The drawing services are set outside the fixture object: without this reset Probe would
        // stay installed after the test, with g_dc naming a device that is deleted on the next
        // line.
        SetServiziDisegno(ServiziDisegno{});
        DeleteDC(dc);
        TerminateDocumento(document);
    }
    void Colours(COLORREF penna, COLORREF bordo) {
        SetField<int32_t>(grc, kGRCColorePenna, static_cast<int32_t>(penna));
        SetField<int32_t>(grc, kGRCColoreBordo, static_cast<int32_t>(bordo));
    }
    // Tests that draw several cases on one raster call this first in each pass. A test that checks
    // for no ink without calling it counts on a new raster being white.
    void Clear() { PatBlt(dc, 0, 0, kSide, kSide, WHITENESS); }
    COLORREF At(double x, double y) const { return GetPixel(dc, static_cast<int32_t>(x), Row(y)); }
    // Pixels that are not white in the world box x0..x1, y0..y1.
    int32_t InkedIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (GetPixel(dc, x, Row(y)) != kWhite) ++count;
        return count;
    }
    int32_t Inked() const { return InkedIn(0, 0, kSide - 1, kSide - 1); }
    // Draws (or tests) the fill and checks that the pen state's fill mode is 0 afterwards, as
    // every call must leave it.
    void Fill(OggettoEspanso& fill) {
        // Starts at 1 so that the 0 checked below must have been written by the call itself.
        SetField<int32_t>(grc, kGRCModoRiempimento, 1);
        ObjectFillToRP(document, *drawing, fill);
        EXPECT_EQ(Field<int32_t>(grc, kGRCModoRiempimento), 0);
    }
    // Prepares a hit test. colpito and stop are the values the fields hold before the fill is
    // tested, so a test can tell an untouched field from a written one. The purpose stays in force
    // until it is set again, which matters when a test draws after picking.
    void Pick(int32_t scopo, const BoxQuattroAngoli& box, int32_t colpito = 0, int32_t stop = 0) {
        SetField<int32_t>(grc, kGRCScopo, scopo);
        std::memcpy(grc + kGRCBoxSelezione, &box, sizeof box);
        SetField<int32_t>(grc, kGRCColpito, colpito);
        SetField<int32_t>(grc, kGRCStop, stop);
    }
    int32_t Colpito() const { return Field<int32_t>(grc, kGRCColpito); }
    int32_t Stop() const { return Field<int32_t>(grc, kGRCStop); }

    // Packs an object into a module's object table and returns its code.
    static int32_t Store(RecordModulo& module, OggettoEspanso& o) {
        o.codice = module.oggetti.count + 1;
        DescrittoreOggetto d{};
        uint8_t* data = nullptr;
        Allocate(data, 64);
        ComprimiOggetto(o, d, data);
        BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, data);
        // The table keeps its own data, so this block is released here; the working object stays
        // the caller's.
        Deallocate(data);
        return o.codice;
    }
    // A thin continuous line of the module in the given colour.
    static void AddLine(RecordModulo& module, const Vettore3& a, const Vettore3& b, COLORREF colour) {
        Oggetto line(kTipoRetta, a);
        // The end point is stored relative to the start, since the object's origin is a: for a
        // line from (-1000, 0, 0) to (1000, 0, 0) it is (2000, 0, 0).
        PutAt(line.o.fissa, kDimRiferimento, Vettore3{b.x - a.x, b.y - a.y, 0});
        const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRetta);
        PutAt(line.o.fissa, layout->slot[kIndiceColore],
              RecordStileColore{static_cast<int32_t>(colour), static_cast<int32_t>(colour)});
        RecordStileLinea style;
        InitStileLinea(style);
        PutAt(line.o.fissa, layout->slot[kIndiceLinea], style);
        Store(module, line.o);
    }

    // Each call of a process module's drawing: how many, and whether given world points were
    // visible through the clip at that moment.
    struct Call {
        std::vector<bool> visible;
        int32_t livello = 0;
        int32_t specchio = 0;
    };
    // Probe is a static function and receives no fixture, so its input and its results live in
    // static members.
    static inline std::vector<Call> g_calls;
    static inline std::vector<Vettore3> g_probes;
    static inline HDC g_dc = 0;
    static inline const uint8_t* g_grc = nullptr;
    // Records and paints nothing, so a process fill leaves the raster white. The clip and the
    // instance fields are read here because they hold only during the call; after the fill they
    // are undone.
    static void Probe(RecordDocumento&, RecordModulo&, RecordModulo&) {
        Call call;
        for (const Vettore3& p : g_probes)
            call.visible.push_back(PtVisible(g_dc, static_cast<int32_t>(p.x), Row(p.y)) != 0);
        call.livello = Field<int32_t>(g_grc, kGRCLivelloIstanza);
        call.specchio = Field<int32_t>(g_grc, kGRCSpecchioIstanza);
        g_calls.push_back(call);
    }
    void CountProcessDraws(std::vector<Vettore3> probes) {
        g_probes = std::move(probes);
        ServiziDisegno services;
        services.drawProcesso = Probe;
        SetServiziDisegno(services);
    }

    RecordDocumento document{};
    RecordModulo* drawing = nullptr;
    RecordModulo* block = nullptr;
    RecordModulo* process = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
};

// A fill of a type with stored rectangle boundaries.
struct Riempimento : Oggetto {
    Riempimento(RecordModulo& module, int32_t tipo, std::initializer_list<Quadro> bordi, bool unaRegione)
        : Oggetto(kTipoRiempimento) {
        o.fissa[kOffRiempimentoModo] = static_cast<uint8_t>(tipo);
        PutAt(o.fissa, kOffScala, 1.0);
        if (unaRegione) o.fissa[kOffBordi] |= kUnaRegione;
        for (const Quadro& q : bordi) {
            Rettangolo r(q.x, q.y, q.w, q.h);
            // r is freed at the end of this pass, while the boundary stays in the fill.
            FillAddObject(module, o, r.o);
        }
    }
    // One family of thin continuous lines parallel to x, 10 apart, through the fill origin.
    void Righe() {
        RecordStileTratteggio style;
        InitStileTratteggio(style);
        style.dm = 1;
        style.maschera = 1;
        FamigliaTratteggio& family = style.LF[0];
        family.TY = 1;
        family.NI = 1;
        family.NL = 1;
        family.fs = 0;
        family.fc = 1;
        family.px = 0;
        // This step is the spacing: with the fill origin at (0, 0) the lines lie at y = 0, 10, 20
        // and so on, so a probe at y = 30 meets a line and one at y = 35 does not.
        family.py = 10;
        family.xy = 0;
        PutAt(o.fissa, LayoutTipoOggetto(kTipoRiempimento)->slot[kIndiceRiempimento], style);
    }
    // The module is named by its type and, four bytes further on, its code; the fill is given no
    // pointer to it.
    void Modulo(const RecordModulo& shown) {
        PutAt(o.fissa, kOffRiempimentoModulo, shown.tipo);
        PutAt(o.fissa, kOffRiempimentoModulo + 4, shown.codice);
    }
};

// Outer square 20..180 and inner square 60..140.
constexpr Quadro kEsterno{20, 20, 160, 160};
// Between the two squares lies the ring the probes use: (40, 40) is in the outer square only,
// (100, 100) is in both.
constexpr Quadro kInterno{60, 60, 80, 80};

// The two nested cases have the same squares and differ only in the region bit, which turns (100,
// 100) from filled to empty.
TEST_F(FillDrawing, SolidFillCoversItsBoundariesByForm) {
    struct Probe {
        double x, y;
        bool inked;
    };
    struct Case {
        const char* name;
        std::initializer_list<Quadro> bordi;
        bool unaRegione;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"one boundary", {{20, 20, 60, 60}}, false, {{50, 50, true}, {100, 100, false}, {10, 10, false}}},
        {"two apart, separate",
         {{10, 10, 40, 40}, {120, 120, 40, 40}},
         false,
         {{30, 30, true}, {140, 140, true}, {80, 80, false}}},
        {"two apart, one region",
         {{10, 10, 40, 40}, {120, 120, 40, 40}},
         true,
         {{30, 30, true}, {140, 140, true}, {80, 80, false}}},
        // Separate regions each fill their own area: the inner one covers the outer's middle.
        {"nested, separate",
         {kEsterno, kInterno},
         false,
         {{40, 40, true}, {100, 100, true}, {10, 10, false}}},
        // One region: the inner boundary is a hole by the even-odd rule.
        {"nested, one region",
         {kEsterno, kInterno},
         true,
         {{40, 40, true}, {100, 100, false}, {10, 10, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Riempimento fill(*drawing, kFillSolido, c.bordi, c.unaRegione);
        Fill(fill.o);
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(p.x, p.y) == kRed, p.inked) << p.x << ", " << p.y;
    }
}

TEST_F(FillDrawing, TiedBoundariesAreTheModuleObjectsTheTiesName) {
    Rettangolo outer(kEsterno.x, kEsterno.y, kEsterno.w, kEsterno.h);
    Rettangolo inner(kInterno.x, kInterno.y, kInterno.w, kInterno.h);
    // The squares are stored but not drawn, so red pixels can come only from the fill.
    const int32_t codes[2] = {Store(*drawing, outer.o), Store(*drawing, inner.o)};
    Riempimento fill(*drawing, kFillSolido, {}, true);
    fill.o.fissa[kOffRiempimentoBordo] |= kRiempimentoBordoDaLegami;
    for (int32_t k = 0; k < 2; ++k) {
        // The third value is the code returned by Store, which links the fill to that object.
        const int32_t tie[6] = {2, 0, codes[k], 0, 0, 0};
        std::memcpy(fill.o.legami + k * kDimLegame, tie, sizeof tie);
    }
    // The tie records were written straight into the buffer, so the count has to be set by hand.
    fill.o.numLegami = 2;
    Fill(fill.o);
    EXPECT_EQ(At(40, 40), kRed);
    EXPECT_EQ(At(100, 100), kWhite);
    EXPECT_EQ(At(10, 10), kWhite);
}

TEST_F(FillDrawing, BoundaryOfTwoPointsIsSkippedByEveryRoute) {
    // A polyline of one segment has 2 region points: it bounds nothing.
    auto make = [&](int32_t tipo, bool unaRegione) {
        // Held by pointer because the type can be neither copied nor moved out of the lambda.
        auto fill =
            std::make_unique<Riempimento>(*drawing, tipo, std::initializer_list<Quadro>{}, unaRegione);
        Oggetto segment(kTipoPolilinea, {10, 10, 0});
        TestaElementoPL head{kElementoSegmento, 0};
        Vettore3 body{150, 150, 0};
        int32_t pos = 0;
        AccessElemPL(segment.o, pos, &head, &body, kAccessoAggiungi);
        FillAddObject(*drawing, fill->o, segment.o);
        // Set for every type, so that a module fill that failed to skip the boundary would be seen
        // in g_calls.
        fill->Modulo(*process);
        return fill;
    };
    CountProcessDraws({});
    for (const bool unaRegione : {false, true}) {
        SCOPED_TRACE(unaRegione ? "one region" : "separate");
        for (const int32_t tipo : {kFillSolido, kFillModulo, kFillSfumatura}) {
            SCOPED_TRACE(tipo);
            auto fill = make(tipo, unaRegione);
            // The touch test at the end of the pass before left its own purpose in the GRC.
            SetField<int32_t>(grc, kGRCScopo, kScopoVisualizza);
            Fill(fill->o);
            EXPECT_EQ(Inked(), 0);
            EXPECT_TRUE(g_calls.empty());

            // Inside test: nothing to test, colpito and stop stay as they were.
            Pick(kScopoInterno, MakeBox(0, 0, 199, 199), 5, 0);
            Fill(fill->o);
            // 5 differs from the 0 and 1 that the other hit tests leave, so it shows that the
            // field was not written.
            EXPECT_EQ(Colpito(), 5);
            EXPECT_EQ(Stop(), 0);
            // Touch test: no corner lies inside the fill.
            Pick(kScopoTocca, MakeBox(50, 50, 60, 60), 0, 0);
            Fill(fill->o);
            EXPECT_EQ(Colpito(), 0);
            EXPECT_EQ(Stop(), 1);
        }
    }
}

TEST_F(FillDrawing, ModuleFillDrawsTheModuleOncePerBoundaryUnderItsRegion) {
    // Probes: inside the outer ring, inside the hole, outside, and inside a second square.
    CountProcessDraws({{40, 40, 0}, {100, 100, 0}, {10, 10, 0}, {190, 190, 0}});
    {
        SCOPED_TRACE("separate");
        Riempimento fill(*drawing, kFillModulo, {{30, 30, 20, 20}, {185, 185, 10, 10}}, false);
        fill.Modulo(*process);
        Fill(fill.o);
        ASSERT_EQ(g_calls.size(), 2u);
        // Only the probe inside the boundary being drawn is visible: (40, 40) in 30..50 first,
        // then (190, 190) in 185..195.
        EXPECT_EQ(g_calls[0].visible, (std::vector<bool>{true, false, false, false}));
        EXPECT_EQ(g_calls[1].visible, (std::vector<bool>{false, false, false, true}));
    }
    g_calls.clear();
    {
        SCOPED_TRACE("one region of three boundaries");
        Riempimento fill(*drawing, kFillModulo, {kEsterno, kInterno, {185, 185, 10, 10}}, true);
        fill.Modulo(*process);
        Fill(fill.o);
        // The module is still drawn once per boundary, but each time under the clip of the whole
        // region: the hole at (100, 100) hides it and the third square shows it at (190, 190).
        ASSERT_EQ(g_calls.size(), 3u);
        for (const Call& call : g_calls)
            EXPECT_EQ(call.visible, (std::vector<bool>{true, false, false, true}));
    }
    // The clip is gone after the fill.
    EXPECT_NE(PtVisible(dc, 10, Row(10)), 0);
    EXPECT_NE(PtVisible(dc, 100, Row(100)), 0);
}

TEST_F(FillDrawing, ModuleFillPlacesTheModuleByTheFillFrameAndScale) {
    // The block holds a blue line 30 long; the fill puts it at (20, 100) scaled by 2.
    AddLine(*block, {0, 0, 0}, {30, 0, 0}, kBlue);
    // The boundary is in world coordinates and is not moved by the frame set below, so y 90 to 110
    // keeps the line at y = 100 inside.
    Riempimento fill(*drawing, kFillModulo, {{0, 90, 200, 20}}, false);
    fill.Modulo(*block);
    PutAt(fill.o.fissa, kOffOrigine, Vettore3{20, 100, 0});
    PutAt(fill.o.fissa, kOffScala, 2.0);
    Fill(fill.o);
    // The line runs from 20 to 20 + 2 x 30 = 80, so x = 75 is reached only with the scale applied;
    // without it the line would end at 50.
    EXPECT_EQ(At(30, 100), kBlue);
    EXPECT_EQ(At(75, 100), kBlue);
    EXPECT_EQ(At(90, 100), kWhite);
    EXPECT_EQ(At(10, 100), kWhite);
}

TEST_F(FillDrawing, ModuleFillPassesItsMirrorBitAndUnwindsTheInstanceFrame) {
    CountProcessDraws({});
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
        g_calls.clear();
        Riempimento fill(*drawing, kFillModulo, {{20, 20, 60, 60}}, false);
        fill.Modulo(*process);
        if (mirrored) fill.o.fissa[kOffModoFill] |= kModoSpecchiato;
        Fill(fill.o);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0].livello, 1);
        EXPECT_EQ(g_calls[0].specchio & kModoSpecchiato, mirrored ? kModoSpecchiato : 0);
        // Level and mirror must return to 0, or whatever is drawn next would be placed as part of
        // the instance.
        EXPECT_EQ(Field<int32_t>(grc, kGRCLivelloIstanza), 0);
        EXPECT_EQ(Field<int32_t>(grc, kGRCSpecchioIstanza), 0);
    }
}

TEST_F(FillDrawing, ModuleFillContentFollowsTheFillsLayerNotLayerZero) {
    // Layer 0 is hidden; the fill lies on layer 3, which is shown, so its copy of the module is
    // drawn as an instance placed on layer 3 would be.
    drawing->layer[IndiceLayer(0)].flags |= 1;
    AddLine(*block, {-1000, 0, 0}, {1000, 0, 0}, kBlue);
    Riempimento fill(*drawing, kFillModulo, {{20, 90, 60, 20}}, false);
    fill.Modulo(*block);
    // Only the fill is given the shown layer; AddLine sets none, so blue at (50, 100) means that
    // the content was judged by the fill's layer.
    fill.o.layer = 3;
    PutAt(fill.o.fissa, kOffOrigine, Vettore3{0, 100, 0});
    Fill(fill.o);
    EXPECT_EQ(At(50, 100), kBlue);
}

TEST_F(FillDrawing, ModuleFillStaysInsideAClipAlreadyInForce) {
    // A module fill drawn inside another one (or under a caller's clip) must not spill out of the
    // clip in force when it moves from one boundary to the next.
    AddLine(*block, {-1000, 0, 0}, {1000, 0, 0}, kBlue);
    Riempimento fill(*drawing, kFillModulo, {{10, 90, 40, 20}, {110, 90, 80, 20}}, false);
    fill.Modulo(*block);
    PutAt(fill.o.fissa, kOffOrigine, Vettore3{0, 100, 0});
    // Cuts the second boundary, x 110 to 190, at x = 150, so that one part of it must show and the
    // other must not.
    const HRGN outer = CreateRectRgn(0, 0, 150, kSide);
    SelectClipRgn(dc, outer);
    Fill(fill.o);
    // The caller's clip is its own again.
    EXPECT_EQ(PtVisible(dc, 170, Row(100)), 0);
    // x = 80 lies in neither boundary, so it is visible only if the fill's own clips are gone.
    EXPECT_NE(PtVisible(dc, 80, Row(100)), 0);
    SelectClipRgn(dc, 0);
    EXPECT_EQ(At(30, 100), kBlue);
    EXPECT_EQ(At(130, 100), kBlue);
    EXPECT_EQ(At(80, 100), kWhite);
    EXPECT_EQ(At(170, 100), kWhite);
    DeleteObject(outer);
}

// The single boundary spans x 20..80 and y 25..75, with lines at y 30 to 70 inside it. Its white
// probes each have a different reason: (50, 35) lies between two lines, (10, 30) and (90, 30) are
// beside the boundary, and (50, 20) is on a line's path but below it.
TEST_F(FillDrawing, HatchLinesAreCutByTheBoundaryRegions) {
    struct Probe {
        double x, y;
        bool inked;
    };
    struct Case {
        const char* name;
        std::initializer_list<Quadro> bordi;
        bool unaRegione;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"one boundary",
         {{20, 25, 60, 50}},
         false,
         {{50, 30, true},
          {50, 70, true},
          {50, 35, false},
          {10, 30, false},
          {90, 30, false},
          {50, 20, false}}},
        {"two boundaries, separate",
         {{20, 25, 60, 50}, {120, 25, 60, 50}},
         false,
         {{50, 30, true}, {150, 30, true}, {100, 30, false}}},
        {"nested, one region",
         {kEsterno, kInterno},
         true,
         {{40, 30, true}, {100, 30, true}, {100, 100, false}, {100, 150, true}, {10, 30, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Riempimento fill(*drawing, kFillTratteggio, c.bordi, c.unaRegione);
        fill.Righe();
        Fill(fill.o);
        for (const Probe& p : c.probes)
            EXPECT_EQ(At(p.x, p.y) == kRed, p.inked) << p.x << ", " << p.y;
        // No clip is left behind.
        EXPECT_NE(PtVisible(dc, 10, Row(10)), 0);
    }
}

// Two steps decide the result: first the box is tested against the area, then against the lines. A
// miss at the first step ends with stop 1, as in the hole; a miss at the second leaves stop 0, as
// with y 32..38 between the lines at 30 and 40; a hit on the line at y = 30 sets both fields.
TEST_F(FillDrawing, HatchTouchIsDecidedByTheLinesOnceTheAreaIsTouched) {
    struct Case {
        const char* name;
        BoxQuattroAngoli box;
        int32_t colpito, stop;
    };
    const Case cases[] = {
        {"box across a line", MakeBox(45, 28, 55, 32), 1, 1},
        {"box between two lines", MakeBox(45, 32, 55, 38), 0, 0},
        {"box in the hole, on a line's path", MakeBox(95, 98, 105, 102), 0, 1},
    };
    for (const bool unaRegione : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Riempimento fill(*drawing, kFillTratteggio, {kEsterno, kInterno}, true);
            fill.Righe();
            // Clears the region bit only, leaving the other bits of the byte and the boundaries as
            // built. The expected values are the same in both forms because a corner in the hole
            // lies in two boundaries and counts as outside either way.
            if (!unaRegione) fill.o.fissa[kOffBordi] &= static_cast<uint8_t>(~kUnaRegione);
            Pick(kScopoTocca, c.box);
            Fill(fill.o);
            EXPECT_EQ(Colpito(), c.colpito);
            EXPECT_EQ(Stop(), c.stop);
        }
    }
    EXPECT_EQ(Inked(), 0);
}

TEST_F(FillDrawing, ShadeCellsCoverOnlyTheBoundaryRegion) {
    // A linear shade without gradients paints every cell in the pen colour.
    Riempimento fill(*drawing, kFillSfumatura, {kEsterno, kInterno}, true);
    const DatiShadeFill shade{kShadeLineare, 0, {0, 0}, {0, 0}, {0, 0}};
    PutAt(fill.o.fissa, kOffRiempimentoSfumatura, shade);
    Fill(fill.o);
    EXPECT_EQ(At(40, 40), kRed);
    EXPECT_EQ(At(160, 100), kRed);
    // The hole spans 60..140 and the outer square ends at 180, so the white probes cover the hole
    // and the outside on two sides.
    EXPECT_EQ(At(100, 100), kWhite);
    EXPECT_EQ(At(10, 10), kWhite);
    EXPECT_EQ(At(190, 100), kWhite);
    // The pen colour has to be the same after the cells as before, or later drawing would take on
    // a cell's colour.
    EXPECT_EQ(Field<int32_t>(grc, kGRCColorePenna), static_cast<int32_t>(kRed));
}

TEST_F(FillDrawing, ColourModesDecideWhatSolidAndShadeFillsDraw) {
    SetField<int32_t>(grc, Stored(kGRCColoreFisso), static_cast<int32_t>(kGreen));
    SetField<int32_t>(grc, Stored(kGRCColoreElastico), static_cast<int32_t>(kBlue));
    CountProcessDraws({});
    struct Case {
        const char* name;
        int32_t mode;
        int32_t tipo;
        bool inside;   // the area is covered (the fixed colour fills with a pattern)
        COLORREF edge; // kWhite: nothing there
        size_t moduleDraws;
    };
    const Case cases[] = {
        {"erase: solid draws nothing", kModoCancella, kFillSolido, false, kWhite, 0},
        {"erase: shade draws nothing", kModoCancella, kFillSfumatura, false, kWhite, 0},
        {"erase: module is still drawn", kModoCancella, kFillModulo, false, kWhite, 1},
        {"fixed colour: shade drawn solid", kModoFisso, kFillSfumatura, true, kGreen, 0},
        {"rubber band: shade drawn as its outline", kModoElastico, kFillSfumatura, false, kBlue, 0},
        {"objects: solid in its own colour", kModoOggetti, kFillSolido, true, kRed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        g_calls.clear();
        SetModeDraw(grc, c.mode);
        // The other modes must bring their own colour; setting red there would hide whether they
        // do.
        if (c.mode == kModoOggetti) Colours(kRed, kRed);
        Riempimento fill(*drawing, c.tipo, {{20, 20, 60, 60}}, false);
        fill.Modulo(*process);
        Fill(fill.o);
        // Any ink counts here, because under a pattern a single pixel may stay white although the
        // area is filled.
        EXPECT_EQ(InkedIn(30, 30, 70, 70) > 0, c.inside);
        EXPECT_EQ(At(20, 50), c.edge);
        EXPECT_EQ(g_calls.size(), c.moduleDraws);
        // A shade is drawn as a solid or as an outline in two of the modes, but the type stored in
        // the fill must stay as it was.
        EXPECT_EQ(fill.o.fissa[kOffRiempimentoModo], c.tipo);
    }
}

// The boundaries span 10..60 and 120..170 in both directions. A box of 5..70 holds the first but
// not the second, so the fill fails as a whole: colpito 0 and stop 1. When both lie inside,
// colpito is 1 and stop stays 0.
TEST_F(FillDrawing, InsideTestNeedsEveryBoundaryInsideThePickBox) {
    struct Case {
        const char* name;
        BoxQuattroAngoli box;
        int32_t colpito, stop;
    };
    const Case cases[] = {
        {"both boundaries inside", MakeBox(5, 5, 195, 195), 1, 0},
        {"only the first inside", MakeBox(5, 5, 70, 70), 0, 1},
        {"only the second inside", MakeBox(100, 100, 195, 195), 0, 1},
        {"none inside", MakeBox(80, 80, 90, 90), 0, 1},
    };
    for (const bool unaRegione : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Riempimento fill(*drawing, kFillTratteggio, {{10, 10, 50, 50}, {120, 120, 50, 50}}, unaRegione);
            Pick(kScopoInterno, c.box);
            Fill(fill.o);
            EXPECT_EQ(Colpito(), c.colpito);
            EXPECT_EQ(Stop(), c.stop);
        }
    }
}

// The corners of the pick box decide, not crossing outlines. For 50..70 by 90..100 the corners at
// x = 50 lie in the ring, which is enough for a hit, though those at x = 70 lie in the hole. For
// 10..190 by 150..190 each corner is outside 20..180, so the box misses although it cuts across
// the fill.
TEST_F(FillDrawing, TouchTestCountsCornersInsideTheFillArea) {
    struct Case {
        const char* name;
        int32_t tipo;
        bool unaRegione;
        BoxQuattroAngoli box;
        bool hit;
    };
    const Case cases[] = {
        {"solid: box in the ring", kFillSolido, true, MakeBox(30, 30, 40, 40), true},
        {"solid: box in the hole", kFillSolido, true, MakeBox(90, 90, 100, 100), false},
        // Each corner lies inside two boundaries: not inside the fill in either form.
        {"solid separate: box in the inner boundary", kFillSolido, false, MakeBox(90, 90, 100, 100), false},
        {"solid separate: box in the ring", kFillSolido, false, MakeBox(30, 30, 40, 40), true},
        {"solid: box across the hole's edge", kFillSolido, true, MakeBox(50, 90, 70, 100), true},
        // No corner inside, though the box crosses the outline.
        {"solid: thin box across a corner", kFillSolido, true, MakeBox(10, 150, 190, 190), false},
        {"solid: box outside", kFillSolido, true, MakeBox(185, 185, 195, 195), false},
        {"shade: tested as solid", kFillSfumatura, true, MakeBox(30, 30, 40, 40), true},
        {"shade: box in the hole", kFillSfumatura, true, MakeBox(90, 90, 100, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Riempimento fill(*drawing, c.tipo, {kEsterno, kInterno}, c.unaRegione);
        Pick(kScopoTocca, c.box);
        Fill(fill.o);
        EXPECT_EQ(Colpito(), c.hit ? 1 : 0);
        // Stop is 1 on a hit and on a miss, so only colpito carries the answer here.
        EXPECT_EQ(Stop(), 1);
        EXPECT_EQ(Inked(), 0);
    }
}

TEST_F(FillDrawing, ModuleFillTouchIsDecidedByTheModuleContents) {
    // The block's line crosses the fill at y = 100; the fill's area alone is not enough.
    AddLine(*block, {-1000, 0, 0}, {1000, 0, 0}, kBlue);
    struct Case {
        const char* name;
        BoxQuattroAngoli box;
        int32_t colpito, stop;
    };
    // As with hatches, a box outside the area ends with stop 1, while one inside the area that
    // misses the content leaves stop 0. The first box spans y 95..105 and so meets the line at y =
    // 100.
    const Case cases[] = {
        {"box on the line", MakeBox(30, 95, 40, 105), 1, 1},
        {"box inside the fill, off the line", MakeBox(30, 40, 40, 50), 0, 0},
        {"box outside the fill", MakeBox(185, 95, 195, 105), 0, 1},
    };
    for (const bool unaRegione : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Riempimento fill(*drawing, kFillModulo, {kEsterno}, unaRegione);
            fill.Modulo(*block);
            PutAt(fill.o.fissa, kOffOrigine, Vettore3{0, 100, 0});
            Pick(kScopoTocca, c.box);
            Fill(fill.o);
            EXPECT_EQ(Colpito(), c.colpito);
            EXPECT_EQ(Stop(), c.stop);
        }
    }
    EXPECT_EQ(Inked(), 0);
}

// Fill modes and boundaries come from files: a bad one is reported once as damaged data. A
// purpose without fills is a fault of the program and stays on the fatal path.
TEST_F(FillDrawing, BadTypesPurposesAndBoundariesAreReported) {
    // Has to exist before the first Fill, since it collects the fatal reports that the checks
    // below read.
    testsupport::FatalErrorRecorder fatal;
    struct Case {
        const char* name;
        int32_t tipo;
        int32_t scopo;
        const char* report;
        bool isFatal;
    };
    const Case cases[] = {
        {"unknown type drawn", 7, kScopoVisualizza, "Fill1", false},
        {"unknown type written", 0, kScopoMetafile, "Fill1", false},
        {"unknown type touched", 9, kScopoTocca, "Fill2", false},
        {"exchange purpose", kFillSolido, kScopoScambio, "Fill3", true},
        {"explode purpose", kFillModulo, kScopoEsplodi, "Fill3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fatal.clear();
        // Fill1 is expected from two cases, so a count kept from the first would make the second
        // read 2 instead of 1.
        AzzeraDatiInutilizzabili();
        Riempimento fill(*drawing, c.tipo, {{20, 20, 60, 60}}, false);
        Pick(c.scopo, MakeBox(30, 30, 40, 40));
        Fill(fill.o);
        if (c.isFatal) {
            ASSERT_EQ(fatal.names().size(), 1u);
            EXPECT_EQ(fatal.last(), c.report);
        } else {
            EXPECT_TRUE(fatal.empty()) << fatal.last();
            EXPECT_EQ(ContaDatoInutilizzabile(c.report), 1);
        }
    }

    // A stored boundary of a type without region points; the boundary after it is still drawn.
    fatal.clear();
    AzzeraDatiInutilizzabili();
    // The last case left the explode purpose in the GRC, and the fill below has to be drawn.
    SetField<int32_t>(grc, kGRCScopo, kScopoVisualizza);
    Riempimento fill(*drawing, kFillSolido, {}, false);
    Oggetto line(kTipoRetta, {0, 0, 0});
    const int32_t header[2] = {kTipoRetta, 120};
    int32_t pos = 0;
    // Added straight to the list as an element, where the rectangle goes through FillAddObject. It
    // is added first, so the red pixel below shows that drawing went on past it.
    AccessElemFI(fill.o, pos, const_cast<int32_t*>(header), line.o.fissa, kAccessoAggiungi);
    Rettangolo r(20, 20, 60, 60);
    FillAddObject(*drawing, fill.o, r.o);
    Fill(fill.o);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_GE(ContaDatoInutilizzabile("ObjectFillToRP"), 1);
    EXPECT_EQ(At(50, 50), kRed);
}

TEST_F(FillDrawing, DamagedFillsAreRefusedWithoutReadingOutsideTheirBlocks) {
    testsupport::FatalErrorRecorder fatal;
    AzzeraDatiInutilizzabili();
    // A stored boundary count far beyond the list: the list is refused as a whole, as damaged
    // data rather than through the fatal path.
    for (const bool unaRegione : {false, true}) {
        // The fill is built whole with one boundary; only then is its stored count overwritten.
        Riempimento fill(*drawing, kFillSolido, {{20, 20, 60, 60}}, unaRegione);
        PutAt(fill.o.fissa, kOffRiempimentoNumBordi, 0x7fffffff);
        Fill(fill.o);
        EXPECT_EQ(Inked(), 0);
    }
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    // Two because the loop runs once for each region form and the counts are cleared only before
    // it.
    EXPECT_GE(ContaDatoInutilizzabile("BordoFillToRP"), 2);
    // A fill record cut short of its type's size.
    Riempimento shortFill(*drawing, kFillSolido, {{20, 20, 60, 60}}, false);
    // Only the recorded length shrinks; the block itself keeps the size it was created with.
    shortFill.o.dimFissa = 120;
    Fill(shortFill.o);
    EXPECT_EQ(Inked(), 0);
}

} // namespace

} // namespace fill_drawing_test
