/*
 * Writes values through the profile functions and reads them back, mostly after a restart that
 * takes them from the INI file again. The functions work on one profile shared by the whole
 * process, so the fixture chooses a fresh folder and key before each test. A test that restarts
 * must sync first if its values are to be found in the file. Where the stored form matters, the
 * file is examined directly with QSettings or stat.
 */
#include "platform/ui/profile.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace profile_test {

namespace {

// Points the user profile at a fresh temporary folder.
class ProfileTest : public ::testing::Test {
  protected:
    // The path is set before the key, since QSettings applies a new path only to objects made
    // after it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        platform::SetProfileKey("Velbo Software", "PXR");
    }
    // A later run of the program: the profile is read afresh from its file.
    void Restart() { platform::SetProfileKey("Velbo Software", "PXR"); }

    QTemporaryDir dir_;
};

TEST_F(ProfileTest, ValuesSurviveARestart) {
    // Comma, semicolon, quotes, equals sign and line break all have a meaning in an INI file, and
    // the last two signs lie outside ASCII.
    const QString text = QString::fromUtf8("a, b; \"c\" = d\nè €");
    // The length is given because the first byte is zero and would end a plain C string. The 15
    // bytes are three escaped ones, the 11 characters of "@ByteArray(" and the closing zero. That
    // text is the mark QSettings itself puts before stored byte arrays, so it must not be taken
    // for one on reading.
    const QByteArray bytes("\x00\x01\xff@ByteArray(", 15);
    platform::WriteProfileString("Dati", "Testo", text);
    platform::WriteProfileInt("Dati", "Numero", -42);
    // As a signed number this is -65536; the cast back after reading must give the same 32 bits.
    platform::WriteProfileInt("Dati", "Bits", static_cast<int32_t>(0xFFFF0000u));
    platform::WriteProfileBinary("Dati", "Blocco", bytes);
    ASSERT_TRUE(platform::SyncProfile());
    Restart();
    EXPECT_EQ(platform::GetProfileString("Dati", "Testo", "x"), text);
    EXPECT_EQ(platform::GetProfileInt("Dati", "Numero", 0), -42);
    EXPECT_EQ(static_cast<uint32_t>(platform::GetProfileInt("Dati", "Bits", 0)), 0xFFFF0000u);
    QByteArray read;
    ASSERT_TRUE(platform::GetProfileBinary("Dati", "Blocco", read));
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(platform::ProfileFileName().startsWith(dir_.path()));
}

TEST_F(ProfileTest, MissingValuesGiveTheFallback) {
    QByteArray read("unchanged");
    EXPECT_EQ(platform::GetProfileString("Nessuna", "Chiave", "predefinito"), "predefinito");
    EXPECT_EQ(platform::GetProfileInt("Nessuna", "Chiave", 17), 17);
    EXPECT_FALSE(platform::GetProfileBinary("Nessuna", "Chiave", read));
    // A failed read leaves the caller's buffer as it was.
    EXPECT_EQ(read, "unchanged");
}

TEST_F(ProfileTest, NamesMatchWithoutRegardToCaseAndKeepTheStoredSpelling) {
    platform::WriteProfileInt("MainDOC", "wp.showCmd", 3);
    // Replaces the 3 under the first spelling instead of adding a second entry.
    platform::WriteProfileInt("maindoc", "WP.SHOWCMD", 1);
    ASSERT_TRUE(platform::SyncProfile());
    Restart();
    EXPECT_EQ(platform::GetProfileInt("MAINDOC", "wp.showcmd", 0), 1);
    // A plain QSettings shows the names as they stand in the file, which the case-blind lookup
    // would hide.
    QSettings raw(platform::ProfileFileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.childGroups(), QStringList{"MainDOC"});
    EXPECT_EQ(raw.value("MainDOC/wp.showCmd").toString(), "1");
}

TEST_F(ProfileTest, IntegerTextThatIsNotANumberGivesTheFallback) {
    platform::WriteProfileString("S", "K", "12abc");
    // The leading 12 is not used: one wrong character rejects the whole text. A plus sign and
    // outer spaces are accepted, as the next case shows.
    EXPECT_EQ(platform::GetProfileInt("S", "K", 9), 9);
    platform::WriteProfileString("S", "K", " +12 ");
    EXPECT_EQ(platform::GetProfileInt("S", "K", 9), 12);
}

// The file is written whole beside the old one and renamed over it, so a crash during a write
// leaves either the old profile or the new one.
TEST_F(ProfileTest, SyncReplacesTheFileWhole) {
    platform::WriteProfileInt("S", "K", 1);
    ASSERT_TRUE(platform::SyncProfile());
    struct stat before {};
    ASSERT_EQ(stat(platform::ProfileFileName().toLocal8Bit().constData(), &before), 0);
    platform::WriteProfileInt("S", "K", 2);
    ASSERT_TRUE(platform::SyncProfile());
    struct stat after {};
    ASSERT_EQ(stat(platform::ProfileFileName().toLocal8Bit().constData(), &after), 0);
    // Writing into the existing file would keep its inode number; a new file renamed over it
    // brings another.
    EXPECT_NE(before.st_ino, after.st_ino);
    Restart();
    EXPECT_EQ(platform::GetProfileInt("S", "K", 0), 2);
}

TEST_F(ProfileTest, AnUnwritableFolderIsReported) {
    // A file in the place of a folder makes the write fail even for root, whom permission bits
    // would not stop.
    const QString blocker = dir_.path() + "/blocker";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file where the profile's folder should be.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker);
    // The new path counts only once the profile is opened again; until then writes would still go
    // to the folder from SetUp.
    Restart();
    platform::WriteProfileInt("S", "K", 1);
    EXPECT_FALSE(platform::SyncProfile());
}

} // namespace

} // namespace profile_test
