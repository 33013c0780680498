// File > Importa > DXF of plans whose layers and names decide what the user sees: what the file's
// own reader hides stays hidden, and the notice says what the program's code page cannot hold.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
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
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/label_border.h"
#include "platform/core/codepage.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/script_letters.h"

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

// The name of the style of that kind with that code in the module's table, "?" when none.
std::u16string StyleNameOf(RecordModulo& module, int32_t kind, int32_t code) {
    StiliModulo& table = module.stili[kind - kStileColore];
    const int32_t at = BoxElementFind(table.voci, code);
    if (at <= 0) return u"?";
    const auto* entry = reinterpret_cast<const DescrittoreNomeStile*>(BoxElementAt(table.nomi, at));
    const auto* units = reinterpret_cast<const char16_t*>(BoxElementData(table.nomi, at));
    return std::u16string(units, static_cast<size_t>(entry->dataSize / 2));
}

// Each object of a kind: the name of its style of that kind.
std::vector<std::u16string> StylesOf(RecordModulo& module, int32_t type, int32_t kind) {
    std::vector<std::u16string> names;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
        if (o.tipo == type && layout != nullptr) {
            int32_t code = 0;
            std::memcpy(&code, o.fissa + layout->riferimento[kind - kStileColore], sizeof code);
            names.push_back(StyleNameOf(module, kind, code));
        }
        TerminateOggetto(o);
    }
    return names;
}

// The layer names of a module's lines, in the order of the lines.
std::vector<std::u16string> LayersOfLines(RecordModulo& module) {
    std::vector<std::u16string> names;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoRetta) names.emplace_back(module.layer[IndiceLayer(o.layer)].nome);
        TerminateOggetto(o);
    }
    return names;
}

std::u16string Wide(const std::string& latin) {
    return std::u16string(latin.begin(), latin.end());
}

// Every name the import makes fits what the program holds of a name of its kind (31 units for a
// style, 63 for a layer, 127 for a block, a character it holds as "\U+XXXX" counting as the one
// unit it stands for) and stays apart from the others: line types used with two lineweights (a
// style copied for the second), text styles used at two heights, layers and blocks, each with a
// name at the limit, a name past it, and two names past it that share their first characters,
// and Cyrillic names (whole: far within their limits in characters). The drawing imports whole,
// each object in its own style and layer, and the notice counts the names cut.
TEST_F(DxfImportLayers, EveryNameTheImportMakesFitsAndStaysApart) {
    const std::string a = "DASHED" + std::string(25, 'A');   // 31: at the limit
    const std::string b = "DASHED" + std::string(27, 'B');   // 33: past it
    const std::string c = "DASHED" + std::string(25, 'C');   // 31 shared by the next two
    const std::string c1 = c + "_FIRST", c2 = c + "_SECOND"; // 37 and 38
    const std::string cyrillic = "\xD0\x9F\xD1\x83\xD0\xBD\xD0\xBA\xD1\x82\xD0\xB8\xD1\x80"; // Punktir
    const std::string t31 = "TESTO_" + std::string(25, 'T'), t33 = "TESTO_" + std::string(27, 'U');
    const std::string l63 = "LAYER_" + std::string(57, 'L');
    const std::string m = "LAYER_" + std::string(57, 'M'), ma = m + "_PRIMO", mb = m + "_SECONDO";
    const std::string layerCyrillic =
        "\xD0\xA4\xD1\x83\xD0\xBD\xD0\xB4\xD0\xB0\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82"
        "\xD1\x8B"; // Fundamenty, 10 letters
    const std::string k127 = "BLOCCO_" + std::string(120, 'K');
    const std::string n = "BLOCCO_" + std::string(120, 'N'), na = n + "_UNO", nb = n + "_DUE";

    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n";
    dxf += "0\nTABLE\n2\nLTYPE\n";
    const std::pair<std::string, const char*> types[] = {{"CONTINUOUS", "0"}, {a, "0.75"},  {b, "1.25"},
                                                         {c1, "1.5"},         {c2, "1.75"}, {cyrillic, "2"}};
    for (const auto& [name, length] : types) {
        dxf += "0\nLTYPE\n2\n" + name + "\n70\n0\n3\n\n72\n65\n";
        dxf += std::string(length) == "0" ? "73\n0\n40\n0\n"
                                          : "73\n2\n40\n" + std::string(length) + "\n49\n0.5\n49\n-0.25\n";
    }
    dxf += "0\nENDTAB\n0\nTABLE\n2\nLAYER\n";
    for (const std::string& layer : {std::string("0"), l63, ma, mb, layerCyrillic})
        dxf += "0\nLAYER\n2\n" + layer + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    dxf += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n";
    for (const std::string& style : {t31, t33})
        dxf += "0\nSTYLE\n2\n" + style + "\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n";
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    for (const std::string& block : {k127, na, nb})
        dxf += "0\nBLOCK\n8\n0\n2\n" + block + "\n70\n0\n10\n0\n20\n0\n3\n" + block +
               "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n";
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Each line type with the lineweights 0.25 and 0.50 mm, on the layers in turn.
    const std::string lineTypes[] = {a, b, c1, c2, cyrillic};
    const std::string layers[] = {l63, ma, mb, layerCyrillic, l63};
    double y = 0;
    for (size_t i = 0; i < 5; ++i)
        for (const char* weight : {"25", "50"}) {
            const std::string at = std::to_string(y += 2);
            dxf += "0\nLINE\n8\n" + layers[i] + "\n6\n" + lineTypes[i] + "\n370\n" + weight +
                   "\n10\n0\n20\n" + at + "\n11\n10\n21\n" + at + "\n";
        }
    for (const std::string& style : {t31, t33})
        for (const char* height : {"2.5", "5"}) {
            const std::string at = std::to_string(y += 6);
            dxf += "0\nTEXT\n8\n0\n7\n" + style + "\n10\n0\n20\n" + at + "\n40\n" + height + "\n1\nTesto\n";
        }
    for (const std::string& block : {k127, na, nb}) {
        const std::string at = std::to_string(y += 2);
        dxf += "0\nINSERT\n8\n0\n2\n" + block + "\n10\n0\n20\n" + at + "\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    const QString path = dir_.filePath("names.dxf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf.data(), static_cast<qint64>(dxf.size()));
    file.close();
    // The reader reads the file without error (it adds what a file of its version lacks, handles
    // and block records) and finds the long names whole.
    const dxftest::IndependentReading reading =
        dxftest::ReadWithEzdxf(path.toStdString(), "for e in doc.linetypes: print('TYPE', len(e.dxf.name))\n"
                                                   "for e in doc.layers: print('LAYER', len(e.dxf.name))\n"
                                                   "for b in doc.blocks: print('BLOCK', len(b.name))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary.substr(0, 9), "AC1024 0 ") << reading.output;
    for (const char* found : {"TYPE 31\n", "TYPE 33\n", "TYPE 37\n", "TYPE 38\n", "LAYER 63\n", "LAYER 69\n",
                              "LAYER 71\n", "BLOCK 127\n", "BLOCK 131\n"})
        EXPECT_NE(reading.output.find(found), std::string::npos) << found << reading.output;

    Import(path.toStdString());
    // The names past their limits (three line types, a text style, two layers, two blocks) are
    // told once each; those at their limits and the Cyrillic ones are not.
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "8 nomi accorciati alla lunghezza che il programma ammette.");
    RecordModulo* module = ImportedModule();
    ASSERT_NE(module, nullptr);

    const std::u16string punk = u"\u041F\u0443\u043D\u043A\u0442\u0438\u0440"; // Punktir, whole
    const std::vector<std::u16string> lines = {Wide(a),
                                               Wide(a.substr(0, 30) + "1"),
                                               Wide(b.substr(0, 31)),
                                               Wide(b.substr(0, 30) + "1"),
                                               Wide(c),
                                               Wide(c.substr(0, 30) + "2"),
                                               Wide(c.substr(0, 30) + "1"),
                                               Wide(c.substr(0, 30) + "3"),
                                               punk,
                                               punk + u"1"};
    EXPECT_EQ(StylesOf(*module, kTipoRetta, kStileLinea), lines);
    const std::vector<std::u16string> texts = {Wide(t31), Wide(t31.substr(0, 30) + "1"),
                                               Wide(t33.substr(0, 31)), Wide(t33.substr(0, 30) + "1")};
    std::vector<std::u16string> textStyles = StylesOf(*module, kTipoScritta, kStileTesto);
    EXPECT_EQ(textStyles, texts);

    // The layers of the lines, in their order.
    const std::vector<std::u16string> onLayers = LayersOfLines(*module);
    const std::u16string fundament =
        u"\u0424\u0443\u043D\u0434\u0430\u043C\u0435\u043D\u0442\u044B"; // Fundamenty, whole
    const std::u16string mCut = Wide(m), mOther = Wide(m.substr(0, 61) + "_1");
    const std::vector<std::u16string> layerNames = {Wide(l63), Wide(l63), mCut,      mCut,      mOther,
                                                    mOther,    fundament, fundament, Wide(l63), Wide(l63)};
    EXPECT_EQ(onLayers, layerNames);

    // The blocks, by their names.
    std::vector<std::u16string> want = {Wide(k127), Wide(n), Wide(n.substr(0, 125) + "_1")};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dxftest::BlockNames(), want);
}

// An older file (AC1015) whose header names code page 1251 while its writer wrote UTF-8: its
// names, nine of them holding "И" (D0 98, and 0x98 is no character of 1251), come in whole and
// no notice tells of characters lost; a name really in 1251 that holds 0x98 is told as one name.
TEST_F(DxfImportLayers, TheNoticeCountsOnlyCharactersReallyReplaced) {
    auto utf8 = [](const std::u16string& name) {
        std::string out;
        for (char16_t c : name) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    const std::u16string i = u"\u0418";
    const std::vector<std::u16string> layers = {
        i + u"1", i + u"2", i + u"3", i + u"4", i + u"5", u"\u0421\u0442\u0435\u043D\u044B"}; // Steny
    const std::vector<std::u16string> blocks = {i + u"\u0437\u0431\u0430", i + u"\u0442\u043E\u0433"};
    const std::u16string lineType = i + u"\u0437\u0433", textStyle = i + u"\u043C\u044F";
    auto file = [&](const std::string& page, const std::vector<std::string>& layerNames) {
        std::string dxf =
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\n" + page +
            "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\n" + utf8(lineType) +
            "\n70\n0\n3\n\n72\n65\n73\n2\n40\n1\n49\n0.5\n49\n-0.5\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n";
        for (const std::string& name : layerNames)
            dxf += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        dxf += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\n" + utf8(textStyle) +
               "\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n0\nENDTAB\n0\nENDSEC\n"
               "0\nSECTION\n2\nBLOCKS\n";
        for (const std::u16string& block : blocks)
            dxf += "0\nBLOCK\n8\n0\n2\n" + utf8(block) + "\n70\n0\n10\n0\n20\n0\n3\n" + utf8(block) +
                   "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n";
        dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        for (const std::string& name : layerNames)
            dxf += "0\nLINE\n8\n" + name + "\n6\n" + utf8(lineType) + "\n10\n0\n20\n0\n11\n1\n21\n1\n";
        dxf += "0\nTEXT\n8\n0\n7\n" + utf8(textStyle) + "\n10\n0\n20\n5\n40\n1\n1\n" + utf8(i) + "\n";
        for (const std::u16string& block : blocks)
            dxf += "0\nINSERT\n8\n0\n2\n" + utf8(block) + "\n10\n0\n20\n0\n";
        return dxf + "0\nENDSEC\n0\nEOF\n";
    };
    std::vector<std::string> layerNames;
    for (const std::u16string& name : layers)
        layerNames.push_back(utf8(name));
    const QString path = dir_.filePath("utf8_in_1251.dxf");
    auto write = [&path](const std::string& dxf) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(dxf.data(), static_cast<qint64>(dxf.size()));
    };
    write(file("ANSI_1251", layerNames));
    Import(path.toStdString());
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    RecordModulo* module = ImportedModule();
    ASSERT_NE(module, nullptr);
    const std::vector<std::u16string> onLayers = LayersOfLines(*module);
    EXPECT_EQ(onLayers, layers);
    EXPECT_EQ(StylesOf(*module, kTipoRetta, kStileLinea),
              std::vector<std::u16string>(layers.size(), lineType));
    EXPECT_EQ(StylesOf(*module, kTipoScritta, kStileTesto), std::vector<std::u16string>{textStyle});
    int32_t count = 0;
    std::vector<std::u16string> blockNames;
    GetNumModuli(*CADApp()->EngineDocument(), count, kModuloBlocco);
    for (int32_t k = 1; k <= count; ++k) {
        DOC_ValueMD summary{};
        ReadValueModulo(*CADApp()->EngineDocument(), summary, k, kModuloBlocco);
        blockNames.emplace_back(summary.nome);
    }
    EXPECT_EQ(blockNames, blocks);

    // A file really in 1251 (the layer "Steny" in its bytes, and one name holding 0x98).
    messages_.Texts().clear();
    view_->importedModuleCode = 0;
    std::string really =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1251\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    for (const char* layer : {"\xD1\xF2\xE5\xED\xFB", "A\x98"})
        really += std::string("0\nLINE\n8\n") + layer + "\n10\n0\n20\n0\n11\n1\n21\n1\n";
    write(really + "0\nENDSEC\n0\nEOF\n");
    Import(path.toStdString());
    ImportedModule();
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Caratteri non rappresentabili sostituiti da \"?\" in 1 nome.");
}

// The program's own exchange import, and the row the fault below put into the plug-in's file.
ExchangeFileImporter g_realImporter = nullptr;
int g_faultRow = 0;

// A fault put into the file the plug-in wrote before the program reads it: the name of its first
// style row made longer than the program reads of a style name (the fault a plug-in that did
// not fit a name made), then the program's own import.
void ImportWithAFaultInThePlugInsFile(RecordDocumento& document, int32_t handle, int32_t currentKind,
                                      int32_t& kind, int32_t& code, int32_t& error) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::pread(handle, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    const size_t at = bytes.find("\r\nNS ");
    if (at != std::string::npos) {
        bytes.insert(at + 5, std::string(40, 'X'));
        g_faultRow = static_cast<int>(
                         std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                     2;
        ::ftruncate(handle, 0);
        ::pwrite(handle, bytes.data(), bytes.size(), 0);
        ::lseek(handle, 0, SEEK_SET);
    }
    g_realImporter(document, handle, currentKind, kind, code, error);
}

// The program refuses a file the plug-in wrote: the box names the DXF file the user chose and
// says that the plug-in's file was refused, at which of its rows, not that the DXF is wrong
// (the independent reader reads the DXF without error), and nothing is imported.
TEST_F(DxfImportLayers, ARefusalOfThePlugInsFileSaysSoAndDoesNotBlameTheDxf) {
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n3\n\n72\n65\n"
        "73\n2\n40\n1\n49\n0.5\n49\n-0.5\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n6\nDASHED\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nENDSEC\n0\nEOF\n";
    const QString path = dir_.filePath("pianta.dxf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dxf.data(), static_cast<qint64>(dxf.size()));
    file.close();
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(path.toStdString());
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary.substr(0, 9), "AC1015 0 ") << reading.output;

    g_realImporter = SetExchangeFileImporter(&ImportWithAFaultInThePlugInsFile);
    g_faultRow = 0;
    int32_t before = 0;
    GetNumModuli(*CADApp()->EngineDocument(), before, kModuloDisegno);
    Import(path.toStdString());
    SetExchangeFileImporter(g_realImporter);
    ASSERT_GT(g_faultRow, 0) << "the plug-in's file holds a style name";
    EXPECT_EQ(ImportedModule(), nullptr);
    int32_t after = 0;
    GetNumModuli(*CADApp()->EngineDocument(), after, kModuloDisegno);
    EXPECT_EQ(after, before);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Errore");
    EXPECT_EQ(messages_.Texts()[0],
              QDir::toNativeSeparators(path).toStdString() +
                  "\nIl programma non accetta il file di scambio scritto dal plug-in (riga " +
                  std::to_string(g_faultRow) +
                  "): l'errore è nella conversione del plug-in, non nel file scelto.");
}

// The texts of the text objects of a module, line by line.
std::vector<std::u16string> TextLinesOf(RecordModulo& module) {
    std::vector<std::u16string> lines;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        if (o.tipo == kTipoTesto)
            for (const RigaTesto& r : RigheTesto(o))
                lines.emplace_back(reinterpret_cast<const char16_t*>(o.variabile + r.inizio),
                                   static_cast<size_t>(r.caratteri));
        TerminateOggetto(o);
    }
    return lines;
}

// The file written as the test's DXF in the test's folder; its path.
std::string WriteDxf(const QTemporaryDir& dir, const char* name, const std::string& dxf) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(dxf.data(), static_cast<qint64>(dxf.size()));
    return path.toStdString();
}

// Names and texts of Greek, Cyrillic and CJK letters (seven bytes each in the exchange file) at
// the program's own limits in characters come in whole, with no notice: a line type and a text
// style of 31 letters, a layer of 63, a block of 127, a one-line text of 255 (a label), one of
// 3000 (a text of one line) and a paragraph text of 300; and so does a text that holds what would
// end a block or start a comment in the exchange file ("<>", "!!!").
TEST_F(DxfImportLayers, NamesAndTextsOfOtherScriptsComeInWholeAtTheProgramsLimits) {
    const auto repeat = testsupport::RepeatLetters;
    const std::u16string greek(testsupport::kGreekLetters);
    const std::u16string cyrillic(testsupport::kCyrillicLetters);
    const std::u16string cjk(testsupport::kCjkLetters);
    const std::u16string lineType = repeat(greek, 31), textStyle = repeat(cyrillic, 31);
    const std::u16string layer = repeat(cjk, 63), block = repeat(cyrillic, 64) + repeat(greek, 63);
    const std::u16string label = repeat(cjk, 255), line = repeat(cyrillic, 3000),
                         paragraph = repeat(greek, 300);
    const std::u16string face = repeat(cjk, 10); // the face of the text style's font
    auto utf8 = [](const std::u16string& text) { return platform::Utf16ToUtf8(text); };
    // UTF-8, as files of this version are (the reader takes the code page's name for it).
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1024\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\n" +
        utf8(lineType) +
        "\n70\n0\n3\n\n72\n65\n73\n2\n40\n1\n49\n0.5\n49\n-0."
        "5\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n" +
        utf8(layer) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\n" +
        utf8(textStyle) + "\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\n\n4\n\n1001\nACAD\n1000\n" +
        utf8(face) +
        "\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n" +
        utf8(block) +
        "\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" +
        utf8(layer) + "\n6\n" + utf8(lineType) + "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nTEXT\n8\n0\n7\n" +
        utf8(textStyle) + "\n10\n0\n20\n5\n40\n1\n1\n" + utf8(label) +
        "\n0\nTEXT\n8\n0\n10\n0\n20\n10\n40\n1\n1\n" + utf8(line) + "\n0\nTEXT\n8\n0\n7\n" + utf8(textStyle) +
        "\n10\n0\n20\n12\n40\n1\n1\na<>b!!!"
        "c\n0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n15\n40\n1\n1\n" +
        utf8(paragraph) + "\n0\nINSERT\n8\n0\n2\n" + utf8(block) + "\n10\n0\n20\n20\n0\nENDSEC\n0\nEOF\n";
    const std::string path = WriteDxf(dir_, "lettere.dxf", dxf);
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(path);
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary.substr(0, 9), "AC1024 0 ") << reading.output;

    Import(path);
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    RecordModulo* module = ImportedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(StylesOf(*module, kTipoRetta, kStileLinea), std::vector<std::u16string>{lineType});
    EXPECT_EQ(LabelsOf(*module), (std::vector<std::u16string>{label + u"|0", u"a<>b!!!c|0"}));
    EXPECT_EQ(StylesOf(*module, kTipoScritta, kStileTesto),
              (std::vector<std::u16string>{textStyle, textStyle}));
    // The labels' font keeps its face.
    for (int32_t i = 1; i <= module->oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*module, i, o);
        if (o.tipo == kTipoScritta) {
            BoxElementHead entry{};
            std::memcpy(&entry.code, o.fissa + LayoutTipoOggetto(o.tipo)->riferimento[kIndiceTesto],
                        sizeof entry.code);
            StileEspanso record{};
            DescrittoreNomeStile nameEntry{};
            char16_t name[kSlotNomeStile + 1] = {};
            AccessStiEdit(*module, module->stili[kIndiceTesto], entry, record.byte, nameEntry, name, 0,
                          kAccessoLeggi);
            RecordStileTesto style{};
            std::memcpy(&style, record.byte, sizeof style);
            EXPECT_EQ(std::u16string(style.NF, static_cast<size_t>(style.NN)), face);
        }
        TerminateOggetto(o);
    }
    EXPECT_EQ(TextLinesOf(*module), (std::vector<std::u16string>{line, paragraph}));
    EXPECT_EQ(LayersOfLines(*module), std::vector<std::u16string>{layer});
    const std::vector<std::u16string> blocks = dxftest::BlockNames();
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end());
}

// A valid DXF whose blocks, layers, line types and text styles come in pairs of names that differ
// only by a blank at either end ("PANEL" and "PANEL ", " WALL" and "WALL"), and whose hatches fill
// with patterns that the program's names would take for one (two names of 37 characters sharing
// their first 31, and ANSI31 at two scales): the program drops such blanks and holds a style name
// in 31 characters, so each second name comes in numbered, and everything imports as distinct
// entries of distinct names, each object in its own.
TEST_F(DxfImportLayers, NamesThatTheProgramWouldTakeForOneStayApart) {
    const std::string layers[] = {"PANEL", "PANEL ", " WALL", "WALL"};
    const std::string types[] = {"PANEL", "PANEL ", " DASH", "DASH"};
    const std::string styles[] = {"PANEL", "PANEL ", " NOTE", "NOTE"};
    const std::string blocks[] = {"PANEL", "PANEL ", " DOOR", "DOOR"};
    const std::string shared(31, 'H');
    const std::string patterns[] = {shared + "_FIRST", shared + "_OTHER", "ANSI31", "ANSI31"};
    std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n";
    for (size_t i = 0; i < 4; ++i)
        dxf += "0\nLTYPE\n2\n" + types[i] + "\n70\n0\n3\n\n72\n65\n73\n2\n40\n" + std::to_string(i + 1) +
               "\n49\n0.5\n49\n-0.5\n";
    dxf += "0\nENDTAB\n0\nTABLE\n2\nLAYER\n";
    for (const std::string& layer : layers)
        dxf += "0\nLAYER\n2\n" + layer + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
    dxf += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n";
    for (const std::string& style : styles)
        dxf += "0\nSTYLE\n2\n" + style + "\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\narial.ttf\n4\n\n";
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    for (const std::string& block : blocks)
        dxf += "0\nBLOCK\n8\n0\n2\n" + block + "\n70\n0\n10\n0\n20\n0\n3\n" + block +
               "\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n";
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (size_t i = 0; i < 4; ++i) {
        const std::string y = std::to_string(2 * i);
        dxf += "0\nLINE\n8\n" + layers[i] + "\n6\n" + types[i] + "\n10\n0\n20\n" + y + "\n11\n10\n21\n" + y +
               "\n";
        dxf += "0\nTEXT\n8\n0\n7\n" + styles[i] + "\n10\n20\n20\n" + y + "\n40\n1\n1\nTesto\n";
        dxf += "0\nINSERT\n8\n0\n2\n" + blocks[i] + "\n10\n40\n20\n" + y + "\n";
        // A square hatched with the pattern's lines at 45 degrees; the last at twice the scale.
        const double scale = i == 3 ? 2.0 : 1.0;
        char lines[160];
        std::snprintf(lines, sizeof lines,
                      "41\n%g\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n%g\n46\n%g\n79\n0\n", scale,
                      -0.1 * scale, 0.1 * scale);
        dxf += "0\nHATCH\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1"
               "\n2\n" +
               patterns[i] + "\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n10\n60\n20\n" + y +
               "\n10\n61\n20\n" + y + "\n10\n61\n20\n" + std::to_string(2 * i + 1) + "\n10\n60\n20\n" +
               std::to_string(2 * i + 1) + "\n97\n0\n75\n0\n76\n1\n52\n0\n" + lines + "98\n0\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    const std::string path = WriteDxf(dir_, "coppie.dxf", dxf);
    // The reader reads it without error and finds every name apart.
    const dxftest::IndependentReading reading =
        dxftest::ReadWithEzdxf(path, "print('LAYERS', len(doc.layers))\nprint('BLOCKS', len([b for b in "
                                     "doc.blocks if b.name[0] != '*']))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary.substr(0, 9), "AC1015 0 ") << reading.output;
    EXPECT_NE(reading.output.find("BLOCKS 4\n"), std::string::npos) << reading.output;

    Import(path);
    RecordModulo* module = ImportedModule();
    ASSERT_NE(module, nullptr) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    // The two pattern names past a style name's 31 characters are told as cut; nothing else.
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "2 nomi accorciati alla lunghezza che il programma ammette.");
    const std::vector<std::u16string> onLayers = LayersOfLines(*module);
    EXPECT_EQ(onLayers, (std::vector<std::u16string>{u"PANEL", u"PANEL_1", u"WALL", u"WALL_1"}));
    EXPECT_EQ(StylesOf(*module, kTipoRetta, kStileLinea),
              (std::vector<std::u16string>{u"PANEL", u"PANEL1", u"DASH", u"DASH1"}));
    EXPECT_EQ(StylesOf(*module, kTipoScritta, kStileTesto),
              (std::vector<std::u16string>{u"PANEL", u"PANEL1", u"NOTE", u"NOTE1"}));
    EXPECT_EQ(
        StylesOf(*module, kTipoRiempimento, kStileCampitura),
        (std::vector<std::u16string>{Wide(shared), Wide(shared.substr(0, 30) + "1"), u"ANSI31", u"ANSI311"}));
    std::vector<std::u16string> want = {u"DOOR", u"DOOR_1", u"PANEL", u"PANEL_1"};
    const std::vector<std::u16string> names = dxftest::BlockNames();
    for (const std::u16string& name : want)
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << QString::fromStdU16String(name).toStdString();
}

} // namespace

} // namespace dxf_import_layers_test
