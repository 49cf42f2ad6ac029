#pragma once
// The board's four output ranges, index 0 to 3: bit value 1 = centred on 0 V,
// bit value 2 = 10 V span instead of 5 V.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace waveform {

inline constexpr int kRangeCount = 4;

// Item texts as the window shows them ("0-5V", "±5V", "0-10V", "±10V"; UTF-8).
inline constexpr std::array<std::string_view, kRangeCount> kRangeNames = {"0-5V", "\u00b15V",
                                                                          "0-10V", "\u00b110V"};

// The code that gives 0 V on that board range: 0x8000 centred, 0 otherwise.
constexpr std::uint16_t ZeroVoltCode(int range) {
    return (range & 1) ? 0x8000 : 0;
}

// The volts at the bottom and the top of a range: -5 or 0 to 5, -10 or 0 to 10.
constexpr double RangeHighVolts(int range) {
    return (range & 2) ? 10 : 5;
}
constexpr double RangeLowVolts(int range) {
    return (range & 1) ? -RangeHighVolts(range) : 0;
}

// The volts a code stands for on a range: the range's span in 65536 steps
// from its bottom.
constexpr double CodeToVolts(std::uint16_t code, int range) {
    return RangeLowVolts(range) + (RangeHighVolts(range) - RangeLowVolts(range)) * (code / 65536.0);
}

// Accepts the item texts and ASCII spellings such as "+-10V", "10", "-10..10".
std::optional<int> ParseRangeName(std::string_view text);

} // namespace waveform
