#include "cli/PlayCommand.h"

#include "board/BufferDrain.h"
#include "board/PlayTexts.h"
#include "board/Player.h"
#include "cli/DryRun.h"
#include "cli/PipelineOptions.h"
#include "cli/ProcessStats.h"
#include "cli/StopSignal.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalView.h"
#include "pipeline/Playback.h"
#include "waveform/ConversionMessage.h"
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StopToken.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace cli {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

void PrintPlayStats(double cpuSeconds, double wallSeconds) {
    char text[256];
    std::snprintf(text, sizeof text, "cpu: %.3f s in %.3f s (%.1f %%)\npeak memory: %s\n",
                  cpuSeconds, wallSeconds, wallSeconds > 0 ? 100 * cpuSeconds / wallSeconds : 0.0,
                  Megabytes(PeakMemoryBytes()).c_str());
    WriteText(STDERR_FILENO, text);
}

std::string DrainText(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "; then %.3f s until the board had played its buffer",
                  seconds);
    return text;
}

// What the conversion threw, as the command line says it.
std::string ConversionText(std::exception_ptr failure, const std::string& file) {
    try {
        std::rethrow_exception(failure);
    } catch (const waveform::ConversionError& e) {
        return waveform::ConversionCompilerLine(e, file);
    } catch (const std::exception& e) {
        return file + ": " + e.what();
    } catch (...) {
        return file + ": the table could not be converted";
    }
}

// The --idle block refused: the same lines as for a refused block of the
// table, which block it was said first.
void ReportIdleRefused(TerminalView& view, std::uint32_t status) {
    view.error("the --idle block was refused: " + board::BlockCaption(status));
    view.error(board::BlockWarning(status));
}

// "wave.tsv: stopped by SIGTERM before anything was played", and the idle
// block's refusal when there was one.
std::string StoppedBeforePlayText(const Options& options, int signal, std::uint32_t idleStatus) {
    std::string line = TableName(options) + ": stopped by " + StopSignalName(signal) +
                       " before anything was played";
    if (idleStatus != 0) line += "; the --idle block was refused, " + BoardStatusText(idleStatus);
    return line;
}

} // namespace

std::uint32_t SendIdleLevel(const Options& options) {
    TerminalView view(TerminalSettings{});
    pipeline::Playback playback(view);
    const pipeline::Settings settings = SettingsOf(options);
    playback.apply(settings);
    playback.idle(settings.conversion, *options.idleVolts);
    std::optional<board::PlayResult> result;
    while (!(result = view.waitFinished(kPollInterval))) {
    }
    return result->status != 0 ? result->status : result->endBlockStatus;
}

int EndStopped(const Options& options) {
    const int signal = StopSignal();
    const std::uint32_t idleStatus =
        !options.dryRun && !options.plot && options.idleVolts ? SendIdleLevel(options) : 0;
    if (!options.quiet)
        WriteLine(STDERR_FILENO, StoppedBeforePlayText(options, signal, idleStatus));
    if (idleStatus == 0) return 128 + signal;
    TerminalView view(TerminalSettings{});
    view.error(board::BlockWarning(idleStatus));
    return 1;
}

int RunPlay(const Options& options, const pipeline::Session& session, char decimalSeparator,
            const pipeline::Conversion& converted) {
    if (!options.quiet) WriteLine(STDOUT_FILENO, session.loaded().summary);
    // The raw data the Play sends, written here so the streaming thread never waits for it.
    if (options.codes && converted.codes && !WriteHexLines(*converted.codes, true)) {
        WriteLine(STDERR_FILENO, "pellorin-play: cannot write the codes to standard output");
        return 1;
    }
    // The last look before the board gets the table: a stop until here sends
    // nothing of it (the summary or the codes may have waited on a slow reader).
    if (StopSignal() != 0) return EndStopped(options);

    // The codes' rows; without codes the table's, which the player converts
    // again and fails on with the conversion's own error.
    const std::size_t rows = converted.codes   ? converted.codes->rows
                             : session.table() ? session.table()->rowCount()
                                               : 0;
    TerminalSettings terminal;
    terminal.rows = rows;
    terminal.scanLimit = ScansToPlay(options, rows);
    terminal.progress = isatty(STDERR_FILENO) == 1;
    terminal.quiet = options.quiet;
    terminal.decimalSeparator = decimalSeparator;
    TerminalView view(terminal);

    pipeline::PlayEnd end;
    end.stop = waveform::StopToken(StopFlag());
    // --once is the window's Play with the repeat box clear: one block of 20.
    end.scanLimit = options.mode == PlayMode::Once ? 0 : terminal.scanLimit;
    end.idleVolts = options.idleVolts;

    const double cpuStart = CpuSeconds();
    const double rate = options.rate;
    std::optional<board::PlayResult> result;
    {
        pipeline::Playback playback(view);
        playback.apply(SettingsOf(options));
        playback.play(converted, end, converted.codes ? nullptr : session.table());
        board::Player& player = playback.player();
        // The stop is passed on before each wait, the first one included: a
        // signal since the last look reaches the player before its first block.
        for (;;) {
            if (StopSignal() != 0) player.stop();
            if ((result = view.waitFinished(kPollInterval))) break;
            view.drawProgress(rate);
        }
    }

    switch (result->outcome) {
    case board::PlayOutcome::NoTable:
        view.error(TableName(options) + ": holds no rows to play");
        return 1;
    case board::PlayOutcome::RangeFailed:
        view.error(board::RangeWarning(result->status));
        return 1;
    case board::PlayOutcome::SetupFailed:
        view.error(board::SetupWarning(result->call, result->status));
        return 1;
    case board::PlayOutcome::ConversionFailed:
        view.error(ConversionText(result->conversionFailure, TableName(options)));
        return 1;
    case board::PlayOutcome::Played:
    case board::PlayOutcome::BlockFailed:
        break;
    }

    const bool failed = result->outcome == board::PlayOutcome::BlockFailed ||
                        result->acceptedScans != result->scans;
    const std::uint32_t idleStatus = result->endBlockStatus;
    if (failed && result->status != 0) view.error(board::BlockCaption(result->status));
    // The board still holds up to a buffer of accepted scans: wait until it has played them.
    const double drainSeconds = board::DrainSeconds(
        *result, result->endBlockStatus == 0 && options.idleVolts ? board::kBlockScans : 0, rate);
    // A second stop signal ends the wait.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point drained =
        Clock::now() +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(drainSeconds));
    for (Clock::time_point now = Clock::now(); !StopAtOnce() && now < drained; now = Clock::now())
        std::this_thread::sleep_for(
            std::min<Clock::duration>(drained - now, Clock::duration(kPollInterval)));

    const int stop = StopSignal();
    std::string suffix;
    if (failed)
        suffix = ", stopped by a board failure";
    else if (stop != 0)
        suffix = std::string(", stopped by ") + StopSignalName(stop);
    if (idleStatus != 0) suffix += "; the --idle block was refused, " + BoardStatusText(idleStatus);
    suffix += DrainText(drainSeconds);
    if (failed && result->status != 0) view.error(board::BlockWarning(result->status));
    if (idleStatus != 0) ReportIdleRefused(view, idleStatus);
    if (stop != 0 && !failed && result->blocks == 0) {
        // The player saw the stop before its first block.
        if (!options.quiet) view.error(StoppedBeforePlayText(options, stop, idleStatus));
    } else {
        view.finish(rate, suffix);
    }
    if (options.stats)
        PrintPlayStats(CpuSeconds() - cpuStart, view.state(rate).elapsedSeconds + drainSeconds);
    // A board that refused a block, the idle one included, did not do what was asked.
    if (failed || idleStatus != 0) return 1;
    return stop ? 128 + stop : 0;
}

} // namespace cli
