// The masks as a user meets them on a desktop in Italian, German or with no language: the toolkit
// sets the C library to the desktop's locale, and the masks still show numbers with the point
// that their fields read, so a shown value can be edited and given back. A value refused when a
// field is left for a button raises one box.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/app/shell_callbacks.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/units.h"
#include "app_fixture.h"
#include "platform/ui/ansi_text.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace mask_numbers_locale_test {

namespace {

using pxrtest::AnalysisItem;
using pxrtest::DataItem;
using pxrtest::MenuItem;

constexpr int kEditBase = 2000, kRadioBase = 2040, kLabelBase = 2060;
constexpr int kOk = 1004, kCancel = 1005, kNext = 1007, kFinish = 1008;

// The field of a record form whose label left of it reads label.
QLineEdit* FieldLabelled(CDOCDlgInputDlg& form, const QString& label) {
    for (int i = 0; i < 20; ++i) {
        auto* text = qobject_cast<QLabel*>(form.FieldControl(kLabelBase + i));
        QString shown = text ? text->text().trimmed() : QString();
        if (shown.endsWith(QLatin1Char('='))) shown.chop(1);
        if (text && shown.trimmed() == label)
            return qobject_cast<QLineEdit*>(form.FieldControl(kEditBase + i));
    }
    return nullptr;
}

QAbstractButton* Button(QWidget& form, int id) {
    auto* dialog = dynamic_cast<CDialog*>(&form);
    return dialog ? qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id)) : nullptr;
}

// Replaces a field's text by typing, as a user does after clicking into it.
void TypeInto(QLineEdit* edit, const char* text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A press and a release on a button, the focus moving to it as the press gives it.
// A radio button takes the click on its mark.
void ClickButton(QAbstractButton* button) {
    const bool mark = qobject_cast<QRadioButton*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {},
                      mark ? QPoint(6, button->height() / 2) : button->rect().center());
}

// A click that should close a mask: when it stays open the test says so and closes it, so that
// the command under test returns.
void ExpectClosed(QWidget& mask, const char* what) {
    if (!mask.isVisible()) return;
    ADD_FAILURE() << what << " left \"" << mask.windowTitle().toStdString() << "\" open";
    if (auto* dialog = dynamic_cast<CDialog*>(&mask)) dialog->EndDialog(IDCANCEL);
}

// The program started under a C library locale, as the toolkit sets it from the desktop, with
// a user in front of its masks.
class MaskUser : public pxrtest::PxrAppTest {
  protected:
    void StartUnderLocale(const char* locale) {
        Start();
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        const bool comma = std::strcmp(locale, "C") != 0;
        ASSERT_STREQ(std::localeconv()->decimal_point, comma ? "," : ".");
        // The engine's boxes as the user meets them: real modal boxes, answered by the user below
        // while the test counts them and how many stood open at once.
        pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            maxOpen = std::max(maxOpen, ++open);
            const int32_t answer = pxr::app::ShowEngineMessageBox(
                QApplication::activeModalWidget(), platform::AnsiToQString(request.text),
                platform::AnsiToQString(request.caption), request.type);
            --open;
            return answer;
        });
    }
    void TearDown() override {
        user.stop();
        reader.stop();
        PxrAppTest::TearDown();
        std::setlocale(LC_ALL, "C");
    }

    // The user in front of the modal windows: every box is read and answered with its first
    // button; each new mask is handed to the next step of the script.
    void Script(std::vector<std::function<void(QWidget&)>> steps) {
        steps_ = std::move(steps);
        // A timer is not served again while its own handler runs, and the steps run inside
        // the masks' loops: the boxes have a reader of their own.
        reader.setInterval(10);
        QObject::connect(&reader, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && !box->buttons().isEmpty()) box->buttons().front()->click();
        });
        reader.start();
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("seen").toBool()) return;
            if (!dynamic_cast<CDOCDlgInputDlg*>(modal) && !dynamic_cast<CDOCMaskInputDlg*>(modal)) return;
            modal->setProperty("seen", true);
            if (next_ >= steps_.size()) {
                ADD_FAILURE() << "a mask more than the script expects: "
                              << modal->windowTitle().toStdString();
                if (auto* dialog = dynamic_cast<CDialog*>(modal)) dialog->EndDialog(IDCANCEL);
                return;
            }
            // Keys go to the focus of the active window: the mask's, once the window system has
            // made it active.
            if (!QTest::qWaitForWindowActive(modal)) ADD_FAILURE() << "the mask never became active";
            QPointer<QWidget> shown = modal;
            steps_[next_++](*modal);
            // A step that failed leaves its window: closed, so the test ends.
            if (::testing::Test::HasFatalFailure() && shown && shown->isVisible())
                if (auto* dialog = dynamic_cast<CDialog*>(shown.data())) dialog->EndDialog(IDCANCEL);
        });
        user.start();
    }
    size_t StepsDone() const { return next_; }

    QTimer user;
    QTimer reader;
    int open = 0;
    int maxOpen = 0;

  private:
    std::vector<std::function<void(QWidget&)>> steps_;
    size_t next_ = 0;
};

// The locale is the test's parameter.
class MaskNumbers : public MaskUser, public ::testing::WithParamInterface<const char*> {
  protected:
    void StartUnderLocale() { MaskUser::StartUnderLocale(GetParam()); }
};

// GEOMETRIA SEZIONE of the base section: "0.3" typed into B and H is taken and shown as it was
// typed; a negative B with a click straight on "Fine" raises its one box and keeps the form open.
TEST_P(MaskNumbers, TheSectionGeometryTakesAndShowsTheTypedValues) {
    StartUnderLocale();
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    ASSERT_NE(kind, nullptr);
    *kind = 1;
    QString title, shownBefore, shownH, shownB;
    size_t boxesOnFinish = 0;
    int openOnFinish = 0;
    Script({
        [](QWidget& page) {
            // Page 1: the shape.
            for (QRadioButton* radio : page.findChildren<QRadioButton*>())
                if (radio->text() == QStringLiteral("Sez. rettangolare simm. assi x,y")) ClickButton(radio);
            ClickButton(Button(page, kNext));
            ExpectClosed(page, "Avanti");
        },
        [&](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            title = form.windowTitle();
            QLineEdit* b = FieldLabelled(form, "B");
            QLineEdit* h = FieldLabelled(form, "H");
            ASSERT_TRUE(b && h);
            shownBefore = h->text();
            TypeInto(h, "0.3");
            QTest::keyClick(h, Qt::Key_Tab);
            EXPECT_TRUE(QTest::qWaitFor([&] { return h->text() != QStringLiteral("0.3"); }));
            shownH = h->text();
            // A width below zero, and the finish button clicked at once.
            TypeInto(b, "-0.3");
            const size_t before = boxes.size();
            maxOpen = 0;
            ClickButton(Button(form, kFinish));
            EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
            QTest::qWait(0);
            boxesOnFinish = boxes.size() - before;
            openOnFinish = maxOpen;
            // The form is the active window again once the box is gone, as a desktop makes it.
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            // The user mends the width and finishes.
            TypeInto(b, "0.3");
            QTest::keyClick(b, Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([&] { return b->text() != QStringLiteral("0.3"); }));
            shownB = b->text();
            ClickButton(Button(form, kFinish));
            ExpectClosed(form, "Fine");
        },
    });
    QAction* geometry =
        MenuItem(DataItem(frame, QStringLiteral("Geometria"))->menu(), QStringLiteral("Sezione 1 (Base)"));
    ASSERT_NE(geometry, nullptr);
    ASSERT_TRUE(geometry->isEnabled());
    geometry->trigger();

    EXPECT_EQ(StepsDone(), 2u);
    EXPECT_EQ(title, QStringLiteral("GEOMETRIA SEZIONE"));
    EXPECT_EQ(shownBefore, QStringLiteral("0.00"));
    EXPECT_EQ(shownH, QStringLiteral("0.30"));
    EXPECT_EQ(shownB, QStringLiteral("0.30"));
    EXPECT_EQ(boxesOnFinish, 1u);
    EXPECT_EQ(openOnFinish, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Assegnare un valore maggiore di zero");
}

// What the table shows in a cell.
QString CellText(CDOCMaskInputDlg& table, int32_t row, int32_t column) {
    LVCellInfo info;
    info.row = row;
    info.column = column;
    table.WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info));
    return info.text.trimmed();
}

// A strip 100 mm long drawn as a generic section with its lower-left corner at (-2.04749 mm,
// -155.054 mm), where the grid of 2 mm elements passes a twentieth of a millimetre from its corner,
// typed vertex by vertex into GEOMETRIA SEZIONE, then meshed from the menu, its 2 mm element sizes
// confirmed in DIMENSIONI ELEMENTO DI MESH. A strip 3 mm high, closer to itself than two element diagonals,
// is refused by the data check, which names its short edges; one 30 mm high meshes, without a message, into
// elements that hold its area.
TEST_P(MaskNumbers, ADrawnStripMeshesOrIsRefusedByTheDataCheck) {
    StartUnderLocale();
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    ASSERT_NE(kind, nullptr);
    *kind = 2;
    struct Case {
        const char* bottom; // typed, metres
        QString listing;    // the data check's listing, empty when it shows none
        bool meshed;
        double area; // m²
        QStringList shownVertices = {};
    };
    const QString shortEdge =
        QStringLiteral("Poligonale sezione 1, spigolo %1: lunghezza troppo piccola o nulla");
    Case cases[] = {
        {"-0.155054", shortEdge.arg(2) + "\n" + shortEdge.arg(4), false, 0},
        {"-0.182054", QString(), true, 0.003},
    };
    QString listing;
    // The data check's listing, read and closed by the user.
    QTimer lists;
    lists.setInterval(10);
    QObject::connect(&lists, &QTimer::timeout, [&] {
        auto* shown = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible()) return;
        listing = shown->Editor()->toPlainText();
        shown->EndDialog(IDOK);
    });
    lists.start();
    std::vector<std::function<void(QWidget&)>> steps;
    for (Case& c : cases) {
        steps.push_back([](QWidget& page) {
            // Page 1: the shape.
            for (QRadioButton* radio : page.findChildren<QRadioButton*>())
                if (radio->text() == QStringLiteral("Sez. geometrica generica")) ClickButton(radio);
            ClickButton(Button(page, kNext));
            ExpectClosed(page, "Avanti");
        });
        steps.push_back([&c](QWidget& page) {
            // Page 2: the vertices, one row each, typed cell after cell with Return.
            const char* const vertices[4][2] = {{"-0.00204749", c.bottom},
                                                {"0.09795251", c.bottom},
                                                {"0.09795251", "-0.152054"},
                                                {"-0.00204749", "-0.152054"}};
            auto& table = dynamic_cast<CDOCMaskInputDlg&>(page);
            CLVGridWnd* grid = table.Grid();
            ASSERT_NE(grid, nullptr);
            while (table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0) < 4) {
                ASSERT_NE(grid->AppendButton(), nullptr);
                ClickButton(grid->AppendButton());
            }
            for (int32_t row = 0; row < 4; ++row) {
                for (int32_t column = 0; column < 2; ++column) {
                    grid->SetCurrentCell(row, column);
                    grid->Client()->setFocus();
                    const char* value = vertices[row][column];
                    QTest::keyClick(grid->Client(), value[0]);
                    QTest::keyClicks(grid->m_editor, value + 1);
                    QTest::keyClick(grid->m_editor, Qt::Key_Return);
                }
            }
            for (int32_t row = 0; row < table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0); ++row)
                c.shownVertices << CellText(table, row, 0) + " " + CellText(table, row, 1);
            ClickButton(Button(table, kFinish));
            ExpectClosed(table, "Fine");
        });
        steps.push_back([](QWidget& page) {
            // The element sizes of 2 mm, confirmed as they stand.
            ClickButton(Button(page, kOk));
            ExpectClosed(page, "OK");
        });
    }
    Script(std::move(steps));
    size_t done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bottom);
        QAction* geometry = MenuItem(DataItem(frame, QStringLiteral("Geometria"))->menu(),
                                     QStringLiteral("Sezione 1 (Base)"));
        ASSERT_NE(geometry, nullptr);
        geometry->trigger();
        calctest::PutBoundary({101, 101, 101, 101});
        DOC().meshSize[0] = DOC().meshSize[1] = 0.002;
        boxes.clear();
        listing.clear();
        DOC().analysisBits = 0;
        QAction* mesh = AnalysisItem(frame, QStringLiteral("Definizione Mesh"));
        ASSERT_NE(mesh, nullptr);
        mesh->trigger();
        done += 3;

        ASSERT_EQ(StepsDone(), done);
        EXPECT_EQ(c.shownVertices.size(), 4) << c.shownVertices.join(", ").toStdString();
        EXPECT_EQ(boxes, std::vector<std::string>());
        EXPECT_TRUE(c.listing.isEmpty() ? listing.isEmpty() : listing.contains(c.listing))
            << listing.toStdString();
        EXPECT_EQ(DOC().analysisBits == kAnalysisMesh, c.meshed);
        if (c.meshed) {
            double area = 0;
            for (const ElementoMesh& element : calctest::MeshElements())
                area += element.area;
            // The outline in whole tenths of a millimetre: half of one along its perimeter at most.
            EXPECT_NEAR(area, c.area, 0.5e-4 * 0.26);
        }
    }
}

// DIMENSIONI ELEMENTO DI MESH: a digit appended to the shown size is taken; then TEMPO DI
// ESPOSIZIONE AL FUOCO refuses -60 clicked straight into OK with one box.
TEST_P(MaskNumbers, AShownMeshSizeTakesAnAppendedDigitAndANegativeTimeOneBox) {
    StartUnderLocale();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = DOC().meshSize[1] = 0.01;
    QString shownSize, typedSize;
    bool sizeTaken = false;
    size_t boxesOnOk = 0;
    int openOnOk = 0;
    Script({
        [&](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            auto* size = qobject_cast<QLineEdit*>(form.FieldControl(kEditBase));
            ASSERT_NE(size, nullptr);
            shownSize = size->text();
            size->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(size, Qt::Key_End);
            QTest::keyClicks(size, "5");
            typedSize = size->text();
            QTest::keyClick(size, Qt::Key_Tab);
            // The field shows the value it took before the focus moves on; only the move says the
            // size was taken, however long a busy machine takes to get there.
            sizeTaken = QTest::qWaitFor([&] { return form.focusWidget() != size; }, 20000);
            ClickButton(Button(form, kOk));
            ExpectClosed(form, "OK");
        },
        [&](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            auto* time = qobject_cast<QLineEdit*>(form.FieldControl(kEditBase));
            ASSERT_NE(time, nullptr);
            TypeInto(time, "-60");
            const size_t before = boxes.size();
            maxOpen = 0;
            ClickButton(Button(form, kOk));
            EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
            QTest::qWait(0);
            boxesOnOk = boxes.size() - before;
            openOnOk = maxOpen;
            ClickButton(Button(form, kCancel));
            ExpectClosed(form, "Annulla");
        },
    });
    QAction* mesh = AnalysisItem(frame, QStringLiteral("Definizione Mesh"));
    ASSERT_NE(mesh, nullptr);
    mesh->trigger();
    QAction* thermal = AnalysisItem(frame, QStringLiteral("Analisi termica"));
    ASSERT_NE(thermal, nullptr);
    ASSERT_TRUE(thermal->isEnabled()) << "the mesh is made";
    thermal->trigger();

    EXPECT_EQ(StepsDone(), 2u);
    EXPECT_EQ(shownSize, QStringLiteral("0.01"));
    EXPECT_EQ(typedSize, QStringLiteral("0.015"));
    EXPECT_TRUE(sizeTaken);
    EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.015);
    EXPECT_EQ(boxesOnOk, 1u);
    EXPECT_EQ(openOnOk, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Assegnare un valore maggiore di zero");
}

// SOLLECITAZIONI DI VERIFICA: a row walked with Return past its last column opens the next row,
// which holds the shown defaults; OK then takes the table.
TEST_P(MaskNumbers, AVerificationRowWalkedWithReturnIsTakenByOk) {
    StartUnderLocale();
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    ASSERT_NE(kind, nullptr);
    *kind = 1;
    DOC().domainType = 3;
    QString shownDefault;
    bool closed = false;
    Script({
        [&](QWidget& page) {
            auto& table = dynamic_cast<CDOCMaskInputDlg&>(page);
            CLVGridWnd* grid = table.Grid();
            ASSERT_NE(grid, nullptr);
            // Two rows made with "+", which the engine fills with its defaults.
            while (table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0) < 2) {
                const LRESULT before = table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0);
                ASSERT_NE(grid->AppendButton(), nullptr);
                ASSERT_TRUE(grid->AppendButton()->isVisible());
                ClickButton(grid->AppendButton());
                ASSERT_EQ(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0), before + 1);
            }
            grid->SetCurrentCell(0, 0);
            grid->Client()->setFocus();
            for (const char* value : {"-300000", "15000", "2000", "Caso 1"}) {
                QTest::keyClick(grid->Client(), value[0]);
                QTest::keyClicks(grid->m_editor, value + 1);
                QTest::keyClick(grid->m_editor, Qt::Key_Return);
            }
            // Past the row's last column the editor opens on the next row, with its shown value.
            ASSERT_TRUE(grid->m_editor->isVisible());
            shownDefault = grid->m_editor->text();
            ClickButton(Button(table, 1));
            closed = !table.isVisible();
            ExpectClosed(table, "OK");
        },
    });
    QAction* actions = DataItem(frame, QStringLiteral("Sollecitazioni di verifica"));
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->isEnabled());
    actions->trigger();

    EXPECT_EQ(StepsDone(), 1u);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(shownDefault.isEmpty());
    EXPECT_FALSE(shownDefault.contains(QLatin1Char(','))) << shownDefault.toStdString();
    int32_t rows = 0;
    GetBoxAttrA(rows, 4011);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(boxes.empty());
}

// DIMENSIONI ELEMENTO DI MESH: every text that is not a size, given with a click on OK or with
// Return, is refused with one box that says why, and the form stays open; a size beyond what the
// project keeps is refused with the limits. A size then given is taken; a refused text left for
// "Annulla" is not said again.
TEST_P(MaskNumbers, ARefusedMeshSizeSaysWhyOnce) {
    StartUnderLocale();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = DOC().meshSize[1] = 0.01;
    struct Refusal {
        const char* typed;
        bool withReturn; // else a click on OK
        std::string box;
    };
    const std::string number = "Immettere un numero.";
    const std::string beyond = "Immettere un numero compreso tra -1e+300 e 1e+300.";
    const auto point = [](const char* dotted, const char* typed) {
        return std::string("Immettere un numero con il punto come separatore decimale (") + dotted +
               ", non " + typed + ").";
    };
    const Refusal refusals[] = {
        {"30,5", false, point("30.5", "30,5")},
        {"0,5", true, point("0.5", "0,5")},
        {"1,5,2", false, number},
        {"abc", false, number},
        {"", true, number},
        {"", false, number},
        {"1e301", false, beyond},
        {"-2e300", true, beyond},
        {"1e400", false, beyond},
        {"1e-400", true, number},
    };
    struct Seen {
        size_t boxes = 0;
        int open = 0;
        std::string text;
        bool visible = false;
        QString shown;
    };
    std::vector<Seen> seen;
    // A text refused as no number, or a number the field refuses, then "Annulla": the form goes
    // without another word.
    struct Cancelled {
        const char* typed;
        size_t boxesBefore = 0, boxesAfter = 0;
    };
    Cancelled cancelled[] = {{"abc"}, {"-1"}};
    const auto cancelAfterRefusal = [this](Cancelled& entry) {
        return [this, &entry](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            auto* size = qobject_cast<QLineEdit*>(form.FieldControl(kEditBase));
            ASSERT_NE(size, nullptr);
            TypeInto(size, entry.typed);
            const size_t before = boxes.size();
            ClickButton(Button(form, kOk));
            EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
            entry.boxesBefore = boxes.size() - before;
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            ClickButton(Button(form, kCancel));
            ExpectClosed(form, "Annulla");
            QTest::qWait(50);
            entry.boxesAfter = boxes.size() - before;
        };
    };
    Script({
        [&](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            // The form may lay its fields out anew: the field is looked up each time.
            const auto field = [&form] { return qobject_cast<QLineEdit*>(form.FieldControl(kEditBase)); };
            for (const Refusal& r : refusals) {
                QLineEdit* size = field();
                ASSERT_NE(size, nullptr);
                TypeInto(size, r.typed);
                if (r.typed[0] == '\0' && !size->text().isEmpty()) QTest::keyClick(size, Qt::Key_Backspace);
                const size_t before = boxes.size();
                maxOpen = 0;
                if (r.withReturn)
                    QTest::keyClick(size, Qt::Key_Return);
                else
                    ClickButton(Button(form, kOk));
                EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
                // Any second box would come from events still waiting.
                QTest::qWait(50);
                Seen entry;
                entry.boxes = boxes.size() - before;
                entry.open = maxOpen;
                entry.text = boxes.size() > before ? boxes.back() : std::string();
                entry.visible = form.isVisible();
                seen.push_back(entry);
                if (!form.isVisible()) return;
                form.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            }
            ASSERT_NE(field(), nullptr);
            TypeInto(field(), "0.02");
            ClickButton(Button(form, kOk));
            ExpectClosed(form, "OK");
        },
        cancelAfterRefusal(cancelled[0]),
        cancelAfterRefusal(cancelled[1]),
    });
    QAction* mesh = AnalysisItem(frame, QStringLiteral("Definizione Mesh"));
    ASSERT_NE(mesh, nullptr);
    for (size_t i = 0; i < 1 + std::size(cancelled); ++i)
        mesh->trigger();

    EXPECT_EQ(StepsDone(), 1 + std::size(cancelled));
    for (const Cancelled& entry : cancelled) {
        EXPECT_EQ(entry.boxesBefore, 1u) << entry.typed;
        EXPECT_EQ(entry.boxesAfter, 1u) << entry.typed;
    }
    ASSERT_EQ(seen.size(), std::size(refusals));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::string("typed \"") + refusals[i].typed +
                     (refusals[i].withReturn ? "\", Return" : "\", OK"));
        EXPECT_EQ(seen[i].boxes, 1u);
        EXPECT_EQ(seen[i].open, 1);
        EXPECT_EQ(seen[i].text, refusals[i].box);
        EXPECT_TRUE(seen[i].visible);
    }
    EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.02);
}

// DIMENSIONI ELEMENTO DI MESH: a refused size (the desktop's decimal comma, a text that is no
// number, a size beyond what the project keeps, a size the field's check refuses) is selected
// whole after its box, so that the size typed straight after it, with no click, replaces it and
// is the size the project keeps.
TEST_P(MaskNumbers, ARefusedMeshSizeIsReplacedWholeByTheSizeTypedNext) {
    StartUnderLocale();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = DOC().meshSize[1] = 0.01;
    struct Case {
        const char* refused;
        const char* good;
        double kept;
    };
    const Case cases[] = {
        {"1,5", "0.015", 0.015}, {"1.5abc", "0.02", 0.02}, {"1e301", "0.025", 0.025}, {"-1", "0.03", 0.03}};
    struct Seen {
        bool wholeSelected = false;
        QString typed;
        size_t boxes = 0;
        double kept = 0;
    };
    std::vector<Seen> seen(std::size(cases));
    std::vector<std::function<void(QWidget&)>> steps;
    for (size_t i = 0; i < std::size(cases); ++i)
        steps.push_back([&, i](QWidget& page) {
            auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
            const auto field = [&form] { return qobject_cast<QLineEdit*>(form.FieldControl(kEditBase)); };
            ASSERT_NE(field(), nullptr);
            TypeInto(field(), cases[i].refused);
            const size_t before = boxes.size();
            QTest::keyClick(field(), Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            QLineEdit* size = field();
            ASSERT_NE(size, nullptr);
            seen[i].wholeSelected = size->hasFocus() && size->selectedText() == size->text();
            QTest::keyClicks(size, cases[i].good);
            seen[i].typed = size->text();
            ClickButton(Button(form, kOk));
            ExpectClosed(form, "OK");
            seen[i].boxes = boxes.size() - before;
        });
    Script(steps);
    QAction* mesh = AnalysisItem(frame, QStringLiteral("Definizione Mesh"));
    ASSERT_NE(mesh, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        mesh->trigger();
        seen[i].kept = DOC().meshSize[0];
    }
    EXPECT_EQ(StepsDone(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("refused \"") + cases[i].refused + "\", then \"" + cases[i].good + "\"");
        EXPECT_TRUE(seen[i].wholeSelected);
        EXPECT_EQ(seen[i].typed.toStdString(), cases[i].good);
        EXPECT_EQ(seen[i].boxes, 1u) << "the refusal's box only";
        EXPECT_DOUBLE_EQ(seen[i].kept, cases[i].kept);
    }
}

// SOLLECITAZIONI DI VERIFICA in kN and kN·m: a force or moment whose value in newtons no number
// of the project holds is refused with the limits in the shown unit; the limits are stored, shown
// back, exported as an FdS text and opened again from it.
TEST_P(MaskNumbers, VerificationActionsAtTheirLimitsAreStoredShownAndCarriedByTheExchangeText) {
    StartUnderLocale();
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    ASSERT_NE(kind, nullptr);
    *kind = 1;
    DOC().domainType = 3;
    // Forces in kN, so moments in kN·m; the program's units are given back at the end.
    uint8_t* force = nullptr;
    GetUnitRecord(1400, force);
    ASSERT_NE(force, nullptr);
    // The kilonewtons of the dialog: their factor with their kind.
    struct Kilonewtons {
        uint8_t* record;
        UnitRecordWide before{};
        explicit Kilonewtons(uint8_t* r) : record(r) {
            std::memcpy(&before, record, sizeof before);
            UnitRecordWide kilo = before;
            kilo.value = 1000.0;
            kilo.kind = 2;
            std::memcpy(record, &kilo, sizeof kilo);
        }
        ~Kilonewtons() { std::memcpy(record, &before, sizeof before); }
    } kilonewtons(force);
    std::vector<std::string> refusedBoxes;
    QStringList shown;
    Script({
        [&](QWidget& page) {
            auto& table = dynamic_cast<CDOCMaskInputDlg&>(page);
            CLVGridWnd* grid = table.Grid();
            ASSERT_NE(grid, nullptr);
            if (table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0) < 1) ClickButton(grid->AppendButton());
            ASSERT_EQ(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0), 1);
            grid->SetCurrentCell(0, 0);
            grid->Client()->setFocus();
            // Each cell: first what is refused, then the limit.
            const std::vector<std::pair<const char*, const char*>> cells = {
                {"1e306", "1e297"}, {"-1e306", "-1e297"}, {"1e400", "0.5"}};
            for (const auto& [refused, taken] : cells) {
                QTest::keyClick(grid->Client(), refused[0]);
                QTest::keyClicks(grid->m_editor, refused + 1);
                const size_t before = boxes.size();
                QTest::keyClick(grid->m_editor, Qt::Key_Return);
                EXPECT_TRUE(QTest::qWaitFor([&] { return open == 0 && boxes.size() > before; }));
                QTest::qWait(50);
                refusedBoxes.insert(refusedBoxes.end(), boxes.begin() + long(before), boxes.end());
                ASSERT_TRUE(grid->m_editor->isVisible()) << refused;
                grid->m_editor->selectAll();
                QTest::keyClicks(grid->m_editor, taken);
                QTest::keyClick(grid->m_editor, Qt::Key_Return);
            }
            for (int32_t column = 0; column < 3; ++column) {
                LVCellInfo info;
                info.row = 0;
                info.column = column;
                table.WindowProc(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&info));
                shown << info.text;
            }
            if (grid->m_editor->isVisible()) QTest::keyClick(grid->m_editor, Qt::Key_Escape);
            ClickButton(Button(table, 1));
            ExpectClosed(table, "OK");
        },
    });
    QAction* actions = DataItem(frame, QStringLiteral("Sollecitazioni di verifica"));
    ASSERT_NE(actions, nullptr);
    actions->trigger();
    ASSERT_EQ(StepsDone(), 1u);

    const std::string beyond = "Immettere un numero compreso tra -1e+297 e 1e+297.";
    EXPECT_EQ(refusedBoxes, (std::vector<std::string>{beyond, beyond, beyond}));
    EXPECT_EQ(shown, (QStringList{"1e+297", "-1e+297", "0.50"}));
    const auto stored = [] {
        std::vector<double> values(3, 0.0);
        int32_t size = 0, rows = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, rows, 4011, b);
        if (data && rows >= 1 && size >= 24) std::memcpy(values.data(), data, 24);
        return values;
    };
    const std::vector<double> before = stored();
    EXPECT_DOUBLE_EQ(before[0], 1e300);
    EXPECT_DOUBLE_EQ(before[1], -1e300);
    EXPECT_DOUBLE_EQ(before[2], 500.0);

    // File > Esporta file FdS, then File > Apri of that text.
    user.stop();
    reader.stop();
    boxes.clear();
    pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return (request.type & kMbButtonMask) == kMbOk ? kIdOk : kIdNo;
    });
    int logs = 0;
    const auto previousLog = pxr::shell::SetShowErrorFileHook([&](int32_t, int32_t) { ++logs; });
    const QString text = root.filePath(QStringLiteral("limiti.FdS"));
    const auto previousDialog =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& chosen) {
            chosen = text.toStdString();
            return true;
        });
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(21181, 0), 0); // "Esporta file FdS..."
    QFile exported(text);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_FALSE(bytes.contains('?')) << bytes.toStdString();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    pxr::shell::SetFileDialogHook(previousDialog);
    pxr::shell::SetShowErrorFileHook(previousLog);

    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - limiti.FdS"));
    // The export names what the format's blocks have no place for (the units in kN, the section
    // without a shape); then the open asks about the project it replaces.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Il formato FdS non ha posto per questi dati del progetto:", 0), 0u) << boxes[0];
    EXPECT_EQ(boxes[1], "Salvare le modifiche a Senza nome?");
    EXPECT_EQ(logs, 1);
    const std::vector<double> after = stored();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(after[i], before[i], std::fabs(before[i]) * 1e-4) << i;
}

// Keys as a quick typist gives them, each to the control that has the focus as it comes, with no
// pause in which the form could finish what an earlier key began: '\t' is Tab, '\b' Shift+Tab,
// '>' End, '\r' Return, '!' a click on OK; at '~' the program gets its turn, as between two bursts of keys,
// and does what the keys before asked for. Typing stops once the form is closed.
void TypeAtOnce(CDOCDlgInputDlg& form, const char* keys) {
    for (const char* key = keys; *key && form.isVisible(); ++key) {
        if (*key == '~') {
            // What the keys asked for, and what that asked for in turn.
            for (int pass = 0; pass < 2; ++pass)
                QCoreApplication::processEvents();
            continue;
        }
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && form.isAncestorOf(focus) ? focus : &form;
        if (*key == '\t')
            QTest::keyClick(target, Qt::Key_Tab);
        else if (*key == '\b')
            QTest::keyClick(target, Qt::Key_Tab, Qt::ShiftModifier);
        else if (*key == '>')
            QTest::keyClick(target, Qt::Key_End);
        else if (*key == '\r')
            QTest::keyClick(target, Qt::Key_Return);
        else if (*key == '!')
            ClickButton(Button(form, kOk));
        else
            QTest::keyClick(target, *key);
    }
}

struct QuickCase {
    const char* name;
    const char* item;             // the Analisi or Dati item that opens the form
    const char* keys;             // typed from the moment the form is active, as TypeAtOnce reads them
    std::vector<double> expected; // the values the project holds once the form is closed
};

void PrintTo(const QuickCase& entry, std::ostream* out) {
    *out << entry.name;
}

std::vector<double> MeshSizes() {
    return {DOC().meshSize[0], DOC().meshSize[1]};
}

// PARAMETRI TERMICI FRONTIERA, its editable values in the order of their fields.
std::vector<double> BoundaryThermalValues() {
    const double* v = DOC().boundaryThermal;
    return {v[kHotFaceCc],        v[kHotFaceCi],  v[kInitialTemperature],
            v[kTemperatureRatio], v[kColdFaceCc], v[kColdFaceCi]};
}

class QuickTyping : public MaskUser,
                    public ::testing::WithParamInterface<std::tuple<const char*, QuickCase>> {};

// DIMENSIONI ELEMENTO DI MESH of a new project (sizes 0) and PARAMETRI TERMICI FRONTIERA: every
// field typed into as fast as keys come, from the moment the form is active, moving on with Tab,
// Shift+Tab or Return and giving the form with Return or a click on OK. Every value typed is the
// one taken, none is refused, and the form closes with the key or click that gives it.
TEST_P(QuickTyping, EveryValueTypedIsTaken) {
    const QuickCase& entry = std::get<1>(GetParam());
    StartUnderLocale(std::get<0>(GetParam()));
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.04, 0.03));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = DOC().meshSize[1] = 0;
    for (double& value : DOC().boundaryThermal)
        value = 9;
    bool closed = false;
    QString title;
    Script({[&](QWidget& page) {
        auto& form = dynamic_cast<CDOCDlgInputDlg&>(page);
        title = form.windowTitle();
        TypeAtOnce(form, entry.keys);
        closed = !form.isVisible();
        ExpectClosed(form, entry.keys);
    }});
    QAction* item = AnalysisItem(frame, QString::fromUtf8(entry.item));
    if (!item) item = DataItem(frame, QString::fromUtf8(entry.item));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    EXPECT_EQ(StepsDone(), 1u);
    EXPECT_TRUE(closed) << title.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::vector<double> taken =
        std::string(entry.item) == "Definizione Mesh" ? MeshSizes() : BoundaryThermalValues();
    ASSERT_EQ(taken.size(), entry.expected.size());
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_NEAR(taken[i], entry.expected[i], 1e-9) << "field " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, QuickTyping,
    ::testing::Combine(
        ::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
        ::testing::Values(
            QuickCase{"MeshTabReturn", "Definizione Mesh", "0.002\t0.003\r", {0.002, 0.003}},
            QuickCase{"MeshReturnReturn", "Definizione Mesh", "0.002\r0.003\r", {0.002, 0.003}},
            QuickCase{"MeshTabOk", "Definizione Mesh", "0.002\t0.003!", {0.002, 0.003}},
            QuickCase{"MeshReturnOk", "Definizione Mesh", "0.002\r0.003!", {0.002, 0.003}},
            QuickCase{"MeshBackAgain", "Definizione Mesh", "0.002\t0.003\b0.004\t0.005\r", {0.004, 0.005}},
            QuickCase{"MeshOnToOk", "Definizione Mesh", "0.002\t0.003\t\r", {0.002, 0.003}},
            QuickCase{"MeshThereAndBack", "Definizione Mesh", "0.002\t\b\t0.003\r", {0.002, 0.003}},
            QuickCase{"MeshBackInTurn", "Definizione Mesh", "0.002\t\b~\t0.003\r", {0.002, 0.003}},
            QuickCase{"MeshBackToAppend", "Definizione Mesh", "0.00\t\b>~2\t0.003\r", {0.002, 0.003}},
            // The first size is longer than its field: the form is laid out anew while the second
            // is being typed.
            QuickCase{
                "MeshWiderInTurn", "Definizione Mesh", "0.00123456789\t0.00~3\r", {0.00123456789, 0.003}},
            QuickCase{"BoundaryTab",
                      "Parametri termici frontiera",
                      "\t21\t22\t23\t0.5\t24\t25!",
                      {21, 22, 23 + 273.15, 0.5, 24, 25}},
            QuickCase{"BoundaryReturn",
                      "Parametri termici frontiera",
                      "\t21\r22\r23\r0.5\r24\r25\r\r",
                      {21, 22, 23 + 273.15, 0.5, 24, 25}})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, QuickCase>>& info) {
        const std::string locale = std::get<0>(info.param);
        return std::string(std::get<1>(info.param).name) + "_" + locale.substr(0, locale.find('.'));
    });

INSTANTIATE_TEST_SUITE_P(Locales, MaskNumbers, ::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace

} // namespace mask_numbers_locale_test
