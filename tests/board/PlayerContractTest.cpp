// What the player promises beyond the board's calls: a Player being destroyed
// starts none of its queued Plays, a Play replaced by a newer one lets its
// codes and table go, and the buffer depths have names of their own.
#include "PlaybackFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace boardtest {
namespace {

// Counts what happens and keeps nothing of it, so that only the player holds
// a Play's codes and table.
class CountingEvents : public board::PlayerEvents {
public:
    void converting(std::uint64_t) override {}
    void started(std::uint64_t, const board::PlayStarted&) override { ++starts; }
    void blockPlayed(std::uint64_t, const board::BlockReport&) override {}
    void finished(std::uint64_t, const board::PlayResult&) override { ++finishes; }
    std::atomic<int> starts{0};
    std::atomic<int> finishes{0};
};

std::size_t Count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(PlaybackTest, APlayerBeingDestroyedSendsNothingForItsQueuedPlays) {
    constexpr int kQueued = 4;
    boardsim::SetBlockGate(true);
    auto player =
        std::make_unique<board::Player>(events, board::Player::Options{.realTime = false});
    player->setRepeat(true);
    player->play(Request(DistinctTable(30, 2), 2));
    ASSERT_TRUE(boardsim::WaitForHeldBlock(30000));
    for (int i = 0; i < kQueued; ++i)
        player->play(Request(DistinctTable(10 + i, 1), 1));
    // Their tables are converted while the first streams.
    ASSERT_TRUE(WaitUntil([&] { return events.events().size() >= 1 + kQueued + 1; }));

    board::Player* const ending = player.get();
    std::thread destroy([&] { player.reset(); });
    // The destructor clears the repeat state once it has asked the threads to stop.
    ASSERT_TRUE(WaitUntil([&] { return !ending->repeat(); }));
    boardsim::SetBlockGate(false);
    destroy.join();

    const auto names = CallNames();
    EXPECT_EQ(Count(names, "TALVEX_ReloadDeviceLinks"), 1u) << "no queued Play was prepared";
    EXPECT_EQ(Count(names, "DACOutputProcess"), 1u);
    const auto results = events.results();
    ASSERT_EQ(results.size(), 1u) << "only the Play that streamed reports its end";
    EXPECT_EQ(results[0].first, 1u);
}

TEST_F(PlaybackTest, EachReplacedPlayLetsItsCodesAndTableGoOnceTheNextStreams) {
    constexpr int kPlays = 5;
    CountingEvents counting;
    std::vector<std::weak_ptr<const void>> held;
    std::vector<board::PlayRequest> requests;
    for (int i = 0; i < kPlays; ++i) {
        board::PlayRequest r = Request(DistinctTable(40 + i, 2), 2);
        // Half of them come with their codes ready, as the window's plot hands them over.
        if (i % 2 == 1)
            r.codes = std::make_shared<const waveform::ScanBuffer>(waveform::BuildScanBuffer(
                *r.table, 2, r.settings.columnRanges, 0, board::kPadScans));
        held.emplace_back(r.table);
        if (r.codes) held.emplace_back(r.codes);
        requests.push_back(std::move(r));
    }
    const auto expired = [&](std::size_t upTo) {
        return std::all_of(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(upTo),
                           [](const auto& w) { return w.expired(); });
    };
    // held entries of Plays 0..k-1.
    const auto heldBefore = [&](int play) {
        std::size_t n = 0;
        for (int i = 0; i < play; ++i)
            n += i % 2 == 1 ? 2 : 1;
        return n;
    };

    boardsim::SetBlockGate(true);
    {
        board::Player player(counting, board::Player::Options{.realTime = false});
        player.setRepeat(true);
        player.play(std::move(requests[0]));
        for (int next = 1; next <= kPlays; ++next) {
            // The newest Play's first block waits at the board: the ones before keep their codes.
            ASSERT_TRUE(WaitUntil([&] { return counting.starts == next; }));
            ASSERT_TRUE(boardsim::WaitForHeldBlock(30000));
            if (next > 1) {
                EXPECT_FALSE(held[heldBefore(next - 2)].expired()) << next;
            }
            boardsim::ReleaseBlock();
            // Accepted: everything of the Plays it replaced goes.
            EXPECT_TRUE(WaitUntil([&] { return expired(heldBefore(next - 1)); })) << next;
            if (next < kPlays) player.play(std::move(requests[static_cast<std::size_t>(next)]));
            // Blocks go on until the next one is ready.
            // A block held while no new start was reported is the older Play's.
            while (next < kPlays && counting.starts == next) {
                if (boardsim::WaitForHeldBlock(5) && counting.starts == next)
                    boardsim::ReleaseBlock();
            }
        }
        player.setRepeat(false);
        boardsim::SetBlockGate(false);
        ASSERT_TRUE(WaitUntil([&] { return counting.finishes == kPlays; }));
    }
    EXPECT_TRUE(expired(held.size()));
    // Each Play prepared the board once, in turn; none was started twice.
    EXPECT_EQ(Count(CallNames(), "TALVEX_ReloadDeviceLinks"), static_cast<std::size_t>(kPlays));
}

TEST_F(PlaybackTest, TheBufferDepthsGoOutAsTheirRequestValues) {
    struct Case {
        board::BufferDepth depth;
        std::uint64_t value;
        std::uint32_t scans;
    };
    const Case cases[] = {{board::BufferDepth::Scans20, 19, 20},
                          {board::BufferDepth::Scans256, 255, 256},
                          {board::BufferDepth::RingOfOne, 1, 1}};
    board::Player player(events, board::Player::Options{.realTime = false});
    for (const Case& c : cases) {
        boardsim::ClearCallLog();
        EXPECT_EQ(player.setBufferDepth(c.depth).get(), 0u);
        const auto log = boardsim::CallLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].args, (std::vector<std::uint64_t>{0, 199, c.value, 1, 0, 0}));
        EXPECT_EQ(boardsim::GetState().bufferScans, c.scans);
    }
}

} // namespace
} // namespace boardtest
