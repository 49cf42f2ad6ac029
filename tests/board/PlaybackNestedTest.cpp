// A Play started inside the pending events of a running one.
#include "PlaybackFixture.h"

namespace boardtest {
namespace {

class NestedPlayTest : public PlaybackTest {
protected:
    const board::PlaySettings outer = Settings(DistinctTable(50, 3), 3, 0, 1000);
    const board::PlaySettings inner = Settings(DistinctTable(7, 2), 2, 2, 4096);
    board::PlayResult innerResult;

    // Runs the inner Play inside the outer's second processEvents; the inner
    // clears the box after its third block. With recheck the box is checked
    // again once the inner Play is over, and the outer one stops two blocks on.
    void nestInner(FakeView& view, bool recheck) {
        view.onProcessEvents = [this, recheck](FakeView& v) {
            switch (v.processEventsCalls) {
            case 2:
                innerResult = board::Play(v, inner);
                v.repeat = recheck;
                break;
            case 5:
            case 7:
                v.repeat = false;
                break;
            default:
                break;
            }
        };
    }
};

TEST_F(NestedPlayTest, TheOuterLoopEndsWhenTheInnerOneClearedTheBox) {
    FakeView view;
    view.repeat = true;
    nestInner(view, false);

    const auto outerResult = board::Play(view, outer);

    EXPECT_EQ(innerResult.outcome, board::PlayOutcome::Played);
    EXPECT_EQ(innerResult.blocks, 3u);
    EXPECT_EQ(outerResult.outcome, board::PlayOutcome::Played);
    EXPECT_EQ(outerResult.blocks, 2u);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{
                               "TALVEX_ReloadDeviceLinks", "DACSetBoardRange", "GenericVendorWrite",
                               "DACOutputSetCount", "DACOutputProcess", "DACOutputProcess",
                               "TALVEX_ReloadDeviceLinks", "DACSetBoardRange", "GenericVendorWrite",
                               "DACOutputSetCount", "DACOutputProcess", "DACOutputProcess",
                               "DACOutputProcess"}));
    const auto blocks = BlockCalls();
    EXPECT_EQ(blocks[1].args[2], 60u);
    EXPECT_EQ(blocks[2].args[2], 40u);
    const auto innerRows = Unpadded(*inner.table, 2, inner.columnRanges, 2);
    EXPECT_EQ(blocks[3].samples, ExpectedBlock(innerRows, 6));
    EXPECT_EQ(blocks[4].clockHz, 4096);
    EXPECT_EQ(view.status, "");
    EXPECT_EQ(view.events.back(), (ViewEvent{"status", "", 13}));
}

TEST_F(NestedPlayTest, TheOuterLoopGoesOnWithItsOwnBufferAfterTheInnerOne) {
    FakeView view;
    view.repeat = true;
    nestInner(view, true);

    const auto outerResult = board::Play(view, outer);

    EXPECT_EQ(outerResult.blocks, 4u);
    const auto blocks = BlockCalls();
    ASSERT_EQ(blocks.size(), 7u);
    const auto outerRows = Unpadded(*outer.table, 3, outer.columnRanges, 0);
    const std::size_t outerStarts[] = {0, 20, 40, 10};
    const std::size_t outerBlock[] = {0, 1, 5, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& block = blocks[outerBlock[i]];
        EXPECT_EQ(block.args[2], 60u) << i;
        EXPECT_EQ(block.samples, ExpectedBlock(outerRows, outerStarts[i])) << i;
        EXPECT_EQ(block.clockAddress, &view.hz) << i;
    }
    // The rate is the window's: the inner Play's rate stays in force.
    EXPECT_EQ(blocks[5].clockHz, 4096);
    EXPECT_EQ(view.blocks.back().number, 3u);
}

} // namespace
} // namespace boardtest
