// The window, offscreen and unchanged, on the sound output (LD_LIBRARY_PATH
// pointing at it): what the recorder gets equals the simulator's capture of
// the same Play, scan for scan in volts, for a Play and for a Repeat; with no
// server it shows the message an unplugged board gives.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace soundtest {
namespace {

using namespace std::chrono_literals;

class WindowProgram : public ProgramFixture {
protected:
    // The window driven through one Play of table.tsv (see WindowDriver.cpp).
    clitest::ChildResult Drive(int channels, int rangeIndex, int rate, int repeatMs,
                               const std::vector<std::string>& env) const {
        const char* bin = std::getenv("PELLORIN_BIN");
        clitest::Child child(std::string(bin ? bin : ".") + "/soundout_window_driver",
                             {dir_.path().string(), "table.tsv", std::to_string(channels),
                              std::to_string(rangeIndex), std::to_string(rate),
                              std::to_string(repeatMs)},
                             env, dir_.path());
        auto result = child.wait(90s);
        return result ? *result : clitest::ChildResult{};
    }
};

TEST_F(WindowProgram, RecordingMatchesTheSimulatorsCaptureOfTheSamePlay) {
    struct Case {
        int channels;
        int rangeIndex;
        int rate;
        int repeatMs; // 0: Play, one block
    };
    // 37 rows: the Repeat's blocks of 20 straddle the table's end.
    for (const Case& c : {Case{16, 2, 8192, 0}, Case{2, 1, 1000, 400}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) +
                     (c.repeatMs ? " repeating" : " once"));
        dir_.write("table.tsv", Table(37, static_cast<std::size_t>(c.channels), 4.5));
        const std::string capture = (dir_.path() / "sim.tsv").string();
        // The simulator in real time, so that its Repeat plays as many passes as the server's.
        const auto sim = Drive(c.channels, c.rangeIndex, c.rate, c.repeatMs,
                               {"TALVEX_SIM_SPEED=1", "TALVEX_SIM_CAPTURE=" + capture});
        ASSERT_EQ(sim.exitCode, 0) << sim.err;
        EXPECT_EQ(sim.out, "title: Pellorin\n");
        const auto scans = SimulatorScans(capture);

        ASSERT_TRUE(FreshRecorder()) << "the recorder could not join the server again";
        const std::size_t mark = recorder_->Frames();
        const auto sound = Drive(c.channels, c.rangeIndex, c.rate, c.repeatMs, SoundEnv());
        ASSERT_EQ(sound.exitCode, 0) << sound.err;
        EXPECT_EQ(sound.out, sim.out);
        EXPECT_NE(sound.err.find(" 0 underruns"), std::string::npos) << sound.err;
        const std::size_t played = ScansPlayed(sound.err);
        if (c.repeatMs == 0) {
            EXPECT_EQ(scans.size(), 20u);
            EXPECT_EQ(played, 20u) << sound.err;
        } else {
            // Each stops after its own number of blocks; both pass the seam twice.
            EXPECT_GE(scans.size(), 3u * 37u);
            EXPECT_GE(played, 3u * 37u) << sound.err;
        }

        const CapturedPlay play{scans, c.channels, c.rate, c.rangeIndex, 10.0};
        const auto start = FindStart(mark, ScanVolts(play, 0));
        ASSERT_TRUE(start) << "the first scan never reached the recorder";
        EXPECT_TRUE(RecordingMatches(*recorder_, *start, play, std::min(played, scans.size())));
    }
}

TEST_F(WindowProgram, NoServerShowsTheUnpluggedBoardsMessage) {
    dir_.write("table.tsv", Table(5, 1, 1));
    const auto unplugged = Drive(1, 0, 1000, 0, {"TALVEX_SIM_UNPLUGGED=1"});
    ASSERT_EQ(unplugged.exitCode, 0) << unplugged.err;
    EXPECT_NE(unplugged.out.find("The board is not connected (1167)."), std::string::npos)
        << unplugged.out;

    const auto none = Drive(
        1, 0, 1000, 0, {SoundLibraryPath(), "TALVEX_JACK_SERVER=pellorin-test-no-such-server"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, unplugged.out);
}

} // namespace
} // namespace soundtest
