// DXF files as other programs write them, imported as the user does it (File > Importa > DXF,
// the import dialog at one metre per unit): the program's Torvelimax_DXF converts each file and
// the program's own exchange import merges it, and the objects are looked at in the document.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/dxf_window_support.h"
#include "cad/engine/database/box.h"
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
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/text_extents.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/address_sanitizer.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace dxf_import_files_test {

namespace {

using dxftest::g_fileDialogs;

// What one imported object shows: its type, colour, line style reference, layer name and text.
struct Imported {
    int32_t type = 0;
    int32_t colour = -1; // 0x00BBGGRR of its colour style, -1 without one
    int32_t lineStyle = 0;
    int32_t textStyle = 0;
    std::u16string layer;
    std::u16string text;                    // a label's characters, a text's lines joined by '|'
    int32_t placedKind = 0, placedCode = 0; // a module instance's module
};

std::vector<Imported> ObjectsOf(RecordModulo& module) {
    std::vector<Imported> objects;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        Imported seen;
        seen.type = o.tipo;
        seen.layer = module.layer[IndiceLayer(o.layer)].nome;
        intptr_t refs[7] = {};
        if (o.tipo != kTipoModulo) StiliOggetto(o, refs, kStiliLeggiValori);
        const auto colourCode = static_cast<int32_t>(refs[1]);
        if (colourCode > 0) {
            RecordStileColore colour{};
            if (const uint8_t* entry =
                    PointerStile(PointerStiliModulo(module, kStileColore)->voci, colourCode))
                std::memcpy(&colour, entry, sizeof colour), seen.colour = colour.C1;
        }
        seen.lineStyle = static_cast<int32_t>(refs[2]);
        seen.textStyle = static_cast<int32_t>(refs[3]);
        if (o.tipo == kTipoScritta) {
            char16_t text[kMaxCaratteriScritta] = {};
            seen.text.assign(text, static_cast<size_t>(CaratteriScritta(o, text)));
        }
        if (o.tipo == kTipoTesto) {
            for (const RigaTesto& line : RigheTesto(o)) {
                const std::vector<char16_t> chars = CaratteriRigaTesto(o, line);
                if (!seen.text.empty()) seen.text += u'|';
                seen.text.append(chars.begin(), chars.end());
            }
        }
        if (o.tipo == kTipoModulo) GetModuloOggetto(module, i, seen.placedKind, seen.placedCode);
        TerminateOggetto(o);
        objects.push_back(seen);
    }
    return objects;
}

int32_t Rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

class DxfImportFiles : public dxftest::DxfWindow {
  protected:
    // File > Importa > DXF of a file with that text at one metre per unit (or the unit given as
    // DxfWindow::Import takes it); the imported drawing module, or null when the import merged
    // nothing.
    RecordModulo* Import(const char* dxf, int unit = 4) {
        const QString path = dir_.filePath("disegno.dxf");
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return nullptr;
            file.write(dxf, static_cast<qint64>(std::strlen(dxf)));
        }
        LVWriteProfileInt(QStringLiteral("DXFImport"), QStringLiteral("DXFFlags"), 0);
        view_->importedModuleCode = 0;
        DxfWindow::Import(path.toStdString(), unit);
        // The imported drawing waits to be placed; that is not looked at here.
        if (view_->IsCommandRunning()) {
            QTest::keyClick(view_, Qt::Key_Escape);
            run_.Idle();
        }
        if (view_->importedModuleCode <= 0) return nullptr;
        RecordModulo* module = nullptr;
        GetPointerModulo(*CADApp()->EngineDocument(), view_->importedModuleKind, view_->importedModuleCode,
                         module);
        return module;
    }
    RecordModulo* Module(int32_t kind, int32_t code) {
        RecordModulo* module = nullptr;
        GetPointerModulo(*CADApp()->EngineDocument(), kind, code, module);
        return module;
    }

    QTemporaryDir dir_;
};

// Blocks whose entities take the colour of their INSERT (BYBLOCK, 0) or of their layer (BYLAYER,
// 256), or carry a colour number outside the palette (300). "Porta" is placed once in green,
// "Muro" twice in different colours, "Tetto" in colour BYBLOCK from inside "Porta"; an INSERT of
// a block the file lacks places nothing.
const char kColours[] = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                        "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                        "0\nLAYER\n2\nRosso\n70\n0\n62\n1\n6\nCONTINUOUS\n"
                        "0\nENDTAB\n0\nENDSEC\n"
                        "0\nSECTION\n2\nBLOCKS\n"
                        "0\nBLOCK\n8\n0\n2\nPorta\n70\n0\n10\n0\n20\n0\n"
                        "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                        "0\nLINE\n8\nRosso\n62\n256\n10\n0\n20\n0\n11\n0\n21\n1\n"
                        "0\nCIRCLE\n8\nRosso\n62\n300\n10\n0\n20\n0\n40\n1\n"
                        "0\nINSERT\n8\n0\n62\n0\n2\nTetto\n10\n0\n20\n2\n"
                        "0\nENDBLK\n8\n0\n"
                        "0\nBLOCK\n8\n0\n2\nMuro\n70\n0\n10\n0\n20\n0\n"
                        "0\nLINE\n8\nRosso\n62\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                        "0\nENDBLK\n8\n0\n"
                        "0\nBLOCK\n8\n0\n2\nTetto\n70\n0\n10\n0\n20\n0\n"
                        "0\nLINE\n8\n0\n62\n0\n10\n0\n20\n0\n11\n2\n21\n2\n"
                        "0\nENDBLK\n8\n0\n"
                        "0\nENDSEC\n"
                        "0\nSECTION\n2\nENTITIES\n"
                        "0\nINSERT\n8\n0\n62\n3\n2\nPorta\n10\n10\n20\n0\n"
                        "0\nINSERT\n8\n0\n62\n5\n2\nMuro\n10\n20\n20\n0\n"
                        "0\nINSERT\n8\nRosso\n2\nMuro\n10\n30\n20\n0\n"
                        "0\nINSERT\n8\n0\n2\nMancante\n10\n40\n20\n0\n"
                        "0\nLINE\n8\nRosso\n62\n0\n10\n0\n20\n5\n11\n1\n21\n5\n"
                        "0\nLINE\n8\n0\n62\n1000\n10\n0\n20\n6\n11\n1\n21\n6\n"
                        "0\nENDSEC\n0\nEOF\n";

TEST_F(DxfImportFiles, ColoursByBlockByLayerAndOutsideThePaletteBecomeColoursOfTheDrawing) {
    RecordModulo* drawing = Import(kColours);
    ASSERT_NE(drawing, nullptr) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    // Nothing left out: the INSERT of the missing block is no kind the import could not convert.
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];

    const std::vector<Imported> objects = ObjectsOf(*drawing);
    ASSERT_EQ(objects.size(), 5u);
    // BYBLOCK and 1000 outside any block: the colour of the entity's layer.
    EXPECT_EQ(objects[3].type, kTipoRetta);
    EXPECT_EQ(objects[3].colour, Rgb(255, 0, 0));
    EXPECT_EQ(objects[4].colour, Rgb(0, 0, 0));

    ASSERT_EQ(objects[0].type, kTipoModulo);
    RecordModulo* porta = Module(objects[0].placedKind, objects[0].placedCode);
    ASSERT_NE(porta, nullptr);
    const std::vector<Imported> door = ObjectsOf(*porta);
    ASSERT_EQ(door.size(), 4u);
    EXPECT_EQ(door[0].colour, Rgb(0, 255, 0)) << "BYBLOCK: the INSERT's green";
    EXPECT_EQ(door[1].colour, Rgb(255, 0, 0)) << "BYLAYER: the layer's red";
    EXPECT_EQ(door[2].colour, Rgb(255, 0, 0)) << "300: the layer's red";
    // Placed in colour BYBLOCK by the green door: green as well.
    ASSERT_EQ(door[3].type, kTipoModulo);
    RecordModulo* tetto = Module(door[3].placedKind, door[3].placedCode);
    ASSERT_NE(tetto, nullptr);
    ASSERT_EQ(ObjectsOf(*tetto).size(), 1u);
    EXPECT_EQ(ObjectsOf(*tetto)[0].colour, Rgb(0, 255, 0));

    // Placed in blue and (by its red layer) in red: one object has one colour, its layer's.
    RecordModulo* muro = Module(objects[1].placedKind, objects[1].placedCode);
    ASSERT_NE(muro, nullptr);
    ASSERT_EQ(ObjectsOf(*muro).size(), 1u);
    EXPECT_EQ(ObjectsOf(*muro)[0].colour, Rgb(255, 0, 0));
}

// Only an ENTITIES section, as many programs write: no table names a line type, a text style or
// a layer, and one layer is used without being declared.
const char kEntitiesOnly[] = "0\nSECTION\n2\nENTITIES\n"
                             "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n3\n21\n4\n"
                             "0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n0.5\n"
                             "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n0.25\n1\nPiano terra\n"
                             "0\nLINE\n8\nQuote\n6\nDASHED\n10\n0\n20\n0\n11\n1\n21\n0\n"
                             "0\nCIRCLE\n8\nQuote\n62\n5\n10\n1\n20\n1\n40\n0.5\n"
                             "0\nTEXT\n8\nQuote\n7\nROMANS\n10\n0\n20\n0\n40\n0.25\n1\nScala\n"
                             "0\nENDSEC\n0\nEOF\n";

TEST_F(DxfImportFiles, AFileOfEntitiesAloneImportsWithStylesAndLayersOfItsOwn) {
    RecordModulo* drawing = Import(kEntitiesOnly);
    ASSERT_NE(drawing, nullptr) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    const std::vector<Imported> objects = ObjectsOf(*drawing);
    ASSERT_EQ(objects.size(), 6u);
    const int32_t kinds[6] = {kTipoRetta, kTipoCerchio, kTipoScritta, kTipoRetta, kTipoCerchio, kTipoScritta};
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].type, kinds[i]);
        EXPECT_EQ(objects[i].layer, i < 3 ? u"0" : u"Quote");
        EXPECT_EQ(objects[i].colour, i == 4 ? Rgb(0, 0, 255) : Rgb(0, 0, 0));
        if (kinds[i] == kTipoScritta) {
            EXPECT_GT(objects[i].textStyle, 0);
        } else {
            EXPECT_GT(objects[i].lineStyle, 0);
        }
    }
    EXPECT_EQ(objects[2].text, u"Piano terra");
    EXPECT_EQ(objects[5].text, u"Scala");
}

// An ellipse is whole when its end parameter is a full turn as precisely as the file writes it;
// a text of 600 characters and a paragraph text with a line of 600 keep every character.
TEST_F(DxfImportFiles, EllipsesCloseAsPreciselyAsWrittenAndLongTextsKeepEveryCharacter) {
    std::string digits;
    for (int i = 0; i < 60; ++i)
        digits += "0123456789";
    const std::string dxf =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n"
        "0\nLTYPE\n2\nCONTINUOUS\n70\n0\n73\n0\n40\n0.0\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n"
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.28\n"
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.2831853071795862\n"
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n3.14159\n"
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.270\n"
        "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n0.25\n72\n1\n11\n5\n21\n0\n1\n" +
        digits +
        "\n"
        "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n0.25\n3\n" +
        digits.substr(0, 250) + "\n3\n" + digits.substr(250, 250) + "\n1\n" + digits.substr(500) +
        "\\PFine\n"
        "0\nENDSEC\n0\nEOF\n";
    RecordModulo* drawing = Import(dxf.c_str());
    ASSERT_NE(drawing, nullptr) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];
    const std::vector<Imported> objects = ObjectsOf(*drawing);
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[0].type, kTipoEllisse) << "6.28 is a full turn to two decimals";
    EXPECT_EQ(objects[1].type, kTipoEllisse);
    EXPECT_EQ(objects[2].type, kTipoArcoEllisse) << "half a turn";
    EXPECT_EQ(objects[3].type, kTipoArcoEllisse) << "6.270 falls short of 2 pi by more than 0.01";
    const std::u16string all(digits.begin(), digits.end());
    EXPECT_EQ(objects[4].text, all);
    EXPECT_GT(objects[4].textStyle, 0);
    EXPECT_EQ(objects[5].type, kTipoTesto);
    EXPECT_EQ(objects[5].text, all + u"|Fine");
}

// The import dialog on a profile where the user never chose a unit starts on "m": a drawing in
// metres (a room 21.17 long) comes in at its size. A unit the user chose is where the dialog
// starts at the next import, also after the program was started again.
TEST_F(DxfImportFiles, TheImportDialogStartsOnMetresUntilTheUserChoosesAUnit) {
    const char room[] = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n21.17\n21\n0\n"
                        "0\nENDSEC\n0\nEOF\n";
    const QString path = dir_.filePath("stanza.dxf");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(room);
    }
    dxftest::g_dialogFile = path.toStdString();
    struct Start {
        QString unit, scale;
    };
    // Runs the import, notes where the dialog started, picks the unit (none: keeps the start)
    // and gives the length of the imported line.
    auto import = [&](Start& start, const QString& pick) {
        modaltest::WhenModal<CDXFImportScaleDlg>([&](CDXFImportScaleDlg& dialog) {
            auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1679));
            start = {combo->currentText(), GetWindowText(dialog.GetDlgItem(1680))};
            if (!pick.isEmpty()) {
                combo->setFocus();
                while (combo->currentText() != pick && combo->currentIndex() + 1 < combo->count())
                    QTest::keyClick(combo, Qt::Key_Down);
            }
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        view_->importedModuleCode = 0;
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginImportFirst + static_cast<UINT>(dxf_), 0),
                                 0);
        run_.Idle();
        if (view_->IsCommandRunning()) {
            QTest::keyClick(view_, Qt::Key_Escape);
            run_.Idle();
        }
        RecordModulo* drawing = Module(view_->importedModuleKind, view_->importedModuleCode);
        if (drawing == nullptr || drawing->oggetti.count != 1) return -1.0;
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*drawing, 1, o);
        double direction[2] = {};
        std::memcpy(direction, o.fissa + 96, sizeof direction);
        TerminateOggetto(o);
        return std::hypot(direction[0], direction[1]);
    };
    ASSERT_FALSE(run_.Profile().contains("DXFImport/DXFUnit")) << "the profile is fresh";
    Start start;
    EXPECT_NEAR(import(start, ""), 21.17, 1e-9);
    EXPECT_EQ(start.unit, "m");
    EXPECT_EQ(start.scale, "1");
    EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts()[0];

    EXPECT_NEAR(import(start, "mm"), 0.02117, 1e-12);
    EXPECT_EQ(start.unit, "m");
    EXPECT_NEAR(import(start, ""), 0.02117, 1e-12);
    EXPECT_EQ(start.unit, "mm");
    EXPECT_EQ(start.scale, "0.001");
    // The choice is in the profile the next start reads.
    run_.Exit();
    EXPECT_EQ(run_.Profile().value("DXFImport/DXFUnit").toInt(), 7);
}

// Importa > DXF while a block's window is active: a DXF drawing comes in as a drawing module,
// which a block may not hold. The user is told so at once, with the reason alone: no file, unit
// or warning is asked or shown before.
TEST_F(DxfImportFiles, IntoABlockTheImportIsRefusedBeforeAnythingIsAsked) {
    CCADFrame* block = run_.OpenModule("Simbolo", kModuloBlocco);
    ASSERT_NE(block, nullptr);
    int32_t blocks = 0;
    GetNumModuli(*CADApp()->EngineDocument(), blocks, kModuloBlocco);
    g_fileDialogs = 0;
    run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginImportFirst + static_cast<UINT>(dxf_), 0), 0);
    run_.Idle();
    EXPECT_EQ(g_fileDialogs, 0);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Errore");
    EXPECT_EQ(messages_.Texts()[0], "Un modulo blocco non può includere un modulo disegno");
    int32_t after = 0;
    GetNumModuli(*CADApp()->EngineDocument(), after, kModuloBlocco);
    EXPECT_EQ(after, blocks);
}

// A file of testdata/dxf/geometry (made by make_fixtures.py there).
std::string Fixture(const char* name) {
    QFile file(QString::fromStdString(testsupport::TestDataPath(std::string("dxf/geometry/") + name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// What the file hides stays hidden, and is counted in the notice: an invisible line and text are
// left out. What a block leaves to its INSERT is taken from it: a line of the block on layer "0"
// in colour BYLAYER shows in the colour of the (red) layer the INSERT stands on, while a line on
// a layer of its own keeps that layer's (green) colour.
TEST_F(DxfImportFiles, InvisibleEntitiesAreLeftOutAndLayerZeroOfABlockTakesTheInsertsLayer) {
    const std::string dxf = Fixture("hidden_entities.dxf");
    ASSERT_FALSE(dxf.empty());
    RecordModulo* drawing = Import(dxf.c_str());
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Attenzione");
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni elementi del file DXF non sono stati importati: 2 elementi invisibili.");
    const std::vector<Imported> objects = ObjectsOf(*drawing);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].type, kTipoModulo);
    EXPECT_EQ(objects[0].layer, u"Muri");
    EXPECT_EQ(objects[1].type, kTipoRetta);
    RecordModulo* window = Module(objects[0].placedKind, objects[0].placedCode);
    ASSERT_NE(window, nullptr);
    const std::vector<Imported> lines = ObjectsOf(*window);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].layer, u"0");
    EXPECT_EQ(lines[0].colour, Rgb(255, 0, 0));
    EXPECT_EQ(lines[1].layer, u"Vetro");
    EXPECT_EQ(lines[1].colour, Rgb(0, 255, 0));
}

// The blocks of further paper-space layouts ("*Paper_Space0", ...) are no part of the drawing: what
// they hold is left out and counted in the notice, and the model space comes in.
TEST_F(DxfImportFiles, EntitiesOfPaperSpaceLayoutsAreLeftOutAndCounted) {
    const char dxf[] = "0\nSECTION\n2\nBLOCKS\n"
                       "0\nBLOCK\n2\n*Model_Space\n10\n0\n20\n0\n0\nENDBLK\n"
                       "0\nBLOCK\n2\n*Paper_Space\n10\n0\n20\n0\n0\nENDBLK\n"
                       "0\nBLOCK\n2\n*Paper_Space0\n10\n0\n20\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n"
                       "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDBLK\n"
                       "0\nBLOCK\n2\n*Paper_Space1\n10\n0\n20\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
                       "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                       "0\nENDSEC\n0\nEOF\n";
    RecordModulo* drawing = Import(dxf);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(ObjectsOf(*drawing).size(), 1u);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Attenzione");
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni elementi del file DXF non sono stati importati: 3 elementi dello spazio carta.");
}

// The entities of the active layout (in the ENTITIES section, group 67) and of a further layout
// are left out and counted together, as many as ezdxf counts in the layouts: a viewport counts, the
// attributes of a placed block and the vertices of a polyline of the older kind count with the
// entity they belong to. A polyline of that kind in the model space counts once, by its kind.
TEST_F(DxfImportFiles, EntitiesOfEveryPaperSpaceLayoutAreCountedAsTheReaderCountsThem) {
    // A copy in the test's folder, where the reader may leave its script.
    const std::string path = dir_.filePath("layouts.dxf").toStdString();
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("dxf/geometry/paper_space_layouts.dxf")),
                    QString::fromStdString(path)));
    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        path, "print('PAPER', sum(len(l) for l in doc.layouts if not l.is_modelspace))\n"
              "print('POLYLINES', len(doc.modelspace().query('POLYLINE')))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    int paper = 0, polylines = 0;
    ASSERT_EQ(std::sscanf(reading.output.substr(reading.output.find("PAPER ")).c_str(), "PAPER %d", &paper),
              1);
    ASSERT_EQ(std::sscanf(reading.output.substr(reading.output.find("POLYLINES ")).c_str(), "POLYLINES %d",
                          &polylines),
              1);
    ASSERT_EQ(paper, 6) << reading.output;
    ASSERT_EQ(polylines, 1) << reading.output;
    const std::string dxf = Fixture("paper_space_layouts.dxf");
    ASSERT_FALSE(dxf.empty());
    RecordModulo* drawing = Import(dxf.c_str());
    ASSERT_NE(drawing, nullptr);
    // The model space's four lines of its frame.
    EXPECT_EQ(ObjectsOf(*drawing).size(), 4u);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Attenzione");
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni elementi del file DXF non sono stati importati: " + std::to_string(paper) +
                  " elementi dello spazio carta e " + std::to_string(polylines) + " POLYLINE.");
}

// Texts of no height (a one-line and a paragraph text) show nothing: they are left out and counted,
// and the rest of the file comes in.
TEST_F(DxfImportFiles, TextsOfNoHeightAreLeftOutAndCounted) {
    const char dxf[] = "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                       "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n0\n1\nvuoto\n"
                       "0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n0\n1\nvuoto\n"
                       "0\nTEXT\n8\n0\n10\n0\n20\n1\n40\n0.5\n1\npieno\n"
                       "0\nENDSEC\n0\nEOF\n";
    RecordModulo* drawing = Import(dxf);
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Titles()[0], "Attenzione");
    EXPECT_EQ(messages_.Texts()[0],
              "Alcuni elementi del file DXF non sono stati importati: 2 testi di altezza nulla.");
    const std::vector<Imported> objects = ObjectsOf(*drawing);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].type, kTipoRetta);
    EXPECT_EQ(objects[1].type, kTipoScritta);
}

// The program draws module instances nested 64 deep: a file that nests its blocks deeper comes
// in whole, and the notice says how deep it goes and that the deeper levels are not drawn.
TEST_F(DxfImportFiles, BlocksNestedDeeperThanTheProgramDrawsAreToldInTheNotice) {
    struct Case {
        const char* file;
        std::vector<std::string> notices;
    } cases[] = {
        {"nesting_64.dxf", {}},
        {"nesting_65.dxf",
         {"I blocchi del file sono annidati in 65 livelli: quelli oltre il 64° non vengono disegnati."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        messages_.Texts().clear();
        messages_.Titles().clear();
        const std::string dxf = Fixture(c.file);
        ASSERT_FALSE(dxf.empty());
        ASSERT_NE(Import(dxf.c_str()), nullptr);
        EXPECT_EQ(messages_.Texts(), c.notices);
    }
}

// The number of drawing and block modules of the document.
int32_t ModuleCount() {
    int32_t count = 0;
    for (const int32_t kind : {kModuloDisegno, kModuloBlocco}) {
        Box* table = nullptr;
        GetPointerBoxModuli(*CADApp()->EngineDocument(), kind, table);
        if (table != nullptr) count += table->count;
    }
    return count;
}

// Blocks nested 65 deep and 200,000 lines, imported while the program may take little more
// memory (its address space limited, as under "ulimit -v", to what it holds, the room it keeps
// for itself and 48 MB): the plug-in converts the file, the program refuses to merge it for want
// of memory, and the user reads one box, the refusal, not the nesting notice before it: a warning
// as the plug-in's own refusal for memory, naming the file and the reason, and no row of the
// converted drawing, which the user never sees.
TEST_F(DxfImportFiles, AFileRefusedForMemoryIsToldInOneBox) {
#ifdef SUITE_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator is not bound by the address-space limit";
#endif
    std::string dxf = Fixture("nesting_65.dxf");
    const size_t entities = dxf.find("\nENTITIES\n");
    ASSERT_NE(entities, std::string::npos);
    std::string lines;
    for (int i = 0; i < 200000; ++i)
        lines +=
            "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n1\n";
    dxf.insert(entities + 10, lines);
    lines.clear();
    const int32_t modules = ModuleCount();
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    long pages = 0;
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    // The toolkit's raster engine paints on threads it may start while the limit holds and waits for
    // them: such a thread must start within the room left, with a small stack and no heap of its
    // own, or the paint would wait for ever.
    pthread_attr_t savedThreads{}, smallThreads{};
    ASSERT_EQ(pthread_getattr_default_np(&savedThreads), 0);
    pthread_attr_init(&smallThreads);
    pthread_attr_setstacksize(&smallThreads, 512u << 10);
    ASSERT_EQ(pthread_setattr_default_np(&smallThreads), 0);
    mallopt(M_ARENA_MAX, 1);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (112u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    RecordModulo* drawing = Import(dxf.c_str());
    setrlimit(RLIMIT_AS, &saved);
    pthread_setattr_default_np(&savedThreads);
    pthread_attr_destroy(&savedThreads);
    pthread_attr_destroy(&smallThreads);
    EXPECT_EQ(drawing, nullptr);
    EXPECT_EQ(ModuleCount(), modules);
    ASSERT_EQ(messages_.Texts().size(), 1u) << messages_.Texts()[0];
    EXPECT_EQ(messages_.Titles()[0], "Errore");
    EXPECT_EQ(messages_.Icons().back(), platform::MessageIcon::Exclamation);
    EXPECT_EQ(messages_.Texts()[0], dir_.filePath("disegno.dxf").toStdString() + "\nmemoria esaurita");
}

// The blocks that hold a file's model space and paper spaces ("*Model_Space", "*Paper_Space";
// "$MODEL_SPACE", "$PAPER_SPACE" in R12) become no block modules: imported twice, a drawing with
// a paper space and one with two blocks of its own add only their own blocks to the module list.
TEST_F(DxfImportFiles, TheModelAndPaperSpacesBecomeNoModules) {
    struct Case {
        const char* file;
        size_t blocks;
    } cases[] = {{"paper_space.dxf", 0}, {"inserts_r12.dxf", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dxf = Fixture(c.file);
        ASSERT_FALSE(dxf.empty());
        const std::vector<std::u16string> before = dxftest::BlockNames();
        for (int i = 1; i <= 2; ++i) {
            ASSERT_NE(Import(dxf.c_str()), nullptr);
            const std::vector<std::u16string> after = dxftest::BlockNames();
            EXPECT_EQ(after.size(), before.size() + i * c.blocks);
            for (const std::u16string& name : after)
                EXPECT_EQ(name.find(u"SPACE"), std::u16string::npos) << std::string(name.begin(), name.end());
        }
    }
}

// A file the import refuses: one box names the file, the row where reading stopped and why (in
// the words the program's own import uses), and the document keeps what it held.
TEST_F(DxfImportFiles, ARefusedFileIsNamedWithItsRowAndReason) {
    const std::string start = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    struct Case {
        const char* what;
        std::string dxf;
        int row;
        const char* reason;
        int unit = 4; // m
    } cases[] = {
        {"truncated after a pair", start, 16, "Ultimo paragrafo errato o mancante"},
        {"truncated inside a pair", start + "0\n", 17, "Ultimo paragrafo errato o mancante"},
        {"a code row that is no number", start + "0\nLINE\nX\n0\n0\nENDSEC\n0\nEOF\n", 19,
         "Paragrafo errato"},
        // A places B, and B places A back with its INSERT at row 41.
        {"two blocks placing each other",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n"
         "0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nENDBLK\n"
         "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nINSERT\n2\nA\n10\n5\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n",
         41, "Ricorsività (un modulo viene direttamente o indirettamente a chiamare se stesso)"},
        // A value that is no number is refused at its own row, whatever the entity.
        {"a text whose height is no number",
         start + "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\nnan\n1\nA\n0\nENDSEC\n0\nEOF\n", 26,
         "Valore numerico non valido (infinito o non numerico)"},
        {"a point beyond the largest number", start + "0\nPOINT\n8\n0\n10\n1e999\n20\n0\n0\nENDSEC\n0\nEOF\n",
         22, "Valore numerico non valido (infinito o non numerico)"},
        {"a block's base at minus infinity",
         "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n-"
         "INF\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n",
         12, "Valore numerico non valido (infinito o non numerico)"},
        // A length the file holds, taken beyond the largest number by the unit (km) of the import.
        {"a line the unit makes longer than the largest number",
         start + "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1e306\n21\n0\n0\nENDSEC\n0\nEOF\n", 26,
         "Valore numerico non valido (infinito o non numerico)", 1},
    };
    const std::string path = dir_.filePath("disegno.dxf").toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.Texts().clear();
        messages_.Titles().clear();
        const int32_t modules = ModuleCount();
        EXPECT_EQ(Import(c.dxf.c_str(), c.unit), nullptr);
        EXPECT_EQ(ModuleCount(), modules);
        ASSERT_EQ(messages_.Texts().size(), 1u);
        EXPECT_EQ(messages_.Titles()[0], "Errore");
        EXPECT_EQ(messages_.Texts()[0],
                  path + "\nErrore alla riga numero: " + std::to_string(c.row) + "\n" + c.reason);
    }
}

} // namespace

} // namespace dxf_import_files_test
