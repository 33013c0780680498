// File > Importa > DXF of plans whose layers and names decide what the user sees: what the file's
// own reader hides stays hidden, and the notice says what the program's code page cannot hold.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/fatal_recorder.h"

namespace dxf_import_layers_test {

namespace {

class DxfImportLayers : public dxftest::DxfWindow {
  protected:
    // A copy of a fixture in the test's own folder, where the reader may leave its script.
    std::string CopyOf(const std::string& path) {
        const QString copy = dir_.filePath(QFileInfo(QString::fromStdString(path)).fileName());
        QFile::copy(QString::fromStdString(path), copy);
        return copy.toStdString();
    }
    QTemporaryDir dir_;
};

// The inked pixels of the view's picture in a square of the world around (x, y).
int InkAround(CExchangeView& view, const QImage& image, double x, double y, double half) {
    int32_t low[2], high[2];
    const double a[3] = {x - half, y - half, 0}, b[3] = {x + half, y + half, 0};
    TrasMondoPixel(view.GetModule()->grc, low, a);
    TrasMondoPixel(view.GetModule()->grc, high, b);
    int inked = 0;
    for (int px = low[0]; px <= high[0]; ++px)
        for (int py = high[1]; py <= low[1]; ++py)
            if (image.rect().contains(px, py) && (image.pixel(px, py) & 0xFFFFFF) != 0xFFFFFF) ++inked;
    return inked;
}

// Callout bubbles placed on a layer that is off and on one that is on, their numbers on a third
// layer that is on: the numbers of the hidden bubbles are hidden with them, as the file's own
// reader draws the plan; the others show with their bubbles.
TEST_F(DxfImportLayers, AttributesOfAnInstanceOnALayerThatIsOffAreHiddenWithIt) {
    const std::string path = CopyOf(testsupport::TestDataPath("dxf/plans/callouts.dxf"));
    // What the reader draws: an INSERT on a layer that is off is not drawn, its attributes neither.
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        path, "for insert in doc.modelspace().query('INSERT'):\n"
              "    on = doc.layers.get(insert.dxf.layer).is_on()\n"
              "    for a in insert.attribs:\n"
              "        print('ATTRIB', a.dxf.text, a.dxf.insert.x, a.dxf.insert.y, int(on))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    ASSERT_NE(reading.output.find("ATTRIB 43 23.0 28.5 0\n"), std::string::npos) << reading.output;
    ASSERT_NE(reading.output.find("ATTRIB 44 73.0 28.5 1\n"), std::string::npos) << reading.output;

    Import(path);
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    CCADFrame* frame = nullptr;
    CExchangeView* view = ShowImported(QSize(1000, 700), frame);
    ASSERT_NE(view, nullptr);
    view->InvalidateView();
    view->UpdateWindow();
    const QImage image = RasterDCImage(view->BackBufferDC())->copy();
    // The numbers stand 3 high from (23, 28.5) and (73, 28.5), inside their bubbles of radius 4.
    EXPECT_EQ(InkAround(*view, image, 25, 30, 3.5), 0) << "the number 43 floats without its bubble";
    EXPECT_GT(InkAround(*view, image, 75, 30, 3.5), 0) << "the number 44 shows";
    frame->SendMessage(WM_CLOSE, 0, 0);
    run_.Idle();
}

// The labels of a drawing module: their characters and their layer's name, "|" between them.
std::vector<std::u16string> LabelsOf(RecordModulo& module) {
    std::vector<std::u16string> labels;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoScritta) {
            char16_t text[kMaxCaratteriScritta] = {};
            std::u16string label(text, static_cast<size_t>(CaratteriScritta(o, text)));
            labels.push_back(label + u"|" + std::u16string(module.layer[IndiceLayer(o.layer)].nome));
        }
        TerminateOggetto(o);
    }
    return labels;
}

// A Russian plan in its code page (ANSI_1251), in ANSI_1252 with its Cyrillic letters written as
// "\U+XXXX" (R2000), and in UTF-8 (R2018): every text, layer and block comes in with its own
// characters, those the program's code page lacks too, as a text or name typed in the program
// keeps them, and no notice says otherwise.
TEST_F(DxfImportLayers, TextsAndNamesKeepTheirCharacters) {
    struct Case {
        const char* file;
        std::u16string latin, layer;
    } cases[] = {
        {"lettering_1251.dxf", u"Quota 25 \u00B0C \u2013 3 \u20AC", u"Quote"},
        {"lettering_escaped.dxf", u"Citt\u00E0 \u2013 25 \u00B0C, caf\u00E9 3 \u20AC", u"Stra\u00DFe"},
        {"lettering_utf8.dxf", u"Citt\u00E0 \u2013 25 \u00B0C, caf\u00E9 3 \u20AC", u"Stra\u00DFe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = testsupport::TestDataPath(std::string("dxf/plans/") + c.file);
        if (std::string(c.file) == "lettering_escaped.dxf") {
            // This ezdxf writes adjacent "\U+" escapes that its own reader cannot decode: the
            // file itself shows the Russian text.
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_TRUE(file.readAll().contains("\n\\U+0441\\U+0442.426 "));
        } else {
            // The reader finds the Russian text.
            const std::string command = "/usr/bin/python3 -c \"import sys, ezdxf\n"
                                        "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT'):"
                                        " print('TEXT', e.dxf.text)\" '" +
                                        path + "' 2>&1";
            std::string output;
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[4096];
                for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                    output.append(buffer, got);
                pclose(pipe);
            }
            ASSERT_NE(output.find("TEXT \xD1\x81\xD1\x82.426"), std::string::npos) << output;
        }
        messages_.Texts().clear();
        messages_.Titles().clear();
        view_->importedModuleCode = 0;
        Import(path);
        EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
        RecordModulo* module = ImportedModule();
        ASSERT_NE(module, nullptr);
        const std::u16string foundation = u"\u0424\u0443\u043D\u0434\u0430\u043C\u0435\u043D\u0442";
        const std::vector<std::u16string> want = {u"\u0441\u0442.426 " + foundation + u"|" + foundation,
                                                  c.latin + u"|" + c.layer,
                                                  u"\u0424\u0430\u0441\u0430\u0434|" + c.layer};
        EXPECT_EQ(LabelsOf(*module), want);
        // The block the drawing places, by its own name.
        int32_t blocks = 0;
        GetNumModuli(*CADApp()->EngineDocument(), blocks, kModuloBlocco);
        bool found = false;
        for (int32_t i = 1; i <= blocks; ++i) {
            DOC_ValueMD summary{};
            ReadValueModulo(*CADApp()->EngineDocument(), summary, i, kModuloBlocco);
            found = found || std::u16string(summary.nome) == u"\u0411\u043B\u043E\u043A";
        }
        EXPECT_TRUE(found);
    }
}

// Each text that lost a character counts once in the notice, whatever its kind: a one-line text,
// a paragraph text, a paragraph text of two linked columns; a text whose characters the program
// keeps, though its code page lacks them, counts not at all; a name that lost one counts as a name.
TEST_F(DxfImportLayers, TheNoticeCountsEachTextThatLostACharacterOnce) {
    // A UTF-8 file (AC1024): each text but the last holds a byte UTF-8 does not read (FF); the
    // last a Cyrillic letter (D0 A4), kept, and stands on a layer whose name holds that byte.
    const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n"
                            "0\nTEXT\n5\nA1\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\xFF one\n"
                            "0\nMTEXT\n5\nA2\n8\n0\n10\n0\n20\n5\n40\n1\n1\n\xFF two\n"
                            "0\nMTEXT\n5\nA3\n8\n0\n10\n0\n20\n10\n40\n1\n1\n\xFF three\\N\n"
                            "1001\nACAD\n1000\nACAD_MTEXT_COLUMNS_BEGIN\n1070\n47\n1070\n1\n1005\nA4\n"
                            "1000\nACAD_MTEXT_COLUMNS_END\n"
                            "0\nMTEXT\n5\nA4\n8\n0\n10\n20\n20\n10\n40\n1\n1\n\xFF four\n"
                            "0\nTEXT\n5\nA5\n8\nL\xFF\n10\n0\n20\n30\n40\n1\n1\n\xD0\xA4 five\n"
                            "0\nENDSEC\n0\nEOF\n";
    const QString path = dir_.filePath("lettering.dxf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf.data(), static_cast<qint64>(dxf.size()));
    file.close();
    Import(path.toStdString());
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Caratteri non rappresentabili sostituiti da \"?\" in 3 testi e 1 nome.");
}

} // namespace

} // namespace dxf_import_layers_test
