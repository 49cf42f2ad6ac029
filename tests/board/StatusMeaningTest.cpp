// What a board status means, in the boxes and on the command line.
#include "board/StatusMeaning.h"
#include "board/PlayTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A known status gives a sentence ending with the status in parentheses; any other status gives an
// empty string. StatusMeaning has a value exactly when that sentence is not empty. 1166 and 1168
// check that only the exact code 1167 matches.
TEST(StatusMeaning, KnownStatusesAreExplainedOthersAreNot) {
    const std::pair<std::uint32_t, std::string> cases[] = {
        {1167, "The board is not connected (1167)."},
        {87, "The board refused a setting as out of its range (87)."},
        {21, "The board is not ready for output (21)."},
        {20, "No board at that device index (20)."},
        {8, "The board's library ran out of memory (8)."},
        {1617, "The board went away during output (a sound output's JACK server stopped) (1617)."},
        {2250, "An output lost its connection during output (a sound output's port was "
               "disconnected) (2250)."},
        {0, ""},
        {7, ""},
        {1166, ""},
        {1168, ""},
        {0xFFFFFFFFu, ""},
    };
    for (const auto& [status, sentence] : cases) {
        SCOPED_TRACE(status);
        EXPECT_EQ(board::StatusSentence(status), sentence);
        EXPECT_EQ(board::StatusMeaning(status).has_value(), !sentence.empty());
    }
}

// A warning's title names the board call and the status. Its text is a fixed first line, followed
// by the meaning on a second line only when the status is known.
TEST(StatusMeaning, BoxesKeepTheirFirstLineAndAddTheMeaning) {
    const board::Warning range = board::RangeWarning(1167);
    EXPECT_EQ(range.title, "DACSetBoardRange Error 1167");
    EXPECT_EQ(range.text, "Error 1167 setting board range.\nThe board is not connected (1167).");
    const board::Warning block = board::BlockWarning(21);
    EXPECT_EQ(block.title, "DACOutputProcess Error 21");
    EXPECT_EQ(block.text,
              "Error 21 launching DAC output process.\nThe board is not ready for output (21).");
    // Unknown: the first line alone.
    EXPECT_EQ(board::RangeWarning(7).text, "Error 7 setting board range.");
    // The caption puts the status before the call name, the reverse of the title.
    EXPECT_EQ(board::BlockCaption(1167), "1167 error on DACOutputProcess");
}

} // namespace
