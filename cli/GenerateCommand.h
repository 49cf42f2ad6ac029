#pragma once
// --generate WAVES: the table made of the channels instead of read from a
// file, and --save OUT.tsv.
#include "cli/Options.h"
#include "pipeline/Session.h"
#include "waveform/StopToken.h"

#include <optional>

namespace cli {

// Makes the table into the session: its codes alone for a dry run or a Play
// (no text is printed), the table itself for the plot or --save. Returns the
// exit status when the run ends here: 2 for a length that cannot be met or a
// formula without a number at a sample, 1 for a table too large for memory
// or a file that cannot be written, 0 once --save wrote the table (unless
// --plot still draws it). Throws Stopped once stop asks for it.
std::optional<int> GenerateInto(const Options& options, pipeline::Session& session,
                                const pipeline::LoadNeeds& needs, const waveform::StopToken& stop);

} // namespace cli
