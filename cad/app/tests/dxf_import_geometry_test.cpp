// File > Importa > DXF on drawings written by another program (testdata/dxf/geometry, made with
// python3-ezdxf by make_fixtures.py there): the imported drawing must have the extents that
// ezdxf finds for the file's model space, and one object per entity of each kind in the drawing
// module and in every block module. The expected values come from ezdxf when the test runs
// (measure.py); a missing ezdxf is a failure.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/main_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/commands/zoom_job.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/text_extents.h"
#include "cad/shell/file_dialog.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace dxf_import_geometry_test {

namespace {



// A paragraph text or an attribute of the model space as ezdxf reads it.
struct ExpectedText {
    std::string kind; // MTEXT (a paragraph text, or an attribute whose text is one) or ATTRIB
    double x = 0, y = 0, angle = 0;
    int attachment = 0, flags = 0;
    std::string text; // lines joined by '|'
};

// What ezdxf reads from a file: the model space's extents, per layout ("*" the model space,
// else the block's name) the number of entities of each kind, and the texts of the model space.
struct Expected {
    bool read = false;
    std::string output;
    double extents[4] = {};
    std::map<std::string, std::map<std::string, int>> counts;
    std::vector<ExpectedText> texts;
};

Expected Measure(const std::string& path) {
    Expected e;
    const std::string command =
        "/usr/bin/python3 '" + testsupport::TestDataPath("dxf/geometry/measure.py") + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return e;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        e.output.append(buffer, got);
    const bool ok = pclose(pipe) == 0;
    std::istringstream lines(e.output);
    std::string word;
    while (lines >> word) {
        if (word == "EXTENTS") {
            for (double& v : e.extents)
                lines >> v;
            e.read = ok;
        } else if (word == "TEXT") {
            ExpectedText t;
            lines >> t.kind >> t.x >> t.y >> t.angle >> t.attachment >> t.flags;
            std::getline(lines, t.text);
            if (!t.text.empty() && t.text.front() == ' ') t.text.erase(0, 1);
            e.texts.push_back(t);
        } else if (word == "COUNT") {
            std::string layout, kind;
            int number = 0;
            lines >> layout >> kind >> number;
            e.counts[layout][kind] = number;
        }
    }
    return e;
}

// The object kind an entity of the file becomes.
int32_t KindOfEntity(const std::string& entity) {
    static const std::map<std::string, int32_t> kinds = {
        {"LINE", kTipoRetta},          {"ARC", kTipoArcoCerchio},      {"CIRCLE", kTipoCerchio},
        {"ELLIPSE", kTipoArcoEllisse}, {"LWPOLYLINE", kTipoPolilinea}, {"HATCH", kTipoRiempimento},
        {"SOLID", kTipoRiempimento},   {"TEXT", kTipoScritta},         {"MTEXT", kTipoTesto},
        {"INSERT", kTipoModulo},       {"POINT", kTipoPunto},          {"ATTRIB", kTipoScritta}};
    auto found = kinds.find(entity);
    return found == kinds.end() ? 0 : found->second;
}

std::u16string Name(const RecordModulo& module) {
    return std::u16string(module.nome);
}

class DxfImportCommand : public dxftest::DxfWindow {
  protected:
    // The imported drawing module opened in a window of the given size and zoomed to its extents,
    // as the user looks at it after the import.
    void ShowImportedModule(QSize size, CCADFrame*& frame, CExchangeView*& view) {
        view = ShowImported(size, frame);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(view, nullptr);
    }
};

// A file and how near the imported drawing's extents must come to ezdxf's, as a fraction of the
// drawing's size: exact for curves; 1 % where a text's characters reach the extents, since the
// reader estimates a text's width (every character as wide as the text is high) and the program
// measures its font.
// A paragraph text in columns is a text per column: columns gives how many texts the file's
// paragraph texts make (0: one each).
struct GeometryFile {
    const char* name;
    double tolerance;
    int columns = 0;
};

class DxfImportGeometry : public DxfImportCommand, public ::testing::WithParamInterface<GeometryFile> {};

TEST_P(DxfImportGeometry, TheDrawingHasTheFilesExtentsAndAnObjectPerEntity) {
    const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + GetParam().name);
    const Expected expected = Measure(path);
    ASSERT_TRUE(expected.read) << "python3-ezdxf could not read the file:\n" << expected.output;

    Import(path);
    // A warning may name the table entries left out, never an entity of the file.
    for (size_t i = 0; i < messages_.Texts().size(); ++i) {
        ASSERT_NE(messages_.Titles()[i], "Errore") << messages_.Texts()[i];
        std::istringstream words(messages_.Texts()[i]);
        std::string word;
        while (words >> word) {
            while (!word.empty() && (word.back() == '.' || word.back() == ','))
                word.pop_back();
            for (const auto& [layout, entities] : expected.counts)
                EXPECT_EQ(entities.count(word), 0u) << messages_.Texts()[i];
        }
    }
    RecordDocumento& document = *CADApp()->EngineDocument();
    RecordModulo* root = ImportedModule();
    ASSERT_NE(root, nullptr);

    LimitiModulo(document, *root);
    const double width = expected.extents[2] - expected.extents[0];
    const double height = expected.extents[3] - expected.extents[1];
    const double tolerance = GetParam().tolerance * std::max(width, height);
    EXPECT_NEAR(root->limiti.minimo[0], expected.extents[0], tolerance);
    EXPECT_NEAR(root->limiti.minimo[1], expected.extents[1], tolerance);
    EXPECT_NEAR(root->limiti.massimo[0], expected.extents[2], tolerance);
    EXPECT_NEAR(root->limiti.massimo[1], expected.extents[3], tolerance);

    // The drawing module and, through its module instances, every block module it places.
    std::map<std::string, std::map<int32_t, int>> found;
    std::set<RecordModulo*> seen;
    std::vector<std::pair<std::string, RecordModulo*>> pending = {{"*", root}};
    while (!pending.empty()) {
        auto [name, module] = pending.back();
        pending.pop_back();
        if (!seen.insert(module).second) continue;
        std::map<int32_t, int>& kinds = found[name];
        for (int32_t i = 1; i <= module->oggetti.count; ++i) {
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(*module, i, o);
            ++kinds[o.tipo];
            TerminateOggetto(o);
            if (o.tipo != kTipoModulo) continue;
            int32_t kind = 0, code = 0;
            GetModuloOggetto(*module, i, kind, code);
            RecordModulo* placed = nullptr;
            GetPointerModulo(document, kind, code, placed);
            ASSERT_NE(placed, nullptr);
            const std::u16string u = Name(*placed);
            pending.emplace_back(std::string(u.begin(), u.end()), placed);
        }
    }
    for (const auto& [layout, entities] : expected.counts) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(found.count(layout)) << "no module for the block";
        std::map<int32_t, int> want;
        for (const auto& [entity, number] : entities)
            want[KindOfEntity(entity)] += entity == "MTEXT" && GetParam().columns > 0 ? 0 : number;
        if (layout == "*" && GetParam().columns > 0) want[KindOfEntity("MTEXT")] += GetParam().columns;
        EXPECT_EQ(found[layout], want);
    }
}

// The texts of the imported drawing module against those ezdxf reads: one text per paragraph
// text and per attribute, in the file's order, standing at the reader's insertion point (within
// 1 % of the drawing's size: the text's origin is moved by its font's ascent gap and bearing)
// along the reader's angle, with the reader's characters (a paragraph text's lines may break where
// the reader puts a blank). Texts in columns, a text per column, are compared in
// dxf_import_texts_test.cpp.
TEST_F(DxfImportCommand, TextsStandWhereTheReaderPutsThemWithTheirCharacters) {
    for (const char* file : {"mtexts.dxf", "attributes.dxf"}) {
        SCOPED_TRACE(file);
        const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + file);
        const Expected expected = Measure(path);
        ASSERT_TRUE(expected.read) << expected.output;
        ASSERT_FALSE(expected.texts.empty());
        Import(path);
        RecordModulo* root = ImportedModule();
        ASSERT_NE(root, nullptr);
        const double size =
            std::max(expected.extents[2] - expected.extents[0], expected.extents[3] - expected.extents[1]);
        std::vector<size_t> texts;
        for (int32_t i = 1; i <= root->oggetti.count; ++i) {
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(*root, i, o);
            if (o.tipo == kTipoScritta || o.tipo == kTipoTesto) texts.push_back(static_cast<size_t>(i));
            TerminateOggetto(o);
        }
        ASSERT_EQ(texts.size(), expected.texts.size());
        for (size_t k = 0; k < texts.size(); ++k) {
            const ExpectedText& want = expected.texts[k];
            SCOPED_TRACE(want.text);
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(*root, static_cast<int32_t>(texts[k]), o);
            EXPECT_EQ(o.tipo, want.kind == "ATTRIB" ? kTipoScritta : kTipoTesto);
            double origin[3], frame[9];
            std::memcpy(origin, o.fissa + kOffOrigine, sizeof origin);
            std::memcpy(frame, o.fissa + kOffMatrice, sizeof frame);
            EXPECT_NEAR(origin[0], want.x, 0.01 * size);
            EXPECT_NEAR(origin[1], want.y, 0.01 * size);
            EXPECT_NEAR(std::atan2(frame[1], frame[0]), want.angle, 1e-9);
            // The text style's mirror bits (16 mirrored, 8 upside down) are the reader's flags
            // (2 backward, 4 upside down): a style another attribute mirrored is not taken.
            RecordStileTesto style{};
            StileTestoOggetto(*root, o, style, false);
            EXPECT_EQ(style.MD & 0x18, ((want.flags & 2) != 0 ? 16 : 0) | ((want.flags & 4) != 0 ? 8 : 0));
            std::u16string text;
            if (o.tipo == kTipoScritta) {
                char16_t chars[kMaxCaratteriScritta] = {};
                text.assign(chars, static_cast<size_t>(CaratteriScritta(o, chars)));
            } else {
                for (const RigaTesto& line : RigheTesto(o)) {
                    const std::vector<char16_t> chars = CaratteriRigaTesto(o, line);
                    if (!text.empty()) text += u'|';
                    text.append(chars.begin(), chars.end());
                }
            }
            TerminateOggetto(o);
            std::string got(text.begin(), text.end());
            if (want.kind == "ATTRIB") {
                EXPECT_EQ(got, want.text) << "an attribute reads as the reader gives it, never mirrored";
            } else {
                auto fold = [](std::string t) {
                    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '|' || c == ' '; }),
                            t.end());
                    return t;
                };
                EXPECT_EQ(fold(got).rfind(fold(want.text), 0), 0u) << got;
            }
        }
    }
}

// The imported drawing opened in its own window and zoomed to its extents (Zoom Esteso): the
// reader's extents lie inside the view and fill most of it across or down, whatever the texts,
// the paper space or the instances of blocks that draw nothing would have added.
TEST_F(DxfImportCommand, ZoomEstesoFramesTheExtentsTheReaderFinds) {
    for (const char* file :
         {"mtexts.dxf", "mtext_columns.dxf", "long_text.dxf", "paper_space.dxf", "empty_instances.dxf"}) {
        SCOPED_TRACE(file);
        const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + file);
        const Expected expected = Measure(path);
        ASSERT_TRUE(expected.read) << expected.output;
        Import(path);
        ASSERT_TRUE(view_->importedModuleCode > 0);
        CCADFrame* frame = nullptr;
        CExchangeView* view = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowImportedModule(QSize(1000, 800), frame, view));
        const QSize area = view->size();
        int32_t low[2], high[2];
        const double corner1[3] = {expected.extents[0], expected.extents[1], 0};
        const double corner2[3] = {expected.extents[2], expected.extents[3], 0};
        TrasMondoPixel(view->GetModule()->grc, low, corner1);
        TrasMondoPixel(view->GetModule()->grc, high, corner2);
        EXPECT_GE(low[0], 0);
        EXPECT_LE(high[0], area.width());
        EXPECT_GE(high[1], 0);
        EXPECT_LE(low[1], area.height());
        const double across = static_cast<double>(high[0] - low[0]) / area.width();
        const double down = static_cast<double>(low[1] - high[1]) / area.height();
        EXPECT_GT(std::max(across, down), 0.7) << across << " " << down;
        frame->SendMessage(WM_CLOSE, 0, 0);
        run_.Idle();
    }
}

// The imported drawing opened in its own window and zoomed to its extents, as the user looks at
// it: the holes of a hatch show the background, its body the fill; an arc has no chord; a
// mirrored (extrusion 0, 0, -1) polyline's arc and fill stand where the file puts them; a solid
// in a placed block covers its own corner and nothing beside it.
TEST_F(DxfImportCommand, TheDrawingShowsHolesOpenArcsAndMirroredEntitiesWhereTheFilePutsThem) {
    struct Spot {
        double x, y;
        bool inked;
        const char* what;
    };
    struct Case {
        const char* file;
        std::vector<Spot> spots;
    } cases[] = {
        {"hatch_holes.dxf",
         {{40, 50, true, "the solid hatch's body"},
          {60, 30, false, "the round hole (a polyline path of two bulges)"},
          {110, 50, false, "the hole of lines, a half circle and half an ellipse"},
          {84, 50, false, "inside the half ellipse of that hole"},
          {150, 90, false, "the clockwise hole"},
          {50, 88, false, "the hole with a spline edge"},
          {169, 30, true, "the body beside the outer path's bulge"},
          {65, 115, true, "the hole a hatch of the style \"ignore\" fills over"},
          {105, 115, true, "between the external path and the outermost island of an \"outer\" hatch"},
          {115, 115, false, "inside its outermost island"},
          {130, 115, false, "inside the island nested in that one, which \"outer\" leaves out"}}},
        {"arcs_r12.dxf",
         {{85, 30, false, "the chord of the arc across angle 0"},
          {130, 50, false, "the chord of the three-quarter arc"},
          {160, 60, false, "the chord of the lower half"}}},
        {"extrusion.dxf",
         {{50, 20, true, "the mirrored polyline's arc"},
          {136, 83, true, "the mirrored hatch"},
          {153, 103, true, "the mirrored solid"}}},
        // The filled corner mark of the block TAG, as placed by the plain PANEL at (32, 10).
        {"inserts.dxf", {{70.5, 21.5, true, "the corner mark"}, {74, 24, false, "beyond the corner mark"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Import(testsupport::TestDataPath(std::string("dxf/geometry/") + c.file));
        ASSERT_TRUE(view_->importedModuleCode > 0);
        CCADFrame* frame = nullptr;
        CExchangeView* view = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowImportedModule(QSize(1400, 1000), frame, view));
        view->InvalidateView();
        view->UpdateWindow();
        const QImage image = RasterDCImage(view->BackBufferDC())->copy();
        for (const Spot& spot : c.spots) {
            int32_t pixel[2];
            const double world[3] = {spot.x, spot.y, 0};
            TrasMondoPixel(view->GetModule()->grc, pixel, world);
            // A small square around the spot: a line through it counts as ink.
            int inked = 0;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) {
                    const QPoint p(pixel[0] + dx, pixel[1] + dy);
                    if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) != 0xFFFFFF) ++inked;
                }
            EXPECT_EQ(inked > 0, spot.inked) << spot.what;
        }
        frame->SendMessage(WM_CLOSE, 0, 0);
        run_.Idle();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DxfImportGeometry,
    ::testing::Values(GeometryFile{"hatch_holes.dxf", 1e-6}, GeometryFile{"arcs_r12.dxf", 1e-6},
                      GeometryFile{"extrusion.dxf", 1e-6}, GeometryFile{"inserts.dxf", 1e-6},
                      GeometryFile{"inserts_r12.dxf", 1e-6}, GeometryFile{"long_text.dxf", 0.01},
                      GeometryFile{"mtexts.dxf", 1e-6}, GeometryFile{"mtext_columns.dxf", 1e-6, 5},
                      GeometryFile{"mtext_columns_linked.dxf", 1e-6, 5},
                      GeometryFile{"paper_space.dxf", 1e-6}, GeometryFile{"attributes.dxf", 1e-6},
                      GeometryFile{"empty_instances.dxf", 1e-6}),
    [](const ::testing::TestParamInfo<GeometryFile>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

} // namespace

} // namespace dxf_import_geometry_test
