/*
 * Searches the header lines for a cell naming a start time or an increment, and takes the number
 * beside it on the same line, else the number in the same column of the next header line. NameOf
 * matches a cell against fixed name lists, ignoring case and trailing colons. Found keeps the
 * first value of each kind and records where the increment was read. A time base is returned only
 * when the increment is positive and finite.
 */
#include "waveform/StatedTimeBase.h"

#include "waveform/HeaderLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace waveform {

namespace {

enum class Name { None, Start, Increment };

Name NameOf(std::string_view cell) {
    std::string_view name = BareCell(cell);
    while (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    const auto among = [&](const auto& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](std::string_view n) { return SameIgnoringCase(name, n); });
    };
    constexpr std::array kStart{"start", "x0", "t0", "start time", "xorigin", "x origin"};
    constexpr std::array kIncrement{"increment", "delta_x", "dt",         "sample interval",
                                    "xinc",      "x inc",   "xincrement", "time increment"};
    if (among(kStart)) return Name::Start;
    if (among(kIncrement)) return Name::Increment;
    return Name::None;
}

struct Found {
    std::optional<double> start;
    std::optional<double> increment;
    std::size_t line = 0;

    // A repeated name keeps its first value. line is where the increment's value sits: either the
    // name's own line or the one below it.
    void take(Name name, double value, std::size_t at) {
        if (name == Name::Start && !start) start = value;
        if (name == Name::Increment && !increment) {
            increment = value;
            line = at;
        }
    }
};

} // namespace

std::optional<StatedTimeBase> FindStatedTimeBase(const FileText& file) {
    const std::size_t header = HeaderLineCount(file);
    Found found;
    std::string scratch;
    std::string scratchBelow;
    for (std::size_t i = 0; i < header; ++i) {
        const std::vector<std::string_view> cells =
            LineCells(file.line(i, scratch), file.reading());
        const std::vector<std::string_view> below =
            i + 1 < header ? LineCells(file.line(i + 1, scratchBelow), file.reading())
                           : std::vector<std::string_view>{};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Name name = NameOf(cells[c]);
            if (name == Name::None) continue;
            // The value beside the name, else below it (in the header still).
            if (c + 1 < cells.size())
                if (const auto v = HeaderNumber(BareCell(cells[c + 1]))) {
                    // The continue skips the line below, so a value beside the name wins over one
                    // under it.
                    found.take(name, *v, i);
                    continue;
                }
            if (c < below.size())
                if (const auto v = HeaderNumber(BareCell(below[c]))) found.take(name, *v, i + 1);
        }
    }
    // The negated comparison also rejects NaN, so a zero, negative, NaN or infinite increment
    // yields no time base.
    if (!found.increment || !(*found.increment > 0) || !std::isfinite(*found.increment))
        return std::nullopt;
    return StatedTimeBase{found.start.value_or(0), *found.increment, found.line};
}

} // namespace waveform
