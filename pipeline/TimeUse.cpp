/*
 * Applies a TimeUse choice to a loaded table and its rate. AsRead changes nothing. Resample
 * replaces the table with its values resampled at rateHz along the time axis. Any other use sets
 * rateHz from the axis's steps, within the board's rate limits. The short overload finds the
 * recorded axis itself and names "--resample HZ" in refusals. The long one does the work and
 * prefixes every refusal and warning with the option through Named.
 */
#include "pipeline/TimeUse.h"

#include "board/BoardLimits.h"
#include "board/PlayerEvents.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"

namespace pipeline {

namespace {

// With option "--rate file" and text "x" this gives "--rate file: x"; an empty option leaves the
// text alone.
std::string Named(std::string_view option, std::string_view text) {
    std::string out(option);
    if (!out.empty()) out += ": ";
    return out += text;
}

} // namespace

TimeOutcome ApplyTimeUse(TimeUse use, int& rateHz, waveform::LoadedTable& loaded,
                         std::string_view option, std::string_view name) {
    // Returning here skips the search for a time axis that AsRead would not use.
    if (use == TimeUse::AsRead) return {};
    return ApplyTimeUse(use, rateHz, loaded, waveform::RecordedTimeAxis(*loaded.table), option,
                        name, "--resample HZ");
}

TimeOutcome ApplyTimeUse(TimeUse use, int& rateHz, waveform::LoadedTable& loaded,
                         const std::optional<waveform::TimeAxis>& axis, std::string_view option,
                         std::string_view name, std::string_view resampleName) {
    if (use == TimeUse::AsRead) return {};
    if (!axis) return {Named(option, "no column rises like a time axis"), {}};
    if (use == TimeUse::Resample) {
        TimeOutcome outcome;
        // A warning does not stop the resampling; only a LoadError refuses. The right side throws
        // before the assignment, so loaded stays as it was.
        outcome.warning = waveform::ResampleWarning(*axis, rateHz, board::kBlockScans);
        if (!outcome.warning.empty()) outcome.warning = Named(option, outcome.warning);
        try {
            loaded = waveform::ResampledTable(*loaded.table, *axis, rateHz, std::string(name));
        } catch (const waveform::LoadError& e) {
            return {Named(option, e.what()), {}};
        }
        return outcome;
    }
    // Reached by every use other than AsRead and Resample. rateHz changes only when the rate is
    // not refused.
    const waveform::AxisRate rate =
        waveform::RateOfTimeAxis(*axis, board::kMinRateHz, board::kMaxRateHz, resampleName);
    if (!rate.refused.empty()) return {Named(option, rate.refused), {}};
    rateHz = rate.hz;
    return {};
}

} // namespace pipeline
