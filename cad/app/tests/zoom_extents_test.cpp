// Zoom > Esteso on a drawing that holds a label and a dimension, whose sizes are kept on paper:
// one press fits the drawing to the window, however its window was opened, and further presses
// leave the view where it is.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/grc_access.h"
#include "cad/shell/file_dialog.h"
#include "cad/views/cad_view.h"
#include "cad/views/view_settings_dialogs.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/modal_test_support.h"

namespace zoom_extents_test {
namespace {

constexpr UINT kCmdZoomExtents = 32826;

QString gChosen;
bool Choose(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = gChosen;
    return true;
}

struct View {
    double x, y, scale;
};

// A dimension of the kind with its origin at (x, y) and the distance, drawn in a style of 4 mm
// marks and texts, through points given by their two values each (x and y of a linear
// dimension, distance and angle of an angular one).
OggettoEspanso DimensionThrough(uint8_t kind, double x, double y, double distance,
                                std::initializer_list<std::pair<double, double>> points) {
    OggettoEspanso dimension = gif_test::Make(kTipoQuota);
    gif_test::Origin(dimension, x, y, 0);
    gif_test::Put(dimension, kOffQuotaDistanza, distance);
    gif_test::Put(dimension, kOffQuotaScalaStile, 1);
    dimension.fissa[kOffQuotaTipo] = kind;
    RecordStileQuota style;
    InitStileQuota(style);
    style.dm = 0.004;
    InitStileTesto(style.ST);
    style.ST.hc = 0.004;
    std::memcpy(dimension.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota], &style, sizeof style);
    for (const auto& [first, second] : points)
        gif_test::AddDimensionPoint(dimension, first, second);
    return dimension;
}

class ZoomExtents : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        previous_ = SetFileDialogRunner(&Choose);
    }
    void TearDown() override { SetFileDialogRunner(previous_); }

    RecordDocumento& engine() { return *run.app().EngineDocument(); }
    QString Path(const QString& name) const { return QString::fromStdString(run.folder()) + "/" + name; }
    void Menu(UINT id) {
        QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        run.Idle();
    }
    void Add(RecordModulo& module, OggettoEspanso& o) {
        ASSERT_NE(AccessMDOgg(engine(), module, o, module.oggetti.count + 1, kAccessoInserisci, 0, 0), 0);
        TerminateOggetto(o);
    }
    // A plan of 10 x 6 with its title written beside its right side and its width dimensioned
    // below it, shown at the scale given, saved as "Pianta.grc" and closed.
    QString SavedPlan(double scale) {
        CCADFrame* frame = run.OpenModule(QStringLiteral("Pianta"));
        EXPECT_NE(frame, nullptr);
        if (!frame) return {};
        RecordModulo& module = *frame->m_pModule;
        const double outline[4][4] = {{0, 0, 10, 0}, {10, 0, 0, 6}, {10, 6, -10, 0}, {0, 6, 0, -6}};
        for (const auto& side : outline) {
            OggettoEspanso line = gif_test::Make(kTipoRetta);
            gif_test::Origin(line, side[0], side[1], 0);
            gif_test::Put(line, kDimRiferimento, side[2]);
            gif_test::Put(line, kDimRiferimento + 8, side[3]);
            Add(module, line);
        }
        OggettoEspanso label = gif_test::Make(kTipoScritta);
        gif_test::Origin(label, 10.5, 3, 0);
        gif_test::Put(label, kOffScrittaFattore, 0.004);
        label.fissa[kOffScrittaAncora] = 4;
        const std::u16string title = u"Pianta piano terra";
        std::memcpy(label.fissa + kOffScrittaTesto, title.data(), 2 * title.size());
        label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(title.size());
        Add(module, label);
        OggettoEspanso dimension = DimensionThrough(kQuotaLineare, 0, -1, -1, {{0.0, 1.0}, {10.0, 1.0}});
        Add(module, dimension);
        const double shown[3] = {-2, -2, scale};
        SetVistaGRC(module.grc, shown, 11);
        const QString path = Path(QStringLiteral("Pianta.grc"));
        EXPECT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        run.app().OnFileNew();
        run.Idle();
        return path;
    }
    static View Of(const CCADFrame& frame) {
        const uint8_t* grc = frame.m_pModule->grc;
        return {grc::OrigineX(grc), grc::OrigineY(grc), grc::Scala(grc)};
    }

    apptest::RunningApp run;

  private:
    FileDialogRunner previous_ = nullptr;
};

// The window of the plan, as the user comes to it after starting the program.
TEST_F(ZoomExtents, OnePressFitsTheDrawingAsFurtherPressesLeaveIt) {
    enum class Way { FileApri, RecentFile, NewWindow };
    const struct Case {
        const char* name;
        Way way;
        double savedScale;
    } cases[] = {
        {"File > Apri, saved at scale 1", Way::FileApri, 1.0},
        {"File > Apri, saved zoomed out", Way::FileApri, 0.002},
        {"the recent-files list", Way::RecentFile, 0.3},
        {"a new window of the opened document", Way::NewWindow, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FatalErrorRecorder fatal;
        const QString path = SavedPlan(c.savedScale);
        ASSERT_FALSE(path.isEmpty());
        gChosen = path;
        switch (c.way) {
        case Way::FileApri:
            Menu(ID_FILE_OPEN);
            break;
        case Way::RecentFile:
            Menu(ID_FILE_MRU_FILE1);
            break;
        case Way::NewWindow: {
            Menu(ID_FILE_OPEN);
            for (CCADFrame* open : run.frame().GetModuleFrames())
                open->close();
            run.Idle();
            ASSERT_TRUE(run.frame().GetModuleFrames().empty());
            DOC_ValueMD summary{};
            ReadValueModulo(engine(), summary, 1, kModuloDisegno);
            ModuleChoice choice;
            choice.code = summary.codice;
            choice.kind = kModuloDisegno;
            choice.name = QStringLiteral("Pianta");
            run.frame().OpenModuleFrame(choice);
            run.frame().SendMessage(WM_CAD_NOTIFY, 38, 0);
            run.Idle();
            break;
        }
        }
        ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        const std::vector<CCADFrame*> frames = run.frame().GetModuleFrames();
        ASSERT_EQ(frames.size(), 1u);
        CCADFrame& frame = *frames.front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.frame()));
        CCADView* view = frame.GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();

        Menu(kCmdZoomExtents);
        const View first = Of(frame);
        for (int press = 0; press < 6; ++press)
            Menu(kCmdZoomExtents);
        const View settled = Of(frame);
        // Equal to a hundredth of a pixel of the window.
        const uint8_t* grc = frame.m_pModule->grc;
        const double pixel = grc::Real(grc, kGRCPixelX) / settled.scale;
        EXPECT_NEAR(first.scale / settled.scale, 1.0, 1e-5);
        EXPECT_NEAR(first.x, settled.x, 0.01 * pixel);
        EXPECT_NEAR(first.y, settled.y, 0.01 * pixel);

        // The drawing, with the label and the dimension as drawn, fills the window but for the
        // margins: a tenth of its size on each side across the tighter of its two directions.
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
        LimitiModulo(engine(), *frame.m_pModule);
        Limiti box{};
        LimitiToView(grc, box, frame.m_pModule->limiti);
        const double width = (box.massimo[0] - box.minimo[0]) * settled.scale / grc::Real(grc, kGRCPixelX);
        const double height = (box.massimo[1] - box.minimo[1]) * settled.scale / grc::Real(grc, kGRCPixelY);
        const double across = grc::Int(grc, kGRCLarghezzaPixel), up = grc::Int(grc, kGRCAltezzaPixel);
        EXPECT_NEAR(std::max(width * 1.2 / across, height * 1.2 / up), 1.0, 0.01)
            << width << " x " << height << " of " << across << " x " << up;
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        run.app().OnFileNew();
        run.Idle();
    }
}

} // namespace
} // namespace zoom_extents_test

namespace zoom_extents_test {
namespace {

constexpr UINT kCmdZoomAll = 32823;  // Zoom > Tutto
constexpr UINT kCmdViewKind = 33045; // Imposta Visualizzazione 2D/3D...

// Whether the picture holds something other than the background at p or at a pixel beside it:
// a line drawn one pixel off the point computed for it still counts as drawn there.
bool DrawnNear(const QImage& picture, QPoint p, QRgb background) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (picture.rect().contains(q) && picture.pixel(q) != background) return true;
        }
    return false;
}

// Of the points at(step), step from first to last: how many fall outside picture, and how many of
// those inside are not drawn.
struct Missed {
    int outside = 0;
    int undrawn = 0;
};
Missed MissedAlong(const QImage& picture, QRgb background, int first, int last,
                   const std::function<QPoint(int)>& at) {
    Missed missed;
    for (int step = first; step <= last; ++step) {
        const QPoint p = at(step);
        if (!picture.rect().contains(p))
            ++missed.outside;
        else if (!DrawnNear(picture, p, background))
            ++missed.undrawn;
    }
    return missed;
}

// A drawing window of 480 x 360 showing a corner of two walls, 10 and 6 long, in the view the
// user chose in Imposta Visualizzazione 2D/3D: 2D (or 3D), Wireframe, Prospettiva.
class ZoomDrawn : public apptest::DrawingWindow {
  public:
    void SetUp() override {
        apptest::DrawingWindow::SetUp();
        Walls();
    }
    // Another drawing window, as the fixture opened its first one, in 2D (control 1757) or 3D
    // (1758).
    void OpenAnother(const QString& name, int dimensions = 1757) {
        frame = run.OpenModule(name);
        ASSERT_NE(frame, nullptr);
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        frame->showNormal();
        frame->resize(480, 360);
        run.Idle();
        Walls(dimensions);
    }
    void Walls(int dimensions = 1757) {
        modaltest::WhenModal<CImpostaVisualizzazione>([dimensions](CImpostaVisualizzazione& dialog) {
            dialogtest::ClickControl(dialog, dimensions);
            dialogtest::ClickControl(dialog, 1759); // Wireframe
            dialogtest::ClickControl(dialog, 1761); // Prospettiva
            dialogtest::ClickControl(dialog, IDOK);
        });
        Choose(kCmdViewKind);
        AddLine(0, 0, 10, 0);
        AddLine(0, 0, 0, 6);
    }
    // A label anchored beside the walls, its size on paper given by its factor.
    void AddLabel(double factor) {
        OggettoEspanso label = gif_test::Make(kTipoScritta);
        gif_test::Origin(label, 10.5, 3, 0);
        gif_test::Put(label, kOffScrittaFattore, factor);
        label.fissa[kOffScrittaAncora] = 4;
        const std::u16string title = u"Pianta piano terra";
        std::memcpy(label.fissa + kOffScrittaTesto, title.data(), 2 * title.size());
        label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(title.size());
        Insert(label);
        TerminateOggetto(label);
    }
    // A chained angular dimension about the corner on radius 3 from the first wall's angle 1 to
    // 0.5: its arc runs the long way round, past the left and lower sides of the walls.
    void AddLongWayDimension() {
        OggettoEspanso dimension =
            DimensionThrough(kQuotaAngolare, 0, 0, kRadius, {{5.0, kFrom}, {5.0, kTo}});
        Insert(dimension);
        TerminateOggetto(dimension);
    }
    struct Shown {
        double x, y, scale;
        QImage picture;
    };
    Shown Press(UINT command) {
        Choose(command);
        const uint8_t* grc = frame->m_pModule->grc;
        return {grc::OrigineX(grc), grc::OrigineY(grc), grc::Scala(grc), Buffer()};
    }

    static constexpr double kRadius = 3, kFrom = 1.0, kTo = 0.5;
};

// Zoom > Esteso and Zoom > Tutto fit the drawing in one press: the picture the press leaves is
// the drawing drawn whole at the view it set, and a second press changes neither the view nor
// a pixel, whether objects sized on paper fit beside the walls at once, only at a smaller scale,
// at no scale at all, or a dimension arc runs beyond the walls; in the plane and in perspective.
TEST_F(ZoomDrawn, ASecondPressOfEstesoOrTuttoChangesNothing) {
    const struct Drawing {
        const char* what;
        std::function<void(ZoomDrawn&)> add;
    } drawings[] = {
        {"a small title", [](ZoomDrawn& t) { t.AddLabel(0.004); }},
        {"a title that fits at a smaller scale", [](ZoomDrawn& t) { t.AddLabel(0.03); }},
        {"a title wider than the window at any scale", [](ZoomDrawn& t) { t.AddLabel(0.05); }},
        {"an angular dimension the long way round", [](ZoomDrawn& t) { t.AddLongWayDimension(); }},
    };
    const struct Command {
        const char* name;
        UINT id;
    } commands[] = {{"Esteso", kCmdZoomExtents}, {"Tutto", kCmdZoomAll}};
    const struct View {
        const char* name;
        int dimensions;
    } views[] = {{"2D Wireframe Prospettiva", 1757}, {"3D Wireframe Prospettiva", 1758}};
    for (const View& shown : views) {
        for (const Drawing& drawing : drawings) {
            if (&drawing != drawings || &shown != views)
                OpenAnother(QString::fromUtf8(drawing.what) + " " + shown.name, shown.dimensions);
            drawing.add(*this);
            for (const Command& command : commands) {
                SCOPED_TRACE(std::string(shown.name) + ", " + drawing.what + ", Zoom > " + command.name);
                testsupport::FatalErrorRecorder fatal;
                const double away[3] = {-2, -2, 1.0};
                SetVistaGRC(frame->m_pModule->grc, away, 11);
                Repaint();
                const Shown first = Press(command.id);
                EXPECT_EQ(apptest::DifferentPixels(first.picture, Redrawn()), 0) << "drawn whole";
                const Shown second = Press(command.id);
                EXPECT_EQ(second.x, first.x);
                EXPECT_EQ(second.y, first.y);
                EXPECT_EQ(second.scale, first.scale);
                EXPECT_EQ(apptest::DifferentPixels(first.picture, second.picture), 0);
                EXPECT_TRUE(fatal.empty()) << fatal.last();
            }
        }
    }
}

// The arc of an angular dimension that runs the long way round is drawn inside the window after
// Zoom > Esteso and Zoom > Tutto: every point of it (its gaps at the ends aside) falls on a pixel
// of the window, and the window shows it drawn there.
TEST_F(ZoomDrawn, EstesoAndTuttoShowTheWholeArcOfAnAngularDimension) {
    AddLongWayDimension();
    for (const UINT command : {kCmdZoomExtents, kCmdZoomAll}) {
        SCOPED_TRACE(command == kCmdZoomAll ? "Zoom > Tutto" : "Zoom > Esteso");
        const double shown[3] = {-2, -2, 1.0};
        SetVistaGRC(frame->m_pModule->grc, shown, 11);
        Repaint();
        const QImage picture = Press(command).picture;
        const QRgb background = picture.pixel(picture.width() - 1, picture.height() - 1);
        const double sweep = 2 * std::numbers::pi - (kFrom - kTo);
        const Missed missed = MissedAlong(picture, background, 10, 990, [&](int step) {
            const double angle = kFrom + sweep * step / 1000.0;
            return PixelOf(kRadius * std::cos(angle), kRadius * std::sin(angle));
        });
        EXPECT_EQ(missed.outside, 0);
        EXPECT_EQ(missed.undrawn, 0);
    }
}

// A linear dimension under the first wall whose lines reach far on paper: its dimension line runs
// D = 2 cm of paper past both extension lines and the extension lines D below it, beyond the
// measured points and wider than the margins of the fit. After Zoom > Esteso and Zoom > Tutto the
// window shows those ends drawn: every point of them (their very tips aside) falls on a pixel of
// the window that is drawn.
TEST_F(ZoomDrawn, EstesoAndTuttoShowTheWholeLinesOfALinearDimension) {
    constexpr double kPaper = 0.02;
    OggettoEspanso dimension = DimensionThrough(kQuotaLineare, 0, -1, 10, {{0.0, 1.0}, {10.0, 1.0}});
    RecordStileQuota style;
    uint8_t* slot = dimension.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota];
    std::memcpy(&style, slot, sizeof style);
    style.MD = 0; // D is dm on paper whatever the view's rules
    style.dm = kPaper;
    style.T2 = 0; // no gaps behind the texts
    style.ST.hc = 0.1;
    std::memcpy(slot, &style, sizeof style);
    Insert(dimension);
    TerminateOggetto(dimension);
    // The ends beyond the measured points, D in the drawing: the dimension line from -D to 0 and
    // from 10 to 10 + D at y -1, the extension lines at x 0 and 10 from y -1 down to -1 - D.
    const struct Part {
        const char* what;
        double x1, y1, x2, y2; // in D from the corner they start at
        double x0, y0;
    } parts[] = {
        {"the dimension line before the first extension line", -1, 0, 0, 0, 0, -1},
        {"the dimension line after the last extension line", 0, 0, 1, 0, 10, -1},
        {"the first extension line below the dimension line", 0, 0, 0, -1, 0, -1},
        {"the last extension line below the dimension line", 0, 0, 0, -1, 10, -1},
    };
    for (const UINT command : {kCmdZoomExtents, kCmdZoomAll}) {
        const double shown[3] = {-2, -2, 1.0};
        SetVistaGRC(frame->m_pModule->grc, shown, 11);
        Repaint();
        const Shown fitted = Press(command);
        const QImage& picture = fitted.picture;
        const double D = kPaper / fitted.scale;
        const QRgb background = picture.pixel(picture.width() - 1, picture.height() - 1);
        for (const Part& part : parts) {
            SCOPED_TRACE(std::string(command == kCmdZoomAll ? "Zoom > Tutto, " : "Zoom > Esteso, ") +
                         part.what);
            const Missed missed = MissedAlong(picture, background, 5, 95, [&](int step) {
                const double t = step / 100.0;
                return PixelOf(part.x0 + D * (part.x1 + t * (part.x2 - part.x1)),
                               part.y0 + D * (part.y1 + t * (part.y2 - part.y1)));
            });
            EXPECT_EQ(missed.outside, 0);
            EXPECT_EQ(missed.undrawn, 0);
        }
    }
}

} // namespace
} // namespace zoom_extents_test
