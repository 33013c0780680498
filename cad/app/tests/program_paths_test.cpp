/*
 * Checks how the program works out its exchange and data folders, and the path and file lookups
 * around them. The fixture gives each test a fresh program folder and redirects machine-wide
 * settings into the same temporary tree. A test then writes a GifData file or a FortranPath
 * setting, or neither, and calls Find, which reads the current state again each time. GifData
 * steers only the exchange folder and FortranPath only the data folder. The later tests call the
 * helper functions directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "cad/app/tests/document_test_support.h"
#include "cad/shell/program_paths.h"

namespace program_paths_test {

namespace {

// A temporary program folder and a machine-wide settings folder of its own.
class ProgramFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The space checks that the folder is taken as one name, and the closing slash matters
        // because the expected paths are built by appending to it.
        program_ = root_.path() + QStringLiteral("/prog dir/");
        ASSERT_TRUE(QDir().mkpath(program_));
        // QSettings::setPath does not affect QSettings objects that already exist, so this must
        // run before a test writes or looks up a setting. It holds for the whole process.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                           root_.path() + QStringLiteral("/etc"));
    }

    void WriteGifData(const QByteArray& bytes) {
        // WriteOnly truncates the file, so each case in a loop replaces the previous content. The
        // local QFile closes on return, so the bytes are on disk before Find runs.
        QFile file(program_ + QStringLiteral("GifData"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void SetFortranPath(const QString& value) {
        // The application name must equal the one Find passes. The object's destructor writes the
        // value out, so a later lookup sees it.
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Pelkari"),
                          QStringLiteral("Torvelimax"));
        machine.setValue(QStringLiteral("FortranPath"), value);
    }

    struct Folders {
        QString exchange, data, dataNoSlash;
    };
    Folders Find() {
        Folders f;
        SetupProgramPaths(program_, QStringLiteral("Torvelimax"), f.exchange, f.data, f.dataNoSlash);
        return f;
    }

    QTemporaryDir root_;
    QString program_;
};

TEST_F(ProgramFolder, WithoutGifDataOrFortranPathEveryFolderIsTheProgramFolder) {
    const Folders f = Find();
    EXPECT_EQ(f.exchange, program_);
    EXPECT_EQ(f.data, program_);
    EXPECT_EQ(f.dataNoSlash, program_.chopped(1));
}

TEST_F(ProgramFolder, GifDataNamesTheExchangeFolder) {
    struct Case {
        QByteArray content;
        QString expected; // relative to the temporary root when it does not start with "/"
    };
    // Relative names start at the program folder: "..\CADFiles\" climbs out of "prog dir" and
    // gives CADFiles/ under the root, while "CADFiles" stays inside it.
    const Case cases[] = {
        {"/srv/exchange", QStringLiteral("/srv/exchange/")},
        {"/srv/exchange/", QStringLiteral("/srv/exchange/")},
        {"/srv/exchange\n", QStringLiteral("/srv/exchange/")},
        {"/srv/exchange\r\n", QStringLiteral("/srv/exchange/")},
        {"/srv/sc\xc3\xa0mbio; rm -rf x", QStringLiteral("/srv/scàmbio; rm -rf x/")}, // just a name
        {"..\\CADFiles\\", QStringLiteral("CADFiles/")},
        {"CADFiles", QStringLiteral("prog dir/CADFiles/")},
    };
    for (const Case& c : cases) {
        WriteGifData(c.content);
        const QString expected = c.expected.startsWith(QLatin1Char('/'))
                                     ? c.expected
                                     : root_.path() + QLatin1Char('/') + c.expected;
        EXPECT_EQ(Find().exchange, expected) << c.content.toStdString();
        EXPECT_EQ(Find().data, program_) << "the data folder does not follow GifData";
    }
}

TEST_F(ProgramFolder, ADamagedGifDataLeavesTheExchangeFolderInTheProgramFolder) {
    // The explicit length 8 keeps the bytes after the NUL; without it the array would end at
    // "/srv/a", a valid name.
    const QByteArray cases[] = {
        QByteArray(),                          // empty
        QByteArray("\n"),                      // only a line end
        QByteArray("/srv/a\0b", 8),            // a NUL inside
        QByteArray("/srv/a\nb"),               // two lines
        QByteArray("/srv/\xff\xfe"),           // not UTF-8
        QByteArray(kMaxGifDataBytes + 1, 'a'), // longer than a folder name can be
    };
    for (const QByteArray& content : cases) {
        WriteGifData(content);
        EXPECT_EQ(Find().exchange, program_) << content.toStdString();
    }
    // The limit itself is still accepted: the name is relative, so the result is the program
    // folder, kMaxGifDataBytes letters and one added slash.
    WriteGifData(QByteArray(kMaxGifDataBytes, 'a'));
    EXPECT_EQ(Find().exchange.size(), program_.size() + kMaxGifDataBytes + 1);
}

TEST_F(ProgramFolder, FortranPathNamesTheDataFolderWithoutItsBuildFolder) {
    struct Case {
        QString value;
        QString data;
    };
    // Build folder names match in any case but only as whole names, so MySystem stays. From
    // Debug/System only System goes, and the Debug this uncovers is kept.
    const Case cases[] = {
        {QStringLiteral("/opt/fortran"), QStringLiteral("/opt/fortran/")},
        {QStringLiteral("/opt/fortran/Release/"), QStringLiteral("/opt/fortran/")},
        {QStringLiteral("/opt/fortran/debug"), QStringLiteral("/opt/fortran/")},
        {QStringLiteral("/opt/fortran/Debug/System"), QStringLiteral("/opt/fortran/Debug/")}, // one pass each
        {QStringLiteral("/opt/MySystem/"), QStringLiteral("/opt/MySystem/")},
        {QStringLiteral("\\opt\\fortran\\RELEASE\\"), QStringLiteral("/opt/fortran/")},
        {QString(), QString()}, // empty: the program folder
    };
    for (const Case& c : cases) {
        SetFortranPath(c.value);
        const Folders f = Find();
        const QString data = c.data.isEmpty() ? program_ : c.data;
        EXPECT_EQ(f.data, data) << c.value.toStdString();
        EXPECT_EQ(f.dataNoSlash, data.chopped(1));
        // No GifData exists here, so FortranPath must leave the exchange folder alone.
        EXPECT_EQ(f.exchange, program_);
    }
}

TEST(StripPathSuffix, RemovesOnlyAWholeTrailingFolderName) {
    struct Case {
        QString path, name, expected;
    };
    const Case cases[] = {
        {QStringLiteral("/a/Release/"), QStringLiteral("RELEASE"), QStringLiteral("/a/")},
        {QStringLiteral("/a/release"), QStringLiteral("RELEASE"), QStringLiteral("/a/")},
        {QStringLiteral("/a/PreRelease/"), QStringLiteral("RELEASE"), QStringLiteral("/a/PreRelease/")},
        {QStringLiteral("/a/b/"), QStringLiteral("DEBUG"), QStringLiteral("/a/b/")},
        {QStringLiteral("/a/Debug/x/"), QStringLiteral("DEBUG"), QStringLiteral("/a/Debug/x/")},
    };
    for (const Case& c : cases) {
        // StripPathSuffix edits its argument in place, so it works on a copy and the failure
        // message can still show the input.
        QString path = c.path;
        StripPathSuffix(path, c.name);
        EXPECT_EQ(path, c.expected) << c.path.toStdString();
    }
}

} // namespace

namespace {

TEST(FileExists, FindsFilesFoldersAndPatternsWithoutRegardToCase) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dir = root.path() + QStringLiteral("/Disegni");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/vuota")));
    QFile file(dir + QStringLiteral("/Pianta.GRC"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString path;
        bool exists;
    };
    // Wildcards match regardless of case, so "*.grc" finds Pianta.GRC. The "$(touch x)*" pattern
    // must be matched as plain text, never run by a shell.
    const Case cases[] = {
        {dir + QStringLiteral("/Pianta.GRC"), true},
        {dir + QStringLiteral("/Sezione.grc"), false},
        {dir, true},
        {dir + QStringLiteral("/*.*"), true},
        {dir + QStringLiteral("/vuota/*.*"), true}, // an empty folder still matches
        {dir + QStringLiteral("/manca/*.*"), false},
        {dir + QStringLiteral("/*.grc"), true},
        {dir + QStringLiteral("/P?anta.*"), true},
        {dir + QStringLiteral("/*.dxf"), false},
        {dir + QStringLiteral("/$(touch x)*"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path.toStdString();
}

TEST(GetMyDocumentsFolder, EndsWithASlash) {
    // A home of the test's own: the folder is made when missing.
    docfiletest::Sandbox home;
    EXPECT_TRUE(GetMyDocumentsFolder().endsWith(QLatin1Char('/')));
}

} // namespace

} // namespace program_paths_test
