// The message bus between processes, as seen from one process: named message numbers, published
// windows listed and reached, windows of ended processes dropped. The way across processes is
// tested with the real programs (the link between the CAD program and the analysis program).
#include "platform/ui/process_messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/user_temp_folder.h"
#include "platform/ui/wnd.h"

namespace process_messages_test {

namespace {

class AnsweringWnd : public CWnd {
  public:
    // The answer is the sum of all three arguments, so one lost on the way changes it. Only wParam
    // is recorded, which is enough to tell the calls apart.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back(wParam);
        return static_cast<LRESULT>(message) + static_cast<LRESULT>(wParam) + lParam;
    }
    std::vector<WPARAM> received;
};

class ProcessMessagesTest : public ::testing::Test {
  protected:
    // Gives the test a private runtime folder, so that windows published by programs of the real
    // session are not listed.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    std::vector<platform::RemoteWindow> Windows() {
        std::vector<platform::RemoteWindow> windows;
        // Returning true asks for the next window, so the list is complete.
        platform::EnumWindows([&](const platform::RemoteWindow& window) {
            windows.push_back(window);
            return true;
        });
        return windows;
    }

    QTemporaryDir dir;
    QByteArray saved;
};

TEST(NamedMessages, OneNameGivesOneNumberInTheRangeOfNamedMessages) {
    const UINT link = platform::RegisterWindowMessage("YYYToCADMessage");
    EXPECT_EQ(platform::RegisterWindowMessage("YYYToCADMessage"), link);
    EXPECT_GE(link, 0xC000u);
    EXPECT_LE(link, 0xFFFFu);
    // The names differ in their last letter only and must still get different numbers.
    EXPECT_NE(platform::RegisterWindowMessage("YYYToCADMessagf"), link);
    // 0 lies outside the range checked above, so it cannot be mistaken for a named message.
    EXPECT_EQ(platform::RegisterWindowMessage(""), 0u);
}

TEST_F(ProcessMessagesTest, APublishedWindowIsListedAndAnswersUntilItGoes) {
    EXPECT_TRUE(Windows().empty());
    AnsweringWnd window;
    // Declared outside the block so that the address outlives the publication and can be tried
    // again afterwards.
    platform::RemoteWindow remote;
    {
        // The publication lasts as long as this object. The window itself lives on after the
        // block, so the failures below come from the withdrawal alone.
        platform::CPublishedWindow published(&window);
        ASSERT_TRUE(published.IsPublished());
        remote = published.Window();
        EXPECT_EQ(Windows(), std::vector<platform::RemoteWindow>{remote});
        EXPECT_TRUE(platform::IsWindow(remote));
        LRESULT answer = 0;
        // The sum is 0xC100 + 2 + 5 = 0xC107, and the wait for it is bounded by 200 milliseconds.
        EXPECT_TRUE(platform::SendMessageTimeout(remote, 0xC100, 2, 5, platform::SMTO_NORMAL, 200, &answer));
        EXPECT_EQ(answer, 0xC100 + 2 + 5);
        EXPECT_TRUE(platform::PostMessage(remote, 0xC100, 4, 0));
        EXPECT_EQ(window.received, std::vector<WPARAM>{2}) << "a posted message waits for the event loop";
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.received, (std::vector<WPARAM>{2, 4}));
    }
    EXPECT_FALSE(platform::IsWindow(remote));
    EXPECT_TRUE(Windows().empty());
    LRESULT answer = 0;
    EXPECT_FALSE(platform::SendMessageTimeout(remote, 0xC100, 2, 5, platform::SMTO_NORMAL, 200, &answer));
    EXPECT_FALSE(platform::PostMessage(remote, 0xC100, 4, 0));
}

TEST_F(ProcessMessagesTest, TheWindowOfAnEndedProcessIsDroppedFromTheBus) {
    const QString bus = QString::fromStdString(platform::UserTempFolder("msgbus"));
    ASSERT_FALSE(bus.isEmpty());
    // An entry's name begins with the number of its process, here 2147483646, followed by a dash
    // and a further number.
    QFile left(bus + "2147483646-1"); // no such process
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    // Listing is also what cleans up: the stale file is skipped and removed by this call, as the
    // next check shows.
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(QFile::exists(left.fileName()));
    EXPECT_FALSE(platform::IsWindow({left.fileName(), 2147483646}));
}

} // namespace

} // namespace process_messages_test
