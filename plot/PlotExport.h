#pragma once
// The scans a Play would send, as a table of volts: a header line, then per
// scan its row number (from 1), its time in seconds and a column per channel.
#include "waveform/Preview.h"

#include <cstddef>
#include <functional>
#include <string_view>

// Scans [first, end) of the preview's buffer (end is cut to its rows), handed
// to `out` in pieces of about a megabyte.
void WriteVoltsTsv(const waveform::Preview& preview, std::size_t first, std::size_t end,
                   double rateHz, const std::function<void(std::string_view)>& out);
