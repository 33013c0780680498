// Where the program's file dialogs start: beside the open project, wherever it lies, and in the
// user's documents folder for a project never saved; never in the folder the program was
// started from.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "analysis/app/document.h"
#include "app_fixture.h"

namespace file_dialog_folder_test {
namespace {

struct Command {
    UINT id;
    const char* name;
};

const Command kCommands[] = {
    {57601, "Apri"},         {57604, "Salva con nome"}, {21181, "Esporta file FdS"},
    {21160, "Carica Unita"}, {21161, "Salva Unita"},
};

class FileDialogFolder : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        savedHome = qgetenv("HOME");
        qputenv("HOME", root.filePath("home").toUtf8());
        QDir(root.path()).mkpath("home");
        QDir(root.path()).mkpath("progetti/travi");
        QDir(root.path()).mkpath("avvio");
        savedCurrent = QDir::currentPath();
        // The program was started from a folder of its own.
        QDir::setCurrent(root.filePath("avvio"));
    }
    void TearDown() override {
        QDir::setCurrent(savedCurrent);
        PxrAppTest::TearDown();
        qputenv("HOME", savedHome);
    }

    // The folder each command's file dialog showed first; the user cancels it.
    std::vector<QString> StartFolders() {
        std::vector<QString> folders;
        for (const Command& command : kCommands) {
            QString shown = QStringLiteral("(no file dialog)");
            QTimer user;
            user.setInterval(10);
            QObject::connect(&user, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible()) return;
                shown = dialog->directory().absolutePath();
                dialog->reject();
            });
            user.start();
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(command.id, 0), 0);
            user.stop();
            folders.push_back(shown);
        }
        return folders;
    }

    QByteArray savedHome;
    QString savedCurrent;
};

TEST_F(FileDialogFolder, EveryFileDialogStartsBesideTheOpenProject) {
    Start();
    const QString folder = root.filePath("progetti/travi");
    ASSERT_TRUE(app.Document()->DoSave(folder + "/col.pxr"));
    const std::vector<QString> folders = StartFolders();
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(folders[i], folder) << kCommands[i].name;
}

TEST_F(FileDialogFolder, ForAProjectNeverSavedEveryFileDialogStartsInTheDocumentsFolder) {
    Start();
    const std::vector<QString> folders = StartFolders();
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(folders[i], root.filePath("home/Documents")) << kCommands[i].name;
}

} // namespace
} // namespace file_dialog_folder_test
