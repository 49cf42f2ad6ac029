// The calls one Play makes, in order, and what it shows.
#include "PlaybackFixture.h"

#include "waveform/HexLines.h"

namespace boardtest {
namespace {

struct SequenceCase {
    std::size_t channels;
    int boardRange;
    int hz;
    std::uint64_t request199Value;
    std::size_t rows;
    const char* playing;
};

TEST_F(PlaybackTest, OneBlockMakesTheFiveCallsInOrderWithTheirArguments) {
    const SequenceCase cases[] = {
        {1, 0, 256, 257, 25, "Playing 0.09765625-sec file\xE2\x80\xA6"},
        {16, 3, 8192, 4097, 30, "Playing 0.003662109375-sec file\xE2\x80\xA6"},
        {8, 2, 1000, 2049, 1000, "Playing 1-sec file\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        boardsim::Reset();
        FakeView view;
        view.showRaw = true;
        const auto settings = Settings(DistinctTable(c.rows, 16), c.channels, c.boardRange, c.hz);

        const auto result = board::Play(view, settings);

        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.status, 0u);
        EXPECT_EQ(result.blocks, 1u);
        EXPECT_EQ(view.hz, c.hz);

        const auto log = boardsim::CallLog();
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
        EXPECT_EQ(log[4].args[2], 20 * c.channels);
        EXPECT_EQ(log[4].clockAddress, &view.hz);
        EXPECT_EQ(log[4].clockHz, c.hz);
        EXPECT_EQ(log[4].status, 0u);

        const auto state = boardsim::GetState();
        EXPECT_EQ(state.range, c.boardRange);
        EXPECT_EQ(state.channelConfig, c.request199Value);
        EXPECT_EQ(state.outputCount, int(c.channels));

        // The view is touched only after the board is prepared, and the status
        // line reads "Playing" before the block goes out.
        const std::vector<ViewEvent> expected = {
            {"clearRaw", "", 4},
            {"status", "Parsing file\xE2\x80\xA6", 4},
            {"raw", std::to_string(c.rows), 4},
            {"status", c.playing, 4},
            {"status", "", 5},
        };
        EXPECT_EQ(view.events, expected);
        EXPECT_EQ(view.caption, "old caption");
        EXPECT_EQ(view.processEventsCalls, 1u);
    }
}

TEST_F(PlaybackTest, EveryBlockPassesTheSameRateAddressAndARateChangeTakesEffect) {
    FakeView view;
    view.repeat = true;
    view.onProcessEvents = [](FakeView& v) {
        if (v.processEventsCalls == 1) v.hz = 2048;
        if (v.processEventsCalls == 2) v.hz = 300.5;
        if (v.processEventsCalls == 4) v.repeat = false;
    };

    board::Play(view, Settings(DistinctTable(100, 2), 2, 0, 1000));

    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), 4u);
    const double seen[] = {1000, 2048, 300.5, 300.5};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].clockAddress, &view.hz) << i;
        EXPECT_EQ(blocks[i].clockHz, seen[i]) << i;
    }
    // The status line was written at the rate Play started with.
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[2].text, "Playing 0.1-sec file\xE2\x80\xA6");
}

TEST_F(PlaybackTest, ThePlayingTextUsesTheViewsDecimalSeparator) {
    FakeView view;
    view.separator = ',';
    board::Play(view, Settings(DistinctTable(1500, 1), 1, 0, 1024));
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[2].text, "Playing 1,46484375-sec file\xE2\x80\xA6");
}

TEST_F(PlaybackTest, RawDataShowsOneHexLinePerRowAndOutlivesThePlay) {
    const auto table = DistinctTable(7, 3);
    const auto settings = Settings(table, 2);
    FakeView view;
    view.showRaw = true;

    board::Play(view, settings);

    const auto rows = Unpadded(*table, 2, settings.columnRanges, 0);
    ASSERT_EQ(view.raw.size(), 7u);
    EXPECT_EQ(view.raw.lineLength(), 10u);
    for (std::size_t r = 0; r < 7; ++r) {
        std::string line;
        waveform::AppendHexScan(line, rows.scan(r));
        EXPECT_EQ(view.raw.line(r), line) << r;
    }
}

TEST_F(PlaybackTest, RawDataIsOnlyClearedWhenTheBoxIsClear) {
    FakeView view;
    board::Play(view, Settings(DistinctTable(30, 1), 1));
    EXPECT_EQ(view.raw.size(), 0u);
    for (const auto& e : view.events)
        EXPECT_NE(e.kind, "raw");
    EXPECT_EQ(view.events.front().kind, "clearRaw");
}

TEST_F(PlaybackTest, NoTableSendsNothingAndShowsNothing) {
    struct {
        const char* name;
        std::shared_ptr<const waveform::Table> table;
    } const cases[] = {{"null", nullptr}, {"no rows", TableFromText("")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boardsim::Reset();
        FakeView view;
        view.repeat = true;
        view.showRaw = true;
        board::PlaySettings settings;
        settings.table = c.table;

        const auto result = board::Play(view, settings);

        EXPECT_EQ(result.outcome, board::PlayOutcome::NoTable);
        EXPECT_EQ(result.blocks, 0u);
        EXPECT_TRUE(boardsim::CallLog().empty());
        EXPECT_TRUE(view.events.empty());
        EXPECT_EQ(view.processEventsCalls, 0u);
        EXPECT_TRUE(view.repeat);
    }
}

} // namespace
} // namespace boardtest
