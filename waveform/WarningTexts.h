#pragma once
// The texts of the warnings about a table's rows and codes, shared by the
// whole table's look at them and the look taken as a file is streamed, so
// both say the same in the same words.
#include "waveform/Advice.h"
#include "waveform/TimeAxis.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace waveform::detail {

// "Ch 2: 307 samples below 0 V, clipped"; channel names the channel.
std::string ClippedText(std::string_view channel, std::size_t below, std::size_t above, int range);

// The first rows without a number (lines: up to three of their file lines,
// from 0). skipLines: the lines a --skip-lines would leave out, 0 when no
// such advice fits.
std::string LeadingRowsText(std::span<const std::size_t> lines, std::size_t count,
                            std::size_t skipLines, Advice advice);

// Later rows without a number (lines: up to three, from 0).
std::string EmptyRowsText(std::span<const std::size_t> lines, std::size_t count);

// "column 1 rises like a time axis, ...; it plays as Ch 1"
std::string TimeAxisPlaysText(const TimeAxis& axis, std::size_t channel);

} // namespace waveform::detail
