/*
 * Passes the reading's time choice, the rate, the table and its names to pipeline::ApplyTimeUse
 * and hands back its refusal and warning texts.
 */
#include "cli/TimeOptions.h"

#include "cli/PipelineOptions.h"
#include "pipeline/TimeUse.h"

namespace cli {

TimeOutcome ApplyTimeOptions(Options& options, waveform::LoadedTable& loaded) {
    const pipeline::TimeOutcome outcome =
        pipeline::ApplyTimeUse(ReadingOf(options).time, options.rate, loaded,
                               LoadNeedsOf(options).timeName, TableName(options));
    return {outcome.refused, outcome.warning};
}

} // namespace cli
