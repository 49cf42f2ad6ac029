// Which rows the blocks carry: a seamless loop over the table, by address.
#include "PlaybackFixture.h"

#include <string>

namespace boardtest {
namespace {

struct LoopCase {
    std::size_t rows;
    std::size_t channels;
    std::vector<std::size_t> starts;
};

TEST_F(PlaybackTest, BlocksFollowEachOtherAcrossTheEndOfTheTable) {
    const LoopCase cases[] = {
        {40, 2, {0, 20, 0, 20, 0}},
        {60, 1, {0, 20, 40, 0, 20}},
        {50, 3, {0, 20, 40, 10, 30, 0, 20}},
        {7, 2, {0, 6, 5, 4, 3, 2, 1, 0, 6}},
        {20, 4, {0, 0, 0}},
        {21, 1, {0, 20, 19, 18}},
        {1, 16, {0, 0, 0}},
        {19, 1, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.rows));
        boardsim::Reset();
        const auto settings = Settings(DistinctTable(c.rows, c.channels), c.channels);
        FakeView view;
        view.repeat = true;
        view.stopAfter(c.starts.size());

        const auto result = board::Play(view, settings);

        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.blocks, c.starts.size());
        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), c.starts.size());
        EXPECT_EQ(StartRows(blocks, c.channels), c.starts);
        const auto rows = Unpadded(*settings.table, c.channels, settings.columnRanges, 0);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            EXPECT_EQ(blocks[b].samples, ExpectedBlock(rows, c.starts[b])) << "block " << b;
            EXPECT_EQ(view.blocks[b].number, b);
            EXPECT_EQ(view.blocks[b].startRow, c.starts[b]);
        }
    }
}

TEST_F(PlaybackTest, RepeatClearSendsExactlyTheFirstTwentyScans) {
    const LoopCase cases[] = {{30, 2, {0}}, {20, 1, {0}}, {7, 3, {0}}, {1, 5, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.rows));
        boardsim::Reset();
        const auto settings = Settings(DistinctTable(c.rows, c.channels), c.channels);
        FakeView view;

        board::Play(view, settings);

        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), 1u);
        const auto rows = Unpadded(*settings.table, c.channels, settings.columnRanges, 0);
        EXPECT_EQ(blocks[0].samples, ExpectedBlock(rows, 0));
        EXPECT_EQ(view.processEventsCalls, 1u);
    }
}

TEST_F(PlaybackTest, EmptyCellsRepeatTheCodeBeforeThemAcrossTheWrap) {
    // Row 0 is a header, blanked: its scan takes the 0 V code of the board range.
    const auto table = TableFromText("volts\tvolts\n5\t\n\t-10\n");
    auto settings = Settings(table, 2, 3);
    settings.columnRanges = {1, 3};
    FakeView view;

    board::Play(view, settings);

    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), 1u);
    const std::vector<std::uint16_t> cycle = {0x8000, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    std::vector<std::uint16_t> expected;
    for (std::size_t i = 0; i < 20; ++i)
        expected.insert(expected.end(), cycle.begin() + 2 * (i % 3),
                        cycle.begin() + 2 * (i % 3) + 2);
    EXPECT_EQ(blocks[0].samples, expected);
}

TEST_F(PlaybackTest, ALongTablePlaysToItsLastRowBeforeStartingAgain) {
    constexpr std::size_t kRows = 1'400'000;
    constexpr std::size_t kBlocks = kRows / 20;
    std::string text;
    text.reserve(kRows * 2);
    for (std::size_t r = 0; r < kRows; ++r)
        text += "0\n";
    text[text.size() - 2] = '5';
    const auto settings = Settings(TableFromText(std::move(text)), 1);
    boardsim::SetLogSamples(false);
    FakeView view;
    view.repeat = true;
    // Only the blocks around the end of the table keep their codes.
    view.onProcessEvents = [](FakeView& v) {
        if (v.processEventsCalls == kBlocks - 2) boardsim::SetLogSamples(true);
        if (v.processEventsCalls == kBlocks + 2) v.repeat = false;
    };

    const auto result = board::Play(view, settings);

    EXPECT_EQ(result.blocks, kBlocks + 2);
    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), kBlocks + 2);
    const auto starts = StartRows(blocks, 1);
    std::size_t wrong = 0;
    for (std::size_t b = 0; b < kBlocks; ++b)
        wrong += starts[b] != b * 20;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(starts[kBlocks - 1], kRows - 20); // holds the last row
    EXPECT_EQ(starts[kBlocks], 0u);
    EXPECT_EQ(starts[kBlocks + 1], 20u);
    const std::vector<std::uint16_t> zeros(20, 0);
    auto lastRows = zeros;
    lastRows.back() = 0xFFFF;
    EXPECT_EQ(blocks[kBlocks - 1].samples, lastRows);
    EXPECT_EQ(blocks[kBlocks].samples, zeros);
    EXPECT_EQ(boardsim::GetCounters().blocks, kBlocks + 2);
}

} // namespace
} // namespace boardtest
