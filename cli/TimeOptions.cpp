#include "cli/TimeOptions.h"

#include "board/BoardLimits.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"

namespace cli {

std::string ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded) {
    if (!options.rateFromFile && !options.resample) return {};
    const std::string option =
        options.rateFromFile ? "--rate file" : "--resample " + std::to_string(options.rate);
    const auto axis = waveform::FindTimeAxis(*loaded.table);
    if (!axis) return option + ": no column rises like a time axis";
    if (options.resample) {
        loaded = waveform::ResampledTable(*loaded.table, *axis, options.rate, TableName(options));
        return {};
    }
    const waveform::AxisRate rate =
        waveform::RateOfTimeAxis(*axis, board::kMinRateHz, board::kMaxRateHz, "--resample HZ");
    if (!rate.refused.empty()) return option + ": " + rate.refused;
    options.rate = rate.hz;
    return {};
}

} // namespace cli
