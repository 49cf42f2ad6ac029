#include "cli/Warnings.h"

#include "board/PlayerEvents.h"
#include "cli/StopSignal.h"
#include "cli/TerminalOutput.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Preview.h"
#include "waveform/ReadingHint.h"
#include "waveform/StopToken.h"
#include "waveform/TableWarnings.h"

#include <chrono>
#include <optional>
#include <unistd.h>

namespace cli {

void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings) {
    const std::size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::vector<std::string> lines;
    lines.reserve(warnings.size());
    for (const std::string& w : warnings)
        lines.push_back(name + ": warning: " + w);
    WriteLines(STDERR_FILENO, lines);
}

void PrintReadingHint(const Options& options, const waveform::LoadedTable& loaded) {
    // Standard input cannot be read a second time to try the options, and a
    // generated table is read as made.
    if (options.file == "-" || !options.generate.empty() || !options.read.isDefault() ||
        options.resample || loaded.table->fileText().text().size() > waveform::kHintedBytes)
        return;
    std::optional<waveform::ReadingHint> hint;
    try {
        const waveform::StopToken stop(StopFlag());
        hint = waveform::FindReadingHint(*loaded.table, [&](const waveform::ReadChoice& c) {
            return waveform::LoadTable(options.file, {}, c, stop);
        });
    } catch (const waveform::Stopped&) {
        return; // the caller sees the signal and ends as stopped
    }
    if (!hint) return;
    const std::size_t slash = options.file.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? options.file : options.file.substr(slash + 1);
    WriteLine(STDERR_FILENO, name + ": hint: " + hint->why + "; try " + hint->options);
}

Converted ConvertAndWarn(const Options& options, waveform::LoadedTable& loaded) {
    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    settings.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    Converted converted;
    converted.textBytes = loaded.table->fileText().text().size();
    const bool handOver = options.dryRun && options.quiet;
    const auto start = std::chrono::steady_clock::now();
    const waveform::StopToken stop(StopFlag());
    try {
        converted.codes = std::make_shared<const waveform::ScanBuffer>(
            handOver
                ? waveform::BuildScanBufferReleasing(std::move(loaded.table), settings.channels,
                                                     settings.columnRanges, settings.boardRange,
                                                     board::kPadScans, stop)
                : waveform::BuildScanBuffer(*loaded.table, settings.channels, settings.columnRanges,
                                            settings.boardRange, board::kPadScans, stop));
    } catch (const waveform::ConversionError&) {
        converted.failure = std::current_exception();
    }
    converted.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (options.quiet) return converted;
    // The conversion's own error names a failed cell; saying it twice helps nobody.
    PrintWarnings(
        TableName(options),
        waveform::TableWarnings(*loaded.table, settings, converted.codes.get(), nullptr,
                                waveform::Advice::Options, stop));
    return converted;
}

} // namespace cli
