// File > Esporta > DXF of placed modules, as the user does it on the drawing window: the INSERTs
// written are exploded by an independent reader (python3-ezdxf) and every line must lie where
// the program draws it, mirrored, turned, scaled and nested instances alike.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/ezdxf_check.h"
#include "testsupport/modal_test_support.h"

namespace dxf_export_modules_test {

namespace {

constexpr UINT kMenuSpecchio = 32942;

QString g_target;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_target;
    return !g_target.isEmpty();
}

using Segment = std::array<double, 4>; // x1 y1 x2 y2

// A frame in the drawing plane: origin, the x axis at angle, y a quarter turn counter-clockwise
// from it, or clockwise (and z down) for a mirrored one, as Modifica > Specchio leaves it.
struct Placement {
    double x, y, angle, scale;
    bool mirrored;
};

// Where the program draws a point of a module placed by an instance: the instance's own
// transformation (the one the renderer draws with), composed for nested instances.
struct Transform {
    Vettore3 o{0, 0, 0};
    MatriceRotazione m{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    Vettore3 Apply(const Vettore3& p) const {
        return {o.x + m.m[0] * p.x + m.m[3] * p.y + m.m[6] * p.z,
                o.y + m.m[1] * p.x + m.m[4] * p.y + m.m[7] * p.z,
                o.z + m.m[2] * p.x + m.m[5] * p.y + m.m[8] * p.z};
    }
    Transform Then(const Vettore3& origin, const MatriceRotazione& inner) const {
        Transform t;
        t.o = Apply(origin);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) {
                double sum = 0;
                for (int k = 0; k < 3; ++k)
                    sum += m.m[3 * k + row] * inner.m[3 * column + k];
                t.m.m[3 * column + row] = sum;
            }
        return t;
    }
};

class DxfExportOfModules : public apptest::DrawingWindow {
  protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        if (HasFatalFailure()) return;
        SetFileDialogRunner(&AnswerFileDialog);
        frame->resize(900, 700);
        run.Idle();
        Repaint();
        for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
            if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf_ = i;
        ASSERT_GE(dxf_, 0) << "Torvelimax_DXF is not beside the program";
    }
    void TearDown() override {
        DrawingWindow::TearDown();
        SetFileDialogRunner(nullptr);
        g_target.clear();
    }
    RecordDocumento& Document() { return *run.app().EngineDocument(); }

    RecordModulo* NewBlock(const char16_t* name) {
        RecordModulo* block = nullptr;
        InsertNewModulo(Document(), block, kModuloBlocco, name);
        if (block != nullptr) AddStandardStiliModulo(*block);
        return block;
    }
    void AddLineTo(RecordModulo& into, double x1, double y1, double x2, double y2) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x1, y1, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, x2 - x1);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, y2 - y1);
        accesstest::SetStyle(line.o, kIndiceLinea, 1);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        AccessMDOgg(Document(), into, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    void Place(RecordModulo& into, const RecordModulo& placed, const Placement& at) {
        accesstest::Oggetto instance(kTipoModulo);
        accesstest::SetFrame(instance.o, at.x, at.y, 0);
        const double c = std::cos(at.angle), s = std::sin(at.angle), flip = at.mirrored ? -1.0 : 1.0;
        const double axes[9] = {c, s, 0, -s * flip, c * flip, 0, 0, 0, flip};
        for (int i = 0; i < 9; ++i)
            accesstest::PutReal(instance.o.fissa + kOffMatrice + 8 * i, axes[i]);
        accesstest::SetInstance(instance.o, placed.tipo, placed.codice);
        for (int k = 0; k < 3; ++k)
            accesstest::PutReal(instance.o.fissa + kOffModuloScala + 8 * k, at.scale);
        if (at.mirrored) {
            int32_t mode = 0;
            ModoOggetto(instance.o, mode, 1);
            mode ^= kModoSpecchiato;
            ModoOggetto(instance.o, mode, 2);
        }
        AccessMDOgg(Document(), into, instance.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }

    // The lines of a module as the program draws them through the transformation.
    void CollectLines(const RecordModulo& module, const Transform& t, std::vector<Segment>& out,
                      int depth = 0) {
        ASSERT_LT(depth, 8);
        for (int32_t i = 1; i <= module.oggetti.count; ++i) {
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(module, i, o);
            if (o.tipo == kTipoRetta) {
                Transform own;
                std::memcpy(&own.o, o.fissa + kOffOrigine, sizeof own.o);
                std::memcpy(&own.m, o.fissa + kOffMatrice, sizeof own.m);
                Vettore3 v{};
                std::memcpy(&v, o.fissa + kDimRiferimento, sizeof v);
                const Transform line = t.Then(own.o, own.m);
                const Vettore3 a = line.Apply({0, 0, 0}), b = line.Apply(v);
                out.push_back({a.x, a.y, b.x, b.y});
            } else if (o.tipo == kTipoModulo) {
                int32_t kind = 0, code = 0;
                GetModuloOggetto(module, i, kind, code);
                RecordModulo* placed = nullptr;
                GetPointerModulo(Document(), kind, code, placed);
                Vettore3 origin;
                MatriceRotazione matrix;
                TrasformazioneOModulo(o.fissa, origin, matrix);
                if (placed != nullptr) CollectLines(*placed, t.Then(origin, matrix), out, depth + 1);
            }
            TerminateOggetto(o);
        }
    }

    int32_t dxf_ = -1;
    QTemporaryDir dir_;
};

TEST_F(DxfExportOfModules, EveryPlacedModuleComesOutWhereTheProgramDrawsIt) {
    // The arrow of the report, a thousandth of its size so that it fits the window in metres.
    RecordModulo* arrow = NewBlock(u"Freccia");
    ASSERT_NE(arrow, nullptr);
    AddLineTo(*arrow, 0.007, 0.005, 0.008, 0.0045);
    AddLineTo(*arrow, 0.008, 0.0045, 0.008, 0.005);
    // A block that places the arrow mirrored and turned, beside a line of its own.
    RecordModulo* pair = NewBlock(u"Coppia");
    ASSERT_NE(pair, nullptr);
    AddLineTo(*pair, 0, 0, 0.004, 0);
    Place(*pair, *arrow, {0.001, 0.002, std::numbers::pi / 2, 1.0, true});

    RecordModulo& drawing = *frame->m_pModule;
    Place(drawing, *arrow, {0.01, 0.01, 0, 1.0, false});                    // to be mirrored below
    Place(drawing, *arrow, {0.04, 0.03, std::numbers::pi / 6, 1.0, false}); // turned
    Place(drawing, *arrow, {0.06, 0.0, 0, 2.0, false});                     // scaled
    Place(drawing, *arrow, {0.09, 0.01, -2.0, 1.5, true});                  // mirrored, turned, scaled
    Place(drawing, *pair, {0.11, 0.03, std::numbers::pi / 4, 1.5, false});  // nested
    Place(drawing, *pair, {0.13, 0.01, 1.0, 0.8, true});                    // nested, mirrored
    // A line of the drawing itself shows where the export put its origin.
    const double reference[4] = {0.007, 0.007, 0.007, 0.06};
    AddLine(reference[0], reference[1], reference[2], reference[3]);

    // Modifica > Specchio of the first arrow about a vertical axis: a window around it, the
    // right button, then two points of the axis straight above each other.
    Choose(kMenuSpecchio);
    ClickAt(0.015, 0.017);
    ClickAt(0.020, 0.013);
    ClickAt(0.05, 0.08, Qt::RightButton);
    ASSERT_TRUE(Running());
    ClickAt(0.03, 0.02);
    ClickAt(0.03, 0.05);
    ASSERT_FALSE(Running()) << "the mirror ended";

    {
        OggettoEspanso first{};
        CreateOggetto(first);
        EspandiOggettoModulo(drawing, 1, first);
        double z = 0;
        std::memcpy(&z, first.fissa + kOffMatrice + 64, sizeof z);
        int32_t mode = 0;
        ModoOggetto(first, mode, 1);
        TerminateOggetto(first);
        ASSERT_LT(z, 0) << "the command mirrored the first arrow";
        ASSERT_NE(mode & kModoSpecchiato, 0);
    }
    std::vector<Segment> drawn;
    CollectLines(drawing, Transform{}, drawn);
    ASSERT_EQ(drawn.size(), 4u * 2 + 2u * 3 + 1u);

    // File > Esporta > DXF: a window around everything, the right button, then the origin.
    const double corner = 0.002;
    g_target = dir_.filePath("frecce.dxf");
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginExportFirst + static_cast<UINT>(dxf_), 0), 0);
    run.Idle();
    ASSERT_TRUE(Running());
    ClickAt(corner, corner);
    ClickAt(0.16, 0.07);
    ClickAt(0.17, 0.08, Qt::RightButton);
    ASSERT_TRUE(Running()) << "the export asks for its origin";
    ClickAt(corner, corner);
    ASSERT_FALSE(Running());
    ASSERT_TRUE(QFile::exists(g_target));

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        g_target.toStdString(), "def walk(entities):\n"
                                "    for e in entities:\n"
                                "        if e.dxftype() == 'INSERT':\n"
                                "            walk(e.virtual_entities())\n"
                                "        elif e.dxftype() == 'LINE':\n"
                                "            print('SEG', repr(e.dxf.start.x), repr(e.dxf.start.y),"
                                " repr(e.dxf.end.x), repr(e.dxf.end.y))\n"
                                "walk(doc.modelspace())\n"
                                "for e in doc.modelspace().query('LINE'):\n"
                                "    print('TOP', repr(e.dxf.start.x), repr(e.dxf.start.y))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    std::vector<Segment> written;
    double top[2] = {};
    std::istringstream lines(reading.output);
    std::string word;
    while (lines >> word) {
        if (word == "TOP") lines >> top[0] >> top[1];
        if (word != "SEG") continue;
        Segment s{};
        for (double& v : s)
            lines >> v;
        written.push_back(s);
    }
    // The file's coordinates are the drawing's less the export's origin, a point the user
    // clicked: the drawing's own line tells where that is.
    const double shift[2] = {reference[0] - top[0], reference[1] - top[1]};
    ASSERT_EQ(written.size(), drawn.size()) << reading.output;
    // Each line drawn is one line written, to the precision of the file's numbers.
    std::string missing;
    for (const Segment& e : drawn) {
        auto near = [&](const Segment& w, bool reversed) {
            for (int k = 0; k < 4; ++k) {
                const int from = reversed ? (k + 2) % 4 : k;
                if (std::fabs(w[from] + shift[k % 2] - e[k]) > 1e-7) return false;
            }
            return true;
        };
        auto found = std::find_if(written.begin(), written.end(),
                                  [&](const Segment& w) { return near(w, false) || near(w, true); });
        if (found == written.end()) {
            std::ostringstream text;
            text << e[0] << " " << e[1] << " - " << e[2] << " " << e[3] << "\n";
            missing += text.str();
        } else {
            written.erase(found);
        }
    }
    EXPECT_EQ(missing, "") << reading.output;

    // Importing the file written brings the drawing back without a notice: the tables the
    // export writes for other readers (application name, dimension style, block records) hold
    // nothing of the drawing that the import could lose.
    dialogtest::MessageRecorder messages;
    modaltest::WhenModal<CDXFImportScaleDlg>(
        [](CDXFImportScaleDlg& dialog) { QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton); });
    auto* exchange = dynamic_cast<CExchangeView*>(view);
    ASSERT_NE(exchange, nullptr);
    exchange->importedModuleCode = 0;
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPluginImportFirst + static_cast<UINT>(dxf_), 0), 0);
    run.Idle();
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
    EXPECT_GT(exchange->importedModuleCode, 0);
}

} // namespace

} // namespace dxf_export_modules_test
