// A DXF plan imported with File > Importa > DXF and written again with File > Esporta > DXF, as
// a user sends a drawing back to the program it came from: python3-ezdxf reads the file written
// and the file imported, and every coordinate, text and size of the one must be the other's.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"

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
        const int count = e.kind == "LINE"         ? 4
                          : e.kind == "CIRCLE"     ? 3
                          : e.kind == "ARC"        ? 7
                          : e.kind == "TEXT"       ? 4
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
        auto click = [&](QPoint p, Qt::MouseButton button) {
            QTest::mouseMove(view, p + QPoint(3, -3));
            QTest::mouseMove(view, p);
            QTest::mouseClick(view, button, {}, p);
            run_.Idle();
        };
        dxftest::g_dialogFile = target;
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0), 0);
        run_.Idle();
        if (!view->IsCommandRunning()) return false;
        view->HideCursor();
        click(pixel(0, 0) + QPoint(2, -2), Qt::LeftButton);
        click(pixel(1e7, 1e7), Qt::LeftButton);
        click(pixel(1e7, 1e7) + QPoint(5, 5), Qt::RightButton);
        if (!view->IsCommandRunning()) return false;
        click(pixel(0, 0), Qt::LeftButton);
        const bool written = !view->IsCommandRunning() && QFile::exists(QString::fromStdString(target));
        frame->SendMessage(WM_CLOSE, 0, 0);
        run_.Idle();
        return written;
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
        GetPointerModulo(*CADApp()->EngineDocument(), view_->importedModuleKind, view_->importedModuleCode, module);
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

} // namespace

} // namespace dxf_round_trip_test
