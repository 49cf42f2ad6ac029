#pragma once
// --dry-run: convert the loaded table as a Play would and report, without
// touching the board.
#include "cli/Options.h"
#include "pipeline/Session.h"
#include "waveform/ScanBuffer.h"

namespace cli {

// Writes every row's hex line to standard output when print is set, else
// only formats them (to time it). False when standard output failed.
bool WriteHexLines(const waveform::ScanBuffer& buffer, bool print);

// Returns the exit status; loaded.seconds is the load's time.
int RunDryRun(const Options& options, const pipeline::Loaded& loaded,
              const pipeline::Conversion& converted);

} // namespace cli
