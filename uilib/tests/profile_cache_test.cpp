/*
 * Checks a cache of typed settings that stands between a program and its INI profile. Writes go
 * into the cache and a flush carries them to the file; emptying the cache sends the next read back
 * to the file, which is how the tests imitate a new run. What reached the file is read directly
 * with QSettings. The cache outlives a single test, so the fixture empties it before and after
 * each one.
 */
#include "uilib/profile_cache.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

#include "platform/ui/profile.h"
#include "testsupport/decimal_comma_locale.h"

namespace profile_cache_test {

namespace {

// A profile in a fresh temporary folder and an empty cache, as at the first run of a program.
class ProfileCache : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // QSettings::setPath does not affect settings objects that already exist, so the folder is
        // redirected before Restart sets the profile key.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        Restart();
    }
    void TearDown() override { LVProfileSections().RemoveAll(); }
    // The next run of the program: an empty cache over the profile as the last flush left it.
    void Restart() {
        LVProfileSections().RemoveAll();
        platform::SetProfileKey("Pelkari", "Torvelimax");
    }
    QString Stored(const QString& path) {
        QSettings raw(platform::ProfileFileName(), QSettings::IniFormat);
        return raw.value(path).toString();
    }

    QTemporaryDir dir_;
};

// A serialisable object of two numbers.
struct Pair : CObject {
    int32_t a = 1;
    double b = 2;
    // Both branches must keep the same field order, since nothing written here names the fields.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << a << b;
        else
            ar >> a >> b;
    }
};

TEST_F(ProfileCache, EveryKindSurvivesFlushAndRestart) {
    const uint8_t block[] = {0, 1, 2, 0xFF};
    Pair pair;
    pair.a = -7;
    pair.b = 0.25;
    // QSettings splits an unquoted INI value at commas into a list, so this text tests the comma
    // as well as the non-ASCII letter.
    LVWriteProfileString("Opzioni", "Cartella", QString::fromUtf8("/home/ùtente/disegni, 2"));
    LVWriteProfileInt("Opzioni", "Numero", -123456);
    LVWriteProfileFlags("Opzioni", "Bits", 0x80000001u);
    LVWriteProfileFloat("Opzioni", "Scala", 1.5f);
    LVWriteProfileDouble("Opzioni", "Passo", 0.1);
    LVWriteProfileBinary("Opzioni", "Blocco", block, sizeof block);
    LVSaveObject("Opzioni", "Coppia", pair, nullptr);
    ASSERT_TRUE(LVFlushProfile());

    EXPECT_EQ(Stored("Opzioni/Passo"), "0.100000");
    EXPECT_EQ(Stored("Opzioni/Scala"), "1.500000");

    Restart();
    EXPECT_EQ(LVGetProfileString("Opzioni", "Cartella", ""), QString::fromUtf8("/home/ùtente/disegni, 2"));
    EXPECT_EQ(LVGetProfileInt("Opzioni", "Numero", 0), -123456);
    EXPECT_EQ(LVGetProfileFlags("Opzioni", "Bits", 0), 0x80000001u);
    EXPECT_EQ(LVGetProfileFloat("Opzioni", "Scala", 0), 1.5f);
    // Exact comparison works because the text 0.100000 parses to the same double as the literal
    // 0.1.
    EXPECT_EQ(LVGetProfileDouble("Opzioni", "Passo", 0), 0.1);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(LVGetProfileBinary("Opzioni", "Blocco", &data, &length));
    ASSERT_EQ(length, sizeof block);
    EXPECT_EQ(data[3], 0xFF);
    Pair loaded;
    EXPECT_TRUE(LVLoadObject("Opzioni", "Coppia", loaded, nullptr));
    EXPECT_EQ(loaded.a, -7);
    EXPECT_EQ(loaded.b, 0.25);
}

TEST_F(ProfileCache, DoublesAreWrittenWithSixDecimalsInTheCLocaleWhateverTheUserLocale) {
    {
        testsupport::DecimalCommaLocale italian(LC_NUMERIC, "it_IT.UTF-8");
        ASSERT_TRUE(italian.set()) << "the locale it_IT.UTF-8 is missing: run scripts/setup";
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        LVWriteProfileDouble("S", "Piccolo", 0.0000001);
        LVWriteProfileDouble("S", "Grande", -12345.5);
        // The result is asserted only after the default QLocale is set to C: a failing ASSERT
        // returns at once and would leave the Italian default to later tests.
        const bool flushed = LVFlushProfile();
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(flushed);
    }
    EXPECT_EQ(Stored("S/Piccolo"), "0.000000");
    EXPECT_EQ(Stored("S/Grande"), "-12345.500000");
    Restart();
    // A key that was not found would give 9. The value 1e-7 became 0.000000 in the file, so 0
    // comes back.
    EXPECT_EQ(LVGetProfileDouble("S", "Piccolo", 9), 0.0);
    EXPECT_EQ(LVGetProfileDouble("S", "Grande", 9), -12345.5);
}

TEST_F(ProfileCache, SectionsAndKeysMatchWithoutCaseAndKeepTheirFirstSpelling) {
    LVWriteProfileInt("MainDOC", "wp.left", 10);
    LVWriteProfileInt("maindoc", "WP.LEFT", 20);
    ASSERT_EQ(LVProfileSections().Sections().size(), 1u);
    EXPECT_EQ(LVProfileSections().Sections()[0]->m_name, "MainDOC");
    EXPECT_EQ(LVFindProfileEntry("MAINDOC", "Wp.Left"), LVFindProfileEntry("MainDOC", "wp.left"));
    ASSERT_TRUE(LVFlushProfile());
    EXPECT_EQ(Stored("MainDOC/wp.left"), "20");
}

TEST_F(ProfileCache, TheFirstReadFixesTheValueAndNothingIsWrittenWithoutAWrite) {
    EXPECT_EQ(LVGetProfileInt("S", "K", 5), 5);
    // The read above left 5 in the cache, so this default of 7 is not used.
    EXPECT_EQ(LVGetProfileInt("S", "K", 7), 5);
    EXPECT_EQ(LVGetProfileString("S", "T", "uno"), "uno");
    ASSERT_TRUE(LVFlushProfile());
    QSettings raw(platform::ProfileFileName(), QSettings::IniFormat);
    EXPECT_TRUE(raw.allKeys().isEmpty());
}

TEST_F(ProfileCache, AReadUnderAnotherKindGivesThatKindsField) {
    LVWriteProfileString("S", "K", "42");
    // The entry exists, so the default 3 does not apply, and its text is not converted: the
    // integer field of this string entry is 0.
    EXPECT_EQ(LVGetProfileInt("S", "K", 3), 0);
    ASSERT_TRUE(LVFlushProfile());
    EXPECT_EQ(Stored("S/K"), "42");
}

TEST_F(ProfileCache, FloatTextsReadLikeTheCRunTime) {
    struct Case {
        const char* stored;
        double expected;
    };
    const Case cases[] = {{"", 4.0}, {"abc", 0.0}, {"  2.5xyz", 2.5}, {"+3", 3.0}, {"-0.5", -0.5}};
    for (const Case& c : cases) {
        // Without this, the entry cached in the previous round would answer instead of the text
        // written straight to the profile below.
        Restart();
        platform::WriteProfileString("F", "V", c.stored);
        EXPECT_EQ(LVGetProfileDouble("F", "V", 4.0), c.expected) << c.stored;
        EXPECT_EQ(LVGetProfileFloat("F", "V", 4.0f), 0.0f) << "kind stays double";
    }
}

TEST_F(ProfileCache, AMissingOrShortBlockIsReportedAsNotLoaded) {
    Pair pair;
    EXPECT_FALSE(LVLoadObject("S", "Nessuno", pair, nullptr));
    EXPECT_EQ(pair.a, 1);
    // Five bytes fill the 32-bit a but leave only one of the eight that b needs, so the load runs
    // out of data.
    const uint8_t shortBlock[] = {9, 0, 0, 0, 1};
    LVWriteProfileBinary("S", "Corto", shortBlock, sizeof shortBlock);
    EXPECT_FALSE(LVLoadObject("S", "Corto", pair, nullptr));
    const uint8_t* data = nullptr;
    // Starts at 1 so that the 0 expected below must come from the call.
    uint32_t length = 1;
    EXPECT_FALSE(LVGetProfileBinary("S", "Nessuno", &data, &length));
    EXPECT_EQ(length, 0u);
}

TEST_F(ProfileCache, AFailedRunWithoutFlushLeavesTheStoredProfileWhole) {
    LVWriteProfileInt("S", "K", 1);
    ASSERT_TRUE(LVFlushProfile());
    LVWriteProfileInt("S", "K", 2); // the program ends here without its flush
    Restart();
    EXPECT_EQ(LVGetProfileInt("S", "K", 0), 1);
}

} // namespace

} // namespace profile_cache_test
