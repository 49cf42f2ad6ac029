#include "waveform/VoltsCodes.h"

#include "waveform/BoardRange.h"
#include "waveform/CodeMath.h"
#include "waveform/RowConverter.h"

#include <cmath>

namespace waveform {

ScanBuffer BuildScanBufferFromVolts(const VoltsMatrix& volts, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans) {
    ScanBuffer buffer;
    buffer.channels = channels;
    buffer.rows = volts.rows;
    if (volts.rows == 0 || channels == 0) return buffer;
    buffer.codes.resize((volts.rows + padScans) * channels);
    std::uint16_t* out = buffer.codes.data();
    std::uint16_t before = ZeroVoltCode(boardRange);
    const std::size_t valued = std::min(channels, volts.columns);
    for (std::size_t r = 0; r < volts.rows; ++r) {
        const double* row = volts.data + static_cast<std::ptrdiff_t>(r) * volts.rowStride;
        for (std::size_t ch = 0; ch < channels; ++ch) {
            if (ch < valued) {
                const double v = row[static_cast<std::ptrdiff_t>(ch) * volts.columnStride];
                if (!std::isnan(v))
                    before = detail::VoltsToCodeInline(
                        v, ch < columnRanges.size() ? columnRanges[ch] : boardRange);
            }
            *out++ = before;
        }
    }
    detail::RepeatIntoPadding(buffer.codes.data(), volts.rows * channels, buffer.codes.size());
    return buffer;
}

} // namespace waveform
