#include "waveform/Resample.h"

#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/MemoryBudget.h"
#include "waveform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace waveform {

std::size_t ResampledRows(const TimeAxis& axis, int hz) {
    const double span = axis.seconds.back() - axis.seconds.front();
    // A time column of absurd span gives a count no buffer could hold; it
    // saturates rather than overflow the conversion (ResampledTable refuses it).
    constexpr double kMost = 1e15;
    return static_cast<std::size_t>(std::min(std::floor(span * hz + 1e-9), kMost)) + 1;
}

std::string ResampleWarning(const TimeAxis& axis, int hz, std::size_t leastScans) {
    const std::size_t rows = ResampledRows(axis, hz);
    const double recorded = axis.seconds.back() - axis.seconds.front();
    const double played = static_cast<double>(std::max(rows, leastScans)) / hz;
    const std::string what = "resampling " + DurationText(recorded) + " at " + std::to_string(hz) +
                             " Hz leaves " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
    if (played > kMostStretch * recorded) {
        char times[32];
        std::snprintf(times, sizeof times, "%.0f", played / recorded);
        return what + ", which play for " + DurationText(played) + ", " + times +
               " times the recorded length";
    }
    if (rows < kLeastResampledRows)
        return what + "; fewer than " + std::to_string(kLeastResampledRows) +
               " rows show little of the recording";
    return {};
}

namespace {

// Rows from t0 to the last time at hz, as a double: a span of years at 8 kHz
// must not wrap around.
double RowsAt(const TimeAxis& axis, int hz) {
    const double span = axis.seconds.back() - axis.seconds.front();
    return std::floor(span * hz + 1e-9) + 1;
}

std::size_t ChannelCount(const Table& table, const TimeAxis& axis) {
    std::size_t channels = 0;
    for (std::size_t k = 0; k < table.columnCount(); ++k)
        if (table.fileColumn(k) != axis.fileColumn) ++channels;
    return channels;
}

// "%.17g" of a double with its sign, exponent and separator.
constexpr double kBytesPerValue = 25;

} // namespace

std::uint64_t ResampleNeeds(const Table& table, const TimeAxis& axis, int hz) {
    if (axis.seconds.size() < 2 || hz <= 0) return 0;
    const double rows = RowsAt(axis, hz);
    const double perRow =
        static_cast<double>(std::max<std::size_t>(ChannelCount(table, axis), 1)) * kBytesPerValue +
        sizeof(LineSpan);
    const double bytes = rows * perRow;
    // Also what is not a finite figure: a time axis reaching past 1e308.
    if (!(bytes < 1.8e19)) return UINT64_MAX;
    return static_cast<std::uint64_t>(bytes);
}

std::string ResampledText(const Table& table, const TimeAxis& axis, int hz) {
    std::vector<std::size_t> channels;
    for (std::size_t k = 0; k < table.columnCount(); ++k)
        if (table.fileColumn(k) != axis.fileColumn) channels.push_back(k);
    const std::size_t first = table.rowCount() - axis.seconds.size();

    // Each channel's value on each row of the time axis.
    std::vector<double> values(axis.seconds.size() * channels.size(), 0.0);
    std::vector<double> last(channels.size(), 0.0);
    std::string scratch;
    for (std::size_t i = 0; i < axis.seconds.size(); ++i) {
        const std::size_t row = first + i;
        table.forEachCell(row, table.columnCount(), scratch,
                          [&](std::size_t k, std::string_view cell) {
                              for (std::size_t c = 0; c < channels.size(); ++c)
                                  if (channels[c] == k && !cell.empty())
                                      CellToDouble(cell, last[c]);
                          });
        std::copy(last.begin(), last.end(),
                  values.begin() + static_cast<std::ptrdiff_t>(i * channels.size()));
    }

    std::string text;
    // What was budgeted, so that the text never doubles its buffer as it grows.
    text.reserve(static_cast<std::size_t>(ResampleNeeds(table, axis, hz)));
    const double t0 = axis.seconds.front();
    const std::size_t n = ResampledRows(axis, hz);
    std::size_t j = 0;
    char number[40];
    for (std::size_t s = 0; s < n; ++s) {
        const double t = t0 + static_cast<double>(s) / hz;
        while (j + 2 < axis.seconds.size() && axis.seconds[j + 1] <= t)
            ++j;
        const double ta = axis.seconds[j];
        const double tb = axis.seconds[j + 1];
        const double f = std::clamp((t - ta) / (tb - ta), 0.0, 1.0);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const double a = values[j * channels.size() + c];
            const double b = values[(j + 1) * channels.size() + c];
            std::snprintf(number, sizeof number, "%.17g", a + (b - a) * f);
            if (c > 0) text += '\t';
            text += number;
        }
        text += '\n';
    }
    return text;
}

LoadedTable ResampledTable(const Table& table, const TimeAxis& axis, int hz,
                           std::string_view name) {
    // Memory first: the refusal every allocation sized by a file gives.
    CheckFits(ResampleNeeds(table, axis, hz), AvailableMemory());
    if (ResampledRows(axis, hz) > kMostResampledRows)
        throw LoadError("resampling " + DurationText(axis.seconds.back() - axis.seconds.front()) +
                        " at " + std::to_string(hz) + " Hz gives more than " +
                        std::to_string(kMostResampledRows) + " rows");
    // Every column of the resampled text is a voltage the user asked for.
    ReadChoice voltages;
    voltages.columns.push_back({0, ColumnSpan::kOpenEnd});
    return LoadTableText(ResampledText(table, axis, hz), name, voltages);
}

AxisRate RateOfTimeAxis(const TimeAxis& axis, int minHz, int maxHz, std::string_view resample) {
    const std::string column = TimeAxisName(axis);
    if (!axis.even)
        return {0, column + " rises with " + TimeAxisText(axis) + "; " + std::string(resample) +
                       " plays it at the times it gives"};
    const double hz = axis.rateHz();
    if (hz < minHz - 0.5 || hz > maxHz + 0.5)
        return {0, column + " gives " + TimeAxisText(axis) + ", outside " + std::to_string(minHz) +
                       " to " + std::to_string(maxHz) + " Hz; " + std::string(resample) +
                       " plays it at a rate the board has"};
    return {static_cast<int>(std::lround(hz)), {}};
}

} // namespace waveform
