// The report text a user reads: the report commands run on a small fixture project and their
// output compared line by line with the golden files under testdata/analysis/reports.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "analysis/app/print_file.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/fire_curves.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/calc/shear_verification.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_shapes.h"
#include "app_fixture.h"
#include "fixture_project.h"
#include "testsupport/fatal_recorder.h"

namespace report_text_test {

namespace {

using pxrtest::PxrAppTest;

using pxrtest::CopyName;
using pxrtest::MakeFixtureProject;

QStringList Golden(const char* name) {
    QFile file(QString::fromStdString(testsupport::TestDataPath(std::string("analysis/reports/") + name)));
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("missing golden file ") + name};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
}

// Runs report command code into a fresh output file and gives its text split at CR LF.
QStringList RunReport(int32_t code, int32_t& title, const QString& folder) {
    const QByteArray path = (folder + "/report.txt").toUtf8();
    EngineFile file = 0;
    OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
    CommandResult result{};
    result.outputFile = file;
    MenuNode node{code, 0, 0, 0, 0};
    Esegui(node, result);
    title = result.textTitle;
    const int32_t keep = 0;
    CloseFile(file, path.constData(), keep);
    QFile text(QString::fromUtf8(path));
    if (!text.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(text.readAll()).split(QStringLiteral("\r\n"));
}

void ExpectSameLines(const QStringList& written, const QStringList& golden) {
    for (qsizetype i = 0; i < std::max(written.size(), golden.size()); ++i) {
        const QString a = i < written.size() ? written[i] : QStringLiteral("<none>");
        const QString b = i < golden.size() ? golden[i] : QStringLiteral("<none>");
        EXPECT_EQ(a.toStdString(), b.toStdString()) << "line " << i + 1;
    }
}

// The exposure lines of the data report.
QStringList TemperatureLines(const QStringList& report) {
    return report.filter(QStringLiteral("Temperatura "));
}

// The gas temperatures come from the thermal analysis and are not kept with the document: the
// reopened project reports those of the fire curve at the exposure time, where the analysis ended.
TEST_F(PxrAppTest, TheDataReportGivesTheSameGasTemperaturesAfterTheDocumentIsReopened) {
    Start();
    MakeFixtureProject({101, 102, 103, 104});
    // The concrete's strains at peak and ultimate stress negative, as their mask takes them: the
    // project reopens without a list of faults.
    auto section = std::make_unique<SezGeoRecord>();
    int32_t present = 0;
    LoadSezGeo(*section, 1001, present);
    for (const int strains : {7, 8}) {
        // By copy: the packed record's doubles lie at offsets no reference may be bound to.
        TemperatureTable table = section->tables[strains];
        for (int p = 0; p < 13; ++p)
            table.value[p] = -table.value[p];
        section->tables[strains] = table;
    }
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, present);
    double rise = 0;
    GetTempCurva(rise, DOC().exposureTime / 60.0, DOC().fireCurve);
    DOC().nominalFireTemperature = DOC().fireTemperature = 293.15 + rise; // as the analysis leaves them
    int32_t title = 0;
    const QStringList before = TemperatureLines(RunReport(3, title, root.path()));
    const QString c = QString::fromLatin1("\xB0"
                                          "C");
    ASSERT_EQ(before, (QStringList{"Temperatura nominale     T  =    1005.99 " + c,
                                   "Temperatura fronte caldo T  =    1005.99 " + c}));

    const QString path = root.filePath("Trave.pxr");
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& chosen) {
            chosen = path.toStdString();
            return true;
        });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    pxr::shell::SetFileDialogHook(previous);
    ASSERT_EQ(frame->windowTitle(), "PXR - Trave.pxr");
    EXPECT_EQ(TemperatureLines(RunReport(3, title, root.path())), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PxrAppTest, TheDataReportOfTheFixtureProjectMatchesItsGoldenFile) {
    Start();
    MakeFixtureProject({101, 102, 103, 104});
    int32_t title = 0;
    ExpectSameLines(RunReport(3, title, root.path()), Golden("data_report.txt"));
    EXPECT_EQ(title, 11051);
    EXPECT_EQ(DOC().textLanguageMode, 0);
}

TEST_F(PxrAppTest, TheBoundaryTableClosesOnVertexOneAndPrintsZerosForEdgesBeyondTheSection) {
    Start();
    // Six edges on a triangle: edge 3 closes on vertex 1, edges 4 to 6 have no vertices.
    MakeFixtureProject({101, 102, 103, 0, 101, 101}, 3);
    int32_t title = 0;
    const QStringList lines = RunReport(3, title, root.path());
    const qsizetype first = lines.indexOf(QStringLiteral("FRONTIERA"));
    ASSERT_GE(first, 0);
    const QStringList rows = lines.mid(first + 5, 6);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[2].left(56).toStdString(), "   3       3        0.30      0.30        0.00      0.00");
    EXPECT_TRUE(rows[3].startsWith("   4       0        0.00      0.00        0.00      0.00"))
        << rows[3].toStdString();
    EXPECT_TRUE(rows[5].startsWith("   6       1        0.00      0.00        0.00      0.00"))
        << rows[5].toStdString();
    EXPECT_FALSE(lines.contains(QString::fromLatin1("Parametri termici 2\xB0 fronte caldo")))
        << "no edge of kind 104";
}

TEST_F(PxrAppTest, WithoutTheBaseSectionTheDataReportHasNoBoundaryTable) {
    Start();
    CopyName(DOC().documentName, u"Vuoto");
    int32_t title = 0;
    const QStringList lines = RunReport(3, title, root.path());
    EXPECT_TRUE(lines.contains(QStringLiteral("Vuoto")));
    EXPECT_FALSE(lines.contains(QStringLiteral("FRONTIERA")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PARAMETRI TERMICI AMBIENTE")));
}

// A value of a table that the column's format would print as 0 (the elongation of concrete at
// 20 °C, 1.84e-07) is printed with its digits, as the mask shows it; a value that is 0 prints 0.
TEST_F(PxrAppTest, ASmallTableValueIsPrintedWithItsDigitsAsTheMaskShowsIt) {
    Start();
    struct Case {
        int32_t kind; // 1 concrete, 2 steel
        QString row;  // the 20 °C row of the table of dL(T)/L
    };
    const Case cases[] = {
        {1, QStringLiteral("20.00       1.000     -0.0025     -0.0200    1.84e-07")},
        {2, QStringLiteral("20.00      1.0000      1.0000      1.0000      0.0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        auto section = std::make_unique<SezGeoRecord>();
        section->materialKind = c.kind;
        section->element.shapeType = 1001;
        section->element.vertexCount = 4;
        const double square[4][2] = {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.3}, {0.0, 0.3}};
        std::memcpy(section->element.vertices, square, sizeof square);
        DefaultConcreteThermalTables(*section);
        if (c.kind == 1)
            DefaultConcreteStaticTables(*section, 1, 0);
        else
            DefaultSteelStaticTables(*section);
        PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
        shown.clear();
        QMenu* analysis = frame->menuBar()->actions().at(3)->menu();
        emit analysis->aboutToShow();
        for (QAction* action : analysis->actions())
            if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Visualizza dati"))
                action->trigger();
        ASSERT_EQ(shown.size(), 1u);
        const QStringList lines = shown[0].text.split(QLatin1Char('\n'));
        const qsizetype table =
            lines.indexOf(QStringLiteral("Allungamento dL(T)/L in funzione della temperatura T"));
        ASSERT_GE(table, 0) << shown[0].text.toStdString();
        EXPECT_TRUE(lines.mid(table, 4).join(QLatin1Char('\n')).contains(c.row))
            << shown[0].text.toStdString();
    }
}

TEST_F(PxrAppTest, ShowDataFromTheAnalysisMenuShowsTheReportUnderItsTitle) {
    Start();
    MakeFixtureProject({101, 102, 103, 104});
    QAction* showData = pxrtest::AnalysisItem(frame, QStringLiteral("Visualizza dati"));
    ASSERT_NE(showData, nullptr);
    showData->trigger();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Visualizzazione dati");
    QStringList golden = Golden("data_report.txt");
    golden.removeLast(); // the file ends with CR LF
    EXPECT_EQ(shown[0].text.split('\n').mid(0, golden.size()).join('\n').toStdString(),
              golden.join('\n').toStdString());
    EXPECT_TRUE(TemporaryFiles() == SessionFiles()) << "the work file is gone";
}

} // namespace

namespace {

using pxrtest::PxrAppTest;

// The lines of what fill writes into a fresh output file.
template <typename Fill> QStringList Written(const QString& folder, Fill fill) {
    const QByteArray path = (folder + "/part.txt").toUtf8();
    EngineFile file = 0;
    OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
    GV().outputFile = file;
    fill(file);
    CloseFile(file, path.constData(), 0);
    QFile text(QString::fromUtf8(path));
    if (!text.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromLatin1(text.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

TEST_F(PxrAppTest, TheHeadingUnderlinesTheBannerWithOneUnderscorePerCharacter) {
    Start();
    const std::u16string fifty(50, u'x');
    struct Case {
        std::u16string banner;
        QStringList lines;
    };
    const Case cases[] = {
        {fifty, {"", QString(50, 'x'), QString(50, '_'), ""}},
        {u"", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        char16_t banner[128] = {};
        std::copy(c.banner.begin(), c.banner.end(), banner);
        EXPECT_EQ(Written(root.path(), [&](EngineFile) { WriteReportHeader(banner); }), c.lines);
    }
}

TEST_F(PxrAppTest, PrintingWithOnlyTheStaticDataFlagWritesTheHeadingAndTheNameAlone) {
    Start();
    MakeFixtureProject({101, 102, 103, 104});
    const int32_t selection[9] = {0, 0, 1, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(selection), std::end(selection), GV().printSelection);
    int32_t part = 0, part2 = 0;
    const QStringList lines = Written(root.path(), [&](EngineFile file) {
        int32_t step = 1;
        PrintNextPart(step, file, part, part2);
    });
    EXPECT_EQ(lines, (QStringList{"", "PXR 1.6 - verifica sezioni esposte al fuoco",
                                  "___________________________________________", "", "Pilastro 30x30"}));
    EXPECT_EQ(GV().printSelection[2], 1);
}

TEST_F(PxrAppTest, AReportLeavesTheTextLanguageOfTheMasksAsItWas) {
    Start();
    MakeFixtureProject({101});
    GV().languageMode = 1;
    EXPECT_TRUE(Written(root.path(), [](EngineFile) { WriteResultReport(4, 1); }).isEmpty()) << "kind 4";
    EXPECT_EQ(DOC().textLanguageMode, 0);
    EXPECT_FALSE(Written(root.path(), [](EngineFile) { WriteDataReport(1); }).isEmpty());
    EXPECT_EQ(DOC().textLanguageMode, 0);
    GV().languageMode = 0;
}

} // namespace

namespace {

TEST_F(PxrAppTest, TablesVersusTemperatureNeedTheStaticSelectionAndTheFirstReferenceStandard) {
    Start();
    MakeFixtureProject({101});
    struct Case {
        int32_t standard;
        int32_t all;
        int32_t staticFlag;
        bool tables;
    };
    const Case cases[] = {{1, 1, 0, true}, {2, 1, 0, false}, {1, 0, 1, true}, {1, 0, 0, false}};
    const QString strengthTable =
        QStringLiteral("Rapporto di resistenza fc(T)/fck in funzione della temperatura T");
    for (const Case& c : cases) {
        DOC().referenceStandard = c.standard;
        const int32_t selection[9] = {1, 0, c.staticFlag, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(selection), std::end(selection), GV().printSelection);
        const QStringList lines = Written(root.path(), [&](EngineFile) { WriteDataReport(c.all); });
        EXPECT_EQ(lines.contains(strengthTable), c.tables)
            << c.standard << " " << c.all << " " << c.staticFlag;
        EXPECT_TRUE(lines.contains(
            QStringLiteral("fcd =  20000000.00 N/m\u00B2, resistenza di progetto a compressione")));
        EXPECT_EQ(GV().printSelection[2], c.staticFlag);
    }
}

TEST_F(PxrAppTest, ASecondBarGroupAloneGetsTheBarsHeadingOnceAndAnEmptyListTotalsZero) {
    Start();
    MakeFixtureProject({101});
    BoxPacketDelete(2001);
    auto group = std::make_unique<SezArmRecord>();
    group->element.arrangementType = 2001;
    PutBoxPacket(group.get(), sizeof *group, 0, 2002, 1);
    const QStringList lines = Written(root.path(), [](EngineFile) { WriteDataReport(1); });
    EXPECT_EQ(lines.count(QStringLiteral("PROPRIETA' MECCANICHE ARMATURE")), 1);
    const qsizetype heading = lines.indexOf(QStringLiteral("PROPRIETA' MECCANICHE ARMATURE"));
    EXPECT_EQ(lines.indexOf(QStringLiteral("Acciaio in barre: gruppo 2")), heading + 2);
    EXPECT_FALSE(lines.contains(QStringLiteral("Acciaio in barre: gruppo 1")));
    const qsizetype list = lines.indexOf(QStringLiteral("Disposizione generica delle armature"));
    ASSERT_GE(list, 0);
    // Headers only, then the total.
    EXPECT_EQ(lines.mid(list + 5, 2),
              (QStringList{" ", QString::fromLatin1("  As =      0.00 m\xB2, area sezione armatura")}));
}

} // namespace

namespace {

TEST_F(PxrAppTest, AReportThatCannotBeWrittenStopsWithAMessageAndIsNotShown) {
    Start();
    MakeFixtureProject({101, 102});
    const QByteArray path = (root.path() + "/readonly.txt").toUtf8();
    EngineFile file = 0;
    OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
    CloseFile(file, path.constData(), 0);
    OpenFile(file, path.constData(), kOpenExisting, kAccessRead);
    ASSERT_NE(file, 0);
    CommandResult result{};
    result.outputFile = file;
    MenuNode node{3, 0, 0, 0, 0};
    boxes.clear();
    Esegui(node, result);
    CloseFile(file, path.constData(), 0);

    EXPECT_EQ(result.textTitle, 0) << "a cut report is not shown";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Errore di scrittura del file di stampa"), std::string::npos);
    // The next report starts clean.
    int32_t title = 0;
    EXPECT_FALSE(RunReport(3, title, root.path()).isEmpty());
    EXPECT_EQ(title, 11051);
}

} // namespace

namespace {

TEST_F(PxrAppTest, AReportEndsItsOutputFileWhereTheReportEnds) {
    Start();
    MakeFixtureProject({101});
    const QString path = root.path() + "/older.txt";
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(QByteArray(200000, '\x01'));
    older.close();
    const QByteArray name = path.toUtf8();
    EngineFile file = 0;
    OpenFile(file, name.constData(), kOpenExisting, kAccessReadWrite);
    ASSERT_NE(file, 0);
    CommandResult result{};
    result.outputFile = file;
    MenuNode node{3, 0, 0, 0, 0};
    Esegui(node, result);
    CloseFile(file, name.constData(), 0);
    EXPECT_EQ(result.textTitle, 11051);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray text = older.readAll();
    EXPECT_FALSE(text.contains('\x01')) << "nothing of the older text is left";
    EXPECT_TRUE(text.endsWith("\r\n"));
}

} // namespace

namespace {

using pxrtest::PxrAppTest;

// Masks answered as a user who goes straight through them: "Avanti" up to "Fine" in a wizard,
// OK in a single mask, keeping every value shown but for the tick that derives the shear
// quantities at the verification temperature.
int32_t GoThrough(MaskDescriptor& descriptor, int32_t flags) {
    if (descriptor.key == kShearMaskHot) {
        const int32_t ticked = 1;
        if (uint8_t* row = MaskValues(descriptor)) std::memcpy(row, &ticked, sizeof ticked);
    }
    if (flags & kDialogFinish) return kMaskButtonFinish;
    if (flags & kDialogNext) return kMaskButtonNext;
    return kMaskButtonOk;
}

// The fixture project with real material tables (C30/37 of siliceous aggregates, B450C bars), the
// hole's outline and cavity values as the masks store them, and elements of 15 mm (the coarsest
// the hole's 50 mm edges allow), so that the mesh, the thermal analysis and the domain run in a
// moment.
void MakeAnalysedFixture() {
    MakeFixtureProject({101, 102, 103, 104});
    int32_t size = 0, count = 0, flag = 0;
    auto section = std::make_unique<SezGeoRecord>();
    std::memcpy(section.get(), GetBoxPacket(size, count, 1001, flag), sizeof *section);
    DefaultConcreteThermalTables(*section);
    DefaultConcreteStaticTables(*section, kAggregatesSiliceous, 0);
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
    auto hole = std::make_unique<SezGeoRecord>();
    std::memcpy(hole.get(), GetBoxPacket(size, count, 1002, flag), sizeof *hole);
    // Xo, Yo, D and the vertex count, with the outline the mask makes of them.
    hole->element.dimensionCount = 4;
    GetSezGeoNV(hole->element.dimensions, hole->element.vertexCount, 1008);
    GetSezGeoXY(hole->element.dimensions, hole->element.vertices, 1008);
    hole->cavityCc = 25.0;
    hole->cavityCi = 0.7;
    hole->cavityCe = 1.0; // the cavity walls exchange by radiation
    PutBoxPacket(hole.get(), sizeof *hole, 0, 1002, 1);
    auto bars = std::make_unique<SezArmRecord>();
    std::memcpy(bars.get(), GetBoxPacket(size, count, 2001, flag), sizeof *bars);
    DefaultRebarStaticTables(*bars, 1);
    PutBoxPacket(bars.get(), sizeof *bars, 0, 2001, 1);
    DOC().meshSize[0] = DOC().meshSize[1] = 0.015;
}

// Runs analysis command code as the menu item does.
void RunCommand(int32_t code) {
    CommandResult result{};
    MenuNode node{code, 0, 0, 0, 0};
    Esegui(node, result);
}

class AnalysedReportTest : public PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        forms = pxr::shell::SetRecordFormHook(&GoThrough);
        grids = pxr::shell::SetGridMaskHook(&GoThrough);
        lists = pxr::shell::SetShowErrorFileHook([this](int32_t, int32_t) {
            QFile file(app.Session().Path());
            file.open(QIODevice::ReadOnly);
            checks.push_back(QString::fromLatin1(file.readAll()).toStdString());
        });
        MakeAnalysedFixture();
        RunCommand(kCommandMesh);
        ASSERT_EQ(DOC().analysisBits, kAnalysisMesh) << ::testing::PrintToString(checks);
        RunCommand(kCommandThermal);
    }
    void TearDown() override {
        pxr::shell::SetRecordFormHook(forms);
        pxr::shell::SetGridMaskHook(grids);
        pxr::shell::SetShowErrorFileHook(lists);
        PxrAppTest::TearDown();
    }
    pxr::shell::MaskDialogHook forms, grids;
    pxr::shell::ShowErrorFileHook lists;
    std::vector<std::string> checks; // the lists of the data checks shown
};

TEST_F(AnalysedReportTest, TheTemperaturesReportAfterTheThermalAnalysisMatchesItsGoldenFile) {
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal)
        << ::testing::PrintToString(boxes) << ::testing::PrintToString(checks);
    int32_t title = 0;
    ExpectSameLines(RunReport(4, title, root.path()), Golden("temperatures_report.txt"));
    EXPECT_EQ(title, 11052);
}

// One verification action and the reference axial force of the N-Mx domain, at the cheapest
// precision of the sweep.
void AddStaticActions() {
    RecordDOC& doc = DOC();
    doc.domainType = 4;
    doc.domainPrecision = 1;
    doc.referenceSystem = 2;
    std::vector<uint8_t> action(152);
    const double v[3] = {-1e6, 5e4, 0.0};
    std::memcpy(action.data(), v, sizeof v);
    std::memcpy(action.data() + 24, u"Combinazione 1", 30);
    PutBoxPacket(action.data(), 152, 1, 4011, 0);
    const double reference = -1e6;
    PutBoxPacket(&reference, 8, 0, 4010, 0);
}

TEST_F(AnalysedReportTest, TheDomainsReportAfterTheStaticAnalysisMatchesItsGoldenFile) {
    AddStaticActions();
    RunCommand(kCommandStatic);
    ASSERT_NE(DOC().analysisBits & kAnalysisDomains, 0)
        << ::testing::PrintToString(boxes) << ::testing::PrintToString(checks);
    int32_t title = 0;
    ExpectSameLines(RunReport(5, title, root.path()), Golden("domains_report.txt"));
    EXPECT_EQ(title, 11053);
}

// The entered part of the shear data (materials, a stirrup of two upright legs of 8 mm every 0.15 m,
// the chord zones holding the bars) and one shear action.
void AddShearData() {
    RecordDOC& doc = DOC();
    doc.shearKind = 1;
    DatiTaglio s{};
    s.Fck = 30e6;
    s.Fcd = 17e6;
    s.Fctd = 1.2e6;
    s.Cs = 1.5;
    s.V = 0.5;
    s.Fyk = 450e6;
    s.Fyd = 391.3e6;
    s.Ha1 = s.Ha2 = 0.08;
    s.Bracci[0] = {1, 0.008, 0.15, 0.04, 0.15, 0.0};
    s.Bracci[1] = {1, 0.008, 0.15, 0.26, 0.15, 0.0};
    PutBoxPacket(&s, kShearDataSaved, 0, kBoxShearData, 0);
    AzioneTaglio a{};
    a.NEd = -1e5;
    a.MEd = 2e4;
    a.VEd = 5e4;
    PutBoxPacket(&a, sizeof a, 1, kBoxShearActions, 0);
}

TEST_F(AnalysedReportTest, TheShearReportAfterTheShearVerificationMatchesItsGoldenFile) {
    AddStaticActions();
    AddShearData();
    RunCommand(kCommandShear);
    ASSERT_NE(DOC().analysisBits & kAnalysisShear, 0)
        << ::testing::PrintToString(boxes) << ::testing::PrintToString(checks);
    int32_t title = 0;
    ExpectSameLines(RunReport(6, title, root.path()), Golden("shear_report.txt"));
    EXPECT_EQ(title, 11054);
}

} // namespace

} // namespace report_text_test
