#pragma once
// A table whose rows were taken at the times of a time column, played at
// the board's even clock instead.
#include "waveform/Table.h"
#include "waveform/TimeAxis.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace waveform {

// The kept columns other than the time axis, interpolated linearly onto
// t0, t0 + 1/hz, ... up to the last time, as a tab-separated text with every
// value written exactly ("%.17g"), so that converting it rounds as any cell.
// An empty cell takes the channel's value of the row before (0 before any).
std::string ResampledText(const Table& table, const TimeAxis& axis, int hz);

// The rows ResampledText writes.
std::size_t ResampledRows(const TimeAxis& axis, int hz);

// Resampling that leaves fewer rows than this, or plays longer than this
// many times the recorded length, is a poor copy of the recording.
inline constexpr std::size_t kLeastResampledRows = 100;
inline constexpr double kMostStretch = 100;

// What is poor about resampling at hz, with the figures, for a play that
// sends at least leastScans scans; empty when nothing is.
std::string ResampleWarning(const TimeAxis& axis, int hz, std::size_t leastScans);

// More rows than a resampled table may have: 9 hours at 8192 Hz.
inline constexpr std::size_t kMostResampledRows = std::size_t{1} << 28;

// The bytes ResampledText and the table made of it take: the text, its line
// list and the rows; a huge figure (never a wrapped one) for a span of days at
// a high rate.
std::uint64_t ResampleNeeds(const Table& table, const TimeAxis& axis, int hz);

// The same values as a table of their own, every column a channel; its
// summary names `name`. Throws LoadError for more than kMostResampledRows,
// and before anything large is made when the memory left cannot hold it
// (MemoryBudget.h).
LoadedTable ResampledTable(const Table& table, const TimeAxis& axis, int hz, std::string_view name);

// The whole-hertz rate of an even time axis inside minHz..maxHz, or, when
// the axis gives none, why not; `resample` names what plays it instead
// ("--resample HZ").
struct AxisRate {
    int hz = 0;
    std::string refused;
};
AxisRate RateOfTimeAxis(const TimeAxis& axis, int minHz, int maxHz, std::string_view resample);

} // namespace waveform
