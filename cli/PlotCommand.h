#pragma once
// --plot: the window's plot of what would play, written as a PNG without a
// display (Qt's offscreen platform). Plays nothing.
#include "cli/Options.h"
#include "waveform/Table.h"

namespace cli {

// Returns the exit status: 0 when the picture was written, 1 otherwise.
int RunPlot(const Options& options, const waveform::LoadedTable& loaded);

} // namespace cli
