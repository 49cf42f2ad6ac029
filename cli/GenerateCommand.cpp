#include "cli/GenerateCommand.h"

#include "cli/OutputFile.h"
#include "cli/TerminalOutput.h"
#include "waveform/GeneratedTable.h"
#include "waveform/LoadError.h"

#include <unistd.h>

namespace cli {

std::optional<int> GenerateInto(const Options& options, waveform::LoadedTable& loaded,
                                const waveform::StopToken& stop) {
    waveform::GenerateSettings settings;
    settings.channels = options.generate;
    settings.rateHz = options.rate;
    settings.length = options.length;
    try {
        loaded = waveform::GenerateTable(settings, stop);
    } catch (const waveform::LengthError& e) {
        std::string message = std::string("pellorin-play: --generate: ") + e.what();
        if (options.length.kind == waveform::GeneratedLength::Kind::WholePeriods &&
            e.nearestRows() > 0)
            message += "; --seconds " + waveform::SecondsOfRows(e.nearestRows(), options.rate) +
                       " gives that length";
        WriteLine(STDERR_FILENO, message);
        return 2;
    } catch (const waveform::SampleError& e) {
        WriteLine(STDERR_FILENO, std::string("pellorin-play: --generate: ") + e.what());
        return 2;
    } catch (const waveform::LoadError& e) {
        WriteLine(STDERR_FILENO, TableName(options) + ": " + e.what());
        return 1;
    }
    if (options.save.empty()) return std::nullopt;
    const std::string why = WriteOutputFile(options.save, loaded.table->fileText().text());
    if (!why.empty()) {
        WriteLine(STDERR_FILENO, options.save + ": cannot write the table: " + why);
        return 1;
    }
    if (options.plot) return std::nullopt; // the picture's run prints the summary
    if (!options.quiet) WriteLine(STDOUT_FILENO, loaded.summary);
    return 0;
}

} // namespace cli
