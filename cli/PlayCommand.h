#pragma once
// Playing a loaded table to the board through the same Play as the window.
#include "cli/Options.h"
#include "waveform/Table.h"

namespace cli {

// Returns the exit status: 0 when every block was accepted.
int RunPlay(const Options& options, const waveform::LoadedTable& loaded, char decimalSeparator);

} // namespace cli
