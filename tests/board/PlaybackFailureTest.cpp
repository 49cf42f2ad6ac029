// What Play shows and sends when the board or the table fails.
#include "PlaybackFixture.h"

#include "board/TALVEX.h"
#include "waveform/LoadError.h"

namespace boardtest {
namespace {

TEST_F(PlaybackTest, AFailedBoardRangeShowsItsStatusAndSendsNothingMore) {
    const std::uint32_t statuses[] = {1, 0x80000000u, 0xFFFFFFFFu};
    const char* const texts[] = {"1", "2147483648", "4294967295"};
    for (std::size_t i = 0; i < std::size(statuses); ++i) {
        SCOPED_TRACE(texts[i]);
        boardsim::Reset();
        boardsim::SetFault("DACSetBoardRange", statuses[i]);
        FakeView view;
        view.repeat = true;
        view.showRaw = true;

        const auto result = board::Play(view, Settings(DistinctTable(40, 2), 2));

        EXPECT_EQ(result.outcome, board::PlayOutcome::RangeFailed);
        EXPECT_EQ(result.status, statuses[i]);
        EXPECT_EQ(result.blocks, 0u);
        const std::string s = texts[i];
        const std::vector<ViewEvent> expected = {
            {"warning", "DACSetBoardRange Error " + s + "|Error " + s + " setting board range.",
             2}};
        EXPECT_EQ(view.events, expected);
        EXPECT_EQ(view.status, "old status");
        EXPECT_EQ(view.caption, "old caption");
        EXPECT_TRUE(view.repeat);
        EXPECT_EQ(view.processEventsCalls, 0u);
        EXPECT_EQ(CallNames(),
                  (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange"}));
    }
}

TEST_F(PlaybackTest, StatusesOfTheUnexaminedCallsAreIgnored) {
    const char* const calls[] = {"TALVEX_ReloadDeviceLinks", "GenericVendorWrite",
                                 "DACOutputSetCount"};
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        boardsim::Reset();
        // The board already has its channel count, so only the status differs.
        DACOutputSetCount(0, 2);
        boardsim::SetFault(call, 9);
        FakeView view;

        const auto result = board::Play(view, Settings(DistinctTable(40, 2), 2));

        EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
        EXPECT_EQ(CallNames().size(), 6u);
        EXPECT_EQ(BlockCalls().size(), 1u);
        for (const auto& e : view.events)
            EXPECT_NE(e.kind, "warning");
        EXPECT_EQ(view.caption, "old caption");
    }
}

TEST_F(PlaybackTest, AFailedBlockSetsTheCaptionEndsRepeatingAndWarnsAfterTheLoop) {
    boardsim::SetFault("DACOutputProcess", 5, 2);
    FakeView view;
    view.repeat = true;
    view.stopAfter(10);

    const auto result = board::Play(view, Settings(DistinctTable(60, 2), 2));

    EXPECT_EQ(result.outcome, board::PlayOutcome::BlockFailed);
    EXPECT_EQ(result.status, 5u);
    EXPECT_EQ(result.blocks, 2u);
    EXPECT_EQ(BlockCalls().size(), 2u);
    EXPECT_EQ(view.processEventsCalls, 2u);
    EXPECT_FALSE(view.repeat);
    EXPECT_EQ(view.caption, "5 error on DACOutputProcess");
    ASSERT_EQ(view.events.size(), 7u);
    const std::vector<ViewEvent> tail = {
        {"caption", "5 error on DACOutputProcess", 6},
        {"clearRepeat", "", 6},
        {"status", "", 6},
        {"warning", "DACOutputProcess Error 5|Error 5 launching DAC output process.", 6},
    };
    EXPECT_EQ(std::vector<ViewEvent>(view.events.begin() + 3, view.events.end()), tail);
}

TEST_F(PlaybackTest, OnlyTheLastBlocksStatusDecidesTheWarning) {
    // The first block fails, then the user checks the box again.
    boardsim::SetFault("DACOutputProcess", 7, 1);
    FakeView view;
    view.repeat = true;
    view.onProcessEvents = [](FakeView& v) { v.repeat = v.processEventsCalls < 3; };

    const auto result = board::Play(view, Settings(DistinctTable(60, 1), 1));

    EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
    EXPECT_EQ(result.blocks, 3u);
    EXPECT_EQ(view.caption, "7 error on DACOutputProcess");
    for (const auto& e : view.events)
        EXPECT_NE(e.kind, "warning");
    EXPECT_EQ(view.status, "");
}

TEST_F(PlaybackTest, ASingleFailedBlockWithRepeatClearIsReported) {
    boardsim::SetFault("DACOutputProcess", 4000000000u);
    FakeView view;

    const auto result = board::Play(view, Settings(DistinctTable(7, 1), 1));

    EXPECT_EQ(result.outcome, board::PlayOutcome::BlockFailed);
    EXPECT_EQ(result.status, 4000000000u);
    EXPECT_EQ(view.caption, "4000000000 error on DACOutputProcess");
    ASSERT_FALSE(view.events.empty());
    EXPECT_EQ(view.events.back().text,
              "DACOutputProcess Error 4000000000|Error 4000000000 launching DAC output process.");
}

TEST_F(PlaybackTest, AnUnplayableCellStopsBeforeAnyBlockAndClearsTheStatus) {
    FakeView view;
    view.repeat = true;
    view.showRaw = true;
    const auto settings = Settings(TableFromText("1\t2\n3\t4\n5\t6q\n7\t8\n"), 2);

    try {
        board::Play(view, settings);
        FAIL() << "no error";
    } catch (const waveform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'6q' is not a valid floating point value");
    }

    EXPECT_EQ(CallNames(), (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange",
                                                     "GenericVendorWrite", "DACOutputSetCount"}));
    const std::vector<ViewEvent> expected = {
        {"clearRaw", "", 4},
        {"status", "Parsing file\xE2\x80\xA6", 4},
        {"status", "", 4},
    };
    EXPECT_EQ(view.events, expected);
    EXPECT_EQ(view.caption, "old caption");
    EXPECT_EQ(view.processEventsCalls, 0u);
    EXPECT_TRUE(view.repeat);
}

TEST_F(PlaybackTest, AnUnplayableCellBeyondTheChannelsIsNeverRead) {
    FakeView view;
    const auto settings = Settings(TableFromText("1\t2\n3\t4q\n"), 1);
    EXPECT_NO_THROW(board::Play(view, settings));
    EXPECT_EQ(BlockCalls().size(), 1u);
}

} // namespace
} // namespace boardtest
