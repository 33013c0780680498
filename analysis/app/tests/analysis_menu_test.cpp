#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/app/document.h"
#include "analysis/app/progress_dialog.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/app/tests/fixture_project.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/services/progress_callback.h"
#include "app_fixture.h"
#include "testsupport/dialog_fit.h"

namespace analysis_menu_test {

namespace {

using pxrtest::AnalysisItem;
using pxrtest::PxrAppTest;

void MaskConfirmed(int32_t& ok) {
    ok = 1;
}
void GroupClean(const int32_t&, int32_t& errors) {
    errors = 0;
}

// What the user saw of the progress window while a calculation ran.
struct Seen {
    QStringList titles;
    bool cancelButton = false;
    int32_t steps = 0;
};
Seen g_seen;

void WatchProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel) {
    DOCProgress(text, position, code, cancel);
    CDOCProgressDlg* window = pxr::shell::ProgressWindow();
    if ((code == 0 || code == 1) && window && window->isVisible()) {
        g_seen.titles << window->windowTitle();
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->property("text").toString() == QStringLiteral("Annulla"))
                g_seen.cancelButton = true;
    }
    if (code == 2) ++g_seen.steps;
}

// A cavity stored as the base section, so that the bars have the only material page, and a bar
// group of one bar in it (not stored yet).
std::unique_ptr<SezArmRecord> OneBarInACavity() {
    calctest::PutSection(1, kSectionAir, calctest::Rectangle(0, 0, 0.3, 0.3));
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 1;
    const double bar[3] = {0.1, 0.1, 0.0002};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    return bars;
}

TEST_F(PxrAppTest, TheUserMeshesAndHeatsTheSectionFromTheAnalysisMenu) {
    Start();
    const AnalysisInputRoutines previous =
        SetAnalysisInputRoutines({&MaskConfirmed, &MaskConfirmed, &GroupClean});
    const pxr::shell::ProgressHook shown = pxr::shell::SetProgressHook(&WatchProgress);
    g_seen = {};
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.02, 0.02));
    calctest::PutBoundary({101, 101, 101, 101});
    calctest::SetFrame(-0.005, -0.005, 0.005, 6, 6);
    InitPTFro();
    DOC().fireCurve = 1;
    DOC().exposureTime = 120.0;

    QAction* thermal = AnalysisItem(frame, "Analisi termica");
    ASSERT_NE(thermal, nullptr);
    EXPECT_FALSE(thermal->isEnabled()) << "no mesh yet";
    QAction* mesh = AnalysisItem(frame, "Definizione Mesh");
    ASSERT_NE(mesh, nullptr);
    mesh->trigger();
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh);

    thermal = AnalysisItem(frame, "Analisi termica");
    ASSERT_TRUE(thermal->isEnabled());
    thermal->trigger();
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);

    EXPECT_EQ(g_seen.titles, (QStringList{"Mesh", "Analisi termica"}));
    EXPECT_TRUE(g_seen.cancelButton);
    EXPECT_GT(g_seen.steps, 99);
    EXPECT_EQ(pxr::shell::ProgressWindow(), nullptr) << "the window closes at the end";
    EXPECT_TRUE(boxes.empty());
    pxr::shell::SetProgressHook(shown);
    SetAnalysisInputRoutines(previous);
}

// A bar typed with no area would carry nothing: the mesh command's data check warns about it in
// its list window, and the mesh is still made.
TEST_F(PxrAppTest, TheMeshCommandWarnsAboutABarOfZeroArea) {
    Start();
    const AnalysisInputRoutines previous =
        SetAnalysisInputRoutines({&MaskConfirmed, &MaskConfirmed, &ControlloDati});
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 1;
    const double bar[3] = {0.1, 0.1, 0};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);

    QString title, text;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        title = dialog->windowTitle();
        text = dialog->Editor()->toPlainText();
        dialog->EndDialog(IDOK);
    });
    poll.start();
    QAction* mesh = AnalysisItem(frame, "Definizione Mesh");
    ASSERT_NE(mesh, nullptr);
    mesh->trigger();
    poll.stop();
    SetAnalysisInputRoutines(previous);

    EXPECT_EQ(title, QStringLiteral("CONTROLLO DATI"));
    EXPECT_TRUE(text.contains(QStringLiteral("ARMATURE GRUPPO 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Riga 1: area armatura nulla"))) << text.toStdString();
    EXPECT_EQ(DOC().analysisBits, kAnalysisMesh) << text.toStdString();
}

// The dimensions of a rolled I as its mask takes them (m): flange width, web thickness, height,
// flange thickness, fillet radius.
struct RolledI {
    const char* name;
    double b, tw, h, tf, r;
    double Area() const { return 2 * b * tf + (h - 2 * tf) * tw + (4 - std::numbers::pi) * r * r; }
};

constexpr RolledI kHeb200{"HEB 200", 0.2, 0.009, 0.2, 0.015, 0.018};

// The mesh command from the menu at element size (m), its size mask confirmed, over the sections
// as stored; the listing the data check showed, empty when it showed none.
QString MeshFromTheMenu(QMainWindow* frame, double size) {
    const AnalysisInputRoutines previous =
        SetAnalysisInputRoutines({&MaskConfirmed, &MaskConfirmed, &ControlloDati});
    DOC().meshSize[0] = DOC().meshSize[1] = size;
    QString listing;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* errors = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
        if (!errors || !errors->isVisible()) return;
        listing = errors->Editor()->toPlainText();
        errors->EndDialog(IDOK);
    });
    user.start();
    QAction* mesh = AnalysisItem(frame, "Definizione Mesh");
    if (mesh) mesh->trigger();
    user.stop();
    SetAnalysisInputRoutines(previous);
    return mesh ? listing : QStringLiteral("no mesh command");
}

// The base section drawn as the program's standard shape of type from its dimensions (m, the
// first two the insertion point), stored as its mask stores it, with hot faces all round.
void PutStandardShape(int32_t type, const std::vector<double>& dimensions) {
    auto section = std::make_unique<SezGeoRecord>();
    section->materialKind = 2;
    pxrtest::SetStandardShape(section->element, type, dimensions);
    PutBoxPacket(section.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1001, 1);
    calctest::PutBoundary(std::vector<int32_t>(static_cast<size_t>(section->element.vertexCount), 101));
}

// The base section drawn as the program's rolled shape centred on (x, y), stored as its mask
// stores it, and meshed from the menu at size (m); the listing the data check showed, empty when
// it showed none.
QString MeshRolledShapeFromTheMenu(QMainWindow* frame, const RolledI& shape, double x, double y,
                                   double size) {
    PutStandardShape(1013, {x, y, shape.b, shape.tw, shape.h, shape.tf, shape.r});
    return MeshFromTheMenu(frame, size);
}

QString MeshRolledShapeFromTheMenu(QMainWindow* frame, double x, double y, double size) {
    return MeshRolledShapeFromTheMenu(frame, kHeb200, x, y, size);
}

double MeshArea() {
    double area = 0;
    for (const ElementoMesh& element : calctest::MeshElements())
        area += element.area;
    return area;
}

// HEB 200: 2 × 200 × 15 + 170 × 9 + (4 − π) 18² mm².
constexpr double kHeb200Area = 78.08e-4;

// At 5 mm, the size a user picks for a 9 mm web and 15 mm flanges: the data check finds nothing
// against the shape's own edges, and the mesh holds the section's area.
TEST_F(PxrAppTest, TheRolledShapeMeshesAtTheSizeOfItsPlates) {
    Start();
    EXPECT_EQ(MeshRolledShapeFromTheMenu(frame, 0, 0, 0.005), QString());
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
    EXPECT_NEAR(MeshArea(), kHeb200Area, 0.08e-4);
}

// The same shape placed elsewhere, where the grid passes a few hundredths of a millimetre from
// where a fillet chord or a plate's edge crosses a grid line, or from one of its corners, meshed
// at the sizes a user picks for it: every placement meshes, without a message, into elements that
// hold its area.
TEST_F(PxrAppTest, TheRolledShapeMeshesWhereverItStands) {
    Start();
    struct Placement {
        double x, y, size;
    };
    for (const Placement& at : {Placement{-0.1575, -0.0724, 0.002}, Placement{-0.2612, -0.2298, 0.003},
                                Placement{-0.0769, -0.1419, 0.004}, Placement{0.04957, -0.00454, 0.005},
                                Placement{0.1071, -0.1745, 0.006}}) {
        SCOPED_TRACE(testing::Message() << "at (" << at.x << ", " << at.y << ") by " << at.size);
        boxes.clear();
        DOC().analysisBits = 0;
        EXPECT_EQ(MeshRolledShapeFromTheMenu(frame, at.x, at.y, at.size), QString());
        EXPECT_EQ(boxes, std::vector<std::string>());
        ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
        EXPECT_NEAR(MeshArea(), kHeb200Area, 0.08e-4);
    }
}

// Rolled I sections of the two series, small and large, meshed from the menu at the sizes a user
// tries, placed at several points: every size up to the thinnest plate meshes, without a message,
// into elements that hold the section's area; a larger one is refused with one message, which
// gives the largest size the shape takes.
TEST_F(PxrAppTest, TheRolledShapeMeshesAtEverySizeUpToItsThinnestPlate) {
    Start();
    const RolledI shapes[] = {kHeb200,
                              {"IPE 300", 0.15, 0.0071, 0.3, 0.0107, 0.015},
                              {"HEB 100", 0.1, 0.006, 0.1, 0.01, 0.012},
                              {"IPE 100", 0.055, 0.0041, 0.1, 0.0057, 0.007},
                              {"HEB 300", 0.3, 0.011, 0.3, 0.019, 0.027},
                              {"IPE 500", 0.2, 0.0102, 0.5, 0.016, 0.021}};
    const double origins[][2] = {
        {0, 0}, {0.0123, -0.0371}, {-0.1575, -0.0724}, {0.04957, -0.00454}, {0.00037, 0.0071}};
    for (const RolledI& shape : shapes) {
        const double thinnest = std::min(shape.tw, shape.tf);
        for (const double size : {0.005, 0.01, 0.015, 0.02, thinnest}) {
            for (const auto& at : origins) {
                SCOPED_TRACE(testing::Message()
                             << shape.name << " at (" << at[0] << ", " << at[1] << ") by " << size);
                boxes.clear();
                DOC().analysisBits = 0;
                const QString listing = MeshRolledShapeFromTheMenu(frame, shape, at[0], at[1], size);
                if (size <= thinnest) {
                    EXPECT_EQ(listing, QString());
                    EXPECT_EQ(boxes, std::vector<std::string>());
                    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
                    // The mesh sees the outline in whole tenths of a millimetre: half of one
                    // along the perimeter at most.
                    EXPECT_NEAR(MeshArea(), shape.Area(), 0.5e-4 * 2 * (shape.h + 2 * shape.b));
                } else {
                    const QString told =
                        QStringLiteral("Sezione 1: elementi di mesh troppo grandi per la sua forma, "
                                       "lato massimo %1 mm")
                            .arg(thinnest * 1000, 0, 'f', 1);
                    EXPECT_EQ(listing.count(told), 1) << listing.toStdString();
                    EXPECT_FALSE(listing.contains(QStringLiteral("troppo vicini"))) << listing.toStdString();
                    EXPECT_FALSE(listing.contains(QStringLiteral("spigolo"))) << listing.toStdString();
                    EXPECT_EQ(DOC().analysisBits, 0);
                }
            }
        }
    }
}

// A section near the closeness bound of the checks, as a user draws it or as the program draws a
// plate: its outline (m) and, for a plate, the dimensions its mask stores.
struct NearTheBound {
    std::string what;
    std::vector<double> polygon;    // drawn by the user; empty for a plate
    std::vector<double> dimensions; // a plate of type 1003 centred on its insertion point
};

// At element size s and a distance t s across its narrowest part, placed at (x, y): a flat
// rectangle 40 s long, a strip 30 s long turned by angle, a 20 s square with a V-notch 8 s deep
// whose mouth is t s wide, and the program's plate t s thick.
std::vector<NearTheBound> SectionsNearTheBound(double s, double t, double x, double y, double angle) {
    const auto placed = [x, y](std::vector<double> polygon) {
        for (size_t i = 0; i < polygon.size(); i += 2) {
            polygon[i] += x;
            polygon[i + 1] += y;
        }
        return polygon;
    };
    const double c = std::cos(angle), n = std::sin(angle), w = t * s;
    return {
        {"rectangle", placed({0, 0, 40 * s, 0, 40 * s, w, 0, w}), {}},
        {"strip",
         placed({0, 0, 30 * s * c, 30 * s * n, 30 * s * c - w * n, 30 * s * n + w * c, -w * n, w * c}),
         {}},
        {"V-notch",
         placed({0, 0, 20 * s, 0, 20 * s, 20 * s, 10 * s + w / 2, 20 * s, 10 * s, 12 * s, 10 * s - w / 2,
                 20 * s, 0, 20 * s}),
         {}},
        {"plate", {}, {x, y, 40 * s, t * s}},
    };
}

double PolygonArea(const std::vector<double>& p) {
    double twice = 0;
    for (size_t k = 0; k < p.size(); k += 2) {
        const size_t m = (k + 2) % p.size();
        twice += p[k] * p[m + 1] - p[m] * p[k + 1];
    }
    return twice / 2;
}

double Perimeter(const std::vector<double>& p) {
    double length = 0;
    for (size_t k = 0; k < p.size(); k += 2) {
        const size_t m = (k + 2) % p.size();
        length += std::hypot(p[m] - p[k], p[m + 1] - p[k + 1]);
    }
    return length;
}

// Sections drawn near the bound of the closeness checks, at the element sizes a user picks and
// placed anywhere on the grid (among them where the grid passes a fraction of a tenth of a
// millimetre from a corner), meshed from the menu: every one the checks take meshes, without a
// message, into elements that hold its area; every other one is refused by the checks alone.
TEST_F(PxrAppTest, EverySectionTheChecksTakeNearTheirBoundMeshes) {
    Start();
    std::mt19937 placements(20261218);
    std::uniform_real_distribution<double> coordinate(-0.2, 0.2);
    struct Placement {
        double x, y;
    };
    int taken = 0, refused = 0;
    for (const double size : {0.001, 0.002, 0.003, 0.005, 0.007, 0.01}) {
        std::vector<Placement> at = {{-0.00204749, -0.155054}};
        for (int k = 0; k < 3; ++k)
            at.push_back({coordinate(placements), coordinate(placements)});
        for (const double t : {1.0, 1.5, 2.6, 2.8, 2.85, 2.9, 3.0, 3.2, 3.5, 4.0, 5.0}) {
            for (size_t p = 0; p < at.size(); ++p) {
                for (const NearTheBound& section :
                     SectionsNearTheBound(size, t, at[p].x, at[p].y, 0.4 + 0.5 * p)) {
                    SCOPED_TRACE(testing::Message() << section.what << " " << t << " elements wide, by "
                                                    << size << " at (" << at[p].x << ", " << at[p].y << ")");
                    std::vector<double> outline = section.polygon;
                    if (section.polygon.empty()) {
                        PutStandardShape(1003, section.dimensions);
                        const double b = section.dimensions[2] / 2, h = section.dimensions[3] / 2;
                        outline = {at[p].x + b, at[p].y + h, at[p].x - b, at[p].y + h,
                                   at[p].x - b, at[p].y - h, at[p].x + b, at[p].y - h};
                    } else {
                        calctest::PutSection(1, 2, section.polygon);
                        calctest::PutBoundary(std::vector<int32_t>(section.polygon.size() / 2, 101));
                    }
                    boxes.clear();
                    DOC().analysisBits = 0;
                    const QString listing = MeshFromTheMenu(frame, size);
                    EXPECT_EQ(boxes, std::vector<std::string>());
                    if (listing.isEmpty()) {
                        ++taken;
                        ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
                        // The mesh sees the outline in whole tenths of a millimetre: half of one
                        // along the perimeter at most.
                        EXPECT_NEAR(MeshArea(), PolygonArea(outline), 0.5e-4 * Perimeter(outline));
                    } else {
                        ++refused;
                        EXPECT_EQ(DOC().analysisBits, 0);
                        const bool closeness =
                            listing.contains(QStringLiteral("lunghezza troppo piccola")) ||
                            listing.contains(QStringLiteral("troppo vicini")) ||
                            listing.contains(QStringLiteral("troppo grandi per la sua forma"));
                        EXPECT_TRUE(closeness) << listing.toStdString();
                    }
                }
            }
        }
    }
    // The sections lie on both sides of the bound.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

// Damaged or narrow sections meshed from the menu: the data check names every point, edge or row
// it refuses, each once, in the lines the user reads.
TEST_F(PxrAppTest, EveryRefusalOfTheDataCheckNamesWhatItRefusesOnce) {
    Start();
    struct Case {
        const char* what;
        std::vector<double> base;  // the base section, of steel, hot faces all round
        std::vector<double> void_; // section 2, air; empty for none
        std::vector<double> bars;  // group 1 (x, y, area); empty for none
        bool boundary;             // one hot face per edge of the base; else no codes at all
        double size;               // element size (m)
        QStringList lines;         // the listing, blank lines left out
    };
    // The V-notch of a 20-element square, 8 elements deep, with a mouth of 5.117 mm at 2 mm elements.
    const std::vector<double> notch = SectionsNearTheBound(0.002, 5.117 / 2, 0, 0, 0)[2].polygon;
    const Case cases[] = {
        {"a V-notch with a 5.117 mm mouth at 2 mm elements",
         notch,
         {},
         {},
         true,
         0.002,
         {"MESH",
          "Poligonale sezione 1, punto 4 - punto 6: Frontiere 1 - 1: punti poligonale(i) troppo vicini",
          "Riscontrati 1 errori nei dati"}},
        {"a void beside the middle of an edge of the base",
         calctest::Rectangle(0, 0, 0.4, 0.3),
         calctest::Rectangle(0.15, 0.03, 0.25, 0.1),
         {},
         true,
         0.02,
         {"MESH",
          "Poligonale sezione 1, spigolo 1 - poligonale sezione 2, punto 1: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini",
          "Poligonale sezione 1, spigolo 1 - poligonale sezione 2, punto 2: Frontiere 1 - 2: punti "
          "poligonale(i) troppo vicini",
          "Riscontrati 2 errori nei dati"}},
        {"bars outside the steel, one of them in the void",
         calctest::Rectangle(0, 0, 0.4, 0.3),
         calctest::Rectangle(0.1, 0.1, 0.2, 0.2),
         {0.05, 0.05, 1e-4, 0.5, 0.05, 1e-4, 0.15, 0.15, 1e-4},
         true,
         0.02,
         {"ARMATURE GRUPPO 1", "Riga 2: armatura esterna alla sezione",
          "Riga 3: armatura esterna alla sezione", "Riscontrati 2 errori nei dati"}},
        {"a boundary without codes",
         calctest::Rectangle(0, 0, 0.4, 0.3),
         {},
         {},
         false,
         0.02,
         {"FRONTIERA",
          "Codici tipi fronte sulla frontiera della sezione non assegnati o incompleti o sovrabbondanti",
          "Riscontrati 1 errori nei dati"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t code : {1001, 1002, 2001})
            BoxPacketDelete(code);
        calctest::PutSection(1, 2, c.base);
        if (!c.void_.empty()) calctest::PutSection(2, kSectionAir, c.void_);
        calctest::PutBoundary(c.boundary ? std::vector<int32_t>(c.base.size() / 2, 101)
                                         : std::vector<int32_t>{});
        if (!c.bars.empty()) {
            auto bars = std::make_unique<SezArmRecord>();
            bars->element.arrangementType = 2001;
            bars->element.barCount = static_cast<int32_t>(c.bars.size() / 3);
            std::memcpy(bars->element.bars, c.bars.data(), c.bars.size() * sizeof(double));
            PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);
        }
        boxes.clear();
        DOC().analysisBits = 0;
        const QString listing = MeshFromTheMenu(frame, c.size);
        QStringList lines;
        for (const QString& line : listing.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) lines << line.trimmed();
        EXPECT_EQ(lines, c.lines) << listing.toStdString();
        EXPECT_EQ(DOC().analysisBits, 0);
    }
}

// "Definizione Mesh" of a meshed and saved project: confirming the element sizes as they are
// makes a mesh the file does not hold either, and leaves the project unchanged, so leaving it asks
// nothing, whether the project was kept open since the save (with its mesh, or with temperatures
// too) or closed and opened again (with no mesh); a new size is a change the user is asked to save.
// "Analisi termica" of a heated and saved project is the same with its exposure time.
struct MeshAgainCase {
    const char* name;
    const char* command; // the analysis the user runs again after the save
    bool changed;        // the user makes the first value a little larger before confirming
    bool heated;         // the temperatures are computed before the save
    bool reopened;       // the project is closed (File > Nuovo) and opened again (File > Apri) after the save
    bool asked;          // "Salvare le modifiche" when the project is left
};

void PrintTo(const MeshAgainCase& entry, std::ostream* out) {
    *out << entry.name;
}

class MeshAgain : public PxrAppTest, public ::testing::WithParamInterface<MeshAgainCase> {};

TEST_P(MeshAgain, MarksTheProjectChangedOnlyWhenAStoredValueChanged) {
    const MeshAgainCase& entry = GetParam();
    Start();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.3));
    calctest::PutBoundary({101, 101, 101, 101});
    InitPTFro();
    DOC().meshSize[0] = DOC().meshSize[1] = 0.02;
    DOC().fireCurve = 1;
    DOC().exposureTime = 120.0;
    const QString path = root.filePath("col.pxr");
    auto previousDialog =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& chosen) {
            chosen = path.toStdString();
            return true;
        });
    // The user in front of a mask: makes the first size larger (a digit more after the shown
    // one), if asked to, and confirms.
    bool change = false;
    int forms = 0;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || form->property("handled").toBool()) return;
        form->setProperty("handled", true);
        ++forms;
        if (change) {
            auto* size = qobject_cast<QLineEdit*>(form->FieldControl(2000));
            size->end(false);
            QTest::keyClicks(size, QStringLiteral("5"));
        }
        qobject_cast<QAbstractButton*>(form->FieldControl(1004))->click();
    });
    user.start();

    AnalysisItem(frame, "Definizione Mesh")->trigger();
    ASSERT_EQ(DOC().analysisBits, kAnalysisMesh);
    if (entry.heated) {
        AnalysisItem(frame, "Analisi termica")->trigger();
        ASSERT_EQ(DOC().analysisBits, kAnalysisMesh | kAnalysisThermal);
    }
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    ASSERT_EQ(app.Document()->GetPathName(), path);
    ASSERT_EQ(DOC().savedFlag, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    if (entry.reopened) {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
        ASSERT_EQ(app.Document()->GetPathName(), path);
        ASSERT_EQ(DOC().analysisBits, 0);
    }
    const int formsBefore = forms;

    change = entry.changed;
    const QString command = QString::fromLatin1(entry.command);
    AnalysisItem(frame, command)->trigger();
    user.stop();
    EXPECT_EQ(forms, formsBefore + 1);
    EXPECT_EQ(DOC().analysisBits,
              command == "Analisi termica" ? kAnalysisMesh | kAnalysisThermal : kAnalysisMesh);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    answers.push_back(kIdYes);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    EXPECT_EQ(boxes, entry.asked ? std::vector<std::string>{"Salvare le modifiche a col.pxr?"}
                                 : std::vector<std::string>{});
    // A project left unchanged has nothing the file does not hold.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll() == saved, !entry.changed);
    pxr::shell::SetFileDialogHook(previousDialog);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MeshAgain,
    ::testing::Values(MeshAgainCase{"Unchanged", "Definizione Mesh", false, false, false, false},
                      MeshAgainCase{"NewSize", "Definizione Mesh", true, false, false, true},
                      MeshAgainCase{"HeatedUnchanged", "Definizione Mesh", false, true, false, false},
                      MeshAgainCase{"ReopenedUnchanged", "Definizione Mesh", false, false, true, false},
                      MeshAgainCase{"ReopenedNewSize", "Definizione Mesh", true, false, true, true},
                      MeshAgainCase{"HeatedAgainUnchanged", "Analisi termica", false, true, false, false},
                      MeshAgainCase{"HeatedAgainNewTime", "Analisi termica", true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar material page points its limiting strains to a note below the form: selecting either
// row shows which values to give there, and each other row its own help.
TEST_F(PxrAppTest, TheBarMaterialRowsShowTheirNoteBelowTheForm) {
    Start();
    const auto bars = OneBarInACavity();
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);

    QStringList titles;
    QStringList cut;                  // texts of the form not shown whole while a row was selected
    std::map<QString, QString> notes; // row label: the text below the form while it is selected
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(modal);
        if (auto* other = qobject_cast<QDialog*>(modal); other && !form) {
            // Any other window is unexpected: closed, so that the test cannot hang.
            titles << QStringLiteral("unexpected: ") + other->windowTitle();
            other->reject();
            return;
        }
        if (!form || !form->isVisible() || form->property("handled").toBool()) return;
        form->setProperty("handled", true);
        titles << form->windowTitle();
        // A row shows its note when its field takes the focus, which it does only once the form
        // has the keyboard: the window system hands that over on a later turn.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form, 60000))
            titles << QStringLiteral("the form never had the keyboard");
        for (int column = 0; column < 20; ++column) {
            auto* edit = qobject_cast<QLineEdit*>(form->FieldControl(2000 + column));
            auto* label = qobject_cast<QLabel*>(form->FieldControl(2060 + column));
            auto* unit = qobject_cast<QLabel*>(form->FieldControl(2080 + column));
            if (!edit || !edit->isEnabled() || !label) continue;
            QTest::mouseClick(edit, Qt::LeftButton);
            if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 60000))
                titles << QStringLiteral("a field never took the focus");
            const QString row = label->text() + (unit ? unit->text() : QString());
            notes[row.simplified()] = qobject_cast<QLabel*>(form->FieldControl(1020))->text();
            cut << testsupport::CutTexts(*form);
        }
        QMetaObject::invokeMethod(form->FieldControl(1009), "click", Qt::QueuedConnection); // "Annulla"
    });
    user.start();
    QAction* materials = pxrtest::DataItem(frame, "Grandezze materiali");
    ASSERT_NE(materials, nullptr);
    materials->trigger();
    user.stop();

    ASSERT_EQ(titles.size(), 1) << titles.join(", ").toStdString();
    const auto noteOf = [&](const QString& start) {
        for (const auto& [row, note] : notes)
            if (row.startsWith(start)) return note;
        return QStringLiteral("(row not found)");
    };
    EXPECT_EQ(
        noteOf("etT"),
        "Assegnare uno di questi valori: etT=0.05 per acciaio class A, etT=0,15 per acciaio class B e C.");
    EXPECT_EQ(
        noteOf("euT"),
        "Assegnare uno di questi valori: euT=0.10 per acciaio class A, euT=0,20 per acciaio class B e C.");
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}

// The bar material page of "Grandezze materiali" with the EN law, a steel of 450 MPa and no hot
// strains yet, as a new bar group has it: ticking "AUTO SET DATI" fills values that "Fine" takes
// without a data-check listing, and the bar group keeps them.
TEST_F(PxrAppTest, TheBarMaterialFilledByAutoSetDatiIsTakenByFine) {
    Start();
    ASSERT_EQ(DOC().reinforcingSteelLaw, 403);
    const auto bars = OneBarInACavity();
    SetBlockValue(PropertyBlock(*bars), kAccFyk, 450e6);
    SetBlockValue(PropertyBlock(*bars), kAccEs, 200000e6);
    SetBlockValue(PropertyBlock(*bars), kAccCs, 1.15);
    PutBoxPacket(bars.get(), sizeof(SezArmRecord), 0, 2001, 1);

    constexpr int kAutoSetBox = 2023, kFstk = 2005, kFinish = 1008, kWizardCancel = 1009;
    QStringList listings;   // the data-check windows the user met
    QStringList hotStrains; // eyT, etT, euT as the form showed them after the tick
    QString fstk;
    bool formSeen = false, closedByFine = false;
    QPointer<CDOCDlgInputDlg> shownForm;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* listing = dynamic_cast<pxr::app::CErrorMessageDlg*>(modal)) {
            if (!listing->isVisible()) return;
            listings << listing->windowTitle() + QStringLiteral(": ") + listing->Editor()->toPlainText();
            listing->EndDialog(IDOK);
            return;
        }
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(modal);
        if (!form || !form->isVisible()) return;
        if (form->property("handled").toBool()) {
            // The form is back after a refusal: the user gives up.
            if (form->property("finished").toBool()) {
                form->setProperty("finished", false);
                QMetaObject::invokeMethod(form->FieldControl(kWizardCancel), "click", Qt::QueuedConnection);
            }
            return;
        }
        form->setProperty("handled", true);
        formSeen = true;
        shownForm = form;
        auto* autoSet = qobject_cast<QCheckBox*>(form->FieldControl(kAutoSetBox));
        const auto field = [form](int id) { return qobject_cast<QLineEdit*>(form->FieldControl(id)); };
        if (!autoSet || !field(kFstk)) {
            ADD_FAILURE() << "no tick box or fstk field on " << form->windowTitle().toStdString();
            QMetaObject::invokeMethod(form->FieldControl(kWizardCancel), "click", Qt::QueuedConnection);
            return;
        }
        const QString before = field(kFstk)->text();
        autoSet->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field(kFstk) && field(kFstk)->text() != before; }, 20000));
        fstk = field(kFstk) ? field(kFstk)->text() : QString();
        for (const int id : {2010, 2011, 2012})
            hotStrains << (field(id) ? field(id)->text() : QStringLiteral("(none)"));
        form->setProperty("finished", true);
        QMetaObject::invokeMethod(form->FieldControl(kFinish), "click", Qt::QueuedConnection);
    });
    user.start();
    QAction* materials = pxrtest::DataItem(frame, "Grandezze materiali");
    ASSERT_NE(materials, nullptr);
    materials->trigger();
    user.stop();
    closedByFine = listings.isEmpty();

    ASSERT_TRUE(formSeen);
    EXPECT_EQ(fstk, QStringLiteral("472500000.00"));
    EXPECT_EQ(hotStrains, (QStringList{"2.000", "15.000", "20.000"}));
    EXPECT_TRUE(closedByFine) << listings.join("\n").toStdString();
    auto stored = std::make_unique<SezArmRecord>();
    int32_t present = 0;
    LoadSezArm(*stored, 2001, present);
    ASSERT_EQ(present, 1);
    const void* block = PropertyBlock(*stored);
    EXPECT_EQ(BlockValue(block, kAccFtk), 472.5e6);
    EXPECT_EQ(BlockValue(block, kAccEpsYT), 0.02);
    EXPECT_EQ(BlockValue(block, kAccEpsTT), 0.15);
    EXPECT_EQ(BlockValue(block, kAccEpsUT), 0.2);
}

// "Verifica a taglio" opens the material mask in the real form: ticking "AUTO SET DATI" fills the
// steel values from the first bar group and locks them; unticking frees them with the values kept.
TEST_F(PxrAppTest, TheShearVerificationDerivesTheMaterialValuesWhenAutoSetDatiIsTicked) {
    Start();
    const AnalysisInputRoutines previous =
        SetAnalysisInputRoutines({&MaskConfirmed, &MaskConfirmed, &GroupClean, &MaskConfirmed});
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.5));
    calctest::SetFrame(0, 0, 0.1, 3, 5);
    auto bars = std::make_unique<SezArmRecord>();
    bars->element.barCount = 1;
    const double bar[3] = {0.15, 0.45, 3.14e-4};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    SetBlockValue(PropertyBlock(*bars), kAccFyk, 450e6);
    SetBlockValue(PropertyBlock(*bars), kAccCs, 1.15);
    PutBoxPacket(bars.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2001, 1);
    DOC().shearKind = 1;
    DOC().analysisBits = kAnalysisMesh | kAnalysisThermal;

    QAction* shear = AnalysisItem(frame, "Verifica a taglio");
    ASSERT_NE(shear, nullptr);
    ASSERT_TRUE(shear->isEnabled());
    QString title, before, derived, kept;
    bool lockedWhenTicked = false, freeWhenUnticked = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Whatever the checks find, the form is left with "Annulla" so the command ends.
        const auto cancel = [modal] {
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->isVisible() &&
                    button->text().remove(QLatin1Char('&')) == QStringLiteral("Annulla"))
                    button->click();
        };
        auto* dialog = dynamic_cast<CDOCDlgInputDlg*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the material mask did not open";
            if (modal) cancel();
            return;
        }
        title = dialog->windowTitle();
        // Column 1 is the tick box, column 6 fyk.
        const auto fyk = [dialog] { return qobject_cast<QLineEdit*>(dialog->FieldControl(2000 + 5)); };
        const auto autoSet = [dialog] { return qobject_cast<QCheckBox*>(dialog->FieldControl(2020)); };
        if (fyk() && autoSet()) {
            before = fyk()->text();
            autoSet()->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return fyk() && fyk()->text() != before; }, 5000));
            derived = fyk() ? fyk()->text() : QString();
            lockedWhenTicked = fyk() && (!fyk()->isEnabled() || fyk()->isReadOnly());
            if (autoSet()) autoSet()->click();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return fyk() && fyk()->isEnabled() && !fyk()->isReadOnly(); }, 5000));
            freeWhenUnticked = fyk() && fyk()->isEnabled() && !fyk()->isReadOnly();
            kept = fyk() ? fyk()->text() : QString();
        } else {
            ADD_FAILURE() << "the form has no fyk field or no tick box";
        }
        cancel();
    });
    shear->trigger();

    EXPECT_EQ(title, QStringLiteral("VERIFICA A TAGLIO"));
    EXPECT_NE(derived, before);
    EXPECT_TRUE(lockedWhenTicked);
    EXPECT_TRUE(freeWhenUnticked);
    EXPECT_EQ(kept, derived);
    EXPECT_EQ(DOC().analysisBits & kAnalysisShear, 0);
    SetAnalysisInputRoutines(previous);
}

} // namespace

} // namespace analysis_menu_test
