#include "cli/TimeOptions.h"

#include "board/BoardLimits.h"
#include "board/PlayerEvents.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"

namespace cli {

TimeOutcome ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded) {
    if (!options.rateFromFile && !options.resample) return {};
    const std::string option =
        options.rateFromFile ? "--rate file" : "--resample " + std::to_string(options.rate);
    const auto axis = waveform::RecordedTimeAxis(*loaded.table);
    if (!axis) return {option + ": no column rises like a time axis", {}};
    if (options.resample) {
        TimeOutcome outcome;
        outcome.warning = waveform::ResampleWarning(*axis, options.rate, board::kBlockScans);
        if (!outcome.warning.empty()) outcome.warning = option + ": " + outcome.warning;
        try {
            loaded =
                waveform::ResampledTable(*loaded.table, *axis, options.rate, TableName(options));
        } catch (const waveform::LoadError& e) {
            return {option + ": " + e.what(), {}};
        }
        return outcome;
    }
    const waveform::AxisRate rate =
        waveform::RateOfTimeAxis(*axis, board::kMinRateHz, board::kMaxRateHz, "--resample HZ");
    if (!rate.refused.empty()) return {option + ": " + rate.refused, {}};
    options.rate = rate.hz;
    return {};
}

} // namespace cli
