/*
 * Runs the row reader and writer on real files in a temporary folder, and the row spool in memory.
 * Reading is checked for both kinds of row end, mostly with inputs larger than one chunk, because
 * rows that touch a chunk border are the hard case: the reader starts the next chunk at the last
 * complete row and must not deliver that row twice. Writing is checked through the bytes that
 * reach the disk and through the result of Close, which is where a failed write shows.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "plugins/dxf/text_file.h"
#include "testsupport/dxf_test_files.h"

namespace text_file_tests {

namespace {

// Each row is copied at once, because NextRow returns a pointer into the chunk buffer, which the
// next refill overwrites. An empty row is a valid pointer to "", so only the null at the end stops
// the loop; a failed open gives no rows, just as an empty file does.
std::vector<std::string> ReadAllRows(const std::string& path, int32_t rowEnds = CCIF_TextFile::kRowsEndAtCrLf) {
    CCIF_TextFile file;
    std::vector<std::string> rows;
    if (file.Open(path.c_str(), 1, rowEnds) == 0) return rows;
    while (const char* row = file.NextRow())
        rows.emplace_back(row);
    return rows;
}

TEST(TextFile, RowsWithoutFinalCrLfAreNotDelivered) {
    dxftest::TempFolder folder;
    struct Case {
        std::string bytes;
        std::vector<std::string> rows;
    };
    // Only CR followed by LF ends a row: a lone CR or LF stays in the text, and "cd" without a
    // line end is dropped.
    Case cases[] = {
        {"", {}},
        {"ab\r\ncd", {"ab"}},
        {"ab\r\n\r\n\r\n<>\r\n", {"ab", "", "", "<>"}},
        {"a\rb\nc\r\n", {"a\rb\nc"}},
        {"  x  \r\n", {"  x  "}},
        {"\r", {}},
    };
    for (const Case& c : cases) {
        std::string path = folder.File("rows.txt");
        dxftest::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllRows(path), c.rows);
    }
}

TEST(TextFile, LineFeedRowsEndAtLfWithOrWithoutCrAndDeliverTheLastRow) {
    dxftest::TempFolder folder;
    struct Case {
        std::string bytes;
        std::vector<std::string> rows;
    };
    // Just the one CR directly before the LF is removed, so "c\r\r\n" keeps a CR. The text after
    // the last LF is a row too, less one final CR, which is why a file of a single CR holds one
    // empty row.
    Case cases[] = {
        {"", {}},
        {"ab\ncd", {"ab", "cd"}},
        {"ab\r\ncd\r", {"ab", "cd"}},
        {"a\rb\n\n\r\nc\r\r\n", {"a\rb", "", "", "c\r"}},
        {"\r", {""}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        std::string path = folder.File("rows.dxf");
        dxftest::WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllRows(path, CCIF_TextFile::kRowsEndAtLineFeed), c.rows);
    }
}

TEST(TextFile, RowsCrossChunkBordersWholeAndInOrder) {
    dxftest::TempFolder folder;
    // 100-byte rows after a first row of 73 bytes, so that a CR falls on the last byte of the
    // first chunk and its LF opens the next one.
    std::string bytes;
    std::vector<std::string> expected;
    for (int32_t i = 0; bytes.size() < 300000; ++i) {
        std::string row = std::to_string(i);
        // With CR LF the rows take 71 + 2 = 73 and 98 + 2 = 100 bytes, so the CR of row i stands
        // at offset 71 + 100 * i.
        row.resize(i == 0 ? 71 : 98, '.');
        expected.push_back(row);
        bytes += row + "\r\n";
    }
    // These guard the layout: if the chunk size changes, the first row's length must be chosen
    // anew, or the test no longer covers a split line end.
    ASSERT_EQ(bytes[kTextFileChunk - 1], '\r');
    ASSERT_EQ(bytes[kTextFileChunk], '\n');
    std::string path = folder.File("big.txt");
    dxftest::WriteBytes(path, bytes);
    EXPECT_EQ(ReadAllRows(path), expected);
}

TEST(TextFile, PushBackDeliversTheLastRowAgainAlsoAcrossChunks) {
    dxftest::TempFolder folder;
    std::string bytes;
    std::vector<std::string> rows;
    for (int32_t i = 0; bytes.size() < 400000; ++i) {
        // The changing length, 0 to 36 dashes, moves the row ends about, so the chunk borders
        // don't meet the rows at one fixed place.
        rows.push_back("row" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '-'));
        bytes += rows.back() + "\r\n";
    }
    std::string path = folder.File("push.txt");
    dxftest::WriteBytes(path, bytes);
    CCIF_TextFile file;
    ASSERT_NE(file.Open(path.c_str(), 1), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const char* row = file.NextRow();
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(rows[i], row);
        // A pushed-back row is read again from the current chunk; the refill waits until a new row
        // is asked for, so the last row of a chunk is still in the buffer.
        file.PushBack();
        row = file.NextRow();
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(rows[i], row) << "push-back of row " << i;
    }
    EXPECT_EQ(file.NextRow(), nullptr);
}

TEST(TextFile, RowLongerThanAChunkEndsTheInputCleanly) {
    dxftest::TempFolder folder;
    std::string path = folder.File("long.txt");
    // The only complete row of the first chunk starts at offset 0, so the next chunk would begin
    // at the same place again. The reader ends the input there instead of looping, and "last"
    // isn't reached.
    dxftest::WriteBytes(path, "first\r\n" + std::string(300000, 'x') + "\r\nlast\r\n");
    std::vector<std::string> rows = ReadAllRows(path);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "first");
    for (const std::string& row : rows)
        EXPECT_LE(row.size(), static_cast<size_t>(kTextFileChunk));
    // Here the first chunk holds no complete row at all.
    dxftest::WriteBytes(path, std::string(200000, 'y') + "\r\nz\r\n");
    EXPECT_TRUE(ReadAllRows(path).size() <= 2);
}

TEST(TextFile, WritesRowsWithCrLfAndIgnoresWritesWhenReading) {
    dxftest::TempFolder folder;
    std::string path = folder.File("out.txt");
    {
        CCIF_TextFile file;
        ASSERT_NE(file.Open(path.c_str(), 0), 0);
        // WriteBytes adds no line end, so these bytes and the next line form the single row "HM
        // 12"; the null text after it makes an empty row.
        file.WriteBytes("HM ", 3);
        file.WriteLine("12");
        file.WriteLine(nullptr);
        file.WriteLine(std::string(100000, 'q').c_str());
        EXPECT_EQ(file.NextRow(), nullptr);
        EXPECT_EQ(file.Close(), 0);
        // A second Close finds nothing open and repeats the result of the first.
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(dxftest::ReadBytes(path), "HM 12\r\n\r\n" + std::string(100000, 'q') + "\r\n");
    CCIF_TextFile reader;
    ASSERT_NE(reader.Open(path.c_str(), 1), 0);
    reader.WriteLine("ignored");
    reader.Close();
    // "HM 12" and the empty row take 7 + 2 = 9 bytes, the long row 100000 + 2; the line sent to
    // the reader must not add to them.
    EXPECT_EQ(dxftest::ReadBytes(path).size(), 9u + 100002u);
}

TEST(TextFile, MissingFileFailsToOpenAndDeliversNothing) {
    dxftest::TempFolder folder;
    CCIF_TextFile file;
    EXPECT_EQ(file.Open(folder.File("none.txt").c_str(), 1), 0);
    EXPECT_EQ(file.NextRow(), nullptr);
    // Creating a file doesn't create its folders, so this open fails too, and the write after it
    // must do nothing.
    EXPECT_EQ(file.Open(folder.File("no/such/dir.txt").c_str(), 0), 0);
    file.WriteLine("x");
}

TEST(TextFile, WriteFailureIsReportedOnClose) {
    // A file-size limit makes the system refuse writes past it, as a full disk does.
    dxftest::TempFolder folder;
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
    // write fail with an error.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process can raise that one again up
    // to the hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CCIF_TextFile file;
    int32_t opened = file.Open(folder.File("limited.txt").c_str(), 0);
    // 2000 rows of 42 bytes make 84000 bytes, far beyond 4096. Rows are buffered, so the failure
    // may come only with the last flush inside Close.
    for (int i = 0; i < 2000; ++i)
        file.WriteLine("0123456789012345678901234567890123456789");
    int32_t closed = file.Close();
    // Limit and signal handler go back before the assertions: a failing ASSERT leaves the test at
    // once and would keep both in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_NE(opened, 0);
    EXPECT_NE(closed, 0);
}

TEST(TextFile, ChunksOfOnlyEmptyRowsAreDeliveredWhole) {
    dxftest::TempFolder folder;
    std::string bytes;
    // 300000 bytes of two-byte rows fill more than one chunk and make the row array grow many
    // times; the exact count below shows a row lost or repeated at a border.
    for (int i = 0; i < 150000; ++i)
        bytes += "\r\n";
    bytes += "end\r\n";
    std::string path = folder.File("empty-rows.txt");
    dxftest::WriteBytes(path, bytes);
    std::vector<std::string> rows = ReadAllRows(path);
    ASSERT_EQ(rows.size(), 150001u);
    EXPECT_EQ(rows.back(), "end");
    EXPECT_TRUE(rows[149999].empty());
}

// A spool that takes over the blocks of another fills that memory with its own rows: both keep
// exactly their own bytes, in order.
TEST(RowSpool, ABlockHandedOverIsFilledWithTheNewRowsOnly) {
    // Joins the used bytes of the blocks in order. A block that was handed over stays in the list
    // with a null pointer, which is replaced by "" before the append.
    auto contents = [](const CCIF_RowSpool& spool) {
        std::string bytes;
        for (size_t i = 0; i < spool.BlockCount(); ++i) {
            size_t used = 0;
            const char* block = spool.BlockBytes(i, used);
            bytes.append(block != nullptr ? block : "", used);
        }
        return bytes;
    };
    CCIF_RowSpool first;
    const std::string old(100000, 'o');
    // Blocks start at 4 KB and double, so 100000 bytes need several of them.
    for (size_t at = 0; at < old.size(); at += 1000)
        first.Append(old.data() + at, 1000);
    ASSERT_GT(first.BlockCount(), 1u);
    size_t firstUsed = 0;
    first.BlockBytes(0, firstUsed);

    CCIF_RowSpool second;
    // The first block goes to the other spool as spare memory, the rest are released. The size
    // falls to 0 although the emptied blocks still count in BlockCount.
    first.PassBlock(0, &second);
    for (size_t i = 1; i < first.BlockCount(); ++i)
        first.PassBlock(i, nullptr);
    EXPECT_EQ(first.Size(), 0u);
    EXPECT_EQ(contents(first), "");

    std::string added;
    // Writes 5000 bytes more than the first block held, so the new rows fill the reused block and
    // go on into a fresh one; no "o" may show through.
    for (int row = 0; added.size() < firstUsed + 5000; ++row) {
        const std::string text = "row " + std::to_string(row) + "\r\n";
        second.Append(text.data(), text.size());
        added += text;
    }
    EXPECT_EQ(contents(second), added);
    EXPECT_EQ(second.Size(), added.size());
}

} // namespace

} // namespace text_file_tests
