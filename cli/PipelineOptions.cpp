#include "cli/PipelineOptions.h"

#include <string>

namespace cli {

pipeline::Reading ReadingOf(const Options& options) {
    pipeline::Reading reading;
    reading.choice = options.read;
    if (options.rateFromFile) reading.time = pipeline::TimeUse::RateFromFile;
    if (options.resample) reading.time = pipeline::TimeUse::Resample;
    return reading;
}

pipeline::Settings SettingsOf(const Options& options) {
    pipeline::Settings settings;
    settings.conversion.channels = options.channels;
    settings.conversion.boardRange = options.range;
    settings.rateHz = options.rate;
    settings.repeat = options.mode != PlayMode::Once;
    return settings;
}

pipeline::LoadNeeds LoadNeedsOf(const Options& options) {
    pipeline::LoadNeeds needs;
    // Only the plot draws from the table; a dry run and a Play take its codes.
    needs.table = options.plot.has_value();
    needs.warnings = !options.quiet;
    needs.hint = !options.quiet;
    needs.releaseText = options.dryRun && options.quiet;
    needs.advice = waveform::Advice::Options;
    needs.timeName =
        options.rateFromFile ? "--rate file" : "--resample " + std::to_string(options.rate);
    return needs;
}

} // namespace cli
