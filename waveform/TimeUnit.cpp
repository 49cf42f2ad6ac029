#include "waveform/TimeUnit.h"

#include "waveform/HeaderLines.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace waveform {

namespace {

struct Spelling {
    std::string_view text;
    bool anyCase; // a word spelled out; abbreviations keep their case ("S" is siemens)
    TimeUnit unit;
};

constexpr std::array kSpellings{
    Spelling{"s", false, {1, "s"}},
    Spelling{"sec", true, {1, "s"}},
    Spelling{"second", true, {1, "s"}},
    Spelling{"seconds", true, {1, "s"}},
    Spelling{"ms", false, {1e-3, "ms"}},
    Spelling{"msec", true, {1e-3, "ms"}},
    Spelling{"millisecond", true, {1e-3, "ms"}},
    Spelling{"milliseconds", true, {1e-3, "ms"}},
    Spelling{"us", false, {1e-6, "\u00b5s"}},
    Spelling{"\u00b5s", false, {1e-6, "\u00b5s"}}, // micro sign
    Spelling{"\u03bcs", false, {1e-6, "\u00b5s"}}, // Greek mu
    Spelling{"usec", true, {1e-6, "\u00b5s"}},
    Spelling{"microsecond", true, {1e-6, "\u00b5s"}},
    Spelling{"microseconds", true, {1e-6, "\u00b5s"}},
    Spelling{"ns", false, {1e-9, "ns"}},
    Spelling{"nsec", true, {1e-9, "ns"}},
    Spelling{"nanosecond", true, {1e-9, "ns"}},
    Spelling{"nanoseconds", true, {1e-9, "ns"}},
};

std::optional<TimeUnit> Unit(std::string_view word) {
    for (const Spelling& s : kSpellings)
        if (s.anyCase ? SameIgnoringCase(word, s.text) : word == s.text) return s.unit;
    return std::nullopt;
}

} // namespace

std::optional<TimeUnit> CellTimeUnit(std::string_view cell) {
    cell = BareCell(cell);
    if (cell.empty()) return std::nullopt;
    // In brackets at the end: "(ms)", "Time (ms)", "t [us]".
    const char close = cell.back();
    if (close == ')' || close == ']') {
        const std::size_t open = cell.rfind(close == ')' ? '(' : '[');
        if (open == std::string_view::npos) return std::nullopt;
        return Unit(BareCell(cell.substr(open + 1, cell.size() - open - 2)));
    }
    // The whole cell, or the last word after the name: "ms", "Time ms", "time/ns".
    const std::size_t cut = cell.find_last_of(" /_");
    return Unit(cut == std::string_view::npos ? cell : cell.substr(cut + 1));
}

} // namespace waveform
