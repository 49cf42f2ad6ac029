// The calls one Play makes, in order, and what it reports.
#include "PlaybackFixture.h"

#include "waveform/HexLines.h"

namespace boardtest {
namespace {

// One setup case: the channels, board range and rate requested, the value expected both as the
// third argument of the request-199 write and as the board's channel setting, and the table's row
// count.
struct SequenceCase {
    std::size_t channels;
    int boardRange;
    double hz;
    std::uint64_t request199Value;
    std::size_t rows;
};

TEST_F(PlaybackTest, OneBlockMakesTheFiveCallsInOrderWithTheirArguments) {
    const SequenceCase cases[] = {
        {1, 0, 256, 257, 25},
        {16, 3, 8192, 4097, 30},
        {8, 2, 1000, 2049, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        // Repeat is off, so a single block of 20 scans goes out whatever the row count. The table
        // has 16 columns even when fewer channels are asked for.
        const auto result = PlayInLockstep(
            Request(DistinctTable(c.rows, 16), c.channels, c.boardRange), false, c.hz);

        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.status, 0u);
        EXPECT_EQ(result.blocks, 1u);
        EXPECT_EQ(result.scans, 20u);

        const auto log = boardsim::CallLog();
        // Four calls prepare the board and one sends the block. No end block was requested, so
        // nothing follows.
        ASSERT_EQ(log.size(), 5u);
        EXPECT_EQ(log[0].function, "TALVEX_ReloadDeviceLinks");
        EXPECT_TRUE(log[0].args.empty());
        EXPECT_EQ(log[1].function, "DACSetBoardRange");
        EXPECT_EQ(log[1].args, (std::vector<std::uint64_t>{0, std::uint64_t(c.boardRange)}));
        EXPECT_EQ(log[2].function, "GenericVendorWrite");
        EXPECT_EQ(log[2].args, (std::vector<std::uint64_t>{0, 199, c.request199Value, 0, 0, 0}));
        EXPECT_EQ(log[3].function, "DACOutputSetCount");
        EXPECT_EQ(log[3].args, (std::vector<std::uint64_t>{0, c.channels}));
        EXPECT_EQ(log[4].function, "DACOutputProcess");
        ASSERT_EQ(log[4].args.size(), 4u);
        EXPECT_EQ(log[4].args[0], 0u);
        // The third argument counts codes: 20 scans times the channel count.
        EXPECT_EQ(log[4].args[2], 20 * c.channels);
        EXPECT_NE(log[4].clockAddress, nullptr);
        EXPECT_EQ(log[4].clockHz, c.hz);
        EXPECT_EQ(log[4].status, 0u);

        const auto state = boardsim::GetState();
        EXPECT_EQ(state.range, c.boardRange);
        EXPECT_EQ(state.channelConfig, c.request199Value);
        EXPECT_EQ(state.outputCount, int(c.channels));

        // Converting is reported once the board is prepared, the start before
        // the block goes out, the end after it.
        const std::vector<Event> expected = {
            {"converting", "", 4},
            {"started", std::to_string(c.rows), 4},
            {"finished", "played 0", 5},
        };
        EXPECT_EQ(events.events(), expected);
        ASSERT_EQ(events.starts().size(), 1u);
        EXPECT_EQ(events.starts()[0].rateHz, c.hz);
    }
}

// A rate set while a block is held applies from the next block. Block 1 goes at 1000 and block 2
// at 2048, and the change made during block 2 gives 300.5 for blocks 3 and 4. The address never
// changes; only the rate stored there does.
TEST_F(PlaybackTest, EveryBlockPassesTheSameRateAddressAndARateChangeTakesEffect) {
    const auto result =
        PlayInLockstep(Request(DistinctTable(100, 2), 2), true, 1000,
                       [](board::Player& p, std::size_t blocks) {
                           if (blocks == 1) p.setRate(2048);
                           if (blocks == 2) p.setRate(300.5);
                           if (blocks == 4) p.setRepeat(false);
                       });

    EXPECT_EQ(result.blocks, 4u);
    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), 4u);
    const double seen[] = {1000, 2048, 300.5, 300.5};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].clockAddress, blocks[0].clockAddress) << i;
        EXPECT_EQ(blocks[i].clockHz, seen[i]) << i;
    }
    // The start reports the rate the stream started with.
    EXPECT_EQ(events.starts().at(0).rateHz, 1000);
}

TEST_F(PlaybackTest, TheStartCarriesTheCodesOfEveryRowForTheRawDataView) {
    // The table has 3 columns but only two channels are requested. The start buffer still holds
    // one line per row, 7 in all, each equal to AppendHexScan of that row's codes.
    const auto table = DistinctTable(7, 3);
    const auto request = Request(table, 2);
    PlayInLockstep(request, false, 1000);

    ASSERT_EQ(events.starts().size(), 1u);
    const waveform::HexLines raw(events.starts()[0].buffer);
    const auto rows = Unpadded(*table, 2, request.settings.columnRanges, 0);
    ASSERT_EQ(raw.size(), 7u);
    EXPECT_EQ(raw.lineLength(), 10u);
    for (std::size_t r = 0; r < 7; ++r) {
        std::string line;
        waveform::AppendHexScan(line, rows.scan(r));
        EXPECT_EQ(raw.line(r), line) << r;
    }
}

TEST_F(PlaybackTest, NoTableSendsNothingAndReportsOnlyTheEnd) {
    struct {
        const char* name;
        std::shared_ptr<const waveform::Table> table;
    } const cases[] = {{"null", nullptr}, {"no rows", TableFromText("")}};
    // Neither case makes any board call. PlayInLockstep never sees a held block and only waits for
    // the finish report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        board::PlayRequest request;
        request.table = c.table;

        const auto result = PlayInLockstep(request, true, 1000);

        EXPECT_EQ(result.outcome, board::PlayOutcome::NoTable);
        EXPECT_EQ(result.blocks, 0u);
        EXPECT_TRUE(boardsim::CallLog().empty());
        EXPECT_EQ(events.events(), (std::vector<Event>{{"finished", "no table 0", 0}}));
    }
}

TEST_F(PlaybackTest, BufferRequestsGoOutAtOnceWhenIdleAndBetweenBlocksWhileStreaming) {
    {
        board::Player player(events, board::Player::Options{.realTime = false});
        // While the player is idle, a write goes out at once and its future holds the board's
        // status. The write with index 7 is refused with 87, and the depth stays at 19 from the
        // first write.
        EXPECT_EQ(player.vendorWrite(19, 1).get(), 0u);
        EXPECT_EQ(player.vendorWrite(255, 7).get(), 87u); // the board refuses index 7
    }
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"GenericVendorWrite", "GenericVendorWrite"}));
    EXPECT_EQ(boardsim::GetState().bufferDepth, 19u);

    boardsim::ClearCallLog();
    std::future<std::uint32_t> status;
    PlayInLockstep(Request(DistinctTable(60, 1), 1), true, 1000,
                   [&](board::Player& p, std::size_t blocks) {
                       // Because it is asked for while block 2 is held, the write goes out after
                       // that block and before block 3, as the seventh call in the log.
                       if (blocks == 2) status = p.vendorWrite(1, 1);
                       if (blocks == 4) p.setRepeat(false);
                   });
    EXPECT_EQ(status.get(), 0u);
    const auto names = CallNames();
    const std::vector<std::string> expected = {
        "TALVEX_ReloadDeviceLinks", "DACSetBoardRange", "GenericVendorWrite", "DACOutputSetCount",
        "DACOutputProcess",         "DACOutputProcess", "GenericVendorWrite", "DACOutputProcess",
        "DACOutputProcess"};
    EXPECT_EQ(names, expected);
    // The write's two arguments become the third and fourth arguments of request 199. The
    // preparation's own request-199 write is the third call.
    EXPECT_EQ(boardsim::CallLog()[6].args, (std::vector<std::uint64_t>{0, 199, 1, 1, 0, 0}));
    EXPECT_EQ(boardsim::GetState().bufferDepth, 1u);
}

} // namespace
} // namespace boardtest
