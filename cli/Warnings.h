#pragma once
// The warnings the window's plot shows before Play, on stderr.
#include "cli/Options.h"
#include "waveform/Table.h"

#include <string>
#include <vector>

namespace cli {

// "wave.tsv: warning: Ch 2: 307 samples below 0 V, clipped"
void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings);

// "wave.csv: hint: line 1 is a header; try --skip-lines 1" when a table read
// without any reading option plays better with some.
void PrintReadingHint(const Options& options, const waveform::LoadedTable& loaded);

// Converts as the Play would to find them; the buffer is gone on return.
void PrintTableWarnings(const Options& options, const waveform::LoadedTable& loaded);

} // namespace cli
