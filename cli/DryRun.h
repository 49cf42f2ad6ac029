#pragma once
// --dry-run: convert the loaded table as a Play would and report, without
// touching the board.
#include "cli/Options.h"
#include "cli/Warnings.h"
#include "waveform/Table.h"

namespace cli {

// Writes every row's hex line to standard output when print is set, else
// only formats them (to time it). False when standard output failed.
bool WriteHexLines(const waveform::ScanBuffer& buffer, bool print);

// Returns the exit status. loadSeconds is the time LoadTable took; loaded's
// table may be gone (a quiet dry run hands it to its conversion).
int RunDryRun(const Options& options, const waveform::LoadedTable& loaded, double loadSeconds,
              const Converted& converted);

} // namespace cli
