/*
 * Turns a strided matrix of volts into a scan buffer of codes, row by row and channel by channel.
 * The last code is carried forward over NaNs and over channels past the matrix's columns. Large
 * tables are cut at the middle row, and the second half first finds with CodeBefore the code a
 * single pass would carry there, so the two halves write what one pass would.
 */
#include "waveform/VoltsCodes.h"

#include "waveform/BoardRange.h"
#include "waveform/CodeMath.h"
#include "waveform/RowConverter.h"
#include "waveform/TwoHalves.h"

#include <cmath>
#include <vector>

namespace waveform {
namespace {

// Below this many rows one thread is quicker than starting a second.
constexpr std::size_t kTwoHalvesRows = std::size_t{1} << 16;

double At(const VoltsMatrix& volts, std::size_t row, std::size_t column) {
    // Strides are signed element counts, so the offset is worked out in ptrdiff_t.
    return volts.data[static_cast<std::ptrdiff_t>(row) * volts.rowStride +
                      static_cast<std::ptrdiff_t>(column) * volts.columnStride];
}

// Rows [begin, end) into out, `before` the code in front of the first one.
void ConvertRows(const VoltsMatrix& volts, std::span<const int> ranges, std::size_t begin,
                 std::size_t end, std::uint16_t before, std::uint16_t* out) {
    const std::size_t channels = ranges.size();
    const std::size_t valued = std::min(channels, volts.columns);
    for (std::size_t r = begin; r < end; ++r) {
        for (std::size_t ch = 0; ch < valued; ++ch) {
            const double v = At(volts, r, ch);
            if (!std::isnan(v)) before = detail::VoltsToCodeInline(v, ranges[ch]);
            *out++ = before;
        }
        // Channels with no column repeat the code the row last carried.
        for (std::size_t ch = valued; ch < channels; ++ch)
            *out++ = before;
    }
}

// The code in front of row `row`: the last value before it in scan order, or
// the zero-volt code when there is none.
std::uint16_t CodeBefore(const VoltsMatrix& volts, std::span<const int> ranges, std::size_t row,
                         int boardRange) {
    const std::size_t valued = std::min(ranges.size(), volts.columns);
    // Walks back in the order ConvertRows writes, from the last valued channel of the row before,
    // so the first number met is the code ConvertRows would carry into this row.
    for (std::size_t r = row; r-- > 0;)
        for (std::size_t ch = valued; ch-- > 0;)
            if (const double v = At(volts, r, ch); !std::isnan(v))
                return detail::VoltsToCodeInline(v, ranges[ch]);
    return ZeroVoltCode(boardRange);
}

} // namespace

ScanBuffer BuildScanBufferFromVolts(const VoltsMatrix& volts, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans) {
    ScanBuffer buffer;
    buffer.channels = channels;
    buffer.rows = volts.rows;
    // For an empty matrix or no channels nothing is allocated, padding included, though rows and
    // channels are still set.
    if (volts.rows == 0 || channels == 0) return buffer;
    buffer.codes.resize((volts.rows + padScans) * channels);
    std::vector<int> ranges(channels, boardRange);
    // Ranges past the channel count are ignored: 4 channels with ranges {2, 3} give {2, 3,
    // boardRange, boardRange}.
    std::copy_n(columnRanges.begin(), std::min(channels, columnRanges.size()), ranges.begin());
    std::uint16_t* codes = buffer.codes.data();
    if (volts.rows < kTwoHalvesRows) {
        ConvertRows(volts, ranges, 0, volts.rows, ZeroVoltCode(boardRange), codes);
    } else {
        const std::size_t half = volts.rows / 2;
        detail::RunInTwoHalves(
            [&] { ConvertRows(volts, ranges, 0, half, ZeroVoltCode(boardRange), codes); },
            [&] {
                ConvertRows(volts, ranges, half, volts.rows,
                            CodeBefore(volts, ranges, half, boardRange), codes + half * channels);
            });
    }
    detail::RepeatIntoPadding(codes, volts.rows * channels, buffer.codes.size());
    return buffer;
}

} // namespace waveform
