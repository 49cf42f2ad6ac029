// pellorin-play, unchanged, on the sound output (LD_LIBRARY_PATH pointing at
// it): what the recorder gets equals the simulator's capture of the same Play,
// scan for scan in volts; clipping is counted; no server, a server killed and
// a port disconnected mid-stream end the Play with the board's status.
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace soundtest {
namespace {

using namespace std::chrono_literals;

class PlayProgram : public ProgramFixture {
protected:
    // Waits until the recorder hears anything but silence on input 1.
    bool WaitForSignal(std::size_t from) const {
        // Steps one frame at a time, waiting up to 20 s for each; returns true at the first
        // nonzero sample on input 1 and false once the recording stalls.
        for (std::size_t frame = from;; ++frame) {
            if (!recorder_->WaitForFrames(frame + 1, 20000)) return false;
            if (recorder_->Sample(0, frame) != 0.0f) return true;
        }
    }
};

// The same arguments run twice, first on the simulator with its capture and then on the sound
// output, and the recording is compared with the capture.
TEST_F(PlayProgram, RecordingMatchesTheSimulatorsCaptureScanForScan) {
    struct Case {
        int channels;
        int rate;
        const char* range;
        int rangeIndex;
    };
    // Each rangeIndex is the CodeToVolts range for the name given to --range; the pairs must stay
    // in step.
    for (const Case& c : {Case{2, 1000, "+-5V", 1}, Case{16, 8192, "0-10V", 2}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        const std::string file =
            dir_.write("table.tsv", Table(37, static_cast<std::size_t>(c.channels), 4.5));
        const std::vector<std::string> args = {file,
                                               "--channels",
                                               std::to_string(c.channels),
                                               "--rate",
                                               std::to_string(c.rate),
                                               "--range",
                                               c.range,
                                               "--loops",
                                               "3"};
        const std::string capture = (dir_.path() / "sim.tsv").string();
        const auto sim = clitest::Run(args, {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capture},
                                      dir_.path());
        ASSERT_EQ(sim.exitCode, 0) << sim.err;
        const auto scans = SimulatorScans(capture);
        // Three loops of 37 rows give 111 scans, the count the sound output's report must show.
        ASSERT_EQ(scans.size(), 3u * 37u) << "the simulator's capture";

        const std::size_t mark = recorder_->Frames();
        const auto sound = clitest::Run(args, SoundEnv(), dir_.path());
        ASSERT_EQ(sound.exitCode, 0) << sound.err;
        // The report is written because SoundEnv sets TALVEX_JACK_REPORT=1.
        EXPECT_NE(sound.err.find("talvex-jack: 111 scans played"), std::string::npos) << sound.err;
        EXPECT_NE(sound.err.find(" 0 underruns"), std::string::npos) << sound.err;

        // The full scale of 10 matches SoundEnv's default of "10".
        const CapturedPlay play{scans, c.channels, c.rate, c.rangeIndex, 10.0};
        const auto start = FindStart(mark, ScanVolts(play, 0));
        ASSERT_TRUE(start) << "the first scan never reached the recorder";
        EXPECT_TRUE(RecordingMatches(*recorder_, *start, play, scans.size()));
    }
}

// Full scale is "1" here, so rows beyond ±1 V clip: 2.0, -3.0, 4.5 and -1.5, four rows, hence "4
// samples clipped".
TEST_F(PlayProgram, SamplesBeyondFullScaleAreClippedAndCounted) {
    // On ±5V at 1 V full scale: rows outside ±1 V clip.
    const std::vector<double> rows = {0.5, 2.0, -3.0, 0.25, 4.5, -0.75, -1.5, 0.9};
    std::string text;
    std::size_t outside = 0;
    for (double v : rows) {
        text += std::to_string(v) + "\n";
        outside += std::abs(v) > 1;
    }
    const std::string file = dir_.write("clip.tsv", text);
    const std::size_t mark = recorder_->Frames();
    const auto result =
        clitest::Run({file, "--channels", "1", "--range", "+-5V", "--rate", "1000", "--loops", "1"},
                     SoundEnv("1"), dir_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(std::to_string(outside) + " samples clipped"), std::string::npos)
        << result.err;
    std::vector<float> first(kInputs, 0.0f);
    first[0] = static_cast<float>(rows[0]);
    // The first row's code is not exactly 0.5 V: find it by input 1 alone.
    std::optional<std::size_t> start;
    // The first row is searched for on input 1 only, within 1e-3, since its code does not give 0.5
    // exactly.
    for (std::size_t frame = mark; !start; ++frame) {
        ASSERT_TRUE(recorder_->WaitForFrames(frame + 1, 20000)) << "no signal";
        if (std::abs(recorder_->Sample(0, frame) - 0.5f) < 1e-3f) start = frame;
    }
    // At 1000 Hz on the 48 kHz server each row lasts 48 frames; each row is read at its 24th
    // frame, midway between its edges.
    ASSERT_TRUE(recorder_->WaitForFrames(*start + rows.size() * 48, 20000));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const float heard = recorder_->Sample(0, *start + row * 48 + 24);
        EXPECT_NEAR(heard, std::clamp(rows[row], -1.0, 1.0), 1e-3) << "row " << row + 1;
    }
}

// No server runs under this name, so the Play must fail with exit code 1 and the board's message.
TEST_F(PlayProgram, NoServerSaysTheBoardIsNotConnected) {
    const auto result = clitest::Run(
        {dir_.write("t.tsv", Table(5, 1, 1)), "--channels", "1"},
        {SoundLibraryPath(), "TALVEX_JACK_SERVER=pellorin-test-no-such-server"}, dir_.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("The board is not connected (1167)."), std::string::npos)
        << result.err;
}

// With --forever only the disconnection can end the Play; every source connected to input 1 is
// cut, and the program must exit 1 with 2250 in its messages.
TEST_F(PlayProgram, PortDisconnectedMidStreamEndsThePlay) {
    const std::size_t mark = recorder_->Frames();
    clitest::Child child(
        clitest::PlayProgram(),
        {dir_.write("t.tsv", Table(50, 1, 4)), "--channels", "1", "--range", "+-5V", "--forever"},
        SoundEnv(), dir_.path());
    ASSERT_TRUE(WaitForSignal(mark)) << "the stream never started";
    // The array returned is null-terminated and must be released with jack_free.
    const char** sources = jack_port_get_all_connections(
        recorder_->Client(),
        jack_port_by_name(recorder_->Client(), recorder_->PortName(0).c_str()));
    ASSERT_NE(sources, nullptr);
    for (const char** source = sources; *source; ++source)
        jack_disconnect(recorder_->Client(), *source, recorder_->PortName(0).c_str());
    jack_free(static_cast<void*>(sources));
    const auto result = child.wait(20s);
    ASSERT_TRUE(result) << "pellorin-play did not end";
    EXPECT_EQ(result->exitCode, 1) << result->err;
    EXPECT_NE(result->err.find("2250"), std::string::npos) << result->err;
}

TEST_F(PlayProgram, ServerKilledMidStreamEndsThePlayWithABoardStatus) {
    // A server of its own, so killing it leaves the suite's shared server and recorder running.
    JackServer doomed;
    ASSERT_TRUE(doomed.Running()) << doomed.Why();
    clitest::Child child(
        clitest::PlayProgram(),
        {dir_.write("t.tsv", Table(50, 1, 4)), "--channels", "1", "--range", "+-5V", "--forever"},
        {SoundLibraryPath(), "TALVEX_JACK_SERVER=" + doomed.Name()}, dir_.path());
    // The program's ports appear when it connects; its first block follows at once.
    const auto until = std::chrono::steady_clock::now() + 20s;
    bool joined = false;
    while (!joined && std::chrono::steady_clock::now() < until) {
        const auto ports = ListPorts(doomed.Name());
        // jack_lsp prints one port a line, so ":out_1\n" matches a port ending in out_1.
        joined = ports && ports->find(":out_1\n") != std::string::npos;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(joined) << "pellorin-play never joined the server";
    // A short pause so that the stream is running when the server dies.
    std::this_thread::sleep_for(500ms);
    doomed.Kill();
    const auto result = child.wait(30s);
    ASSERT_TRUE(result) << "pellorin-play hung after its server died";
    EXPECT_EQ(result->exitCode, 1) << result->err;
    // The kill must end the Play with exit code 1 and 1617 in its messages.
    EXPECT_NE(result->err.find("1617"), std::string::npos) << result->err;
}

} // namespace
} // namespace soundtest
