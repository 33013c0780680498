// Runs the current test once more in a child process of the same test program whose locale is
// "C" (LC_ALL=C, LANG=C, no LANGUAGE), as on a desktop that names no language: what the child
// then shows depends on no language of the machine that runs the tests.
//
//   TEST_F(Suite, Name) {
//       if (!testsupport::InCLocaleChild()) return; // the parent: the child passed
//       ... the test proper, in the child ...
//   }
#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace testsupport {

inline constexpr char kCLocaleChild[] = "SUITE_C_LOCALE_CHILD";

// True in the child, where the test goes on; in the parent false, after a failure of the test
// when the child did not run it or did not pass.
inline bool InCLocaleChild() {
    if (qEnvironmentVariableIsSet(kCLocaleChild)) {
        // The child's locale must be the one asked for, or the test would prove nothing.
        EXPECT_EQ(QLocale::system().name(), QStringLiteral("C"));
        return true;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LC_CTYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.insert(QString::fromLatin1(kCLocaleChild), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

} // namespace testsupport
