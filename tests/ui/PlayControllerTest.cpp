// The window's play controller over the pipeline's player: a Play of a
// conversion goes out at the player's rate and repeat state with the loaded
// table in its start event, and a request without codes has the player
// convert the loaded table into the same blocks.
#include "ui/PlayController.h"

#include "boardsim/SimControl.h"
#include "pipeline/Conversion.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Starts keeps every start event and counts finished plays under one mutex, so the player's
// callbacks and the test thread never touch starts or ended at the same time.
class Starts : public board::PlayerEvents {
public:
    void converting(std::uint64_t) override {}
    void started(std::uint64_t, const board::PlayStarted& start) override {
        const std::lock_guard lock(mutex_);
        starts.push_back(start);
    }
    void blockPlayed(std::uint64_t, const board::BlockReport&) override {}
    void finished(std::uint64_t, const board::PlayResult&) override {
        const std::lock_guard lock(mutex_);
        ++ended;
        done_.notify_all();
    }
    // Blocks until at least the given number of finished events have arrived or 30 seconds pass,
    // and returns false on the timeout so a stuck play fails the test instead of hanging it; the
    // predicate also catches a finish that came before the wait began.
    bool waitEnded(std::size_t plays) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, std::chrono::seconds(30), [&] { return ended >= plays; });
    }

    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<board::PlayStarted> starts;
    std::size_t ended = 0;
};

using Blocks = std::vector<std::vector<std::uint16_t>>;

// Gathers the samples of every DACOutputProcess call in the simulated board's log, in call order,
// so the blocks of two plays can be compared one by one.
Blocks SentBlocks() {
    Blocks blocks;
    for (const auto& call : boardsim::CallLog())
        if (call.function == "DACOutputProcess") blocks.push_back(call.samples);
    return blocks;
}

TEST(PlayController, PlaysAConversionAtThePlayersRateWithTheLoadedTable) {
    boardsim::Reset();
    boardsim::SetSpeed(0);
    // The call log must be on: SentBlocks and the clockHz check below both read it.
    boardsim::SetLogCalls(true);
    std::shared_ptr<const waveform::Table> table =
        waveform::LoadTableText("1\t2\n3\t4\n5\t6\n", "three.tsv").table;
    waveform::ConversionSettings settings;
    settings.channels = 2;
    settings.boardRange = 0;
    settings.columnRanges = {0, 0};
    const pipeline::Conversion conversion = pipeline::Convert(table, settings, {}, {});
    ASSERT_NE(conversion.codes, nullptr);

    std::vector<Blocks> sent;
    // One pass plays a ready conversion and the other passes only the settings, so the player must
    // convert the loaded table itself; both passes must send identical blocks.
    for (const bool withCodes : {true, false}) {
        SCOPED_TRACE(withCodes ? "a conversion" : "no conversion made yet");
        // Clearing the log each pass keeps SentBlocks to this pass's calls alone.
        boardsim::ClearCallLog();
        Starts events;
        {
            TPlayController plays(events);
            // fileName(play) below must return the name given here.
            plays.reading("three.tsv", "/data/three.tsv");
            plays.loaded(table, "three.tsv - 3 Rows, 2 Cols");
            plays.player().setRate(2000);
            // With repeat clear the table plays once, which lets waitEnded(1) return and yields a
            // single block.
            plays.player().setRepeat(false);
            const std::uint64_t play = withCodes ? plays.play(conversion) : plays.play(settings);
            EXPECT_EQ(plays.fileName(play), "three.tsv");
            ASSERT_TRUE(events.waitEnded(1));
        }
        ASSERT_EQ(events.starts.size(), 1u);
        // shared_ptr equality compares addresses, so the start event must carry the very table
        // that was loaded.
        EXPECT_EQ(events.starts[0].table, table);
        EXPECT_EQ(events.starts[0].settings, settings);
        EXPECT_EQ(events.starts[0].rows, 3u);
        for (const auto& call : boardsim::CallLog())
            if (call.function == "DACOutputProcess") {
                EXPECT_EQ(call.clockHz, 2000);
            }
        sent.push_back(SentBlocks());
    }
    // The three rows go out as one block, and the run without codes must match it sample for
    // sample.
    ASSERT_EQ(sent[0].size(), 1u) << "the repeat state clear: one block";
    EXPECT_EQ(sent[0], sent[1]);
    boardsim::Reset();
}

} // namespace
