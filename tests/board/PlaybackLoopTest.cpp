// Which rows the blocks carry: a seamless loop over the table, by address.
#include "PlaybackFixture.h"

#include <atomic>
#include <string>

namespace boardtest {
namespace {

struct LoopCase {
    std::size_t rows;
    std::size_t channels;
    std::vector<std::size_t> starts;
};

// Each block after the first starts 20 rows after the one before, modulo the row count. For 50
// rows the block at 40 takes rows 40 to 49 and then 0 to 9, so the next block starts at 10. For 7
// rows the starts step back by one: 0, 6, 5, 4.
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
    // SetUp runs once per test, so each case resets the board, turns call logging back on and
    // clears the recorder. Without the clear, PlayInLockstep would see the previous case's finish
    // at once and return that case's result.
    for (const auto& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.rows));
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        const auto request = Request(DistinctTable(c.rows, c.channels), c.channels);

        // StopAfter clears the repeat state while the last expected block is held at the board, so
        // that block still goes out and no block follows it.
        const auto result = PlayInLockstep(request, true, 1000, StopAfter(c.starts.size()));

        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.blocks, c.starts.size());
        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), c.starts.size());
        // Start rows are measured from the first block's address, so a block that points anywhere
        // but into the same buffer shows up as a wrong start.
        EXPECT_EQ(StartRows(blocks, c.channels), c.starts);
        const auto rows = Unpadded(*request.table, c.channels, request.settings.columnRanges, 0);
        const auto reports = events.blocks();
        ASSERT_EQ(reports.size(), blocks.size());
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            EXPECT_EQ(blocks[b].samples, ExpectedBlock(rows, c.starts[b])) << "block " << b;
            EXPECT_EQ(reports[b].second.number, b);
            EXPECT_EQ(reports[b].second.startRow, c.starts[b]);
        }
    }
}

// With the repeat state off from the start, exactly one block goes out from row 0, whether the
// table is longer than a block (30 rows), exactly one block (20), or shorter (7, 1).
TEST_F(PlaybackTest, RepeatClearSendsExactlyTheFirstTwentyScans) {
    const LoopCase cases[] = {{30, 2, {0}}, {20, 1, {0}}, {7, 3, {0}}, {1, 5, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.rows));
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        const auto request = Request(DistinctTable(c.rows, c.channels), c.channels);

        PlayInLockstep(request, false, 1000);

        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), 1u);
        const auto rows = Unpadded(*request.table, c.channels, request.settings.columnRanges, 0);
        EXPECT_EQ(blocks[0].samples, ExpectedBlock(rows, 0));
    }
}

// A scan limit sends exactly that many scans in blocks of 20, the last one
// shorter, so K passes end on the table's last row.
TEST_F(PlaybackTest, AScanLimitSendsExactlyThatManyScans) {
    struct Case {
        std::size_t rows;
        std::uint64_t limit;
        std::vector<std::size_t> sizes; // scans per block
    };
    // A block holds 20 scans until fewer remain. 90 scans of a 30-row table give four blocks of 20
    // and one of 10, and 21 scans of 7 rows give 20 and then 1.
    const Case cases[] = {
        {30, 30, {20, 10}},
        {30, 90, {20, 20, 20, 20, 10}},
        {20, 60, {20, 20, 20}},
        {7, 7, {7}},
        {7, 21, {20, 1}},
        {1, 3, {3}},
        {201, 201, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("R = " + std::to_string(c.rows) + ", " + std::to_string(c.limit) + " scans");
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        auto request = Request(DistinctTable(c.rows, 2), 2);
        request.scanLimit = c.limit;

        // Between is empty and the repeat state stays set, so only the limit can end these
        // streams.
        const auto result = PlayInLockstep(request, true, 1000);

        EXPECT_EQ(result.scans, c.limit);
        EXPECT_EQ(result.acceptedScans, c.limit);
        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), c.sizes.size());
        const auto rows = Unpadded(*request.table, 2, request.settings.columnRanges, 0);
        std::size_t start = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // The third argument counts codes, which is scans times two channels, so a 10-scan
            // block passes 20.
            EXPECT_EQ(blocks[b].args[2], 2 * c.sizes[b]) << b;
            EXPECT_EQ(blocks[b].samples, ExpectedBlock(rows, start, c.sizes[b])) << b;
            // For 7 rows and 21 scans this goes 0, then 20 mod 7 = 6, then (6 + 1) mod 7 = 0.
            start = (start + c.sizes[b]) % c.rows;
        }
        // The last scan sent is the table's last row when the limit is whole passes.
        if (c.limit % c.rows == 0) {
            EXPECT_EQ(start, 0u);
        }
    }
}

// With a 3000-scan limit, the clear at the third block comes first: three blocks of 20 make 60
// scans.
TEST_F(PlaybackTest, AScanLimitStillEndsWhenTheRepeatStateIsCleared) {
    auto request = Request(DistinctTable(30, 1), 1);
    request.scanLimit = 3000;
    const auto result = PlayInLockstep(request, true, 1000, StopAfter(3));
    EXPECT_EQ(result.blocks, 3u);
    EXPECT_EQ(result.scans, 60u);
}

TEST_F(PlaybackTest, TheEndBlockFollowsTheLastScanHoweverTheStreamEnds) {
    struct Case {
        const char* what;
        std::uint64_t limit;
        std::size_t stopAfter; // 0: never
        std::size_t tableBlocks;
    };
    // The 45-scan limit over 30 rows gives blocks of 20, 20 and 5. The stopped case has a limit of
    // 0 and still expects two table blocks, so a limit of 0 does not end that stream.
    const Case cases[] = {{"limit reached", 45, 0, 3}, {"stopped", 0, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        auto request = Request(DistinctTable(30, 2), 2);
        request.scanLimit = c.limit;
        request.endBlock.assign(40, 0x8000);

        const auto result =
            PlayInLockstep(request, true, 1000, c.stopAfter ? StopAfter(c.stopAfter) : Between{});

        EXPECT_EQ(result.blocks, c.tableBlocks);
        EXPECT_EQ(result.endBlockStatus, 0u);
        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), c.tableBlocks + 1);
        EXPECT_EQ(blocks.back().samples, std::vector<std::uint16_t>(40, 0x8000));
        EXPECT_EQ(blocks.back().clockAddress, blocks.front().clockAddress);
    }
}

// The request's own stop token, as a signal handler sets it: before the first
// block nothing of the table goes out, later the stream ends after its
// current block; the end block follows either way.
TEST_F(PlaybackTest, TheRequestsStopTokenEndsTheStreamWithoutTheOwner) {
    struct Case {
        const char* what;
        std::size_t stopAfter; // blocks before the token is set; 0: set before the Play
        std::size_t tableBlocks;
    };
    const Case cases[] = {{"before the first block", 0, 0}, {"after block 3", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        // When stopAfter is 0 the flag is already set, so no table block goes out. The lambda
        // never sees n equal to 0, because the count starts at 1.
        std::atomic<bool> flag{c.stopAfter == 0};
        auto request = Request(DistinctTable(30, 2), 2);
        request.endBlock.assign(40, 0x8000);
        request.stop = waveform::StopToken(flag);

        const auto result = PlayInLockstep(request, true, 1000, [&](board::Player&, std::size_t n) {
            if (n == c.stopAfter) flag = true;
        });

        // A stream ended by the token still reports Played, even when no table block was sent.
        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(result.blocks, c.tableBlocks);
        const auto blocks = BlockCalls();
        ASSERT_EQ(blocks.size(), c.tableBlocks + 1);
        EXPECT_EQ(blocks.back().samples, std::vector<std::uint16_t>(40, 0x8000));
    }
}

// The cycle below is row 0's two codes, then row 1 (the 5 gives 0xFFFF, and its empty second cell
// repeats that code), then row 2 (the empty first cell repeats the 0xFFFF just before it, and -10
// gives 0).
TEST_F(PlaybackTest, EmptyCellsRepeatTheCodeBeforeThemAcrossTheWrap) {
    // Row 0 is a header, blanked: its scan takes the 0 V code of the board range.
    const auto table = TableFromText("volts\tvolts\n5\t\n\t-10\n");
    auto request = Request(table, 2, 3);
    request.settings.columnRanges = {1, 3};

    PlayInLockstep(request, false, 1000);

    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), 1u);
    const std::vector<std::uint16_t> cycle = {0x8000, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0};
    std::vector<std::uint16_t> expected;
    // Twenty scans over 3 rows visit rows 0, 1, 2, 0 and so on. After each wrap, row 0 takes its
    // own codes again, not the 0 that ends row 2.
    for (std::size_t i = 0; i < 20; ++i)
        expected.insert(expected.end(), cycle.begin() + 2 * (i % 3),
                        cycle.begin() + 2 * (i % 3) + 2);
    EXPECT_EQ(blocks[0].samples, expected);
}

TEST_F(PlaybackTest, ALongTablePlaysToItsLastRowBeforeStartingAgain) {
    // 1,400,000 rows is a multiple of 20, so block 69,999 ends exactly on the last row and block
    // 70,000 starts again at row 0.
    constexpr std::size_t kRows = 1'400'000;
    constexpr std::size_t kBlocks = kRows / 20;
    std::string text;
    text.reserve(kRows * 2);
    for (std::size_t r = 0; r < kRows; ++r)
        text += "0\n";
    // The second-to-last character is the last row's digit, just before its newline, so only the
    // last row reads 5.
    text[text.size() - 2] = '5';
    const auto request = Request(TableFromText(std::move(text)), 1);
    // Samples stay unlogged for most of the 70,000 blocks. Logging resumes two blocks before the
    // end, so the two blocks checked below keep their codes.
    boardsim::SetLogSamples(false);
    // Only the blocks around the end of the table keep their codes.
    const auto result = PlayInLockstep(request, true, 1000, [](board::Player& p, std::size_t n) {
        if (n == kBlocks - 2) boardsim::SetLogSamples(true);
        if (n == kBlocks + 2) p.setRepeat(false);
    });

    EXPECT_EQ(result.blocks, kBlocks + 2);
    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), kBlocks + 2);
    const auto starts = StartRows(blocks, 1);
    // Mismatches are counted instead of checked one at a time, so a run of wrong starts gives a
    // single failure rather than thousands.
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
    // Only the last row holds the 5, so the first pass ends with 19 zeros followed by 0xFFFF, and
    // the second pass starts with zeros only.
    EXPECT_EQ(blocks[kBlocks - 1].samples, lastRows);
    EXPECT_EQ(blocks[kBlocks].samples, zeros);
    EXPECT_EQ(boardsim::GetCounters().blocks, kBlocks + 2);
}

} // namespace
} // namespace boardtest
