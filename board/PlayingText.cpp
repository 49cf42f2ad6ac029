#include "board/Playback.h"

#include <charconv>
#include <cstdio>

namespace board {

std::string PlayingText(std::size_t rows, double sampleHz, char decimalSeparator) {
    const double seconds = static_cast<double>(rows) / sampleHz;
    char digits[64];
    // to_chars ignores the C locale, so the separator is exactly the one given.
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::general, 15);
    std::string number = ec == std::errc() ? std::string(digits, end) : std::string("?");
    for (char& c : number)
        if (c == '.') c = decimalSeparator;
    return "Playing " + number + "-sec file\u2026";
}

} // namespace board
