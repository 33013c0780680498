// The results sections of the report as a user reads them: packets put straight into the store,
// the section written into a fresh output file and compared line by line.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/output/tests/surface_test_shapes.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"

namespace results_report_test {

namespace {

using pxrtest::PxrAppTest;

// Runs one section of the report and gives back its lines: kind 1 is the thermal section, 2 the
// static one, 3 the shear one. A nonzero all prints the section without consulting the selection
// flags. The writer takes its target from GV().outputFile, so that is set before the call, and the
// file is closed before it is read back.
QStringList ResultReport(const QString& folder, int32_t kind, int32_t all) {
    const QByteArray path = (folder + "/results.txt").toUtf8();
    EngineFile file = 0;
    // kCreateAlways starts from an empty file, so a test that calls this in a loop sees only the
    // lines of its last call.
    OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
    GV().outputFile = file;
    WriteResultReport(kind, all);
    CloseFile(file, path.constData(), 0);
    QFile text(QString::fromUtf8(path));
    // A file that cannot be read gives the same empty list as a report that wrote nothing, so a
    // test expecting lines must look for one of them.
    if (!text.open(QIODevice::ReadOnly)) return {};
    // Latin-1 maps each byte to one character, so the degree sign, the superscript two and the
    // middle dot compare as single characters and column widths can be counted.
    QStringList lines = QString::fromLatin1(text.readAll()).split(QStringLiteral("\r\n"));
    // Each report line ends in CR LF, so the split leaves an empty piece after the last one. An
    // empty file splits into that one piece alone, and removing it gives the empty list that the
    // tests read as "nothing written".
    lines.removeLast();
    return lines;
}

void ExpectLines(const QStringList& written, const QStringList& expected) {
    for (qsizetype i = 0; i < std::max(written.size(), expected.size()); ++i) {
        const QString a = i < written.size() ? written[i] : QStringLiteral("<none>");
        const QString b = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        EXPECT_EQ(a.toStdString(), b.toStdString()) << "line " << i + 1;
    }
}

// The shear record of a 0.3 m square with one stirrup leg of 8 mm, and one action with its result.
DatiTaglio ShearFixture(int32_t kind, int32_t tendons) {
    RecordDOC& doc = DOC();
    // Bit 8 marks the shear verification as current. A test that needs other analyses as well has
    // to set analysisBits after this call, because the assignment replaces the whole value.
    doc.analysisBits = 8;
    // Kind 1 is the section with stirrups; kinds 2 and 3 are reported without them and differ in
    // the steel lines that follow the section quantities.
    doc.shearKind = kind;
    doc.shearParameters[kShearAngoloAnima] = 0.0;
    // Fields not set below stay zero, which is why the expected report has 0.00 for He1 and He2
    // and for the heights and lever arms at the calculation temperature.
    DatiTaglio s{};
    s.Fck = 30e6;
    s.Fcd = 17e6;
    s.Fctd = 1.2e6;
    s.Cs = 1.5;
    s.Fyk = 450e6;
    s.Fyd = 391.3e6;
    s.V = 0.5;
    // The leg sits at index 1 and index 0 stays empty. The report skips the empty one and numbers
    // the leg from its index plus one, hence "2° braccio". The values after the first are
    // diameter, spacing, x, y and angle: 0.008 m prints as 8 mm and 1.5707963 as 1.57 rad.
    s.Bracci[1] = {1, 0.008, 0.15, 0.05, 0.1, 1.5707963};
    s.Ha1 = s.Ha2 = 0.05;
    s.Ac = 0.09;
    s.Bw = 0.3;
    s.DNeg = s.DPos = 0.25;
    s.ZNeg = s.ZPos = 0.2;
    // Areas print with two decimals, so 6.7e-4 here and the 4e-4 of the next line both appear as
    // 0.00 in the expected lines.
    s.Ast = 6.7e-4;
    s.Als = s.Ali = 4e-4;
    s.ConCavi = tendons;
    // The two prestressing values differ on purpose of the comparison: the ambient block has to
    // print 200000.00, so taking 1.5e5 from the next line would fail.
    s.Npd = 2e5;
    s.NpdT = 1.5e5;
    // The values for the calculation temperature differ from the ambient ones (0.07 against 0.09,
    // 0.26 against 0.3), so a report that mixed up the two blocks would not match.
    s.AcT = 0.07;
    s.BwT = 0.26;
    s.YBwT = 0.15;
    s.AstT[1] = 6e-4;
    s.YAstT[1] = 0.1;
    // Temperatures are stored in kelvins and printed in degrees Celsius: 673.15 - 273.15 = 400.00.
    s.TAstT[1] = 673.15;
    PutBoxPacket(&s, sizeof s, 0, kBoxShearWork, 0);
    AzioneTaglio a{};
    a.NEd = -1e5;
    a.MEd = 2e4;
    a.VEd = 5e4;
    PutBoxPacket(&a, sizeof a, 1, kBoxShearActions, 0);
    // The stored order is not the column order: 1.1 prints in the last column and 2.5 in the one
    // before it. The table with stirrups shows 1.2e5 and 9e4, the one without shows 8e4. The ratio
    // 1.8 is printed as stored in both; 8e4 over the acting 5e4 would be 1.6, so it is not worked
    // out again from the columns.
    const RisultatoTaglio r{1.2e5, 9e4, 8e4, 1.8, -2.5e6, 1.1, 2.5};
    PutBoxPacket(&r, sizeof r, 1, kBoxShearResults, 0);
    return s;
}

// Checks the whole section in order, blank lines included, so any line added, dropped or moved in
// the writer has to be matched here.
TEST_F(PxrAppTest, TheShearReportWithStirrupsShowsLegsQuantitiesAndTheActionLine) {
    Start();
    // No tendons and kind 1, so the ambient block closes with the stirrup area and has no lines
    // for longitudinal or prestressing steel.
    ShearFixture(1, 0);
    const QString m2 = QString::fromLatin1("m\xB2");
    const QString pa = QString::fromLatin1("N/m\xB2");
    ExpectLines(ResultReport(root.path(), 3, 1), {
        " ", " ", "VERIFICA A TAGLIO", "Elementi con armatura trasversale resistente a taglio", " ",
        "Caratteristiche materiali", " ",
        "fck  =  30000000.00 " + pa + ", resistenza caratteristica cilindrica calcestruzzo",
        "fcd  =  17000000.00 " + pa + ", resistenza di progetto calcestruzzo",
        "fyk  = 450000000.00 " + pa + ", resistenza caratteristica armature (staffe)",
        "fyd  = 391300000.00 " + pa + ", resistenza di progetto armature (staffe)",
        "v    =         0.50, f'cd/fcd, con f'cd resistenza calcestruzzo d'anima",
        "aia  =         0.00 rad, angolo inclinazione asse anima sezione",
        " ", "Disposizione delle staffe", " ", QString::fromLatin1("2\xB0 braccio"),
        "d =            8 mm, diametro braccio staffa",
        "p =         0.15 m, passo braccio staffa",
        "x =         0.05 m, posizione braccio staffa",
        "y =         0.10 m, posizione braccio staffa",
        "a =         1.57 rad, inclinazione braccio staffa",
        " ", "Zone armature longitudinali e zone escluse dalla verifica", " ",
        "Ha1 =         0.05 m, zona armature superiori",
        "Ha2 =         0.05 m, zona armature inferiori",
        "He1 =         0.00 m, zona superiore esclusa dalla verifica",
        "He2 =         0.00 m, zona inferiore esclusa dalla verifica",
        " ", "Grandezze geometriche alla temperatura ambiente", " ",
        "Ac  =         0.09 " + m2 + ", area sezione",
        "bw  =         0.30 m, larghezza minima dell'anima",
        "d-  =         0.25 m, altezza utile per momenti negativi",
        "d+  =         0.25 m, altezza utile per momenti positivi",
        "z-  =         0.20 m, braccio coppia interna per momenti negativi",
        "z+  =         0.20 m, braccio coppia interna per momenti positivi",
        "Ast =         0.00 " + m2 + "/m, area staffe",
        " ", "Grandezze geometriche equivalenti alla temperatura di calcolo", " ",
        "Ac  =         0.07 " + m2 + ", area sezione",
        "bw  =         0.26 m, larghezza minima dell'anima",
        "d-  =         0.00 m, altezza utile per momenti negativi",
        "d+  =         0.00 m, altezza utile per momenti positivi",
        "z-  =         0.00 m, braccio coppia interna per momenti negativi",
        "z+  =         0.00 m, braccio coppia interna per momenti positivi",
        "Ast =         0.00 " + m2 + "/m, area minima staffe",
        " ", "Fibra calcestruzzo",
        "y   =         0.15 m",
        "bw  =         0.26 m",
        QString::fromLatin1("Staffe: 2\xB0 braccio"),
        "y   =         0.10 m",
        QString::fromLatin1("Te  =       400.00 \xB0""C"),
        "ae  =         0.00 " + m2,
        " ",
        "          Azioni di progetto -----------    Resistenze di progetto ---------",
        "             NEd         MEd         VEd        VRdc        VRds     VRd/VEd         Scp Ctg(teta)   Alfac",
        "             (N)       (N" + QString::fromLatin1("\xB7") + "m)         (N)         (N)         (N)                  (" + pa + ")                  ",
        "",
        // Scp shows the compression of the stored SigmaCp as a positive stress.
        "   1  -100000.00    20000.00    50000.00   120000.00    90000.00       1.800  2500000.00     2.500    1.10",
    });
}

// Runs the two kinds without stirrups, each with and without tendons, and checks only the tail of
// the ambient block, which is where the four reports differ.
TEST_F(PxrAppTest, TheShearQuantitiesWithoutStirrupsEndWithTheLongitudinalOrPrestressingSteel) {
    Start();
    struct Case {
        int32_t kind;
        int32_t tendons;
        QStringList ambientEnd; // the lines after the six section quantities
    };
    const QString m2 = QString::fromLatin1("m\xB2");
    // Kind 2 lists the ordinary steel and, with tendons, the prestressing steel and its force;
    // kind 3 lists only the force, and only with tendons. Each list ends with the blank line that
    // closes the block, so an extra line before it fails the comparison.
    const Case cases[] = {
        {2, 0, {"Als =         0.00 " + m2 + ", armatura ordinaria longitudinale superiore",
                "Ali =         0.00 " + m2 + ", armatura ordinaria longitudinale inferiore", " "}},
        {2, 1, {"Als =         0.00 " + m2 + ", armatura ordinaria longitudinale superiore",
                "Ali =         0.00 " + m2 + ", armatura ordinaria longitudinale inferiore",
                "Aps =         0.00 " + m2 + ", armatura di precompressione superiore",
                "Api =         0.00 " + m2 + ", armatura di precompressione inferiore",
                "Npd =    200000.00 N, risultante della forza di precompressione", " "}},
        {3, 0, {" "}},
        {3, 1, {"Npd =    200000.00 N, risultante della forza di precompressione", " "}},
    };
    for (const Case& c : cases) {
        ShearFixture(c.kind, c.tendons);
        const QStringList lines = ResultReport(root.path(), 3, 1);
        const qsizetype ambient = lines.indexOf("Grandezze geometriche alla temperatura ambiente");
        ASSERT_GE(ambient, 0);
        // From the heading, one blank line and six section quantities are passed over: 1 + 1 + 6 =
        // 8 lines, which puts the tail at ambient + 8.
        EXPECT_EQ(lines.mid(ambient + 8, c.ambientEnd.size()), c.ambientEnd) << c.kind << " " << c.tendons;
        // The fixture still stores a stirrup leg for these kinds, so it is the kind, not an
        // absence of data, that leaves the stirrup block out.
        EXPECT_FALSE(lines.contains("Disposizione delle staffe"));
        // Without stirrups the action table has seven columns and gives VRd.
        EXPECT_EQ(lines.last(), "   1  -100000.00    20000.00    50000.00    80000.00       1.800  2500000.00");
    }
}

TEST_F(PxrAppTest, AShearReportNeedsACurrentVerificationAndItsSelectionOrAll) {
    Start();
    ShearFixture(1, 0);
    struct Case {
        int32_t bits;
        int32_t flag;
        int32_t all;
        bool written;
    };
    // With bit 8 set, either all or the flag is enough, and neither gives nothing. The value 7
    // sets the three lower bits without bit 8, and then even flag and all together write no line.
    const Case cases[] = {{8, 0, 1, true}, {8, 1, 0, true}, {8, 0, 0, false}, {7, 1, 1, false}};
    for (const Case& c : cases) {
        DOC().analysisBits = c.bits;
        // Entry 8 of the selection belongs to the shear section. Each case writes it anew, so the
        // flag of one case does not reach the next.
        GV().printSelection[8] = c.flag;
        EXPECT_EQ(!ResultReport(root.path(), 3, c.all).isEmpty(), c.written) << c.bits << c.flag << c.all;
    }
}

// A diamond N-Mx domain around the origin, one action and the reference axial action.
void DomainFixture(int32_t type, int32_t reference) {
    RecordDOC& doc = DOC();
    // Bit 4 marks the static analysis as current; without it the static section writes nothing at
    // all, not even its heading.
    doc.analysisBits = 4;
    // Type 4 is the N-Mx domain and 5 the N-My one; 6 is the N-Mx-My family at given axial forces
    // and 7 the spatial N-Mx-My domain.
    doc.domainType = type;
    // System 1 keeps the moments about the input axes. Systems 2 and 3 move them to the centroid:
    // Mx becomes Mx - N * xBar and My becomes My - N * yBar. The first row below, with N = -2e6
    // and zero moments, then prints Mx = 300000 or My = 200000.
    doc.referenceSystem = reference;
    doc.xBar = 0.15;
    doc.yBar = 0.1;
    // Each row holds the axial force, the two moments, the axial strain and the two curvatures.
    // The My values are half the Mx values, so the same four rows serve the N-My domain and show
    // which moment was read.
    const PuntoDominio rows[4] = {{-2e6, 0, 0, -0.002, 0, 0}, {0, 1e5, 5e4, 0, 0.01, 0.02},
                                  {5e5, 0, 0, 0.01, 0, 0}, {0, -1e5, -5e4, 0, -0.01, -0.02}};
    PutBoxPacket(rows, sizeof rows, 4, 6003, 0);
    // An action record is 152 bytes: three doubles for N, Mx and My, then the description from
    // byte 24. The vector starts zeroed, so whatever is not copied in stays zero.
    std::vector<uint8_t> action(152);
    const double v[3] = {-1e5, 3e4, 7e3};
    std::memcpy(action.data(), v, sizeof v);
    // 14 letters and the terminating null make 15 UTF-16 units, or 30 bytes.
    std::memcpy(action.data() + 24, u"Combinazione 1", 30);
    PutBoxPacket(action.data(), 152, 1, 4011, 0);
    // -1e6 lies halfway between the compression vertex at -2e6 and the rows at N = 0, so the
    // moments there are half of the full ones: 50000 for Mx and 25000 for My.
    const double reference4010 = -1e6;
    PutBoxPacket(&reference4010, 8, 0, 4010, 0);
}

// Checks the whole static section for an N-Mx domain, from the actions through the reference
// moments to the domain rows. The moments of the domain and of the reference force are moved to
// the centroid, while the action keeps the Mx it was given.
TEST_F(PxrAppTest, TheNMxReportShowsTheActionsTheReferenceMomentsAndTheDomainAboutTheCentroid) {
    Start();
    DomainFixture(4, 2);
    const QString nm = QString::fromLatin1("N\xB7m");
    ExpectLines(ResultReport(root.path(), 2, 1), {
        " ", " ", "ANALISI STATICA", " ", "SOLLECITAZIONI DI VERIFICA",
        "Sollecitazioni riferite agli assi xy baricentrici geometrici",
        "xBar =      0.15 m, ascissa baricentro sezione",
        "yBar =      0.10 m, ordinata baricentro sezione",
        " ",
        // Halfway down the diamond the moments are ±50000 about the input axes, +150000 about the centroid.
        "Nz  =  -1000000.00 N",
        "Mx+ =    200000.00 " + nm,
        "Mx- =    100000.00 " + nm,
        " ",
        "          Azione     Momento     Momento      coeff.  Descrizione                                                     ",
        "         assiale   flettente   flettente       vett.                                                                  ",
        "          Nz (N)    Mx (" + nm + ")    My (" + nm + ")                                                                              ",
        "",
        // The N-Mx actions print with the My they are verified with, 0, and a line says so.
        "   1  -100000.00    30000.00        0.00        2.28  Combinazione 1                                                  ",
        " ",
        "My = 0 nella verifica sul dominio N-Mx: il momento My dato nelle azioni non vi entra",
        " ",
        "Coefficiente vettoriale minimo:     2.28",
        "Azione numero:    1",
        " ", " ", "DOMINIO N-Mx STATO LIMITE ULTIMO", " ", "Dominio resistente", " ",
        "Sollecitazioni riferite agli assi xy baricentrici geometrici",
        "Deformazioni riferite agli assi xy",
        "Deformazioni (ez,cx) incremento rispetto alle iniziali",
        "xBar =      0.15 m, ascissa baricentro sezione",
        "yBar =      0.10 m, ordinata baricentro sezione",
        " ",
        "            Azione       Momento  Deformazione     Curvatura",
        "           assiale     flettente       assiale  nel piano xz",
        "            Nz (N)      Mx (" + nm + ")      ez (m/m)      cx (1/m)",
        "",
        "   1   -2000000.00     300000.00   -2.0000e-03    0.0000e+00",
        "   2          0.00     100000.00    0.0000e+00    1.0000e-02",
        "   3     500000.00     -75000.00    1.0000e-02    0.0000e+00",
        "   4          0.00    -100000.00    0.0000e+00   -1.0000e-02",
    });
    // The reference force lies inside the domain, so the report must not raise a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PxrAppTest, TheDomainMomentsFollowTheReferenceSystemAndTheReferenceActionItsPacket) {
    Start();
    struct Case {
        int32_t type;
        int32_t reference;
        std::vector<double> reference4010;
        QStringList moments; // the Nz line and the two moment lines
        QString firstRow;
    };
    const QString nm = QString::fromLatin1("N\xB7m");
    // First case: no shift, so the moments are ±50000. Second: N = 0 gives ±100000, and a zero
    // force adds no shift although the system is the centroidal one; the domain rows still move.
    // Third: ±25000 about the input axes plus 1e6 * 0.1 = 100000 gives 125000 and 75000.
    const Case cases[] = {
        {4, 1, {-1e6}, {"Nz  =  -1000000.00 N", "Mx+ =     50000.00 " + nm, "Mx- =    -50000.00 " + nm},
         "   1   -2000000.00          0.00   -2.0000e-03    0.0000e+00"},
        // A packet that is not one double counts as N = 0.
        {4, 2, {-1e6, 3.0}, {"Nz  =         0.00 N", "Mx+ =    100000.00 " + nm, "Mx- =   -100000.00 " + nm},
         "   1   -2000000.00     300000.00   -2.0000e-03    0.0000e+00"},
        {5, 3, {-1e6}, {"Nz  =  -1000000.00 N", "My+ =    125000.00 " + nm, "My- =     75000.00 " + nm},
         "   1   -2000000.00     200000.00   -2.0000e-03    0.0000e+00"},
    };
    for (const Case& c : cases) {
        DomainFixture(c.type, c.reference);
        // Replaces the reference packet that DomainFixture has just stored, so it must come after
        // that call. The second case stores 16 bytes instead of 8.
        PutBoxPacket(c.reference4010.data(), static_cast<int32_t>(c.reference4010.size() * 8), 0, 4010, 0);
        const QStringList lines = ResultReport(root.path(), 2, 1);
        const qsizetype nz = lines.indexOf(c.moments[0]);
        ASSERT_GE(nz, 0) << c.type << " " << c.reference;
        EXPECT_EQ(lines.mid(nz, 3), c.moments);
        // The domain table closes the section and has four rows, so the fourth line from the end
        // is its first row.
        EXPECT_EQ(lines.at(lines.size() - 4), c.firstRow);
        // The centroid coordinates are listed only when the moments refer to the centroid, that is
        // for every system here but 1.
        EXPECT_EQ(lines.contains("xBar =      0.15 m, ascissa baricentro sezione"), c.reference != 1);
    }
}

TEST_F(PxrAppTest, AReferenceActionBeyondTheDomainWarnsAndPrintsZeroMoments) {
    Start();
    DomainFixture(4, 1);
    // The domain ends at -2e6 in compression, so no point of it has this axial force. System 1
    // keeps the centroid shift out of the printed moment.
    const double beyond = -3e6;
    PutBoxPacket(&beyond, 8, 0, 4010, 0);
    const QStringList lines = ResultReport(root.path(), 2, 1);
    const qsizetype nz = lines.indexOf("Nz  =  -3000000.00 N");
    ASSERT_GE(nz, 0);
    EXPECT_EQ(lines.at(nz + 1), QString::fromLatin1("Mx+ =         0.00 N\xB7m"));
    // Comparing with a list of one entry checks the text and also that the warning comes once, not
    // once for each moment.
    EXPECT_EQ(boxes, std::vector<std::string>{"Azione assiale di riferimento oltre i limiti di resistenza"});
}

TEST_F(PxrAppTest, TheStaticSelectionAndTheHiddenDomainsChooseWhatFollowsTheHeading) {
    Start();
    DomainFixture(4, 1);
    struct Case {
        int32_t all;
        int32_t domainFlag;
        int32_t actionsFlag;
        int32_t hideNM;
        bool actions;
        bool domain;
    };
    // The second case selects the domain but hides it, which leaves the heading alone. The first
    // and last show that the domain appears when it is not hidden, through all or through its
    // flag, and the third prints the actions alone.
    const Case cases[] = {{1, 0, 0, 0, true, true}, {0, 1, 0, 1, false, false}, {0, 0, 1, 0, true, false},
                          {0, 1, 0, 0, false, true}};
    for (const Case& c : cases) {
        // Entry 6 of the selection stands for the domain and entry 7 for the actions; both are
        // read only when all is 0.
        GV().printSelection[6] = c.domainFlag;
        GV().printSelection[7] = c.actionsFlag;
        DOC().resultOptions[kHideDomainsNM] = c.hideNM;
        const QStringList lines = ResultReport(root.path(), 2, c.all);
        // The heading is written in every case, even when neither actions nor domain follow it.
        EXPECT_EQ(lines.mid(0, 3), (QStringList{" ", " ", "ANALISI STATICA"}));
        EXPECT_EQ(lines.contains("SOLLECITAZIONI DI VERIFICA"), c.actions) << c.all << c.domainFlag << c.actionsFlag;
        EXPECT_EQ(lines.contains("DOMINIO N-Mx STATO LIMITE ULTIMO"), c.domain) << c.all << c.domainFlag << c.hideNM;
    }
    // Without a current static analysis not even the heading is written, although all is 1.
    DOC().analysisBits = 0;
    EXPECT_TRUE(ResultReport(root.path(), 2, 1).isEmpty());
}

// Two levels of two rows each, the second row of level 1 without a point.
void LevelFixture(int32_t type) {
    RecordDOC& doc = DOC();
    doc.analysisBits = 4;
    doc.domainType = type;
    // System 2 moves each moment by the force of its row, so the two levels get different shifts
    // from the same centroid.
    doc.referenceSystem = 2;
    doc.xBar = 0.1;
    doc.yBar = 0.2;
    // The marker for a missing point stands in the place of the axial force; the zeros after it
    // are not printed, and the row shows dashes under its number.
    const PuntoDominio rows[4] = {{-1e5, 2e4, 1e4, -0.002, 0.01, 0.02}, {kDomainPointMissing, 0, 0, 0, 0, 0},
                                  {-2e5, 3e4, -1e4, 0, 0, 0}, {-2e5, -3e4, 1e4, 0, 0, 0}};
    // The size covers all four rows while the count passed is 2, so the rows of the two levels lie
    // one after the other in a single packet.
    PutBoxPacket(rows, sizeof rows, 2, 6004, 0);
    // A force record is 136 bytes: the axial force, then its name from byte 8. The second record
    // gets no name.
    std::vector<uint8_t> forces(2 * 136);
    const double n1 = -1e5, n2 = -2e5;
    std::memcpy(forces.data(), &n1, 8);
    std::memcpy(forces.data() + 8, u"Primo", 12);
    std::memcpy(forces.data() + 136, &n2, 8);
    PutBoxPacket(forces.data(), 272, 2, 4004, 0);
    // The levels are stored next to the named forces for both types, so in the test below it is
    // the domain type that decides whether the name is printed.
    const double levels[2] = {-1e5, -2e5};
    PutBoxPacket(levels, sizeof levels, 2, 6005, 0);
}

TEST_F(PxrAppTest, TheLevelTablesCarryMomentsWithTheLevelForceAndShowMissingPointsAsDashes) {
    Start();
    const QString nm = QString::fromLatin1("N\xB7m");
    const QStringList table = {
        "           Momento       Momento  Deformazione     Curvatura     Curvatura",
        "         flettente     flettente       assiale  nel piano xz  nel piano yz",
        "          Mx (" + nm + ")      My (" + nm + ")      ez (m/m)      cx (1/m)      cy (1/m)",
        ""};
    // This block and the column titles come again for each level, after the title line and the
    // name, if there is one.
    const QStringList heading = {" ",
                                 "Sollecitazioni riferite agli assi xy baricentrici geometrici",
                                 "Deformazioni riferite agli assi xy",
                                 "Deformazioni (ez,cx,cy) incremento rispetto alle iniziali",
                                 "xBar =      0.10 m, ascissa baricentro sezione",
                                 "yBar =      0.20 m, ordinata baricentro sezione",
                                 " "};
    // Types 6 and 7 read the same rows and must give the same tables; only the name line differs.
    for (int32_t type : {6, 7}) {
        LevelFixture(type);
        QStringList expected = {" ", " ", "ANALISI STATICA", " ",
                                "DOMINIO N-Mx-My STATO LIMITE ULTIMO: N=  -100000.00 N"};
        // Only given axial forces have names; a level without a name has no name line.
        if (type == 6) expected << "Primo";
        // With xBar = 0.1 and yBar = 0.2, the first row at N = -1e5 gives Mx = 20000 + 10000 and
        // My = 10000 + 20000. At N = -2e5 the shifts double: 30000 + 20000 = 50000 and -10000 +
        // 40000 = 30000. Row numbers start again from 1 at each level.
        expected << heading << table
                 << "   1      30000.00      30000.00   -2.0000e-03    1.0000e-02    2.0000e-02"
                 << "   2             -             -             -             -             -"
                 << " " << "DOMINIO N-Mx-My STATO LIMITE ULTIMO: N=  -200000.00 N" << heading << table
                 << "   1      50000.00      30000.00    0.0000e+00    0.0000e+00    0.0000e+00"
                 << "   2     -10000.00      50000.00    0.0000e+00    0.0000e+00    0.0000e+00";
        GV().printSelection[6] = 1; // the domain alone, without the actions
        ExpectLines(ResultReport(root.path(), 2, 0), expected);
    }
}

// A moment too wide for its column in the unit's format prints in exponent form, and a curvature
// component that is the rounding residue of the neutral axis's rotation prints as 0.
TEST_F(PxrAppTest, AValueTooWideForItsColumnAndACurvatureResiduePrintAsNumbers) {
    Start();
    LevelFixture(6);
    PuntoDominio rows[4];
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* packet = GetBoxPacket(size, count, 6004, b);
    // Ends the test if the packet has another size, before the copy below reads that many bytes
    // from it.
    ASSERT_EQ(size, static_cast<int32_t>(sizeof rows));
    std::memcpy(rows, packet, sizeof rows);
    // Written with all its digits this number would need about 300 characters. The shift to the
    // centroid, 10000, is far too small to change it.
    rows[0].Mx = 1e300;
    // The exponent format of this column could show such a value as 2.7624e-19, so the 0.0000e+00
    // expected below has to come from the writer treating it as zero, not from rounding to four
    // decimals.
    rows[0].Ky = 2.7624e-19;
    // Puts the changed copy back under the same number and with the count read from the store, so
    // only the two values differ from the fixture.
    PutBoxPacket(rows, sizeof rows, count, 6004, 0);
    GV().printSelection[6] = 1;
    const QStringList lines = ResultReport(root.path(), 2, 0);
    EXPECT_TRUE(lines.contains(
        QStringLiteral("   1 1.000000e+300      30000.00   -2.0000e-03    1.0000e-02    0.0000e+00")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// Tables of 13 points from 20 °C by 100 °C, falling from scale by 5 % of it at every point.
void FillStrength(TemperatureTable& table, double scale) {
    TemperatureTable t{};
    // The last point lies at 293.15 + 1200 = 1493.15 K, or 1220 °C, with 0.4 of scale. Between
    // points the value is interpolated: 200 °C falls between 120 °C (0.95) and 220 °C (0.90) and
    // gives 0.91.
    for (int32_t k = 0; k < 13; ++k) {
        t.temperature[k] = 293.15 + 100.0 * k;
        t.value[k] = scale * (1.0 - 0.05 * k);
    }
    // Copies the complete zero-initialized table, so nothing that was in the target before
    // remains.
    std::memcpy(&table, &t, sizeof t);
}

// Makes a three-node element from its section number, centroid and temperature in kelvins. The
// node numbers stay zero, as the report is checked only for the centroid and the temperature.
ElementoMesh Element(int32_t section, double x, double y, double t) {
    ElementoMesh e{};
    e.sezione = section;
    e.numNodi = 3;
    e.xg = x;
    e.yg = y;
    e.temp = t;
    return e;
}

// Geometric sections 1 and 3, a mesh of two elements (the second one of section 3 beyond the last
// temperature of its table), one bar group of two bars on the element centroids and no tendons.
void ThermalFixture() {
    RecordDOC& doc = DOC();
    // Bit 2 marks the thermal analysis as current.
    doc.analysisBits = 2;
    doc.fireCurve = 1;
    // The time is in seconds and prints as 90 minutes; the temperatures below are in kelvins, so
    // 1279.45 prints as 1006.30 °C.
    doc.exposureTime = 5400.0;
    doc.nominalFireTemperature = 1279.45;
    doc.fireTemperature = 1279.45;
    doc.meshSize[0] = doc.meshSize[1] = 0.01;
    // Using the section number as the scale makes each table recognizable: past its end section 3
    // gives 3 * 0.4 = 1.200, where section 1 would give 0.400.
    for (int32_t section : {1, 3}) {
        auto record = std::make_unique<SezGeoRecord>();
        record->materialKind = 1;
        // The ratio of a mesh element comes from table 4 of its geometric section, that of a bar
        // from table 1 of its group, which is filled further down.
        FillStrength(record->tables[4], section);
        PutBoxPacket(record.get(), sizeof *record, 0, 1000 + section, 1);
    }
    // 473.15 K is 200 °C, inside the table; 1773.15 K is 1500 °C, past its last point at 1220 °C.
    const ElementoMesh mesh[2] = {Element(1, 0.05, 0.05, 473.15), Element(3, 0.25, 0.05, 1773.15)};
    PutBoxPacket(mesh, sizeof mesh, 2, 6101, 0);
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 2;
    // Each bar is given as x, y and area, with no temperature. The report must find it from the
    // mesh, and as each bar lies on an element centroid it gets exactly that element's 200 or 1500
    // °C.
    const double made[2][3] = {{0.05, 0.05, 2e-4}, {0.25, 0.05, 2e-4}};
    std::memcpy(reinterpret_cast<uint8_t*>(&bars->element) + offsetof(SezArmElement, bars), made, sizeof made);
    FillStrength(bars->tables[1], 1.0);
    PutBoxPacket(bars.get(), sizeof *bars, 0, 2001, 1);
}

// Checks the whole thermal section: exposure data, the table of the mesh elements, then the table
// of the bar group. Bars and elements share temperatures but not ratios, since each takes its own
// strength table.
TEST_F(PxrAppTest, TheThermalReportRatesEveryElementAndBarAtItsTemperature) {
    Start();
    ThermalFixture();
    const QString c = QString::fromLatin1("\xB0""C");
    const QStringList exposure = {
        "Curva nominale standard (ISO-834): T(t)= Ti+345*Log10(8*t+1)",
        "Tempo di esposizione     t  =         90 minuti",
        "Temperatura nominale     T  =    1006.30 " + c,
        "Temperatura fronte caldo T  =    1006.30 " + c,
        "Dimensione elementi:   dx =       0.01 m",
        "                       dy =       0.01 m"};
    QStringList expected = {" ", " ", "ANALISI TERMICA", " "};
    expected << exposure
             << QStringList{" ", "Temperature nei materiali della sezione", "(N.M.=Numero materiale)", " ",
                            "       N.M.        x(m)        y(m)      T (" + c + ")     f(T)/fk", "",
                            "    1     1        0.05        0.05      200.00       0.910",
                            // Beyond the last temperature of its table the element keeps the last ratio.
                            "    2     3        0.25        0.05     1500.00       1.200",
                            " ", "Temperature nelle armature gruppo 1", " ",
                            "            x(m)        y(m)      T (" + c + ")     f(T)/fk", "",
                            "   1        0.05        0.05      200.00       0.910",
                            "   2        0.25        0.05     1500.00       0.400"};
    ExpectLines(ResultReport(root.path(), 1, 1), expected);
}

TEST_F(PxrAppTest, TheThermalSelectionChoosesTheTemperatureTables) {
    Start();
    ThermalFixture();
    struct Case {
        int32_t bits;
        int32_t all;
        int32_t mesh, bars, tendons;
        bool heading, meshTable, barTable;
    };
    // The heading and exposure lines depend on at least one of the three flags, or all, and each
    // table on its own flag. The last case sets bits 1 and 4 but not 2, so nothing is written in
    // spite of all and every flag.
    const Case cases[] = {
        {7, 0, 0, 0, 1, true, false, false}, // the tendon table alone, and no tendons: heading and exposure only
        {7, 0, 0, 1, 0, true, false, true},
        {7, 0, 0, 0, 0, false, false, false},
        {5, 1, 1, 1, 1, false, false, false}, // no current thermal analysis
    };
    for (const Case& k : cases) {
        DOC().analysisBits = k.bits;
        // Entries 3, 4 and 5 of the selection stand for the mesh, bar and tendon tables.
        GV().printSelection[3] = k.mesh;
        GV().printSelection[4] = k.bars;
        GV().printSelection[5] = k.tendons;
        const QStringList lines = ResultReport(root.path(), 1, k.all);
        EXPECT_EQ(lines.contains("ANALISI TERMICA"), k.heading) << k.bits << k.mesh << k.bars << k.tendons;
        EXPECT_EQ(lines.contains("Temperature nei materiali della sezione"), k.meshTable);
        EXPECT_EQ(lines.contains("Temperature nelle armature gruppo 1"), k.barTable);
        // The fixture stores no tendons, so their table must not appear, even in the case that
        // selects it.
        EXPECT_FALSE(lines.contains("Temperature nei cavi di precompressione"));
        if (k.heading && !k.barTable) {
            // Two blank lines, the title, one blank line and the six exposure lines make 10, so
            // nothing follows the exposure data.
            EXPECT_EQ(lines.size(), 10);
        }
        if (!k.heading) {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST_F(PxrAppTest, EveryJudgedActionGetsItsVectorCoefficientAndTheLeastIsNamed) {
    Start();
    struct Case {
        int32_t type;
        std::vector<std::array<double, 3>> actions;
        QStringList rows; // the action rows, then what follows them
        bool surface = false; // the spatial domain |Mx| + |My| + |N| <= 1e5 is stored
    };
    // The order matters: packets stay in the store from one case to the next, so the case that
    // expects a dash for the spatial domain must run before the one that stores its surface.
    const Case cases[] = {
        // At the origin an action keeps the cap; on a vertex of the domain (about the centroid) it gets 1.
        {4, {{0, 0, 0}, {5e5, -75000, 0}, {-2e6, 4e5, 0}},
         {"   1        0.00        0.00        0.00       99.99  ", "   2   500000.00   -75000.00        0.00        1.00  ",
          "   3 -2000000.00   400000.00        0.00        0.80  ", " ", "Coefficiente vettoriale minimo:     0.80",
          "Azione numero:    3"}},
        // The family at given axial forces has no coefficient column and no least coefficient.
        {6, {{-1e5, 3e4, 7e3}}, {"   1  -100000.00    30000.00     7000.00  "}},
        // Without its surface the spatial domain judges nothing: a dash, and no least coefficient.
        {7, {{-1e5, 3e4, 7e3}}, {"   1  -100000.00    30000.00     7000.00           -  "}},
        // Against its surface: 1 + (1e5 - 37000) / √3 over the length of (30000, 7000).
        {7,
         {{0, 3e4, 7e3}},
         {"   1        0.00    30000.00     7000.00        2.18  ", " ", "Coefficiente vettoriale minimo:     2.18",
          "Azione numero:    1"},
         true},
    };
    for (const Case& c : cases) {
        DomainFixture(c.type, 2);
        if (c.surface) {
            // The coefficient worked out by hand: the planes of the octahedron lie (1e5 - 37000) /
            // √3 = 36373 from the action, the moments have length 30806, and 1 + 36373 / 30806 =
            // 2.18. With N = 0 the centroid shift vanishes and leaves these numbers as they are.
            const std::vector<uint8_t> block = pxrtest::SurfaceBlock(pxrtest::Octahedron(1e5));
            PutBoxPacket(block.data(), static_cast<int32_t>(block.size()), 3, 6201, 0);
            // The three pairs after the leading 1 are the extents of the octahedron along its
            // axes.
            const double scale[7] = {1, -1e5, 1e5, -1e5, 1e5, -1e5, 1e5};
            PutBoxPacket(scale, sizeof scale, 0, 6202, 0);
        }
        // One 152-byte record for each action, with only the three doubles filled in; the
        // descriptions stay empty.
        std::vector<uint8_t> actions(152 * c.actions.size());
        for (size_t i = 0; i < c.actions.size(); ++i)
            std::memcpy(actions.data() + 152 * i, c.actions[i].data(), 24);
        PutBoxPacket(actions.data(), static_cast<int32_t>(actions.size()), static_cast<int32_t>(c.actions.size()),
                     4011, 0);
        // Selects the actions only, so the section ends with the action table and what follows it,
        // and the line count can be checked below.
        GV().printSelection[7] = 1;
        const QStringList lines = ResultReport(root.path(), 2, 0);
        // indexOf with a regular expression matches whole lines, hence the ".*" after the row
        // number.
        const qsizetype first = lines.indexOf(QRegularExpression("   1 .*"));
        ASSERT_GE(first, 0) << c.type;
        QStringList rows = lines.mid(first, c.rows.size());
        // Action rows are cut to the expected length, which drops the padding of the empty
        // description column. The blank line and the lines of the least coefficient do not start
        // with three spaces and are compared whole.
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].startsWith("   ")) rows[i] = rows[i].left(c.rows[i].size());
        EXPECT_EQ(rows.join('\n').toStdString(), c.rows.join('\n').toStdString()) << c.type;
        // Checks that nothing comes after the expected rows, above all no least coefficient where
        // none was judged.
        EXPECT_EQ(lines.size(), first + c.rows.size()) << c.type;
    }
}

// An action given as (-800 kN, 30 kN·m, 30 kN·m) on each kind of domain: the table prints the
// values each verification uses, and a one-axis domain says below the table that it takes the
// other moment as zero, whenever an action gives one.
TEST_F(PxrAppTest, AOneAxisVerificationSaysItTakesTheOtherMomentAsZero) {
    Start();
    struct Case {
        int32_t type;
        std::array<double, 3> action;
        QString row;  // the start of the action's row
        QString said; // the line below the table, empty when there is none
    };
    const QString my = "My = 0 nella verifica sul dominio N-Mx: il momento My dato nelle azioni non vi entra";
    const QString mx = "Mx = 0 nella verifica sul dominio N-My: il momento Mx dato nelle azioni non vi entra";
    // The first two cases give both moments, so one is dropped and announced. The next two give
    // zero for the moment that is not used, so there is nothing to announce. Types 6 and 7 use
    // both moments and print them as given.
    const Case cases[] = {
        {4, {-8e5, 3e4, 3e4}, "   1  -800000.00    30000.00        0.00", my},
        {5, {-8e5, 3e4, 3e4}, "   1  -800000.00        0.00    30000.00", mx},
        {4, {-8e5, 3e4, 0}, "   1  -800000.00    30000.00        0.00", ""},
        {5, {-8e5, 0, -3e4}, "   1  -800000.00        0.00   -30000.00", ""},
        {6, {-8e5, 3e4, 3e4}, "   1  -800000.00    30000.00    30000.00", ""},
        {7, {-8e5, 3e4, 3e4}, "   1  -800000.00    30000.00    30000.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", action " << c.action[0] << " "
                                        << c.action[1] << " " << c.action[2]);
        DomainFixture(c.type, 1);
        std::vector<uint8_t> action(152);
        std::memcpy(action.data(), c.action.data(), 24);
        // Replaces the action stored by DomainFixture, so it must come after that call.
        PutBoxPacket(action.data(), 152, 1, 4011, 0);
        const QStringList lines = ResultReport(root.path(), 2, 1);
        const qsizetype row = lines.indexOf(QRegularExpression("   1 .*"));
        ASSERT_GE(row, 0);
        EXPECT_TRUE(lines[row].startsWith(c.row)) << lines[row].toStdString();
        // The search text is common to both sentences, so naming the wrong moment, or saying both,
        // is caught as well.
        const QStringList said = lines.filter("nella verifica sul dominio");
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        } else {
            // With a single action its row is the last of the table, so the blank line and the
            // sentence come directly after it.
            EXPECT_EQ(lines.mid(row + 1, 2), (QStringList{" ", c.said}));
            EXPECT_EQ(said.size(), 1);
        }
    }
}

TEST_F(PxrAppTest, TheResultViewsWriteTheHeadingAndTheirOwnResults) {
    Start();
    // Three letters and the terminating null are four UTF-16 units, or 8 bytes.
    std::memcpy(GV().banner, u"PXR", 8);
    ShearFixture(1, 0);
    // Set after ShearFixture, which leaves only bit 8; each view needs the bit of its own analysis
    // to write its section.
    DOC().analysisBits = 2 | 4 | 8;
    DOC().domainType = 4;
    struct Case {
        int32_t command;
        int32_t title;
        QString first; // the first line after the heading
    };
    // Commands 4, 5 and 6 lead to the thermal, static and shear sections, each with its own title
    // number.
    const Case cases[] = {{4, 11052, "ANALISI TERMICA"}, {5, 11053, "ANALISI STATICA"}, {6, 11054, "VERIFICA A TAGLIO"}};
    for (const Case& c : cases) {
        const QByteArray path = (root.path() + "/view.txt").toUtf8();
        EngineFile file = 0;
        OpenFile(file, path.constData(), kCreateAlways, kAccessReadWrite);
        CommandResult result{};
        // Here the file is handed over in the command result, not through GV().outputFile as in
        // ResultReport.
        result.outputFile = file;
        MenuNode node{c.command, 0, 0, 0, 0};
        // Goes through the command dispatch, so the test covers the path from a menu node to the
        // section as well as the writer.
        Esegui(node, result);
        CloseFile(file, path.constData(), 0);
        QFile text(QString::fromUtf8(path));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(text.readAll()).split(QStringLiteral("\r\n"));
        // The heading is an empty line, the banner, one underscore for each of its letters and
        // another empty line. The two lines with a single blank already belong to the section,
        // whose title is thus the seventh line.
        EXPECT_EQ(lines.mid(0, 7), (QStringList{"", "PXR", "___", "", " ", " ", c.first})) << c.command;
        EXPECT_EQ(result.textTitle, c.title);
    }
}

} // namespace

} // namespace results_report_test
