// At speed 1 the board really waits for its clock and notices a caller that
// is late. Only loose lower bounds on time: the machine is shared.
#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"
#include "SimTestSupport.h"

#include <chrono>
#include <thread>
#include <vector>

namespace boardsim::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

// 20 scans at 8192 Hz play in about 2.44 ms per block.
constexpr double kHz = 8192;
constexpr std::uint32_t kScans = 20;

class ClockedOutput : public BoardTest {
protected:
    // Speed 1 makes the board wait for its clock. Depth value 19 makes the buffer 20 scans,
    // exactly one block.
    void SetUp() override {
        BoardTest::SetUp();
        SetSpeed(1);
        ASSERT_EQ(GenericVendorWrite(0, 199, 19, 1, 0, nullptr), 0u); // 20 scans deep
        ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    }
    std::uint32_t Block() { return DACOutputProcess(0, &hz_, kScans, codes_.data()); }

    double hz_ = kHz;
    std::vector<std::uint16_t> codes_ = std::vector<std::uint16_t>(kScans, 9);
};

TEST_F(ClockedOutput, FullBufferMakesTheCallerWaitForTheClock) {
    constexpr int kBlocks = 40;
    // The check below allows half of this time, for slack on a busy machine.
    const double playSeconds = kBlocks * kScans / kHz; // about 98 ms
    const auto start = Clock::now();
    for (int i = 0; i < kBlocks; ++i)
        ASSERT_EQ(Block(), 0u);
    const double elapsed = duration<double>(Clock::now() - start).count();
    EXPECT_GE(elapsed, playSeconds / 2);
    // When the last call returns, at most one buffer of 20 scans may still be waiting to play.
    EXPECT_GE(GetCounters().scansPlayed, kBlocks * kScans - 20u)
        << "each call returns only once the rest fits in the buffer";
    EXPECT_EQ(GetCounters().blocks, static_cast<std::uint64_t>(kBlocks));
}

TEST_F(ClockedOutput, BlocksLateAfterTheBufferRanDryAreUnderruns) {
    constexpr int kBlocks = 5;
    constexpr double kPause = 0.030; // the buffer lasts 2.4 ms
    for (int i = 0; i < kBlocks; ++i) {
        if (i > 0) std::this_thread::sleep_for(duration<double>(kPause));
        ASSERT_EQ(Block(), 0u);
    }
    const Counters counters = GetCounters();
    // Each block after a pause arrives after the previous 2.4 ms ran out; the first block has
    // nothing before it, so 5 blocks make 4 underruns.
    EXPECT_EQ(counters.underruns, static_cast<std::uint64_t>(kBlocks - 1));
    // The gap is at least the pause minus the 20 / 8192 s the previous block played, with 1 ms of
    // slack.
    EXPECT_GE(counters.longestGapSeconds, kPause - kScans / kHz - 0.001);
}

// Setting the range or the count starts a new stream, so the 30 ms before each is not a gap and
// the longest gap stays 0.
TEST_F(ClockedOutput, PauseBetweenStreamsIsNoUnderrun) {
    ASSERT_EQ(Block(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(DACSetBoardRange(0, 2), 0u);
    ASSERT_EQ(Block(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(Block(), 0u);
    EXPECT_EQ(GetCounters().underruns, 0u);
    EXPECT_EQ(GetCounters().longestGapSeconds, 0);
}

// At speed 0 the 5 ms sleeps are not measured against the clock, and each block plays all 20 scans
// at once.
TEST_F(ClockedOutput, SpeedZeroNeverWaitsAndNeverUnderruns) {
    SetSpeed(0);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(Block(), 0u);
    }
    EXPECT_EQ(GetCounters().underruns, 0u);
    EXPECT_EQ(GetCounters().scansPlayed, 3 * kScans);
}

} // namespace
} // namespace boardsim::test
