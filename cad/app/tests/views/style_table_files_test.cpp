// Style files from the table dialogs: "Sal&va stili..." writes the working table, "Carica
// stili..." merges a file into it; damaged or foreign files leave the table as it was.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>

#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/unit_records.h"
#include "cad/views/line_style_table.h"
#include "cad/views/text_style_table.h"

namespace style_table_files_test {

using namespace styletest;
using dialogtest::MessageRecorder;

namespace {

// Ids of the line table's buttons; the text table has an id of its own for saving.
constexpr int kLineSave = 1062;
constexpr int kLineLoad = 1064;
constexpr int kLineDelete = 1040;
constexpr int kOK = 101;

constexpr size_t kTickAt = 56; // the header's tick, then its CRC

// The path given to the next file dialog, whether it saves or loads. It must be set before the
// button is clicked, and may change between two clicks in the same run.
QString g_path;

// Stands in for the user: it accepts every request without looking at it, so no file dialog waits
// for input.
bool Answer(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = g_path;
    return true;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<char> Bytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table under test has four entries: "Linea solida" in row 0, then "Uno", "Due" and "Tre".
// File dialogs are answered by Answer for as long as the fixture lives.
struct StyleFiles : ::testing::Test {
    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    StyleFiles() {
        InitUnitSettings();
        previous = SetFileDialogRunner(&Answer);
        for (const char16_t* name : {u"Uno", u"Due", u"Tre"})
            AddLine(*d.drawing, name);
    }
    // The runner is shared by the whole process, so the earlier one must be put back or later
    // tests would get their paths from g_path.
    ~StyleFiles() override { SetFileDialogRunner(previous); }

    static void AddLine(RecordModulo& module, const std::u16string& name) {
        StyleEntryBlock block{};
        auto& line = *reinterpret_cast<RecordStileLinea*>(block.record.byte);
        line.TY = 2;
        line.lc = 0.02;
        line.P[0] = 100;
        std::memcpy(block.name, name.data(), name.size() * 2);
        block.nameEntry.dataSize = static_cast<int32_t>(name.size() * 2);
        AccessStiEdit(module, *PointerStiliModulo(module, kStileLinea), block.entry, block.record.byte,
                      block.nameEntry, block.name, 0, kAccessoAggiungi);
    }
    // Runs the line table on a module: act, then OK.
    static void Lines(RecordModulo& module, const std::function<void(CTabellaLineeDlg&)>& act) {
        CTabellaLineeDlg dialog;
        dialog.m_pModule = &module;
        RunDialog(dialog, [&] {
            act(dialog);
            Click(dialog, kOK);
        });
    }

    QTemporaryDir folder;
    accesstest::Documento d;
    FileDialogRunner previous = nullptr;
    MessageRecorder messages;
};

// Saves one table, merges it into a fresh document and saves again from there. "Linea solida" is
// in both tables and must not be doubled, so 1 entry plus a file of 4 gives 4, not 5.
TEST_F(StyleFiles, SaveLoadSaveRoundTripsEveryByteButTheSaveTick) {
    const QString first = folder.filePath("linee.gsl");
    const QString second = folder.filePath("copia.gsl");
    g_path = first;
    Lines(*d.drawing, [](CTabellaLineeDlg& dialog) { Click(dialog, kLineSave); });
    accesstest::Documento other;
    Lines(*other.drawing, [&](CTabellaLineeDlg& dialog) {
        Click(dialog, kLineLoad);
        // The first listed entry is selected after a load.
        EXPECT_EQ(ListOf(dialog)->currentRow(), 0);
        EXPECT_EQ(ListOf(dialog)->count(), 4);
        // Switched within the run, so the second save comes from the merged working table and
        // leaves the first file intact for the comparison.
        g_path = second;
        Click(dialog, kLineSave);
    });
    EXPECT_EQ(Names(*other.drawing, kStileLinea), Names(*d.drawing, kStileLinea));
    // Two unreadable files would both read as empty and compare equal.
    ASSERT_FALSE(Bytes(first).empty());
    // Every byte but the header's save tick and the checksum over it.
    auto a = Bytes(second), b = Bytes(first);
    ASSERT_EQ(a.size(), b.size());
    // Clears bytes 56 to 63 in both copies, so a difference anywhere else still fails.
    std::fill(a.begin() + kTickAt, a.begin() + kTickAt + 8, 0);
    std::fill(b.begin() + kTickAt, b.begin() + kTickAt + 8, 0);
    EXPECT_EQ(a, b);
}

TEST_F(StyleFiles, SavingAShorterTableOverAFileLeavesNoTrailingBytes) {
    const QString path = folder.filePath("linee.gsl");
    g_path = path;
    Lines(*d.drawing, [](CTabellaLineeDlg& dialog) { Click(dialog, kLineSave); });
    const auto longer = Bytes(path);
    // Row 3 is "Tre". The save comes before OK, so it must write the working table with the
    // deletion already in it.
    Lines(*d.drawing, [](CTabellaLineeDlg& dialog) {
        ClickItem(dialog, 3);
        Click(dialog, kLineDelete);
        Click(dialog, kLineSave);
    });
    const auto shorter = Bytes(path);
    EXPECT_LT(shorter.size(), longer.size());
    accesstest::Documento other;
    Lines(*other.drawing, [](CTabellaLineeDlg& dialog) { Click(dialog, kLineLoad); });
    // Nothing clears the recorder in this test, so this covers both saves as well as the load.
    EXPECT_TRUE(MessageRecorder::Texts().empty());
    EXPECT_EQ(Names(*other.drawing, kStileLinea),
              (std::vector<std::u16string>{u"Linea solida", u"Uno", u"Due"}));
}

// Each load is followed by OK, so entries merged before a file was rejected would reach the module
// and show up in the snapshot.
TEST_F(StyleFiles, ADamagedOrForeignFileIsReportedAndChangesNothing) {
    const QString good = folder.filePath("linee.gsl");
    g_path = good;
    Lines(*d.drawing, [](CTabellaLineeDlg& dialog) { Click(dialog, kLineSave); });
    auto bytes = Bytes(good);
    // Makes sure that cutting 7 bytes leaves a real remainder and that byte 70, inverted below,
    // exists.
    ASSERT_GT(bytes.size(), 80u);
    struct Case {
        const char* name;
        std::vector<char> content;
    } cases[] = {
        {"cut.gsl", std::vector<char>(bytes.begin(), bytes.end() - 7)},
        {"garbage.gsl", std::vector<char>(200, 'x')},
        {"flipped.gsl",
         [&] {
             auto b = bytes;
             b[70] = static_cast<char>(~b[70]);
             return b;
         }()},
    };
    // A text style file is no line style file either.
    CTabellaTestiDlg texts;
    texts.m_pModule = d.drawing;
    g_path = folder.filePath("testi.gst");
    RunDialog(texts, [&] {
        // 1098 is the save button of the text table, whose ids differ from the line table's.
        Click(texts, 1098);
        Click(texts, kOK);
    });
    for (const Case& c : cases) {
        const QString path = folder.filePath(c.name);
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before a load reads it.
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(c.content.data(), static_cast<std::streamsize>(c.content.size()));
    }
    std::vector<QString> paths{folder.filePath("testi.gst")};
    for (const Case& c : cases)
        paths.push_back(folder.filePath(c.name));
    for (const QString& path : paths) {
        // Leaves only this file's messages to be counted. Their wording is not checked, just that
        // there is one.
        MessageRecorder::Texts().clear();
        accesstest::Documento other;
        const auto before = Snapshot(*other.drawing, kStileLinea);
        g_path = path;
        Lines(*other.drawing, [](CTabellaLineeDlg& dialog) { Click(dialog, kLineLoad); });
        EXPECT_FALSE(MessageRecorder::Texts().empty()) << path.toStdString();
        EXPECT_EQ(Snapshot(*other.drawing, kStileLinea), before) << path.toStdString();
    }
}

} // namespace

} // namespace style_table_files_test
