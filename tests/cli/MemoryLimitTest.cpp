// A table that would not fit in the memory left is refused with what it needs
// and what there is, before it is read (a file) or as it arrives (standard
// input), here under an address-space limit (ulimit -v) in a child.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class MemoryLimit : public testing::Test {
protected:
    // pellorin-play under `ulimit -v kilobytes`, standard input from stdinPath.
    clitest::ChildResult runLimited(long kilobytes, const std::vector<std::string>& args,
                                    const std::string& stdinPath = {}) {
        std::vector<std::string> all{
            "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
            clitest::PlayProgram()};
        all.insert(all.end(), args.begin(), args.end());
        clitest::Child child("/bin/sh", all, {"TALVEX_SIM_SPEED=0"}, dir_.path(), {}, stdinPath);
        auto result = child.wait(60s);
        EXPECT_TRUE(result) << "still running after 60 s";
        return result.value_or(clitest::ChildResult{});
    }
    clitest::TempDir dir_;
};

const std::regex kRefusal(R"(: is too large for memory \(needs about [0-9.]+ (GB|MB|kB|bytes), )"
                          R"([0-9.]+ (GB|MB|kB|bytes) available\)\n)");

// About 1.5 GB of address space: the program starts, a table of 4 GB does not fit.
constexpr long kLimitKilobytes = 1536 * 1024;

// A sanitizer reserves terabytes of address space: no address-space limit fits it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(MemoryLimit, AFileTooLargeIsRefusedBeforeItIsRead) {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer";
    // Sparse: it takes no disk, and a read of it would take many seconds.
    const std::string file = (dir_.path() / "huge.tsv").string();
    {
        std::ofstream out(file);
        out << "1\n2\n";
    }
    std::filesystem::resize_file(file, std::uint64_t{4} << 30);
    const clitest::ChildResult result = runLimited(kLimitKilobytes, {file, "--dry-run"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, kRefusal)) << result.err;
    EXPECT_EQ(result.err.rfind(file + ": is too large", 0), 0u) << result.err;
}

TEST_F(MemoryLimit, StandardInputIsCountedAsItArrives) {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer";
    // 64 MB of one-digit lines: each line also costs a line span of 16 bytes,
    // so the load would need over 500 MB; a limit just above what the program
    // takes at its start refuses it long before the end.
    const std::string input = (dir_.path() / "input.tsv").string();
    {
        std::ofstream out(input);
        const std::string block(1 << 20, '\n');
        std::string lines;
        for (std::size_t i = 0; i < block.size(); i += 2)
            lines += "1\n";
        for (int i = 0; i < 64; ++i)
            out << lines;
    }
    const clitest::ChildResult fits =
        runLimited(kLimitKilobytes, {"-", "--dry-run", "--quiet", "--channels", "1"}, input);
    EXPECT_EQ(fits.exitCode, 0) << "1.5 GB holds it: " << fits.err;
    const clitest::ChildResult refused =
        runLimited(kLimitKilobytes / 6, {"-", "--dry-run", "--channels", "1"}, input);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_TRUE(std::regex_search(refused.err, kRefusal)) << refused.err;
    EXPECT_EQ(refused.err.rfind("stdin: is too large", 0), 0u) << refused.err;
}

TEST_F(MemoryLimit, AResampleTooLargeIsRefusedBeforeItIsMade) {
    if (kSanitized) GTEST_SKIP() << "built with a sanitizer";
    // Eleven lines whose time column spans 10,000 s: 82 million rows at 8192 Hz,
    // gigabytes of text.
    const std::string file = (dir_.path() / "long.tsv").string();
    {
        std::ofstream out(file);
        for (int i = 0; i <= 10; ++i)
            out << i * 1000 << '\t' << (i % 2) << '\n';
    }
    const clitest::ChildResult result =
        runLimited(kLimitKilobytes, {file, "--resample", "8192", "--dry-run", "--quiet"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(std::regex_search(result.err, kRefusal)) << result.err;
    EXPECT_EQ(result.err.rfind(file + ": --resample 8192: is too large", 0), 0u) << result.err;
}

} // namespace
