/*
 * Turns rows of tab-separated text into 16-bit codes, channels_ codes per row, written one scan
 * after another into the caller's buffer. convert sends a packed file text through
 * convertUnpacked, which unpacks about 128 KiB of rows at a time and rebases their line spans.
 * Text held in one piece goes to convertOrdered when columns are reordered, and otherwise to
 * convertRows, which finds cell bounds from 64-byte tab bitmasks. Empty cells, header cells and
 * missing cells all repeat the previous code. Each run reports how many of its leading codes hang
 * on the code before it; ConvertInPieces joins these counts over pieces, checks the stop token and
 * gives back converted text.
 */
#include "waveform/RowConverter.h"

#include "waveform/ByteScan.h"
#include "waveform/CodeMath.h"
#include "waveform/DecimalParse.h"
#include "waveform/LargeMemory.h"
#include "waveform/Table.h"

#include <algorithm>
#include <bit>

namespace waveform::detail {

namespace {

// Skips only the ' ' character: tabs bound cells and are never skipped here.
const char* SkipSpaces(const char* p, const char* end) {
    while (p != end && *p == ' ')
        ++p;
    return p;
}

// The tabs among the 64 bytes at p that lie before end; never reads past textEnd.
std::uint64_t TabsBefore(const char* p, const char* end, const char* textEnd) {
    // A full 64-byte read only when 64 bytes remain before textEnd; the last block of the text is
    // read partially instead.
    const auto left = static_cast<std::size_t>(textEnd - p);
    const std::uint64_t bits =
        left >= Block64::kSize ? Block64(p).match('\t') : Block64::Partial(p, left).match('\t');
    const auto n = end - p;
    // Keeps the low n bits, the bytes before end; an empty line gives n = 0 and so no tabs.
    return n >= 64 ? bits : bits & ((std::uint64_t{1} << n) - 1);
}

// Converts one cell to a code; false for a cell that is no number.
bool CellCode(const char* cell, const char* cellEnd, int range, std::uint16_t& code) {
    bool negative;
    std::uint64_t mantissa;
    int decimals;
    // The fast path reads a plain decimal straight into a code; anything else goes through a
    // double, with spaces allowed on both sides of the number.
    if (ParsePlainDecimal(cell, cellEnd, kPlainDecimalsMax, negative, mantissa, decimals)) {
        code = PlainDecimalToCode(negative, mantissa, decimals, range);
        return true;
    }
    double volts;
    const char* q = ParseDecimal(SkipSpaces(cell, cellEnd), cellEnd, volts);
    if (!q || SkipSpaces(q, cellEnd) != cellEnd) return false;
    code = VoltsToCodeInline(volts, range);
    return true;
}

} // namespace

RunResult RowConverter::convertOrdered(const Held& held, std::size_t begin, std::size_t end,
                                       std::uint16_t* out, std::uint16_t before) const {
    RunResult result;
    std::uint16_t previous = before;
    // Starts at the run's code count, meaning no cell converted; a converted cell lowers it to
    // that code's index.
    std::size_t firstConverted = (end - begin) * channels_;
    std::uint16_t* code = out;
    for (std::size_t row = begin; row < end; ++row) {
        const LineSpan& span = held.line(row);
        const std::string_view line(held.text + span.begin, span.end - span.begin);
        for (std::size_t ch = 0; ch < channels_; ++ch) {
            std::string_view cell;
            // Channels past the end of order_ have no column and only repeat the code before them.
            const std::size_t col = ch < order_.size() ? order_[ch] : Table::kDropped;
            // A cell is converted only in a kept column, at or past that column's first-number
            // row, present in the line and non-empty; anything else writes `previous` again.
            if (col != Table::kDropped && row >= firstNumberRow_[col] && CellAt(line, col, cell) &&
                !cell.empty()) {
                if (!CellCode(cell.data(), cell.data() + cell.size(), ranges_[ch], previous)) {
                    result.failed = true;
                    result.failedRow = row;
                    result.failedColumn = col;
                    result.failedCell = cell;
                    return result;
                }
                // code - out is the index of the code about to be written, so this records the
                // first converted code.
                firstConverted = std::min(firstConverted, static_cast<std::size_t>(code - out));
            }
            *code++ = previous;
        }
    }
    result.leadingRepeats = firstConverted;
    return result;
}

RunResult RowConverter::convert(std::size_t begin, std::size_t end, std::uint16_t* out,
                                std::uint16_t before) const {
    if (unpackFrom_) return convertUnpacked(begin, end, out, before);
    // Held text starts at row 0, so lines_ is indexed by the row itself.
    return convertHeld(Held{text_, textEnd_, lines_.data(), 0}, begin, end, out, before);
}

namespace {

// Rows are unpacked about this many bytes at a time: they stay in a core's cache.
constexpr std::size_t kUnpackBytes = std::size_t{128} << 10;

// Adds a run of `codes` codes to the runs before it; false once a run had a
// code of its own.
bool JoinLeading(RunResult& all, bool leading, const RunResult& run, std::size_t codes) {
    // Once an earlier run converted a code, later runs add nothing. For example, a 4-code run of
    // all repeats keeps leading true at 4; a following run with 2 leading repeats makes 6 and ends
    // it.
    if (!leading) return false;
    all.leadingRepeats += run.leadingRepeats;
    return run.leadingRepeats == codes;
}

} // namespace

RunResult RowConverter::convertUnpacked(std::size_t begin, std::size_t end, std::uint16_t* out,
                                        std::uint16_t before) const {
    RunResult all;
    bool leading = true;
    std::string scratch;
    std::vector<LineSpan> rebased;
    for (std::size_t at = begin; at < end;) {
        // Each group takes at least one row, then adds rows while the group's bytes from `from`
        // stay within kUnpackBytes.
        const std::size_t from = lines_[at].begin;
        std::size_t to = at + 1;
        while (to < end && lines_[to].end - from <= kUnpackBytes)
            ++to;
        // The view's end is also the Held's textEnd, so the tab search never reads past the
        // unpacked rows.
        const std::string_view text = unpackFrom_->view(from, lines_[to - 1].end, scratch);
        rebased.clear();
        for (std::size_t row = at; row < to; ++row)
            rebased.push_back({lines_[row].begin - from, lines_[row].end - from});
        // A later group starts from the last code the group before it wrote, piece[-1]. Row
        // numbers stay absolute, so a failure's failedRow needs no shifting.
        std::uint16_t* const piece = out + (at - begin) * channels_;
        RunResult run =
            convertHeld(Held{text.data(), text.data() + text.size(), rebased.data(), at}, at, to,
                        piece, at == begin ? before : piece[-1]);
        if (run.failed) return run;
        leading = JoinLeading(all, leading, run, (to - at) * channels_);
        at = to;
    }
    return all;
}

RunResult RowConverter::convertHeld(const Held& held, std::size_t begin, std::size_t end,
                                    std::uint16_t* out, std::uint16_t before) const {
    // Reordered columns are matched cell by cell, since the tab scan can only take cells in file
    // order.
    if (!order_.empty()) return convertOrdered(held, begin, end, out, before);
    // Past every column's first number, with one range on every channel (a
    // table as it is loaded, after its header), each cell is simply a number.
    const bool settled =
        std::all_of(firstNumberRow_.begin(), firstNumberRow_.end(),
                    [begin](std::size_t first) { return first <= begin; }) &&
        std::all_of(ranges_.begin(), ranges_.end(), [&](int g) { return g == ranges_.front(); });
    // The Settled instance skips the per-cell first-number and range lookups; every other case
    // takes the general instance.
    return settled ? convertRows<true>(held, begin, end, out, before)
                   : convertRows<false>(held, begin, end, out, before);
}

template <bool Settled>
RunResult RowConverter::convertRows(const Held& held, std::size_t begin, std::size_t end,
                                    std::uint16_t* out, std::uint16_t before) const {
    RunResult result;
    std::uint16_t previous = before;
    // Only the general instance updates this; the settled one counts its leading repeats
    // afterwards with leadingEmpty, keeping that out of the per-cell work.
    std::size_t firstConverted = (end - begin) * channels_; // none yet
    std::uint16_t* code = out;
    const std::size_t columns = firstNumberRow_.size();
    // With no ranges at all, range 0 is used, and the settled check passes trivially.
    const int range = ranges_.empty() ? 0 : ranges_.front();
    for (std::size_t row = begin; row < end; ++row) {
        const LineSpan& span = held.line(row);
        const char* const lineBegin = held.text + span.begin;
        __builtin_prefetch(lineBegin + 1024); // the rows come from memory, in order
        const char* const lineEnd = held.text + span.end;
        std::uint16_t* const scanEnd = code + channels_;
        std::size_t channel = 0;
        std::size_t col = 0;

        // Converts cell `col`, [cell, cellEnd); false for a cell that is no number.
        // The cells' bounds come from the tab bits, not from parsing, so the
        // conversions of one row do not wait for each other.
        const auto take = [&](const char* cell, const char* cellEnd)
            __attribute__((always_inline)) {
            // In the general instance, a dropped column uses no channel and writes no code, and a
            // cell before its column's first number counts as empty.
            bool number = cell != cellEnd;
            if constexpr (!Settled) {
                const std::size_t firstNumber = firstNumberRow_[col];
                if (firstNumber == Table::kDropped) {
                    ++col;
                    return true;
                }
                number = number && row >= firstNumber;
            }
            ++col;
            if (number) {
                bool negative;
                std::uint64_t mantissa;
                int decimals;
                if (ParsePlainDecimal(cell, cellEnd, kPlainDecimalsMax, negative, mantissa,
                                      decimals)) {
                    previous = PlainDecimalToCode(negative, mantissa, decimals,
                                                  Settled ? range : ranges_[channel]);
                } else {
                    double volts;
                    const char* q = ParseDecimal(SkipSpaces(cell, cellEnd), cellEnd, volts);
                    if (!q || SkipSpaces(q, cellEnd) != cellEnd) {
                        result.failed = true;
                        result.failedRow = row;
                        // col was already advanced past the failing cell, so the failing column is
                        // col - 1.
                        result.failedColumn = col - 1;
                        result.failedCell = std::string_view(cell, cellEnd - cell);
                        return false;
                    }
                    previous = VoltsToCodeInline(volts, Settled ? range : ranges_[channel]);
                }
                if constexpr (!Settled)
                    firstConverted = std::min(firstConverted, static_cast<std::size_t>(code - out));
            }
            // Otherwise blanked header text or an empty cell: repeat the code before it.
            *code++ = previous;
            ++channel;
            return true;
        };

        const char* cell = lineBegin;
        // Walks the line in 64-byte blocks; each set bit is a tab ending a cell, and the loop
        // stops once every channel has a code or every column was seen.
        for (const char* block = lineBegin;; block += 64) {
            for (std::uint64_t tabs = TabsBefore(block, lineEnd, held.textEnd);
                 tabs && code != scanEnd && col < columns; tabs &= tabs - 1) {
                const char* const tab = block + std::countr_zero(tabs);
                if (!take(cell, tab)) return result;
                cell = tab + 1;
            }
            if (code == scanEnd || col == columns) break;
            // The line ends within this block, so the text after its last tab is the final cell.
            // An empty line gives one empty cell here, repeating `previous`.
            if (lineEnd - block <= 64) {
                if (!take(cell, lineEnd)) return result;
                break;
            }
        }
        // Channels beyond the row's last cell repeat the code before them.
        while (code != scanEnd)
            *code++ = previous;
    }
    // Settled runs never update firstConverted, so their leading repeats are counted by rescanning
    // the lines.
    result.leadingRepeats = Settled ? leadingEmpty(held, begin, end) : firstConverted;
    return result;
}

std::size_t RowConverter::leadingEmpty(const Held& held, std::size_t begin, std::size_t end) const {
    std::size_t codes = 0;
    for (std::size_t row = begin; row < end; ++row) {
        const LineSpan& span = held.line(row);
        const std::string_view line(held.text + span.begin, span.end - span.begin);
        std::size_t col = 0;
        // Counts empty cells up to the first non-empty one. A cell is non-empty when the next tab
        // is not at its start and text remains.
        for (std::size_t at = 0; col < firstNumberRow_.size() && col < channels_; ++col) {
            const std::size_t tab = line.find('\t', at);
            if (tab != at && at < line.size()) return codes;
            // No tab left means an empty last cell. The loop leaves without counting it, and the
            // line after the loop adds it together with the missing cells. For "\t\t" with 4
            // channels: 2 counted, col = 2, plus 2 more, 4 codes.
            if (tab == std::string_view::npos) break;
            at = tab + 1;
            ++codes;
        }
        // The row's missing cells repeat as well.
        codes += channels_ - std::min(col, channels_);
    }
    return codes;
}

// converter.convert over [begin, end) in pieces, looking at stop between them.
void RowConverter::converted(std::size_t begin, std::size_t end) const {
    // Only held text is released: the constructor turns release off for a packed text.
    if (!release_) return;
    const std::size_t last = lines_[end - 1].end;
    // Keeps the first Block64::kSize bytes of the run, which the row before may still read in its
    // last tab block. min keeps the start from passing the run's end.
    GiveBackPages(text_ + std::min(lines_[begin].begin + Block64::kSize, last), text_ + last);
}

RunResult ConvertInPieces(const RowConverter& converter, std::size_t begin, std::size_t end,
                          std::uint16_t* out, std::uint16_t before, std::size_t channels,
                          const StopToken& stop, std::size_t rowsPerPiece) {
    // A piece size of 0 becomes 1, so `at` always advances.
    rowsPerPiece = std::max<std::size_t>(rowsPerPiece, 1);
    RunResult all;
    bool leading = true; // every code so far repeats `before`
    for (std::size_t at = begin; at < end;) {
        // Stop is checked only between pieces; the result keeps the leading repeats joined so far.
        if (stop.stopRequested()) {
            all.stopped = true;
            return all;
        }
        const std::size_t to = std::min(end, at + rowsPerPiece);
        std::uint16_t* const piece = out + (at - begin) * channels;
        // Each later piece starts from the last code of the piece before it, already written to
        // out.
        RunResult run = converter.convert(at, to, piece, at == begin ? before : piece[-1]);
        if (run.failed) return run;
        // The piece's text is released only after a successful conversion; a failed run returns
        // first.
        converter.converted(at, to);
        leading = JoinLeading(all, leading, run, (to - at) * channels);
        at = to;
    }
    return all;
}

// Copies from the start in chunks of at most tableCodes, which never overlap their source. With
// tableCodes 3 and allCodes 8, codes 0..2 go to 3..5, then 0..1 go to 6..7.
void RepeatIntoPadding(std::uint16_t* codes, std::size_t tableCodes, std::size_t allCodes) {
    for (std::size_t at = tableCodes; at < allCodes;) {
        const std::size_t n = std::min(tableCodes, allCodes - at);
        std::copy_n(codes, n, codes + at);
        at += n;
    }
}

} // namespace waveform::detail
