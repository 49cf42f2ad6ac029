#include "cli/TimeOptions.h"

#include "board/BoardLimits.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"

#include <cmath>

namespace cli {

std::string ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded) {
    if (!options.rateFromFile && !options.resample) return {};
    const std::string option =
        options.rateFromFile ? "--rate file" : "--resample " + std::to_string(options.rate);
    const auto axis = waveform::FindTimeAxis(*loaded.table);
    if (!axis) return option + ": no column rises like a time axis";
    const std::string column = "column " + std::to_string(axis->fileColumn + 1);
    if (options.resample) {
        // Every column of the resampled text is a voltage the user asked for.
        waveform::ReadChoice voltages;
        voltages.columns.push_back({0, waveform::ColumnSpan::kOpenEnd});
        loaded =
            waveform::LoadTableText(waveform::ResampledText(*loaded.table, *axis, options.rate),
                                    TableName(options), voltages);
        return {};
    }
    if (!axis->even)
        return option + ": " + column + " rises with " + waveform::TimeAxisText(*axis) +
               "; --resample HZ plays it at the times it gives";
    const double hz = axis->rateHz();
    if (hz < board::kMinRateHz - 0.5 || hz > board::kMaxRateHz + 0.5)
        return option + ": " + column + " gives " + waveform::TimeAxisText(*axis) + ", outside " +
               std::to_string(board::kMinRateHz) + " to " + std::to_string(board::kMaxRateHz) +
               " Hz; --resample HZ plays it at a rate "
               "the board has";
    options.rate = static_cast<int>(std::lround(hz));
    return {};
}

} // namespace cli
