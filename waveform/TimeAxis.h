#pragma once
// A column that rises over the whole table, as a recorder's time axis does.
#include "waveform/Table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace waveform {

struct TimeAxis {
    std::size_t fileColumn = 0;  // from 0
    double secondsPerUnit = 1;   // 1e-3 when the header says ms
    double step = 0;             // mean step in seconds
    bool even = false;           // every step within 1 % of the mean
    std::vector<double> seconds; // each row's time; rows before the first number have none

    double rateHz() const { return step > 0 ? 1 / step : 0; }
};

// Fewer rows than this are too few to tell a time axis from a short ramp.
inline constexpr std::size_t kTimeAxisRows = 8;

// The file column `col` as a time axis: every cell from its first number on
// a number, at least minRows, each above the one before. nullopt otherwise.
std::optional<TimeAxis> ReadTimeAxis(const Table& table, std::size_t col,
                                     std::size_t minRows = kTimeAxisRows);

// The first column in the file's order, chosen or not, that rises like a time axis.
std::optional<TimeAxis> FindTimeAxis(const Table& table, std::size_t minRows = kTimeAxisRows);

// "20 µs a row = 50000 Hz", or for uneven steps "uneven steps, 139 µs a row
// on average = 7186 Hz".
std::string TimeAxisText(const TimeAxis& axis);

} // namespace waveform
