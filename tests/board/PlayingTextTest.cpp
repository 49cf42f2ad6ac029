/*
 * Checks that board::PlayingText turns a row count and a rate into a "Playing …-sec file…" line.
 * The seconds are rows / hz, printed in a general format of at most 15 significant digits, using
 * the given decimal separator.
 */
#include "board/PlayTexts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct TextCase {
    std::size_t rows;
    double hz;
    char separator;
    const char* seconds;
};

TEST(PlayingText, SecondsInGeneralFormatWithTheLocaleSeparator) {
    // Worked cases: 1500 rows at 1024 Hz is exactly 1.46484375 s. 1 row at 3 Hz is cut to 15
    // digits. 7 / 1000 stays "0.007", but 1 / 100000 switches to "1e-05", where a comma separator
    // has nothing to replace.
    const TextCase cases[] = {
        {1000, 1000, '.', "1"},
        {1500, 1024, '.', "1.46484375"},
        {1500, 1024, ',', "1,46484375"},
        {1, 3, '.', "0.333333333333333"},
        {2, 3, ',', "0,666666666666667"},
        {20, 8192, '.', "0.00244140625"},
        {1, 8192, '.', "0.0001220703125"},
        {1400000, 256, '.', "5468.75"},
        {7, 1000, '.', "0.007"},
        {1, 100000, '.', "1e-05"},
        {1, 1000000, ',', "1e-06"},
        {123456789012345678, 1, '.', "1.23456789012346e+17"},
    };
    // The streamed rows and rate name the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(board::PlayingText(c.rows, c.hz, c.separator),
                  std::string("Playing ") + c.seconds + "-sec file\xE2\x80\xA6")
            << c.rows << " rows at " << c.hz;
}

} // namespace
