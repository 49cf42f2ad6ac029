// A Play asked for while another streams: its table is converted while the
// first goes on, then it takes the board after the first's current block.
#include "PlaybackFixture.h"

namespace boardtest {
namespace {

// The two Plays differ in rows, channels and board range (0 and 2), so the log shows which one the
// board was last prepared for.
class NestedPlayTest : public PlaybackTest {
protected:
    const board::PlayRequest outer = Request(DistinctTable(50, 3), 3, 0);
    const board::PlayRequest inner = Request(DistinctTable(7, 2), 2, 2);

    // The calls of the outer Play, then the inner's preparation and blocks.
    struct Split {
        std::vector<boardsim::CallRecord> outerBlocks, innerBlocks;
        std::vector<std::string> innerPreparation;
    };
    // Splits the log at each TALVEX_ReloadDeviceLinks call, which is the first call of a Play's
    // preparation. Blocks after the first reload count as the outer's, blocks after the second as
    // the inner's, and every other call from the second reload on, that reload included, goes into
    // innerPreparation. The split goes by position, so outer blocks sent after that reload land in
    // innerBlocks.
    static Split SplitLog() {
        Split split;
        int reloads = 0;
        for (auto& record : boardsim::CallLog()) {
            if (record.function == "TALVEX_ReloadDeviceLinks") ++reloads;
            if (record.function == "DACOutputProcess")
                (reloads == 1 ? split.outerBlocks : split.innerBlocks).push_back(record);
            else if (reloads == 2)
                split.innerPreparation.push_back(record.function);
        }
        return split;
    }
};

TEST_F(NestedPlayTest, TheInnerPlayTakesOverAndBothEndWhenTheRepeatStateIsCleared) {
    std::size_t innerStartedAt = 0;
    PlayInLockstep(
        outer, true, 1000,
        [&](board::Player& p, std::size_t blocks) {
            if (blocks == 2) p.play(inner);
            // The first block held after the inner's start report is the inner's first block.
            // Clearing the repeat state two blocks later lets the inner send three blocks.
            if (innerStartedAt == 0 && events.starts().size() == 2) innerStartedAt = blocks;
            if (innerStartedAt && blocks == innerStartedAt + 2) p.setRepeat(false);
        },
        2);

    const auto results = events.results();
    ASSERT_EQ(results.size(), 2u);
    // The inner Play ends first; the outer one then finds the state clear.
    EXPECT_EQ(results[0].first, 2u);
    EXPECT_EQ(results[1].first, 1u);
    EXPECT_EQ(results[0].second.outcome, board::PlayOutcome::Played);
    EXPECT_EQ(results[0].second.blocks, 3u);
    EXPECT_EQ(results[1].second.outcome, board::PlayOutcome::Played);

    const Split split = SplitLog();
    EXPECT_EQ(split.innerPreparation,
              (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange",
                                        "GenericVendorWrite", "DACOutputSetCount"}));
    // The outer stream went on, in sequence, until the inner table was ready.
    ASSERT_GE(split.outerBlocks.size(), 2u);
    // The outer's own block count equals the blocks sent before the inner's reload, so the outer
    // sent nothing once the inner took over.
    EXPECT_EQ(results[1].second.blocks, split.outerBlocks.size());
    const auto outerRows = Unpadded(*outer.table, 3, outer.settings.columnRanges, 0);
    std::size_t start = 0;
    for (std::size_t i = 0; i < split.outerBlocks.size(); ++i) {
        EXPECT_EQ(split.outerBlocks[i].args[2], 60u) << i;
        EXPECT_EQ(split.outerBlocks[i].samples, ExpectedBlock(outerRows, start)) << i;
        // NextBlockStart is the player's rule for the next start row. The outer must follow it
        // without a gap while the inner is being prepared.
        start = board::NextBlockStart(start, 50);
    }
    ASSERT_EQ(split.innerBlocks.size(), 3u);
    const auto innerRows = Unpadded(*inner.table, 2, inner.settings.columnRanges, 0);
    EXPECT_EQ(split.innerBlocks[0].samples, ExpectedBlock(innerRows, 0));
    // With 7 rows, the second block starts at 20 mod 7 = 6.
    EXPECT_EQ(split.innerBlocks[1].samples, ExpectedBlock(innerRows, 6));
    EXPECT_EQ(split.innerBlocks[0].clockAddress, split.outerBlocks[0].clockAddress);
    // The inner's range is still set on the board after both Plays have ended.
    EXPECT_EQ(boardsim::GetState().range, 2);
}

TEST_F(NestedPlayTest, AnInnerPlayWhoseRangeOrTableFailsLeavesTheOuterStreaming) {
    struct Case {
        const char* what;
        bool badTable;
        board::PlayOutcome outcome;
        std::vector<std::string> preparation;
    };
    const Case cases[] = {
        {"range refused", false, board::PlayOutcome::RangeFailed,
         {"TALVEX_ReloadDeviceLinks", "DACSetBoardRange"}},
        {"cell refused", true, board::PlayOutcome::ConversionFailed,
         {"TALVEX_ReloadDeviceLinks", "DACSetBoardRange", "GenericVendorWrite",
          "DACOutputSetCount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        const board::PlayRequest second =
            c.badTable ? Request(TableFromText("1\n2\nx\n"), 1) : inner;
        std::size_t innerEndedAt = 0;
        PlayInLockstep(
            outer, true, 1000,
            [&](board::Player& p, std::size_t blocks) {
                if (blocks == 2) {
                    // Makes the simulated board refuse the inner's range call. In the other case,
                    // the cell x in the table's third row is what conversion refuses.
                    if (!c.badTable) boardsim::SetFault("DACSetBoardRange", 6, 1);
                    p.play(second);
                }
                // The first finish report is the inner's failure. Three blocks after it, the
                // repeat state is cleared, which ends the outer.
                if (innerEndedAt == 0 && events.finishedCount() == 1) innerEndedAt = blocks;
                if (innerEndedAt && blocks == innerEndedAt + 3) p.setRepeat(false);
            },
            2);

        const auto results = events.results();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].second.outcome, c.outcome);
        EXPECT_EQ(results[1].second.outcome, board::PlayOutcome::Played);
        const Split split = SplitLog();
        EXPECT_EQ(split.innerPreparation, c.preparation);
        // Because the split goes by position, a non-empty innerBlocks shows that the outer kept
        // sending after the inner's preparation calls.
        EXPECT_FALSE(split.innerBlocks.empty()); // the outer streamed on after the inner's calls
        // Every block is the outer's, in sequence across the inner's calls.
        auto all = BlockCalls();
        const auto outerRows = Unpadded(*outer.table, 3, outer.settings.columnRanges, 0);
        std::size_t start = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].samples, ExpectedBlock(outerRows, start)) << i;
            start = board::NextBlockStart(start, 50);
        }
        EXPECT_EQ(results[1].second.blocks, all.size());
    }
}

} // namespace
} // namespace boardtest
