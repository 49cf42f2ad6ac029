/*
 * Gathers, piece by piece, the facts each warning needs and joins them at the end into the warning
 * texts. gather runs once per piece, from either thread, and writes only that piece's Facts slot.
 * The one state pieces share is notAxis_, a relaxed flag per watched column: once a piece rules
 * out a time axis, later pieces skip that column. finish reads every slot, so it needs all gathers
 * done first. It sums clipped counts and empty rows in piece order, rebuilds the text's last two
 * lines from the last pieces, and joins each column's rising values across pieces; where the
 * pieces cannot match the whole load it gives std::nullopt.
 */
#include "waveform/StreamedWarnings.h"

#include "waveform/BoardRange.h"
#include "waveform/EndCodes.h"
#include "waveform/HeaderLines.h"
#include "waveform/NumberText.h"
#include "waveform/TextEndWarnings.h"
#include "waveform/TimeAxis.h"
#include "waveform/WarningTexts.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace waveform::detail {

namespace {

// Calls f(column, cell) for the line's first `limit` cells; a cell above its
// column's first number comes empty.
template <class F>
void ForEachCell(std::string_view line, std::size_t row, std::span<const std::size_t> firstRow,
                 std::size_t limit, F&& f) {
    std::size_t pos = 0;
    for (std::size_t col = 0; col < limit && col < firstRow.size(); ++col) {
        const std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // A row above the column's first number is passed as empty even when the file has text
        // there, matching how the table blanks such cells.
        f(col, row < firstRow[col] ? std::string_view() : line.substr(pos, end - pos));
        // A short line ends the walk early, so f may see fewer than limit cells.
        if (tab == std::string_view::npos) return;
        pos = tab + 1;
    }
}

// Whether any of the line's first `channels` cells holds text; the first
// cell does, most often.
bool HoldsNumber(std::string_view line, std::size_t row, std::span<const std::size_t> firstRow,
                 std::size_t channels) {
    std::size_t pos = 0;
    for (std::size_t col = 0; col < channels && col < firstRow.size(); ++col) {
        const std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // A cell counts only at or below its column's first number and only when non-empty; it
        // need not parse as a number.
        if (row >= firstRow[col] && end > pos) return true;
        if (tab == std::string_view::npos) return false;
        pos = tab + 1;
    }
    return false;
}

std::string_view LineOf(const PieceRows& rows, std::size_t i) {
    // A line's begin and end are offsets into the piece's text.
    return {rows.text + rows.lines[i].begin, rows.lines[i].end - rows.lines[i].begin};
}

std::size_t Cells(std::string_view line) {
    // An empty line counts as one cell; a line with three tabs has four.
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
}

} // namespace

StreamedWarnings::StreamedWarnings(std::size_t channels, std::size_t columns, int boardRange,
                                   std::size_t pieces)
    : channels_(channels), watched_(std::min(channels, columns)), boardRange_(boardRange),
      facts_(pieces), notAxis_(std::make_unique<std::atomic<bool>[]>(watched_)) {
    for (std::size_t c = 0; c < watched_; ++c)
        notAxis_[c].store(false, std::memory_order_relaxed);
    // A piece without lines is never gathered.
    for (Facts& facts : facts_) {
        // Sized up front because finish sums below and above and reads axis for every piece,
        // including a piece gather never touched.
        facts.below.assign(channels_, 0);
        facts.above.assign(channels_, 0);
        facts.axis.resize(watched_);
    }
}

std::size_t StreamedWarnings::LeadingRows(const Table& first, std::size_t channels) {
    std::size_t leading = 0;
    std::string scratch;
    // Counts from the top while all of a row's first channels cells are blank; e.g. a header row
    // and a units row above the data give 2. A table with no non-blank cell gives rowCount().
    while (leading < first.rowCount()) {
        bool any = false;
        first.forEachCell(leading, channels, scratch,
                          [&](std::size_t, std::string_view cell) { any = any || !cell.empty(); });
        if (any) break;
        ++leading;
    }
    return leading;
}

void StreamedWarnings::gather(std::size_t k, const PieceRows& rows, std::size_t fromRow) {
    Facts& facts = facts_[k];
    const std::size_t n = rows.lines.size();
    // Kept even for a piece without numbers: finish finds the text's last line, and the one
    // before, from these counts.
    facts.lines = n;
    facts.endsOpen = rows.endsOpen;
    if (n > 0) facts.lastCells = Cells(LineOf(rows, n - 1));
    if (n > 1) facts.beforeLastCells = Cells(LineOf(rows, n - 2));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = rows.firstRow + i;
        // Rows before fromRow are passed over; a row is empty when none of its first channels
        // cells holds text at or below its column's first number.
        if (row < fromRow || HoldsNumber(LineOf(rows, i), row, rows.firstNumberRow, channels_))
            continue;
        // Only the first three row numbers per piece are kept; finish joins pieces in order, so
        // that is enough for the first three overall.
        if (facts.emptyRows.size() < 3) facts.emptyRows.push_back(row);
        ++facts.emptyCount;
    }
    gatherClipped(rows, facts);
    gatherAxis(rows, facts);
}

void StreamedWarnings::gatherClipped(const PieceRows& rows, Facts& facts) const {
    const double low = RangeLowVolts(boardRange_);
    const double high = RangeHighVolts(boardRange_);
    const std::size_t n = rows.lines.size();
    // Bands small enough to stay in the cache; a band without an end code,
    // the common case, costs one vectorised pass.
    constexpr std::size_t kBandRows = 512;
    for (std::size_t band = 0; band < n; band += kBandRows) {
        const std::size_t end = std::min(n, band + kBandRows);
        // Only a row with an end code can hold a clipped cell, so a band without one is skipped
        // whole.
        if (!AnyEndCode({rows.codes + band * channels_, (end - band) * channels_})) continue;
        for (std::size_t i = band; i < end; ++i) {
            const std::uint16_t* scan = rows.codes + i * channels_;
            if (!AnyEndCode({scan, channels_})) continue;
            ForEachCell(LineOf(rows, i), rows.firstRow + i, rows.firstNumberRow, channels_,
                        [&](std::size_t ch, std::string_view cell) {
                            // A cell is clipped only where it converted to the lowest or highest
                            // code and its value lies outside the board range. E.g. on a range
                            // whose high is 5, a cell of 7.2 coded 65535 counts above, while a
                            // cell of 5 with that code counts nothing.
                            if (cell.empty() || (scan[ch] != 0 && scan[ch] != 65535)) return;
                            double v = 0;
                            if (!CellToDouble(cell, v)) return;
                            if (v < low) ++facts.below[ch];
                            if (v > high) ++facts.above[ch];
                        });
        }
    }
}

void StreamedWarnings::gatherAxis(const PieceRows& rows, Facts& facts) {
    const std::size_t n = rows.lines.size();
    for (std::size_t c = 0; c < watched_; ++c) {
        // Pieces on either thread share these flags relaxed: seeing a ruling late only costs work,
        // not the result.
        if (notAxis_[c].load(std::memory_order_relaxed)) continue;
        // Marks the column for every piece and drops this piece's values. Values other pieces
        // already kept are ignored, since axisWarning checks the flag first.
        const auto fail = [&] {
            notAxis_[c].store(true, std::memory_order_relaxed);
            facts.axis[c].clear();
        };
        // An unknown code stands for an empty cell.
        if (c < rows.unknownCodes) {
            fail();
            continue;
        }
        // from is the piece's first line at or below the column's first number; lines above it are
        // blank.
        const std::size_t from =
            rows.firstNumberRow[c] > rows.firstRow ? rows.firstNumberRow[c] - rows.firstRow : 0;
        // A rising column converts into codes that never fall: most columns
        // are ruled out by their codes without reading their text.
        bool falls = false;
        // Example: codes 10, 12, 11 fall at the third line, so the column's text is never parsed.
        for (std::size_t i = from + 1; i < n && !falls; ++i)
            falls = rows.codes[i * channels_ + c] < rows.codes[(i - 1) * channels_ + c];
        if (falls) {
            fail();
            continue;
        }
        std::vector<double>& values = facts.axis[c];
        values.reserve(n - std::min(n, from));
        for (std::size_t i = from; i < n; ++i) {
            std::string_view cell;
            double v = 0;
            // Every line from `from` on must hold a finite number greater than the one before; a
            // missing cell, text, infinity or a repeated value rules the column out.
            if (!CellAt(LineOf(rows, i), c, cell) || !CellToDouble(cell, v) || !std::isfinite(v) ||
                (!values.empty() && !(v > values.back()))) {
                fail();
                break;
            }
            values.push_back(v);
        }
    }
}

std::optional<std::string> StreamedWarnings::axisWarning(const Table& first) const {
    for (std::size_t c = 0; c < watched_; ++c) {
        if (notAxis_[c].load(std::memory_order_relaxed)) continue;
        std::vector<double> values;
        bool rises = true;
        // Joins the column's values in piece order, and each piece's first value must exceed the
        // previous last. E.g. [0,1,2] then [3,4] joins, but [0,1,2] then [2,3] does not. Pieces
        // without values are passed over.
        for (const Facts& facts : facts_) {
            const std::vector<double>& piece = facts.axis[c];
            if (!piece.empty() && !values.empty() && !(piece.front() > values.back())) {
                rises = false;
                break;
            }
            values.insert(values.end(), piece.begin(), piece.end());
        }
        // A break between pieces, or too few values, moves on to the next column; only the first
        // column that qualifies gives a warning.
        if (!rises || values.size() < kTimeAxisRows) continue;
        return TimeAxisPlaysText(TimeAxisOfValues(first.fileText(), c, std::move(values)), c);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>>
StreamedWarnings::finish(const Table& first, std::size_t rows, Advice advice) const {
    std::vector<std::string> warnings;
    if (facts_.size() == 1) {
        // A single piece holds the whole text, so its end warnings come straight from it.
        warnings = TextEndWarnings(first.fileText());
    } else {
        // The text's last line, and the one before, in the last pieces that hold lines.
        std::size_t cells = 0, before = 0, seen = 0;
        bool open = false;
        // Walks back over pieces, skipping those without lines, until the last line and the one
        // before are found. A last piece of one line takes the line before from the previous piece
        // that has lines.
        for (auto facts = facts_.rbegin(); facts != facts_.rend() && seen < 2; ++facts) {
            if (facts->lines == 0) continue;
            if (seen == 0) {
                open = facts->endsOpen;
                cells = facts->lastCells;
                ++seen;
                if (facts->lines > 1) {
                    before = facts->beforeLastCells;
                    ++seen;
                }
            } else {
                before = facts->lastCells;
                ++seen;
            }
        }
        // Example: an open last line of 2 cells after a line of 4 gives the cut-off warning; a
        // last line with a break after it, or with as many cells, gives none.
        if (open && seen == 2 && cells < before)
            warnings.push_back(CutOffLineText(rows, cells, before));
    }
    const FileText& header = first.fileText();
    if (const auto axis = axisWarning(first)) {
        // The header is the lines above the first data line: the first
        // piece must hold one for its header to be the file's.
        if (facts_.size() > 1 && HeaderLineCount(header) >= header.lineCount()) return std::nullopt;
        warnings.push_back(*axis);
    }
    for (std::size_t ch = 0; ch < channels_; ++ch) {
        std::size_t below = 0, above = 0;
        for (const Facts& facts : facts_) {
            below += facts.below[ch];
            above += facts.above[ch];
        }
        // Channels are named from 1: channel index 0 is "Ch 1".
        if (below > 0 || above > 0)
            warnings.push_back(
                ClippedText("Ch " + std::to_string(ch + 1), below, above, boardRange_));
    }
    const std::size_t leading = LeadingRows(first, channels_);
    if (leading > 0) {
        std::vector<std::size_t> lines;
        // Names at most the first three leading rows.
        for (std::size_t row = 0; row < leading && row < 3; ++row)
            lines.push_back(row);
        // The third argument is leading only when rows remain below the leading ones; otherwise it
        // is 0.
        warnings.push_back(LeadingRowsText(lines, leading, leading < rows ? leading : 0, advice));
    }
    std::vector<std::size_t> emptyRows;
    std::size_t emptyCount = 0;
    // Pieces come in row order, so the first three collected are the table's first three empty
    // rows.
    for (const Facts& facts : facts_) {
        for (const std::size_t row : facts.emptyRows)
            if (emptyRows.size() < 3) emptyRows.push_back(row);
        emptyCount += facts.emptyCount;
    }
    if (emptyCount > 0) warnings.push_back(EmptyRowsText(emptyRows, emptyCount));
    return warnings;
}

} // namespace waveform::detail
