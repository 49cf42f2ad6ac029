#pragma once
// A table whose rows were taken at the times of a time column, played at
// the board's even clock instead.
#include "waveform/Table.h"
#include "waveform/TimeAxis.h"

#include <string>

namespace waveform {

// The kept columns other than the time axis, interpolated linearly onto
// t0, t0 + 1/hz, ... up to the last time, as a tab-separated text with every
// value written exactly ("%.17g"), so that converting it rounds as any cell.
// An empty cell takes the channel's value of the row before (0 before any).
std::string ResampledText(const Table& table, const TimeAxis& axis, int hz);

} // namespace waveform
