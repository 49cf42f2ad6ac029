#include "pipeline/TimeUse.h"

#include "board/BoardLimits.h"
#include "board/PlayerEvents.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"

namespace pipeline {

TimeOutcome ApplyTimeUse(TimeUse use, int& rateHz, waveform::LoadedTable& loaded,
                         std::string_view option, std::string_view name) {
    if (use == TimeUse::AsRead) return {};
    const std::string named(option);
    const auto axis = waveform::RecordedTimeAxis(*loaded.table);
    if (!axis) return {named + ": no column rises like a time axis", {}};
    if (use == TimeUse::Resample) {
        TimeOutcome outcome;
        outcome.warning = waveform::ResampleWarning(*axis, rateHz, board::kBlockScans);
        if (!outcome.warning.empty()) outcome.warning = named + ": " + outcome.warning;
        try {
            loaded = waveform::ResampledTable(*loaded.table, *axis, rateHz, std::string(name));
        } catch (const waveform::LoadError& e) {
            return {named + ": " + e.what(), {}};
        }
        return outcome;
    }
    const waveform::AxisRate rate =
        waveform::RateOfTimeAxis(*axis, board::kMinRateHz, board::kMaxRateHz, "--resample HZ");
    if (!rate.refused.empty()) return {named + ": " + rate.refused, {}};
    rateHz = rate.hz;
    return {};
}

} // namespace pipeline
