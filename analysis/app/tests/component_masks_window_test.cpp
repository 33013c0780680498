/*
 * Drives the components mask through its menu item as a user would and checks the flags it leaves
 * in the engine's store. Triggering the item runs modal forms, so a repeating timer started
 * beforehand plays the user from inside their event loops. It records what each page shows in a
 * list whose length also decides which button to press next. The assertions run once the trigger
 * has returned.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/store/box_packet_store.h"
#include "app_fixture.h"

namespace component_masks_window_test {

namespace {

using pxrtest::PxrAppTest;

// What the user saw of one page of the components mask.
struct Page {
    QString title;
    QString firstBox;
    Qt::CheckState firstState = Qt::Unchecked;
};

TEST_F(PxrAppTest, TheComponentsItemOpensItsTwoPagesInTheRecordForm) {
    Start();
    // A concrete base section.
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    ASSERT_NE(kind, nullptr);
    *kind = 1;
    std::vector<Page> pages;
    int others = 0;
    // The user in front of the modal form: page 1 switches bar group 1 on and goes on, page 2
    // finishes.
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(modal);
        if (auto* other = qobject_cast<QDialog*>(modal); other && !form) {
            // Any other window (an error listing) is unexpected: closed, so the test cannot hang.
            ++others;
            other->reject();
            return;
        }
        // The mark stays on the form object, so a later tick that finds the same form still
        // visible does not answer it twice. The second page is therefore handled because it comes
        // as another form object.
        if (!form || !form->isVisible() || form->property("handled").toBool()) return;
        form->setProperty("handled", true);
        Page page;
        page.title = form->windowTitle();
        if (auto* box = qobject_cast<QCheckBox*>(form->FieldControl(2020))) {
            page.firstBox = box->text();
            page.firstState = box->checkState();
        }
        pages.push_back(page);
        // The page just recorded is counted: size 1 means the first page, left through 1007;
        // otherwise 1008 ends the sequence.
        if (pages.size() == 1) {
            if (auto* bars = qobject_cast<QCheckBox*>(form->FieldControl(2030))) bars->click();
            qobject_cast<QAbstractButton*>(form->FieldControl(1007))->click();
        } else {
            qobject_cast<QAbstractButton*>(form->FieldControl(1008))->click();
        }
    });
    user.start();

    QMenu* data = frame->menuBar()->actions().at(2)->menu();
    // The menu is not popped up here, so the signal it would send on opening is emitted by hand
    // before the item's enabled state is checked.
    emit data->aboutToShow();
    QAction* components = nullptr;
    for (QAction* action : data->actions())
        if (action->text().remove(QLatin1Char('&')) == "IMPOSTA SEZIONE") components = action;
    ASSERT_NE(components, nullptr);
    ASSERT_TRUE(components->isEnabled());
    components->trigger();
    user.stop();

    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].title, "ELEMENTI COMPONENTI LA SEZIONE");
    EXPECT_EQ(pages[0].firstBox, "Sezione 1 (Base)");
    EXPECT_EQ(pages[0].firstState, Qt::PartiallyChecked) << "the base section is always there";
    EXPECT_EQ(pages[1].title, "TIPO MATERIALE SEZIONI");
    EXPECT_TRUE(boxes.empty()) << "no \"Funzione non abilitata\"";
    EXPECT_EQ(others, 0);
    int32_t present = 0;
    GetBoxAttrB(present, 1001);
    EXPECT_EQ(present, 1);
    GetBoxAttrB(present, 2001);
    EXPECT_EQ(present, 1);
}

} // namespace

} // namespace component_masks_window_test
