// Drawing commands of a module window used as the user uses them: what the screen shows after
// selections, moves and typed values, where keys typed over the drawing go, which right clicks
// open the window's menu, and the circle tangent to two picked curves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "cad/views/number_bars.h"
#include "platform/ui/dialog.h"
#include "testsupport/dialog_test_support.h"

namespace drawing_commands_test {

namespace {

using namespace apptest::menus;
using apptest::DifferentPixels;

class DrawingCommands : public apptest::DrawingWindow {
  public:
    // Keys as the user types them: to the widget with the keyboard focus, the view at first.
    void Type(const QString& text) {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QTest::keyClick(target, c.toLatin1());
        }
        run.Idle();
    }
    void TypeKey(Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(target, key);
        run.Idle();
        QCoreApplication::processEvents();
        run.Idle();
    }
    // The screen and the back buffer against a full repaint: nothing of the feedback stays.
    void ExpectNothingLeft(const char* after) {
        Settle();
        const QImage shown = Screen();
        const QImage held = Buffer();
        const QImage clean = Redrawn();
        EXPECT_EQ(DifferentPixels(held, clean), 0) << "back buffer after " << after;
        EXPECT_EQ(DifferentPixels(shown, clean), 0) << "screen after " << after;
    }
};

TEST_F(DrawingCommands, SelectionsAndMovesLeaveNoMarksOrOutlinesBehind) {
    AddLine(0.02, 0.02, 0.06, 0.02);
    AddLine(0.02, 0.05, 0.06, 0.05);
    // A window dragged down around the lower line, then a move whose start and end points lie
    // off the line.
    Choose(kMenuTrasla);
    ClickAt(0.01, 0.035);
    MoveTo(0.05, 0.02);
    ClickAt(0.07, 0.01);
    ASSERT_TRUE(Running());
    ClickAt(0.11, 0.08, Qt::RightButton);
    ClickAt(0.09, 0.03);
    MoveTo(0.10, 0.04);
    ClickAt(0.09, 0.06);
    ASSERT_FALSE(Running());
    ExpectNothingLeft("window_move");

    // A crossing dragged up over both lines, given up with Esc after the start point.
    Choose(kMenuTrasla);
    ClickAt(0.03, 0.01);
    MoveTo(0.05, 0.06);
    MoveTo(0.04, 0.07);
    ClickAt(0.05, 0.075);
    ASSERT_TRUE(Running());
    ClickAt(0.11, 0.08, Qt::RightButton);
    ClickAt(0.09, 0.03);
    MoveTo(0.10, 0.05);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    ASSERT_FALSE(Running());
    ExpectNothingLeft("crossing_esc");

    // A pick, then Esc while the start point is asked.
    Choose(kMenuTrasla);
    ClickAt(0.04, 0.04);
    ClickAt(0.11, 0.08, Qt::RightButton);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    ASSERT_FALSE(Running());
    ExpectNothingLeft("pick_esc");
}

// The engine draws into the view's back buffer also when the input comes from elsewhere than
// the drawing: the screen must show it at once, not at the pointer's next move.
TEST_F(DrawingCommands, WhatTheBarAndTheMenusChangeShowsWithoutMovingThePointer) {
    ASSERT_NE(Bar(), nullptr);
    Choose(kMenuLinea);
    ClickAt(0.02, 0.07);
    Settle();
    const QImage before = Buffer();
    ASSERT_EQ(DifferentPixels(Screen(), before), 0);
    // The first value of the bar, typed over the drawing and confirmed with Enter.
    Type(QStringLiteral("0.05"));
    TypeKey(Qt::Key_Return);
    Settle();
    const QImage held = Buffer();
    EXPECT_GT(DifferentPixels(held, before), 0) << "the typed segment is drawn";
    EXPECT_EQ(DifferentPixels(Screen(), held), 0) << "and shown";
    // Enter on the other fields and on OK stores the line, which shows at once too.
    const int32_t objects = Objects();
    for (int i = 0; i < 4 && Objects() == objects; ++i)
        TypeKey(Qt::Key_Return);
    EXPECT_EQ(Objects(), objects + 1);
    Settle();
    EXPECT_EQ(DifferentPixels(Screen(), Buffer()), 0) << "after the stored line";
    // The next line's rubber band, taken away by a command chosen from the menu.
    MoveTo(0.09, 0.03);
    Settle();
    Choose(kMenuTrasla);
    Settle();
    const QImage shown = Screen();
    EXPECT_EQ(DifferentPixels(shown, Buffer()), 0) << "after another command from the menu";
    EXPECT_EQ(DifferentPixels(shown, Redrawn()), 0) << "no rubber band stays on the screen";
}

TEST_F(DrawingCommands, DigitsTypedOverTheDrawingGoToTheOffsetDistance) {
    CInputNumDlg* bar = Bar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* name;
        double x; // the left end of the case's own line, at y = 0.02
        std::function<void(DrawingCommands&, double middle)> before, position;
    };
    const auto click = [](DrawingCommands& t, double middle) { t.ClickAt(middle, 0.04); };
    const Case cases[] = {
        {"as the first command", 0.005, {}, click},
        {"after a move given up while its value was typed", 0.04,
         [](DrawingCommands& t, double middle) {
             t.Choose(kMenuTrasla);
             t.ClickAt(middle, 0.02);
             t.ClickAt(0.11, 0.08, Qt::RightButton);
             t.ClickAt(middle, 0.03);
             t.Type(QStringLiteral("0.01"));
             QTest::keyClick(t.view, Qt::Key_Escape);
             t.run.Idle();
         },
         click},
        {"after a position whose first value was typed",
         0.075,
         {},
         [](DrawingCommands& t, double middle) {
             t.Type(QString::number(middle));
             t.TypeKey(Qt::Key_Return);
             t.ClickAt(middle, 0.04);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double middle = c.x + 0.0125;
        const int32_t line = AddLine(c.x, 0.02, c.x + 0.025, 0.02);
        if (c.before) c.before(*this, middle);
        ASSERT_FALSE(Running());
        Choose(kMenuOffset);
        ClickAt(middle, 0.02);
        c.position(*this, middle);
        ASSERT_EQ(view->editJob.GetPromptId(), 11458) << "the distance is asked";
        // The pointer rests on the drawing, which has the keyboard.
        ASSERT_EQ(QApplication::focusWidget(), view);
        Type(QStringLiteral("0.03"));
        auto* field = qobject_cast<QLineEdit*>(bar->GetDlgItem(kNumInput1));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "0.03");
        for (int i = 0; i < 3 && Running(); ++i)
            TypeKey(Qt::Key_Return);
        EXPECT_FALSE(Running());
        // The line moved to 0.03 from where it was, on the side of the position point.
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, BoxElementFind(frame->m_pModule->oggetti, line), o);
        double y = 0;
        std::memcpy(&y, o.fissa + kOffOrigine + 8, 8);
        TerminateOggetto(o);
        EXPECT_NEAR(y, 0.05, 1e-9);
    }
}

// Modifica > Offset toward the inside by more than a curve has room for would leave a value the
// properties dialog refuses (an ellipse without height, a circle without radius): the offset is
// refused with its cause in the command's terms (the distance typed, not the value left), and
// the object stays as it was.
TEST_F(DrawingCommands, AnOffsetThatLeavesAValueTheDialogRefusesIsRefusedWithItsReason) {
    const char* const beyond = "Offset non eseguito: verso l'interno la distanza supera il raggio o il "
                               "semiasse minore dell'oggetto.";
    struct Case {
        const char* name;
        int32_t type;
        double semiAxes[2]; // a circle's radius in the first
        const char* message;
    };
    const Case cases[] = {
        {"an ellipse inward past its minor semi-axis", kTipoEllisse, {0.03, 0.01}, beyond},
        {"a circle inward past its radius", kTipoCerchio, {0.01, 0}, beyond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogtest::MessageRecorder messages;
        accesstest::Oggetto curve(c.type);
        accesstest::SetFrame(curve.o, 0.06, 0.04, 0);
        accesstest::PutReal(curve.o.fissa + kDimRiferimento, c.semiAxes[0]);
        if (c.type == kTipoEllisse) accesstest::PutReal(curve.o.fissa + kDimRiferimento + 8, c.semiAxes[1]);
        const int32_t code = Insert(curve.o);
        const auto stored = [&] {
            const int32_t pos = BoxElementFind(frame->m_pModule->oggetti, code);
            const uint8_t* data = BoxElementData(frame->m_pModule->oggetti, pos);
            const int32_t length = accesstest::Descriptor(*frame->m_pModule, pos).lunghezza;
            return std::vector<uint8_t>(data, data + length);
        };
        const std::vector<uint8_t> before = stored();
        const int32_t objects = Objects();

        Choose(kMenuOffset);
        ClickAt(0.06 + c.semiAxes[0], 0.04); // on the curve, at the end of its first axis
        ClickAt(0.06, 0.04);                 // the side: its centre
        ASSERT_EQ(view->editJob.GetPromptId(), 11458) << "the distance is asked";
        Type(QStringLiteral("0.02"));
        for (int i = 0; i < 3 && Running(); ++i)
            TypeKey(Qt::Key_Return);
        EXPECT_FALSE(Running());

        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Objects(), objects);
        EXPECT_EQ(stored(), before) << "the curve is as it was";
    }
}

// A distance the Offset refuses stays in the bar's field selected, so that the value typed next
// replaces it: "0" and then "-1e-9" are each refused as typed (they once joined into "0-1e-9"),
// and the distance typed after them makes the offset.
TEST_F(DrawingCommands, ARefusedOffsetDistanceIsReplacedByTheValueTypedNext) {
    ASSERT_NE(Bar(), nullptr);
    dialogtest::MessageRecorder messages;
    AddLine(0.02, 0.02, 0.045, 0.02);
    Choose(kMenuOffset);
    ClickAt(0.0325, 0.02);
    ClickAt(0.0325, 0.04);
    ASSERT_EQ(view->editJob.GetPromptId(), 11458) << "the distance is asked";
    for (const char* refused : {"0", "-1e-9"}) {
        SCOPED_TRACE(refused);
        const size_t said = messages.Texts().size();
        Type(QString::fromLatin1(refused));
        TypeKey(Qt::Key_Return);
        ASSERT_EQ(messages.Texts().size(), said + 1) << "refused";
        EXPECT_NE(messages.Texts().back().find(std::string("\"") + refused + "\""), std::string::npos)
            << messages.Texts().back();
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(field, nullptr) << "the keys stay on the bar's field";
        EXPECT_EQ(field->text(), QString::fromLatin1(refused));
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(refused));
        ASSERT_TRUE(Running());
    }
    const size_t said = messages.Texts().size();
    Type(QStringLiteral("0.03"));
    for (int i = 0; i < 3 && Running(); ++i)
        TypeKey(Qt::Key_Return);
    EXPECT_FALSE(Running());
    EXPECT_EQ(messages.Texts().size(), said) << messages.Texts().back();
}

// With two module windows open, a command keeps its own window in front and the keyboard on its
// drawing until it ends, and what is typed after it goes there too, whichever window was opened
// first.
TEST_F(DrawingCommands, OffsetEndedWithReturnKeepsItsWindowInFrontAndTheKeys) {
    CInputNumDlg* bar = Bar();
    ASSERT_NE(bar, nullptr);
    CCADFrame* first = frame;
    CCADFrame* second = run.OpenModule(QStringLiteral("Prospetto"));
    ASSERT_NE(second, nullptr);
    second->resize(480, 360);
    const double origin[3] = {0, 0, 1.0};
    SetVistaGRC(second->m_pModule->grc, origin, 11);
    struct Case {
        const char* name;
        CCADFrame* window;
        CCADFrame* other;
    };
    const Case cases[] = {{"in the window opened first", first, second},
                          {"in the window opened last", second, first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.frame().MDIActivate(c.window);
        run.Idle();
        frame = c.window;
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        Repaint();
        // The user's click that brought the window to the front goes no further.
        ClickAt(0.09, 0.07);
        const int32_t otherObjects = c.other->m_pModule->oggetti.count;
        AddLine(0.02, 0.02, 0.045, 0.02);
        Choose(kMenuOffset);
        ClickAt(0.0325, 0.02);
        ClickAt(0.0325, 0.04);
        ASSERT_EQ(view->editJob.GetPromptId(), 11458) << "the distance is asked";
        ASSERT_EQ(run.frame().MDIGetActive(), frame) << "before the distance";
        Type(QStringLiteral("0.03"));
        for (int i = 0; i < 3 && Running(); ++i) {
            TypeKey(Qt::Key_Return);
            ASSERT_EQ(run.frame().MDIGetActive(), frame) << "after Return " << i + 1;
        }
        EXPECT_FALSE(Running());
        EXPECT_EQ(QApplication::focusWidget(), view) << "the keyboard stays on the drawing";
        // What the user types next goes to this window, never to the other one.
        Type(QStringLiteral("0.3"));
        TypeKey(Qt::Key_Return);
        EXPECT_EQ(run.frame().MDIGetActive(), frame);
        EXPECT_FALSE(c.other->GetDrawingView()->IsCommandRunning());
        EXPECT_EQ(c.other->m_pModule->oggetti.count, otherObjects);
        TearDown();
    }
}

// Real pointer events through the window: the window system's context-menu request follows the
// right button's press, as on the user's desktop.
class RightClickMenu : public DrawingCommands {
  protected:
    void SetUp() override {
        DrawingCommands::SetUp();
        // A menu that opens is counted and closed; the button's release is the menu's, which
        // holds the pointer while it is open. Modal dialogs are confirmed.
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++menus;
                if (QWindow* window = popup->windowHandle())
                    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(-5, -5));
                popup->close();
            } else if (auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget())) {
                dialog->EndDialog(IDOK);
            }
        });
        watcher.start();
    }
    void TearDown() override {
        watcher.stop();
        DrawingCommands::TearDown();
    }
    QWindow* Window() const { return view->window()->windowHandle(); }
    QPoint InWindow(double x, double y) const { return view->mapTo(view->window(), PixelOf(x, y)); }
    void Press(double x, double y, Qt::MouseButton button) {
        QTest::mouseMove(Window(), InWindow(x, y));
        QTest::mousePress(Window(), button, {}, InWindow(x, y));
        run.Idle();
        QCoreApplication::processEvents();
    }
    void Click(double x, double y, Qt::MouseButton button) {
        Press(x, y, button);
        QTest::mouseRelease(Window(), button, {}, InWindow(x, y));
        run.Idle();
        QCoreApplication::processEvents();
    }

    QTimer watcher;
    int menus = 0;
};

TEST_F(RightClickMenu, TheRightClickThatEndsASelectionOpensNoMenu) {
    struct Case {
        UINT command;
        const char* name;
    } cases[] = {{kMenuProprieta, "Proprietà"}, {kMenuCancella, "Cancella"}};
    double y = 0.02;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        y += 0.02;
        AddLine(0.02, y, 0.08, y);
        // On the idle drawing the right button opens the window's menu.
        menus = 0;
        Press(0.10, 0.07, Qt::RightButton);
        ASSERT_EQ(menus, 1);
        Choose(c.command);
        ASSERT_TRUE(Running());
        view->HideCursor();
        Click(0.05, y, Qt::LeftButton);
        Click(0.10, 0.07, Qt::RightButton);
        EXPECT_FALSE(Running());
        EXPECT_EQ(menus, 1) << "no menu after the selection's right click";
    }
}

TEST_F(DrawingCommands, ATangentCircleTouchesAPickedArcAndAPickedCircle) {
    // An arc over the upper half of a circle round (0.04, 0.05) and a whole circle round
    // (0.10, 0.05), both of radius 0.02. A circle of radius 0.015 outside both touches them at
    // 31 degrees from their centres' line, with its centre at (0.07, 0.05 + h).
    const double kPi = std::acos(-1.0);
    AddArc(0.04, 0.05, 0.02, kPi);
    AddCircle(0.10, 0.05, 0.02);
    const double r = 0.015, h = std::sqrt(0.035 * 0.035 - 0.03 * 0.03);
    ASSERT_GT(h, 0.0);
    const double angle = std::atan2(h, 0.03);
    Choose(kMenuCerchioTangente);
    ASSERT_TRUE(Running());
    EXPECT_EQ(MessagePane(), "Seleziona il primo oggetto tangente");
    ClickAt(0.04 + 0.02 * std::cos(angle), 0.05 + 0.02 * std::sin(angle));
    EXPECT_EQ(MessagePane(), "Seleziona il secondo oggetto tangente") << "the arc is taken";
    ClickAt(0.10 - 0.02 * std::cos(angle), 0.05 + 0.02 * std::sin(angle));
    EXPECT_EQ(MessagePane(), "Punto posizione del cerchio") << "the circle is taken";
    ClickAt(0.07, 0.07);
    EXPECT_EQ(MessagePane(), "Punto estremo del raggio");
    ClickAt(0.07 + r, 0.07);
    ASSERT_EQ(Objects(), 3);
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(*frame->m_pModule, 3, o);
    EXPECT_EQ(o.tipo, kTipoCerchio);
    double centre[3], radius = 0;
    std::memcpy(centre, o.fissa + kOffOrigine, sizeof centre);
    std::memcpy(&radius, o.fissa + kDimRiferimento, 8);
    TerminateOggetto(o);
    // The radius comes from two pixels; the circle touches both curves at the radius it got.
    const double pixel = 0.0254 / 96;
    EXPECT_NEAR(radius, r, 1.5 * pixel);
    EXPECT_NEAR(centre[0], 0.07, 1e-9);
    EXPECT_NEAR(centre[1], 0.05 + std::sqrt(std::pow(0.02 + radius, 2) - 0.03 * 0.03), 1e-9);
}

// A click made where the pointer rests, with no move before it: the press alone.
TEST_F(DrawingCommands, AFirstClickWithNoMoveBeforeItLandsWhereItIsMade) {
    const double pixel = 0.0254 / 96;
    const auto clickAtRest = [&](double x, double y) {
        QTest::mouseClick(view, Qt::LeftButton, {}, PixelOf(x, y));
        run.Idle();
    };
    const auto lineStart = [&](int32_t position) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, position, o);
        double start[2] = {0, 0};
        std::memcpy(start, o.fissa + kOffOrigine, sizeof start);
        TerminateOggetto(o);
        return std::pair<double, double>(start[0], start[1]);
    };
    // Inserisci > Linea chosen with the pointer resting over the drawing, then clicked there.
    Choose(kMenuLinea);
    clickAtRest(0.03, 0.02);
    ClickAt(0.08, 0.06);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    ASSERT_EQ(Objects(), 1);
    auto [x, y] = lineStart(1);
    EXPECT_NEAR(x, 0.03, pixel);
    EXPECT_NEAR(y, 0.02, pixel);
    // The next command, the pointer still resting where the last one ended.
    Choose(kMenuLinea);
    clickAtRest(0.08, 0.06);
    ClickAt(0.10, 0.02);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    ASSERT_EQ(Objects(), 2);
    std::tie(x, y) = lineStart(2);
    EXPECT_NEAR(x, 0.08, pixel);
    EXPECT_NEAR(y, 0.06, pixel);
}

// Modifica > Estendi on a polyline of one segment between two walls: the end picked grows to the
// wall on its side, the other stays.
TEST_F(DrawingCommands, ExtendGrowsAOneSegmentPolylineAtTheEndPicked) {
    struct Case {
        const char* name;
        double pick;
        double start, end;
    };
    const double pixel = 0.0254 / 96;
    for (const Case& c :
         {Case{"picked near its start", 0.055, 0.02, 0.08}, Case{"picked near its end", 0.075, 0.05, 0.11}}) {
        SCOPED_TRACE(c.name);
        for (int32_t code : accesstest::Codes(*frame->m_pModule)) {
            OggettoEspanso none{};
            AccessMDOgg(*run.app().EngineDocument(), *frame->m_pModule, none,
                        BoxElementFind(frame->m_pModule->oggetti, code), kAccessoElimina, 0, 0);
        }
        AddLine(0.02, 0.0, 0.02, 0.09);
        AddLine(0.11, 0.0, 0.11, 0.09);
        geotest::Polilinea polyline({{kElementoSegmento, {0.03, 0, 0}}}, {0.05, 0.05, 0});
        const int32_t code = Insert(polyline.o);
        Choose(kMenuEstendi);
        ClickAt(0.02, 0.03);
        ClickAt(0.11, 0.03);
        ClickAt(0.13, 0.08, Qt::RightButton);
        ClickAt(c.pick, 0.05);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, BoxElementFind(frame->m_pModule->oggetti, code), o);
        Vettore3 start{}, end{};
        GetPointOnCurve(o, start, 0.0, 1, 0);
        GetPointOnCurve(o, end, 1.0, 1, 0);
        TerminateOggetto(o);
        EXPECT_NEAR(start.x, c.start, 1e-9);
        EXPECT_NEAR(end.x, c.end, 1e-9);
        EXPECT_NEAR(start.y, 0.05, pixel);
    }
}

// The texts of the labels of a module, in drawing order.
std::vector<std::u16string> LabelTexts(const RecordModulo& module) {
    std::vector<std::u16string> texts;
    for (int32_t pos = 1; pos <= module.oggetti.count; ++pos) {
        if (accesstest::Descriptor(module, pos).tipo != kTipoScritta) continue;
        accesstest::Oggetto o(kTipoScritta);
        EspandiOggettoModulo(module, pos, o.o);
        texts.emplace_back(reinterpret_cast<const char16_t*>(o.o.fissa + kOffScrittaTesto),
                           o.o.fissa[kOffScrittaNumCaratteri]);
    }
    return texts;
}

// Modifica > Esplodi of a label made one label per UTF-16 unit, so a character of two units (a
// mathematical letter, an emoji) came apart into two labels of half a character each, saved so.
// Each whole character is now one label, and File > Salva and opening again gives them back.
TEST_F(DrawingCommands, ExplodingALabelKeepsEachCharacterOfTwoUnitsWhole) {
    const std::u16string text = u"A\U0001D400 \U0001F600B";
    OggettoEspanso label{};
    texttest::MakeLabel(label, text, 1, 1.0, {0.03, 0.04, 0}, texttest::Identity(), texttest::Style(0.01));
    Insert(label);
    TerminateOggetto(label);
    ASSERT_EQ(LabelTexts(*frame->m_pModule), std::vector<std::u16string>{text});
    Choose(kMenuEsplodi);
    ClickAt(0.031, 0.043);
    ClickAt(0.11, 0.08, Qt::RightButton);
    const std::vector<std::u16string> pieces{u"A", u"\U0001D400", u"\U0001F600", u"B"};
    EXPECT_EQ(LabelTexts(*frame->m_pModule), pieces);

    const QString path = QString::fromStdString(run.folder()) + "/Esplosa.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
    view = nullptr;
    frame = nullptr;
    run.app().OnFileNew();
    run.Idle();
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    run.Idle();
    Box* drawings = nullptr;
    GetPointerBoxModuli(*run.app().EngineDocument(), kModuloDisegno, drawings);
    ASSERT_TRUE(drawings && drawings->count >= 1);
    const RecordModulo& reopened =
        *reinterpret_cast<const ElementModulo*>(BoxElementAt(*drawings, 1))->modulo;
    EXPECT_EQ(LabelTexts(reopened), pieces);
}

} // namespace

} // namespace drawing_commands_test
