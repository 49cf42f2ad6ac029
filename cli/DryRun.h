#pragma once
// --dry-run: convert the loaded table as a Play would and report, without
// touching the board.
#include "cli/Options.h"
#include "waveform/Table.h"

namespace cli {

// The per-column ranges of a freshly loaded table: every column follows the
// board range.
std::vector<int> FreshColumnRanges(const waveform::Table& table, int boardRange);

// Returns the exit status. loadSeconds is the time LoadTable took.
int RunDryRun(const Options& options, const waveform::LoadedTable& loaded, double loadSeconds);

} // namespace cli
