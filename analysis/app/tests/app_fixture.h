// A started PXR for window tests: an installation in a fresh temporary folder, the settings and
// the temporary files kept in that folder too, and the application object started offscreen as
// the program starts it (without its event loop). Boxes are recorded and answered.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

#include "analysis/app/application.h"
#include "analysis/app/main_frame.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/store/exchange_folder.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/install_folder.h"

namespace pxrtest {

// The item of a menu or of one of its sub-menus whose text, without its mnemonic, is text; the
// menus filled as when the user opens them.
inline QAction* MenuItem(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == text) return action;
        if (QAction* item = MenuItem(action->menu(), text)) return item;
    }
    return nullptr;
}

// The item of the analysis menu ("&Analisi") or of one of its sub-menus.
inline QAction* AnalysisItem(QMainWindow* frame, const QString& text) {
    return MenuItem(frame->menuBar()->actions().at(3)->menu(), text);
}

// The item of the data menu ("&Inserisci") whose text, without its mnemonic, is text; the menu is
// filled as when the user opens it.
inline QAction* DataItem(QMainWindow* frame, const QString& text) {
    QMenu* data = frame->menuBar()->actions().at(2)->menu();
    emit data->aboutToShow();
    for (QAction* action : data->actions())
        if (action->text().remove(QLatin1Char('&')) == text) return action;
    return nullptr;
}

// The recent-file item number of the File menu ("&1 path"), after the menu was opened.
inline QAction* RecentItem(QMainWindow* frame, int number) {
    QMenu* file = frame->menuBar()->actions().at(0)->menu();
    emit file->aboutToShow();
    for (QAction* action : file->actions())
        if (action->text().startsWith(QStringLiteral("&%1 ").arg(number))) return action;
    return nullptr;
}

class PxrAppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Prog/System"));
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QDir(root.path()).mkpath(QStringLiteral("config"));
        QDir(root.path()).mkpath(QStringLiteral("Torvelimax"));
        QFile cadData(root.filePath(QStringLiteral("Torvelimax/GifData")));
        ASSERT_TRUE(cadData.open(QIODevice::WriteOnly));
        cadData.write(root.filePath(QStringLiteral("Torvelimax/")).toUtf8());
        cadData.close();
        qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        pxr::shell::SetExecutableFolder(root.filePath(QStringLiteral("Prog")).toStdString());
    }

    // Starts the program; the engine's boxes are recorded from then on.
    void Start() {
        ASSERT_TRUE(app.InitInstance());
        // Window tests run without the CAD program: no drawing is written, so no refresh tries to
        // start one. The link and the drawings have tests of their own.
        SetCadDrawingWriter(nullptr);
        pxr::shell::SetMessageBoxHook([this](const pxr::shell::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            if (answers.empty()) return kIdOk;
            const int32_t answer = answers.front();
            answers.pop_front();
            return answer;
        });
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        // The message-list window as the user would see it, without its modal loop.
        frame->showCommandFile = [this](const QString& workFile, int32_t titleId) {
            pxr::app::CErrorMessageDlg dialog(frame);
            dialog.m_nMode = 1;
            dialog.m_strPath = workFile;
            dialog.m_nTitleId = titleId;
            ASSERT_TRUE(dialog.Create());
            shown.push_back({dialog.windowTitle(), dialog.Editor()->toPlainText()});
            dialog.EndDialog(IDOK);
        };
        frame->show();
    }

    void TearDown() override {
        if (frame) {
            app.ExitInstance();
            delete frame;
        }
        pxr::shell::SetMessageBoxHook({});
        pxr::shell::SetExecutableFolder("");
    }

    // The files left in the program's temporary folder, sorted.
    QStringList TemporaryFiles() const {
        QStringList files;
        QDirIterator it(root.filePath(QStringLiteral("runtime")), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }
    // The running program's session file and its owner file, sorted as TemporaryFiles.
    QStringList SessionFiles() const {
        QStringList files{app.Session().Path(), pxr::app::SessionOwnerFile(app.Session().Path())};
        files.sort();
        return files;
    }

    struct Shown {
        QString title;
        QString text;
    };

    QTemporaryDir root;
    pxr::app::CPXRApp app;
    pxr::app::CDOCMainFrame* frame = nullptr;
    std::vector<std::string> boxes;
    std::deque<int32_t> answers;
    std::vector<Shown> shown;
};

// A running program whose file dialogs answer with path: Command sends a menu command whose
// dialog is to choose file, a name under the test's folder.
class PxrFileCommandTest : public PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        previous_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest&, std::string& p) {
                p = path.toStdString();
                return true;
            });
    }
    void TearDown() override {
        pxr::shell::SetFileDialogHook(previous_);
        PxrAppTest::TearDown();
    }
    void Command(int32_t id, const QString& file) {
        path = root.filePath(file);
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }

    QString path;

  private:
    pxr::shell::FileDialogHook previous_;
};

} // namespace pxrtest
