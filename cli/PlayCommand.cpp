#include "cli/PlayCommand.h"

#include "board/Playback.h"
#include "cli/DryRun.h"
#include "cli/FdWriter.h"
#include "cli/ProcessStats.h"
#include "cli/StopSignal.h"
#include "cli/TerminalView.h"
#include "waveform/LoadError.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli {
namespace {

void PrintPlayStats(double cpuSeconds, double wallSeconds) {
    char text[256];
    std::snprintf(text, sizeof text, "cpu: %.3f s in %.3f s (%.1f %%)\npeak memory: %s\n",
                  cpuSeconds, wallSeconds, wallSeconds > 0 ? 100 * cpuSeconds / wallSeconds : 0.0,
                  Megabytes(PeakMemoryBytes()).c_str());
    WriteAll(STDERR_FILENO, text);
}

} // namespace

int RunPlay(const Options& options, const waveform::LoadedTable& loaded, char decimalSeparator) {
    if (!options.quiet) WriteAll(STDOUT_FILENO, loaded.summary + "\n");

    TerminalSettings terminal;
    terminal.rows = loaded.table->rowCount();
    terminal.blockLimit = BlocksToPlay(options, terminal.rows);
    terminal.rateHz = options.rate;
    terminal.progress = isatty(STDERR_FILENO) == 1;
    terminal.quiet = options.quiet;
    terminal.codes = options.codes;
    terminal.decimalSeparator = decimalSeparator;
    TerminalView view(terminal);

    board::PlaySettings settings;
    settings.trackBarPosition = options.rate;
    settings.boardRange = options.range;
    settings.channels = options.channels;
    settings.columnRanges = FreshColumnRanges(*loaded.table, options.range);
    settings.table = loaded.table;

    const double cpuStart = CpuSeconds();
    board::PlayResult result;
    try {
        result = board::Play(view, settings);
    } catch (const waveform::ConversionError& e) {
        WriteAll(STDERR_FILENO, std::string(e.what()) + "\n");
        return 1;
    }
    if (result.outcome == board::PlayOutcome::RangeFailed) return 1;
    if (result.outcome == board::PlayOutcome::NoTable) {
        WriteAll(STDERR_FILENO, options.file + ": holds no rows to play\n");
        return 1;
    }

    const int stop = StopSignal();
    const bool failed = result.outcome != board::PlayOutcome::Played || view.failedBlocks() != 0;
    std::string suffix;
    if (failed)
        suffix = ", stopped by a board failure";
    else if (stop == SIGINT)
        suffix = ", stopped by SIGINT";
    else if (stop == SIGTERM)
        suffix = ", stopped by SIGTERM";
    view.finish(suffix);
    if (options.stats) PrintPlayStats(CpuSeconds() - cpuStart, view.state().elapsedSeconds);
    if (failed) return 1;
    return stop ? 128 + stop : 0;
}

} // namespace cli
