// Polylines through the DXF plug-in as the program runs it (the second half of Esporta > DXF:
// the program hands Torvelimax_DXF the exchange file and the file the user chose), read back by
// ezdxf, an independent reader: no element of a polyline vanishes without a word.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"

namespace dxf_export_polylines_test {

namespace {

using apptest::Rows;
using apptest::RunningApp;
using dialogtest::MessageRecorder;

QString g_target;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_target;
    return !g_target.isEmpty();
}

// A drawing of two polylines: a line, half an ellipse run clockwise over its top, a line and a
// quadratic spline piece; and one of a spline piece alone.
QByteArray ExchangeOfPolylines() {
    QByteArray text;
    text += Rows(
        {"", "<>", "Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE", "", "<>", "DATAFILE", "NP Torvelimax"});
    text += Rows({"", "<>", "MODULE", "DISEGNO", "NM Pianta", "HM 1", "LM 1"});
    text += Rows({"", "<>", "LAYER", "HM 1", "HL 3", "LF 0", "LC 255", "LN Profili"});
    text += Rows({"", "<>", "STYLE", "COLOR", "HM 1", "HS 1", "C1 255"});
    text += Rows({"", "<>", "STYLE", "LINE", "HM 1", "HS 2", "TY 1", "sp 0.0005"});
    text += Rows({"", "<>", "POLYLINE", "HM 1", "HO 1", "LY 3", "CH 0"});
    text += Rows({"<<", "Line", "x1 0", "y1 0", "x2 4", "y2 0", ">>"});
    text += Rows({"<<", "EllipseArc", "xc 6", "yc 0", "rx 2", "ry 1", "xy 0", "a1 3.141592653589793",
                  "aa -3.141592653589793", ">>"});
    text += Rows({"<<", "Line", "x1 8", "y1 0", "x2 8", "y2 -3", ">>"});
    text += Rows({"<<", "QSpline", "x1 8", "y1 -3", ">>"});
    text += Rows({"HC 1", "HL 2"});
    text += Rows({"", "<>", "POLYLINE", "HM 1", "HO 2", "LY 3", "CH 0"});
    text += Rows({"<<", "QSpline", "x1 0", "y1 0", ">>"});
    text += Rows({"HC 1", "HL 2"});
    text += Rows({"", "<>", "Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
    return text;
}

struct Vertex {
    double x = 0, y = 0, bulge = 0;
};

std::vector<Vertex> VerticesIn(const std::string& output) {
    std::vector<Vertex> vertices;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("V ", 0) != 0) continue;
        std::istringstream row(line.substr(2));
        Vertex v;
        row >> v.x >> v.y >> v.bulge;
        vertices.push_back(v);
    }
    return vertices;
}

TEST(DxfExportPolylines, EllipticElementsGoOutAsSegmentsOnTheCurveAndOthersAreTold) {
    SetFileDialogRunner(&AnswerFileDialog);
    RunningApp run;
    ASSERT_TRUE(run.started());
    MessageRecorder messages;
    QTemporaryDir dir;
    CCADFrame* frame = run.OpenModule("Pianta");
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CExchangeView*>(frame->GetDrawingView());
    ASSERT_NE(view, nullptr);
    int32_t dxf = -1;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf = i;
    ASSERT_GE(dxf, 0) << "Torvelimax_DXF is not beside the program";

    const QString exchange = QString::fromStdString(CadTempFolder()) + "~CIFpolylines";
    {
        QFile file(exchange);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExchangeOfPolylines());
    }
    g_target = dir.filePath("profili.dxf");
    view->exchangeFileName = exchange;
    view->exportPlugin = dxf;
    view->ExportToPlugin();
    SetFileDialogRunner(nullptr);
    g_target.clear();

    ASSERT_TRUE(QFile::exists(dir.filePath("profili.dxf")));
    // The spline pieces have no DXF form here: told one by one, with the polyline left empty.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(
        messages.Texts()[0],
        "Esportazione DXF incompleta: 2 elementi di polilinea non esportati e 1 oggetto non esportato.");

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        dir.filePath("profili.dxf").toStdString(), "msp = doc.modelspace()\n"
                                                   "print('KINDS', ' '.join(e.dxftype() for e in msp))\n"
                                                   "for x, y, b in msp[0].get_points('xyb'):\n"
                                                   "    print('V', repr(x), repr(y), repr(b))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    EXPECT_NE(reading.output.find("KINDS LWPOLYLINE\n"), std::string::npos) << reading.output;
    const std::vector<Vertex> vertices = VerticesIn(reading.output);
    // The line's two ends, the half ellipse in 80 segments, the last line's end.
    ASSERT_EQ(vertices.size(), 83u) << reading.output;
    EXPECT_NEAR(vertices.front().x, 0, 1e-9);
    EXPECT_NEAR(vertices.back().x, 8, 1e-9);
    EXPECT_NEAR(vertices.back().y, -3, 1e-9);
    double top = 0;
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const Vertex& v = vertices[i];
        EXPECT_EQ(v.bulge, 0.0);
        // Every vertex lies on the ellipse, over its top, left to right.
        EXPECT_NEAR(std::pow((v.x - 6) / 2, 2) + v.y * v.y, 1.0, 1e-9);
        EXPECT_GE(v.y, -1e-12);
        EXPECT_GT(v.x, vertices[i - 1].x);
        top = std::max(top, v.y);
    }
    EXPECT_NEAR(top, 1.0, 1e-9);
    // Cut as the program cuts a whole ellipse into 160 segments: between two vertices the chord
    // stays within 1/4000 of the curve's size.
    for (size_t i = 2; i + 1 < vertices.size(); ++i) {
        const double mx = (vertices[i - 1].x + vertices[i].x) / 2,
                     my = (vertices[i - 1].y + vertices[i].y) / 2;
        const double scale = std::sqrt(std::pow((mx - 6) / 2, 2) + my * my);
        EXPECT_LT(1 - scale, 2.5e-4) << i;
    }
}

} // namespace

} // namespace dxf_export_polylines_test
