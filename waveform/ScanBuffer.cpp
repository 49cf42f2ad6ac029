#include "waveform/ScanBuffer.h"

#include "waveform/BoardRange.h"
#include "waveform/ByteScan.h"
#include "waveform/CodeMath.h"
#include "waveform/DecimalParse.h"
#include "waveform/LargeMemory.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/RowConverter.h"
#include "waveform/TwoHalves.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

namespace waveform {

namespace {

ConversionError ConversionFailure(const Table& table, const detail::RunResult& run) {
    ConversionError error("'" + std::string(run.failedCell) +
                          "' is not a valid floating point value");
    // The column count includes the dropped columns.
    error.line = table.fileLine(run.failedRow) + 1;
    error.column = run.failedColumn + 1;
    error.cell = std::string(run.failedCell);
    return error;
}

// Converts all rows, the second half on a second thread for a large table.
// Throws ConversionError for the first bad cell in row order.
void ConvertAll(const Table& table, const detail::RowConverter& converter, std::size_t rows,
                std::size_t channels, std::uint16_t* codes, std::uint16_t firstBefore,
                const StopToken& stop, const WorkSplit& work) {
    const std::size_t split = rows >= 2 && rows * channels >= work.codes ? rows / 2 : rows;
    const std::size_t piece = work.rowsPerPiece;
    detail::RunResult first;
    detail::RunResult second;
    if (split < rows) {
        detail::RunInTwoHalves(
            [&] {
                first = detail::ConvertInPieces(converter, 0, split, codes, firstBefore, channels,
                                                stop, piece);
            },
            [&] {
                second = detail::ConvertInPieces(converter, split, rows, codes + split * channels,
                                                 firstBefore, channels, stop, piece);
            });
    } else {
        first =
            detail::ConvertInPieces(converter, 0, rows, codes, firstBefore, channels, stop, piece);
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
                 int boardRange, std::size_t padScans, const StopToken& stop, bool release,
                 const WorkSplit& work) {
    ScanBuffer buffer;
    buffer.channels = channels;
    buffer.rows = table.rowCount();
    if (channels == 0 || buffer.rows == 0) return buffer;

    // A channel beyond the listed ranges takes the board range.
    std::vector<int> ranges(channels, boardRange);
    std::copy_n(columnRanges.begin(), std::min(channels, columnRanges.size()), ranges.begin());
    const FileText& file = table.fileText();
    const std::optional<std::string_view> plain = file.plain();
    detail::RowText rows{
        nullptr, nullptr, table.rowLines(), table.firstNumberRows(), table.columnOrder(), &file};
    if (plain) {
        rows.text = plain->data();
        rows.textEnd = plain->data() + plain->size();
        rows.unpackFrom = nullptr;
    }
    const detail::RowConverter converter(rows, channels, std::move(ranges), release);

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
               ZeroVoltCode(boardRange), stop, work);

    // Padding repeats the table from its first row, as often as it takes.
    detail::RepeatIntoPadding(buffer.codes.data(), buffer.rows * channels, buffer.codes.size());
    return buffer;
}

} // namespace

ScanBuffer BuildScanBuffer(const Table& table, std::size_t channels,
                           std::span<const int> columnRanges, int boardRange, std::size_t padScans,
                           const StopToken& stop, const WorkSplit& split) {
    return Build(table, channels, columnRanges, boardRange, padScans, stop, false, split);
}

ScanBuffer BuildScanBufferReleasing(std::shared_ptr<const Table> table, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans, const StopToken& stop,
                                    const WorkSplit& split) {
    if (!table) return {};
    // Held only here, the table and its text cannot be read by anyone else.
    const bool release = table.use_count() == 1 && table->sharedText().use_count() == 1;
    return Build(*table, channels, columnRanges, boardRange, padScans, stop, release, split);
}

} // namespace waveform
