// Texts of DXF files written by another program (testdata/dxf/geometry, made with python3-ezdxf by
// make_fixtures.py there), imported with File > Importa > DXF and looked at as the user sees
// them: the glyphs each text draws must cover the box the reader puts its capital letters in
// (measure_texts.py), for every justification, mirror flag and angle, ALIGNED and FIT texts and
// wrapped paragraph texts; an export of the imported drawing, imported again, moves no text; a
// line longer than the exchange file's row is cut with a word to the user.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/main_frame.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/commands/zoom_job.h"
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
#include "testsupport/ezdxf_check.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace dxf_import_texts_test {

namespace {

std::string RunPython(const std::string& script, const std::string& path, bool& ok) {
    const std::string command =
        "/usr/bin/python3 '" + testsupport::TestDataPath("dxf/geometry/" + script) + "' '" + path + "' 2>&1";
    std::string output;
    ok = false;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ok = pclose(pipe) == 0;
    return output;
}

// Where the reader puts a text's capital letters (measure_texts.py).
struct ReaderBox {
    std::string kind;
    double box[4] = {}; // xmin ymin xmax ymax
    bool wrapped = false;
    int side = 0; // a wrapped text's lines: 0 left, 1 centre, 2 right
    std::string text;
};

struct Reading {
    bool read = false;
    std::string output;
    double extents[4] = {};
    std::vector<ReaderBox> boxes;
    double Size() const { return std::max(extents[2] - extents[0], extents[3] - extents[1]); }
};

Reading Read(const std::string& path) {
    Reading r;
    bool extentsRead = false, boxesRead = false;
    r.output = RunPython("measure.py", path, extentsRead) + RunPython("measure_texts.py", path, boxesRead);
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "EXTENTS") {
            for (double& v : r.extents)
                words >> v;
        } else if (word == "BOX") {
            ReaderBox b;
            words >> b.kind >> b.box[0] >> b.box[1] >> b.box[2] >> b.box[3] >> b.wrapped >> b.side;
            std::getline(words, b.text);
            if (!b.text.empty() && b.text.front() == ' ') b.text.erase(0, 1);
            r.boxes.push_back(b);
        }
    }
    r.read = extentsRead && boxesRead;
    return r;
}

// Where the reader's own text layout puts the lines of its paragraph texts: a box per run of lines
// of one alignment in one column (measure_mtext_lines.py).
struct ReaderRun {
    double box[4] = {}; // xmin ymin xmax ymax of the capitals
    int side = 0;       // the lines stand by the column's left (0), centre (1) or right (2)
    int lines = 0;
};

std::vector<ReaderRun> ReadRuns(const std::string& path, bool& read, std::string& output) {
    std::vector<ReaderRun> runs;
    output = RunPython("measure_mtext_lines.py", path, read);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != "RUN") continue;
        ReaderRun run;
        words >> run.box[0] >> run.box[1] >> run.box[2] >> run.box[3] >> run.side >> run.lines;
        runs.push_back(run);
    }
    return runs;
}

// A text object of a module: where its origin stands and how it is turned, its characters and
// whether its style draws it backward (mirrored left to right, its characters held last first).
struct PlacedText {
    double x = 0, y = 0, frame[4] = {};
    std::string text;
    bool backward = false;
    // The characters as the text reads where it is drawn: a backward one's lines turned round.
    std::string Reading() const {
        if (!backward) return text;
        std::string reading;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line, '|');)
            reading += (reading.empty() ? "" : "|") + std::string(line.rbegin(), line.rend());
        return reading;
    }
};

std::vector<PlacedText> TextsOf(RecordModulo& module) {
    std::vector<PlacedText> texts;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoScritta || o.tipo == kTipoTesto) {
            PlacedText t;
            double origin[3], frame[9];
            std::memcpy(origin, o.fissa + kOffOrigine, sizeof origin);
            std::memcpy(frame, o.fissa + kOffMatrice, sizeof frame);
            t.x = origin[0], t.y = origin[1];
            t.frame[0] = frame[0], t.frame[1] = frame[1], t.frame[2] = frame[3], t.frame[3] = frame[4];
            std::u16string chars;
            if (o.tipo == kTipoScritta) {
                char16_t buffer[kMaxCaratteriScritta] = {};
                chars.assign(buffer, static_cast<size_t>(CaratteriScritta(o, buffer)));
            } else {
                bool first = true;
                for (const RigaTesto& line : RigheTesto(o)) {
                    const std::vector<char16_t> c = CaratteriRigaTesto(o, line);
                    if (!first) chars += u'|';
                    first = false;
                    chars.append(c.begin(), c.end());
                }
            }
            t.text.assign(chars.begin(), chars.end());
            RecordStileTesto style{};
            StileTestoOggetto(module, o, style, false);
            t.backward = (style.MD & 16) != 0;
            texts.push_back(t);
        }
        TerminateOggetto(o);
    }
    return texts;
}

class DxfImportOfTexts : public dxftest::DxfWindow {
  protected:
    // File > Importa > DXF on the file, the placement cancelled: the imported drawing module, or
    // null.
    RecordModulo* Import(const std::string& path) {
        DxfWindow::Import(path);
        return ImportedModule();
    }

    // The imported drawing module opened in its own window and zoomed to its extents.
    CExchangeView* Show(RecordModulo&, CCADFrame*& frame) { return ShowImported(QSize(1400, 1100), frame); }

    static QPoint PixelOf(CExchangeView& view, double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(view.GetModule()->grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    void Click(CExchangeView& view, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(&view, p + QPoint(3, 3));
        QTest::mouseMove(&view, p);
        QTest::mouseClick(&view, button, {}, p);
        run_.Idle();
    }

    // The drawing shown in view exported with the DXF plug-in to path: everything in a window,
    // the right button, then the drawing's origin as the export's origin.
    void Export(CExchangeView& view, const std::string& path) {
        dxftest::g_dialogFile = path;
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0),
                                 0);
        run_.Idle();
        ASSERT_TRUE(view.IsCommandRunning());
        view.HideCursor();
        Click(view, QPoint(2, 2));
        Click(view, QPoint(view.width() - 3, view.height() - 3));
        Click(view, QPoint(view.width() / 2, view.height() / 2), Qt::RightButton);
        ASSERT_TRUE(view.IsCommandRunning()) << "the export asks for its origin";
        Click(view, PixelOf(view, 0, 0));
        EXPECT_FALSE(view.IsCommandRunning());
    }

    QTemporaryDir dir_;
};

// The box of the inked pixels of the view within a box of the drawing, in drawing units; false
// when nothing there is inked.
bool InkBox(CExchangeView& view, const QImage& image, const double (&within)[4], double (&ink)[4]) {
    int32_t a[2], b[2];
    const double origin[3] = {0, 0, 0}, far[3] = {1000, 1000, 0};
    TrasMondoPixel(view.GetModule()->grc, a, origin);
    TrasMondoPixel(view.GetModule()->grc, b, far);
    const double sx = (b[0] - a[0]) / 1000.0, sy = (b[1] - a[1]) / 1000.0; // pixels per unit (sy < 0)
    auto px = [&](double x) { return a[0] + x * sx; };
    auto py = [&](double y) { return a[1] + y * sy; };
    const int left = static_cast<int>(std::ceil(px(within[0]))),
              right = static_cast<int>(std::floor(px(within[2])));
    const int top = static_cast<int>(std::ceil(py(within[3]))),
              bottom = static_cast<int>(std::floor(py(within[1])));
    int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (int y = std::max(top, 0); y <= std::min(bottom, image.height() - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, image.width() - 1); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x0 > x1) return false;
    // A pixel covers the unit square from its corner.
    ink[0] = (x0 - a[0]) / sx, ink[2] = (x1 + 1 - a[0]) / sx;
    ink[3] = (y0 - a[1]) / sy, ink[1] = (y1 + 1 - a[1]) / sy;
    return true;
}

// The ink box within margin around a reader's box, kept inset from the drawing's extents where the
// frame's lines stand.
bool InkAround(CExchangeView& view, const QImage& image, const double (&box)[4], double margin, double inset,
               const double (&extents)[4], double (&ink)[4]) {
    const double within[4] = {
        std::max(box[0] - margin, extents[0] + inset), std::max(box[1] - margin, extents[1] + inset),
        std::min(box[2] + margin, extents[2] - inset), std::min(box[3] + margin, extents[3] - inset)};
    return InkBox(view, image, within, ink);
}

// The picture the view shows of its drawing, painted afresh.
QImage Shown(CExchangeView& view) {
    view.InvalidateView();
    view.UpdateWindow();
    return RasterDCImage(view.BackBufferDC())->copy();
}

// A run of lines stands by its aligned side (0 left, 1 centre, 2 right) where the reader's box has
// it: the reader estimates the widths of the characters, so only that side is exact.
void ExpectAlignedSide(const double (&ink)[4], const double (&box)[4], int side, double tolerance) {
    if (side == 0) {
        EXPECT_NEAR(ink[0], box[0], tolerance) << "left";
    } else if (side == 1) {
        EXPECT_NEAR(ink[0] + ink[2], box[0] + box[2], 2 * tolerance) << "centre";
    } else {
        EXPECT_NEAR(ink[2], box[2], tolerance) << "right";
    }
}

// A test's name after the file it reads, without its extension.
std::string FileStem(const ::testing::TestParamInfo<const char*>& info) {
    const std::string name = info.param;
    return name.substr(0, name.find('.'));
}

class TextBoxes : public DxfImportOfTexts, public ::testing::WithParamInterface<const char*> {};

// Each text's glyphs stand where the reader puts its capital letters, within 1 % of the drawing's
// size on every side: the box of the ink the view shows around the reader's box against that box.
// A paragraph text wrapped at its reference width fills the reader's frame down, starts at its
// aligned side and stays within its width.
TEST_P(TextBoxes, EveryTextsGlyphsStandInTheReadersBox) {
    const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + GetParam());
    const Reading reading = Read(path);
    ASSERT_TRUE(reading.read) << "python3-ezdxf could not read the file:\n" << reading.output;
    ASSERT_FALSE(reading.boxes.empty());
    RecordModulo* root = Import(path);
    ASSERT_NE(root, nullptr);
    for (size_t i = 0; i < messages_.Texts().size(); ++i)
        EXPECT_NE(messages_.Titles()[i], "Errore") << messages_.Texts()[i];
    // One text per text of the file, with the reader's characters and lines ("^J" a line break,
    // the wrapped lines broken where the reader breaks them).
    const std::vector<PlacedText> texts = TextsOf(*root);
    ASSERT_EQ(texts.size(), reading.boxes.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].Reading(), reading.boxes[i].text);

    CCADFrame* frame = nullptr;
    CExchangeView* view = Show(*root, frame);
    ASSERT_NE(view, nullptr);
    const QImage image = Shown(*view);
    const double size = reading.Size(), tolerance = 0.01 * size;
    // The ink around each reader's box, never the frame's lines at the drawing's edges.
    const double margin = 0.015 * size, inset = 0.005 * size;
    for (const ReaderBox& want : reading.boxes) {
        std::ostringstream where;
        where << want.kind << " " << want.text << " at " << want.box[0] << " " << want.box[1] << " "
              << want.box[2] << " " << want.box[3];
        SCOPED_TRACE(where.str());
        double ink[4];
        ASSERT_TRUE(InkAround(*view, image, want.box, margin, inset, reading.extents, ink))
            << "nothing drawn where the reader puts the text";
        std::ostringstream got;
        got << "ink " << ink[0] << " " << ink[1] << " " << ink[2] << " " << ink[3];
        SCOPED_TRACE(got.str());
        EXPECT_NEAR(ink[1], want.box[1], tolerance) << "bottom";
        EXPECT_NEAR(ink[3], want.box[3], tolerance) << "top";
        if (!want.wrapped) {
            EXPECT_NEAR(ink[0], want.box[0], tolerance) << "left";
            EXPECT_NEAR(ink[2], want.box[2], tolerance) << "right";
            continue;
        }
        ExpectAlignedSide(ink, want.box, want.side, tolerance);
        EXPECT_GE(ink[0], want.box[0] - tolerance) << "the lines stay within the reference width";
        EXPECT_LE(ink[2], want.box[2] + tolerance) << "the lines stay within the reference width";
    }
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
}

INSTANTIATE_TEST_SUITE_P(Files, TextBoxes,
                         ::testing::Values("text_justified.dxf", "text_justified_backward.dxf",
                                           "text_justified_upside_down.dxf", "text_justified_both.dxf",
                                           "text_fit_aligned.dxf", "mtext_wrapped.dxf", "mtext_mirrored.dxf",
                                           "texts_mirrored_directions.dxf"),
                         FileStem);

// Import, export of the imported drawing, import again: every text stands where the first import
// put it, turned the same way, with the same characters (within 1e-6 of the drawing's size; the
// export's origin, picked on the screen, moves the whole drawing, the frame's corner with it).
TEST_P(TextBoxes, AnExportAndAnImportAgainMoveNoText) {
    const char* file = GetParam();
    const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + file);
    RecordModulo* first = Import(path);
    ASSERT_NE(first, nullptr);
    RecordDocumento& document = *CADApp()->EngineDocument();
    LimitiModulo(document, *first);
    const double corner[2] = {first->limiti.minimo[0], first->limiti.minimo[1]};
    const double size = std::max(first->limiti.massimo[0] - corner[0], first->limiti.massimo[1] - corner[1]);
    const std::vector<PlacedText> before = TextsOf(*first);
    ASSERT_FALSE(before.empty());

    CCADFrame* frame = nullptr;
    CExchangeView* view = Show(*first, frame);
    ASSERT_NE(view, nullptr);
    const std::string exported = dir_.filePath(QString(file)).toStdString();
    ASSERT_NO_FATAL_FAILURE(Export(*view, exported));
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(exported)));

    RecordModulo* second = Import(exported);
    ASSERT_NE(second, nullptr);
    LimitiModulo(document, *second);
    const double dx = second->limiti.minimo[0] - corner[0], dy = second->limiti.minimo[1] - corner[1];
    const std::vector<PlacedText> after = TextsOf(*second);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].text + " " + std::to_string(i));
        EXPECT_NEAR(after[i].x - dx, before[i].x, 1e-6 * size);
        EXPECT_NEAR(after[i].y - dy, before[i].y, 1e-6 * size);
        // Angles go out in degrees to about ten digits: their ends move far less than 1e-6.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(after[i].frame[k], before[i].frame[k], 1e-7);
        EXPECT_EQ(after[i].text, before[i].text);
    }
}

class TextRuns : public DxfImportOfTexts, public ::testing::WithParamInterface<const char*> {};

// Paragraph texts in columns (the column data of newer files, the linked column texts of older
// ones, linked columns the file writes after other entities, and texts running on into the next
// column where one is full) and paragraphs aligned apart
// from their attachment point, or right and centre aligned lines broken at a long run of blanks:
// each column and run of lines stands where the reader's own text layout puts it, the lines by
// their aligned side (within 1 % of the drawing's size), and the drawing's extents are the
// reader's.
TEST_P(TextRuns, ColumnsAndAlignedLinesStandWhereTheReadersLayoutPutsThem) {
    const std::string path = testsupport::TestDataPath(std::string("dxf/geometry/") + GetParam());
    const Reading reading = Read(path);
    ASSERT_TRUE(reading.read) << reading.output;
    bool read = false;
    std::string output;
    const std::vector<ReaderRun> runs = ReadRuns(path, read, output);
    ASSERT_TRUE(read) << output;
    ASSERT_FALSE(runs.empty());
    RecordModulo* root = Import(path);
    ASSERT_NE(root, nullptr);
    for (size_t i = 0; i < messages_.Texts().size(); ++i)
        EXPECT_NE(messages_.Titles()[i], "Errore") << messages_.Texts()[i];
    const double size = reading.Size(), tolerance = 0.01 * size;
    LimitiModulo(*CADApp()->EngineDocument(), *root);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(root->limiti.minimo[k], reading.extents[k], tolerance) << "extents";
        EXPECT_NEAR(root->limiti.massimo[k], reading.extents[2 + k], tolerance) << "extents";
    }

    CCADFrame* frame = nullptr;
    CExchangeView* view = Show(*root, frame);
    ASSERT_NE(view, nullptr);
    const QImage image = Shown(*view);
    // Around each run less than the gap between two lines or two columns, never the frame's lines.
    const double margin = 1.0, inset = 0.005 * size;
    for (const ReaderRun& want : runs) {
        std::ostringstream where;
        where << "run of " << want.lines << " lines by side " << want.side << " at " << want.box[0] << " "
              << want.box[1] << " " << want.box[2] << " " << want.box[3];
        SCOPED_TRACE(where.str());
        double ink[4];
        ASSERT_TRUE(InkAround(*view, image, want.box, margin, inset, reading.extents, ink))
            << "nothing drawn where the reader puts the lines";
        std::ostringstream got;
        got << "ink " << ink[0] << " " << ink[1] << " " << ink[2] << " " << ink[3];
        SCOPED_TRACE(got.str());
        EXPECT_NEAR(ink[1], want.box[1], tolerance) << "bottom";
        EXPECT_NEAR(ink[3], want.box[3], tolerance) << "top";
        ExpectAlignedSide(ink, want.box, want.side, tolerance);
    }
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
}

INSTANTIATE_TEST_SUITE_P(Files, TextRuns,
                         ::testing::Values("mtext_columns.dxf", "mtext_columns_linked.dxf",
                                           "mtext_columns_at_end.dxf", "mtext_columns_flowing.dxf",
                                           "mtext_columns_flowing_linked.dxf", "mtext_aligned.dxf"),
                         FileStem);

// Linked columns that the file writes at the end of its entities, after other entities, are
// found: a text per column, each with its own lines.
TEST_F(DxfImportOfTexts, LinkedColumnsAtTheEndStandAsColumnsOfTheTextTheyContinue) {
    const std::string path = testsupport::TestDataPath("dxf/geometry/mtext_columns_at_end.dxf");
    RecordModulo* root = Import(path);
    ASSERT_NE(root, nullptr);
    std::vector<std::string> texts;
    for (const PlacedText& text : TextsOf(*root))
        texts.push_back(text.text);
    // A text waiting for its columns is finished when the last of them is met.
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> expected = {"ALPHA|BETA|GAMMA", "ONE", "PLAIN", "THREE", "TWO"};
    EXPECT_EQ(texts, expected);
}

// A paragraph text of three columns whose middle one is empty (two column breaks in a row, or
// an empty linked text between two full ones): the third column's line stands in the third
// column, two column widths and gutters from the first, and the empty column makes no text.
TEST_F(DxfImportOfTexts, AnEmptyColumnKeepsItsPlaceAndMakesNoText) {
    for (const char* file : {"mtext_columns_empty.dxf", "mtext_columns_empty_linked.dxf"}) {
        SCOPED_TRACE(file);
        RecordModulo* root = Import(testsupport::TestDataPath(std::string("dxf/geometry/") + file));
        ASSERT_NE(root, nullptr);
        const std::vector<PlacedText> texts = TextsOf(*root);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "ALPHA");
        EXPECT_EQ(texts[1].text, "GAMMA");
        // Columns 15 wide with gutters of 5 from x 10: the third starts at x 50.
        EXPECT_NEAR(texts[0].x, 10, 1.0);
        EXPECT_NEAR(texts[1].x, 50, 1.0);
    }
}

// Every inline code of a paragraph text is read, lower-case ones too: what the program shows
// (special characters, a character by its number, fractions, tabs) is shown, what only changes
// the look of the characters (font, colour, height, width, slant, tracking, lines over and under
// them, braces) leaves no trace.
TEST_F(DxfImportOfTexts, EveryInlineCodeOfAParagraphTextIsRead) {
    struct Case {
        const char* raw; // as mtext_codes.dxf holds it, in its order
        const char* shown;
    };
    const Case cases[] = {
        {"{\\fArial|b1|i0|c0|p34;Bold}", "Bold"},
        {"A{\\C1;red}B", "AredB"},
        {"\\pxqc;HUND", "HUND"},
        {"%%d %%c %%p", "\xB0 \xF8 \xB1"},
        {"1\\S1/2; 3\\S1#4;", "1 1/2 3 1/4"},
        {"\\U+00B0C \\U+2205", "\xB0"
                               "C \xF8"},
        {"A^IB", "A B"},
        {"{\\H2x;\\W0.8;\\T1.1;\\Q15;\\c255;\\A1;word}", "word"},
        {"\\Lunder\\l \\Oover\\o \\Kstrike\\k", "under over strike"},
        {"a\\~b\\\\c\\{d\\}", "a b\\c{d}"},
        {"x\\S+0.1^-0.2;", "x+0.1 -0.2"},
        {"{\\fArial;A}{\\fArial;B}", "AB"},
        {"B\\S^ 1;x\\S2^ ;", "B1x2"},
    };
    RecordModulo* root = Import(testsupport::TestDataPath("dxf/geometry/mtext_codes.dxf"));
    ASSERT_NE(root, nullptr);
    for (size_t i = 0; i < messages_.Texts().size(); ++i)
        EXPECT_NE(messages_.Titles()[i], "Errore") << messages_.Texts()[i];
    const std::vector<PlacedText> texts = TextsOf(*root);
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i].text, cases[i].shown) << cases[i].raw;
}

// Blanks before a text's first word: a one-line label keeps them, as does a paragraph text that
// is not wrapped; in a wrapped one they fill a line of their own where the first word does not
// fit after them, and the word starts the next line. The lines are the reader's.
TEST_F(DxfImportOfTexts, LeadingBlanksStandWhereTheReaderPutsThem) {
    const std::string path = testsupport::TestDataPath("dxf/geometry/text_leading_blanks.dxf");
    const Reading reading = Read(path);
    ASSERT_TRUE(reading.read) << reading.output;
    RecordModulo* root = Import(path);
    ASSERT_NE(root, nullptr);
    const std::vector<PlacedText> texts = TextsOf(*root);
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(reading.boxes.size(), texts.size());
    const char* const expected[] = {" 25.805", "|WORD WORD", "  WORD"};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reading.boxes[i].text, expected[i]) << "the reader";
        EXPECT_EQ(texts[i].text, expected[i]);
    }
}

// A text wider than the program's text styles hold (width factor 4, at most 250 %) imports as
// the widest text they hold, and the drawing stays usable.
TEST_F(DxfImportOfTexts, ATextWiderThanAStyleHoldsImportsAtTheWidestWidth) {
    RecordModulo* root = Import(testsupport::TestDataPath("dxf/geometry/text_wide.dxf"));
    ASSERT_NE(root, nullptr);
    for (size_t i = 0; i < messages_.Texts().size(); ++i)
        EXPECT_NE(messages_.Titles()[i], "Errore") << messages_.Texts()[i];
    const std::vector<PlacedText> texts = TextsOf(*root);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "HNH");
    CCADFrame* frame = nullptr;
    CExchangeView* view = Show(*root, frame);
    ASSERT_NE(view, nullptr);
    const QImage image = Shown(*view);
    // "HNH" at height 3: about 3 x 3.2 units wide in its font, 2.5 times that.
    const double within[4] = {5, 15, 95, 30};
    double ink[4];
    ASSERT_TRUE(InkBox(*view, image, within, ink));
    EXPECT_NEAR(ink[2] - ink[0], 2.5 * 3 * 3.2, 1.0);
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
}

// A line of 2,000 characters, imported whole, goes out whole again: the file between the program
// and the DXF plug-in carries a line as the drawing holds it, and nothing is told as changed.
TEST_F(DxfImportOfTexts, ALongLineGoesOutWhole) {
    RecordModulo* root = Import(testsupport::TestDataPath("dxf/geometry/long_line.dxf"));
    ASSERT_NE(root, nullptr);
    const std::vector<PlacedText> texts = TextsOf(*root);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text.size(), 2000u) << "the import keeps the whole line";
    CCADFrame* frame = nullptr;
    CExchangeView* view = Show(*root, frame);
    ASSERT_NE(view, nullptr);
    messages_.Texts().clear();
    messages_.Titles().clear();
    const std::string exported = dir_.filePath("long_line.dxf").toStdString();
    ASSERT_NO_FATAL_FAILURE(Export(*view, exported));
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        exported, "for e in doc.modelspace().query('TEXT MTEXT'):\n"
                  "    print('LENGTH', len(e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_NE(reading.output.find("LENGTH 2000\n"), std::string::npos) << reading.output;
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
}

} // namespace

} // namespace dxf_import_texts_test
