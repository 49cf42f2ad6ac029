#include "cli/GenerateCommand.h"

#include "board/PlayerEvents.h"
#include "cli/OutputFile.h"
#include "cli/TerminalOutput.h"
#include "waveform/GeneratedCodes.h"
#include "waveform/GeneratedTable.h"
#include "waveform/LoadError.h"

#include <chrono>
#include <unistd.h>

namespace cli {
namespace {

waveform::GenerateSettings SettingsOf(const Options& options) {
    waveform::GenerateSettings settings;
    settings.channels = options.generate;
    settings.rateHz = options.rate;
    settings.length = options.length;
    return settings;
}

// Runs make, saying why the table cannot be made: the exit status then.
template <class Make> std::optional<int> Generate(const Options& options, Make make) {
    try {
        make();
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
    return std::nullopt;
}

// The saved file holds the volts alone: a plain Load reads every line as a
// row, so it plays the same codes. The first line of the table's text names
// the columns and is no row.
std::string_view SavedText(const waveform::Table& table, std::string& scratch) {
    const waveform::FileText& file = table.fileText();
    const std::string_view text = file.view(0, file.size(), scratch);
    const std::size_t header = text.find('\n');
    return header == std::string_view::npos ? std::string_view() : text.substr(header + 1);
}

// The table itself, its text written to --save when asked.
std::optional<int> GenerateTableInto(const Options& options, pipeline::Session& session,
                                     const pipeline::LoadNeeds& needs,
                                     const waveform::StopToken& stop) {
    const waveform::GenerateSettings settings = SettingsOf(options);
    waveform::LoadedTable loaded;
    if (const auto ended =
            Generate(options, [&] { loaded = waveform::GenerateTable(settings, stop); }))
        return ended;
    if (!options.save.empty()) {
        std::string scratch;
        const std::string why = WriteOutputFile(options.save, SavedText(*loaded.table, scratch));
        if (!why.empty()) {
            WriteLine(STDERR_FILENO, options.save + ": cannot write the table: " + why);
            return 1;
        }
        if (!options.plot) {
            if (!options.quiet) WriteLine(STDOUT_FILENO, loaded.summary);
            return 0;
        } // else the picture's run prints the summary
    }
    const std::size_t bytes = loaded.table->fileText().size();
    session.adopt(std::move(loaded), bytes, needs);
    return std::nullopt;
}

} // namespace

std::optional<int> GenerateInto(const Options& options, pipeline::Session& session,
                                const pipeline::LoadNeeds& needs, const waveform::StopToken& stop) {
    // The text is made only for what reads it: the picture (its columns and
    // envelope come with the table) and --save.
    if (needs.table || options.plot || !options.save.empty() ||
        !session.settings().conversion.columnRanges.empty())
        return GenerateTableInto(options, session, needs, stop);
    const waveform::GenerateSettings settings = SettingsOf(options);
    const waveform::ConversionSettings conversion =
        session.settings().conversionFor(settings.channels.size());
    std::optional<waveform::GeneratedCodes> made;
    const auto start = std::chrono::steady_clock::now();
    if (const auto ended = Generate(options, [&] {
            made = waveform::GenerateCodes(settings, conversion, board::kPadScans, needs.warnings,
                                           stop);
        }))
        return ended;
    // A channel rising like a time axis: the table's own warnings say so.
    if (!made) return GenerateTableInto(options, session, needs, stop);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.adoptCodes(std::move(made->summary), std::move(made->buffer), std::move(made->warnings),
                       seconds, needs);
    return std::nullopt;
}

} // namespace cli
