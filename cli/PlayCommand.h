#pragma once
// Playing a loaded table to the board through the same Play as the window.
#include "cli/Options.h"
#include "pipeline/Conversion.h"
#include "pipeline/Session.h"
#include <cstdint>

namespace cli {

// Returns the exit status: 0 when every block was accepted.
// converted: the session's codes, made once; --codes writes them from this
// thread before the Play starts.
int RunPlay(const Options& options, const pipeline::Session& session, char decimalSeparator,
            const pipeline::Conversion& converted);

// A stop signal before anything of the table was sent: says so, sends the
// --idle block (a Play's only), and returns 128 + the signal, or 1 when the
// board refused the idle block.
int EndStopped(const Options& options);

// The --idle block alone, on a board prepared as for a Play; the board's status.
std::uint32_t SendIdleLevel(const Options& options);

} // namespace cli
