// Export through the DXF plug-in as the program runs it: the program loads Torvelimax_DXF from
// its folder, hands it the exchange file of the export and the file the user chose, and the DXF
// file written is read back by ezdxf, an independent reader.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/tests/strict_exchange_reader.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/script_letters.h"

namespace dxf_export_test {

namespace {

using apptest::Rows;

QString g_target;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_target;
    return !g_target.isEmpty();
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

// A drawing module "Pianta" in its window; the file dialog answers with g_target.
class DxfExport : public dxftest::DxfWindow {
  protected:
    DxfExport() : DxfWindow("Pianta") {}
    void SetUp() override {
        DxfWindow::SetUp();
        SetFileDialogRunner(&AnswerFileDialog);
    }
    void TearDown() override {
        DxfWindow::TearDown();
        g_target.clear();
    }

    QTemporaryDir dir_;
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
    EXPECT_EQ(messages_.Texts()[0], "Esportazione DXF incompleta: 1 oggetto non esportato.");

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

// Texts that go out split (a label whose style the converter cannot draw goes character by
// character, a text line longer than one exchange text goes in pieces) are measured with the
// view's characters. A block that no window shows is measured the same way: its texts, placed
// through an instance of the selection, lie where the same texts of the drawing lie.
class DxfExportOfTexts : public DxfExport {
  protected:
    static constexpr double kLongHeight = 0.0001; // 300 characters stay inside the view

    void SetUp() override {
        DxfExport::SetUp();
        drawing_ = view_->GetModule();
        ASSERT_NE(drawing_, nullptr);
        frame_->resize(400, 300);
        run_.Idle();
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(drawing_->grc, origin, 11);
        ValoriPRO().aperturaPick = 0.002;
        InsertNewModulo(Document(), block_, kModuloBlocco, u"Targa");
        ASSERT_NE(block_, nullptr);
        AddStandardStiliModulo(*block_);
    }
    RecordDocumento& Document() { return *CADApp()->EngineDocument(); }

    // A label of one line whose characters are closer than their cells (not a plain style), or
    // in a plain style, which the exchange file carries as it is.
    void AddLabel(RecordModulo& into, double x, double y, const std::u16string& text, int32_t layer = 0,
                  double height = 0.003, bool plain = false, const std::u16string& face = u"") {
        accesstest::Oggetto label(kTipoScritta);
        accesstest::SetFrame(label.o, x, y, 0);
        label.o.layer = layer;
        RecordStileTesto style{};
        InitStileTesto(style);
        style.MD = 2;
        style.hc = height;
        style.PB = plain ? 100 : 90;
        if (!face.empty()) {
            std::fill(std::begin(style.NF), std::end(style.NF), u'\0');
            std::copy(face.begin(), face.end(), style.NF);
            style.NN = static_cast<int8_t>(face.size());
        }
        std::memcpy(label.o.fissa + 128, &style, sizeof style);
        accesstest::PutReal(label.o.fissa + kOffScrittaFattore, 1.0);
        label.o.fissa[kOffScrittaAncora] = 1;
        std::memcpy(label.o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        label.o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
        accesstest::SetStyle(label.o, kIndiceColore, 1);
        AccessMDOgg(Document(), into, label.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    // A text of one line of 300 equal characters whose lines step downwards (cut into labels).
    void AddLongText(RecordModulo& into, double x, double y) {
        accesstest::Oggetto text(kTipoTesto);
        accesstest::SetFrame(text.o, x, y, 0);
        RecordStileTesto style{};
        InitStileTesto(style);
        style.MD = 2;
        style.hc = kLongHeight;
        std::memcpy(text.o.fissa + 152, &style, sizeof style);
        accesstest::PutReal(text.o.fissa + kOffTestoFattore, 1.0);
        accesstest::PutReal(text.o.fissa + kOffTestoPassoY, -2 * kLongHeight);
        text.o.fissa[kOffTestoAncora] = 1;
        const std::u16string line(300, u'W');
        std::vector<uint8_t> data(2 * line.size());
        std::memcpy(data.data(), line.data(), data.size());
        const int32_t table[2] = {1, 2};
        data.insert(data.end(), reinterpret_cast<const uint8_t*>(table),
                    reinterpret_cast<const uint8_t*>(table + 2));
        const int16_t bytes = 600;
        data.insert(data.end(), reinterpret_cast<const uint8_t*>(&bytes),
                    reinterpret_cast<const uint8_t*>(&bytes) + 2);
        Reallocate(text.o.variabile, static_cast<int32_t>(data.size()));
        text.o.dimVariabile = static_cast<int32_t>(data.size());
        std::memcpy(text.o.variabile, data.data(), data.size());
        accesstest::PutInt(text.o.fissa + kOffTestoCaratteri, 600);
        accesstest::PutInt(text.o.fissa + kOffTestoTabella, 10);
        accesstest::SetStyle(text.o, kIndiceColore, 1);
        AccessMDOgg(Document(), into, text.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    // A text of the lines ("\n" between them) in a plain style, its lines stacked as the
    // exchange file's texts stack them.
    void AddPlainText(RecordModulo& into, double x, double y, const std::u16string& lines, double height) {
        accesstest::Oggetto text(kTipoTesto);
        accesstest::SetFrame(text.o, x, y, 0);
        RecordStileTesto style{};
        InitStileTesto(style);
        style.MD = 2;
        style.hc = height;
        std::memcpy(text.o.fissa + 152, &style, sizeof style);
        accesstest::PutReal(text.o.fissa + kOffTestoFattore, 1.0);
        accesstest::PutReal(text.o.fissa + kOffTestoPassoY, 2 * height);
        text.o.fissa[kOffTestoAncora] = 1;
        std::vector<uint8_t> characters, table;
        BlocchiTesto(lines.data(), static_cast<int32_t>(lines.size()), characters, table);
        std::vector<uint8_t> data = characters;
        data.insert(data.end(), table.begin(), table.end());
        Reallocate(text.o.variabile, static_cast<int32_t>(data.size()));
        text.o.dimVariabile = static_cast<int32_t>(data.size());
        std::memcpy(text.o.variabile, data.data(), data.size());
        accesstest::PutInt(text.o.fissa + kOffTestoCaratteri, static_cast<int32_t>(characters.size()));
        accesstest::PutInt(text.o.fissa + kOffTestoTabella, static_cast<int32_t>(table.size()));
        accesstest::SetStyle(text.o, kIndiceColore, 1);
        AccessMDOgg(Document(), into, text.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    void AddInstance(double x, double y, RecordModulo* placed = nullptr) {
        if (placed == nullptr) placed = block_;
        accesstest::Oggetto instance(kTipoModulo);
        accesstest::SetFrame(instance.o, x, y, 0);
        accesstest::SetInstance(instance.o, placed->tipo, placed->codice);
        AccessMDOgg(Document(), *drawing_, instance.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    QPoint PixelOf(double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(drawing_->grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    void Click(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view_, p + QPoint(3, 3));
        QTest::mouseMove(view_, p);
        QTest::mouseClick(view_, button, {}, p);
        run_.Idle();
    }

    // Esporta > DXF from the frame into name: a window from (x0, y0) to (0.095, 0.035) around the
    // drawing, the right button, then the origin; the file is written.
    void ExportWindowTo(const char* name, double x0, double y0) {
        g_target = dir_.filePath(name);
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0), 0);
        run_.Idle();
        ASSERT_TRUE(view_->IsCommandRunning());
        view_->HideCursor();
        Click(x0, y0);
        Click(0.095, 0.035);
        Click(0.09, 0.05, Qt::RightButton);
        ASSERT_TRUE(view_->IsCommandRunning()) << "the export asks for its origin";
        Click(0.004, 0.004);
        EXPECT_FALSE(view_->IsCommandRunning());
        ASSERT_TRUE(QFile::exists(g_target)) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    }

    RecordModulo* drawing_ = nullptr;
    RecordModulo* block_ = nullptr;
};

// The x of each TEXT of a list printed as "TEXT <space> <text> <x> <y>" lines under a heading.
struct Placed {
    std::string text;
    double x = 0, y = 0;
};
std::vector<Placed> TextsUnder(const std::string& output, const std::string& heading) {
    std::vector<Placed> texts;
    std::istringstream in(output);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("SPACE ", 0) == 0) {
            inside = line == "SPACE " + heading;
            continue;
        }
        if (!inside || line.rfind("TEXT ", 0) != 0) continue;
        std::istringstream row(line.substr(5));
        Placed p;
        row >> p.text >> p.x >> p.y;
        texts.push_back(p);
    }
    return texts;
}

TEST_F(DxfExportOfTexts, SplitTextsOfABlockLieWhereTheSameTextsOfTheDrawingLie) {
    // The same label and long text in the block (placed by an instance) and in the drawing.
    AddLabel(*block_, 0, 0, u"ab c");
    AddLongText(*block_, 0, 0.01);
    AddInstance(0.01, 0.01);
    AddLabel(*drawing_, 0.05, 0.01, u"ab c");
    AddLongText(*drawing_, 0.05, 0.02);
    view_->InvalidateView();
    view_->UpdateWindow();

    ASSERT_NO_FATAL_FAILURE(ExportWindowTo("targa.dxf", 0.004, 0.004));

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        g_target.toStdString(),
        "def show(heading, space):\n"
        "    print('SPACE', heading)\n"
        "    for e in space.query('TEXT'):\n"
        "        print('TEXT', e.dxf.text[:3] + str(len(e.dxf.text)), e.dxf.insert.x, e.dxf.insert.y)\n"
        "show('MODEL', doc.modelspace())\n"
        "for insert in doc.modelspace().query('INSERT'):\n"
        "    show('BLOCK', doc.blocks.get(insert.dxf.name))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    const std::vector<Placed> model = TextsUnder(reading.output, "MODEL");
    const std::vector<Placed> block = TextsUnder(reading.output, "BLOCK");
    // "ab c" goes out as a, b and c; the long line as pieces of 255 and 45 characters.
    const std::vector<std::string> expected = {"a1", "b1", "c1", "WWW255", "WWW45"};
    auto texts = [](const std::vector<Placed>& placed) {
        std::vector<std::string> out;
        for (const Placed& p : placed)
            out.push_back(p.text);
        return out;
    };
    ASSERT_EQ(texts(model), expected) << reading.output;
    ASSERT_EQ(texts(block), expected) << reading.output;
    // The drawing's label starts at its insertion point less the origin of the export.
    const double pixel = 0.0254 / 96;
    EXPECT_NEAR(model[0].x, 0.05 - 0.004, pixel) << reading.output;
    // Relative to the first character of its own text, every piece of the block lies where the
    // same piece of the drawing lies, and each lies after the one before it on the same line.
    const double tolerance = 1e-9;
    for (size_t first : {size_t{0}, size_t{3}}) {
        const size_t end = first == 0 ? 3 : 5;
        for (size_t i = first; i < end; ++i) {
            EXPECT_NEAR(block[i].x - block[first].x, model[i].x - model[first].x, tolerance) << i;
            EXPECT_NEAR(block[i].y - block[first].y, model[i].y - model[first].y, tolerance) << i;
            if (i > first) {
                EXPECT_GT(block[i].x, block[i - 1].x) << i;
            }
        }
    }
    // The two texts of the block stand apart as those of the drawing do.
    EXPECT_NEAR(block[3].x - block[0].x, model[3].x - model[0].x, tolerance);
    EXPECT_NEAR(block[3].y - block[0].y, model[3].y - model[0].y, tolerance);
}

// File > Esporta > DXF of names and texts of Greek, Cyrillic and CJK letters at the program's own
// limits in characters (seven bytes each in the exchange file): a label of 255 letters in a plain
// style whose font has a face of ten letters, a text of a line of 3000 letters and one of 300, a
// block of a name of 127 letters, and a
// label that holds what would end a block or start a comment in the exchange file ("<>", "!!!").
// The independent reader finds each whole, in one TEXT, one MTEXT and the block's name, and no
// notice tells of a text changed.
TEST_F(DxfExportOfTexts, NamesAndTextsOfOtherScriptsGoOutWholeAtTheProgramsLimits) {
    const auto repeat = testsupport::RepeatLetters;
    const std::u16string greek(testsupport::kGreekLetters);
    const std::u16string cyrillic(testsupport::kCyrillicLetters);
    const std::u16string cjk(testsupport::kCjkLetters);
    RecordModulo* block = nullptr;
    const std::u16string blockName = repeat(cyrillic, 64) + repeat(greek, 63);
    InsertNewModulo(Document(), block, kModuloBlocco, blockName.c_str());
    ASSERT_NE(block, nullptr);
    AddStandardStiliModulo(*block);
    AddLabel(*block, 0, 0, u"Targa", 0, 0.001, true);
    AddInstance(0.01, 0.005, block);
    AddLabel(*drawing_, 0.01, 0.01, repeat(cjk, 255), 0, 0.0001, true, repeat(cjk, 10));
    AddPlainText(*drawing_, 0.01, 0.015, repeat(cyrillic, 3000) + u"\n" + repeat(greek, 300), 0.00001);
    AddLabel(*drawing_, 0.01, 0.02, u"a<>b!!!c", 0, 0.001, true);
    view_->InvalidateView();
    view_->UpdateWindow();

    ASSERT_NO_FATAL_FAILURE(ExportWindowTo("lettere.dxf", 0.004, 0.002));
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        g_target.toStdString(),
        "def letters(text, n): return (text * (n // len(text) + 1))[:n]\n"
        "greek = ''.join(chr(c) for c in range(0x391, 0x39B))\n"
        "cyrillic = ''.join(chr(c) for c in range(0x410, 0x41A))\n"
        "cjk = '\\u6771\\u4EAC\\u5927\\u962A\\u540D\\u53E4\\u5C4B\\u4EAC\\u90FD\\u672D'\n"
        "texts = [e.dxf.text for e in doc.modelspace().query('TEXT')]\n"
        "print('LABEL', letters(cjk, 255) in texts)\n"
        "print('MARKERS', [t for t in texts if t.startswith('a<')])\n"
        "mtexts = [e.plain_text() for e in doc.modelspace().query('MTEXT')]\n"
        "print('LINES', mtexts == [letters(cyrillic, 3000) + '\\n' + letters(greek, 300)])\n"
        "names = [b.name for b in doc.blocks if not b.name.startswith('*')]\n"
        "print('BLOCK', letters(cyrillic, 64) + letters(greek, 63) in names)\n"
        "faces = [s.get_extended_font_data()[0] for s in doc.styles]\n"
        "print('FACE', cjk in faces)\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary.substr(0, 9), "AC1015 0 ") << reading.output;
    // The face of the label's style, ten letters, whole.
    for (const char* found :
         {"LABEL True\n", "LINES True\n", "BLOCK True\n", "MARKERS ['a<>b!!!c']\n", "FACE True\n"})
        EXPECT_NE(reading.output.find(found), std::string::npos) << found << reading.output;
}

// File > Esporta > GIF (the copy plug-in) of labels of Greek, Cyrillic and CJK letters, each seven
// bytes as written: one at the label's 255 bytes, two past it, on a layer whose name is past its
// 63. The file keeps every field within the bytes a reader of the format takes, each text past
// its field cut at its last whole letter; the user is told how many texts were cut; and File >
// Importa > GIF reads the file back with the letters written.
TEST_F(DxfExportOfTexts, AnExportThroughTheCopyPlugInKeepsTheFormatsByteLimits) {
    int32_t copy = -1;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "GIF") copy = i;
    ASSERT_GE(copy, 0) << "Torvelimax_CXF is not beside the program";
    const auto repeat = testsupport::RepeatLetters;
    const std::u16string greek(testsupport::kGreekLetters);
    const std::u16string cyrillic(testsupport::kCyrillicLetters);
    const std::u16string cjk(testsupport::kCjkLetters);
    VoceLayer& layer = drawing_->layer[IndiceLayer(3)];
    layer.flags = static_cast<int32_t>(0x80000000u);
    std::copy_n(cyrillic.data(), 10, layer.nome);
    const std::u16string labels[] = {repeat(greek, 36), repeat(cyrillic, 40), repeat(cjk, 37)};
    for (size_t i = 0; i < 3; ++i)
        AddLabel(*drawing_, 0.01, 0.01 + 0.01 * static_cast<double>(i), labels[i], 3, 0.001);
    view_->InvalidateView();
    view_->UpdateWindow();

    g_target = dir_.filePath("etichette.gif");
    run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(copy), 0), 0);
    run_.Idle();
    ASSERT_TRUE(view_->IsCommandRunning());
    view_->HideCursor();
    Click(0.004, 0.004);
    Click(0.095, 0.045);
    Click(0.09, 0.05, Qt::RightButton);
    ASSERT_TRUE(view_->IsCommandRunning()) << "the export asks for its origin";
    Click(0.004, 0.004);
    EXPECT_FALSE(view_->IsCommandRunning());
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni testi sono stati accorciati o modificati per il file di scambio.\nTesti:\n3     \n");

    QFile file(g_target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const gif_strict::StrictReading reading = gif_strict::ReadStrictly(bytes.toStdString());
    EXPECT_TRUE(reading.faults.empty()) << reading.faults.front();
    const std::vector<std::u16string> cut = {labels[0], labels[1].substr(0, 36), labels[2].substr(0, 36)};
    EXPECT_EQ(gif_strict::StrictTexts(reading, "RTEXT", "TX"), cut);
    EXPECT_EQ(gif_strict::StrictTexts(reading, "LAYER", "LN"),
              std::vector<std::u16string>{cyrillic.substr(0, 9)});

    // Read back through the copy plug-in.
    messages_.Texts().clear();
    view_->importedModuleCode = 0;
    run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginImportFirst + static_cast<UINT>(copy), 0), 0);
    run_.Idle();
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    RecordModulo* imported = ImportedModule();
    ASSERT_NE(imported, nullptr);
    std::vector<std::u16string> back;
    for (int32_t i = 1; i <= imported->oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*imported, i, o);
        if (o.tipo == kTipoScritta) {
            char16_t text[kMaxCaratteriScritta] = {};
            back.emplace_back(text, static_cast<size_t>(CaratteriScritta(o, text)));
            EXPECT_EQ(std::u16string(imported->layer[IndiceLayer(o.layer)].nome), cyrillic.substr(0, 9));
        }
        TerminateOggetto(o);
    }
    EXPECT_EQ(back, cut);
}

} // namespace

} // namespace dxf_export_test
