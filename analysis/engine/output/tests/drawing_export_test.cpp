// The drawing export: file names, the files of every drawing code of a small project read back by
// the CAD program's import, and drawings that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/tests/drawing_test_support.h"
#include "analysis/engine/store/file_primitives.h"
#include "testsupport/fatal_recorder.h"

namespace drawing_export_test {

namespace {

using drawtest::DrawingTest;

class DrawingExport : public DrawingTest {};

// Every drawing of a small project is a file the CAD program imports whole: every object block
// becomes an object, every style it uses is defined.
TEST_F(DrawingExport, EveryDrawingOfASmallProjectLoadsInTheCadProgram) {
    drawtest::PutSmallProject();
    DOC().fireCurve = 2;
    DOC().domainType = 4; // the domain drawings follow a domain calculation
    for (int32_t code = kDrawingFrame; code <= kDrawingFireCurves; ++code) {
        const std::string name = "PXR_001_D" + std::to_string(code) + "__Trave";
        ASSERT_TRUE(Write(code, name)) << code;
        const std::string file = pxrtest::ReadBytes(DrawingPath(name));
        const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath(name));
        EXPECT_EQ(imported.result, 0) << code << ": " << imported.message;
        EXPECT_EQ(imported.name, name) << code;
        EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file))) << code;
        if (code == kDrawingSection || code == kDrawingMesh || code == kDrawingFireCurves) {
            EXPECT_GT(imported.objects, 0) << code;
        }
    }
}

TEST_F(DrawingExport, SectionDrawingsHoldTheirContents) {
    drawtest::PutSmallProject();
    ASSERT_TRUE(Write(kDrawingSection, "S"));
    ASSERT_TRUE(Write(kDrawingMesh, "M"));
    const auto section = drawtest::ObjectKeywords(pxrtest::ReadBytes(DrawingPath("S")));
    const auto mesh = drawtest::ObjectKeywords(pxrtest::ReadBytes(DrawingPath("M")));
    // Section: 6 axis lines and 4 edges of the base section; the void as a polyline; 4 bars and a
    // tendon; two dimensions; the two axis letters.
    EXPECT_EQ(section.at("LINE"), 10);
    EXPECT_EQ(section.at("POLYLINE"), 1);
    EXPECT_EQ(section.at("POINT"), 5);
    EXPECT_EQ(section.at("DIMENSION"), 2);
    EXPECT_EQ(section.at("RTEXT"), 2);
    // Mesh: no outline of the sections; three element outlines and the 7 boundary edges.
    EXPECT_EQ(mesh.at("POLYLINE"), 3);
    EXPECT_EQ(mesh.at("LINE"), 6 + 7);
    EXPECT_EQ(mesh.count("DIMENSION"), 0u);
}

// The files of the small project's section and mesh drawings, byte for byte.
TEST_F(DrawingExport, SectionAndMeshFilesKeepTheirBytes) {
    drawtest::PutSmallProject();
    ASSERT_TRUE(Write(kDrawingSection, "PXR_001_D101__Trave"));
    ASSERT_TRUE(Write(kDrawingMesh, "PXR_001_D102__Trave"));
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("PXR_001_D101__Trave")),
              pxrtest::ReadBytes(testsupport::TestDataPath("analysis/drawings/section.TXT")));
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("PXR_001_D102__Trave")),
              pxrtest::ReadBytes(testsupport::TestDataPath("analysis/drawings/mesh.TXT")));
}

TEST_F(DrawingExport, WritingTheSameCodeAgainReplacesTheFile) {
    drawtest::PutSmallProject();
    ASSERT_TRUE(Write(kDrawingSection, "Doppio"));
    const std::string first = pxrtest::ReadBytes(DrawingPath("Doppio"));
    pxrtest::WriteBytes(DrawingPath("Doppio"), first + first);
    ASSERT_TRUE(Write(kDrawingSection, "Doppio"));
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("Doppio")), first);
}

// The module is named after the file, whatever the case of its extension.
TEST_F(DrawingExport, TheModuleIsNamedAfterTheFile) {
    ASSERT_TRUE(CadFileDrawing(kDrawingFrame, (folder_ / "PXR_002_MESH__Pilastro.txt").c_str()));
    const drawtest::Imported imported = drawtest::ImportIntoCad(folder_ / "PXR_002_MESH__Pilastro.txt");
    EXPECT_EQ(imported.result, 0) << imported.message;
    EXPECT_EQ(imported.name, "PXR_002_MESH__Pilastro");
}

// A drawing that cannot be written is reported, never fatal, and leaves no file of its name.
TEST_F(DrawingExport, DrawingsThatCannotBeWrittenAreReported) {
    testsupport::FatalErrorRecorder fatal;
    drawtest::PutSmallProject();
    EXPECT_FALSE(CadFileDrawing(kDrawingSection, ""));
    EXPECT_FALSE(CadFileDrawing(kDrawingSection, (folder_ / "Manca" / "Sezione.TXT").c_str()));
    EXPECT_FALSE(Write(kDrawingSection, std::string(300, 'x')));
    // A folder the user may not write (the superuser writes everywhere).
    if (::geteuid() != 0) {
        ::chmod(folder_.c_str(), 0500);
        EXPECT_FALSE(Write(kDrawingSection, "Protetto"));
        ::chmod(folder_.c_str(), 0700);
    }
    // A file another program holds open.
    const std::filesystem::path held = DrawingPath("Aperto");
    pxrtest::WriteBytes(held, "vecchio");
    EngineFile other = 0;
    OpenFile(other, held.c_str(), kOpenExisting, kAccessRead);
    ASSERT_NE(other, 0);
    EXPECT_FALSE(Write(kDrawingSection, "Aperto"));
    CloseFile(other, held.c_str(), 0);
    EXPECT_EQ(pxrtest::ReadBytes(held), "vecchio");
    std::filesystem::remove(held);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(DrawingExport, ACodeOutsideTheDrawingsIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    CadFileDrawObj(111);
    EXPECT_EQ(fatal.last(), "CadFileDrawObj");
}

} // namespace

} // namespace drawing_export_test
