// A project whose file was damaged opens with its damaged values told, as the data check of its
// masks tells them, however it is opened (File > Apri, the recent files, or named on the command
// line of a program of its own as a file manager starts it), and an intact one opens without a word.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "analysis/app/record_form_dialog.h"
#include "analysis/app/tests/fixture_project.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/masks/action_masks.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/units.h"
#include "app_fixture.h"
#include "document_probe_process.h"
#include "testsupport/fatal_recorder.h"

namespace opened_values_test {

namespace {

QByteArray SavedBytes(const QTemporaryDir& root, const char* name);

class OpenedValues : public pxrtest::PxrFileCommandTest {
  protected:
    // "Sa&lva con nome..." as "Pilastro.pxr"; bytes, the file as saved.
    void SaveAsPilastro(QByteArray& bytes) {
        Command(57604, QStringLiteral("Pilastro.pxr"));
        ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
        bytes = SavedBytes(root, "Pilastro.pxr");
    }
    // "&Apri..." of file; a list window that appears meanwhile is read into lists and closed.
    void Open(const QString& file) {
        ReadListsWhile([&] { Command(57601, file); });
    }
    // Runs act; a list window that appears meanwhile is read into lists and closed.
    void ReadListsWhile(const std::function<void()>& act) {
        lists.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            lists.push_back({dialog->windowTitle(), dialog->Editor()->toPlainText()});
            dialog->EndDialog(IDOK);
        });
        poll.start(10);
        act();
    }

    // "&Nuovo"; a project mended at its opening is not saved.
    void New() {
        if (DOC().savedFlag == 0) answers.push_back(kIdNo); // "Salvare le modifiche a ...?"
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0);
    }
    // Opens name by File > Apri, from the recent files (where that open put it first), and named on
    // the command line of a program of its own once this one has let it go; each time the lists
    // shown meanwhile, as "[title] text", go to told, and after checks the project each opening in
    // this program leaves.
    void OpenOnEveryPath(const QString& name, const std::function<void(const QStringList&)>& told,
                         const std::function<void()>& after = {}) {
        const auto shownLists = [this] {
            QStringList texts;
            for (const Shown& list : lists)
                texts << QStringLiteral("[") + list.title + QStringLiteral("] ") + list.text;
            return texts;
        };
        {
            SCOPED_TRACE("File > Apri");
            New();
            Open(name);
            EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + name);
            told(shownLists());
            if (after) after();
        }
        {
            SCOPED_TRACE("recent files");
            New();
            QAction* recent = pxrtest::RecentItem(frame, 1);
            ASSERT_NE(recent, nullptr);
            ASSERT_TRUE(recent->text().endsWith(name));
            ReadListsWhile([recent] { recent->trigger(); });
            EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + name);
            told(shownLists());
            if (after) after();
        }
        {
            SCOPED_TRACE("a second program");
            New();
            pxrtest::Probe started(root.filePath(QStringLiteral("avvio")), root.filePath(name));
            ASSERT_TRUE(started.EndsNormally()) << started.Output().toStdString();
            EXPECT_TRUE(started.Output().contains(QStringLiteral("window 1 PXR - ") + name))
                << started.Output().toStdString();
            told(started.Lists());
        }
    }

    std::vector<Shown> lists;
};

// The file's bytes with the doubles of table's value column (rows first to last, 1-based), or of
// the whole table when values is false, set to zero; empty when the table is not found.
QByteArray Zeroed(const QByteArray& bytes, const TemperatureTable& table, bool values, int first, int last) {
    const QByteArray whole(reinterpret_cast<const char*>(&table), sizeof table);
    const qsizetype at = bytes.indexOf(whole);
    if (at < 0) return QByteArray();
    QByteArray damaged = bytes;
    if (!values) return damaged.replace(at, whole.size(), QByteArray(whole.size(), '\0'));
    const qsizetype valuesAt = at + static_cast<qsizetype>(offsetof(TemperatureTable, value));
    const qsizetype from = valuesAt + (first - 1) * static_cast<qsizetype>(sizeof(double));
    const qsizetype count = (last - first + 1) * static_cast<qsizetype>(sizeof(double));
    return damaged.replace(from, count, QByteArray(count, '\0'));
}

// The project saved in the test's folder as saved, read back whole.
QByteArray SavedBytes(const QTemporaryDir& root, const char* name) {
    QFile file(root.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as a project of the test's folder; false when it cannot.
bool WriteProject(const QTemporaryDir& root, const char* name, const QByteArray& bytes) {
    QFile file(root.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 300 mm square concrete section with its thermal tables (and its static ones when asked) as
// AUTO SET DATI fills them, stored as section 1001 of the project; the section as stored.
std::unique_ptr<SezGeoRecord> PutSquareColumn(bool staticTables) {
    auto section = std::make_unique<SezGeoRecord>();
    section->materialKind = 1;
    section->element.shapeType = 1001;
    section->element.vertexCount = 4;
    const double square[4][2] = {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.3}, {0.0, 0.3}};
    std::memcpy(section->element.vertices, square, sizeof square);
    DefaultConcreteThermalTables(*section);
    if (staticTables) DefaultConcreteStaticTables(*section, 1, 0);
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
    return section;
}

// The four edges of the section's boundary, stored.
void PutEdges() {
    const int32_t edges[4] = {101, 102, 103, 102};
    PutBoxPacket(edges, sizeof edges, 4, kBoundaryCode, 0);
}

TEST_F(OpenedValues, ADensityTableZeroedInTheFileIsToldWhenTheProjectOpens) {
    // A concrete section with its thermal tables, and a second one whose tables are not filled in
    // yet (left to the analysis's check).
    const auto section = PutSquareColumn(false);
    auto empty = std::make_unique<SezGeoRecord>();
    empty->materialKind = 1;
    empty->element.shapeType = 1002;
    PutBoxPacket(empty.get(), sizeof *empty, 0, 1002, 1);
    PutEdges();
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));

    // The file damaged in its middle: the density table, temperatures and values, zeroed.
    const QByteArray damaged = Zeroed(SavedBytes(root, "Pilastro.pxr"), section->tables[2], false, 0, 0);
    ASSERT_FALSE(damaged.isEmpty()) << "the density table is in the file";
    ASSERT_TRUE(WriteProject(root, "Rotto.pxr", damaged));

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Rotto.pxr"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Rotto.pxr"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("CONTROLLO DATI"));
    EXPECT_TRUE(lists[0].text.contains(QString::fromUtf8(
        "Materiale 1: densità di massa, Temperatura di partenza inferiore allo zero assoluto")))
        << lists[0].text.toStdString();
    EXPECT_TRUE(
        lists[0].text.contains(QString::fromUtf8("Materiale 1: densità di massa, valore negativo o nullo")))
        << lists[0].text.toStdString();
    EXPECT_FALSE(lists[0].text.contains(QStringLiteral("Materiale 2"))) << lists[0].text.toStdString();

    // The intact file opens without a word.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Pilastro.pxr"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
    EXPECT_TRUE(lists.empty()) << lists.front().text.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(OpenedValues, ADamagedTableIsToldHoweverTheProjectIsOpenedAndEachLineNamesItsRow) {
    const auto section = PutSquareColumn(true);
    PutEdges();
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(SaveAsPilastro(bytes));

    struct Case {
        const char* file;
        int table;   // in SezGeoRecord::tables
        bool values; // only the value column of rows first-last, else the whole table
        int first, last;
        QStringList lines; // each shown once
        QStringList absent;
    };
    const Case cases[] = {
        {"Densita.pxr",
         2,
         false,
         1,
         13,
         {QString::fromUtf8(
              "Materiale 1: densità di massa, Temperatura di partenza inferiore allo zero assoluto"),
          QString::fromUtf8("Riga 1: Materiale 1: densità di massa, valore negativo o nullo"),
          QString::fromUtf8("Riga 13: Materiale 1: densità di massa, valore negativo o nullo")},
         {QStringLiteral("calore specifico")}},
        {"Calore.pxr",
         1,
         false,
         1,
         13,
         {QStringLiteral("Riga 1: Materiale 1: calore specifico, valore negativo o nullo"),
          QStringLiteral("Riga 7: Materiale 1: calore specifico, valore negativo o nullo")},
         {QString::fromUtf8("densità")}},
        // fc(T)/fck zeroed from 100 to 500 °C: rows 2-6.
        {"Resistenza.pxr",
         4,
         true,
         2,
         6,
         {QStringLiteral("Riga 2: Rapporto fk(T)/fk negativo o nullo"),
          QStringLiteral("Riga 4: Rapporto fk(T)/fk negativo o nullo"),
          QStringLiteral("Riga 6: Rapporto fk(T)/fk negativo o nullo")},
         {QStringLiteral("Riga 1: Rapporto"), QStringLiteral("Riga 7: Rapporto"),
          QStringLiteral("Temperatura di partenza")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray damaged = Zeroed(bytes, section->tables[c.table], c.values, c.first, c.last);
        ASSERT_FALSE(damaged.isEmpty());
        const QString name = QString::fromLatin1(c.file);
        ASSERT_TRUE(WriteProject(root, c.file, damaged));
        const auto told = [&c](const QString& text) {
            for (const QString& line : c.lines)
                EXPECT_EQ(text.count(line), 1) << line.toStdString() << "\n" << text.toStdString();
            for (const QString& line : c.absent)
                EXPECT_FALSE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        };

        OpenOnEveryPath(name, [&told](const QStringList& shown) {
            ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[CONTROLLO DATI] "))) << shown[0].toStdString();
            told(shown[0]);
        });
    }
}

// The file's bytes with the real of row (1-based) of table's temperature or value column set to
// value; empty when the table is not found.
QByteArray WithTableReal(const QByteArray& bytes, const TemperatureTable& table, bool values, int row,
                         double value) {
    const QByteArray whole(reinterpret_cast<const char*>(&table), sizeof table);
    const qsizetype at = bytes.indexOf(whole);
    if (at < 0) return QByteArray();
    const qsizetype column = values ? static_cast<qsizetype>(offsetof(TemperatureTable, value)) : 0;
    QByteArray damaged = bytes;
    return damaged.replace(at + column + (row - 1) * static_cast<qsizetype>(sizeof(double)), 8,
                           QByteArray(reinterpret_cast<const char*>(&value), 8));
}

// An infinity, or a value beyond what the program keeps (1e300), in a thermal or static table of
// the file is told when the project opens, however it is opened, with its table and row, as a
// value that is no number is: the thermal analysis would otherwise stop without naming either.
TEST_F(OpenedValues, AnInfinityOrAValueBeyondWhatTheProgramKeepsInATableIsToldWithItsTableAndRow) {
    const auto section = PutSquareColumn(true);
    PutEdges();
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(SaveAsPilastro(bytes));
    const double infinity = std::numeric_limits<double>::infinity();

    struct Case {
        const char* file;
        int table;   // in SezGeoRecord::tables
        bool values; // the value column, else the temperature column
        int row;
        double value;
        QString line;
    };
    const Case cases[] = {
        {"Densita.pxr", 2, true, 5, infinity,
         QString::fromUtf8("Riga 5: Materiale 1: densità di massa, valore negativo o nullo")},
        {"Calore.pxr", 1, true, 13, 1e308,
         QStringLiteral("Riga 13: Materiale 1: calore specifico, valore negativo o nullo")},
        {"Resistenza.pxr", 4, true, 3, -infinity,
         QStringLiteral("Riga 3: Rapporto fk(T)/fk negativo o nullo")},
        {"Modulo.pxr", 4, true, 1, 1e301, QStringLiteral("Riga 1: Rapporto fk(T)/fk negativo o nullo")},
        {"Temperatura.pxr", 0, false, 13, infinity,
         QString::fromUtf8("Riga 13: Materiale 1: conducibilità termica, Temperature non progressive")},
        {"Statica.pxr", 4, false, 13, 1e308, QStringLiteral("Riga 13: Temperature non progressive")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray damaged = WithTableReal(bytes, section->tables[c.table], c.values, c.row, c.value);
        ASSERT_FALSE(damaged.isEmpty());
        ASSERT_TRUE(WriteProject(root, c.file, damaged));
        OpenOnEveryPath(QString::fromLatin1(c.file), [&c](const QStringList& shown) {
            ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[CONTROLLO DATI] "))) << shown[0].toStdString();
            EXPECT_EQ(shown[0].count(c.line), 1) << c.line.toStdString() << "\n" << shown[0].toStdString();
        });
    }
}

// A project whose boundary gives the gas a temperature thousands of times that of the fire (a
// ratio the form takes, kept in the file): opened by File > Apri, meshed and heated from the
// analysis menu, its thermal analysis stops with a message that names the face and the row of the
// material table where the surface temperature did not settle.
TEST_F(OpenedValues, AThermalAnalysisStoppedByAValueOfTheFileNamesTheFaceAndTheRowItRead) {
    PutSquareColumn(false);
    PutEdges();
    InitPTFro();
    DOC().boundaryThermal[kTemperatureRatio] = 1.0e4;
    DOC().fireCurve = 1;
    DOC().exposureTime = 120.0;
    DOC().meshSize[0] = DOC().meshSize[1] = 0.03;
    Command(57604, QStringLiteral("Rapporto.pxr")); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Rapporto.pxr"));
    New();
    Open(QStringLiteral("Rapporto.pxr"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Rapporto.pxr"));
    ASSERT_TRUE(lists.empty()) << lists.front().text.toStdString();
    ASSERT_EQ(DOC().boundaryThermal[kTemperatureRatio], 1.0e4);

    // The element size and the exposure as the file gives them; the data checks as they are.
    const auto confirmed = [](int32_t& ok) { ok = 1; };
    const AnalysisInputRoutines previous = SetAnalysisInputRoutines({confirmed, confirmed, &ControlloDati});
    boxes.clear();
    ReadListsWhile([this] { pxrtest::AnalysisItem(frame, QStringLiteral("Definizione Mesh"))->trigger(); });
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh) << (lists.empty() ? "" : lists.front().text.toStdString());
    ReadListsWhile([this] { pxrtest::AnalysisItem(frame, QStringLiteral("Analisi termica"))->trigger(); });
    SetAnalysisInputRoutines(previous);
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "PARAMETRI TERMICI FRONTIERA, Fronte caldo: PARAMETRI TERMICI MATERIALE SEZIONE 1, Riga 1: "
              "Temperatura di superficie non convergente: analisi termica interrotta");
}

// The bytes of a real as the files hold it.
QByteArray RealBytes(double value) {
    QByteArray bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// bytes with the 8 bytes at at replaced by those of value; empty when at is not inside them.
QByteArray WithReal(const QByteArray& bytes, qsizetype at, double value) {
    if (at < 0 || at + 8 > bytes.size()) return QByteArray();
    QByteArray changed = bytes;
    return changed.replace(at, 8, RealBytes(value));
}

// Where the document's units block holds the length unit's factor of centimetres: the record of
// category 1100 (code, size, then the factor); -1 when there is none.
qsizetype LengthFactorAt(const QByteArray& bytes) {
    const int32_t code = 1100;
    const QByteArray head(reinterpret_cast<const char*>(&code), 4);
    for (qsizetype at = bytes.indexOf(head); at >= 0; at = bytes.indexOf(head, at + 1))
        if (bytes.mid(at + 8, 8) == RealBytes(0.01)) return at + 8;
    return -1;
}

// A row list of reals (the rest of each row zero), as the action masks store it.
void PutRows(int32_t code, int32_t rowBytes, const std::vector<std::vector<double>>& rows) {
    QByteArray packet(static_cast<qsizetype>(rows.size()) * rowBytes, '\0');
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(packet.data() + static_cast<qsizetype>(r) * rowBytes, rows[r].data(), rows[r].size() * 8);
    PutBoxPacket(packet.constData(), static_cast<int32_t>(packet.size()), static_cast<int32_t>(rows.size()),
                 code, 0);
}

// The real at byte at of packet code as the project holds it; -1 when there is none.
double PacketReal(int32_t code, size_t at) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    double value = -1.0;
    if (data && at + 8 <= static_cast<size_t>(size)) std::memcpy(&value, data + at, 8);
    return value;
}

// The real of column (1-based) of row (1-based) of a row list as the project holds it.
double StoredReal(int32_t code, int32_t rowBytes, int32_t row, int32_t column) {
    return PacketReal(code, static_cast<size_t>((row - 1) * rowBytes + (column - 1) * 8));
}

// The reals of a row of a component's grid: the vertex (16 bytes), bar (24) or tendon (40) row
// (1-based) from the list at offset of the record of packet code.
double ComponentReal(int32_t code, size_t list, int32_t rowBytes, int32_t row, int32_t column) {
    return PacketReal(code, list + static_cast<size_t>((row - 1) * rowBytes + (column - 1) * 8));
}

// The project of an installed PXR: its units file (lengths in centimetres) read by a new project.
class OpenedValuesInstalled : public OpenedValues {
  protected:
    void SetUp() override {
        OpenedValues::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(PXR_AUTO_UNITS_FILE), root.filePath("Prog/AutoLoad-PXR.UdM")));
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        ASSERT_EQ(UnitFactor(1100), 0.01);
    }
    // A square column with its tables and edges, two verification actions and two axial forces.
    void PutColumnWithActions() {
        section = PutSquareColumn(true);
        PutEdges();
        PutRows(4011, kVerifyActionRowBytes, {{100.0, 0.0, 0.0}, {12345.5, 1.0, 2.0}});
        PutRows(4004, kAxialForceRowBytes, {{23456.5}, {-5.0}});
        DOC().meshSize[0] = 0.0125;
        DOC().meshSize[1] = 0.0175;
    }
    // Two bars of group 1 by their list, and a field of two tendons, stored.
    void PutBarsAndTendons() {
        auto bars = std::make_unique<SezArmRecord>();
        bars->element.arrangementType = 2001;
        bars->element.barCount = 2;
        const double rows[2][3] = {{0.05, 0.05, 2.01e-4}, {0.25, 0.05, 3.14e-4}};
        std::memcpy(bars->element.bars, rows, sizeof rows);
        PutBoxPacket(bars.get(), sizeof *bars, 0, 2001, 1);
        auto tendons = std::make_unique<SezCavRecord>();
        tendons->element.arrangementType = 3002;
        tendons->element.layoutCount = 1;
        const CampoCav field{1, 2, 1.4e-4, 0.0, 1.0e9, 0.1, 0.2345, 0.1, 0.0};
        std::memcpy(tendons->element.layouts[0], &field, sizeof field);
        GeneraCavi(field, tendons->element.tendons);
        tendons->element.tendonCount = 2;
        PutBoxPacket(tendons.get(), sizeof *tendons, 0, 3001, 1);
        // Section 2, a rectangle by its parameters (Xo, Yo, B, H).
        auto inner = std::make_unique<SezGeoRecord>();
        inner->materialKind = 1;
        pxrtest::SetStandardShape(inner->element, 1003, {0.15, 0.15, 0.1234, 0.1});
        PutBoxPacket(inner.get(), sizeof *inner, 0, 1002, 1);
    }
    std::unique_ptr<SezGeoRecord> section;
};

constexpr size_t kVertices = offsetof(SezGeoRecord, element) + offsetof(SezGeoElement, vertices);
constexpr size_t kConcreteStrengths =
    offsetof(SezGeoRecord, material) + offsetof(MaterialElement, parameters);

const QString kLengthReset =
    QString::fromUtf8("Unità di misura Lunghezza (cm): fattore di scala nullo, negativo o non "
                      "numerico, sostituita dall'unità di un nuovo progetto (cm)");

// A length unit whose factor is 0 or negative, and a verification action or an axial force of the
// N-Mx-My list that is not a number, left by a damaged file: each is told when the project opens,
// however it is opened, named by its row, and set as its dialog or a blank cell would have it (the
// unit of a new project, 0), so that lengths are shown and typed in centimetres again.
TEST_F(OpenedValuesInstalled, ADamagedUnitOrAnActionThatIsNoNumberIsToldAndResetHoweverTheProjectIsOpened) {
    PutColumnWithActions();
    // Bars, tendons by a field, and the boundary's thermal values with a radiation coefficient of
    // its own.
    PutBarsAndTendons();
    InitPTFro();
    DOC().boundaryThermal[kHotFaceCi] = 0.6543;
    // An initial axial strain and the free water of the column.
    section->initialStrain[0] = 1.25e-4;
    section->freeWater = 15.25;
    section->material.parameters[0] = 31.5e6; // Rck
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
    // The shear verification's data: the pitch of the second leg of the stirrups.
    DatiTaglio shear{};
    shear.Bracci[1].Presente = 1;
    shear.Bracci[1].Passo = 0.1525;
    PutBoxPacket(&shear, kShearDataSaved, 0, kBoxShearData, 0);
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(SaveAsPilastro(bytes));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* file;
        qsizetype at; // of the damaged real
        double value;
        QStringList lines; // each shown once
        std::function<void()> after;
    };
    const auto centimetres = [] { EXPECT_EQ(UnitFactor(1100), 0.01); };
    const Case cases[] = {
        {"UnitaZero.pxr", LengthFactorAt(bytes), 0.0, {kLengthReset}, centimetres},
        {"UnitaNegativa.pxr", LengthFactorAt(bytes), -0.01, {kLengthReset}, centimetres},
        {"Azione.pxr",
         bytes.indexOf(RealBytes(12345.5)),
         nan,
         {QStringLiteral("SOLLECITAZIONI DI VERIFICA"),
          QStringLiteral("Riga 2: Nz, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(StoredReal(4011, kVerifyActionRowBytes, 2, 1), 0.0);
             EXPECT_EQ(StoredReal(4011, kVerifyActionRowBytes, 2, 2), 1.0);
             EXPECT_EQ(StoredReal(4011, kVerifyActionRowBytes, 1, 1), 100.0);
         }},
        {"Assiale.pxr",
         bytes.indexOf(RealBytes(23456.5)),
         -std::numeric_limits<double>::infinity(),
         {QStringLiteral("AZIONI ASSIALI PER CALCOLO DOMINI N-Mx-My"),
          QStringLiteral("Riga 1: Nz, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(StoredReal(4004, kAxialForceRowBytes, 1, 1), 0.0);
             EXPECT_EQ(StoredReal(4004, kAxialForceRowBytes, 2, 1), -5.0);
         }},
        {"Mesh.pxr",
         bytes.indexOf(RealBytes(0.0125)),
         nan,
         {QStringLiteral("DIMENSIONI ELEMENTO DI MESH"),
          QStringLiteral("dx, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(DOC().meshSize[0], 0.0);
             EXPECT_EQ(DOC().meshSize[1], 0.0175);
         }},
        // The concrete factor and the cube-to-cylinder factor follow each other in the file.
        {"Calcestruzzo.pxr",
         bytes.indexOf(RealBytes(1.0) + RealBytes(0.83)),
         nan,
         {QStringLiteral(
             "coefficiente del calcestruzzo, valore non numerico (NaN o infinito), posto uguale a 1")},
         [] { EXPECT_EQ(DOC().concreteFactor, 1.0); }},
        {"Cilindrica.pxr",
         bytes.indexOf(RealBytes(1.0) + RealBytes(0.83)) + 8,
         std::numeric_limits<double>::infinity(),
         {QStringLiteral("rapporto tra resistenza cilindrica e cubica, valore non numerico (NaN o infinito), "
                         "posto uguale a 0.83")},
         [] {
             EXPECT_EQ(DOC().cubeCylinderFactor, 0.83);
             // The design strength of the concrete section follows the factor.
             EXPECT_EQ(PacketReal(1001, kConcreteStrengths + 8), PacketReal(1001, kConcreteStrengths) * 0.83);
         }},
        {"Frontiera.pxr",
         bytes.indexOf(RealBytes(0.6543)),
         nan,
         {QStringLiteral("PARAMETRI TERMICI FRONTIERA"),
          QStringLiteral("Ci fronte caldo, valore non numerico (NaN o infinito), posto uguale a 0.7")},
         [] {
             EXPECT_EQ(DOC().boundaryThermal[kHotFaceCi], 0.7);
             EXPECT_EQ(DOC().boundaryThermal[kHotFaceCc], 25.0);
         }},
        // The y of the drawn section's third vertex, (0.3, 0.3).
        {"Vertice.pxr",
         bytes.indexOf(RealBytes(0.0) + RealBytes(0.0) + RealBytes(0.3) + RealBytes(0.0) + RealBytes(0.3) +
                       RealBytes(0.3) + RealBytes(0.0) + RealBytes(0.3)) +
             40,
         nan,
         {QStringLiteral("SEZIONE GEOMETRICA 1 (BASE)"),
          QStringLiteral("Riga 3: y, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(ComponentReal(1001, kVertices, 16, 3, 1), 0.3);
             EXPECT_EQ(ComponentReal(1001, kVertices, 16, 3, 2), 0.0);
         }},
        // The width of the rectangle: its outline is made anew from its parameters.
        {"Forma.pxr",
         bytes.indexOf(RealBytes(0.1234)),
         nan,
         {QStringLiteral("SEZIONE GEOMETRICA 2"),
          QStringLiteral("B, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             // A rectangle of no width at x = 0.15, 0.1 high.
             for (int32_t row = 1; row <= 4; ++row)
                 EXPECT_EQ(ComponentReal(1002, kVertices, 16, row, 1), 0.15) << row;
             EXPECT_NEAR(ComponentReal(1002, kVertices, 16, 1, 2) - ComponentReal(1002, kVertices, 16, 4, 2),
                         0.1, 1e-12);
         }},
        // The cube strength of the column's concrete; its design strength follows.
        {"Rck.pxr",
         bytes.indexOf(RealBytes(31.5e6)),
         nan,
         {QStringLiteral("SEZIONE GEOMETRICA 1 (BASE)"),
          QStringLiteral("Rck, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(PacketReal(1001, kConcreteStrengths), 0.0);
             EXPECT_EQ(PacketReal(1001, kConcreteStrengths + 8), 0.0);
         }},
        {"Staffa.pxr",
         bytes.indexOf(RealBytes(0.1525)),
         nan,
         {QStringLiteral("VERIFICA A TAGLIO"),
          QStringLiteral("Riga 2: p, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(PacketReal(kBoxShearData, offsetof(DatiTaglio, Bracci) + sizeof(BraccioStaffa) +
                                                     offsetof(BraccioStaffa, Passo)),
                       0.0);
         }},
        {"Deformazione.pxr",
         bytes.indexOf(RealBytes(1.25e-4)),
         nan,
         {QStringLiteral("DEFORMAZIONI ELASTICHE SEZIONE 1"),
          QStringLiteral("ez, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] { EXPECT_EQ(PacketReal(1001, offsetof(SezGeoRecord, initialStrain)), 0.0); }},
        {"Acqua.pxr",
         bytes.indexOf(RealBytes(15.25)),
         std::numeric_limits<double>::infinity(),
         {QStringLiteral("QUANTITA' DI ACQUA LIBERA NEL CALCESTRUZZO"),
          QStringLiteral("Materiale sezione 1: H2O, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] { EXPECT_EQ(PacketReal(1001, offsetof(SezGeoRecord, freeWater)), 0.0); }},
        {"Barra.pxr",
         bytes.indexOf(RealBytes(3.14e-4)),
         -std::numeric_limits<double>::infinity(),
         {QStringLiteral("ARMATURE GRUPPO 1"),
          QStringLiteral("Riga 2: A, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(ComponentReal(2001, offsetof(SezArmElement, bars), 24, 2, 3), 0.0);
             EXPECT_EQ(ComponentReal(2001, offsetof(SezArmElement, bars), 24, 2, 1), 0.25);
             EXPECT_EQ(ComponentReal(2001, offsetof(SezArmElement, bars), 24, 1, 3), 2.01e-4);
         }},
        // The Yo of the tendon field: the field's tendons are made anew at y = 0.
        {"Cavo.pxr",
         bytes.indexOf(RealBytes(1.0e9) + RealBytes(0.1) + RealBytes(0.2345)) + 16,
         nan,
         {QStringLiteral("CAVI DI PRECOMPRESSIONE"),
          QStringLiteral("Riga 1: Yo, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             for (int32_t row = 1; row <= 2; ++row) {
                 EXPECT_EQ(ComponentReal(3001, offsetof(SezCavElement, tendons), 40, row, 2), 0.0);
                 EXPECT_EQ(ComponentReal(3001, offsetof(SezCavElement, tendons), 40, row, 1), 0.1 * row);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray damaged = WithReal(bytes, c.at, c.value);
        ASSERT_FALSE(damaged.isEmpty()) << "the value is in the file";
        ASSERT_TRUE(WriteProject(root, c.file, damaged));
        OpenOnEveryPath(
            QString::fromLatin1(c.file),
            [&c](const QStringList& shown) {
                ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n")).toStdString();
                EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[CONTROLLO DATI] ")))
                    << shown[0].toStdString();
                for (const QString& line : c.lines)
                    EXPECT_EQ(shown[0].count(line), 1) << line.toStdString() << "\n"
                                                       << shown[0].toStdString();
            },
            [&c, this] {
                c.after();
                // The mended project is no longer the file's.
                EXPECT_EQ(DOC().savedFlag, 0);
            });
    }

    // The intact file opens without a word, in centimetres (the boxes so far asked whether to save
    // the mended projects).
    New();
    boxes.clear();
    OpenOnEveryPath(
        QStringLiteral("Pilastro.pxr"),
        [](const QStringList& shown) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("\n")).toStdString();
        },
        centimetres);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Where the document's units block holds the record of category code whose scale factor (or
// offset) is value: the record's first byte, after its code and size; -1 when there is none.
qsizetype UnitRecordAt(const QByteArray& bytes, int32_t code, double value) {
    const QByteArray head(reinterpret_cast<const char*>(&code), 4);
    for (qsizetype at = bytes.indexOf(head); at >= 0; at = bytes.indexOf(head, at + 1))
        if (bytes.mid(at + 8, 8) == RealBytes(value)) return at + 8;
    return -1;
}

// A unit record its dialog would not take, left by a damaged file: twenty decimals or number type 0
// for forces (the reports and the domain drawings cannot write them), centimetres with the factor
// of metres, degrees Celsius with the offset of kelvin (every length or temperature shown and
// taken wrong), a kind the dialog has no unit for. Each is told when the project opens, however
// it is opened, naming what was wrong, and the record is the one a new project starts from, so
// that lengths are shown in centimetres and temperatures in degrees Celsius again.
TEST_F(OpenedValuesInstalled, AUnitRecordItsDialogWouldNotTakeIsToldAndResetHoweverTheProjectIsOpened) {
    PutColumnWithActions();
    QByteArray bytes;
    ASSERT_NO_FATAL_FAILURE(SaveAsPilastro(bytes));
    const qsizetype force = UnitRecordAt(bytes, 1400, 1000.0);
    const qsizetype length = UnitRecordAt(bytes, 1100, 0.01);
    const qsizetype temperature = UnitRecordAt(bytes, 1500, 273.15);
    // Concentrated forces, defined from the base units: the unit of the domain drawings' axes.
    const qsizetype concentrated = UnitRecordAt(bytes, 1401, 1000.0);
    ASSERT_GE(concentrated, 0);
    ASSERT_GE(force, 0);
    ASSERT_GE(length, 0);
    ASSERT_GE(temperature, 0);

    struct Case {
        const char* file;
        qsizetype at; // of the damaged bytes
        QByteArray bytes;
        QString line;
    };
    const auto byte = [](int value) { return QByteArray(1, static_cast<char>(value)); };
    const QString fresh = QString::fromUtf8(", sostituita dall'unità di un nuovo progetto");
    const Case cases[] = {
        {"Concentrate.pxr", concentrated + static_cast<qsizetype>(offsetof(UnitRecord, decimals)), byte(20),
         QString::fromUtf8("Unità di misura Forze concentrate (kN): 20 decimali, più di 8") + fresh +
             " (kN)"},
        {"Decimali.pxr", force + static_cast<qsizetype>(offsetof(UnitRecordWide, decimals)), byte(20),
         QString::fromUtf8("Unità di misura Forza (kN): 20 decimali, più di 8") + fresh + " (kN)"},
        {"DieciDecimali.pxr", force + static_cast<qsizetype>(offsetof(UnitRecordWide, decimals)), byte(10),
         QString::fromUtf8("Unità di misura Forza (kN): 10 decimali, più di 8") + fresh + " (kN)"},
        {"Formato.pxr", force + static_cast<qsizetype>(offsetof(UnitRecordWide, numberType)), byte(0),
         QString::fromUtf8("Unità di misura Forza (kN): formato 0 non previsto") + fresh + " (kN)"},
        {"Metri.pxr", length, RealBytes(1.0),
         QString::fromUtf8(
             "Unità di misura Lunghezza (cm): fattore di scala 1 diverso da quello dell'unità (0.01)") +
             fresh + " (cm)"},
        {"Kelvin.pxr", temperature, RealBytes(0.0),
         QString::fromUtf8(
             "Unità di misura Termperatura (°C): fattore di scala 0 diverso da quello dell'unità "
             "(273.15)") +
             fresh + QString::fromUtf8(" (°C)")},
        {"Tipo.pxr", length + static_cast<qsizetype>(offsetof(UnitRecord, kind)), byte(9),
         QString::fromUtf8("Unità di misura Lunghezza (cm): tipo di unità 9 non previsto") + fresh + " (cm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QByteArray damaged = bytes;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_TRUE(WriteProject(root, c.file, damaged));
        OpenOnEveryPath(
            QString::fromLatin1(c.file),
            [&c](const QStringList& shown) {
                ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral("\n")).toStdString();
                EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[CONTROLLO DATI] ")))
                    << shown[0].toStdString();
                EXPECT_EQ(shown[0].count(c.line), 1) << c.line.toStdString() << "\n"
                                                     << shown[0].toStdString();
            },
            [this] {
                EXPECT_EQ(UnitFactor(1100), 0.01);
                EXPECT_EQ(GV().unitLength.kind, 2);
                EXPECT_EQ(UnitFactor(1400), 1000.0);
                EXPECT_EQ(GV().unitForce.decimals, 2);
                EXPECT_EQ(GV().unitForce.numberType, 1);
                EXPECT_EQ(GV().unitTemperature.value, 273.15);
                EXPECT_EQ(UnitFactor(1401), 1000.0);
                EXPECT_EQ(GV().unitDerived[6].decimals, 2);
                EXPECT_EQ(DOC().savedFlag, 0);
            });
    }
}

// The installed units file with twenty decimals for forces, which every new project would read:
// "&Nuovo" refuses it naming it, and the project takes the units the program was built with.
TEST_F(OpenedValues, AnInstalledUnitsFileWithARecordItsDialogWouldNotTakeIsRefusedNamingIt) {
    QFile installed(QStringLiteral(PXR_AUTO_UNITS_FILE));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QByteArray bytes = installed.readAll();
    installed.close();
    const qsizetype force = UnitRecordAt(bytes, 1400, 1000.0);
    ASSERT_GE(force, 0);
    bytes[force + static_cast<qsizetype>(offsetof(UnitRecordWide, decimals))] = 20;
    const QString path = root.filePath(QStringLiteral("Prog/AutoLoad-PXR.UdM"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();

    boxes.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), path.toStdString() + "\nFile incompatibile.");
    EXPECT_EQ(UnitFactor(1400), 1.0);
    EXPECT_EQ(GV().unitForce.decimals, 2);
    EXPECT_EQ(UnitFactor(1100), 1.0);
}

// The text with lines added at the end of PXR's own block (the block made when the text has none).
QByteArray WithOwnLines(QByteArray text, const QByteArray& lines) {
    const QByteArray head = "\xA7\xA7 PXR_DatiAggiuntivi";
    const qsizetype own = text.indexOf(head);
    if (own < 0)
        return text.insert(text.indexOf("\xA7\xA7_Last_Block__"), head +
                                                                      " [\xA7"
                                                                      "0] !!! Blocco 99\r\n" +
                                                                      lines + "\xA7\xA7_End_Block\r\n\r\n");
    return text.insert(text.indexOf("\xA7\xA7_End_Block", own), lines);
}

// The same values in PXR's own block of an FdS text (the units it sets, the bytes of the action
// lists it gives back) are told at its opening by File > Apri after the reading's own list, and
// when it is merged into a project, and set as above.
TEST_F(OpenedValuesInstalled, ADamagedUnitOrAnActionThatIsNoNumberInTheOwnBlockOfAnFdsTextIsToldAndReset) {
    PutColumnWithActions();
    Command(21181, QStringLiteral("Pilastro.FdS")); // "Esporta file FdS..."
    QFile exported(root.filePath(QStringLiteral("Pilastro.FdS")));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    exported.close();
    const QString lengthFromMetres =
        QString::fromUtf8("Unità di misura Lunghezza (m): fattore di scala nullo, negativo o non "
                          "numerico, sostituita dall'unità di un nuovo progetto (cm)");
    const QByteArray nan = RealBytes(std::numeric_limits<double>::quiet_NaN()).toHex().toUpper();

    struct Case {
        const char* file;
        QByteArray lines;
        QStringList told; // each shown once in CONTROLLO DATI
        std::function<void()> after;
    };
    const auto centimetres = [] { EXPECT_EQ(UnitFactor(1100), 0.01); };
    const Case cases[] = {
        {"UnitaZero.FdS", "Unita=1100,0,0000000000000000\r\n", {lengthFromMetres}, centimetres},
        {"UnitaNegativa.FdS",
         "Unita=1100,0," + RealBytes(-0.01).toHex().toUpper() + "\r\n",
         {lengthFromMetres},
         centimetres},
        // Twenty decimals for forces, and centimetres (kind 2) with the factor of metres; the block
        // sets its units from those of a new program (newtons, metres).
        {"Decimali.FdS",
         "Unita=1400," + QByteArray::number(static_cast<int>(offsetof(UnitRecordWide, decimals))) + ",14\r\n",
         {QString::fromUtf8("Unità di misura Forza (N): 20 decimali, più di 8, sostituita dall'unità di un "
                            "nuovo progetto (kN)")},
         [] { EXPECT_EQ(GV().unitForce.decimals, 2); }},
        {"Metri.FdS",
         "Unita=1100,0," + RealBytes(1.0).toHex().toUpper() + "02\r\n",
         {QString::fromUtf8("Unità di misura Lunghezza (m): fattore di scala 1 diverso da quello dell'unità "
                            "(0.01), sostituita dall'unità di un nuovo progetto (cm)")},
         centimetres},
        {"Azione.FdS",
         "Modifica=4011,304\r\nByte=152," + nan + "\r\n",
         {QStringLiteral("Riga 2: Nz, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] { EXPECT_EQ(StoredReal(4011, kVerifyActionRowBytes, 2, 1), 0.0); }},
        {"Assiale.FdS",
         "Modifica=4004,272\r\nByte=136," + nan + "\r\n",
         {QStringLiteral("Riga 2: Nz, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] { EXPECT_EQ(StoredReal(4004, kAxialForceRowBytes, 2, 1), 0.0); }},
        {"Cilindrica.FdS",
         "Documento=" + QByteArray::number(offsetof(DocGlobalBlock, cubeCylinderFactor)) + "," + nan + "\r\n",
         {QStringLiteral("rapporto tra resistenza cilindrica e cubica, valore non numerico (NaN o infinito), "
                         "posto uguale a 0.83")},
         [] { EXPECT_EQ(DOC().cubeCylinderFactor, 0.83); }},
        {"Frontiera.FdS",
         "Documento=" +
             QByteArray::number(offsetof(DocGlobalBlock, boundaryThermal) + 8 * kColdFaceTemperature) + "," +
             nan + "\r\n",
         {QStringLiteral("Ti fronte freddo, valore non numerico (NaN o infinito), posto uguale a 293.15")},
         [] { EXPECT_EQ(DOC().boundaryThermal[kColdFaceTemperature], 293.15); }},
        // The y of the column's third vertex.
        {"Vertice.FdS",
         "Modifica=1001," + QByteArray::number(static_cast<int>(sizeof(SezGeoRecord))) +
             "\r\nByte=" + QByteArray::number(static_cast<qsizetype>(kVertices + 40)) + "," + nan + "\r\n",
         {QStringLiteral("Riga 3: y, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] { EXPECT_EQ(ComponentReal(1001, kVertices, 16, 3, 2), 0.0); }},
        // The shear verification's data, made by the block.
        {"Staffa.FdS",
         "Pacchetto=4101,0,0," + QByteArray::number(kShearDataSaved) + "\r\nByte=" +
             QByteArray::number(
                 static_cast<qsizetype>(offsetof(DatiTaglio, Bracci) + offsetof(BraccioStaffa, Passo))) +
             "," + nan + "\r\n",
         {QStringLiteral("Riga 1: p, valore non numerico (NaN o infinito), posto uguale a 0")},
         [] {
             EXPECT_EQ(
                 PacketReal(kBoxShearData, offsetof(DatiTaglio, Bracci) + offsetof(BraccioStaffa, Passo)),
                 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(root.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WithOwnLines(text, c.lines));
        file.close();
        New();
        Open(QString::fromLatin1(c.file));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + QString::fromLatin1(c.file));
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0].title, QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO"));
        EXPECT_TRUE(lists[0].text.contains(QStringLiteral("Riscontrati 0 errori nei dati")))
            << lists[0].text.toStdString();
        EXPECT_EQ(lists[1].title, QStringLiteral("CONTROLLO DATI"));
        for (const QString& line : c.told)
            EXPECT_EQ(lists[1].text.count(line), 1) << line.toStdString() << "\n"
                                                    << lists[1].text.toStdString();
        c.after();

        // Merged into a new project by "Importa file FdS".
        New();
        path = root.filePath(QString::fromLatin1(c.file));
        QAction* merge = pxrtest::DataItem(frame, QStringLiteral("Importa file FdS"));
        ASSERT_NE(merge, nullptr);
        ReadListsWhile([merge] { merge->trigger(); });
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0].title, QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO"));
        EXPECT_EQ(lists[1].title, QStringLiteral("CONTROLLO DATI"));
        for (const QString& line : c.told)
            EXPECT_EQ(lists[1].text.count(line), 1) << line.toStdString() << "\n"
                                                    << lists[1].text.toStdString();
        c.after();
    }
}

// A text of the older layout has no block for the thermal tables of its sections: its opening
// tells them as the thermal analysis would refuse them, not first at that analysis.
TEST_F(OpenedValues, TheThermalTablesAnOldLayoutTextLeavesEmptyAreToldWhenItOpens) {
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::TestDataPath("analysis/fds/old-layout.FdS")),
                            root.filePath(QStringLiteral("Vecchio.FdS"))));
    Open(QStringLiteral("Vecchio.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Vecchio.FdS"));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].title, QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO"));
    EXPECT_TRUE(lists[0].text.contains(QStringLiteral("Riscontrati 0 errori nei dati")))
        << lists[0].text.toStdString();
    EXPECT_EQ(lists[1].title, QStringLiteral("CONTROLLO DATI"));
    const QString opening = lists[1].text;
    for (const QString& line :
         {QString::fromUtf8("Riga 1: Materiale 1: conducibilità termica, valore negativo o nullo"),
          QStringLiteral("Riga 13: Materiale 1: calore specifico, valore negativo o nullo"),
          QString::fromUtf8("Riga 7: Materiale 1: densità di massa, valore negativo o nullo"),
          QStringLiteral("Riscontrati 42 errori nei dati")})
        EXPECT_EQ(opening.count(line), 1) << line.toStdString() << "\n" << opening.toStdString();

    // The thermal analysis, once the mesh is made with the text's element size and the exposure
    // time confirmed, refuses those tables and nothing else.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [] {
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || form->property("handled").toBool()) return;
        form->setProperty("handled", true);
        qobject_cast<QAbstractButton*>(form->FieldControl(1004))->click(); // OK
    });
    user.start();
    ReadListsWhile([this] { pxrtest::AnalysisItem(frame, "Definizione Mesh")->trigger(); });
    EXPECT_TRUE(lists.empty());
    ReadListsWhile([this] { pxrtest::AnalysisItem(frame, "Analisi termica")->trigger(); });
    user.stop();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("CONTROLLO DATI"));
    EXPECT_EQ(lists[0].text.toStdString(), opening.toStdString());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The lists a project brings up as it opens are read, not edited: typing into one changes
// nothing, and Return closes it as its OK does.
TEST_F(OpenedValues, ListsShownAtOpeningTakeNoTypingAndCloseOnReturn) {
    const auto section = PutSquareColumn(false);
    PutEdges();
    Command(21181, QStringLiteral("Pilastro.FdS")); // "Esporta file FdS..."
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    const QByteArray damaged = Zeroed(SavedBytes(root, "Pilastro.pxr"), section->tables[2], false, 0, 0);
    ASSERT_FALSE(damaged.isEmpty()) << "the density table is in the file";
    ASSERT_TRUE(WriteProject(root, "Rotto.pxr", damaged));

    struct Case {
        const char* file;
        QString title;
    };
    const Case cases[] = {
        {"Rotto.pxr", QStringLiteral("CONTROLLO DATI")},
        {"Pilastro.FdS", QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        QString title, before, typed;
        bool closedByReturn = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !title.isEmpty()) return;
            title = dialog->windowTitle();
            QPlainTextEdit* editor = dialog->Editor();
            before = editor->toPlainText();
            QTest::keyClicks(editor, QStringLiteral("xyz"));
            typed = editor->toPlainText();
            QTest::keyClick(editor, Qt::Key_Return);
            closedByReturn = !dialog->isVisible();
            if (!closedByReturn) dialog->EndDialog(IDOK);
        });
        user.start(10);
        Command(57601, QString::fromLatin1(c.file)); // "&Apri..."
        user.stop();
        EXPECT_EQ(title, c.title);
        EXPECT_FALSE(before.isEmpty());
        EXPECT_EQ(typed.toStdString(), before.toStdString());
        EXPECT_TRUE(closedByReturn);
    }
}

} // namespace

} // namespace opened_values_test
