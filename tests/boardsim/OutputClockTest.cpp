// The output buffer's play clock, driven with made-up times: when a block may
// return, how many scans have played, and what counts as an underrun.
#include "boardsim/OutputClock.h"

#include <gtest/gtest.h>

namespace boardsim::test {
namespace {

constexpr double kHz = 1000; // one scan per millisecond at speed 1

TEST(OutputClock, BlocksThatFitReturnAtOnce) {
    OutputClock clock;
    EXPECT_DOUBLE_EQ(clock.Queue(10.0, 20, kHz, 256), 10.0);
    EXPECT_DOUBLE_EQ(clock.Queue(10.0, 236, kHz, 256), 10.0) << "exactly full still fits";
    EXPECT_EQ(clock.Waiting(10.0), 256u);
}

TEST(OutputClock, FullBufferWaitsUntilEnoughScansHavePlayed) {
    struct Case {
        std::uint64_t depth;
        std::uint64_t block;
        int blocks;
        double lastReturn; // seconds after the first block
    };
    // The nth block returns once (n * block - depth) scans have played.
    const Case cases[] = {
        {20, 20, 1, 0},       {20, 20, 2, 0.020}, {20, 20, 10, 0.180}, {256, 20, 13, 0.004},
        {256, 320, 1, 0.064}, {1, 20, 1, 0.019},  {1, 20, 3, 0.059},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " deep, " << c.blocks << " x " << c.block);
        OutputClock clock;
        double now = 100;
        for (int i = 0; i < c.blocks; ++i)
            now = clock.Queue(now, c.block, kHz, c.depth);
        EXPECT_NEAR(now - 100, c.lastReturn, 1e-9);
        EXPECT_LE(clock.Waiting(now), c.depth);
        EXPECT_EQ(clock.Underruns(), 0u) << "a caller that returns on time never runs dry";
    }
}

TEST(OutputClock, PlayedCountsScansWhosePeriodEnded) {
    OutputClock clock;
    clock.Queue(0, 100, kHz, 256);
    EXPECT_EQ(clock.Played(0), 0u);
    EXPECT_EQ(clock.Played(0.0105), 10u);
    EXPECT_EQ(clock.Played(0.1), 100u);
    EXPECT_EQ(clock.Played(5), 100u);
}

TEST(OutputClock, EachBlockPlaysAtTheRateItWasQueuedWith) {
    OutputClock clock;
    clock.Queue(0, 10, 1000, 256); // 0 .. 10 ms
    clock.Queue(0, 10, 100, 256);  // 10 .. 110 ms
    EXPECT_EQ(clock.Played(0.010), 10u);
    EXPECT_EQ(clock.Played(0.060), 15u);
    EXPECT_EQ(clock.Played(0.110), 20u);
}

TEST(OutputClock, SpeedScalesTheClock) {
    OutputClock twice;
    twice.SetSpeed(2);
    EXPECT_NEAR(twice.Queue(0, 40, kHz, 20), 0.010, 1e-12);
    OutputClock instant;
    instant.SetSpeed(0);
    EXPECT_DOUBLE_EQ(instant.Queue(3, 1000, kHz, 1), 3);
    EXPECT_EQ(instant.Played(3), 1000u);
    EXPECT_DOUBLE_EQ(instant.Queue(60, 20, kHz, 1), 60) << "no underrun without a clock";
    EXPECT_EQ(instant.Underruns(), 0u);
}

TEST(OutputClock, BlockAfterTheBufferRanDryIsAnUnderrunWithItsGap) {
    OutputClock clock;
    clock.Queue(0, 20, kHz, 20);     // dry at 20 ms
    clock.Queue(0.020, 20, kHz, 20); // just in time: dry at 40 ms
    EXPECT_EQ(clock.Underruns(), 0u);
    clock.Queue(0.050, 20, kHz, 20); // 10 ms dry, then dry at 70 ms
    clock.Queue(0.100, 20, kHz, 20); // 30 ms dry
    EXPECT_EQ(clock.Underruns(), 2u);
    EXPECT_NEAR(clock.LongestGap(), 0.030, 1e-9);
}

TEST(OutputClock, PauseBeforeANewStreamIsNoUnderrun) {
    OutputClock clock;
    clock.Queue(0, 20, kHz, 20);
    clock.StartStream();
    clock.Queue(5, 20, kHz, 20);
    EXPECT_EQ(clock.Underruns(), 0u);
    clock.Queue(6, 20, kHz, 20);
    EXPECT_EQ(clock.Underruns(), 1u) << "within the new stream a dry buffer counts again";
    EXPECT_NEAR(clock.LongestGap(), 1 - 0.020, 1e-9);
}

TEST(OutputClock, GapIsMeasuredOnTheBoardsClock) {
    OutputClock clock;
    clock.SetSpeed(2);
    clock.Queue(0, 20, kHz, 20);     // dry at 10 ms of real time
    clock.Queue(0.110, 20, kHz, 20); // 100 ms real, 200 ms on the board's clock
    EXPECT_NEAR(clock.LongestGap(), 0.200, 1e-9);
}

TEST(OutputClock, ClearForgetsEverything) {
    OutputClock clock;
    clock.Queue(0, 20, kHz, 20);
    clock.Queue(1, 20, kHz, 20);
    clock.Clear();
    EXPECT_EQ(clock.Played(2), 0u);
    EXPECT_EQ(clock.Waiting(2), 0u);
    EXPECT_EQ(clock.Underruns(), 0u);
    EXPECT_EQ(clock.LongestGap(), 0);
    clock.Queue(3, 20, kHz, 20);
    EXPECT_EQ(clock.Underruns(), 0u) << "the first block after Clear starts a stream";
}

} // namespace
} // namespace boardsim::test
