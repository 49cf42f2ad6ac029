// pellorin-play: loads a table exactly as the window does and plays it to the
// board, or with --dry-run only converts it.
#include "board/PlayerEvents.h"
#include "cli/DryRun.h"
#include "cli/GenerateCommand.h"
#include "cli/Options.h"
#include "cli/Warnings.h"
#ifdef PELLORIN_PLOT
#include "cli/PlotCommand.h"
#endif
#include "cli/PipelineOptions.h"
#include "cli/PlayCommand.h"
#include "cli/StopSignal.h"
#include "cli/TerminalOutput.h"
#include "pipeline/Session.h"
#include "waveform/LoadError.h"
#include "waveform/SameFile.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"

#include <clocale>
#include <exception>
#include <future>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The user's decimal separator for the status texts; numbers are otherwise
// read and written in the C locale.
char LocaleDecimalSeparator() {
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "")) {
        const char* point = std::localeconv()->decimal_point;
        if (point && point[0] && !point[1]) separator = point[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return separator;
}

// A table that cannot be loaded, or not held once converted or resampled.
int EndRefused(const cli::Options& options, const waveform::LoadError& e) {
    cli::WriteLine(STDERR_FILENO, cli::TableName(options) + ": " + e.what());
    return 1;
}

int Run(int argc, char** argv) {
    const std::string program = "pellorin-play";
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const cli::ParseResult parsed = cli::ParseArguments(args);
    if (!parsed.options) {
        const std::string lines[] = {program + ": " + parsed.error,
                                     "Try '" + program + " --help' for more information."};
        cli::WriteLines(STDERR_FILENO, lines);
        return 2;
    }
    cli::Options options = *parsed.options;
    if (options.help) {
        cli::WriteText(STDOUT_FILENO, cli::UsageText(program));
        return 0;
    }
    if (options.version) {
        cli::WriteLine(STDOUT_FILENO, program + " " PELLORIN_VERSION);
        return 0;
    }

    // The picture never replaces the table it shows (also through a link, or
    // as standard input redirected from it).
    if (options.plot &&
        waveform::SameFile(options.plot->file, options.file == "-" ? "/dev/stdin" : options.file)) {
        cli::WriteLine(STDERR_FILENO, program + ": --plot " + options.plot->file +
                                          ": refusing to write the picture onto the table " +
                                          cli::TableName(options) + " (the same file)");
        return 2;
    }

    // Installed before the load: a signal during a long load or conversion ends it.
    cli::InstallStopHandlers();
    const waveform::StopToken stop(cli::StopFlag());
    pipeline::Session session;
    session.setReading(cli::ReadingOf(options));
    session.setSettings(cli::SettingsOf(options));
    const pipeline::LoadNeeds needs = cli::LoadNeedsOf(options);
    const auto load = [&]() -> std::optional<int> {
        // "-" is standard input, so that a script can pipe a table in.
        if (!options.generate.empty()) {
            if (const auto ended = cli::GenerateInto(options, session, needs, stop)) return *ended;
        } else if (options.file == "-") {
            std::string text = waveform::StreamToString(STDIN_FILENO, stop);
            // A pipe cut short (a writer killed mid-line) shows as a last line without
            // its newline; its last cell may be a number cut in half.
            if (!options.quiet && !text.empty() && text.back() != '\n' && text.back() != '\r')
                cli::WriteLine(STDERR_FILENO,
                               cli::TableName(options) +
                                   ": warning: the last line ends without a newline: the input "
                                   "may have been cut off");
            session.loadText(std::move(text), cli::TableName(options), needs, stop);
        } else {
            session.loadFile(options.file, needs, stop);
        }
        return std::nullopt;
    };
#ifdef PELLORIN_PLOT
    cli::PlotDrawer drawer;
#endif
    try {
        std::optional<int> ended;
#ifdef PELLORIN_PLOT
        if (options.plot) {
            // The table loads while Qt starts up for the picture.
            auto loading = std::async(std::launch::async, load);
            drawer = cli::OpenPlotDrawer();
            ended = loading.get();
        } else {
            ended = load();
        }
#else
        ended = load();
#endif
        if (ended) return *ended;
    } catch (const waveform::Stopped&) {
        return cli::EndStopped(options);
    } catch (const waveform::LoadError& e) {
        return EndRefused(options, e);
    }
    // Each stage below may take a while on a large table: a stop between two of
    // them ends the run before anything of the table is sent.
    if (cli::StopSignal() != 0) return cli::EndStopped(options);
    const pipeline::Loaded& loaded = session.loaded();
    if (!loaded.time.refused.empty()) {
        // The command line is fine; the file cannot do what it asks.
        cli::WriteLine(STDERR_FILENO, cli::TableName(options) + ": " + loaded.time.refused);
        return 1;
    }
    options.rate = session.settings().rateHz; // --rate file
    if (!options.quiet && !loaded.time.warning.empty())
        cli::PrintWarnings(cli::TableName(options), {loaded.time.warning});
    if (!options.quiet) cli::PrintReadingHint(options, loaded.hint);

#ifndef PELLORIN_PLOT
    if (options.plot) {
        cli::WriteLine(STDERR_FILENO, program + ": --plot needs the Qt build of pellorin-play");
        return 2;
    }
#endif
    // Without a numeric column every scan would be the zero-volt code (a
    // picture shows that).
    if (!options.plot && session.table() && session.table()->columnCount() == 0) {
        cli::WriteLine(STDERR_FILENO, cli::TableName(options) + ": no column holds a number");
        return 1;
    }
    // One conversion gives the warnings, the dry run's codes and the Play's.
    std::shared_ptr<const pipeline::Conversion> converted;
    try {
        converted = session.conversion(stop);
    } catch (const waveform::Stopped&) {
        return cli::EndStopped(options);
    } catch (const waveform::LoadError& e) {
        return EndRefused(options, e);
    }
#ifdef PELLORIN_PLOT
    if (options.plot) return cli::RunPlot(options, drawer, session, *converted);
#endif
    if (!options.quiet) cli::PrintWarnings(cli::TableName(options), converted->warnings);
    if (cli::StopSignal() != 0) return cli::EndStopped(options);
    if (options.dryRun) return cli::RunDryRun(options, loaded, *converted);
    return cli::RunPlay(options, session, LocaleDecimalSeparator(), *converted);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        cli::WriteLine(STDERR_FILENO, "pellorin-play: out of memory");
    } catch (const std::exception& e) {
        cli::WriteLine(STDERR_FILENO, std::string("pellorin-play: ") + e.what());
    }
    return 1;
}
