// The recent files of the File menu, opened from the menu as the user does.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "analysis/app/document.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"
#include "platform/ui/profile.h"

namespace recent_files_test {
namespace {

using pxrtest::PxrAppTest;
using pxrtest::RecentItem;

// The recent-file items of the File menu as the user reads them, after the menu was opened.
QStringList RecentItems(QMainWindow* frame) {
    QMenu* file = frame->menuBar()->actions().at(0)->menu();
    emit file->aboutToShow();
    QStringList items;
    for (QAction* action : file->actions()) {
        const QString text = action->text();
        if (text.size() > 2 && text.startsWith(QLatin1Char('&')) && text.at(1).isDigit()) items << text;
    }
    return items;
}

struct RecentCase {
    const char* name;
    bool changed;   // the open project holds a change
    int32_t answer; // to "Salvare le modifiche?"
    bool opens;     // the chosen project is open afterwards
};

void PrintTo(const RecentCase& entry, std::ostream* out) {
    *out << entry.name;
}

class OpenFromRecentList : public PxrAppTest, public ::testing::WithParamInterface<RecentCase> {};

TEST_P(OpenFromRecentList, KeepsEveryEntryOnceWithTheOpenProjectFirst) {
    const RecentCase& entry = GetParam();
    // A user without recent files (the settings of an earlier test in this process are gone).
    for (int i = 1; i <= 4; ++i)
        platform::WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i),
                                     QString());
    Start();
    QStringList paths;
    for (const char* name : {"a.pxr", "ro.pxr", "col.pxr"})
        paths << root.filePath(QString::fromLatin1(name));
    for (const QString& path : paths)
        ASSERT_TRUE(app.Document()->DoSave(path));
    ASSERT_EQ(RecentItems(frame), (QStringList{"&1 " + paths[2], "&2 " + paths[1], "&3 " + paths[0]}));
    if (entry.changed) DOC().savedFlag = 0;
    answers.push_back(entry.answer);

    QAction* item = RecentItem(frame, 2);
    ASSERT_NE(item, nullptr);
    item->trigger();

    EXPECT_EQ(boxes.size(), entry.changed ? 1u : 0u);
    const QString open = entry.opens ? paths[1] : paths[2];
    EXPECT_EQ(app.Document()->GetPathName(), open);
    const QStringList expected = entry.opens
                                     ? QStringList{"&1 " + paths[1], "&2 " + paths[2], "&3 " + paths[0]}
                                     : QStringList{"&1 " + paths[2], "&2 " + paths[1], "&3 " + paths[0]};
    EXPECT_EQ(RecentItems(frame), expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenFromRecentList,
                         ::testing::Values(RecentCase{"Unchanged", false, kIdOk, true},
                                           RecentCase{"ChangedYes", true, kIdYes, true},
                                           RecentCase{"ChangedNo", true, kIdNo, true},
                                           RecentCase{"ChangedCancel", true, kIdCancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry of a project deleted since it joined the list: the user is told that its file cannot
// be opened, and the open project stays in the window.
TEST_F(PxrAppTest, AnEntryOfADeletedProjectSaysItsFileCannotBeOpened) {
    for (int i = 1; i <= 4; ++i)
        platform::WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i),
                                     QString());
    Start();
    const QString gone = root.filePath("Cancellato.pxr");
    const QString open = root.filePath("Aperto.pxr");
    ASSERT_TRUE(app.Document()->DoSave(gone));
    ASSERT_TRUE(app.Document()->DoSave(open));
    ASSERT_TRUE(QFile::remove(gone));

    QAction* item = RecentItem(frame, 2);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(), "&2 " + gone);
    item->trigger();

    EXPECT_EQ(boxes, std::vector<std::string>{("ATTENZIONE! Impossibile aprire il file \"" + gone +
                                               "\".\nIl sistema operativo ha ritornato l'errore 2 (hex "
                                               "0x00000002).")
                                                  .toStdString()});
    EXPECT_EQ(app.Document()->GetPathName(), open);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Aperto.pxr"));
    // The entry that failed leaves the list; the open project's stays.
    EXPECT_EQ(RecentItems(frame), QStringList{"&1 " + open});
}

// The entry of a project whose file was damaged since it joined the list: refused with a message,
// and offered no more.
TEST_F(PxrAppTest, AnEntryThatFailedToOpenLeavesTheList) {
    for (int i = 1; i <= 4; ++i)
        platform::WriteProfileString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i),
                                     QString());
    Start();
    const QString damaged = root.filePath("Rovinato.pxr");
    const QString open = root.filePath("Aperto.pxr");
    ASSERT_TRUE(app.Document()->DoSave(damaged));
    ASSERT_TRUE(app.Document()->DoSave(open));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(300, 'x'));
    file.close();

    QAction* item = RecentItem(frame, 2);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(), "&2 " + damaged);
    item->trigger();

    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app.Document()->GetPathName(), open);
    EXPECT_EQ(RecentItems(frame), QStringList{"&1 " + open});
}

} // namespace
} // namespace recent_files_test
