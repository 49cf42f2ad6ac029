#include "waveform/ScanBuffer.h"

#include "waveform/BoardRange.h"
#include "waveform/CodeMath.h"
#include "waveform/DecimalParse.h"
#include "waveform/LoadError.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace waveform {

namespace {

// What converting a run of rows left behind.
struct RunResult {
    // Codes at the run's start that repeat the code before the run; the run
    // cannot know that code unless it is the first one.
    std::size_t leadingRepeats = 0;
    bool failed = false;
    std::size_t failedRow = 0;
    std::string_view failedCell;
};

class RowConverter {
public:
    RowConverter(const Table& table, std::size_t channels, std::vector<int> ranges)
        : text_(table.fileText().text().data()), lines_(table.fileText().lines()),
          firstNumberRow_(table.firstNumberRows()), channels_(channels),
          ranges_(std::move(ranges)) {}

    // Converts rows [begin, end) into out (scan `begin` first), starting from
    // `before` as the code in front of the first one.
    RunResult convert(std::size_t begin, std::size_t end, std::uint16_t* out,
                      std::uint16_t before) const;

private:
    const char* text_;
    const std::vector<LineSpan>& lines_;
    const std::vector<std::size_t>& firstNumberRow_;
    std::size_t channels_;
    std::vector<int> ranges_; // per kept column, channels_ entries
};

const char* SkipSpaces(const char* p, const char* end) {
    while (p != end && *p == ' ')
        ++p;
    return p;
}

const char* CellEnd(const char* p, const char* end) {
    const void* tab = std::memchr(p, '\t', static_cast<std::size_t>(end - p));
    return tab ? static_cast<const char*>(tab) : end;
}

RunResult RowConverter::convert(std::size_t begin, std::size_t end, std::uint16_t* out,
                                std::uint16_t before) const {
    RunResult result;
    std::uint16_t previous = before;
    std::size_t firstConverted = (end - begin) * channels_; // none yet
    std::uint16_t* code = out;
    for (std::size_t row = begin; row < end; ++row) {
        const char* p = text_ + lines_[row].begin;
        __builtin_prefetch(p + 1024); // the rows come from memory, in order
        const char* const lineEnd = text_ + lines_[row].end;
        std::uint16_t* const scanEnd = code + channels_;
        std::size_t channel = 0;
        // p is at the start of cell `col`, or nullptr after the row's last cell.
        for (std::size_t col = 0; p && code != scanEnd && col < firstNumberRow_.size(); ++col) {
            const std::size_t firstNumber = firstNumberRow_[col];
            const char* cellEnd;
            if (firstNumber == Table::kDropped) {
                p = CellEnd(p, lineEnd);
                p = p == lineEnd ? nullptr : p + 1;
                continue;
            }
            if (row < firstNumber || p == lineEnd || *p == '\t') {
                // Blanked header text or an empty cell: repeat the code before it.
                cellEnd = row < firstNumber ? CellEnd(p, lineEnd) : p;
            } else {
                double volts;
                const char* q = detail::ParseDecimal(SkipSpaces(p, lineEnd), lineEnd, volts);
                if (q) q = SkipSpaces(q, lineEnd);
                if (!q || (q != lineEnd && *q != '\t')) {
                    result.failed = true;
                    result.failedRow = row;
                    result.failedCell = std::string_view(p, CellEnd(p, lineEnd) - p);
                    return result;
                }
                previous = detail::VoltsToCodeInline(volts, ranges_[channel]);
                if (firstConverted > static_cast<std::size_t>(code - out))
                    firstConverted = static_cast<std::size_t>(code - out);
                cellEnd = q;
            }
            *code++ = previous;
            ++channel;
            p = cellEnd == lineEnd ? nullptr : cellEnd + 1;
        }
        // Channels beyond the row's last cell repeat the code before them.
        while (code != scanEnd)
            *code++ = previous;
    }
    result.leadingRepeats = firstConverted;
    return result;
}

std::string ConversionText(std::string_view cell) {
    return "'" + std::string(cell) + "' is not a valid floating point value";
}

// Below this many codes a second thread costs more than it saves.
constexpr std::size_t kCodesPerThread = std::size_t{1} << 20;

// Converts all rows, the second half on a second thread for a large table.
// Throws ConversionError for the first bad cell in row order.
void ConvertAll(const RowConverter& converter, std::size_t rows, std::size_t channels,
                std::uint16_t* codes, std::uint16_t firstBefore) {
    const std::size_t split = rows >= 2 && rows * channels >= 2 * kCodesPerThread ? rows / 2 : rows;
    RunResult second;
    std::thread worker;
    if (split < rows) {
        try {
            worker = std::thread([&] {
                second = converter.convert(split, rows, codes + split * channels, firstBefore);
            });
        } catch (const std::system_error&) {
            second = converter.convert(split, rows, codes + split * channels, firstBefore);
        }
    }
    const RunResult first = converter.convert(0, split, codes, firstBefore);
    if (worker.joinable()) worker.join();

    if (first.failed) throw ConversionError(ConversionText(first.failedCell));
    if (split < rows) {
        if (second.failed) throw ConversionError(ConversionText(second.failedCell));
        // The second half's leading repeats continue the first half's last code.
        std::fill_n(codes + split * channels, second.leadingRepeats, codes[split * channels - 1]);
    }
}

} // namespace

ScanBuffer BuildScanBuffer(const Table& table, std::size_t channels,
                           std::span<const int> columnRanges, int boardRange,
                           std::size_t padScans) {
    ScanBuffer buffer;
    buffer.channels = channels;
    buffer.rows = table.rowCount();
    if (channels == 0 || buffer.rows == 0) return buffer;

    // A channel beyond the listed ranges takes the board range.
    std::vector<int> ranges(channels, boardRange);
    std::copy_n(columnRanges.begin(), std::min(channels, columnRanges.size()), ranges.begin());
    const RowConverter converter(table, channels, std::move(ranges));

    buffer.codes.resize((buffer.rows + padScans) * channels);
    ConvertAll(converter, buffer.rows, channels, buffer.codes.data(), ZeroVoltCode(boardRange));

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

} // namespace waveform
