#pragma once
// The scans a Play would send, as a table of volts: a line per scan, a column
// per channel, nothing else. A plain Load reads it back to the same codes: a
// header line would be a row of its own (playing as 0 V) and a row or time
// column would play as a channel; the row is the line's number and its time
// the row over the rate.
#include "waveform/Preview.h"

#include <cstddef>
#include <functional>
#include <string_view>

// Scans [first, end) of the preview's buffer (end is cut to its rows), handed
// to `out` in pieces of about a megabyte.
void WriteVoltsTsv(const waveform::Preview& preview, std::size_t first, std::size_t end,
                   const std::function<void(std::string_view)>& out);
