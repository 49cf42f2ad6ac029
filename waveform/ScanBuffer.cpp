#include "waveform/ScanBuffer.h"

#include "waveform/BoardRange.h"
#include "waveform/ByteScan.h"
#include "waveform/CodeMath.h"
#include "waveform/DecimalParse.h"
#include "waveform/LargeMemory.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace waveform {

namespace {

// What converting a run of rows left behind.
struct RunResult {
    // Codes at the run's start that repeat the code before the run; the run
    // cannot know that code unless it is the first one.
    std::size_t leadingRepeats = 0;
    bool stopped = false;
    bool failed = false;
    std::size_t failedRow = 0;
    std::size_t failedColumn = 0; // the file's column, from 0
    std::string_view failedCell;
};

class RowConverter {
public:
    RowConverter(const Table& table, std::size_t channels, std::vector<int> ranges, bool release)
        : text_(table.fileText().text().data()), textEnd_(text_ + table.fileText().text().size()),
          lines_(table.rowLines()), firstNumberRow_(table.firstNumberRows()),
          order_(table.columnOrder()), channels_(channels), ranges_(std::move(ranges)),
          release_(release) {}

    // Converts rows [begin, end) into out (scan `begin` first), starting from
    // `before` as the code in front of the first one.
    RunResult convert(std::size_t begin, std::size_t end, std::uint16_t* out,
                      std::uint16_t before) const;

    // Rows [begin, end) are converted: when releasing, their text's memory
    // goes. Their first bytes stay, as the row before them, converted on
    // another thread, may read ahead into them while looking for tabs.
    void converted(std::size_t begin, std::size_t end) const {
        if (!release_) return;
        const std::size_t last = lines_[end - 1].end;
        detail::GiveBackPages(text_ + std::min(lines_[begin].begin + detail::Block64::kSize, last),
                              text_ + last);
    }

private:
    // The same for columns chosen in another order than the file's: cell by cell.
    RunResult convertOrdered(std::size_t begin, std::size_t end, std::uint16_t* out,
                             std::uint16_t before) const;

    const char* text_;
    const char* textEnd_; // the tab search may read ahead up to here
    std::span<const LineSpan> lines_;
    const std::vector<std::size_t>& firstNumberRow_;
    const std::vector<std::size_t>& order_;
    std::size_t channels_;
    std::vector<int> ranges_; // per kept column, channels_ entries
    bool release_;            // the text is read by nothing else after its rows
};

const char* SkipSpaces(const char* p, const char* end) {
    while (p != end && *p == ' ')
        ++p;
    return p;
}

// The tabs among the 64 bytes at p that lie before end; never reads past textEnd.
std::uint64_t TabsBefore(const char* p, const char* end, const char* textEnd) {
    const auto left = static_cast<std::size_t>(textEnd - p);
    const std::uint64_t bits = left >= detail::Block64::kSize
                                   ? detail::Block64(p).match('\t')
                                   : detail::Block64::Partial(p, left).match('\t');
    const auto n = end - p;
    return n >= 64 ? bits : bits & ((std::uint64_t{1} << n) - 1);
}

// Converts one cell to a code; false for a cell that is no number.
bool CellCode(const char* cell, const char* cellEnd, int range, std::uint16_t& code) {
    bool negative;
    std::uint64_t mantissa;
    int decimals;
    if (detail::ParsePlainDecimal(cell, cellEnd, detail::kPlainDecimalsMax, negative, mantissa,
                                  decimals)) {
        code = detail::PlainDecimalToCode(negative, mantissa, decimals, range);
        return true;
    }
    double volts;
    const char* q = detail::ParseDecimal(SkipSpaces(cell, cellEnd), cellEnd, volts);
    if (!q || SkipSpaces(q, cellEnd) != cellEnd) return false;
    code = detail::VoltsToCodeInline(volts, range);
    return true;
}

RunResult RowConverter::convertOrdered(std::size_t begin, std::size_t end, std::uint16_t* out,
                                       std::uint16_t before) const {
    RunResult result;
    std::uint16_t previous = before;
    std::size_t firstConverted = (end - begin) * channels_;
    std::uint16_t* code = out;
    for (std::size_t row = begin; row < end; ++row) {
        const std::string_view line(text_ + lines_[row].begin, lines_[row].end - lines_[row].begin);
        for (std::size_t ch = 0; ch < channels_; ++ch) {
            std::string_view cell;
            const std::size_t col = ch < order_.size() ? order_[ch] : Table::kDropped;
            if (col != Table::kDropped && row >= firstNumberRow_[col] &&
                detail::CellAt(line, col, cell) && !cell.empty()) {
                if (!CellCode(cell.data(), cell.data() + cell.size(), ranges_[ch], previous)) {
                    result.failed = true;
                    result.failedRow = row;
                    result.failedColumn = col;
                    result.failedCell = cell;
                    return result;
                }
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
    if (!order_.empty()) return convertOrdered(begin, end, out, before);
    RunResult result;
    std::uint16_t previous = before;
    std::size_t firstConverted = (end - begin) * channels_; // none yet
    std::uint16_t* code = out;
    const std::size_t columns = firstNumberRow_.size();
    for (std::size_t row = begin; row < end; ++row) {
        const char* const lineBegin = text_ + lines_[row].begin;
        __builtin_prefetch(lineBegin + 1024); // the rows come from memory, in order
        const char* const lineEnd = text_ + lines_[row].end;
        std::uint16_t* const scanEnd = code + channels_;
        std::size_t channel = 0;
        std::size_t col = 0;

        // Converts cell `col`, [cell, cellEnd); false for a cell that is no number.
        // The cells' bounds come from the tab bits, not from parsing, so the
        // conversions of one row do not wait for each other.
        const auto take = [&](const char* cell, const char* cellEnd)
            __attribute__((always_inline)) {
            const std::size_t firstNumber = firstNumberRow_[col++];
            if (firstNumber == Table::kDropped) return true;
            if (row >= firstNumber && cell != cellEnd) {
                bool negative;
                std::uint64_t mantissa;
                int decimals;
                if (detail::ParsePlainDecimal(cell, cellEnd, detail::kPlainDecimalsMax, negative,
                                              mantissa, decimals)) {
                    previous =
                        detail::PlainDecimalToCode(negative, mantissa, decimals, ranges_[channel]);
                } else {
                    double volts;
                    const char* q = detail::ParseDecimal(SkipSpaces(cell, cellEnd), cellEnd, volts);
                    if (!q || SkipSpaces(q, cellEnd) != cellEnd) {
                        result.failed = true;
                        result.failedRow = row;
                        result.failedColumn = col - 1;
                        result.failedCell = std::string_view(cell, cellEnd - cell);
                        return false;
                    }
                    previous = detail::VoltsToCodeInline(volts, ranges_[channel]);
                }
                firstConverted = std::min(firstConverted, static_cast<std::size_t>(code - out));
            }
            // Otherwise blanked header text or an empty cell: repeat the code before it.
            *code++ = previous;
            ++channel;
            return true;
        };

        const char* cell = lineBegin;
        for (const char* block = lineBegin;; block += 64) {
            for (std::uint64_t tabs = TabsBefore(block, lineEnd, textEnd_);
                 tabs && code != scanEnd && col < columns; tabs &= tabs - 1) {
                const char* const tab = block + std::countr_zero(tabs);
                if (!take(cell, tab)) return result;
                cell = tab + 1;
            }
            if (code == scanEnd || col == columns) break;
            if (lineEnd - block <= 64) {
                if (!take(cell, lineEnd)) return result;
                break;
            }
        }
        // Channels beyond the row's last cell repeat the code before them.
        while (code != scanEnd)
            *code++ = previous;
    }
    result.leadingRepeats = firstConverted;
    return result;
}

ConversionError ConversionFailure(const Table& table, const RunResult& run) {
    ConversionError error("'" + std::string(run.failedCell) +
                          "' is not a valid floating point value");
    // The column count includes the dropped columns.
    error.line = table.fileLine(run.failedRow) + 1;
    error.column = run.failedColumn + 1;
    error.cell = std::string(run.failedCell);
    return error;
}

// A stop is looked for between pieces of this many rows.
constexpr std::size_t kRowsPerPiece = std::size_t{1} << 16;

// converter.convert over [begin, end) in pieces, looking at stop between them.
RunResult ConvertInPieces(const RowConverter& converter, std::size_t begin, std::size_t end,
                          std::uint16_t* out, std::uint16_t before, std::size_t channels,
                          const StopToken& stop) {
    RunResult all;
    bool leading = true; // every code so far repeats `before`
    for (std::size_t at = begin; at < end;) {
        if (stop.stopRequested()) {
            all.stopped = true;
            return all;
        }
        const std::size_t to = std::min(end, at + kRowsPerPiece);
        std::uint16_t* const piece = out + (at - begin) * channels;
        RunResult run = converter.convert(at, to, piece, at == begin ? before : piece[-1]);
        if (run.failed) return run;
        converter.converted(at, to);
        if (leading) {
            all.leadingRepeats += run.leadingRepeats;
            leading = run.leadingRepeats == (to - at) * channels;
        }
        at = to;
    }
    return all;
}

// Below this many codes a second thread costs more than it saves.
constexpr std::size_t kCodesPerThread = std::size_t{1} << 20;

// Converts all rows, the second half on a second thread for a large table.
// Throws ConversionError for the first bad cell in row order.
void ConvertAll(const Table& table, const RowConverter& converter, std::size_t rows,
                std::size_t channels, std::uint16_t* codes, std::uint16_t firstBefore,
                const StopToken& stop) {
    const std::size_t split = rows >= 2 && rows * channels >= 2 * kCodesPerThread ? rows / 2 : rows;
    RunResult first;
    RunResult second;
    if (split < rows) {
        detail::RunInTwoHalves(
            [&] {
                first = ConvertInPieces(converter, 0, split, codes, firstBefore, channels, stop);
            },
            [&] {
                second = ConvertInPieces(converter, split, rows, codes + split * channels,
                                         firstBefore, channels, stop);
            });
    } else {
        first = ConvertInPieces(converter, 0, rows, codes, firstBefore, channels, stop);
    }
    if (first.stopped || second.stopped) throw Stopped();

    if (first.failed) throw ConversionFailure(table, first);
    if (split < rows) {
        if (second.failed) throw ConversionFailure(table, second);
        // The second half's leading repeats continue the first half's last code.
        std::fill_n(codes + split * channels, second.leadingRepeats, codes[split * channels - 1]);
    }
}

ScanBuffer Build(const Table& table, std::size_t channels, std::span<const int> columnRanges,
                 int boardRange, std::size_t padScans, const StopToken& stop, bool release) {
    ScanBuffer buffer;
    buffer.channels = channels;
    buffer.rows = table.rowCount();
    if (channels == 0 || buffer.rows == 0) return buffer;

    // A channel beyond the listed ranges takes the board range.
    std::vector<int> ranges(channels, boardRange);
    std::copy_n(columnRanges.begin(), std::min(channels, columnRanges.size()), ranges.begin());
    const RowConverter converter(table, channels, std::move(ranges), release);

    const std::size_t codeCount = (buffer.rows + padScans) * channels;
    // Linux overcommits: codes beyond the memory left would not fail here but
    // get the process killed while they are written.
    const std::uint64_t codeBytes = std::uint64_t{codeCount} * sizeof(std::uint16_t);
    if (codeBytes > std::uint64_t{64} << 20) {
        const std::uint64_t available = AvailableMemory();
        if (codeBytes > available) throw LoadError(TooLargeText(codeBytes, available));
    }
    buffer.codes.reserve(codeCount);
    detail::AdviseHugePages(buffer.codes.data(), codeCount * sizeof(std::uint16_t));
    buffer.codes.resize(codeCount);
    ConvertAll(table, converter, buffer.rows, channels, buffer.codes.data(),
               ZeroVoltCode(boardRange), stop);

    // Padding repeats the table from its first row, as often as it takes.
    const std::size_t tableCodes = buffer.rows * channels;
    for (std::size_t at = tableCodes; at < buffer.codes.size();) {
        const std::size_t n = std::min(tableCodes, buffer.codes.size() - at);
        std::copy_n(buffer.codes.begin(), n,
                    buffer.codes.begin() + static_cast<std::ptrdiff_t>(at));
        at += n;
    }
    return buffer;
}

} // namespace

ScanBuffer BuildScanBuffer(const Table& table, std::size_t channels,
                           std::span<const int> columnRanges, int boardRange, std::size_t padScans,
                           const StopToken& stop) {
    return Build(table, channels, columnRanges, boardRange, padScans, stop, false);
}

ScanBuffer BuildScanBufferReleasing(std::shared_ptr<const Table> table, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans, const StopToken& stop) {
    if (!table) return {};
    // Held only here, the table and its text cannot be read by anyone else.
    const bool release = table.use_count() == 1 && table->sharedText().use_count() == 1;
    return Build(*table, channels, columnRanges, boardRange, padScans, stop, release);
}

} // namespace waveform
