#pragma once
// The lines above a recording's first row of numbers, cut into cells as the
// table's reading cuts them: where its recorder names the columns, states
// their units and, for some oscilloscopes, the time base.
#include "waveform/CellRule.h"
#include "waveform/FileText.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace waveform {

// A header is looked for among the file's first lines only.
inline constexpr std::size_t kHeaderLinesLooked = 1000;

// The cells of a file line. A line the user left out keeps the file's own
// separators (the cell rules read only the lines played), so a line without
// a tab is cut at the reading's separator.
std::vector<std::string_view> LineCells(std::string_view line, CellReading reading);

// The cell without the blanks and double quotes around it.
std::string_view BareCell(std::string_view cell);

// The same word but for the case of ASCII letters ("Second", "second").
bool SameIgnoringCase(std::string_view a, std::string_view b);

// A number as the file wrote it, with a decimal comma too.
bool LooksNumeric(std::string_view cell);
std::optional<double> HeaderNumber(std::string_view cell);

// Every cell empty or a number, one at least.
bool IsDataLine(const std::vector<std::string_view>& cells);

// How many of the file's first lines come before its first data line (all
// the lines looked at when none is one).
std::size_t HeaderLineCount(const FileText& file);

} // namespace waveform
