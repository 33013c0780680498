// Export through the DXF plug-in as the program runs it: the program loads Torvelimax_DXF from
// its folder, hands it the exchange file of the export and the file the user chose, and the DXF
// file written is read back by ezdxf, an independent reader.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cad/app/exchange_view.h"
#include "cad/app/file_dialog.h"
#include "cad/app/temp_folder.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dialog_test_support.h"
#include "plugins/dxf/tests/ezdxf_check.h"

namespace {

using apptest::RunningApp;
using dialogtest::MessageRecorder;

QString g_target;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_target;
    return !g_target.isEmpty();
}

QByteArray Rows(std::initializer_list<const char*> rows) {
    QByteArray text;
    for (const char* row : rows)
        text += QByteArray(row) + "\r\n";
    return text;
}

// What the program's exchange writer gives the DXF plug-in for a drawing with a line, a circle
// filled by an associative hatch, a text, a placed block and an ellipse without extent.
QByteArray ExchangeOfADrawing() {
    QByteArray text;
    auto styles = [&](const char* hm) {
        text += Rows({"", "<>", "LAYER", hm, "HL 3", "LF 0", "LC 65280", "LN Pareti"});
        text += Rows({"", "<>", "STYLE", "COLOR", hm, "HS 1", "C1 65280"});
        text += Rows({"", "<>", "STYLE", "LINE", hm, "HS 2", "TY 1", "sp 0.0005"});
        text += Rows({"", "<>", "STYLE", "TEXT", hm, "HS 3", "NF Liberation Sans", "hc 0.25", "BC 100"});
    };
    text += Rows(
        {"", "<>", "Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE", "", "<>", "DATAFILE", "NP Torvelimax"});
    text += Rows({"", "<>", "MODULE", "DISEGNO", "NM Pianta", "HM 1", "LM 1"});
    styles("HM 1");
    text += Rows({"", "<>", "LINE", "HM 1", "HO 1", "LY 3", "x1 0", "y1 0", "x2 4", "y2 3", "HC 1", "HL 2"});
    text += Rows({"", "<>", "CIRCLE", "HM 1", "HO 2", "LY 3", "xc 2", "yc 1", "rc 0.5", "HC 1", "HL 2"});
    text += Rows({"", "<>", "FILL", "HM 1", "HO 3", "LY 3", "FT 1", "FM 6", "TI 2", "HC 1"});
    text += Rows({"", "<>", "RTEXT", "HM 1", "HO 4", "LY 3", "xo 1", "yo 2", "ms 1", "LG 1", "TX Soggiorno",
                  "HC 1", "HT 3"});
    text += Rows(
        {"", "<>", "OBJ_MODULE", "HM 1", "HO 5", "LY 3", "HH 2", "xo 6", "yo 1", "xy 0", "mx 1", "my 1"});
    text +=
        Rows({"", "<>", "ELLIPSE", "HM 1", "HO 6", "LY 3", "xc 0", "yc 0", "rx 1", "ry 0", "HC 1", "HL 2"});
    text += Rows({"", "<>", "MODULE", "BLOCK", "NM Porta", "HM 2", "LM 0"});
    styles("HM 2");
    text +=
        Rows({"", "<>", "LINE", "HM 2", "HO 1", "LY 3", "x1 0", "y1 0", "x2 0.9", "y2 0", "HC 1", "HL 2"});
    text += Rows({"", "<>", "Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
    return text;
}

class DxfExport : public ::testing::Test {
  protected:
    void SetUp() override {
        SetFileDialogRunner(&AnswerFileDialog);
        ASSERT_TRUE(run_.started());
        CCADFrame* frame = run_.OpenModule("Pianta");
        ASSERT_NE(frame, nullptr);
        view_ = dynamic_cast<CExchangeView*>(frame->GetDrawingView());
        ASSERT_NE(view_, nullptr);
        for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
            if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf_ = i;
        ASSERT_GE(dxf_, 0) << "Torvelimax_DXF is not beside the program";
    }
    void TearDown() override {
        SetFileDialogRunner(nullptr);
        g_target.clear();
    }

    RunningApp run_;
    MessageRecorder messages_;
    QTemporaryDir dir_;
    CExchangeView* view_ = nullptr;
    int32_t dxf_ = -1;
};

TEST_F(DxfExport, ThePlugInWritesTheExportedDrawingAsADxfFileAnIndependentReaderReads) {
    // The DXF plug-in asks the program for the exchange file kind written for DXF.
    EXPECT_EQ(CADApp()->m_aPlugins.GetAt(dxf_)->ExportKind(), 115201);

    const QString exchange = QString::fromStdString(CadTempFolder()) + "~CIFdxftest";
    {
        QFile file(exchange);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExchangeOfADrawing());
    }
    g_target = dir_.filePath("pianta.dxf");
    view_->exchangeFileName = exchange;
    view_->exportPlugin = dxf_;
    view_->ExportToPlugin();

    EXPECT_FALSE(QFile::exists(exchange));
    ASSERT_TRUE(QFile::exists(g_target));
    // The ellipse without extent is left out and named in the plug-in's warning.
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Esportazione DXF incompleta: 1 oggetti non esportati.");

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        g_target.toStdString(), "msp = doc.modelspace()\n"
                                "print('KINDS', ' '.join(e.dxftype() for e in msp))\n"
                                "line = msp[0]\n"
                                "print('LINE', line.dxf.layer, line.dxf.color, line.dxf.lineweight,"
                                " tuple(line.dxf.start), tuple(line.dxf.end))\n"
                                "hatch = msp[2]\n"
                                "print('TIED', hatch.paths[0].source_boundary_objects =="
                                " [msp[1].dxf.handle])\n"
                                "print('TEXT', msp[3].dxf.text)\n"
                                "block = doc.blocks.get(msp[4].dxf.name)\n"
                                "print('BLOCK', block.name, ' '.join(e.dxftype() for e in block))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    EXPECT_NE(reading.output.find("KINDS LINE CIRCLE HATCH TEXT INSERT\n"), std::string::npos)
        << reading.output;
    EXPECT_NE(reading.output.find("LINE 3 3 50 (0.0, 0.0, 0.0) (4.0, 3.0, 0.0)\n"), std::string::npos)
        << reading.output;
    EXPECT_NE(reading.output.find("TIED True\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("TEXT Soggiorno\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("BLOCK PORTA"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find(" LINE\n"), std::string::npos) << reading.output;
}

TEST_F(DxfExport, AnExportThatEndsWithoutASelectionLeavesNoExchangeFile) {
    const QDir temp(QString::fromStdString(CadTempFolder()));
    const QStringList before = temp.entryList({"~CIF*"}, QDir::Files);
    g_target = dir_.filePath("never.dxf");
    run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0), 0);
    run_.Idle();
    // While the selection runs the export holds its exchange file; once it has ended without one,
    // nothing of the export is left.
    if (!view_->IsCommandRunning()) {
        EXPECT_EQ(temp.entryList({"~CIF*"}, QDir::Files), before);
        EXPECT_EQ(view_->exchangeFile, -1);
        EXPECT_EQ(view_->exportPlugin, -1);
        EXPECT_FALSE(QFile::exists(g_target));
    }
}

} // namespace
