#pragma once
// The texts a Play shows, made once for the window and pellorin-play.
#include <cstddef>
#include <cstdint>
#include <string>

namespace board {

struct Warning {
    std::string title;
    std::string text;
};

// "Parsing file…"
std::string ParsingText();

// "Playing 1.46484375-sec file…": seconds in general format, 15 digits.
std::string PlayingText(std::size_t rows, double sampleHz, char decimalSeparator);

// "DACSetBoardRange Error 7" / "Error 7 setting board range.", and where the
// status is known a second line: "The board is not connected (1167)."
Warning RangeWarning(std::uint32_t status);

// "DACOutputSetCount Error 21" / "Error 21 setting the output channel count.":
// the other calls that prepare the board, each named.
Warning SetupWarning(const char* call, std::uint32_t status);

// "5 error on DACOutputProcess", the caption after a refused block.
std::string BlockCaption(std::uint32_t status);

// "DACOutputProcess Error 5" / "Error 5 launching DAC output process.", and
// what the status means as for RangeWarning.
Warning BlockWarning(std::uint32_t status);

} // namespace board
