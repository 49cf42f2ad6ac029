#pragma once
// A column that rises over the whole table, as a recorder's time axis does.
#include "waveform/StatedTimeBase.h"
#include "waveform/Table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace waveform {

// The header that gives a column its unit is the lines above the file's first
// row of numbers, whatever lines, columns or runs are chosen: the times are
// the same under every reading.
struct TimeAxis {
    static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
    std::size_t fileColumn = 0; // from 0; kNoColumn: the header's time base alone
    double secondsPerUnit = 1;  // 1e-3 when the header says ms
    std::string unit;           // as the header names it ("ms"); empty: none named
    std::size_t unitLine = 0;   // the file line (from 0) that names it
    // The times the header states: for a column of sample numbers, or for
    // a table without a time column.
    std::optional<StatedTimeBase> stated;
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

// File column `col` as a time axis, from its cells (as numbers, each above
// the one before, at least two) from its first number on; the header of
// `file` gives their unit or time base.
TimeAxis TimeAxisOfValues(const FileText& file, std::size_t col, std::vector<double> values);

// The first column in the file's order, chosen or not, that rises like a time axis.
std::optional<TimeAxis> FindTimeAxis(const Table& table, std::size_t minRows = kTimeAxisRows);

// The time of every row: the first column rising like a time axis, else the
// time base the header states.
std::optional<TimeAxis> RecordedTimeAxis(const Table& table);

// "column 1" or "the header's time base"
std::string TimeAxisName(const TimeAxis& axis);

// Where the times come from: "in ms (line 2)", "in s (no unit named)",
// "counting samples of 2 µs from -6 ms (line 2)", "2 µs a sample from -6 ms (line 2)".
std::string TimeAxisSource(const TimeAxis& axis);

// "2.621 ms", "-6 ms", "0 s"
std::string DurationText(double seconds);

// "20 µs a row = 50000 Hz", or for uneven steps "uneven steps, 139 µs a row
// on average = 7186 Hz".
std::string TimeAxisText(const TimeAxis& axis);

} // namespace waveform
