#pragma once
// The unit a header cell gives a time column: "(ms)", "Time (ms)", "t [us]",
// "time/ns", "Time ms", "Second".
#include <optional>
#include <string_view>

namespace waveform {

struct TimeUnit {
    double seconds = 1;    // one unit in seconds
    std::string_view name; // "ms"
};

std::optional<TimeUnit> CellTimeUnit(std::string_view cell);

} // namespace waveform
