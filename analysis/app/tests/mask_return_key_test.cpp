// The small masks with OK and Annulla given from the keyboard: each value typed and ended with
// Return, the Return that ends the last value gives the mask, as the menu commands open them.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <functional>
#include <vector>

#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/calc/analysis_commands.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "app_fixture.h"
#include "testsupport/modal_test_support.h"

namespace mask_return_key_test {

namespace {

using pxrtest::MenuItem;
using pxrtest::PxrAppTest;

struct ReturnCase {
    const char* name;
    int menu;                        // 2 Dati, 3 Analisi
    const char* item;                // the menu item that opens the mask
    bool meshFirst;                  // the command needs a mesh, made first with the sizes the project holds
    std::vector<const char*> values; // typed into the fields in turn, each ended with Return
    std::function<void()> expect;    // what the given mask left in the project
};

void PrintTo(const ReturnCase& entry, std::ostream* out) {
    *out << entry.name;
}

int32_t Confirm(MaskDescriptor&, int32_t) {
    return kMaskButtonOk;
}

class ReturnGivesTheMask : public PxrAppTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnGivesTheMask, OnItsLastValue) {
    const ReturnCase& entry = GetParam();
    Start();
    // The data check of a project this small is not the subject: it finds every group clean.
    const AnalysisInputRoutines installed = SetAnalysisInputRoutines({});
    AnalysisInputRoutines clean = installed;
    clean.checkGroup = [](const int32_t&, int32_t& errors) { errors = 0; };
    SetAnalysisInputRoutines(clean);
    struct Restore {
        AnalysisInputRoutines routines;
        ~Restore() { SetAnalysisInputRoutines(routines); }
    } restore{installed};
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.02, 0.02));
    calctest::PutBoundary({101, 101, 101, 101});
    DOC().meshSize[0] = DOC().meshSize[1] = 0.005;
    DOC().fireCurve = 1;
    DOC().exposureTime = 120.0;
    if (entry.meshFirst) {
        const pxr::shell::MaskDialogHook forms = pxr::shell::SetRecordFormHook(&Confirm);
        MenuItem(frame->menuBar()->actions().at(3)->menu(), QStringLiteral("Definizione Mesh"))->trigger();
        pxr::shell::SetRecordFormHook(forms);
        ASSERT_EQ(DOC().analysisBits & kAnalysisMesh, kAnalysisMesh);
    }
    QAction* item =
        MenuItem(frame->menuBar()->actions().at(entry.menu)->menu(), QString::fromUtf8(entry.item));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());

    QString title;
    std::vector<bool> openAfter; // the mask still open after each Return
    const bool seen = modaltest::WhileModal<CDOCDlgInputDlg>(
        [item] { item->trigger(); },
        [&](CDOCDlgInputDlg& form) {
            // The form gives its first field the focus as it opens: the keys go there.
            ASSERT_TRUE(QTest::qWaitFor([&form] {
                const QWidget* focus = QApplication::focusWidget();
                return focus && form.isAncestorOf(focus);
            })) << "no field of the form has the focus";
            title = form.windowTitle();
            QPointer<CDOCDlgInputDlg> open = &form;
            const std::vector<const char*> values =
                entry.values.empty() ? std::vector<const char*>{""} : entry.values;
            for (const char* value : values) {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
                    edit->selectAll();
                    QTest::keyClicks(edit, value);
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCoreApplication::processEvents();
                openAfter.push_back(open && open->isVisible());
            }
            if (open && open->isVisible()) open->EndDialog(kMaskButtonCancel);
        });

    ASSERT_TRUE(seen) << "the mask did not open";
    std::vector<bool> expected(openAfter.size(), true);
    expected.back() = false;
    EXPECT_EQ(openAfter, expected) << title.toStdString();
    entry.expect();
}

INSTANTIATE_TEST_SUITE_P(Masks, ReturnGivesTheMask,
                         ::testing::Values(ReturnCase{"MeshSize",
                                                      3,
                                                      "Definizione Mesh",
                                                      false,
                                                      {"0.004", "0.004"},
                                                      [] {
                                                          EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.004);
                                                          EXPECT_DOUBLE_EQ(DOC().meshSize[1], 0.004);
                                                      }},
                                           ReturnCase{"ExposureTime",
                                                      3,
                                                      "Analisi termica",
                                                      true,
                                                      {"3"},
                                                      [] { EXPECT_DOUBLE_EQ(DOC().exposureTime, 180.0); }},
                                           ReturnCase{"FireCurve",
                                                      2,
                                                      "Curve temperatura di incendio",
                                                      false,
                                                      {},
                                                      [] { EXPECT_EQ(DOC().fireCurve, 1); }}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace mask_return_key_test
