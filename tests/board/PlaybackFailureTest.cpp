// What a Play reports and sends when the board or the table fails.
#include "PlaybackFixture.h"

#include "board/PlayTexts.h"
#include "talvex/TALVEX.h"
#include "waveform/LoadError.h"

namespace boardtest {
namespace {

TEST_F(PlaybackTest, AFailedBoardRangeReportsItsStatusAndSendsNothingMore) {
    // These extreme statuses check that the status prints as unsigned decimal, for example
    // 0x80000000 as "2147483648" and never as a negative number.
    const std::uint32_t statuses[] = {1, 0x80000000u, 0xFFFFFFFFu};
    const char* const texts[] = {"1", "2147483648", "4294967295"};
    for (std::size_t i = 0; i < std::size(statuses); ++i) {
        SCOPED_TRACE(texts[i]);
        // Each case resets the simulated board and the recorded events, so faults and calls do not
        // carry over from one case to the next.
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        boardsim::SetFault("DACSetBoardRange", statuses[i]);

        const auto result = PlayInLockstep(Request(DistinctTable(40, 2), 2), true, 1000);

        EXPECT_EQ(result.outcome, board::PlayOutcome::RangeFailed);
        EXPECT_EQ(result.status, statuses[i]);
        EXPECT_EQ(result.blocks, 0u);
        const std::string s = texts[i];
        // The finished event comes after exactly two board calls, matching the two calls listed
        // below.
        EXPECT_EQ(events.events(), (std::vector<Event>{{"finished", "range failed " + s, 2}}));
        const board::Warning w = board::RangeWarning(statuses[i]);
        EXPECT_EQ(w.title, "DACSetBoardRange Error " + s);
        EXPECT_EQ(w.text, "Error " + s + " setting board range.");
        EXPECT_EQ(CallNames(),
                  (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange"}));
    }
}

TEST_F(PlaybackTest, AFailedPreparingCallIsNamedAndNothingIsSent) {
    struct Case {
        const char* call;
        std::size_t calls; // board calls made, the failed one last
        const char* text;
    };
    // The counts follow the preparing order: reload is the first call, range the second, the
    // vendor write the third and the count the fourth.
    const Case cases[] = {
        {"TALVEX_ReloadDeviceLinks", 1, "Error 9 reloading the device links."},
        {"GenericVendorWrite", 3, "Error 9 configuring the output channels."},
        {"DACOutputSetCount", 4, "Error 9 setting the output channel count."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        events.clear();
        // The board already has its channel count: a later block would be accepted.
        DACOutputSetCount(0, 2);
        // A vendor write or count that fails makes the Play stop before any block, even though the
        // count set above would let a block through.
        boardsim::SetFault(c.call, 9);

        const auto result = PlayInLockstep(Request(DistinctTable(40, 2), 2), false, 1000);

        EXPECT_EQ(result.outcome, board::PlayOutcome::SetupFailed);
        EXPECT_STREQ(result.call, c.call);
        EXPECT_EQ(result.status, 9u);
        const std::vector<std::string> names = CallNames();
        // The test's own DACOutputSetCount is logged first, which adds one call to the names and
        // to each event's board-call count.
        ASSERT_EQ(names.size(), c.calls + 1) << "the count set by the test comes first";
        EXPECT_EQ(names.back(), c.call);
        EXPECT_TRUE(BlockCalls().empty());
        EXPECT_EQ(events.events(),
                  (std::vector<Event>{{"finished", "setup failed 9", c.calls + 1}}));
        const board::Warning w = board::SetupWarning(result.call, result.status);
        EXPECT_EQ(w.title, std::string(c.call) + " Error 9");
        EXPECT_EQ(w.text, c.text);
    }
}

TEST_F(PlaybackTest, AFailedBlockClearsTheRepeatStateAndEndsAfterIt) {
    // The expectations show two block calls made, with the second one reporting status 5.
    boardsim::SetFault("DACOutputProcess", 5, 2);
    const auto result = PlayInLockstep(Request(DistinctTable(60, 2), 2), true, 1000, StopAfter(10));

    EXPECT_EQ(result.outcome, board::PlayOutcome::BlockFailed);
    EXPECT_EQ(result.status, 5u);
    EXPECT_EQ(result.blocks, 2u);
    EXPECT_EQ(result.acceptedScans, 20u);
    EXPECT_EQ(BlockCalls().size(), 2u);
    const auto reports = events.blocks();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].second.status, 5u);
    // Six board calls are the four preparing calls plus the two block calls.
    EXPECT_EQ(events.events().back(), (Event{"finished", "block failed 5", 6}));
    EXPECT_EQ(board::BlockCaption(5), "5 error on DACOutputProcess");
    const board::Warning w = board::BlockWarning(5);
    EXPECT_EQ(w.title, "DACOutputProcess Error 5");
    EXPECT_EQ(w.text, "Error 5 launching DAC output process.");
}

TEST_F(PlaybackTest, AnUnplayableCellStopsBeforeAnyBlock) {
    // The bad cell "6q" sits in the second column of the third row, and both columns are read
    // because the channel count is 2.
    const auto result =
        PlayInLockstep(Request(TableFromText("1\t2\n3\t4\n5\t6q\n7\t8\n"), 2), true, 1000);

    EXPECT_EQ(result.outcome, board::PlayOutcome::ConversionFailed);
    ASSERT_TRUE(result.conversionFailure);
    try {
        std::rethrow_exception(result.conversionFailure);
    } catch (const waveform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'6q' is not a valid floating point value");
    }
    // All four preparing calls come before conversion, and no block is sent.
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange",
                                                     "GenericVendorWrite", "DACOutputSetCount"}));
    const std::vector<Event> expected = {
        {"converting", "", 4},
        {"finished", "conversion failed 0", 4},
    };
    EXPECT_EQ(events.events(), expected);
}

TEST_F(PlaybackTest, AnUnplayableCellBeyondTheChannelsIsNeverRead) {
    // With a channel count of 1, only the first column is converted, so "4q" is never parsed and
    // one block plays.
    const auto result = PlayInLockstep(Request(TableFromText("1\t2\n3\t4q\n"), 1), false, 1000);
    EXPECT_EQ(result.outcome, board::PlayOutcome::Played);
    EXPECT_EQ(BlockCalls().size(), 1u);
}

} // namespace
} // namespace boardtest
