// The preferences as the user edits them in their sheet: the three pages, their checks, what
// "OK" and "Annulla" leave in the program, and what the next start reads from the profile.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "cad/app/cad_doc.h"
#include "cad/app/preferences.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/shell/color_dialog.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace preferences_test {

namespace {

using apptest::RunningApp;
using dialogtest::ClickControl;
using dialogtest::TypeInto;

// The documents go to the test's own folder, which exists.
QString UseTestFolder(RunningApp& run) {
    // A folder that exists is kept, so a later call returns the same path and a test can compare
    // against it after the sheet has closed. The slash is added because the program holds its
    // folders with one at the end.
    if (!QDir(run.app().m_strDefaultFolder).exists())
        run.app().m_strDefaultFolder = QString::fromStdString(run.folder()) + "/";
    return run.app().m_strDefaultFolder;
}

// Runs the preferences command with handler driving the sheet. Whatever the handler leaves
// open is cancelled, so a failed expectation never leaves the test waiting on the sheet.
void RunPreferences(RunningApp& run, const std::function<void(CPropertySheet&)>& handler) {
    // The save page refuses a folder that does not exist, so a valid one has to be in place before
    // the sheet reads it.
    UseTestFolder(run);
    // The handler is armed before the command is sent, because the sheet runs inside SendMessage
    // and that call returns only once the sheet is closed.
    modaltest::WhenModal<CPropertySheet>([handler](CPropertySheet& sheet) {
        handler(sheet);
        // A failed ASSERT in the handler returns from the handler alone, so control still comes
        // here with the sheet open.
        if (sheet.isVisible()) sheet.PressCancel();
    });
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreferences, 0), 0);
}

// Page has to be the class the sheet holds at index: the background page at 0, the monitor scale
// at 1, the save page at 2.
template <class Page> Page& PageOf(CPropertySheet& sheet, int index) {
    return *dynamic_cast<Page*>(sheet.GetPage(index));
}

// The arrows are child buttons of control 1598, found by their object names, "up" and "down".
QToolButton* Arrow(CPrefSavePage& page, const char* name) {
    return page.GetDlgItem(1598)->findChild<QToolButton*>(name);
}

// Edits the first and last pages in one visit, then follows the values through three places: the
// running program, the profile it leaves, and a second program object that reads that profile.
TEST(Preferences, OkAppliesEveryPageAndTheNextStartReadsThemBack) {
    QTemporaryDir documents;
    const QString folder = documents.path();
    RunningApp run;
    ASSERT_TRUE(run.started());
    RunPreferences(run, [&](CPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QString("Preferenze"));
        ASSERT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(sheet.Tabs()->tabText(0), QString("Sfondo"));
        EXPECT_EQ(sheet.Tabs()->tabText(2), QString("Salvataggio"));
        auto& background = PageOf<CPrefBackgroundPage>(sheet, 0);
        EXPECT_TRUE(background.GetDlgItem(1478)->isEnabled());
        EXPECT_FALSE(background.GetDlgItem(1592)->isEnabled());
        // Choosing the picture swaps which controls are live: the colour button 1478 goes off and
        // the layout list 1592 comes on.
        ClickControl(background, 1589);
        EXPECT_FALSE(background.GetDlgItem(1478)->isEnabled()) << "a picture has no colour";
        EXPECT_TRUE(background.GetDlgItem(1592)->isEnabled());
        auto* layout = qobject_cast<QComboBox*>(background.GetDlgItem(1592));
        ASSERT_EQ(layout->count(), 3);
        EXPECT_EQ(layout->itemText(1), QString("Affiancata"));
        layout->setCurrentIndex(2);

        ASSERT_TRUE(sheet.SetActivePage(2));
        auto& save = PageOf<CPrefSavePage>(sheet, 2);
        // One click has to turn the backup copy off, as m_bCreateBAK is expected false below.
        ClickControl(save, 1595);
        // Each click moves the interval by one, so two clicks take it from 1 to the 3 expected
        // below.
        QTest::mouseClick(Arrow(save, "up"), Qt::LeftButton);
        QTest::mouseClick(Arrow(save, "up"), Qt::LeftButton);
        EXPECT_EQ(GetWindowText(save.GetDlgItem(1597)), QString("3"));
        // The path is typed without a closing slash, while the value expected afterwards has one.
        TypeInto(save, 1756, folder);
        sheet.PressOK();
        EXPECT_FALSE(sheet.isVisible());
    });
    CCADApp& app = run.app();
    EXPECT_EQ(app.m_nBackMode, 1);
    EXPECT_EQ(app.m_nBackImageMode, 2);
    EXPECT_FALSE(app.m_bCreateBAK);
    EXPECT_TRUE(app.m_bAutoSave);
    EXPECT_EQ(app.m_nAutoSaveTime, 3);
    EXPECT_EQ(app.m_strDefaultFolder, folder + "/") << "kept with a closing slash";
    // The program is closed and ended before the profile is opened, so the checks below see what
    // it left behind and not its live state.
    run.frame().SendMessage(WM_CLOSE);
    run.Exit();

    QSettings profile = run.Profile();
    EXPECT_EQ(profile.value("PrefSection/BackMode").toInt(), 1);
    EXPECT_EQ(profile.value("PrefSection/AutoSaveTime").toInt(), 3);
    EXPECT_EQ(profile.value("PrefSection/SavePath").toString(), folder + "/");
    // The colour was not edited, yet "OK" stores it with the rest. Its three bytes are equal, so
    // this check says nothing about their order.
    EXPECT_EQ(profile.value("PrefSection/BackColor").toUInt(), 0xA0A0A0u);
    // The next start of the program.
    CCADApp next;
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(next.m_nBackMode, 1);
    EXPECT_EQ(next.m_nBackImageMode, 2);
    EXPECT_FALSE(next.m_bCreateBAK);
    EXPECT_EQ(next.m_nAutoSaveTime, 3);
    EXPECT_EQ(next.m_strDefaultFolder, folder + "/");
    next.ExitInstance();
}

// Makes a valid edit on each page and then cancels. Values that pass their page's checks must
// still not reach the program until "OK".
TEST(Preferences, CancelChangesNothingAfterPagesWereVisited) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString folder = UseTestFolder(run);
    RunPreferences(run, [&](CPropertySheet& sheet) {
        ClickControl(PageOf<CPrefBackgroundPage>(sheet, 0), 1589);
        ASSERT_TRUE(sheet.SetActivePage(1));
        // 1.5 lies within the accepted 0.5 to 2.0. A refused value would hold the user on this
        // page and the next SetActivePage would fail.
        TypeInto(PageOf<CPrefScalaMonitorPage>(sheet, 1), 1489, "1.5");
        ASSERT_TRUE(sheet.SetActivePage(2));
        ClickControl(PageOf<CPrefSavePage>(sheet, 2), 1596);
        sheet.PressCancel();
    });
    EXPECT_EQ(run.app().m_nBackMode, 0);
    EXPECT_EQ(run.app().m_dMonitorScaleH, 1.0);
    EXPECT_TRUE(run.app().m_bAutoSave);
    EXPECT_EQ(run.app().m_strDefaultFolder, folder);
    // The key must be absent altogether, not merely hold the old folder: a cancelled sheet writes
    // no save path.
    EXPECT_FALSE(run.Profile().contains("PrefSection/SavePath"));
}

// Types a pair of factors, presses "OK" and expects either a closed sheet with both values stored,
// or one message, the focus on the wrong field and no way off the page.
TEST(Preferences, ScaleFactorsOutsideTheirRangeKeepTheUserOnTheMonitorPage) {
    struct Case {
        const char* horizontal;
        const char* vertical;
        int wrongField; // 0 when accepted
        const char* why;
    };
    const char* const kRange = "ATTENZIONE! Inserire un numero compreso tra 0.5 e 2.0.";
    const char* const kNoNumber = "ATTENZIONE! Numero non valido.";
    const char* const kComma = "ATTENZIONE! Numero non valido.\nIl separatore decimale è il punto: \"2.0\".";
    // Both limits are accepted: 0.5 and 2.0 pass, 0.49 does not. In the first and last cases the
    // horizontal factor is good, so the check has to go on to the vertical one. The comma gets its
    // own text, which shows the typed number with a point.
    for (const Case& c :
         {Case{"1", "3", 1490, kRange}, Case{"0.49", "1", 1489, kRange}, Case{"0.5", "2.0", 0, ""},
          Case{"abc", "1", 1489, kNoNumber}, Case{"2", "2,0", 1490, kComma}}) {
        // Each case starts a new program, so the factors begin at 1 again whatever the case before
        // stored.
        RunningApp run;
        ASSERT_TRUE(run.started());
        dialogtest::MessageRecorder messages;
        RunPreferences(run, [&](CPropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            auto& monitor = PageOf<CPrefScalaMonitorPage>(sheet, 1);
            EXPECT_EQ(GetWindowText(monitor.GetDlgItem(1489)), QString("1"));
            TypeInto(monitor, 1489, c.horizontal);
            TypeInto(monitor, 1490, c.vertical);
            sheet.PressOK();
            if (c.wrongField == 0) {
                EXPECT_FALSE(sheet.isVisible()) << c.horizontal << " " << c.vertical;
                return;
            }
            EXPECT_TRUE(sheet.isVisible()) << c.horizontal << " " << c.vertical;
            EXPECT_EQ(dialogtest::MessageRecorder::Texts(), std::vector<std::string>{c.why});
            // focusWidget gives the page's own focus child, so the check does not depend on the
            // window system having made the sheet active.
            EXPECT_EQ(monitor.focusWidget(), monitor.GetDlgItem(c.wrongField))
                << c.horizontal << " " << c.vertical;
            // Nor can another page be shown.
            EXPECT_FALSE(sheet.SetActivePage(0));
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
        });
        if (c.wrongField == 0) {
            EXPECT_EQ(run.app().m_dMonitorScaleH, 0.5);
            EXPECT_EQ(run.app().m_dMonitorScaleV, 2.0);
        } else {
            // RunPreferences has cancelled the refused sheet by now. The horizontal factor stays
            // 1.0 even in the case where the "2" typed for it was valid.
            EXPECT_EQ(run.app().m_dMonitorScaleH, 1.0);
        }
    }
}

TEST(Preferences, TheUserSizesFollowTheTypedFactors) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    RunPreferences(run, [&](CPropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(1));
        auto& monitor = PageOf<CPrefScalaMonitorPage>(sheet, 1);
        // The screen's width is read from the sheet, since it depends on the machine running the
        // test.
        const double screenWidth = GetWindowText(monitor.GetDlgItem(1491)).toDouble();
        EXPECT_GT(screenWidth, 0);
        TypeInto(monitor, 1489, "1.5");
        // The size follows while the user types, without "OK". The margin of one percent allows
        // for rounding in the shown text: a width of 300 must give 450, within 3.
        EXPECT_NEAR(GetWindowText(monitor.GetDlgItem(1493)).toDouble(), 1.5 * screenWidth,
                    0.01 * screenWidth);
        EXPECT_EQ(GetWindowText(monitor.GetDlgItem(1489)), QString("1.5")) << "the typed text stays";
    });
}

TEST(Preferences, TheIntervalStaysWithinItsLimitsAndFollowsTheAutosaveSwitch) {
    struct Case {
        int32_t start;
        const char* arrow;
        int32_t shown;
    };
    // At either limit the arrow has no effect: 32767 does not go up and 1 does not go down. The
    // third case shows the ordinary step, 5 to 4.
    for (const Case& c : {Case{32767, "up", 32767}, Case{1, "down", 1}, Case{5, "down", 4}}) {
        RunningApp run;
        ASSERT_TRUE(run.started());
        // The start value is set before the sheet opens, because the page takes its interval from
        // the program.
        run.app().m_nAutoSaveTime = c.start;
        RunPreferences(run, [&](CPropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            auto& save = PageOf<CPrefSavePage>(sheet, 2);
            QTest::mouseClick(Arrow(save, c.arrow), Qt::LeftButton);
            EXPECT_EQ(GetWindowText(save.GetDlgItem(1597)), QString::number(c.shown)) << c.start;
            // Without autosave its interval cannot be changed.
            ClickControl(save, 1596);
            for (int id : {1513, 1597, 1598, 1514})
                EXPECT_FALSE(save.GetDlgItem(id)->isEnabled()) << id;
            // The second click turns autosave on again, so "OK" stores the interval with its
            // controls enabled.
            ClickControl(save, 1596);
            EXPECT_TRUE(save.GetDlgItem(1598)->isEnabled());
            sheet.PressOK();
        });
        EXPECT_EQ(run.app().m_nAutoSaveTime, c.shown);
    }
}

// Two visits to the sheet: the first types a missing folder and is refused, the second presses
// "OK" without opening the save page.
TEST(Preferences, AFolderThatDoesNotExistIsRefusedAndAnUnvisitedPageKeepsTheFolder) {
    dialogtest::MessageRecorder messages;
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString folder = UseTestFolder(run);
    const QString missing = QString::fromStdString(run.folder()) + "/mancante";
    RunPreferences(run, [&](CPropertySheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(2));
        TypeInto(PageOf<CPrefSavePage>(sheet, 2), 1756, missing);
        sheet.PressOK();
        EXPECT_TRUE(sheet.isVisible());
        ASSERT_EQ(dialogtest::MessageRecorder::Texts().size(), 1u);
        // The closing slash is added before the folder is checked, so the message shows it
        // although it was not typed.
        EXPECT_EQ(dialogtest::MessageRecorder::Texts()[0],
                  ("ATTENZIONE! \"" + missing + "/\" non è un percorso valido.").toStdString());
    });
    EXPECT_EQ(run.app().m_strDefaultFolder, folder);
    // "OK" on the first page: the folder is stored as the document manager had it.
    RunPreferences(run, [&](CPropertySheet& sheet) { sheet.PressOK(); });
    EXPECT_EQ(run.app().m_strDefaultFolder, folder);
    // "OK" writes the folder to the profile even though its page was not shown, unlike "Annulla",
    // which leaves the key out.
    EXPECT_EQ(LVGetProfileString("PrefSection", "SavePath", QString()), folder);
}

// The save prompt's request, cancelled.
std::vector<FileDialogRequest> g_prompts;
// Returning false stands for the user's cancel. The request is stored so that the test can examine
// it once the command has returned.
bool TellAndCancel(const FileDialogRequest& request, FileDialogAnswer&) {
    g_prompts.push_back(request);
    return false;
}

// An account without a documents folder: the program makes the one the desktop names (or takes
// the home folder where it cannot be made), the sheet proposes it and accepts it with "OK", and
// "Salva con nome" starts in it.
TEST(Preferences, TheDefaultFolderIsTheUsersDocumentsFolderMadeWhenMissing) {
    struct Case {
        const char* what;
        const char* userDirs; // the desktop's user-dirs.dirs; nullptr: none
        bool blocked;         // a file stands where the documents folder would be
        const char* expected; // below the home folder
    } const cases[] = {
        {"no documents folder yet", nullptr, false, "Documents/"},
        {"the desktop names another", "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n", false, "Documenti/"},
        {"it cannot be made", nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogtest::MessageRecorder messages;
        // The home folder is prepared by this callback, because the program settles its default
        // folder as it starts and the files must be there by then.
        RunningApp run([&c](const std::string& folder) {
            const QString home = QString::fromStdString(folder);
            if (c.userDirs) {
                // Opening a file for writing does not create its folder, so the folder is made
                // first.
                QDir().mkpath(home + "/config");
                QFile dirs(home + "/config/user-dirs.dirs");
                ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
                dirs.write(c.userDirs);
            }
            if (c.blocked) {
                // Opening for writing leaves an empty file named Documents, and no folder of that
                // name can be made while it stands there.
                QFile file(home + "/Documents");
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        });
        ASSERT_TRUE(run.started());
        // With an empty c.expected this is the home folder itself with its slash, the fallback of
        // the blocked case.
        const QString expected = QString::fromStdString(run.folder()) + "/" + c.expected;
        ASSERT_TRUE(QDir(expected).exists());
        EXPECT_EQ(run.app().m_strDefaultFolder, expected);
        // RunPreferences is not used here: it would put the test's folder in place of a missing
        // one and hide a wrong default.
        modaltest::WhenModal<CPropertySheet>([&](CPropertySheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            EXPECT_EQ(GetWindowText(PageOf<CPrefSavePage>(sheet, 2).GetDlgItem(1756)), expected);
            sheet.PressOK();
            EXPECT_FALSE(sheet.isVisible()) << "the proposed folder is accepted";
            if (sheet.isVisible()) sheet.PressCancel();
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreferences, 0), 0);
        EXPECT_TRUE(dialogtest::MessageRecorder::Texts().empty());
        EXPECT_EQ(LVGetProfileString("PrefSection", "SavePath", QString()), expected);

        g_prompts.clear();
        // The earlier runner is put back right after the command, before any ASSERT that could
        // leave the test with this one still installed.
        const FileDialogRunner previous = SetFileDialogRunner(&TellAndCancel);
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdFileSaveAs, 0), 0);
        SetFileDialogRunner(previous);
        ASSERT_EQ(g_prompts.size(), 1u);
        EXPECT_FALSE(g_prompts[0].open);
        // cleanPath drops a closing slash, so the two paths compare equal whether or not the
        // prompt's folder has one.
        EXPECT_EQ(QDir::cleanPath(g_prompts[0].folder), QDir::cleanPath(expected));
    }
}

TEST(Preferences, TheColourButtonShowsTheChosenColourInTheSample) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    RunPreferences(run, [&](CPropertySheet& sheet) {
        auto& background = PageOf<CPrefBackgroundPage>(sheet, 0);
        QWidget* sample = background.GetDlgItem(1593);
        EXPECT_EQ(sample->palette().color(QPalette::Window), QColor(160, 160, 160));
        // This dialog opens inside the click on 1478 below, while the sheet is still up, so its
        // handler must be armed before that click.
        modaltest::WhenModal<CLVColorDialog>([](CLVColorDialog& dialog) {
            EXPECT_EQ(dialog.currentColor(), QColor(160, 160, 160));
            EXPECT_EQ(QColorDialog::customColor(0), QColor(130, 0, 0)) << "the first default custom colour";
            dialog.setCurrentColor(QColor(10, 20, 30));
            dialog.accept();
        });
        ClickControl(background, 1478);
        // The sample changes as soon as the colour dialog is accepted, before the sheet's "OK"
        // stores the colour.
        EXPECT_EQ(sample->palette().color(QPalette::Window), QColor(10, 20, 30));
        sheet.PressOK();
    });
    // Red is in the lowest byte: 10, 20, 30 are 0A, 14, 1E in hexadecimal, which gives 0x1E140A.
    EXPECT_EQ(run.app().m_crBackColor, 0x1E140Au);
}

QString gChosenPicture;
// The runner is a plain function that captures nothing, so the test hands it the path through
// gChosenPicture, set before the button is clicked.
bool ChoosePicture(const FileDialogRequest& request, FileDialogAnswer& answer) {
    EXPECT_EQ(request.filters.value(0), QString("Bitmap files (*.dib *.bmp)"));
    answer.path = gChosenPicture;
    return true;
}

// File names are compared without regard to case: SFONDO.BMP is the sfondo.bmp already loaded and
// keeps its image, while altro.bmp drops it.
TEST(Preferences, OnlyAnotherPictureDropsTheDecodedOne) {
    struct Case {
        const char* chosen;
        bool kept;
    };
    for (const Case& c : {Case{"/immagini/SFONDO.BMP", true}, Case{"/immagini/altro.bmp", false}}) {
        RunningApp run;
        ASSERT_TRUE(run.started());
        CCADApp& app = run.app();
        app.m_nBackMode = 1;
        app.m_strBackImageName = "/immagini/sfondo.bmp";
        // The image is set by hand and belongs to no file, so finding it still there after "OK"
        // shows that the decoded picture was left alone.
        app.m_backImage = QImage(4, 4, QImage::Format_RGB32);
        app.m_bBackImageLoaded = true;
        gChosenPicture = c.chosen;
        const FileDialogRunner previous = SetFileDialogRunner(&ChoosePicture);
        RunPreferences(run, [&](CPropertySheet& sheet) {
            auto& background = PageOf<CPrefBackgroundPage>(sheet, 0);
            EXPECT_TRUE(background.GetDlgItem(1591)->isEnabled());
            ClickControl(background, 1591);
            EXPECT_EQ(GetWindowText(background.GetDlgItem(1590)), QString(c.chosen));
            sheet.PressOK();
        });
        SetFileDialogRunner(previous);
        // The name takes the new spelling in both cases, even where the image is kept.
        EXPECT_EQ(app.m_strBackImageName, QString(c.chosen));
        EXPECT_EQ(!app.m_backImage.isNull(), c.kept) << c.chosen;
    }
}

} // namespace

} // namespace preferences_test
