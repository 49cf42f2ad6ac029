#pragma once
// The one line cutter: the pass that cuts a text into lines, for a whole
// text, a streamed piece and the lines a reading leaves out.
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

// A piece of a table read as it stands, text[from, to), cut as ScanLines
// cuts it into `lines` (its memory kept from piece to piece) and made
// tab-separated on the way: with `commas`, every comma becomes a tab. False
// where the whole text could read otherwise: a NUL, a comma in a tab text, a
// tab or ';' in a comma text. maxCells as ScanLines gives it.
bool CutPlainLines(char* text, std::size_t from, std::size_t to, bool commas,
                   std::vector<LineSpan>& lines, std::size_t& maxCells);

// Where the line after the first n lines of text[from, ...) begins, the
// lines cut as ScanLines cuts them; a NUL ends the text.
std::size_t LineStartAfter(std::string_view text, std::size_t from, std::size_t n);

} // namespace waveform::detail
