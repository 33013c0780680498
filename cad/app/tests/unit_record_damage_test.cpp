// A document whose stored unit records or printer settings hold values the program could not have
// made (a linear unit of 0 or -1 metres, 255 decimals, a kind that does not exist, a printer page
// of 0 copies), opened with File > Apri and by a second start given the file: the damaged record
// gives way to the one a new document takes, the notice of what was left out says so, lengths and
// angles are shown as numbers, and a new document afterwards is sound. Saved again, the document
// opens without a notice. The unit records of dimension styles are checked the same way wherever
// they come from a file: a document's styles and its dimensions' own styles, a module template,
// a style file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDataStream>
#include <QIODevice>
#include <QTest>
#include <QTreeWidget>
#include <QWizard>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/module_frame.h"
#include "cad/app/module_template_dialog.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_files.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/dimension_texts.h"
#include "cad/shell/angle_unit_dialog.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/linear_unit_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/style_rules.h"
#include "cad/shell/unit_records.h"
#include "cad/shell/unit_text.h"
#include "cad/shell/variable_record_check.h"
#include "cad/views/cad_view.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/print_dialog.h"
#include "cad/views/style_table_base.h"
#include "cad/views/text_style_table.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"

namespace unit_record_damage_test {

namespace {

using apptest::RunningApp;

constexpr char kLinear[] = "Impostazioni ripristinate: unità di misura lineare";
constexpr char kAngle[] = "Impostazioni ripristinate: unità di misura angolare";
constexpr char kBoth[] = "Impostazioni ripristinate: unità di misura lineare, unità di misura angolare";
constexpr char kPrinter[] = "Impostazioni ripristinate: stampante e pagina";
constexpr char kDimensionStyle[] = "Impostazioni ripristinate: unità di misura di stili quota";
constexpr UINT kCmdImportDocument = 32886; // File > Importa documento
constexpr UINT kCmdLayer = 32908;          // Formato > Layer

// Where the application block's parts lie in a saved file (offsets from the file's start).
qsizetype BlockStart(const QByteArray& file) {
    return docfiletest::GetI32({file.begin(), file.end()}, 36) - 1;
}
qsizetype LinearAt(const QByteArray& file) {
    return BlockStart(file) + 8;
}
qsizetype AngleAt(const QByteArray& file) {
    return LinearAt(file) + 96;
}

template <typename T> QByteArray With(QByteArray file, qsizetype at, T value) {
    std::memcpy(file.data() + at, &value, sizeof value);
    return file;
}

std::vector<std::string> LoadedFileNotice(const QString& path, const char* line);

// The program after saving "Unita.grc", a document of a drawing "Pianta" in the units a program
// starts with; the file's bytes.
class DamagedUnitRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        ASSERT_NE(run.OpenModule("Pianta", kModuloDisegno), nullptr);
        saved = QString::fromStdString(run.folder()) + "/Unita.grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(saved));
        savedBytes = apptest::FileBytes(saved);
        NewDocument();
    }
    void OpenWithMenu(const QString& path) { apptest::OpenWithMenu(run, prompt, path); }
    // The bytes written to path and opened with File > Apri while fatal records: nothing ends the
    // program, the one message is the notice with line (none for an empty line), and the document
    // is open.
    void OpenDamaged(const QString& path, const QByteArray& bytes, const std::string& line,
                     const testsupport::FatalErrorRecorder& fatal) {
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        const size_t shown = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const std::vector<std::string> notice =
            line.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{apptest::DamagedDocumentNotice(path, line)};
        EXPECT_EQ(Since(shown), notice);
        ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
    }
    // The open document saved as it was opened, and opened again after File > Nuovo: no message.
    void SaveAndReopen(const QString& path) {
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        NewDocument();
        const size_t shown = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_EQ(Since(shown), std::vector<std::string>{});
    }
    // The bytes written to path and brought into the open document with File > Importa documento:
    // the notice of a file loaded naming line (none when null), and no fatal error.
    void ImportDocumentExpectingNotice(const QString& path, const QByteArray& bytes, const char* line,
                                       const testsupport::FatalErrorRecorder& fatal) {
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        const size_t before = messages.texts().size();
        prompt.Answer(path);
        QAction* import = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdImportDocument);
        ASSERT_NE(import, nullptr);
        import->trigger();
        run.Idle();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(Since(before), LoadedFileNotice(path, line));
    }
    // File > Nuovo, settled.
    void NewDocument() {
        run.app().OnFileNew();
        run.Idle();
    }
    // The messages shown since the count given.
    std::vector<std::string> Since(size_t shown) {
        return {messages.texts().begin() + static_cast<long>(shown), messages.texts().end()};
    }
    // In an open style table: a new style, its attributes, typed into control, OK. A refusal
    // (message) keeps the table open, which is then closed; no message takes the value.
    void TypeIntoANewStyleAndPressOk(CTableDlg& table, int control, const char* typed, const char* message) {
        dialogtest::ClickControl(table, table.m_table.newId);
        dialogtest::ClickControl(table, table.m_table.attributesId);
        QApplication::processEvents();
        const size_t shown = messages.texts().size();
        dialogtest::TypeInto(table, control, QString::fromUtf8(typed));
        table.OnOKButton();
        if (message) {
            EXPECT_EQ(Since(shown), std::vector<std::string>{message});
            EXPECT_TRUE(table.isVisible());
            table.done(-1);
        } else {
            EXPECT_EQ(Since(shown), std::vector<std::string>{});
        }
    }
    // 1.5 m and half a radian as the number bar and every dialog show them.
    static std::string Shown() {
        return (FormatLength(1, true, false, 1.5) + " | " + FormatAngle(true, false, 0.5)).toStdString();
    }

    apptest::FilePromptAnswer prompt;
    RunningApp run;
    docfiletest::MessageObserver messages;
    QString saved;
    QByteArray savedBytes;
};

struct Damage {
    const char* what;
    QByteArray bytes;
    const char* line; // the notice's line
};

std::vector<Damage> Damages(const QByteArray& good) {
    const qsizetype linear = LinearAt(good);
    const qsizetype angle = AngleAt(good);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const double pi = 3.141592653589793;
    return {
        {"linear factor 0", With(good, linear, 0.0), kLinear},
        {"linear factor -1", With(good, linear, -1.0), kLinear},
        {"linear factor 1e-310", With(good, linear, 1e-310), kLinear},
        {"linear factor 1e300", With(good, linear, 1e300), kLinear},
        {"linear factor NaN", With(good, linear, nan), kLinear},
        {"linear factor infinite", With(good, linear, infinity), kLinear},
        {"a user unit of 0 m", With(With(good, linear + 8, uint8_t{5}), linear, 0.0), kLinear},
        {"a user unit of 1e300 m", With(With(good, linear + 8, uint8_t{5}), linear, 1e300), kLinear},
        {"a user unit of 1e308 m", With(With(good, linear + 8, uint8_t{5}), linear, 1e308), kLinear},
        {"a user unit of 1e-320 m", With(With(good, linear + 8, uint8_t{5}), linear, 1e-320), kLinear},
        {"a user unit of -1 m", With(With(good, linear + 8, uint8_t{5}), linear, -1.0), kLinear},
        {"a user unit of NaN m", With(With(good, linear + 8, uint8_t{5}), linear, nan), kLinear},
        {"an infinite user unit", With(With(good, linear + 8, uint8_t{5}), linear, infinity), kLinear},
        {"centimetres of 1 m", With(good, linear + 8, uint8_t{2}), kLinear},
        {"linear kind 0", With(good, linear + 8, uint8_t{0}), kLinear},
        {"linear kind 6", With(good, linear + 8, uint8_t{6}), kLinear},
        {"linear kind 255", With(good, linear + 8, uint8_t{255}), kLinear},
        {"linear decimals 9", With(good, linear + 10, uint8_t{9}), kLinear},
        {"linear decimals 255", With(good, linear + 10, uint8_t{255}), kLinear},
        {"angle factor 0", With(good, angle, 0.0), kAngle},
        {"angle factor NaN", With(good, angle, nan), kAngle},
        {"angle factor -1", With(good, angle, -1.0), kAngle},
        {"zero direction NaN", With(good, angle + 8, nan), kAngle},
        {"East at half a turn", With(good, angle + 8, pi), kAngle},
        {"a user direction infinite", With(With(good, angle + 17, uint8_t{5}), angle + 8, infinity), kAngle},
        {"angle kind 0", With(good, angle + 16, uint8_t{0}), kAngle},
        {"angle kind 6", With(good, angle + 16, uint8_t{6}), kAngle},
        {"sexagesimal of a radian", With(good, angle + 16, uint8_t{2}), kAngle},
        {"zero code 0", With(good, angle + 17, uint8_t{0}), kAngle},
        {"zero code 6", With(good, angle + 17, uint8_t{6}), kAngle},
        {"angle decimals 255", With(good, angle + 18, uint8_t{255}), kAngle},
        {"reduction 3", With(good, angle + 20, uint8_t{3}), kAngle},
        {"both factors 0", With(With(good, linear, 0.0), angle, 0.0), kBoth},
    };
}

TEST_F(DamagedUnitRecords, FileApriResetsTheRecordWithTheNoticeAndLeavesTheSessionSound) {
    const std::string sound = Shown();
    ASSERT_EQ(sound, "1.500 m | 0.500 rad");
    const QString path = QString::fromStdString(run.folder()) + "/Danneggiato.grc";
    for (const Damage& d : Damages(savedBytes)) {
        SCOPED_TRACE(d.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, d.bytes, d.line, fatal));
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        EXPECT_EQ(Shown(), sound);
        EXPECT_EQ(apptest::FileBytes(path), d.bytes) << "the file is as it was";

        // A new document of the same session shows lengths and angles as numbers.
        NewDocument();
        EXPECT_EQ(Shown(), sound);

        // Saved as it was opened, it opens again without a word.
        OpenWithMenu(path);
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(Shown(), sound);
        NewDocument();
    }
}

// Units the dialogs make are no damage: a user unit of 0.3048 m with 8 decimals, sexagesimal
// degrees from a user direction, reduced to -180 ... +180, open without a word and are taken.
TEST_F(DamagedUnitRecords, UnitsTheDialogsMakeOpenWithoutANotice) {
    const qsizetype linear = LinearAt(savedBytes);
    const qsizetype angle = AngleAt(savedBytes);
    QByteArray bytes =
        With(With(With(savedBytes, linear, 0.3048), linear + 8, uint8_t{5}), linear + 10, uint8_t{8});
    bytes = With(With(bytes, angle, 3.141592653589793 / 180), angle + 16, uint8_t{2});
    bytes = With(With(With(bytes, angle + 8, 0.25), angle + 17, uint8_t{5}), angle + 20, uint8_t{2});
    const QString path = QString::fromStdString(run.folder()) + "/Piedi.grc";
    ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
    const size_t shown = messages.texts().size();
    OpenWithMenu(path);
    EXPECT_EQ(Since(shown), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(ApplicationUnits().m_unitLinear.m_dFactor, 0.3048);
    EXPECT_EQ(ApplicationUnits().m_unitAngle.m_nKind, 2);
}

// A user unit of a tenth of a nanometre or of ten million kilometres is a unit the dialog makes:
// the document opens without a word and shows its lengths in it, and so it does saved again.
TEST_F(DamagedUnitRecords, AUserUnitFarFromAMetreOpensWithoutANoticeAndShowsItsLengths) {
    const qsizetype linear = LinearAt(savedBytes);
    const struct Case {
        double metres; // the unit
        double length; // a length in metres
        const char* shown;
    } cases[] = {
        {1e-10, 1.5, "15000000000.000 m"},
        {1e10, 2.5e10, "2.500 m"},
        {1e-100, 1.5e-100, "1.500 m"},
        {1e100, 1.5e100, "1.500 m"},
    };
    const QString path = QString::fromStdString(run.folder()) + "/Lontana.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        const QByteArray bytes = With(With(savedBytes, linear, c.metres), linear + 8, uint8_t{5});
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        const size_t shown = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_EQ(Since(shown), std::vector<std::string>{});
        EXPECT_EQ(ApplicationUnits().m_unitLinear.m_dFactor, c.metres);
        EXPECT_EQ(FormatLength(1, true, false, c.length).toStdString(), c.shown);
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(ApplicationUnits().m_unitLinear.m_dFactor, c.metres);
        NewDocument();
    }
}

// The printer section in the program's own form: the page's values are big-endian words behind
// the block's 8-byte tag (page size id, width and height in hundredths of a millimetre,
// orientation, copies).
TEST_F(DamagedUnitRecords, DamagedPrinterSettingsGiveWayToTheProgramsPrinterWithTheNotice) {
    const qsizetype block = BlockStart(savedBytes);
    const qsizetype namesSize = block + 212;
    const int32_t names =
        docfiletest::GetI32({savedBytes.begin(), savedBytes.end()}, static_cast<size_t>(namesSize));
    ASSERT_GT(names, 8);
    const qsizetype mode = namesSize + 4 + names + 4;
    ASSERT_EQ(savedBytes.mid(mode, 7), QByteArray("TVXPAG1"));
    const auto word = [&](int index, qint32 value) {
        QByteArray bytes = savedBytes;
        QByteArray big;
        QDataStream out(&big, QIODevice::WriteOnly);
        out << value;
        bytes.replace(mode + 8 + 4 * index, 4, big);
        return bytes;
    };
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"0 copies", word(4, 0)},
        {"-3 copies", word(4, -3)},
        {"40000 copies", word(4, 40000)},
        {"orientation 7", word(3, 7)},
        {"page size id 9999", word(0, 9999)},
        {"a custom page of width 0", word(1, 0)},
    };
    const QString path = QString::fromStdString(run.folder()) + "/Stampa.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, kPrinter, fatal));
        EXPECT_EQ(run.app().m_pCurrentDoc->m_hDevMode, ApplicationDevMode());
        EXPECT_TRUE(
            ArePrinterBlocksSound(run.app().m_pCurrentDoc->m_hDevNames, run.app().m_pCurrentDoc->m_hDevMode));
        const PrinterChoice choice = ApplicationPrinterChoice();
        EXPECT_GE(choice.copies, 1);
        EXPECT_LE(choice.copies, kMaxPrintCopies);
        NewDocument();
    }
}

// A real variable whose value is no number (NaN, infinite), which the variables grid refuses, opened
// with File > Apri: the notice names the reset, the variable holds 0 as a new one does, and the
// document saved opens again without a word.
TEST_F(DamagedUnitRecords, ARealVariableThatIsNoNumberIsResetToZeroWithTheNotice) {
    OpenWithMenu(saved);
    const auto drawing = [&]() -> RecordModulo& { return *run.frame().ActiveModuleFrame()->m_pModule; };
    VoceVariabile entry = database_test::VariableEntry(kVariabileReale);
    const double marked = 2.5123456;
    ElementoNomeVariabile element{0, 2};
    AccessEditVar(*run.app().EngineDocument(), drawing(), entry, &marked, element, u"L", kAccessoAggiungi);
    RicostruisciValoriCorrenti(drawing());
    const int32_t code = entry.codice;
    const QString good = QString::fromStdString(run.folder()) + "/Variabili.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    NewDocument();
    const QByteArray goodBytes = apptest::FileBytes(good);
    const QByteArray marker(reinterpret_cast<const char*>(&marked), sizeof marked);
    ASSERT_GE(goodBytes.indexOf(marker), 0);
    // The value wherever the file keeps it.
    const auto everywhere = [&](double value) {
        QByteArray bytes = goodBytes;
        for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1))
            bytes = With(bytes, at, value);
        return bytes;
    };
    // The variable's stored and current value in the open document.
    const auto values = [&] {
        RecordModulo& module = drawing();
        VoceVariabile found{};
        const uint8_t* stored = nullptr;
        ElementoNomeVariabile name{};
        const char16_t* text = nullptr;
        GetVariabile(module, found, stored, name, text, code);
        double kept[2] = {-1, -1};
        if (stored) std::memcpy(&kept[0], stored, sizeof(double));
        for (int32_t k = 1; k <= module.variabili.count; ++k)
            if (reinterpret_cast<const VoceVariabile*>(BoxElementAt(module.variabili, k))->codice == code)
                if (const uint8_t* current = ValoreCorrenteVariabile(module, k))
                    std::memcpy(&kept[1], current, sizeof(double));
        return std::vector<double>(kept, kept + 2);
    };

    OpenWithMenu(good);
    EXPECT_EQ(values(), (std::vector<double>{marked, marked}));
    NewDocument();
    const struct Case {
        const char* what;
        double value;
    } cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"minus infinite", -std::numeric_limits<double>::infinity()},
    };
    const QString path = QString::fromStdString(run.folder()) + "/VariabiliDanneggiate.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FatalErrorRecorder fatal;
        const QByteArray bytes = everywhere(c.value);
        ASSERT_NO_FATAL_FAILURE(
            OpenDamaged(path, bytes, "Impostazioni ripristinate: valori di variabili", fatal));
        EXPECT_EQ(values(), (std::vector<double>{0, 0}));
        EXPECT_EQ(apptest::FileBytes(path), bytes) << "the file is as it was";
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(values(), (std::vector<double>{0, 0}));
        NewDocument();
    }
}

// A second start given the damaged file opens it the same way and shows its lengths as numbers.
TEST_F(DamagedUnitRecords, ASecondStartGivenTheFileOpensItWithTheNotice) {
    const QString path = QString::fromStdString(run.folder()) + "/Danneggiato.grc";
    const QByteArray bytes =
        With(With(savedBytes, LinearAt(savedBytes), 0.0), AngleAt(savedBytes) + 18, uint8_t{255});
    ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
    QString output;
    ASSERT_NO_FATAL_FAILURE(
        apptest::SecondStartOpensDamaged(QString::fromStdString(run.folder()), path, kBoth, output));
    EXPECT_TRUE(output.contains("LENGTH 1.500 m\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("ANGLE 0.500 rad\n")) << output.toStdString();
    EXPECT_EQ(apptest::FileBytes(path), bytes);
}

// The drawing of "Unita.grc" with a dimension style whose linear unit is abbreviated "qz" (its
// record is found by that text in the file) and a linear dimension drawn in it.
// The unit records of the one dimension style record in bytes whose linear unit is abbreviated
// "qz", as saved and damaged in a few ways the unit dialogs could not have made; `line` is the
// notice's line (nullptr: no notice).
struct StyleDamage {
    const char* what;
    QByteArray bytes;
    const char* line;
    // A style file that does not hold together is refused whole, with the file and the reason.
    bool refused = false;
};

std::vector<StyleDamage> StyleUnitDamages(const QByteArray& good) {
    const QByteArray marker(reinterpret_cast<const char*>(u"qz"), 4);
    const qsizetype abbrev = good.indexOf(marker);
    EXPECT_GT(abbrev, 16);
    EXPECT_EQ(good.indexOf(marker, abbrev + 1), -1);
    if (abbrev <= 16) return {};
    const qsizetype ul = abbrev - 16; // the head, then "qz" and no name
    const qsizetype ua = abbrev + 4;
    EXPECT_EQ(good[ul + 14], 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {"as saved", good, nullptr},
        {"linear factor 0", With(good, ul, 0.0), kDimensionStyle},
        {"linear factor NaN", With(good, ul, nan), kDimensionStyle},
        {"linear decimals 255", With(good, ul + 10, uint8_t{255}), kDimensionStyle},
        {"linear kind 9", With(good, ul + 8, uint8_t{9}), kDimensionStyle},
        {"angle factor infinite", With(good, ua, infinity), kDimensionStyle},
        {"a topographic angle", With(good, ua + 16, uint8_t{5}), kDimensionStyle},
        {"both factors 0", With(With(good, ul, 0.0), ua, 0.0), kDimensionStyle},
    };
}

// The notice of a file loaded into the open document (a template, a style file) with line.
std::vector<std::string> LoadedFileNotice(const QString& path, const char* line) {
    if (!line) return {};
    return {"ATTENZIONE! Il file \"" + path.toStdString() +
            "\" contiene oggetti danneggiati o non leggibili, che non sono stati caricati.\n" + line};
}

// The variables of "Variabili.grc"'s drawing as the variables dialogs make them: an integer
// "Qzint" of 7, a real "Qzreal" of 2.5 m, a text "Qztext" of two characters holding "Wy", each
// found in the file by the marker in its second bound (whose condition is none). Damaged as no
// dialog makes them, they open with the notice, each variable as the dialogs would take it.
class DamagedVariables : public DamagedUnitRecords {
  protected:
    void SetUp() override {
        DamagedUnitRecords::SetUp();
        OpenWithMenu(saved);
        VoceVariabile integer = database_test::VariableEntry(kVariabileIntera);
        SetLimiteIntero(integer.limite2, kIntegerMarker);
        Add(integer, int32_t{7}, u"Qzint");
        VoceVariabile real = database_test::VariableEntry(kVariabileReale);
        real.attributi = kUnitaLunghezza;
        SetLimiteReale(real.limite2, kRealMarker);
        Add(real, 2.5, u"Qzreal");
        VoceVariabile text = database_test::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 3);
        SetLimiteIntero(text.limite2, kTextMarker);
        const char16_t value[3] = {u'W', u'y', 0};
        Add(text, value, u"Qztext");
        RicostruisciValoriCorrenti(Drawing());
        good = QString::fromStdString(run.folder()) + "/Variabili.grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
        NewDocument();
        goodBytes = apptest::FileBytes(good);
        for (int32_t marker : {kIntegerMarker, kTextMarker})
            ASSERT_EQ(goodBytes.count(QByteArray(reinterpret_cast<const char*>(&marker), 4)), 1);
        ASSERT_EQ(goodBytes.count(QByteArray(reinterpret_cast<const char*>(&kRealMarker), 8)), 1);
    }
    template <typename T> void Add(VoceVariabile entry, const T& value, const char16_t* name) {
        ElementoNomeVariabile element{0, static_cast<int32_t>(2 * std::char_traits<char16_t>::length(name))};
        AccessEditVar(*run.app().EngineDocument(), Drawing(), entry, &value, element, name, kAccessoAggiungi);
    }
    RecordModulo& Drawing() { return *run.frame().ActiveModuleFrame()->m_pModule; }
    // Where the entry whose second bound holds the marker starts in the file.
    qsizetype EntryAt(const void* marker, int size) const {
        return goodBytes.indexOf(QByteArray(static_cast<const char*>(marker), size)) -
               static_cast<qsizetype>(offsetof(VoceVariabile, limite2));
    }
    // Every variable of the open drawing is one the dialogs make: its entry, a value of its
    // entry's length, the same current value, a name the dialogs take and no other variable
    // bears.
    void ExpectSoundVariables() {
        RecordModulo& module = Drawing();
        ASSERT_EQ(module.variabili.count, 3);
        ASSERT_EQ(module.nomiVariabili.count, 3);
        std::vector<QString> names;
        for (int32_t k = 1; k <= module.variabili.count; ++k) {
            VoceVariabile entry{};
            const uint8_t* stored = nullptr;
            ElementoNomeVariabile element{};
            const char16_t* name = nullptr;
            GetVariabile(module, entry, stored, element, name, -k);
            EXPECT_TRUE(IsVariableEntryAccepted(entry)) << k;
            const QString text = QString::fromUtf16(name, element.lunghezza / 2);
            EXPECT_EQ(VariableNameFaultOf(text.toStdU16String()), VariableNameFault::None)
                << text.toStdString();
            for (const QString& other : names)
                EXPECT_NE(other.toUpper(), text.toUpper());
            names.push_back(text);
            CCADVarValue variable;
            ASSERT_TRUE(variable.Load(module, -k));
            ASSERT_NE(variable.value, nullptr) << text.toStdString();
            ASSERT_EQ(variable.entry.lunghezza, variable.GetValueSize());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored), entry.lunghezza),
                      QByteArray(reinterpret_cast<const char*>(variable.value), entry.lunghezza));
        }
    }
    // The variable of that name as read: its entry and its value shown.
    std::pair<VoceVariabile, std::string> Variable(const char16_t* name) {
        RecordModulo& module = Drawing();
        for (int32_t k = 1; k <= module.variabili.count; ++k) {
            CCADVarValue variable;
            if (variable.Load(module, -k) && variable.GetName() == QString::fromUtf16(name).toStdString())
                return {variable.entry,
                        QString::fromStdU16String(variable.FormatValueText(false, true)).toStdString()};
        }
        return {};
    }

    static constexpr int32_t kIntegerMarker = 0x51A7E11D;
    static constexpr int32_t kTextMarker = 0x51A7E77D;
    static constexpr double kRealMarker = 2.5123456;
    QString good;
    QByteArray goodBytes;
};

// Each value no variables dialog makes, by File > Apri: the notice names what was reset, each
// variable is one the dialogs make, its values as they were where they were sound, and the
// document saved opens again without a word.
TEST_F(DamagedVariables, FileApriResetsWhatTheDialogsRefuseWithTheNotice) {
    const qsizetype integer = EntryAt(&kIntegerMarker, 4);
    const qsizetype real = EntryAt(&kRealMarker, 8);
    const qsizetype text = EntryAt(&kTextMarker, 4);
    const auto at = [](qsizetype entry, size_t field) { return entry + static_cast<qsizetype>(field); };
    const QByteArray nameBytes(reinterpret_cast<const char*>(u"Qzint"), 10);
    const auto renamed = [&](const char16_t* name) {
        QByteArray bytes = goodBytes;
        return bytes.replace(nameBytes, QByteArray(reinterpret_cast<const char*>(name), 10));
    };
    const auto renamedReal = [&](const char16_t* name) {
        QByteArray bytes = goodBytes;
        return bytes.replace(QByteArray(reinterpret_cast<const char*>(u"Qzreal"), 12),
                             QByteArray(reinterpret_cast<const char*>(name), 12));
    };
    // The text value "Wy" wherever the file keeps it, its end overwritten.
    const auto textWithoutEnd = [&] {
        QByteArray bytes = goodBytes;
        const char16_t sound[3] = {u'W', u'y', 0}, damaged[3] = {u'W', u'y', u'z'};
        return bytes.replace(QByteArray(reinterpret_cast<const char*>(sound), 6),
                             QByteArray(reinterpret_cast<const char*>(damaged), 6));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string entries = "Impostazioni ripristinate: definizioni di variabili";
    const std::string values = "Impostazioni ripristinate: valori di variabili";
    // The conditions as one word: the first in its low byte, the second in the next.
    const int32_t lower = kCheckMinore, unknown = 9, third = 1 << 16;
    const struct Case {
        const char* what;
        QByteArray bytes;
        std::string line;
        const char16_t* name; // the variable looked at, and what it shows
        std::string shown;
    } cases[] = {
        {"type 0", With(goodBytes, at(integer, offsetof(VoceVariabile, tipo)), uint8_t{0}), entries, u"Qzint",
         "7"},
        {"type 99", With(goodBytes, at(integer, offsetof(VoceVariabile, tipo)), uint8_t{99}), entries,
         u"Qzint", "7"},
        {"3 dimensions", With(goodBytes, at(integer, offsetof(VoceVariabile, dimensioni)), uint8_t{3}),
         entries, u"Qzint", "7"},
        {"a vector of bounds 0-0",
         With(goodBytes, at(integer, offsetof(VoceVariabile, dimensioni)), uint8_t{1}), entries, u"Qzint",
         "0, 0, "},
        {"a scalar with a bound",
         With(goodBytes, at(integer, offsetof(VoceVariabile, inferiore1)), int16_t{5}), entries, u"Qzint",
         "7"},
        {"a vector of bounds 5-2",
         With(With(With(goodBytes, at(integer, offsetof(VoceVariabile, dimensioni)), uint8_t{1}),
                   at(integer, offsetof(VoceVariabile, inferiore1)), int16_t{5}),
              at(integer, offsetof(VoceVariabile, superiore1)), int16_t{2}),
         entries, u"Qzint", "0, 0, "},
        {"a vector to index 30000",
         With(With(goodBytes, at(integer, offsetof(VoceVariabile, dimensioni)), uint8_t{1}),
              at(integer, offsetof(VoceVariabile, superiore1)), int16_t{30000}),
         entries, u"Qzint", "0, 0, "},
        {"an integer of a length",
         With(goodBytes, at(integer, offsetof(VoceVariabile, attributi)), uint8_t{1}), entries, u"Qzint",
         "7"},
        {"a kind of quantity 5", With(goodBytes, at(real, offsetof(VoceVariabile, attributi)), uint8_t{5}),
         entries, u"Qzreal", "2.5"},
        {"attribute bits 0xF0",
         With(goodBytes, at(integer, offsetof(VoceVariabile, attributi)), uint8_t{0xF0}), entries, u"Qzint",
         "7"},
        {"a condition 9", With(goodBytes, at(integer, offsetof(VoceVariabile, controllo)), unknown), entries,
         u"Qzint", "7"},
        {"a third condition", With(goodBytes, at(integer, offsetof(VoceVariabile, controllo)), third),
         entries, u"Qzint", "7"},
        {"a text's condition", With(goodBytes, at(text, offsetof(VoceVariabile, controllo)), lower), entries,
         u"Qztext", "Wy"},
        {"a bound that is no number",
         With(With(goodBytes, at(real, offsetof(VoceVariabile, controllo)), lower << 8),
              at(real, offsetof(VoceVariabile, limite2)), nan),
         entries, u"Qzreal", "2.500"},
        // A rule set after the value was stored keeps the value: no damage.
        {"7 against a rule below 5",
         With(With(goodBytes, at(integer, offsetof(VoceVariabile, controllo)), lower),
              at(integer, offsetof(VoceVariabile, limite1)), int32_t{5}),
         "", u"Qzint", "7"},
        {"a text of length 0", With(goodBytes, at(text, offsetof(VoceVariabile, lunghezzaTesto)), uint8_t{0}),
         entries, u"Qztext", ""},
        {"a text of length 1", With(goodBytes, at(text, offsetof(VoceVariabile, lunghezzaTesto)), uint8_t{1}),
         entries, u"Qztext", ""},
        {"a text without its end", textWithoutEnd(), values, u"Qztext", ""},
        {"a name of a digit first", renamed(u"1zint"), entries, u"Var_1", "7"},
        {"a name with a hyphen", renamed(u"Qz-nt"), entries, u"Var_1", "7"},
        {"a name with a space", renamed(u"Qz nt"), entries, u"Var_1", "7"},
        {"an empty name's place", renamed(u"\0\0\0\0\0"), entries, u"Var_1", "7"},
        {"a name another bears", renamedReal(u"QZTEXT"), entries, u"Var_1", "Wy"},
    };
    const QString path = QString::fromStdString(run.folder()) + "/VariabiliDanneggiate.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, goodBytes);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, c.line, fatal));
        ASSERT_NO_FATAL_FAILURE(ExpectSoundVariables());
        EXPECT_EQ(Variable(c.name).second, c.shown);
        EXPECT_EQ(apptest::FileBytes(path), c.bytes) << "the file is as it was";
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        ASSERT_NO_FATAL_FAILURE(ExpectSoundVariables());
        EXPECT_EQ(Variable(c.name).second, c.shown);
        NewDocument();

        // Brought into a new document with File > Importa documento, the same notice.
        ASSERT_NO_FATAL_FAILURE(
            ImportDocumentExpectingNotice(path, c.bytes, c.line.empty() ? nullptr : c.line.c_str(), fatal));
        NewDocument();
    }
}

// Bytes of the three entries overwritten at random: whatever the file holds, nothing ends the
// program and every variable read is one the dialogs make.
TEST_F(DamagedVariables, NoDamageToAnEntryEndsTheProgram) {
    const qsizetype entries[] = {EntryAt(&kIntegerMarker, 4), EntryAt(&kRealMarker, 8),
                                 EntryAt(&kTextMarker, 4)};
    std::mt19937 random(118);
    const QString path = QString::fromStdString(run.folder()) + "/VariabiliCasuali.grc";
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes = goodBytes;
        for (int n = 0; n < 6; ++n) {
            const qsizetype entry = entries[random() % 3];
            // Everything but the heap position and the code, which say where the value lies and
            // which variable it is.
            const qsizetype field = static_cast<qsizetype>(random() % sizeof(VoceVariabile));
            if (field < 4 || (field >= 8 && field < 12)) continue;
            bytes[entry + field] = static_cast<char>(random() & 0xFF);
        }
        testsupport::FatalErrorRecorder fatal;
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        OpenWithMenu(path);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
        if (run.app().m_pCurrentDoc->GetPathName() == path) ASSERT_NO_FATAL_FAILURE(ExpectSoundVariables());
        NewDocument();
    }
}

// "Pianta" of "Vista.grc" with its grid step along x set to a mark, by which the stored part of
// its view record is found in the file. Damaged with values no dialog sets (Formato > Griglia,
// the snap settings, the view settings, the colours, Numero di lati, the view's scale), it opens
// with the notice and each value as a new module has it.
TEST_F(DamagedUnitRecords, AModulesViewSettingsNoDialogSetsAreResetWithTheNotice) {
    OpenWithMenu(saved);
    const auto drawing = [&]() -> RecordModulo& { return *run.frame().ActiveModuleFrame()->m_pModule; };
    const double marked = 0.7123456;
    double step = marked;
    StoreValueGRC(drawing(), &step, 201);
    const QString good = QString::fromStdString(run.folder()) + "/Vista.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    NewDocument();
    const QByteArray goodBytes = apptest::FileBytes(good);
    const QByteArray marker(reinterpret_cast<const char*>(&marked), sizeof marked);
    ASSERT_EQ(goodBytes.count(marker), 1);
    const qsizetype stored = goodBytes.indexOf(marker) - 244; // the grid step's place in the part
    // A new module's view record, whose values the damaged ones give way to.
    uint8_t* fresh = nullptr;
    CreateGRC(fresh);
    const auto newValue = [&](int32_t code, int count) {
        std::vector<double> reals(3, 0);
        int32_t word = 0;
        RecordModulo& module = drawing();
        uint8_t* kept = module.grc;
        module.grc = fresh;
        if (count == 0)
            LoadValueGRC(module, &word, code);
        else
            LoadValueGRC(module, reals.data(), code);
        module.grc = kept;
        return count == 0 ? std::vector<double>{static_cast<double>(word)}
                          : std::vector<double>(reals.begin(), reals.begin() + count);
    };
    const auto value = [&](int32_t code, int count) {
        std::vector<double> reals(3, 0);
        int32_t word = 0;
        if (count == 0)
            LoadValueGRC(drawing(), &word, code);
        else
            LoadValueGRC(drawing(), reals.data(), code);
        return count == 0 ? std::vector<double>{static_cast<double>(word)}
                          : std::vector<double>(reals.begin(), reals.begin() + count);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* what;
        int32_t code;
        int count; // doubles, 0 for a word
        QByteArray bytes;
    } cases[] = {
        {"a grid step of 0", 201, 1, With(goodBytes, stored + 244, 0.0)},
        {"a grid step of -1", 202, 1, With(goodBytes, stored + 252, -1.0)},
        {"a grid step that is no number", 203, 1, With(goodBytes, stored + 260, nan)},
        {"an infinite grid step", 201, 1, With(goodBytes, stored + 244, infinity)},
        {"0 divisions", 204, 0, With(goodBytes, stored + 268, int32_t{0})},
        {"21 divisions", 205, 0, With(goodBytes, stored + 272, int32_t{21})},
        {"-5 divisions", 206, 0, With(goodBytes, stored + 276, int32_t{-5})},
        {"a grid orientation 4", 207, 0, With(goodBytes, stored + 240, int32_t{4})},
        {"a grid display 9", 208, 0, With(goodBytes, stored + 280, int32_t{9})},
        {"axes 2", 221, 0, With(goodBytes, stored + 236, int32_t{2})},
        {"a snap mode 12", 251, 0, With(goodBytes, stored + 284, int32_t{1 << 12})},
        {"2 sides", 400, 0, With(goodBytes, stored + 312, int32_t{2})},
        {"a colour with a fourth byte", 101, 0, With(goodBytes, stored + 88, int32_t{0x7F000000})},
        {"a view of 4 dimensions", 271, 0, With(goodBytes, stored + 872, int32_t{4})},
        {"a representation 99", 272, 0, With(goodBytes, stored + 876, int32_t{99})},
        {"a projection 0", 273, 0, With(goodBytes, stored + 880, int32_t{0})},
        {"a view point that is no number", 274, 3, With(goodBytes, stored + 896, nan)},
        {"an infinite view angle", 275, 3, With(goodBytes, stored + 912, infinity)},
        {"a light direction that is no number", 276, 3, With(goodBytes, stored + 968, nan)},
        {"a scale of 0", 33, 1, With(goodBytes, stored + 60, 0.0)},
        {"a scale that is no number", 33, 1, With(goodBytes, stored + 60, nan)},
        {"an origin that is infinite", 31, 1, With(goodBytes, stored + 20, -infinity)},
    };
    const std::string line = "Impostazioni ripristinate: impostazioni del modulo";
    const QString path = QString::fromStdString(run.folder()) + "/VistaDanneggiata.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, goodBytes);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, line, fatal));
        EXPECT_EQ(value(c.code, c.count), newValue(c.code, c.count));
        if (c.code != 201) EXPECT_EQ(value(201, 1), std::vector<double>{marked}) << "the rest stays";
        run.app().m_pCurrentDoc->UpdateAllViews(nullptr);
        run.Idle();
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(value(c.code, c.count), newValue(c.code, c.count));
        NewDocument();

        // Brought into a new document with File > Importa documento, the same notice.
        ASSERT_NO_FATAL_FAILURE(ImportDocumentExpectingNotice(path, c.bytes, line.c_str(), fatal));
        NewDocument();
    }
    TerminateGRC(fresh);
}

// "Pianta" of "Stampa.grc" with its fixed print scale set to a mark, by which its print settings
// are found in the file. Damaged with values the print dialog never stores, it opens with the
// notice and each value as a new module has it; the print dialog then opens on sound values.
TEST_F(DamagedUnitRecords, AModulesPrintSettingsTheDialogCouldNotHaveStoredAreResetWithTheNotice) {
    constexpr UINT kCmdPrintDialog = 32875; // File > Stampa...
    OpenWithMenu(saved);
    const auto settings = [&] { return LoadPrintSettings(*run.frame().ActiveModuleFrame()->m_pModule); };
    const double marked = 0.3141592653;
    PrintSettingsBlock marking = settings();
    marking.fixedScale = marked;
    StorePrintSettings(*run.frame().ActiveModuleFrame()->m_pModule, marking);
    const QString good = QString::fromStdString(run.folder()) + "/Stampa.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    NewDocument();
    const QByteArray goodBytes = apptest::FileBytes(good);
    const QByteArray marker(reinterpret_cast<const char*>(&marked), sizeof marked);
    ASSERT_EQ(goodBytes.count(marker), 1);
    const qsizetype block = goodBytes.indexOf(marker) - offsetof(PrintSettingsBlock, fixedScale);
    const auto at = [block](size_t offset) { return block + static_cast<qsizetype>(offset); };
    const PrintSettingsBlock fresh = NewPrintSettings();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    using S = PrintSettingsBlock;
    const struct Case {
        const char* what;
        QByteArray bytes;
        std::function<bool(const S&)> sound; // the value as a new module has it
    } cases[] = {
        {"a print area mode 7", With(goodBytes, at(offsetof(S, windowMode)), int32_t{7}),
         [&](const S& v) { return v.windowMode == fresh.windowMode; }},
        {"a scale mode -1", With(goodBytes, at(offsetof(S, scaleMode)), int32_t{-1}),
         [&](const S& v) { return v.scaleMode == fresh.scaleMode; }},
        {"a fixed scale that is no number", With(goodBytes, at(offsetof(S, fixedScale)), nan),
         [&](const S& v) { return v.fixedScale == fresh.fixedScale; }},
        {"an infinite fixed scale", With(goodBytes, at(offsetof(S, fixedScale)), infinity),
         [&](const S& v) { return v.fixedScale == fresh.fixedScale; }},
        {"a picked window that is no number", With(goodBytes, at(offsetof(S, printRect) + 16), nan),
         [&](const S& v) { return std::equal(v.printRect, v.printRect + 4, fresh.printRect); }},
        {"a background with a fourth byte",
         With(goodBytes, at(offsetof(S, backgroundColour)), int32_t{0x7F000000}),
         [&](const S& v) { return v.backgroundColour == fresh.backgroundColour; }},
        {"a switch C of 3", With(goodBytes, at(offsetof(S, switchC)), int32_t{3}),
         [&](const S& v) { return v.switchC == fresh.switchC; }},
        {"a switch OM of 2", With(goodBytes, at(offsetof(S, switchOM)), int32_t{2}),
         [&](const S& v) { return v.switchOM == fresh.switchOM; }},
        {"a sheet placed at no number", With(goodBytes, at(offsetof(S, paperOrigin) + 8), nan),
         [&](const S& v) { return std::equal(v.paperOrigin, v.paperOrigin + 2, fresh.paperOrigin); }},
    };
    const std::string line = "Impostazioni ripristinate: impostazioni del modulo";
    const QString path = QString::fromStdString(run.folder()) + "/StampaDanneggiata.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, goodBytes);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, line, fatal));
        EXPECT_TRUE(c.sound(settings()));
        if (!std::isnan(settings().fixedScale) && settings().fixedScale != fresh.fixedScale)
            EXPECT_EQ(settings().fixedScale, marked) << "the rest stays";
        // File > Stampa opens on the settings and leaves them sound.
        bool shown = false;
        modaltest::WhenModal<CStampaCAD>([&shown](CStampaCAD& dialog) {
            shown = true;
            dialogtest::ClickControl(dialog, IDCANCEL);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPrintDialog, 0), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 20000));
        run.Idle();
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_TRUE(c.sound(settings()));
        NewDocument();
    }
}

// Layer 5 of "Pianta" in "Layer.grc", "Muri", hidden, in a colour: its flags, colour and name
// damaged as the layer dialog could not have made them open with the notice, the layer as the
// dialog would have made it, and the layer list of Formato > Layer shows it so.
TEST_F(DamagedUnitRecords, ALayerTheDialogCouldNotHaveMadeIsResetWithTheNotice) {
    OpenWithMenu(saved);
    const auto layer = [&]() -> VoceLayer& {
        return run.frame().ActiveModuleFrame()->m_pModule->layer[IndiceLayer(5)];
    };
    layer().flags = kLayerDefined | kLayerHidden;
    layer().colore = 0x123456;
    std::copy_n(u"Muri", 5, layer().nome);
    const QString good = QString::fromStdString(run.folder()) + "/Layer.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    NewDocument();
    const QByteArray goodBytes = apptest::FileBytes(good);
    const QByteArray name(reinterpret_cast<const char*>(u"Muri"), 8);
    ASSERT_EQ(goodBytes.count(name), 1);
    const qsizetype entry = goodBytes.indexOf(name) - 4 - 8; // flags, colour, the name's length
    ASSERT_EQ(docfiletest::GetI32({goodBytes.begin(), goodBytes.end()}, static_cast<size_t>(entry + 4)),
              0x123456);
    const auto named = [&](const char16_t* other) {
        QByteArray bytes = goodBytes;
        return bytes.replace(name, QByteArray(reinterpret_cast<const char*>(other), 8));
    };
    const struct Case {
        const char* what;
        QByteArray bytes;
        int32_t flags;
        int32_t colour;
        const char16_t* name;
    } cases[] = {
        {"a flag no dialog sets", With(goodBytes, entry, kLayerDefined | kLayerHidden | (1 << 20)),
         kLayerDefined | kLayerHidden, 0x123456, u"Muri"},
        {"every flag", With(goodBytes, entry, int32_t{-1}), kLayerFlags, 0x123456, u"Muri"},
        {"a colour with a fourth byte", With(goodBytes, entry + 4, int32_t{0x01123456}),
         kLayerDefined | kLayerHidden, 0, u"Muri"},
        {"a colour of -1", With(goodBytes, entry + 4, int32_t{-1}), kLayerDefined | kLayerHidden, 0, u"Muri"},
        {"a blank name", named(u"    "), kLayerDefined | kLayerHidden, 0x123456, u""},
        {"a name led by a space", named(u" uri"), kLayerDefined | kLayerHidden, 0x123456, u"uri"},
        {"a name ended by a tab", named(u"Mur\t"), kLayerDefined | kLayerHidden, 0x123456, u"Mur"},
        {"a name of a line break", named(u"\n\n\n\n"), kLayerDefined | kLayerHidden, 0x123456, u""},
    };
    const std::string line = "Impostazioni ripristinate: layer";
    const QString path = QString::fromStdString(run.folder()) + "/LayerDanneggiato.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, line, fatal));
        const auto expect = [&] {
            EXPECT_EQ(layer().flags, c.flags);
            EXPECT_EQ(layer().colore, c.colour);
            EXPECT_EQ(QString::fromUtf16(layer().nome), QString::fromUtf16(c.name));
        };
        expect();
        // Formato > Layer lists the layer by the name it now bears.
        QString listed;
        modaltest::WhenModal<CImpostaLayer>([&](CImpostaLayer& dialog) {
            const auto& rows = dialog.Listed();
            const auto row = std::find(rows.begin(), rows.end(), 5) - rows.begin();
            if (dialog.List() && row < static_cast<long>(rows.size()))
                listed = dialog.List()->topLevelItem(static_cast<int>(row))->text(1);
            dialog.Wnd()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        QAction* layers = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdLayer);
        ASSERT_NE(layers, nullptr);
        layers->trigger();
        run.Idle();
        if (c.name[0] != 0) EXPECT_EQ(listed, QString::fromUtf16(c.name));
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        expect();
        NewDocument();

        // Brought into a new document with File > Importa documento, the same notice.
        ASSERT_NO_FATAL_FAILURE(ImportDocumentExpectingNotice(path, c.bytes, line.c_str(), fatal));
        NewDocument();
    }
}

// The refusal of a style file one of whose styles does not decode.
std::string StyleFileRefusal(const QString& path) {
    return "ATTENZIONE! Impossibile caricare il file di stili \"" + path.toStdString() +
           "\".\nUno stile del file è danneggiato.";
}

// Every style of kind in module expands and holds values its dialog keeps: the rules leave it as
// it is.
void ExpectSoundStyles(RecordModulo& module, int32_t kind) {
    StiliModulo& table = *PointerStiliModulo(module, kind);
    for (int32_t pos = 1; pos <= table.voci.count; ++pos) {
        SCOPED_TRACE(pos);
        StileEspanso record{};
        const auto& head = *reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, pos));
        std::memcpy(record.byte, BoxElementData(table.voci, pos),
                    static_cast<size_t>(std::clamp(head.dataSize, 0, kDimStileMassima)));
        EXPECT_EQ(EspandiStile(record.byte, kind), kStileLetto);
        uint8_t* r = record.byte;
        switch (kind) {
        case kStileLinea:
            EXPECT_FALSE(ResetDamagedLineStyle(*reinterpret_cast<RecordStileLinea*>(r)));
            break;
        case kStileTesto:
            EXPECT_EQ(DamagedTextValue(*reinterpret_cast<RecordStileTesto*>(r)), TextStyleValue::None);
            break;
        case kStileQuota:
            EXPECT_EQ(ResetDamagedDimensionStyle(*reinterpret_cast<RecordStileQuota*>(r)), 0);
            break;
        case kStileCampitura:
            EXPECT_FALSE(ResetDamagedFillStyle(*reinterpret_cast<RecordStileTratteggio*>(r)));
            break;
        case kStilePunto:
            EXPECT_FALSE(ResetDamagedPointStyle(*reinterpret_cast<RecordStilePunto*>(r)));
            break;
        default:
            break;
        }
    }
}

class DamagedDimensionStyleUnits : public DamagedUnitRecords {
  protected:
    static RecordModulo& Drawing(RecordDocumento& engine) {
        return *reinterpret_cast<ElementModulo*>(BoxElementAt(engine.moduli[0], 1))->modulo;
    }
    RecordDocumento& engine() { return *run.app().EngineDocument(); }

    // The dimension style a program starts with, its linear unit abbreviated "qz".
    static RecordStileQuota MarkedStyle() {
        RecordStileQuota style;
        InitStileQuota(style);
        style.ULA[0] = u'q';
        style.ULA[1] = u'z';
        style.UL.NA = 2;
        return style;
    }
    // Adds the expanded record of kind to module's styles of that kind under name; its code.
    template <typename Record>
    static int32_t AddStyle(RecordModulo& module, int32_t kind, const Record& style, char16_t name) {
        StiliModulo& table = *PointerStiliModulo(module, kind);
        alignas(8) uint8_t record[kDimStileMassima] = {};
        std::memcpy(record, &style, sizeof style);
        BoxElementHead entry{};
        DescrittoreNomeStile nameEntry{2, 2};
        char16_t slot[kSlotNomeStile] = {name};
        AccessStiEdit(module, table, entry, record, nameEntry, slot, 0, kAccessoAggiungi);
        EXPECT_GE(entry.code, 1);
        return entry.code;
    }
    // Adds MarkedStyle() to module's dimension styles under name; its code.
    static int32_t AddStyle(RecordModulo& module, char16_t name) {
        return AddStyle(module, kStileQuota, MarkedStyle(), name);
    }
    // The code of module's style of that kind and name; 0 when it has none.
    static int32_t StyleNamed(RecordModulo& module, char16_t name, int32_t kind = kStileQuota) {
        StiliModulo& table = *PointerStiliModulo(module, kind);
        const char16_t slot[kSlotNomeStile] = {name};
        const int32_t pos = CompareBoxUCNome(table.nomi, slot, 0);
        return pos > 0 ? reinterpret_cast<const BoxElementHead*>(BoxElementAt(table.voci, pos))->code : 0;
    }
    // Appends to module a linear dimension of 1.5 m in the style of that code, carrying style as
    // its own copy (code 0: the style of its own it is drawn in).
    void AddDimension(RecordModulo& module, const RecordStileQuota& style, int32_t code) {
        OggettoEspanso dimension = gif_test::Make(kTipoQuota);
        gif_test::Put(dimension, kOffQuotaDistanza, -1.0);
        gif_test::Put(dimension, kOffQuotaScalaStile, 1.0);
        dimension.fissa[kOffQuotaTipo] = kQuotaLineare;
        std::memcpy(dimension.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota], &style,
                    sizeof style);
        gif_test::PutI(dimension, LayoutTipoOggetto(kTipoQuota)->riferimento[kIndiceQuota], code);
        for (const double x : {0.0, 1.5})
            gif_test::AddDimensionPoint(dimension, x, 0.0);
        EXPECT_TRUE(
            AccessMDOgg(engine(), module, dimension, module.oggetti.count + 1, kAccessoInserisci, 0, 0));
        TerminateOggetto(dimension);
    }

    // The open document, read from bytes at path, shows sound in its dimension and left the file as
    // it was; saved as it was opened, it opens again without a word and shows sound still. Then
    // File > Nuovo.
    void ExpectShownAndKeptThroughSave(const QString& path, const QByteArray& bytes,
                                       const std::string& sound) {
        EXPECT_EQ(DimensionTexts(), sound);
        EXPECT_EQ(apptest::FileBytes(path), bytes) << "the file is as it was";
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(DimensionTexts(), sound);
        NewDocument();
    }

    // The drawing of the open document saved as a module template at path with Formato > Modello
    // modulo > Salva... (the document opens with the window of its drawing, whose commands the
    // menu sends).
    void SaveTemplate(const QString& path) {
        prompt.Answer(path);
        QAction* save = apptest::FindAction(run.frame().GetMenu(), kCmdSaveTemplate);
        ASSERT_NE(save, nullptr);
        save->trigger();
        run.Idle();
    }
    // Formato > Modello modulo > Carica... with "Stili" of the template the file prompt answers.
    void LoadTemplateStyles() {
        moduletest::OnModal<CModelloModuloDlg>([](CModelloModuloDlg& dialog) {
            QWidget* styles = dialog.GetDlgItem(1743); // "&Stili"
            QTest::mouseClick(styles, Qt::LeftButton, {}, QPoint(6, styles->height() / 2));
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        QAction* load = apptest::FindAction(run.frame().GetMenu(), kCmdLoadTemplate);
        ASSERT_NE(load, nullptr);
        // The styles that come in are named in the import wizard, which takes them as they are.
        const bool named = modaltest::WhileModal<QWizard>(
            [&] { load->trigger(); },
            [](QWizard& wizard) { QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton); });
        EXPECT_TRUE(named);
        run.Idle();
    }

    // Each damage written at path and loaded by load (the file prompt answered with path) into the
    // drawing of a new document: the notice names the reset, the file stays as it was, the drawing
    // that took the styles is sound (use checks it), and the document saved as document opens
    // again without a word and sound still (reopened checks it).
    void LoadEachDamage(const std::vector<StyleDamage>& damages, const QString& path, const QString& document,
                        const std::function<void()>& load, const std::function<void(RecordModulo&)>& use,
                        const std::function<void()>& reopened) {
        for (const StyleDamage& d : damages) {
            SCOPED_TRACE(d.what);
            ASSERT_TRUE(apptest::WriteFileBytes(path, d.bytes));
            NewDocument();
            CCADFrame* target = run.OpenModule("Pianta", kModuloDisegno);
            ASSERT_NE(target, nullptr);
            testsupport::FatalErrorRecorder fatal;
            const size_t shown = messages.texts().size();
            prompt.Answer(path);
            load();
            EXPECT_TRUE(fatal.empty()) << fatal.last();
            EXPECT_EQ(Since(shown), d.refused ? std::vector<std::string>{StyleFileRefusal(path)}
                                              : LoadedFileNotice(path, d.line));
            EXPECT_EQ(apptest::FileBytes(path), d.bytes) << "the file is as it was";
            if (d.refused) continue;
            ASSERT_NO_FATAL_FAILURE(use(*target->m_pModule));
            ASSERT_NO_FATAL_FAILURE(SaveAndReopen(document));
            ASSERT_NO_FATAL_FAILURE(reopened());
        }
    }
    // The same with the damages of the dimension style "A": a dimension drawn in the style that
    // arrived shows numbers.
    void LoadEachDamage(const QByteArray& good, const QString& path, const QString& document,
                        const std::function<void()>& load) {
        LoadEachDamage(
            StyleUnitDamages(good), path, document, load,
            [&](RecordModulo& module) {
                const int32_t code = StyleNamed(module, u'A');
                ASSERT_GE(code, 1);
                AddDimension(module, MarkedStyle(), code);
                EXPECT_EQ(DimensionTexts(module), "1.50 | 0.5000");
            },
            [&] { EXPECT_EQ(DimensionTexts(), "1.50 | 0.5000"); });
    }

    // "Unita.grc" with the dimension style "A" and a dimension drawn in it, saved as "Quote.grc".
    QString SavedWithStyle() {
        OpenWithMenu(saved);
        RecordModulo& module = Drawing(engine());
        AddDimension(module, MarkedStyle(), AddStyle(module, u'A'));
        const QString path = QString::fromStdString(run.folder()) + "/Quote.grc";
        EXPECT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        NewDocument();
        return path;
    }

    // The texts the open document's dimension shows for 1.5 m and for half a radian, in the style
    // the drawing refreshes it with from the style table.
    std::string DimensionTexts() { return DimensionTexts(Drawing(engine())); }
    // The same of the last object of module, a dimension.
    static std::string DimensionTexts(RecordModulo& module) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, module.oggetti.count, o);
        Vettore3 points[16];
        int32_t count = 0;
        LimitiQuota(module, o, points, count);
        char16_t text[kMaxTestoValoreQuota] = {};
        int32_t length = 0;
        QuotaGetBox_vUdMA(o.fissa, 1.5, text, length);
        std::u16string shown(text, static_cast<size_t>(std::max(length, 0)));
        RecordStileQuota style;
        std::memcpy(&style, o.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota], sizeof style);
        QuotaTestoAngolo(text, 0.5, length, style);
        shown += u" | " + std::u16string(text, static_cast<size_t>(std::max(length, 0)));
        TerminateOggetto(o);
        return QString::fromStdU16String(shown).toStdString();
    }
};

TEST_F(DamagedDimensionStyleUnits, FileApriResetsTheStylesRecordWithTheNoticeAndItsDimensionShowsNumbers) {
    const QString good = SavedWithStyle();
    const QByteArray goodBytes = apptest::FileBytes(good);
    const QByteArray marker(reinterpret_cast<const char*>(u"qz"), 4);
    const qsizetype abbrev = goodBytes.indexOf(marker);
    ASSERT_GT(abbrev, 16);
    ASSERT_EQ(goodBytes.indexOf(marker, abbrev + 1), -1);
    const qsizetype ul = abbrev - 16; // the head, then "qz" and no name
    const qsizetype ua = abbrev + 4;
    ASSERT_EQ(goodBytes[ul + 14], 2);

    // As saved, the style opens without a word and its dimension shows the values.
    const size_t shown = messages.texts().size();
    OpenWithMenu(good);
    EXPECT_EQ(Since(shown), std::vector<std::string>{});
    const std::string sound = DimensionTexts();
    ASSERT_EQ(sound, "1.50 | 0.5000");
    NewDocument();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"linear factor 0", With(goodBytes, ul, 0.0)},
        {"linear factor NaN", With(goodBytes, ul, nan)},
        {"linear factor 1e-310", With(goodBytes, ul, 1e-310)},
        {"linear decimals 255", With(goodBytes, ul + 10, uint8_t{255})},
        {"linear kind 0", With(goodBytes, ul + 8, uint8_t{0})},
        {"linear kind 9", With(goodBytes, ul + 8, uint8_t{9})},
        {"angle factor 0", With(goodBytes, ua, 0.0)},
        {"angle factor NaN", With(goodBytes, ua, nan)},
        {"angle decimals 255", With(goodBytes, ua + 18, uint8_t{255})},
        {"angle kind 9", With(goodBytes, ua + 16, uint8_t{9})},
        {"a topographic angle", With(goodBytes, ua + 16, uint8_t{5})},
        {"zero code 0", With(goodBytes, ua + 17, uint8_t{0})},
        {"both factors 0", With(With(goodBytes, ul, 0.0), ua, 0.0)},
    };
    const QString path = QString::fromStdString(run.folder()) + "/QuoteDanneggiate.grc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, c.bytes, kDimensionStyle, fatal));
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        ASSERT_NO_FATAL_FAILURE(ExpectShownAndKeptThroughSave(path, c.bytes, sound));
    }
}

// Formato > Stili quota, page "Unità di misura" of a new style: the unit dialogs its two buttons
// open refuse the records the read check resets (a user unit of 0 or 1e-310 m, a topographic
// angle), and what they take is a record the read check keeps.
TEST_F(DamagedDimensionStyleUnits, TheStyleDialogsUnitPagesRefuseWhatTheReadCheckResets) {
    ASSERT_NE(run.OpenModule("Pianta", kModuloDisegno), nullptr);
    QAction* command = apptest::FindAction(run.frame().GetMenu(), 32776);
    ASSERT_NE(command, nullptr);
    const bool opened = modaltest::WhileModal<CTabellaQuotaDlg>(
        [&] { command->trigger(); },
        [&](CTabellaQuotaDlg& table) {
            dialogtest::ClickControl(table, 1196); // "Nuovo stile"
            dialogtest::ClickControl(table, 1199); // "Attributi >>"
            QApplication::processEvents();
            QWidget* strip = table.GetDlgItem(1261);
            ASSERT_NE(strip, nullptr);
            QTest::mouseClick(strip, Qt::LeftButton, {}, table.m_strip.PageTabs().at(10).center());
            QApplication::processEvents();
            ASSERT_EQ(table.m_nPage, 10);

            const bool linearOpened = modaltest::WhileModal<CUnitaMisuraLin>(
                [&] { dialogtest::ClickControl(table, 2905); },
                [&](CUnitaMisuraLin& units) {
                    dialogtest::ClickControl(units, 1504); // the user unit
                    const struct {
                        const char* typed;
                        const char* message;
                    } refused[] = {
                        {"0", "ATTENZIONE! Inserire un numero maggiore di 0."},
                        {"1e-310", "ATTENZIONE! Inserire un numero compreso tra 1e-100 e 1e+100."},
                    };
                    for (const auto& r : refused) {
                        SCOPED_TRACE(r.typed);
                        const size_t shown = messages.texts().size();
                        dialogtest::TypeInto(units, 1121, QString::fromUtf8(r.typed));
                        dialogtest::ClickControl(units, IDOK);
                        EXPECT_TRUE(units.isVisible());
                        EXPECT_EQ(Since(shown), std::vector<std::string>{r.message});
                    }
                    dialogtest::TypeInto(units, 1121, QStringLiteral("0.3048"));
                    dialogtest::ClickControl(units, IDOK);
                    EXPECT_FALSE(units.isVisible());
                });
            EXPECT_TRUE(linearOpened);
            LinearUnit linear;
            std::memcpy(&linear, table.m_linearUnit, sizeof linear);
            EXPECT_EQ(linear.m_dFactor, 0.3048);
            EXPECT_TRUE(IsLinearUnitSound(linear));

            const bool angleOpened =
                modaltest::WhileModal<CUnitaMisuraAng>([&] { dialogtest::ClickControl(table, 2906); },
                                                       [&](CUnitaMisuraAng& units) {
                                                           EXPECT_FALSE(units.GetDlgItem(1183)->isEnabled())
                                                               << "the topographic unit";
                                                           dialogtest::ClickControl(units, IDOK);
                                                           EXPECT_FALSE(units.isVisible());
                                                       });
            EXPECT_TRUE(angleOpened);
            AngleUnit angle;
            std::memcpy(&angle, table.m_angleUnit, sizeof angle);
            EXPECT_TRUE(IsDimensionAngleUnitSound(angle));
            table.done(-1);
        });
    EXPECT_TRUE(opened);
}

// A dimension whose style is its own (it names no style of the table) is drawn in the record it
// carries: a damaged one is reset at File > Apri and File > Importa documento with the notice, and
// the dimension shows numbers.
TEST_F(DamagedDimensionStyleUnits, ADimensionsOwnStyleIsResetWhenItsDocumentIsReadWithTheNotice) {
    OpenWithMenu(saved);
    AddDimension(Drawing(engine()), MarkedStyle(), 0);
    const QString good = QString::fromStdString(run.folder()) + "/Propria.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(good));
    const std::string sound = DimensionTexts();
    ASSERT_EQ(sound, "1.50 | 0.5000");
    NewDocument();

    const QString path = QString::fromStdString(run.folder()) + "/PropriaDanneggiata.grc";
    for (const StyleDamage& d : StyleUnitDamages(apptest::FileBytes(good))) {
        SCOPED_TRACE(d.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, d.bytes, d.line ? d.line : "", fatal));
        ASSERT_NO_FATAL_FAILURE(ExpectShownAndKeptThroughSave(path, d.bytes, sound));

        // Brought into a new document with File > Importa documento, the same.
        ASSERT_NO_FATAL_FAILURE(ImportDocumentExpectingNotice(path, d.bytes, d.line, fatal));
        EXPECT_EQ(DimensionTexts(), sound);
        NewDocument();
    }
}

// "Pianta" of "Quote.grc" saved as a module template with Formato > Modello modulo > Salva..., the
// record of its style "A" damaged, and the template's styles loaded into the drawing of a new
// document with Formato > Modello modulo > Carica...: the notice names the reset, and a dimension
// drawn in the style that arrived shows numbers; saved, the document opens again without a word.
TEST_F(DamagedDimensionStyleUnits, AModuleTemplateLoadedWithItsStylesResetsADamagedRecordWithTheNotice) {
    // The document opens with the window of its drawing, whose commands the menu sends.
    OpenWithMenu(SavedWithStyle());
    const QString folder = QString::fromStdString(run.folder());
    ASSERT_NO_FATAL_FAILURE(SaveTemplate(folder + "/Quote.gmm"));
    const QByteArray good = apptest::FileBytes(folder + "/Quote.gmm");
    ASSERT_FALSE(good.isEmpty());

    LoadEachDamage(good, folder + "/Danneggiato.gmm", folder + "/DaModello.grc",
                   [&] { LoadTemplateStyles(); });
}

// The dimension styles of "Quote.grc" saved with "Salva stili..." of Formato > Stili quota, the
// record of style "A" damaged, and the file loaded with "Carica stili..." into the drawing of a new
// document: the notice names the reset, and a dimension drawn in the style that arrived shows
// numbers; saved, the document opens again without a word.
TEST_F(DamagedDimensionStyleUnits, AStyleFileLoadedWithCaricaStiliResetsADamagedRecordWithTheNotice) {
    const auto dimensionStyles = [&](const std::function<void(CTabellaQuotaDlg&)>& act) {
        QAction* command = apptest::FindAction(run.frame().GetMenu(), 32776);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(modaltest::WhileModal<CTabellaQuotaDlg>([&] { command->trigger(); }, act));
        run.Idle();
    };
    // The document opens with the window of its drawing, whose commands the menu sends.
    OpenWithMenu(SavedWithStyle());
    const QString folder = QString::fromStdString(run.folder());
    prompt.Answer(folder + "/Quote.gsq");
    dimensionStyles([](CTabellaQuotaDlg& table) {
        dialogtest::ClickControl(table, table.m_table.saveId);
        table.done(-1);
    });
    const QByteArray good = apptest::FileBytes(folder + "/Quote.gsq");
    ASSERT_FALSE(good.isEmpty());

    LoadEachDamage(good, folder + "/Danneggiato.gsq", folder + "/DaStili.grc", [&] {
        dimensionStyles([](CTabellaQuotaDlg& table) {
            dialogtest::ClickControl(table, table.m_table.loadId);
            dialogtest::ClickControl(table, 101); // OK
        });
    });
}

constexpr char kTextStyle[] = "Impostazioni ripristinate: stili testo";
constexpr UINT kCmdTextStyles = 32775;      // Formato > Stili > Stile Testo
constexpr UINT kCmdDimensionStyles = 32776; // Formato > Stili > Stile Quota
constexpr UINT kCmdPaste = 57637;           // Edita > Incolla

// The drawing of "Unita.grc" with a text style "T" whose height, 0.5000123 m, marks its record in
// the file, and a label written in it.
class DamagedTextStyles : public DamagedDimensionStyleUnits {
  protected:
    static constexpr double kMarkedHeight = 0.5000123;

    static RecordStileTesto MarkedTextStyle() {
        RecordStileTesto style;
        InitStileTesto(style);
        style.hc = kMarkedHeight;
        return style;
    }
    // A label "Quota 12" at (0.2, 0.2) in the text style of that code; the caller terminates it.
    static OggettoEspanso QuotaLabel(int32_t code) {
        OggettoEspanso label = gif_test::Make(kTipoScritta);
        accesstest::SetFrame(label, 0.2, 0.2, 0);
        gif_test::Put(label, 96, 1);
        const std::u16string text = u"Quota 12";
        std::memcpy(label.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
        label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
        gif_test::PutI(label, LayoutTipoOggetto(kTipoScritta)->riferimento[kIndiceTesto], code);
        accesstest::SetStyle(label, kIndiceLinea, 1);
        accesstest::SetStyle(label, kIndiceColore, 1);
        return label;
    }
    // Appends to module a label "Quota 12" at (0.2, 0.2) in the text style of that code.
    void AddLabel(RecordModulo& module, int32_t code) {
        OggettoEspanso label = QuotaLabel(code);
        EXPECT_TRUE(AccessMDOgg(engine(), module, label, module.oggetti.count + 1, kAccessoInserisci, 0, 0));
        TerminateOggetto(label);
    }
    // "Unita.grc" with the style "T" and a label in it, saved as "Testi.grc".
    QString SavedWithTextStyle() {
        OpenWithMenu(saved);
        RecordModulo& module = Pianta();
        AddLabel(module, AddStyle(module, kStileTesto, MarkedTextStyle(), u'T'));
        const QString path = QString::fromStdString(run.folder()) + "/Testi.grc";
        EXPECT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        NewDocument();
        return path;
    }
    // The window of the drawing the open document opened with (the one module it holds).
    CCADFrame* DrawingFrame() {
        CCADFrame* frame = run.frame().ActiveModuleFrame();
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    RecordModulo& Pianta() { return *DrawingFrame()->m_pModule; }
    // The pixels of the open document's drawing, drawn afresh at 1:50 from the origin, that differ
    // from the background its top-right corner shows.
    int DrawnPixels() {
        CCADFrame* frame = DrawingFrame();
        if (!frame) return -1;
        CCADView* view = frame->GetDrawingView();
        const double origin[3] = {0, 0, 0.02};
        SetVistaGRC(frame->m_pModule->grc, origin, 11);
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
        const QImage image = RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(image.width() - 1, 0);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) ++n;
        return n;
    }
    // Every style of kind in every module of the open document holds values its dialog keeps.
    void ExpectSoundStylesEverywhere(int32_t kind) {
        for (Box& modules : engine().moduli)
            for (int32_t pos = 1; pos <= modules.count; ++pos)
                ExpectSoundStyles(*reinterpret_cast<ElementModulo*>(BoxElementAt(modules, pos))->modulo,
                                  kind);
    }
    // Runs act on the style table dialog the menu command opens.
    template <typename Dialog> void StyleTable(UINT command, const std::function<void(Dialog&)>& act) {
        QAction* action = apptest::FindAction(run.frame().GetMenu(), command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(modaltest::WhileModal<Dialog>([&] { action->trigger(); }, act));
        run.Idle();
    }
};

// The values the style dialog would refuse, written into the one record of the text style "T" in
// bytes (found by its height), each with the notice's line.
std::vector<StyleDamage> TextStyleDamages(const QByteArray& good, bool styleFile = false) {
    const double marked = 0.5000123;
    const QByteArray marker(reinterpret_cast<const char*>(&marked), sizeof marked);
    const qsizetype at = good.indexOf(marker);
    EXPECT_GT(at, 4);
    if (at <= 4) return {};
    const qsizetype head = at - 4; // switches, stroke and name length come before the height
    EXPECT_EQ(good[head + 3], 15) << "\"Times New Roman\"";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {"as saved", good, nullptr},
        {"height NaN", With(good, head + 4, nan), kTextStyle},
        {"height infinite", With(good, head + 4, infinity), kTextStyle},
        {"height 0", With(good, head + 4, 0.0), kTextStyle},
        {"height -1", With(good, head + 4, -1.0), kTextStyle},
        {"height 1e308", With(good, head + 4, 1e308), kTextStyle},
        {"width factor 0", With(good, head + 12, uint8_t{0}), kTextStyle},
        {"width factor 2.55", With(good, head + 12, uint8_t{255}), kTextStyle},
        {"deformation 2.55", With(good, head + 13, uint8_t{255}), kTextStyle},
        {"spacing B 2.51", With(good, head + 14, uint8_t{251}), kTextStyle},
        {"spacing H 2.55", With(good, head + 15, uint8_t{255}), kTextStyle},
        {"stroke 6.375 %", With(good, head + 2, uint8_t{255}), kTextStyle},
        {"face name of 100 units", With(good, head + 3, uint8_t{100}), kTextStyle, styleFile},
        {"face name of -1 units", With(good, head + 3, uint8_t{255}), kTextStyle, styleFile},
        {"face name past its entry", With(good, head + 3, uint8_t{40}), kTextStyle, styleFile},
    };
}

// Opened with File > Apri, a document whose text style holds a value the style dialog refuses
// says so, the label written in it is drawn, and saved as it opened it opens again without a word.
// Brought in with File > Importa documento, the same.
TEST_F(DamagedTextStyles, FileApriAndImportaResetADamagedTextStyleWithTheNoticeAndItsLabelIsDrawn) {
    OpenWithMenu(saved);
    const int empty = DrawnPixels();
    NewDocument();
    const QString good = SavedWithTextStyle();
    OpenWithMenu(good);
    const int sound = DrawnPixels();
    ASSERT_GT(sound, empty + 100) << "the label is drawn";
    NewDocument();

    const QString path = QString::fromStdString(run.folder()) + "/TestiDanneggiati.grc";
    for (const StyleDamage& d : TextStyleDamages(apptest::FileBytes(good))) {
        SCOPED_TRACE(d.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, d.bytes, d.line ? d.line : "", fatal));
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        ExpectSoundStylesEverywhere(kStileTesto);
        EXPECT_GT(DrawnPixels(), empty + 100) << "the label is drawn";
        EXPECT_EQ(apptest::FileBytes(path), d.bytes) << "the file is as it was";
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_GT(DrawnPixels(), empty + 100);
        NewDocument();

        ASSERT_NO_FATAL_FAILURE(ImportDocumentExpectingNotice(path, d.bytes, d.line, fatal));
        ExpectSoundStylesEverywhere(kStileTesto);
        NewDocument();
    }
}

// The text styles of "Testi.grc" saved with "Salva stili..." of Formato > Stili > Stile Testo, and
// saved as a module template with Formato > Modello modulo > Salva...; each file damaged and
// loaded into the drawing of a new document ("Carica stili...", Formato > Modello modulo >
// Carica... with its styles): the notice names the reset, a label written in the style that
// arrived is drawn, and the document saved opens again without a word.
TEST_F(DamagedTextStyles, AStyleFileOrModuleTemplateLoadedResetsADamagedTextStyleWithTheNotice) {
    OpenWithMenu(SavedWithTextStyle());
    const QString folder = QString::fromStdString(run.folder());
    prompt.Answer(folder + "/Testi.gst");
    StyleTable<CTabellaTestiDlg>(kCmdTextStyles, [](CTabellaTestiDlg& table) {
        dialogtest::ClickControl(table, table.m_table.saveId);
        table.done(-1);
    });
    ASSERT_NO_FATAL_FAILURE(SaveTemplate(folder + "/Testi.gmm"));
    const QByteArray styles = apptest::FileBytes(folder + "/Testi.gst");
    const QByteArray moduleTemplate = apptest::FileBytes(folder + "/Testi.gmm");
    ASSERT_FALSE(styles.isEmpty());
    ASSERT_FALSE(moduleTemplate.isEmpty());
    NewDocument();
    OpenWithMenu(saved);
    const int empty = DrawnPixels();

    const auto use = [&](RecordModulo& module) {
        ExpectSoundStyles(module, kStileTesto);
        const int32_t code = StyleNamed(module, u'T', kStileTesto);
        ASSERT_GE(code, 1);
        AddLabel(module, code);
        EXPECT_GT(DrawnPixels(), empty + 100) << "the label is drawn";
    };
    const auto reopened = [&] { EXPECT_GT(DrawnPixels(), empty + 100); };
    LoadEachDamage(
        TextStyleDamages(styles, true), folder + "/Danneggiato.gst", folder + "/DaStili.grc",
        [&] {
            StyleTable<CTabellaTestiDlg>(kCmdTextStyles, [](CTabellaTestiDlg& table) {
                dialogtest::ClickControl(table, table.m_table.loadId);
                dialogtest::ClickControl(table, IDC_TABLE_OK);
            });
        },
        use, reopened);
    LoadEachDamage(
        TextStyleDamages(moduleTemplate), folder + "/Danneggiato.gmm", folder + "/DaModello.grc",
        [&] { LoadTemplateStyles(); }, use, reopened);
}

// Stile Testo refuses at OK, each with its reason, every value that a text style read from a file
// is reset for, and takes the bounds of what it keeps.
TEST_F(DamagedTextStyles, TheTextStyleTableRefusesWhatTheReadCheckResets) {
    ASSERT_NE(run.OpenModule("Pianta", kModuloDisegno), nullptr);
    const struct Case {
        int control;
        const char* typed;
        const char* message; // nullptr: taken
    } cases[] = {
        {1084, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {1084, "-1", "Attenzione! Inserire un valore maggiore di 0."},
        {1084, "1e300", "ATTENZIONE! Inserire un numero compreso tra 0 e 1e+100."},
        {1086, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {1086, "2.55", "ATTENZIONE! Inserire un numero compreso tra 0.01 e 2.5."},
        {1087, "2.6", "ATTENZIONE! Inserire un numero compreso tra -2.5 e 2.5."},
        {1089, "-3", "ATTENZIONE! Inserire un numero compreso tra -2.5 e 2.5."},
        {1095, "2.55", "ATTENZIONE! Inserire un numero compreso tra -2.5 e 2.5."},
        {1100, "6.5", "ATTENZIONE! Inserire un numero compreso tra 0 e 6.25."},
        {1100, "-1", "ATTENZIONE! Inserire un numero compreso tra 0 e 6.25."},
        {1084, "1e100", nullptr},
        {1086, "2.5", nullptr},
        {1087, "-2.5", nullptr},
        {1100, "6.25", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
        StyleTable<CTabellaTestiDlg>(kCmdTextStyles, [&](CTabellaTestiDlg& table) {
            TypeIntoANewStyleAndPressOk(table, c.control, c.typed, c.message);
        });
        StiliModulo& table = *PointerStiliModulo(Pianta(), kStileTesto);
        for (int32_t pos = 1; pos <= table.voci.count; ++pos)
            EXPECT_EQ(
                DamagedTextValue(*reinterpret_cast<const RecordStileTesto*>(BoxElementData(table.voci, pos))),
                TextStyleValue::None);
    }
}

constexpr char kDimensionStyleValues[] = "Impostazioni ripristinate: stili quota";

// The values other than units that the dimension style dialog would refuse, written into the one
// record of the dimension style "A" in bytes (found by its unit abbreviation "qz").
std::vector<StyleDamage> DimensionStyleDamages(const QByteArray& good) {
    const QByteArray marker(reinterpret_cast<const char*>(u"qz"), 4);
    const qsizetype abbrev = good.indexOf(marker);
    EXPECT_GT(abbrev, 300);
    if (abbrev <= 300) return {};
    // The stored record: its head, its four texts (none), its text style (16 bytes and the face
    // name), then the linear unit's head and "qz".
    RecordStileQuota fresh;
    InitStileQuota(fresh);
    const qsizetype text = abbrev - 16 - (kTestaStileTesto + 2 * fresh.ST.NN);
    const qsizetype head = text - kTestaStileQuota;
    double size = 0;
    std::memcpy(&size, good.constData() + head, sizeof size);
    EXPECT_EQ(size, fresh.dm);
    EXPECT_EQ(good[head + 8], fresh.TY);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {"size 0", With(good, head, 0.0), kDimensionStyleValues},
        {"size NaN", With(good, head, nan), kDimensionStyleValues},
        {"size -1", With(good, head, -1.0), kDimensionStyleValues},
        {"size 1e308", With(good, head, 1e308), kDimensionStyleValues},
        {"kind 15", With(good, head + 8, int8_t{15}), kDimensionStyleValues},
        {"kind 90", With(good, head + 8, int8_t{90}), kDimensionStyleValues},
        {"symbol 1 of shape 0", With(good, head + 76, int8_t{0}), kDimensionStyleValues},
        {"symbol 2 of shape 10", With(good, head + 96, int8_t{10}), kDimensionStyleValues},
        {"rounding -1", With(good, head + 160, -1.0), kDimensionStyleValues},
        {"rounding NaN", With(good, head + 160, nan), kDimensionStyleValues},
        {"tolerance limit infinite", With(good, head + 168, infinity), kDimensionStyleValues},
        {"text height 0", With(good, text + 4, 0.0), kDimensionStyleValues},
        {"text height NaN", With(good, text + 4, nan), kDimensionStyleValues},
        {"text width factor 0", With(good, text + 12, uint8_t{0}), kDimensionStyleValues},
        {"text stroke 6.375 %", With(good, text + 2, uint8_t{255}), kDimensionStyleValues},
        {"size 0 and a linear unit of 0 m", With(With(good, head, 0.0), abbrev - 16, 0.0),
         "Impostazioni ripristinate: unità di misura di stili quota, stili quota"},
    };
}

// A dimension style with a value the dialog refuses (a size of 0, a kind or an end symbol that
// does not exist, a text of no height), opened with File > Apri, loaded with "Carica stili..." and
// with a module template: the notice names the reset, the dimension drawn in it shows numbers,
// and the document saved opens again without a word.
TEST_F(DamagedDimensionStyleUnits, ADimensionStylesValuesAreCheckedWholeOnEveryPath) {
    const QString good = SavedWithStyle();
    const QString path = QString::fromStdString(run.folder()) + "/QuoteDanneggiate.grc";
    for (const StyleDamage& d : DimensionStyleDamages(apptest::FileBytes(good))) {
        SCOPED_TRACE(d.what);
        testsupport::FatalErrorRecorder fatal;
        ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, d.bytes, d.line, fatal));
        ExpectSoundStyles(Drawing(engine()), kStileQuota);
        ASSERT_NO_FATAL_FAILURE(ExpectShownAndKeptThroughSave(path, d.bytes, "1.50 | 0.5000"));
    }

    OpenWithMenu(good);
    const QString folder = QString::fromStdString(run.folder());
    const auto dimensionStyles = [&](const std::function<void(CTabellaQuotaDlg&)>& act) {
        QAction* command = apptest::FindAction(run.frame().GetMenu(), kCmdDimensionStyles);
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(modaltest::WhileModal<CTabellaQuotaDlg>([&] { command->trigger(); }, act));
        run.Idle();
    };
    prompt.Answer(folder + "/Quote.gsq");
    dimensionStyles([](CTabellaQuotaDlg& table) {
        dialogtest::ClickControl(table, table.m_table.saveId);
        table.done(-1);
    });
    ASSERT_NO_FATAL_FAILURE(SaveTemplate(folder + "/Quote.gmm"));
    const auto use = [&](RecordModulo& module) {
        ExpectSoundStyles(module, kStileQuota);
        const int32_t code = StyleNamed(module, u'A');
        ASSERT_GE(code, 1);
        AddDimension(module, MarkedStyle(), code);
        EXPECT_EQ(DimensionTexts(module), "1.50 | 0.5000");
    };
    const auto reopened = [&] { EXPECT_EQ(DimensionTexts(), "1.50 | 0.5000"); };
    LoadEachDamage(
        DimensionStyleDamages(apptest::FileBytes(folder + "/Quote.gsq")), folder + "/Danneggiato.gsq",
        folder + "/DaStili.grc",
        [&] {
            dimensionStyles([](CTabellaQuotaDlg& table) {
                dialogtest::ClickControl(table, table.m_table.loadId);
                dialogtest::ClickControl(table, IDC_TABLE_OK);
            });
        },
        use, reopened);
    LoadEachDamage(
        DimensionStyleDamages(apptest::FileBytes(folder + "/Quote.gmm")), folder + "/Danneggiato.gmm",
        folder + "/DaModello.grc", [&] { LoadTemplateStyles(); }, use, reopened);
}

// The drawing of "Unita.grc" with a line style "L", a fill style "F" and a point style "P", each
// marked in the file by a size of its own.
class DamagedOtherStyles : public DamagedTextStyles {
  protected:
    static constexpr double kLineWidth = 0.000123457;
    static constexpr double kFillSize = 0.0345679;
    static constexpr double kPointSize = 0.0234567;

    QString SavedWithStyles() {
        OpenWithMenu(saved);
        RecordModulo& module = Pianta();
        RecordStileLinea line;
        InitStileLinea(line);
        line.sp = kLineWidth;
        AddStyle(module, kStileLinea, line, u'L');
        RecordStileTratteggio fill;
        InitStileTratteggio(fill);
        fill.dm = kFillSize;
        AddStyle(module, kStileCampitura, fill, u'F');
        RecordStilePunto point;
        InitStilePunto(point);
        point.dm = kPointSize;
        AddStyle(module, kStilePunto, point, u'P');
        const QString path = QString::fromStdString(run.folder()) + "/Stili.grc";
        EXPECT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        NewDocument();
        return path;
    }
};

// Where the record marked by the size value starts in bytes (the size's own offset before it);
// -1 when the bytes do not hold it.
qsizetype MarkedRecord(const QByteArray& good, double value, qsizetype offset) {
    const QByteArray marker(reinterpret_cast<const char*>(&value), sizeof value);
    const qsizetype at = good.indexOf(marker);
    if (at < offset) return -1;
    EXPECT_EQ(good.indexOf(marker, at + 1), -1);
    return at - offset;
}

struct KindDamages {
    int32_t kind;
    UINT command; // Formato > Stili
    std::vector<StyleDamage> damages;
};

// The values the line, fill and point style dialogs would refuse, in the records of "L", "F" and
// "P" in bytes (of the kinds whose record the bytes hold; styleFile: the bytes of a style file).
std::vector<KindDamages> OtherStyleDamages(const QByteArray& good, bool styleFile = false) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    static constexpr char kLine[] = "Impostazioni ripristinate: stili linea";
    static constexpr char kFill[] = "Impostazioni ripristinate: stili tratteggio";
    static constexpr char kPoint[] = "Impostazioni ripristinate: stili punto";
    const qsizetype line = MarkedRecord(good, 0.000123457, 8);
    const qsizetype fill = MarkedRecord(good, 0.0345679, 0);
    const qsizetype point = MarkedRecord(good, 0.0234567, 0);
    std::vector<KindDamages> all = {
        {kStileLinea,
         32774,
         {
             {"line type 0", With(good, line, uint8_t{0}), kLine},
             {"line type 6", With(good, line, uint8_t{6}), kLine},
             {"line width -1", With(good, line + 8, -1.0), kLine},
             {"line width NaN", With(good, line + 8, nan), kLine},
             {"a dashed line of cycle 0", With(With(good, line, uint8_t{2}), line + 16, 0.0), kLine},
             {"line cycle infinite", With(good, line + 16, infinity), kLine},
         }},
        {kStileCampitura,
         32777,
         {
             {"fill size 0", With(good, fill, 0.0), kFill},
             {"fill size -1", With(good, fill, -1.0), kFill},
             {"fill size infinite", With(good, fill, infinity), kFill},
             {"fill size 1e308", With(good, fill, 1e308), kFill},
             // The first family follows the 16-byte head: its steps at 40 and 48, its inclination
             // at 56.
             // A style file checks each stored record against its length, which then holds a
             // family more than the record says.
             {"no hatch family", With(good, fill + 12, uint32_t{0}), kFill, styleFile},
             {"a family of no step", With(With(good, fill + 16 + 40, 0.0), fill + 16 + 48, 0.0), kFill},
             {"a family of NaN inclination", With(good, fill + 16 + 56, nan), kFill},
         }},
        {kStilePunto,
         32778,
         {
             {"point size 0", With(good, point, 0.0), kPoint},
             {"point size NaN", With(good, point, nan), kPoint},
             {"point symbol 0", With(good, point + 8, int32_t{0}), kPoint},
             {"point symbol 16", With(good, point + 8, int32_t{16}), kPoint},
             {"point line width 12.75 %", With(good, point + 20, uint8_t{255}), kPoint},
             {"point proportion 251", With(good, point + 21, uint8_t{251}), kPoint},
         }},
    };
    const qsizetype found[] = {line, fill, point};
    std::vector<KindDamages> held;
    for (size_t i = 0; i < all.size(); ++i)
        if (found[i] >= 0) held.push_back(all[i]);
    return held;
}

// A line, fill or point style with a value its dialog refuses, opened with File > Apri, loaded with
// a module template and with "Carica stili..." of its table: the notice names the kind, the styles
// that arrive are sound, and the document saved opens again without a word.
TEST_F(DamagedOtherStyles, LineFillAndPointStylesAreCheckedWithTheirDialogsRules) {
    const QString good = SavedWithStyles();
    const QString path = QString::fromStdString(run.folder()) + "/StiliDanneggiati.grc";
    ASSERT_EQ(OtherStyleDamages(apptest::FileBytes(good)).size(), 3u);
    for (const KindDamages& k : OtherStyleDamages(apptest::FileBytes(good))) {
        for (const StyleDamage& d : k.damages) {
            SCOPED_TRACE(d.what);
            testsupport::FatalErrorRecorder fatal;
            ASSERT_NO_FATAL_FAILURE(OpenDamaged(path, d.bytes, d.line, fatal));
            ExpectSoundStyles(Pianta(), k.kind);
            EXPECT_EQ(apptest::FileBytes(path), d.bytes) << "the file is as it was";
            ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
            NewDocument();
        }
    }

    const QString folder = QString::fromStdString(run.folder());
    OpenWithMenu(good);
    ASSERT_NO_FATAL_FAILURE(SaveTemplate(folder + "/Stili.gmm"));
    for (const KindDamages& k : OtherStyleDamages(apptest::FileBytes(folder + "/Stili.gmm"))) {
        SCOPED_TRACE(k.kind);
        LoadEachDamage(
            k.damages, folder + "/Danneggiato.gmm", folder + "/DaModello.grc", [&] { LoadTemplateStyles(); },
            [&](RecordModulo& module) { ExpectSoundStyles(module, k.kind); }, [] {});
    }

    // Each kind's styles saved with "Salva stili..." and loaded back damaged.
    for (const KindDamages& k : OtherStyleDamages(apptest::FileBytes(good))) {
        SCOPED_TRACE(k.kind);
        OpenWithMenu(good);
        const auto table = [&](bool load) {
            QAction* action = apptest::FindAction(run.frame().GetMenu(), k.command);
            ASSERT_NE(action, nullptr);
            EXPECT_TRUE(modaltest::WhileModal<CTableDlg>(
                [&] { action->trigger(); },
                [&](CTableDlg& dialog) {
                    dialogtest::ClickControl(dialog, load ? dialog.m_table.loadId : dialog.m_table.saveId);
                    if (load)
                        dialogtest::ClickControl(dialog, IDC_TABLE_OK);
                    else
                        dialog.done(-1);
                }));
            run.Idle();
        };
        const QString ext = QString::fromLatin1(EstensioneFileStili(k.kind));
        const QString file = folder + "/Stili" + ext;
        prompt.Answer(file);
        table(false);
        const QByteArray saved = apptest::FileBytes(file);
        ASSERT_FALSE(saved.isEmpty());
        const std::vector<KindDamages> held = OtherStyleDamages(saved, true);
        ASSERT_EQ(held.size(), 1u);
        const std::vector<StyleDamage>& damages = held.front().damages;
        LoadEachDamage(
            damages, folder + "/Danneggiato" + ext, folder + "/DaStili.grc", [&] { table(true); },
            [&](RecordModulo& module) { ExpectSoundStyles(module, k.kind); }, [] {});
    }
}

// The line, point and fill style tables refuse at OK, each with its reason, the sizes a style read
// from a file is reset for, and take the largest they keep.
TEST_F(DamagedOtherStyles, TheLinePointAndFillStyleTablesRefuseWhatTheReadCheckResets) {
    ASSERT_NE(run.OpenModule("Pianta", kModuloDisegno), nullptr);
    const struct Case {
        UINT command;
        int control;
        const char* typed;
        const char* message; // nullptr: taken
    } cases[] = {
        {32774, 1041, "1e101", "ATTENZIONE! Inserire un numero compreso tra 0 e 1e+100."},
        {32774, 1041, "1e100", nullptr},
        {32778, 1126, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {32778, 1126, "1e300", "ATTENZIONE! Inserire un numero compreso tra 0 e 1e+100."},
        {32778, 1128, "13", "ATTENZIONE! Inserire un numero compreso tra 0 e 12.5."},
        {32778, 1128, "12.5", nullptr},
        {32777, 1187, "0", "Attenzione! Inserire un valore maggiore di 0."},
        {32777, 1187, "1e300", "ATTENZIONE! Inserire un numero compreso tra 0 e 1e+100."},
        {32777, 1187, "1e100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
        StyleTable<CTableDlg>(c.command, [&](CTableDlg& table) {
            TypeIntoANewStyleAndPressOk(table, c.control, c.typed, c.message);
        });
        for (const int32_t kind : {kStileLinea, kStileCampitura, kStilePunto})
            ExpectSoundStyles(Pianta(), kind);
    }
}

// What the clipboard carries when a copy was made elsewhere: a drawing "Pianta" whose text style
// "T" has a height of NaN, with a label in it, pasted with Edita > Incolla into the open drawing:
// the notice of the clipboard names the reset, the styles that arrived are sound, and the label
// pasted is drawn.
TEST_F(DamagedTextStyles, APasteResetsADamagedTextStyleWithTheNoticeOfTheClipboard) {
    OpenWithMenu(saved);
    const int empty = DrawnPixels();
    {
        // Copied with Edita > Copia in another program's drawing.
        docfiletest::Document copied;
        copied.Add(kModuloDisegno, u"Pianta");
        RecordModulo& module =
            *reinterpret_cast<ElementModulo*>(BoxElementAt(copied.record.moduli[0], 1))->modulo;
        AddStandardStiliModulo(module);
        RecordStileTesto style = MarkedTextStyle();
        style.hc = std::numeric_limits<double>::quiet_NaN();
        const int32_t code = AddStyle(module, kStileTesto, style, u'T');
        OggettoEspanso label = QuotaLabel(code);
        AccessMDOgg(copied.record, module, label, 0, kAccessoInserisci, kInserisciInFondo, 0);
        const int32_t codes[] = {label.codice};
        TerminateOggetto(label);
        ASSERT_GT(codes[0], 0);
        const double base[3] = {0.2, 0.2, 0};
        EsportaClipboard(copied.record, module, codes, 1, base);
    }

    CCADFrame* frame = DrawingFrame();
    ASSERT_NE(frame, nullptr);
    CCADView* view = frame->GetDrawingView();
    const size_t shown = messages.texts().size();
    testsupport::FatalErrorRecorder fatal;
    QAction* paste = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdPaste);
    ASSERT_NE(paste, nullptr);
    // The styles that come in are named in the import wizard, which takes them as they are.
    modaltest::WhileModal<QWizard>(
        [&] { paste->trigger(); },
        [](QWizard& wizard) { QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton); });
    run.Idle();
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(Since(shown),
              std::vector<std::string>{"ATTENZIONE! Gli Appunti contengono oggetti danneggiati o non "
                                       "leggibili, che non sono stati incollati.\n" +
                                       std::string(kTextStyle)});
    // Placed where the pointer is clicked.
    if (view->IsCommandRunning()) {
        view->HideCursor();
        const QPoint at(view->width() / 4, view->height() / 2);
        QTest::mouseMove(view, at + QPoint(3, 3));
        QTest::mouseMove(view, at);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        run.Idle();
    }
    EXPECT_FALSE(view->IsCommandRunning());
    ExpectSoundStylesEverywhere(kStileTesto);
    EXPECT_GT(DrawnPixels(), empty + 100) << "the label pasted is drawn";
}

} // namespace

} // namespace unit_record_damage_test
