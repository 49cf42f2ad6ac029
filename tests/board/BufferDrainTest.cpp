// How long a Play waits for the board to play the scans its buffer still holds.
#include "board/BufferDrain.h"

#include <gtest/gtest.h>

namespace {

// Builds a Played result in which every scan was accepted, timed over the given seconds.
board::PlayResult Streamed(std::uint64_t accepted, double seconds) {
    board::PlayResult result;
    result.outcome = board::PlayOutcome::Played;
    result.scans = accepted;
    result.acceptedScans = accepted;
    result.streamSeconds = seconds;
    return result;
}

TEST(BufferDrain, WaitsForTheHeldScansAtTheRateOrAtTheFasterPaceTheBoardShowed) {
    struct Case {
        const char* name;
        std::uint64_t accepted;
        double streamSeconds;
        std::uint64_t after;
        double rateHz;
        double seconds;
    };
    // Traced examples: 256 scans at 1000 Hz hold for 0.256 s; 240 accepted plus a 20-scan end
    // block is capped at the same 0.256 s. At 2000 Hz that depth takes 0.128 s. 256256 scans in
    // 0.256 s show a pace of 1e6 scans per second, so 256 held scans drain in 0.000256 s.
    const Case cases[] = {
        {"nothing accepted", 0, 0, 0, 1000, 0},
        {"only the end block", 0, 0, 20, 1000, 0.02},
        {"fewer scans than the buffer holds, however fast", 100, 1e-4, 0, 1000, 0.1},
        {"the buffer's depth, no pace to tell", 256, 1e-4, 0, 1000, 0.256},
        {"the end block fills the buffer up", 240, 0.1, 20, 1000, 0.256},
        {"a board at the rate", 600, 0.344, 0, 1000, 0.256},
        {"a board at the rate, another rate", 2256, 1.0, 0, 2000, 0.128},
        {"a stream that stalled waits at the rate", 1256, 10.0, 0, 1000, 0.256},
        {"a board that took the scans 1000 times faster", 256256, 0.256, 0, 1000, 0.000256},
        {"a board with no clock to wait for", 1'400'256, 0.1, 0, 1000, 256 / 14e6},
        {"no time measured", 100'000, 0, 0, 1000, 0.256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(board::DrainSeconds(Streamed(c.accepted, c.streamSeconds), c.after, c.rateHz),
                    c.seconds, 1e-9);
    }
}

TEST(BufferDrain, RefusedScansAreNotHeld) {
    // The wait counts the 40 accepted scans, not the 60 offered, so it is 40 / 1000 Hz = 0.04 s.
    board::PlayResult result = Streamed(40, 0.04);
    result.outcome = board::PlayOutcome::BlockFailed;
    result.scans = 60;
    EXPECT_NEAR(board::DrainSeconds(result, 0, 1000), 0.04, 1e-9);
}

} // namespace
