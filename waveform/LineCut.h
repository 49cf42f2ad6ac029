#pragma once
// The one pass that cuts a text into lines.
#include "waveform/FileText.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace waveform::detail {

struct LineScan {
    std::vector<LineSpan> lines;
    std::size_t maxCells = 0; // tabs + 1 of the line with the most tabs; 0 without lines
    std::size_t textEnd = 0;  // the first NUL, or the text's size
};

// Finds the line breaks (CR LF, lone CR, lone LF) up to the first NUL and
// counts every line's tabs on the way; the lines start at `from`; a text of
// split.textBytes or more is cut in two halves on two threads. Throws
// Stopped once stop asks for it (looked at once a megabyte).
LineScan ScanLines(std::string_view text, std::size_t from = 0, const StopToken& stop = {},
                   const WorkSplit& split = {});

} // namespace waveform::detail
