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

// A quiet dry run of a file read as it stands needs nothing of the table but
// its codes: they come straight from the file as it is read
// (StreamFileCodes), when the table is plain enough for that.
bool StreamsToCodes(const Options& options);

// The dry run of codes converted as the file was read, in `seconds`; the exit status.
int RunStreamedDryRun(const Options& options, waveform::ScanBuffer buffer, double seconds);

} // namespace cli
