// The option masks reached from the "&Inserisci" menu, in the real record form.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"

namespace option_masks_menu_test {

namespace {

using pxrtest::DataItem;
using pxrtest::PxrAppTest;

// Searches the whole widget tree under the dialog and returns the first visible button whose text
// matches exactly, so a mnemonic "&" in the text would count as a difference. Gives nullptr when
// none matches, which callers check before they click.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text) return button;
    return nullptr;
}

// A new project's boundary form shows the defaults of the boundary (20 °C, the convection and
// radiation coefficients of the faces) before AUTO SET DATI is ticked, not 0 K and zeros.
TEST_F(PxrAppTest, ANewProjectsBoundaryFormShowsTheDefaults) {
    Start();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    QAction* item = DataItem(frame, QStringLiteral("Parametri termici frontiera"));
    ASSERT_NE(item, nullptr);
    struct Field {
        int column; // of mask 10020
        const char* shown;
    };
    const Field fields[] = {{3, "25.00"}, {4, "0.70"},  {5, "20.00"}, {6, "1.00"},
                            {10, "4.00"}, {11, "0.70"}, {12, "20.00"}};
    std::vector<std::string> shown;
    // The timer has to be queued before the trigger below: the form is modal, so trigger() returns
    // only once it closes, and this lambda runs inside the form's own event loop to read and close
    // it.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const Field& f : fields) {
            // Control ids count from 2000 while mask columns count from 1, so column 3 is control
            // 2002 and column 12 is control 2011.
            auto* edit = qobject_cast<QLineEdit*>(dialog->FieldControl(2000 + f.column - 1));
            // A missing field still adds an entry, which keeps shown in step with fields so that
            // the comparison below names the right column.
            shown.push_back(edit ? edit->text().toStdString() : "no field");
        }
        QPushButton* cancel = Button(dialog, QStringLiteral("Annulla"));
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    item->trigger();
    // An ASSERT inside the lambda leaves only the lambda, so this size check stops the test when
    // the form was not read to its end.
    ASSERT_EQ(shown.size(), std::size(fields));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], fields[i].shown) << "column " << fields[i].column;
}

TEST_F(PxrAppTest, TheBoundaryThermalCommandOpensItsFormWhereAutoSetDatiFillsTheDefaults) {
    Start();
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.4, 0.3));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().fireCurve = 2;
    // A value that matches none of the expected defaults, so the ones checked at the end must have
    // been filled in through the form.
    for (double& value : DOC().boundaryThermal) value = 9;
    QAction* item = DataItem(frame, QStringLiteral("Parametri termici frontiera"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());

    QString title;
    QString hotCc;
    // Both flags start opposite to what is expected, so the test fails if the lambda never sets
    // them.
    bool editable = true;
    bool secondHotFaceShown = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // Without a second hot face its convection has no field to edit.
        QWidget* second = dialog->FieldControl(2000 + 6);
        secondHotFaceShown = second && second->isEnabled();
        auto* autoSet = qobject_cast<QCheckBox*>(dialog->FieldControl(2020));
        ASSERT_NE(autoSet, nullptr);
        autoSet->click();
        // The form shows the rebuilt mask from its timer.
        const auto field = [dialog] { return qobject_cast<QLineEdit*>(dialog->FieldControl(2000 + 2)); };
        // The field is looked up again at each poll, for up to 5 seconds, rather than kept from
        // before the rebuild.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field() && field()->text() == QStringLiteral("50.00"); }, 5000));
        QLineEdit* cc = field();
        if (cc) {
            hotCc = cc->text();
            editable = cc->isEnabled() && !cc->isReadOnly();
        }
        QPushButton* ok = Button(dialog, QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    item->trigger();

    EXPECT_EQ(title, QStringLiteral("PARAMETRI TERMICI FRONTIERA"));
    EXPECT_FALSE(secondHotFaceShown);
    EXPECT_EQ(hotCc.toStdString(), "50.00");
    EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kHotFaceCc], 50.0);
    // Temperatures are stored in kelvin: 20 °C + 273.15 = 293.15.
    EXPECT_DOUBLE_EQ(DOC().boundaryThermal[kColdFaceTemperature], 293.15);
    EXPECT_EQ(DOC().savedFlag, 0);
    EXPECT_FALSE(editable);
}

} // namespace

} // namespace option_masks_menu_test
