#pragma once
// --rate file and --resample HZ: the table's time column sets the rate, or
// the values are played at the times it gives.
#include "cli/Options.h"
#include "waveform/Table.h"

#include <string>

namespace cli {

// Sets options.rate from the time column (--rate file) or replaces the table
// by its values resampled at options.rate (--resample). Returns the reason
// when the table has no fitting time column, else an empty text.
std::string ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded);

} // namespace cli
