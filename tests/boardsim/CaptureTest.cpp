// The capture file: a '#' header, then one line per scan played with its time
// on the board's clock and its codes, tab-separated.
#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"
#include "SimTestSupport.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace boardsim::test {
namespace {

// One parsed scan line: its time on the board's clock and its codes.
struct Line {
    double time;
    std::vector<std::uint16_t> codes;
};

// The scan lines of a capture; fails the test on a line that is not one.
std::vector<Line> ScanLines(const std::vector<std::string>& lines) {
    std::vector<Line> scans;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        EXPECT_GE(fields.size(), 2u) << lines[i];
        if (fields.size() < 2) continue;
        std::size_t used = 0;
        // `used` must cover the whole field, so a time with trailing text fails the test.
        Line line{std::stod(fields[0], &used), {}};
        EXPECT_EQ(used, fields[0].size()) << lines[i];
        for (std::size_t f = 1; f < fields.size(); ++f)
            line.codes.push_back(static_cast<std::uint16_t>(std::stoul(fields[f])));
        scans.push_back(line);
    }
    return scans;
}

class CaptureFile : public BoardTest {
protected:
    // The capture variable is set before the base SetUp runs, so that setup already sees it.
    void SetUp() override {
        path_ = TempPath("capture.tsv");
        env_.emplace("TALVEX_SIM_CAPTURE", path_);
        BoardTest::SetUp();
    }
    // The variable is removed before the base teardown, and the file is deleted last.
    void TearDown() override {
        env_.reset();
        BoardTest::TearDown();
        std::remove(path_.c_str());
    }
    // The rate and codes live in members, so the clock address and sample pointer stay valid
    // through the call.
    std::uint32_t Block(double hz, std::vector<std::uint16_t> codes) {
        hz_ = hz;
        block_ = std::move(codes);
        return DACOutputProcess(0, &hz_, static_cast<std::uint32_t>(block_.size()), block_.data());
    }
    // Flushes first so that lines still buffered reach the file before it is read.
    std::vector<std::string> Captured() {
        FlushCapture();
        return Lines(ReadFile(path_));
    }

    std::string path_;
    std::optional<ScopedEnv> env_;
    double hz_ = 0;
    std::vector<std::uint16_t> block_;
};

TEST_F(CaptureFile, HeaderThenOneLinePerScanWithItsTimeAndCodes) {
    ASSERT_EQ(DACSetBoardRange(0, 2), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 2), 0u);
    ASSERT_EQ(Block(4, {0, 65535, 1, 2}), 0u);
    ASSERT_EQ(Block(4, {3, 4, 5, 6}), 0u);
    ASSERT_EQ(Block(2, {7, 8, 9, 10}), 0u) << "the rate changes between blocks";
    ASSERT_EQ(Block(8, {11, 12}), 0u);

    const auto lines = Captured();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(0, 1), "#");
    const auto scans = ScanLines(lines);
    // With 2 channels, each block of 4 codes is 2 scans, and each scan is 1/hz after the previous
    // one. At 4 Hz: 0, 0.25, 0.5, 0.75. At 2 Hz: 1.0, 1.5. At 8 Hz one scan at 2.0. Scan i ≥ 1
    // carries codes 2i−1 and 2i.
    const std::vector<double> times = {0, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0};
    ASSERT_EQ(scans.size(), times.size());
    for (std::size_t i = 0; i < scans.size(); ++i) {
        SCOPED_TRACE(lines[i + 1]);
        EXPECT_DOUBLE_EQ(scans[i].time, times[i]);
        EXPECT_EQ(scans[i].codes,
                  (std::vector<std::uint16_t>{static_cast<std::uint16_t>(i == 0 ? 0 : 2 * i - 1),
                                              static_cast<std::uint16_t>(i == 0 ? 65535 : 2 * i)}));
    }
    EXPECT_EQ(lines[2], "0.25\t1\t2") << "times and codes in plain decimal";
}

TEST_F(CaptureFile, TimesRestartWithEachStreamAndFailedBlocksAreNotCaptured) {
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(Block(10, {1, 2}), 0u);
    ASSERT_NE(Block(10, {}), 0u);
    ASSERT_NE(Block(-10, {99}), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 3), 0u);
    ASSERT_EQ(Block(10, {3, 4, 5}), 0u);
    ASSERT_EQ(DACSetBoardRange(0, 0), 0u);
    ASSERT_EQ(Block(10, {6, 7, 8, 9, 10, 11}), 0u);

    const auto lines = Captured();
    // The two refused blocks leave no lines. Both DACOutputSetCount and DACSetBoardRange restart
    // the time at 0. The last block's 6 codes on 3 channels become two scans, at 0 and 0.1.
    const std::vector<std::string> expected = {"0\t1", "0.1\t2", "0\t3\t4\t5", "0\t6\t7\t8",
                                               "0.1\t9\t10\t11"};
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], expected[i]);
}

TEST_F(CaptureFile, LongRunTimesStayExact) {
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    const std::vector<std::uint16_t> block(20, 1);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(Block(8192, block), 0u);
    const auto lines = Captured();
    // 5000 blocks × 20 scans give 100,000 scan lines, plus the header.
    ASSERT_EQ(lines.size(), 100'001u);
    EXPECT_EQ(Fields(lines.back())[0], "12.2069091796875") << "scan 99999 at 99999 / 8192 s";
}

TEST_F(CaptureFile, ResetWritesWhatWasBufferedAndAnUnsetVariableStopsCapturing) {
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(Block(100, {42}), 0u);
    // The variable is removed before Reset, so the rebuilt board no longer captures. Reset still
    // writes the buffered first scan, giving header plus one line.
    env_.reset();
    Reset();
    SetLogCalls(true);
    SetSpeed(0);
    ASSERT_EQ(Lines(ReadFile(path_)).size(), 2u);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(Block(100, {43}), 0u);
    FlushCapture();
    const auto lines = Lines(ReadFile(path_));
    ASSERT_EQ(lines.size(), 2u) << "nothing more after capturing stopped";
    EXPECT_EQ(lines[1], "0\t42");
}

// A file that fills up (here: the file size limit, as a full disk) keeps whole
// lines only, and the block it could not take is refused, as is every later one.
TEST_F(CaptureFile, AFullFileKeepsWholeLinesAndRefusesTheBlock) {
    // SIGXFSZ is ignored, so writing past the size limit fails the write instead of ending the
    // process. The old action and limit are restored after the blocks.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 400; // the header and one block of 20 scans fit, two do not
    setrlimit(RLIMIT_FSIZE, &small);

    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    const std::vector<std::uint16_t> block(20, 12345);
    std::vector<std::uint32_t> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.push_back(Block(1000, block));
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    // The first block fits. The second does not, and it and every later block answer the same
    // nonzero status.
    EXPECT_EQ(statuses, (std::vector<std::uint32_t>{0, 29, 29, 29}));
    const std::string text = ReadFile(path_);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no half line at the end";
    EXPECT_EQ(Lines(text).size(), 21u) << "the header and the first block";
}

} // namespace
} // namespace boardsim::test
