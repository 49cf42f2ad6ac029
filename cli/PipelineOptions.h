#pragma once
// pellorin-play's options as the pipeline takes them: how the file is read,
// the settings, and what a run needs of its load.
#include "cli/Options.h"
#include "pipeline/Session.h"

namespace cli {

pipeline::Reading ReadingOf(const Options& options);
pipeline::Settings SettingsOf(const Options& options);

// A dry run and a Play need only the codes: the table may stream into them
// (or, read whole for a quiet dry run, go as it is converted). A quiet run
// needs no warning and no hint.
pipeline::LoadNeeds LoadNeedsOf(const Options& options);

} // namespace cli
