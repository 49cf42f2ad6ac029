#pragma once
// The warnings the window's plot shows before Play, on stderr.
#include "cli/Options.h"
#include "waveform/Table.h"

#include <string>
#include <vector>

namespace cli {

// "wave.tsv: warning: line 1 holds no number: it plays as repeated codes"
void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings);

// Converts as the Play would to find them; the buffer is gone on return.
void PrintTableWarnings(const Options& options, const waveform::LoadedTable& loaded);

} // namespace cli
