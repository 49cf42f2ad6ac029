#pragma once
// The warnings the window's plot shows before Play, and the reading hint, on stderr.
#include "cli/Options.h"
#include "waveform/ReadingHint.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// "wave.tsv: warning: Ch 2: 307 samples below 0 V, clipped"
void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings);

// "wave.csv: hint: line 1 is a header; try --skip-lines 1" when a table read
// without any reading option plays better with some.
void PrintReadingHint(const Options& options, const std::optional<waveform::ReadingHint>& hint);

} // namespace cli
