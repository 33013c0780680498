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

namespace {

using drawtest::DrawingTest;

TEST(DrawingFileNames, CharactersAFileNameCannotHoldBecomeDashes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"PXR_001_SEZIONE__Trave", "PXR_001_SEZIONE__Trave"},
        {"a:b\\c/d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
        // Control characters (a line break in a document title) would split a request line.
        {"Trave\r\nA\tB", "Trave--A-B"},
        {std::string("x\x7F\x01y", 4), "x--y"},
        {"Sezione \xE8 \xB0", "Sezione \xE8 \xB0"},
    };
    for (Case c : cases) {
        std::string text = c.in;
        SanitizeFileName(text.data(), static_cast<int32_t>(text.size()));
        EXPECT_EQ(text, c.out);
    }
    std::string untouched = "a:b";
    SanitizeFileName(untouched.data(), 0);
    EXPECT_EQ(untouched, "a:b");
}

class DrawingExport : public DrawingTest {
  protected:
    int32_t Write(int32_t code, const std::string& name) {
        int32_t status = -1;
        CadFileDrawing(code, name.c_str(), static_cast<int32_t>(name.size()), status);
        return status;
    }
};

// Every drawing of a small project is a file the CAD program imports whole: every object block
// becomes an object, every style it uses is defined.
TEST_F(DrawingExport, EveryDrawingOfASmallProjectLoadsInTheCadProgram) {
    drawtest::PutSmallProject();
    DOC().fireCurve = 2;
    for (int32_t code = kDrawingFrame; code <= kDrawingFireCurves; ++code) {
        const std::string name = "PXR_001_D" + std::to_string(code) + "__Trave";
        ASSERT_EQ(Write(code, name), kDrawingWritten) << code;
        const std::string file = pxrtest::ReadBytes(DrawingPath(name));
        const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath(name));
        EXPECT_EQ(imported.result, 0) << code << ": " << imported.message;
        EXPECT_EQ(imported.name, name) << code;
        EXPECT_EQ(imported.objects, drawtest::TotalObjects(drawtest::ObjectKeywords(file))) << code;
        if (code == kDrawingSection || code == kDrawingMesh || code == kDrawingFireCurves)
            EXPECT_GT(imported.objects, 0) << code;
    }
}

TEST_F(DrawingExport, SectionDrawingsHoldTheirContents) {
    drawtest::PutSmallProject();
    ASSERT_EQ(Write(kDrawingSection, "S"), kDrawingWritten);
    ASSERT_EQ(Write(kDrawingMesh, "M"), kDrawingWritten);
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
    ASSERT_EQ(Write(kDrawingSection, "PXR_001_D101__Trave"), kDrawingWritten);
    ASSERT_EQ(Write(kDrawingMesh, "PXR_001_D102__Trave"), kDrawingWritten);
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("PXR_001_D101__Trave")),
              pxrtest::ReadBytes(testsupport::TestDataPath("analysis/drawings/section.TXT")));
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("PXR_001_D102__Trave")),
              pxrtest::ReadBytes(testsupport::TestDataPath("analysis/drawings/mesh.TXT")));
}

TEST_F(DrawingExport, WritingTheSameCodeAgainReplacesTheFile) {
    drawtest::PutSmallProject();
    ASSERT_EQ(Write(kDrawingSection, "Doppio"), kDrawingWritten);
    const std::string first = pxrtest::ReadBytes(DrawingPath("Doppio"));
    pxrtest::WriteBytes(DrawingPath("Doppio"), first + first);
    ASSERT_EQ(Write(kDrawingSection, "Doppio"), kDrawingWritten);
    EXPECT_EQ(pxrtest::ReadBytes(DrawingPath("Doppio")), first);
}

// The exchange name is cleaned once: the file name and the module name inside agree.
TEST_F(DrawingExport, TitlesWithSeparatorsGiveOneCleanName) {
    ASSERT_EQ(Write(kDrawingFrame, "PXR_001_SEZIONE__C:\\Trave"), kDrawingWritten);
    EXPECT_TRUE(std::filesystem::exists(DrawingPath("PXR_001_SEZIONE__C--Trave")));
    const drawtest::Imported imported = drawtest::ImportIntoCad(DrawingPath("PXR_001_SEZIONE__C--Trave"));
    EXPECT_EQ(imported.name, "PXR_001_SEZIONE__C--Trave");
}

// A drawing that cannot be written is reported, never fatal, and leaves no file of its name.
TEST_F(DrawingExport, DrawingsThatCannotBeWrittenAreReported) {
    testsupport::FatalErrorRecorder fatal;
    drawtest::PutSmallProject();
    // A name too long for a path.
    EXPECT_EQ(Write(kDrawingSection, std::string(300, 'x')), kDrawingNotWritten);
    // No exchange folder.
    std::filesystem::remove_all(cadBase_ / "CadFiles");
    EXPECT_EQ(Write(kDrawingSection, "Manca"), kDrawingNotWritten);
    // A folder the user may not write.
    std::filesystem::create_directories(cadBase_ / "CadFiles");
    if (::geteuid() != 0) {
        ::chmod((cadBase_ / "CadFiles").c_str(), 0500);
        EXPECT_EQ(Write(kDrawingSection, "Protetto"), kDrawingNotWritten);
        ::chmod((cadBase_ / "CadFiles").c_str(), 0700);
    }
    // No CAD program configured.
    std::memset(GV().cadBase, 0, sizeof GV().cadBase);
    EXPECT_EQ(Write(kDrawingSection, "Nessuno"), kDrawingNotWritten);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_TRUE(std::filesystem::is_empty(cadBase_ / "CadFiles"));
}

TEST_F(DrawingExport, ACodeOutsideTheDrawingsIsFatal) {
    testsupport::FatalErrorRecorder fatal;
    CadFileDrawObj(111);
    EXPECT_EQ(fatal.last(), "CadFileDrawObj");
}

} // namespace
