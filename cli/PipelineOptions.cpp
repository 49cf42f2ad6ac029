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
    // A dry run, a Play and a picture take the codes (a picture also the
    // envelope and the columns); nothing reads the table itself.
    needs.table = false;
    needs.envelope = options.plot.has_value();
    // A picture shows the warnings even when the terminal does not.
    needs.warnings = !options.quiet || options.plot.has_value();
    needs.hint = !options.quiet;
    needs.releaseText = options.dryRun && options.quiet;
    needs.advice = waveform::Advice::Options;
    needs.timeName =
        options.rateFromFile ? "--rate file" : "--resample " + std::to_string(options.rate);
    return needs;
}

} // namespace cli
