#pragma once
// pellorin-play's options as the pipeline takes them: how the file is read,
// the settings, and what a run needs of its load.
#include "cli/Options.h"
#include "pipeline/Session.h"

namespace cli {

pipeline::Reading ReadingOf(const Options& options);
pipeline::Settings SettingsOf(const Options& options);

// A dry run needs only the codes: its table may stream into them (or, read
// whole, go as it is converted). A quiet one needs no warning and no hint.
pipeline::LoadNeeds LoadNeedsOf(const Options& options);

} // namespace cli
