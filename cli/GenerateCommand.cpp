#include "cli/GenerateCommand.h"

#include "cli/FdWriter.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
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
        WriteAll(STDERR_FILENO, std::string("pellorin-play: --generate: ") + e.what() + "\n");
        return 2;
    } catch (const waveform::SampleError& e) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(std::string("pellorin-play: --generate: ") + e.what()) + "\n");
        return 2;
    } catch (const waveform::LoadError& e) {
        WriteAll(STDERR_FILENO, TableName(options) + ": " + e.what() + "\n");
        return 1;
    }
    if (options.save.empty()) return std::nullopt;
    const std::string why = WriteOutputFile(options.save, loaded.table->fileText().text());
    if (!why.empty()) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(options.save + ": cannot write the table: " + why) + "\n");
        return 1;
    }
    if (options.plot) return std::nullopt; // the picture's run prints the summary
    if (!options.quiet) WriteAll(STDOUT_FILENO, loaded.summary + "\n");
    return 0;
}

} // namespace cli
