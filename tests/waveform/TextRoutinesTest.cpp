/*
 * Checks the text helpers: finding a character, replacing one and splitting a line into cells.
 * Also checks `FileToString`, which reads a whole file as bytes and fails with a `LoadError` whose
 * message gives the reason. Each file test writes into its own `TempDir`, which disappears with
 * the fixture. The messages are compared word for word, so changing them in `FileToString` means
 * changing them here.
 */
#include "waveform/TextRoutines.h"
#include "TempDir.h"
#include "waveform/LoadError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace waveform;

// Positions are one-based, and the start position itself is searched. In "a\tb\tc" from 2 the
// answer is 2, and from 3 it is 4. A return of 0 means not found, and so does a start of 0 or a
// start past the end.
TEST(NextCharPos, FindsOneBasedPositionsFromStart) {
    struct Case {
        const char* text;
        std::size_t start;
        std::size_t expected;
    };
    const Case cases[] = {
        {"a\tb\tc", 1, 2}, {"a\tb\tc", 2, 2}, {"a\tb\tc", 3, 4}, {"a\tb\tc", 5, 0}, {"abc", 1, 0},
        {"", 1, 0},        {"\t", 1, 1},      {"a\t", 3, 0},     {"a\t", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCharPos('\t', c.text, c.start), c.expected) << c.text << " from " << c.start;
}

TEST(ReplaceChar, ReturnsACopyWithEveryOccurrenceReplaced) {
    const std::string original = "0.5,1.0,,2";
    EXPECT_EQ(ReplaceChar(original, ',', '\t'), "0.5\t1.0\t\t2");
    EXPECT_EQ(original, "0.5,1.0,,2");
    EXPECT_EQ(ReplaceChar("", ',', '\t'), "");
}

// Empty cells and surrounding spaces are kept: n delimiters give n + 1 cells, so an empty line is
// one empty cell.
TEST(SplitLine, CutsAtEveryDelimiter) {
    using Cells = std::vector<std::string_view>;
    EXPECT_EQ(SplitLine("", '\t'), Cells{""});
    EXPECT_EQ(SplitLine("a", '\t'), Cells{"a"});
    EXPECT_EQ(SplitLine("a\tb", '\t'), (Cells{"a", "b"}));
    EXPECT_EQ(SplitLine("\t", '\t'), (Cells{"", ""}));
    EXPECT_EQ(SplitLine(" 1 \t\t3\t", '\t'), (Cells{" 1 ", "", "3", ""}));
}

class FileToStringTest : public testing::Test {
protected:
    // Only a `LoadError` is caught, so any other exception still fails the test.
    std::string failureOf(const std::string& path) {
        try {
            FileToString(path);
        } catch (const LoadError& e) {
            return e.what();
        }
        return "no failure";
    }
    TempDir dir;
};

TEST_F(FileToStringTest, ReadsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    EXPECT_EQ(FileToString(dir.write("all.bin", bytes)), bytes);
    EXPECT_EQ(FileToString(dir.write("empty.tsv", "")), "");
}

TEST_F(FileToStringTest, ReadsAFileLargerThanOneReadChunk) {
    // Pipes and many file systems hand out at most a few pages per read.
    std::string bytes(5 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    EXPECT_EQ(FileToString(dir.write("large.tsv", bytes)), bytes);
}

TEST_F(FileToStringTest, ReadsALargeFileInTwoHalves) {
    // Large files are read as two halves on two threads; every byte must land
    // in its place, odd sizes and the seam included.
    for (const std::size_t size : {std::size_t{16} << 20, (std::size_t{17} << 20) + 3}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 % 251);
        const std::string text = FileToString(dir.write("large.bin", bytes));
        ASSERT_EQ(text.size(), bytes.size());
        // `EXPECT_TRUE` keeps gtest from printing both multi-megabyte strings if they differ.
        EXPECT_TRUE(text == bytes) << "bytes differ for size " << size;
    }
}

TEST_F(FileToStringTest, ReadsFilesThatReportNoSize) {
    // /proc files are regular files of size 0 that still hold text.
    const std::string text = FileToString("/proc/self/status");
    EXPECT_NE(text.find("Name:"), std::string::npos);
}

TEST_F(FileToStringTest, FailsWithTheReason) {
    EXPECT_EQ(failureOf(dir.path("missing.tsv")), "cannot open: No such file or directory");
    // Joining an empty name gives the directory itself.
    EXPECT_EQ(failureOf(dir.path("")), "is a directory");
    EXPECT_EQ(failureOf("/dev/null"), "is not a regular file (a device or a pipe)");
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A blocking open of a FIFO waits for a writer, so this call would hang rather than fail if
    // the type were checked only after opening.
    EXPECT_EQ(failureOf(fifo), "is not a regular file (a device or a pipe)") << "and no hang";
}

TEST_F(FileToStringTest, FailsOnAnUnreadableFile) {
    // Root ignores file mode bits, so chmod 0 would not stop the read.
    if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
    const std::string file = dir.write("secret.tsv", "1\t2\n");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    EXPECT_EQ(failureOf(file), "cannot open: Permission denied");
}

TEST_F(FileToStringTest, FailsOnAFileLargerThanMemory) {
    // A sparse file occupies no disk but claims more bytes than the machine holds.
    const std::string file = dir.write("huge.tsv", "");
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    ASSERT_GT(pages, 0);
    // One GiB more than physical memory: with 4,000,000 pages of 4096 bytes, about 16.4 GB plus 1
    // GiB.
    const off_t size = static_cast<off_t>(pages) * pageSize + (off_t{1} << 30);
    // `truncate` extends the empty file without writing blocks; where that fails the test is
    // skipped.
    if (::truncate(file.c_str(), size) != 0) GTEST_SKIP() << "no sparse files here";
    const std::string failure = failureOf(file);
    EXPECT_EQ(failure.rfind("is too large for memory (needs about ", 0), 0u) << failure;
    EXPECT_NE(failure.find(" GB available)"), std::string::npos) << failure;
}

} // namespace
