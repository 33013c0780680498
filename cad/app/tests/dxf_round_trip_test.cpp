// A DXF plan imported with File > Importa > DXF and written again with File > Esporta > DXF, as
// a user sends a drawing back to the program it came from: python3-ezdxf reads the file written
// and the file imported, and every coordinate, text and size of the one must be the other's.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/decimal_comma_locale.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/fatal_recorder.h"

namespace dxf_round_trip_test {

namespace {

// Every entity of the model space as ezdxf reads it, one line each: its kind, then its numbers
// (as Python's repr writes them, which reads back exactly) and, for a text, its characters last.
constexpr char kEntities[] =
    "def numbers(values):\n"
    "    return ' '.join(repr(float(v)) for v in values)\n"
    "def xy(p):\n"
    "    return (p[0], p[1])\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'LINE':\n"
    "        print('ENTITY LINE', numbers(xy(e.dxf.start) + xy(e.dxf.end)))\n"
    "    elif t == 'CIRCLE':\n"
    "        print('ENTITY CIRCLE', numbers(xy(e.dxf.center) + (e.dxf.radius,)))\n"
    "    elif t == 'ARC':\n"
    "        s, f = e.start_point, e.end_point\n"
    "        print('ENTITY ARC', numbers(xy(e.dxf.center) + (e.dxf.radius, s.x, s.y, f.x, f.y)))\n"
    "    elif t == 'LWPOLYLINE':\n"
    "        print('ENTITY LWPOLYLINE', numbers([c for p in e.get_points('xy') for c in p]))\n"
    "    elif t == 'TEXT':\n"
    "        style = doc.styles.get(e.dxf.style)\n"
    "        bold, italic = False, False\n"
    "        if style is not None and style.has_extended_font_data:\n"
    "            family, italic, bold = style.get_extended_font_data()\n"
    "        print('ENTITY TEXT', numbers(xy(e.get_placement()[1]) + (e.dxf.height, e.dxf.width)),"
    " int(bold), int(italic), e.dxf.text)\n";

struct Entity {
    std::string kind;
    std::vector<double> numbers;
    std::string rest; // a text's font flags and characters
};

std::vector<Entity> EntitiesOf(const std::string& output) {
    std::vector<Entity> entities;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("ENTITY ", 0) != 0) continue;
        std::istringstream words(line.substr(7));
        Entity e;
        words >> e.kind;
        const int count = e.kind == "LINE"     ? 4
                          : e.kind == "CIRCLE" ? 3
                          : e.kind == "ARC"    ? 7
                          : e.kind == "TEXT"   ? 4
                                               : -1;
        std::string word;
        while ((count < 0 || static_cast<int>(e.numbers.size()) < count) && words >> word)
            e.numbers.push_back(std::stod(word));
        std::getline(words, e.rest);
        entities.push_back(e);
    }
    return entities;
}

// Where the program holds each label of a drawing module: its origin and its height.
struct Label {
    double x = 0, y = 0, height = 0;
};
std::vector<Label> LabelsOf(RecordModulo& module) {
    std::vector<Label> labels;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoScritta) {
            Label label;
            std::memcpy(&label.x, o.fissa + kOffOrigine, sizeof label.x);
            std::memcpy(&label.y, o.fissa + kOffOrigine + 8, sizeof label.y);
            RecordStileTesto style{};
            StileTestoOggetto(module, o, style, false);
            double factor = 0;
            std::memcpy(&factor, o.fissa + kOffScrittaFattore, sizeof factor);
            label.height = style.hc * factor;
            labels.push_back(label);
        }
        TerminateOggetto(o);
    }
    return labels;
}

class DxfRoundTrip : public dxftest::DxfWindow {
  protected:
    void TearDown() override {
        DxfWindow::TearDown();
        SetFileDialogRunner(nullptr);
    }

    // File > Esporta > DXF of everything the imported drawing holds, from its own window, with the
    // export's origin at the drawing's origin: the view is set so that both the origin and the
    // plan show, a window is drawn around them, then the origin is clicked.
    bool ExportImported(const std::string& target) {
        CCADFrame* frame = nullptr;
        CExchangeView* view = ShowImported(QSize(700, 500), frame);
        if (view == nullptr) return false;
        uint8_t* grc = view->GetModule()->grc;
        const double origin[3] = {0, 0, 1e-8}; // about 26 km a pixel
        SetVistaGRC(grc, origin, 11);
        view->InvalidateView();
        view->UpdateWindow();
        auto pixel = [&](double x, double y) {
            int32_t p[2];
            const double world[3] = {x, y, 0};
            TrasMondoPixel(grc, p, world);
            return QPoint(p[0], p[1]);
        };
        return Export(frame, view, target, pixel(0, 0) + QPoint(2, -2), pixel(1e7, 1e7),
                      pixel(1e7, 1e7) + QPoint(5, 5), QPoint(3, -3));
    }

    // File > Esporta > DXF of a drawing that stands about its origin: the drawing shown whole, a
    // window from corner to corner of the view, then the drawing's origin as the export's (to
    // within a pixel: the first line's start tells where it went).
    bool ExportShown(const std::string& target) {
        CCADFrame* frame = nullptr;
        CExchangeView* view = ShowImported(QSize(1400, 1100), frame);
        if (view == nullptr) return false;
        return Export(frame, view, target, QPoint(2, 2), QPoint(view->width() - 3, view->height() - 3),
                      QPoint(view->width() / 2, view->height() / 2), QPoint(3, 3));
    }

    // File > Esporta > DXF in the window of view: a selection window from corner a to corner b,
    // ended with a right click at c, then the drawing's origin clicked as the export's. The pointer
    // comes to each point from approach beside it. True when the command ended with target written.
    bool Export(CCADFrame* frame, CExchangeView* view, const std::string& target, QPoint a, QPoint b,
                QPoint c, QPoint approach) {
        auto click = [&](QPoint p, Qt::MouseButton button) {
            QTest::mouseMove(view, p + approach);
            QTest::mouseMove(view, p);
            QTest::mouseClick(view, button, {}, p);
            run_.Idle();
        };
        dxftest::g_dialogFile = target;
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0),
                                 0);
        run_.Idle();
        if (!view->IsCommandRunning()) return false;
        view->HideCursor();
        click(a, Qt::LeftButton);
        click(b, Qt::LeftButton);
        click(c, Qt::RightButton);
        if (!view->IsCommandRunning()) return false;
        int32_t origin[2];
        const double world[3] = {0, 0, 0};
        TrasMondoPixel(view->GetModule()->grc, origin, world);
        click(QPoint(origin[0], origin[1]), Qt::LeftButton);
        const bool written = !view->IsCommandRunning() && QFile::exists(QString::fromStdString(target));
        frame->SendMessage(WM_CLOSE, 0, 0);
        run_.Idle();
        return written;
    }

    // The faces that the styles of the texts name, one "FACE '<face>'" line a text as ezdxf reads
    // them, in the DXF the program exports of the geometry fixture imported.
    std::string ExportedTextFaces(const char* fixture) {
        const std::string source = dir_.filePath(fixture).toStdString();
        EXPECT_TRUE(QFile::copy(
            QString::fromStdString(testsupport::TestDataPath(std::string("dxf/geometry/") + fixture)),
            QString::fromStdString(source)));
        Import(source);
        EXPECT_GT(view_->importedModuleCode, 0);
        const std::string written = dir_.filePath("written.dxf").toStdString();
        EXPECT_TRUE(ExportShown(written));
        const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
            written, "for e in doc.modelspace().query('TEXT'):\n"
                     "    style = doc.styles.get(e.dxf.style)\n"
                     "    face = style.get_extended_font_data()[0] if style.has_extended_font_data else ''\n"
                     "    print('FACE', repr(face))\n");
        EXPECT_TRUE(reading.ran) << reading.output;
        return reading.output;
    }

    QTemporaryDir dir_;
};

// A survey plan at its real coordinates (x 310000, y 5820040, to the micrometre) with labels in
// a plain, a bold and an italic TrueType style: each line, arc, circle, polyline and label comes
// back where the file put it and as large, exported once and again after a second import.
TEST_F(DxfRoundTrip, ASurveyPlanComesBackWithEveryCoordinateAndSize) {
    // A copy in the test's folder, where the reader may leave its script.
    const std::string source = dir_.filePath("survey.dxf").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::TestDataPath("dxf/plans/survey.dxf")),
                            QString::fromStdString(source)));
    const dxftest::IndependentReading original = dxftest::ReadWithEzdxf(source, kEntities);
    ASSERT_TRUE(original.ran) << original.output;
    const std::vector<Entity> want = EntitiesOf(original.output);
    ASSERT_EQ(want.size(), 8u) << original.output;

    std::string imported = source;
    std::vector<Label> first;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("export " + std::to_string(round));
        view_->importedModuleCode = 0;
        Import(imported);
        ASSERT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
        ASSERT_GT(view_->importedModuleCode, 0);
        RecordModulo* module = nullptr;
        GetPointerModulo(*CADApp()->EngineDocument(), view_->importedModuleKind, view_->importedModuleCode,
                         module);
        ASSERT_NE(module, nullptr);
        // The labels stand where the first import put them, as large.
        const std::vector<Label> labels = LabelsOf(*module);
        ASSERT_EQ(labels.size(), 3u);
        if (round == 1) first = labels;
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_NEAR(labels[i].x, first[i].x, 1e-6) << i;
            EXPECT_NEAR(labels[i].y, first[i].y, 1e-6) << i;
            EXPECT_NEAR(labels[i].height, first[i].height, 1e-12 * first[i].height) << i;
        }
        const std::string written = dir_.filePath(QString("piano%1.dxf").arg(round)).toStdString();
        ASSERT_TRUE(ExportImported(written));
        const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(written, kEntities);
        ASSERT_TRUE(reading.ran) << reading.output;
        EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
        const std::vector<Entity> got = EntitiesOf(reading.output);
        ASSERT_EQ(got.size(), want.size()) << reading.output;
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].kind + want[i].rest);
            EXPECT_EQ(got[i].kind, want[i].kind);
            EXPECT_EQ(got[i].rest, want[i].rest);
            ASSERT_EQ(got[i].numbers.size(), want[i].numbers.size());
            // Coordinates of a few million metres to the micrometre and beyond: what a file of
            // 15 significant digits holds. Sizes to as many digits. A label goes out anchored at
            // its bottom rather than its base line: its place is compared in the program above.
            for (size_t k = want[i].kind == "TEXT" ? 2 : 0; k < want[i].numbers.size(); ++k)
                EXPECT_NEAR(got[i].numbers[k], want[i].numbers[k],
                            1e-13 * std::max(1.0, std::fabs(want[i].numbers[k])))
                    << k;
        }
        imported = written;
        messages_.Texts().clear();
        messages_.Titles().clear();
    }
}

// Every text of the model space as ezdxf reads it, one line each: its kind, the directions of its
// own x and y axes in the drawing (a backward or upside-down one-line text's turned), for a
// paragraph text its insertion point and attachment point, then its characters.
constexpr char kTexts[] =
    "import math\n"
    "from ezdxf.math import Vec3\n"
    "def numbers(values):\n"
    "    return ' '.join(repr(float(v)) for v in values)\n"
    "lines = doc.modelspace().query('LINE')\n"
    "print('ORIGIN', numbers((lines[0].dxf.start.x, lines[0].dxf.start.y) if len(lines) else (0, 0)))\n"
    "for e in doc.modelspace():\n"
    "    t = e.dxftype()\n"
    "    if t == 'TEXT':\n"
    "        ocs, a = e.ocs(), math.radians(e.dxf.rotation)\n"
    "        x = Vec3(ocs.to_wcs((math.cos(a), math.sin(a), 0))) * (-1 if e.is_backward else 1)\n"
    "        y = Vec3(ocs.to_wcs((-math.sin(a), math.cos(a), 0))) * (-1 if e.is_upside_down else 1)\n"
    "        print('TEXT TEXT', numbers((x.x, x.y, y.x, y.y, 0, 0, 0)), e.dxf.text)\n"
    "    elif t == 'MTEXT':\n"
    "        ucs, p = e.ucs(), e.dxf.insert\n"
    "        print('TEXT MTEXT', numbers((ucs.ux.x, ucs.ux.y, ucs.uy.x, ucs.uy.y, p.x, p.y,"
    " e.dxf.attachment_point)), e.plain_text(split=False).replace('\\n', '|'))\n";

struct ReadText {
    std::string kind;
    double axes[4] = {}; // x axis, y axis
    double point[2] = {};
    int attachment = 0;
    std::string text;
};

// The texts and the start of the first line (where the drawing's origin went).
std::vector<ReadText> TextsOf(const std::string& output, double (&origin)[2]) {
    std::vector<ReadText> texts;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("ORIGIN ", 0) == 0) {
            std::istringstream words(line.substr(7));
            words >> origin[0] >> origin[1];
        }
        if (line.rfind("TEXT ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        ReadText t;
        double attachment = 0;
        words >> t.kind >> t.axes[0] >> t.axes[1] >> t.axes[2] >> t.axes[3] >> t.point[0] >> t.point[1] >>
            attachment;
        t.attachment = static_cast<int>(attachment);
        std::getline(words, t.text);
        if (!t.text.empty() && t.text.front() == ' ') t.text.erase(0, 1);
        texts.push_back(t);
    }
    return texts;
}

// Whether each text of a module is drawn mirrored left to right (its text style's backward bit).
std::vector<bool> BackwardTextsOf(RecordModulo& module) {
    std::vector<bool> backward;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoScritta || o.tipo == kTipoTesto) {
            RecordStileTesto style{};
            StileTestoOggetto(module, o, style, false);
            backward.push_back((style.MD & 16) != 0);
        }
        TerminateOggetto(o);
    }
    return backward;
}

// A file of mirrored texts and how many texts it holds.
struct MirroredFile {
    const char* name;
    size_t texts;
};

class MirroredTexts : public DxfRoundTrip, public ::testing::WithParamInterface<MirroredFile> {};

// Paragraph texts mirrored by their extrusion and one-line texts mirrored by their extrusion or
// by their backward flag, a mirrored one first in the file and one last, among plain texts of
// the same style and height; paragraph texts seen from either side of the plane with no
// direction, a rotation or a direction along +X, 30, 45 and -45 degrees, +Y and -X, and one-line
// texts mirrored by the extrusion at five rotations; texts in Greek, Cyrillic and Japanese, plain,
// backward and mirrored: the program draws just the mirrored ones mirrored, and the exported file
// gives each text its own characters, axes and (for a paragraph text) insertion and attachment
// point as the file imported did.
TEST_P(MirroredTexts, ComeBackWithTheirCharactersAndMirrorAndTurnNoOtherText) {
    const std::string source = dir_.filePath(GetParam().name).toStdString();
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(testsupport::TestDataPath(std::string("dxf/geometry/") + GetParam().name)),
        QString::fromStdString(source)));
    const dxftest::IndependentReading original = dxftest::ReadWithEzdxf(source, kTexts);
    ASSERT_TRUE(original.ran) << original.output;
    double wantOrigin[2] = {}, gotOrigin[2] = {};
    const std::vector<ReadText> want = TextsOf(original.output, wantOrigin);
    ASSERT_EQ(want.size(), GetParam().texts) << original.output;

    Import(source);
    ASSERT_GT(view_->importedModuleCode, 0);
    RecordModulo* module = nullptr;
    GetPointerModulo(*CADApp()->EngineDocument(), view_->importedModuleKind, view_->importedModuleCode,
                     module);
    ASSERT_NE(module, nullptr);
    const std::vector<bool> backward = BackwardTextsOf(*module);
    ASSERT_EQ(backward.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Mirrored when its axes turn the other way round than the drawing's.
        const bool mirrored = want[i].axes[0] * want[i].axes[3] - want[i].axes[1] * want[i].axes[2] < 0;
        EXPECT_EQ(backward[i], mirrored) << want[i].kind << " " << want[i].text;
    }

    const std::string written = dir_.filePath("written.dxf").toStdString();
    ASSERT_TRUE(ExportShown(written));
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(written, kTexts);
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    const std::vector<ReadText> got = TextsOf(reading.output, gotOrigin);
    ASSERT_EQ(got.size(), want.size()) << reading.output;
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].kind + " " + want[i].text);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].text, want[i].text);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i].axes[k], want[i].axes[k], 1e-9) << "axis " << k;
        if (want[i].kind != "MTEXT") continue;
        EXPECT_EQ(got[i].attachment, want[i].attachment);
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(got[i].point[k] - gotOrigin[k], want[i].point[k] - wantOrigin[k], 1e-9 * 200)
                << "insertion point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MirroredTexts,
                         ::testing::Values(MirroredFile{"texts_mirrored_first.dxf", 6},
                                           MirroredFile{"texts_mirrored_last.dxf", 6},
                                           MirroredFile{"texts_mirrored_directions.dxf", 23},
                                           MirroredFile{"texts_scripts.dxf", 5}),
                         [](const ::testing::TestParamInfo<MirroredFile>& info) {
                             const std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// Lines, arcs and circles drawn with a lineweight go out as lines, arcs and circles of that
// lineweight, as the file gave them.
TEST_F(DxfRoundTrip, CurvesWithALineweightGoOutAsThemselves) {
    const std::string source = dir_.filePath("weights.dxf").toStdString();
    {
        QFile file(QString::fromStdString(source));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n5\n20\n100\nAcDbEntity\n8\n0\n370\n50\n100\nAcDbLine\n"
                   "10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                   "0\nARC\n5\n21\n100\nAcDbEntity\n8\n0\n370\n100\n100\nAcDbCircle\n"
                   "10\n20\n20\n0\n30\n0\n40\n5\n100\nAcDbArc\n50\n0\n51\n90\n"
                   "0\nCIRCLE\n5\n22\n100\nAcDbEntity\n8\n0\n370\n211\n100\nAcDbCircle\n"
                   "10\n40\n20\n0\n30\n0\n40\n5\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    Import(source);
    ASSERT_GT(view_->importedModuleCode, 0);
    const std::string written = dir_.filePath("written.dxf").toStdString();
    ASSERT_TRUE(ExportShown(written));
    const dxftest::IndependentReading reading =
        dxftest::ReadWithEzdxf(written, "for e in doc.modelspace():\n"
                                        "    print('ENTITY', e.dxftype(), e.dxf.lineweight)\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_NE(reading.output.find("ENTITY LINE 50\nENTITY ARC 100\nENTITY CIRCLE 211\n"), std::string::npos)
        << reading.output;
}

// Polylines drawn as bands of a constant width, of a width tapering along each segment and of no
// width, each without and with a lineweight, and a parcel of a small constant width: each goes
// out with the widths the file gave each of its vertices and with its own lineweight.
TEST_F(DxfRoundTrip, PolylineWidthsGoOutAsTheDrawingHoldsThem) {
    // Each polyline as ezdxf reads it: its lineweight, then the width each segment starts and
    // ends with (a vertex without widths of its own takes the constant width; the last vertex of
    // an open polyline starts no segment).
    constexpr char kWidths[] =
        "for e in doc.modelspace().query('LWPOLYLINE'):\n"
        "    widths, points = [], e.get_points('xyse')\n"
        "    for x, y, s, f in points if e.closed else points[:-1]:\n"
        "        widths += [s, f] if s or f else [e.dxf.const_width] * 2\n"
        "    print('POLYLINE', e.dxf.lineweight, ' '.join(repr(float(w)) for w in widths))\n";
    const std::string source = dir_.filePath("polyline_widths.dxf").toStdString();
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("dxf/geometry/polyline_widths.dxf")),
                    QString::fromStdString(source)));
    const dxftest::IndependentReading original = dxftest::ReadWithEzdxf(source, kWidths);
    ASSERT_TRUE(original.ran) << original.output;
    auto polylines = [](const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream rows(output);
        for (std::string row; std::getline(rows, row);)
            if (row.rfind("POLYLINE ", 0) == 0) lines.push_back(row);
        return lines;
    };
    const std::vector<std::string> want = polylines(original.output);
    ASSERT_EQ(want.size(), 7u) << original.output;
    // The same whatever the numbers' locale: the C locale and two with a decimal comma.
    for (const char* locale : {"C", "it_IT.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        testsupport::DecimalCommaLocale numbers(LC_NUMERIC, locale);
        if (std::strcmp(locale, "C") != 0) {
            ASSERT_TRUE(numbers.set());
        }
        view_->importedModuleCode = 0;
        Import(source);
        ASSERT_GT(view_->importedModuleCode, 0);
        const std::string written = dir_.filePath(QString("written-%1.dxf").arg(locale)).toStdString();
        ASSERT_TRUE(ExportShown(written));
        const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(written, kWidths);
        ASSERT_TRUE(reading.ran) << reading.output;
        EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
        EXPECT_EQ(polylines(reading.output), want) << reading.output;
    }
}

// A text in a TrueType style whose face (Arial) this computer may lack goes out in a style that
// names that face, not the face the program drew it with in its place.
TEST_F(DxfRoundTrip, ATextStyleKeepsTheFaceTheFileNames) {
    const std::string faces = ExportedTextFaces("text_style_arial.dxf");
    EXPECT_NE(faces.find("FACE 'Arial'\n"), std::string::npos) << faces;
    EXPECT_EQ(faces.find("Times New Roman"), std::string::npos) << faces;
}

// Texts in TrueType styles that name only their font file go out in styles that name the face of
// that file: of a file this computer lacks, of the bold file of another, and of an installed one.
TEST_F(DxfRoundTrip, ATextStyleOfAFontFileNamesTheFilesFace) {
    const std::string faces = ExportedTextFaces("text_style_font_files.dxf");
    EXPECT_NE(faces.find("FACE 'Arial'\nFACE 'Times New Roman'\nFACE 'Courier New'\nFACE 'DejaVu Sans'\n"),
              std::string::npos)
        << faces;
}

// A drawing of nested blocks imported, exported, and the export imported again into the same
// document, three times over: the block modules keep the names they came with, each taken name
// numbered once ("PANEL_1", "PANEL_2"), never growing round after round.
TEST_F(DxfRoundTrip, BlockNamesStayShortAndUniqueRoundAfterRound) {
    auto blockNames = [] {
        std::vector<std::string> names;
        int32_t count = 0;
        GetNumModuli(*CADApp()->EngineDocument(), count, kModuloBlocco);
        for (int32_t i = 1; i <= count; ++i) {
            DOC_ValueMD summary{};
            ReadValueModulo(*CADApp()->EngineDocument(), summary, i, kModuloBlocco);
            const std::u16string name(summary.nome);
            names.emplace_back(name.begin(), name.end());
        }
        return names;
    };
    std::string imported = dir_.filePath("inserts.dxf").toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::TestDataPath("dxf/geometry/inserts.dxf")),
                            QString::fromStdString(imported)));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("import " + std::to_string(round + 1));
        view_->importedModuleCode = 0;
        Import(imported);
        ASSERT_GT(view_->importedModuleCode, 0);
        std::vector<std::string> names = blockNames();
        ASSERT_EQ(names.size(), 2u * (round + 1));
        std::sort(names.begin(), names.end());
        std::vector<std::string> want;
        for (const char* base : {"PANEL", "TAG"})
            for (int k = 0; k <= round; ++k)
                want.push_back(k == 0 ? std::string(base) : std::string(base) + "_" + std::to_string(k));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want);
        imported = dir_.filePath(QString("round%1.dxf").arg(round + 1)).toStdString();
        ASSERT_TRUE(ExportShown(imported));
    }
}

} // namespace

} // namespace dxf_round_trip_test
