#pragma once
// --rate file and --resample HZ: the table's time column (or the time base
// its header states) sets the rate, or the values are played at the times it gives.
#include "cli/Options.h"
#include "waveform/Table.h"

#include <string>

namespace cli {

struct TimeOutcome {
    std::string refused; // the table has no fitting time axis: why
    std::string warning; // resampled into a poor copy of the recording: the figures
};

// Sets options.rate from the time axis (--rate file) or replaces the table
// by its values resampled at options.rate (--resample).
TimeOutcome ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded);

} // namespace cli
