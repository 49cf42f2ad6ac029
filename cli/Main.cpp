// pellorin-play: loads a table exactly as the window does and plays it to the
// board, or with --dry-run only converts it.
#include "cli/DryRun.h"
#include "cli/FdWriter.h"
#include "cli/Options.h"
#include "cli/PlayCommand.h"
#include "cli/StopSignal.h"
#include "waveform/LoadError.h"
#include "waveform/Table.h"

#include <chrono>
#include <clocale>
#include <exception>
#include <new>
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

int Run(int argc, char** argv) {
    const std::string program = "pellorin-play";
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const cli::ParseResult parsed = cli::ParseArguments(args);
    if (!parsed.options) {
        cli::WriteAll(STDERR_FILENO, program + ": " + parsed.error + "\nTry '" + program +
                                         " --help' for more information.\n");
        return 2;
    }
    const cli::Options& options = *parsed.options;
    if (options.help) {
        cli::WriteAll(STDOUT_FILENO, cli::UsageText(program));
        return 0;
    }
    if (options.version) {
        cli::WriteAll(STDOUT_FILENO, program + " " PELLORIN_VERSION "\n");
        return 0;
    }

    // Installed before the load, so a signal during a long load ends the stream early.
    if (!options.dryRun) cli::InstallStopHandlers();
    const auto start = std::chrono::steady_clock::now();
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::LoadTable(options.file);
    } catch (const waveform::LoadError& e) {
        cli::WriteAll(STDERR_FILENO, options.file + ": " + e.what() + "\n");
        return 1;
    }
    const double loadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (options.dryRun) return cli::RunDryRun(options, loaded, loadSeconds);
    return cli::RunPlay(options, loaded, LocaleDecimalSeparator());
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        cli::WriteAll(STDERR_FILENO, "pellorin-play: out of memory\n");
    } catch (const std::exception& e) {
        cli::WriteAll(STDERR_FILENO, std::string("pellorin-play: ") + e.what() + "\n");
    }
    return 1;
}
