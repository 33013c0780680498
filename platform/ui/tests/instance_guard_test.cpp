#include "platform/ui/instance_guard.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace instance_guard_test {

namespace {

// Each test gets its own runtime folder, as another user session would have.
class InstanceGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old_); }

    QTemporaryDir dir_;
    QByteArray old_;
};

TEST_F(InstanceGuardTest, TheFirstStartHoldsTheGuardAndALaterOneDoesNot) {
    CInstanceGuard first("guard-test");
    CInstanceGuard second("guard-test");
    EXPECT_TRUE(first.Acquire());
    EXPECT_TRUE(first.IsPrimary());
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(first.SocketPath().startsWith(dir_.path()));
}

TEST_F(InstanceGuardTest, ASocketLeftBehindWithoutItsHolderDoesNotStopTheNextStart) {
    // What a crash leaves: a listening socket file nobody serves any more, and no live lock.
    {
        QLocalServer leftover;
        leftover.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(leftover.listen(dir_.path() + "/guard-test"));
    }
    QFile stray(dir_.path() + "/guard-test");
    if (!stray.exists()) {
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.close();
    }
    CInstanceGuard next("guard-test");
    EXPECT_TRUE(next.Acquire());
    QStringList received;
    next.onArguments = [&](const QStringList& arguments) { received = arguments; };
    // The socket really serves now: a later start reaches it.
    CInstanceGuard later("guard-test");
    EXPECT_FALSE(later.Acquire());
    // The running copy confirms before it hands the arguments on from its event loop: the test
    // waits for both, the bounds far beyond what a busy machine takes.
    std::atomic<int> forwarded{-1};
    std::thread client([&] { forwarded = later.Forward({"/a b/è.grc", "-X"}, 60000) ? 1 : 0; });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return forwarded != -1 && (forwarded == 0 || !received.isEmpty()); }, 90000));
    client.join();
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(received, (QStringList{"/a b/è.grc", "-X"}));
}

TEST_F(InstanceGuardTest, ForwardWithoutARunningCopyGivesUpAfterItsTimeout) {
    CInstanceGuard lonely("guard-test");
    EXPECT_FALSE(lonely.Forward({"a"}, 200));
}

} // namespace

namespace {

TEST_F(InstanceGuardTest, AConnectionThatIsNotACopyOfTheProgramIsDropped) {
    CInstanceGuard running("guard-test");
    ASSERT_TRUE(running.Acquire());
    int calls = 0;
    running.onArguments = [&](const QStringList&) { ++calls; };
    for (const QByteArray& junk :
         {QByteArray("GET / HTTP/1.0\r\n\r\n"), QByteArray("1IVT\xff\xff\xff\x7f", 8)}) {
        QLocalSocket socket;
        socket.connectToServer(running.SocketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(junk);
        socket.flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000));
    }
    EXPECT_EQ(calls, 0);
}

} // namespace

} // namespace instance_guard_test
