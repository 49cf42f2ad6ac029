// The pipeline's player against the simulated board at speed 0: a Play of a
// session's conversion sends what pellorin-play sends for the same file and
// options, ends as the repeat state and the scan limit say, reports a board
// failure with its status, and sends the same with or without the table.
#include "pipeline/Playback.h"
#include "pipeline/Session.h"

#include "boardsim/SimControl.h"
#include "waveform/ScanBuffer.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pipelinetest::FileBytes;
using pipelinetest::Source;

// The end of each Play, and how many blocks went out.
class Ends : public board::PlayerEvents {
public:
    // Conversion progress and per-block reports are ignored: only starts and ends are kept, so the
    // block count a test checks comes from the PlayResult.
    void converting(std::uint64_t) override {}
    // The player may call back from a thread other than the test's, so starts_ and results_ are
    // only touched under mutex_.
    void started(std::uint64_t, const board::PlayStarted& start) override {
        const std::lock_guard lock(mutex_);
        starts_.push_back(start);
    }
    void blockPlayed(std::uint64_t, const board::BlockReport&) override {}
    // Wakes every waiter. A second finished in the same Ends is stored, but wait() still returns
    // the first.
    void finished(std::uint64_t, const board::PlayResult& result) override {
        const std::lock_guard lock(mutex_);
        results_.push_back(result);
        done_.notify_all();
    }
    // The first Play's end; fails the test when none comes within a minute.
    board::PlayResult wait() {
        std::unique_lock lock(mutex_);
        // The predicate also covers a finished that came before wait() was called. wait_for
        // returns false only if the minute runs out with results_ still empty.
        if (!done_.wait_for(lock, std::chrono::minutes(1), [&] { return !results_.empty(); })) {
            ADD_FAILURE() << "the Play never ended";
            // A default PlayResult lets the test go on and fail its later checks instead of
            // hanging.
            return {};
        }
        return results_.front();
    }
    // Returns a copy, so the caller can read it after the lock is released.
    std::vector<board::PlayStarted> starts() {
        const std::lock_guard lock(mutex_);
        return starts_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<board::PlayStarted> starts_;
    std::vector<board::PlayResult> results_;
};

class PlaybackTest : public ::testing::Test {
protected:
    // Every test begins on a freshly reset board at speed 0 with call and sample logging on.
    void SetUp() override { Fresh(); }
    // The variables a test may set are cleared here, so they cannot reach the next test's Reset.
    void TearDown() override {
        ::unsetenv("TALVEX_SIM_CAPTURE");
        ::unsetenv("TALVEX_SIM_FAIL");
        boardsim::Reset();
    }
    // The board as the environment now says, logging every call.
    static void Fresh() {
        // Reset comes before the settings so they are not lost. Tests that set TALVEX_SIM_CAPTURE
        // or TALVEX_SIM_FAIL call Fresh after setenv so the reset board sees them.
        boardsim::Reset();
        // Speed 0 matches the TALVEX_SIM_SPEED=0 that the comparison test gives pellorin-play, so
        // both sides run the board the same way.
        boardsim::SetSpeed(0);
        boardsim::SetLogCalls(true);
        boardsim::SetLogSamples(true);
    }

    // Only channels, board range and repeat are set; every other setting keeps its default.
    static pipeline::Settings SettingsFor(std::size_t channels, int range, bool repeat) {
        pipeline::Settings settings;
        settings.conversion.channels = channels;
        settings.conversion.boardRange = range;
        settings.repeat = repeat;
        return settings;
    }

    // The file's conversion as pellorin-play makes it for a Play.
    static std::shared_ptr<const pipeline::Conversion> Convert(pipeline::Session& session,
                                                               const fs::path& file,
                                                               const pipeline::Settings& settings,
                                                               bool keepTable = false) {
        // The settings go in before the load, so the load's conversion is made for them.
        session.setSettings(settings);
        pipeline::LoadNeeds needs;
        needs.table = keepTable;
        // Warnings and hints are not asked for, since the tests compare only what reaches the
        // board.
        needs.warnings = false;
        needs.hint = false;
        session.loadFile(file.string(), needs, {});
        // This may be null; every caller asserts on it before use.
        return session.conversion({});
    }

    // Plays it through the pipeline and returns the Play's end.
    static board::PlayResult Play(const pipeline::Conversion& conversion,
                                  const pipeline::Settings& settings,
                                  const pipeline::PlayEnd& end) {
        // Declared before playback, so it outlives the player that reports to it.
        Ends ends;
        pipeline::Playback playback(ends, {.realTime = false});
        playback.apply(settings);
        playback.play(conversion, end);
        // Blocks until the Play ends, or gives up after a minute. playback is destroyed only after
        // that.
        return ends.wait();
    }

    // Every call the board received, with each block's codes and rate.
    static std::vector<std::string> Received() {
        // Each call becomes one line: the name, the arguments, "@" and the clock, then the
        // samples. For example, a range call with argument 2 at 1000 Hz reads "DACSetBoardRange 2
        // @1000.000000".
        std::vector<std::string> calls;
        for (const auto& call : boardsim::CallLog()) {
            std::string line = call.function;
            // DACOutputProcess arguments are left out, so its line carries only its clock and the
            // codes it sent.
            for (const std::uint64_t arg : call.args)
                if (call.function != "DACOutputProcess") line += " " + std::to_string(arg);
            line += " @" + std::to_string(call.clockHz);
            for (const std::uint16_t code : call.samples)
                line += " " + std::to_string(code);
            calls.push_back(std::move(line));
        }
        return calls;
    }

    // Tests that play more than once, or through the Play helper, use their own Ends instead.
    Ends ends; // the one Play of a test that plays once
};

TEST_F(PlaybackTest, SendsWhatPellorinPlaySendsForAnExampleAndARealRecording) {
    // The directory that holds the pellorin-play binary must be given in the environment.
    const char* bin = std::getenv("PELLORIN_BIN");
    ASSERT_NE(bin, nullptr);
    const fs::path dir =
        fs::temp_directory_path() / ("pipeline-playback-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path files[] = {Source() / "examples" / "sine-2ch.tsv",
                              Source() / ".." / "shared" / "testdata" / "real" /
                                  "rigol_ds1102e_csv_ch1.csv"};
    for (const fs::path& file : files) {
        // A missing file, such as an absent real recording, is skipped rather than failed.
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(file.filename().string());
        const fs::path theirs = dir / "pellorin-play";
        // The pipeline side mirrors these options. Three channels and range index 0 stand for
        // 0-5V, repeat is on, the rate is 2000 Hz, two loops become a scan limit of twice the
        // rows, and the idle level is 1.5 V.
        const std::string command = "TALVEX_SIM_SPEED=0 TALVEX_SIM_CAPTURE=" + theirs.string() +
                                    " " + bin + "/pellorin-play '" + file.string() +
                                    "' --quiet --loops 2 --channels 3 --range 0-5V --rate 2000 "
                                    "--idle 1.5 >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);

        const fs::path ours = dir / "pipeline";
        ::setenv("TALVEX_SIM_CAPTURE", ours.c_str(), 1);
        Fresh();
        pipeline::Session session;
        pipeline::Settings settings = SettingsFor(3, 0, true);
        settings.rateHz = 2000;
        const auto conversion = Convert(session, file, settings);
        ASSERT_TRUE(conversion && conversion->codes);
        pipeline::PlayEnd end;
        // Two loops as scans: a 500-row conversion stops after 1000 scans.
        end.scanLimit = 2 * conversion->codes->rows;
        end.idleVolts = 1.5;
        const board::PlayResult result = Play(*conversion, settings, end);
        // The capture is flushed before its file is read and compared.
        boardsim::FlushCapture();
        // pellorin-play plays through the same player: the rate is checked on its own.
        for (const auto& call : boardsim::CallLog()) {
            if (call.function == "DACOutputProcess") {
                EXPECT_EQ(call.clockHz, 2000);
            }
        }
        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        // On failure, the message shows the board status and the call that gave it.
        EXPECT_EQ(result.acceptedScans, end.scanLimit)
            << "status " << result.status << " of " << result.call;
        const std::string sent = FileBytes(ours);
        EXPECT_FALSE(sent.empty());
        // The bytes captured from both programs must match exactly. An empty capture fails the
        // check above, so two empty files cannot pass.
        EXPECT_EQ(sent, FileBytes(theirs));
        ::unsetenv("TALVEX_SIM_CAPTURE");
        boardsim::Reset();
    }
    fs::remove_all(dir);
}

TEST_F(PlaybackTest, RepeatsUntilTheRepeatStateClearsThenSendsTheIdleBlock) {
    pipeline::Session session;
    const pipeline::Settings settings = SettingsFor(2, 2, true);
    const auto conversion = Convert(session, Source() / "examples" / "sine-2ch.tsv", settings);
    ASSERT_TRUE(conversion && conversion->codes);
    const std::size_t rows = conversion->codes->rows;
    // Seven blocks are enough to pass the end of the table at least once, so the wrap check below
    // has something to see.
    constexpr std::size_t kBlocks = 7;
    // With the gate on, each output block stops at the board until ReleaseBlock.
    boardsim::SetBlockGate(true);
    std::optional<board::PlayResult> result;
    {
        pipeline::Playback playback(ends, {.realTime = false});
        playback.apply(settings);
        pipeline::PlayEnd end;
        end.idleVolts = 2.5;
        playback.play(*conversion, end);
        // Lockstep: each block waits at the board until the test lets it go.
        for (std::size_t blocks = 1; blocks <= kBlocks + 1; ++blocks) {
            // A timeout ends the loop, so a player that sends too few blocks fails the checks
            // instead of hanging.
            if (!boardsim::WaitForHeldBlock(60000)) break;
            if (blocks == kBlocks) playback.player().setRepeat(false);
            boardsim::ReleaseBlock();
        }
        // The gate is turned off before waiting, so any further block cannot stall the Play.
        boardsim::SetBlockGate(false);
        // This is inside the braces, so playback is destroyed before the log is inspected.
        result = ends.wait();
    }
    EXPECT_EQ(result->outcome, board::PlayOutcome::Played);
    EXPECT_EQ(result->blocks, kBlocks);
    // The count covers the seven waveform blocks only; the idle block is not counted.
    EXPECT_EQ(result->acceptedScans, kBlocks * board::kBlockScans);
    ASSERT_EQ(ends.starts().size(), 1u);
    EXPECT_EQ(ends.starts().front().rows, rows);
    // Playing codes alone passes no table.
    EXPECT_EQ(ends.starts().front().table, nullptr) << "codes alone bring no table";

    const std::vector<std::string> calls = Received();
    // Four setup calls, then the seven blocks, then the idle block.
    ASSERT_EQ(calls.size(), 4 + kBlocks + 1);
    // The idle block: 20 scans of the level on every channel.
    std::string idle = "DACOutputProcess @1000.000000";
    // Two channels give two codes per scan, so the idle block holds twice kBlockScans codes.
    for (std::size_t i = 0; i < board::kBlockScans * 2; ++i)
        idle += " " + std::to_string(waveform::VoltsToCode(2.5, 2));
    EXPECT_EQ(calls.back(), idle);
    // The blocks run on through the table's end as one seamless loop.
    const auto log = boardsim::CallLog();
    for (std::size_t b = 0; b < kBlocks; ++b) {
        // Index 4 + b skips the four setup calls.
        const auto& block = log[4 + b];
        // The block start wraps around the table. With 60 rows and 20-scan blocks, block 3 starts
        // at 60 % 60 = 0, back at the top.
        const std::size_t start = b * board::kBlockScans % rows;
        const std::vector<std::uint16_t> expected(
            conversion->codes->codes.begin() + static_cast<std::ptrdiff_t>(start * 2),
            conversion->codes->codes.begin() +
                static_cast<std::ptrdiff_t>((start + board::kBlockScans) * 2));
        EXPECT_EQ(block.samples, expected) << "block " << b;
    }
}

TEST_F(PlaybackTest, ReportsABoardFailureWithItsStatusAndCall) {
    struct Case {
        // The format is a call name, optionally "@" and a block number, then "=" and the status
        // the simulated board returns for that call.
        const char* fail; // TALVEX_SIM_FAIL
        board::PlayOutcome outcome;
        std::uint32_t status;
        std::string call;
        std::uint64_t blocks;
    };
    // Range and setup failures happen before any block, so no blocks are counted. The third case
    // expects three blocks played when DACOutputProcess fails.
    const Case cases[] = {
        {"DACSetBoardRange=5", board::PlayOutcome::RangeFailed, 5, "DACSetBoardRange", 0},
        {"DACOutputSetCount=7", board::PlayOutcome::SetupFailed, 7, "DACOutputSetCount", 0},
        {"DACOutputProcess@3=31", board::PlayOutcome::BlockFailed, 31, "DACOutputProcess", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        ::setenv("TALVEX_SIM_FAIL", c.fail, 1);
        Fresh();
        Ends caseEnds;
        pipeline::Session session;
        const pipeline::Settings settings = SettingsFor(2, 2, true);
        const auto conversion = Convert(session, Source() / "examples" / "sine-2ch.tsv", settings);
        ASSERT_TRUE(conversion && conversion->codes);
        pipeline::Playback playback(caseEnds, {.realTime = false});
        playback.apply(settings);
        // This plays with the default PlayEnd and repeat on, so the injected failure is what ends
        // the Play.
        playback.play(*conversion);
        const board::PlayResult result = caseEnds.wait();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(std::string(result.call), c.call);
        EXPECT_EQ(result.blocks, c.blocks);
    }
}

TEST_F(PlaybackTest, CodesWithoutTheTableSendWhatTheTableSends) {
    pipeline::Session session;
    const pipeline::Settings settings = SettingsFor(3, 0, true);
    const auto conversion =
        Convert(session, Source() / "examples" / "sine-2ch.tsv", settings, /*keepTable=*/true);
    ASSERT_TRUE(conversion && conversion->codes && session.table());
    pipeline::PlayEnd end;
    // The limit stops 7 scans into a fourth pass, so a partial last pass is compared as well. With
    // 100 rows, that is 307 scans.
    end.scanLimit = 3 * conversion->codes->rows + 7;

    std::vector<std::vector<std::string>> sent;
    // Three ways: codes only, codes with their table, and the table alone for the player to
    // convert with the conversion's own settings.
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        Fresh();
        Ends wayEnds;
        pipeline::Playback playback(wayEnds, {.realTime = false});
        playback.apply(settings);
        if (way == 0) playback.play(*conversion, end);                  // codes alone
        if (way == 1) playback.play(*conversion, end, session.table()); // codes and table
        if (way == 2)
            playback.play(session.table(), conversion->settings, end); // the player converts
        const board::PlayResult result = wayEnds.wait();
        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.acceptedScans, end.scanLimit);
        // Fresh clears the log at the start of each way, so each entry holds only that way's
        // calls.
        sent.push_back(Received());
    }
    // All three ways must send identical calls, codes and clocks.
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[0], sent[2]);
}

TEST_F(PlaybackTest, RefusesCodesThatDoNotFitWithoutATableToConvert) {
    pipeline::Session session;
    const auto conversion =
        Convert(session, Source() / "examples" / "sine-2ch.tsv", SettingsFor(2, 2, false));
    ASSERT_TRUE(conversion && conversion->codes);
    // The copy claims four channels while its codes hold two per scan.
    pipeline::Conversion other = *conversion;
    other.settings.channels = 4;
    pipeline::Playback playback(ends, {.realTime = false});
    // With no table to convert from, play refuses the mismatch at once by throwing, before any
    // Play starts.
    EXPECT_THROW(playback.play(other), std::invalid_argument);
}

} // namespace
