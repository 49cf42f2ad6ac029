#include "cli/PlayCommand.h"

#include "board/PlayTexts.h"
#include "board/Player.h"
#include "cli/DryRun.h"
#include "cli/FdWriter.h"
#include "cli/ProcessStats.h"
#include "cli/StopSignal.h"
#include "cli/TerminalText.h"
#include "cli/TerminalView.h"
#include "waveform/ConversionMessage.h"
#include "waveform/ConversionSettings.h"
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"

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
    WriteAll(STDERR_FILENO, text);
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

} // namespace

std::uint32_t SendIdleLevel(const Options& options) {
    board::PlayRequest request;
    request.boardRange = options.range;
    request.channels = options.channels;
    request.endBlock.assign(board::kBlockScans * options.channels,
                            waveform::VoltsToCode(*options.idleVolts, options.range));
    TerminalView view(TerminalSettings{});
    board::Player player(view);
    player.setRate(options.rate);
    player.play(std::move(request));
    std::optional<board::PlayResult> result;
    while (!(result = view.waitFinished(kPollInterval))) {
    }
    return result->status != 0 ? result->status : result->endBlockStatus;
}

int RunPlay(const Options& options, const waveform::LoadedTable& loaded, char decimalSeparator,
            const Converted& converted) {
    if (!options.quiet) WriteAll(STDOUT_FILENO, TerminalSafe(loaded.summary) + "\n");
    // The raw data the Play sends, written here so the streaming thread never waits for it.
    if (options.codes && converted.codes && !WriteHexLines(*converted.codes, true)) {
        WriteAll(STDERR_FILENO, "pellorin-play: cannot write the codes to standard output\n");
        return 1;
    }

    const std::size_t rows = loaded.table->rowCount();
    TerminalSettings terminal;
    terminal.rows = rows;
    terminal.scanLimit = ScansToPlay(options, rows);
    terminal.progress = isatty(STDERR_FILENO) == 1;
    terminal.quiet = options.quiet;
    terminal.decimalSeparator = decimalSeparator;
    TerminalView view(terminal);

    board::PlayRequest request;
    request.boardRange = options.range;
    request.channels = options.channels;
    request.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    request.table = loaded.table;
    request.codes = converted.codes;
    // --once is the window's Play with the repeat box clear: one block of 20.
    request.scanLimit = options.mode == PlayMode::Once ? 0 : terminal.scanLimit;
    if (options.idleVolts)
        request.endBlock.assign(board::kBlockScans * options.channels,
                                waveform::VoltsToCode(*options.idleVolts, options.range));

    const double cpuStart = CpuSeconds();
    const double rate = options.rate;
    std::optional<board::PlayResult> result;
    {
        board::Player player(view);
        player.setRate(rate);
        player.setRepeat(options.mode != PlayMode::Once);
        player.play(std::move(request));
        while (!(result = view.waitFinished(kPollInterval))) {
            if (StopSignal() != 0) player.stop();
            view.drawProgress(rate);
        }
    }

    switch (result->outcome) {
    case board::PlayOutcome::NoTable:
        view.error(TerminalSafe(TableName(options)) + ": holds no rows to play");
        return 1;
    case board::PlayOutcome::RangeFailed: {
        const board::Warning w = board::RangeWarning(result->status);
        view.error(w.title + ": " + w.text);
        return 1;
    }
    case board::PlayOutcome::SetupFailed: {
        const board::Warning w = board::SetupWarning(result->call, result->status);
        view.error(w.title + ": " + w.text);
        return 1;
    }
    case board::PlayOutcome::ConversionFailed:
        view.error(TerminalSafe(ConversionText(result->conversionFailure, TableName(options))));
        return 1;
    case board::PlayOutcome::Played:
    case board::PlayOutcome::BlockFailed:
        break;
    }

    const bool failed = result->outcome == board::PlayOutcome::BlockFailed ||
                        result->acceptedScans != result->scans;
    if (failed && result->status != 0) view.error(board::BlockCaption(result->status));
    // The board still holds up to a buffer of accepted scans: wait until it has played them.
    const std::uint64_t held = std::min<std::uint64_t>(
        result->acceptedScans +
            (result->endBlockStatus == 0 && options.idleVolts ? board::kBlockScans : 0),
        board::kDefaultBufferScans);
    const double drainSeconds = static_cast<double>(held) / rate;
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
    suffix += DrainText(drainSeconds);
    if (failed && result->status != 0) {
        const board::Warning w = board::BlockWarning(result->status);
        view.error(w.title + ": " + w.text);
    }
    view.finish(rate, suffix);
    if (options.stats)
        PrintPlayStats(CpuSeconds() - cpuStart, view.state(rate).elapsedSeconds + drainSeconds);
    if (failed) return 1;
    return stop ? 128 + stop : 0;
}

} // namespace cli
