#include "cli/PlotCommand.h"

#include "cli/FdWriter.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "cli/Warnings.h"
#include "plot/PngPlotter.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Preview.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

namespace cli {

int RunPlot(const Options& options, const waveform::LoadedTable& loaded) {
    const PlotRequest& request = *options.plot;
    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    settings.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    // The conversion runs while Qt starts up (its font database takes a while).
    auto converted = std::async(std::launch::async, [&loaded, &settings] {
        return waveform::MakePreview(loaded.table, settings);
    });
    const plot::PngPlotter plotter("pellorin-play");

    if (!options.quiet) {
        std::fflush(stdout);
        WriteAll(STDOUT_FILENO, TerminalSafe(loaded.summary) + "\n");
    }
    const waveform::Preview preview = converted.get();
    if (!options.quiet) PrintWarnings(TableName(options), preview.warnings);

    plot::PngRequest picture;
    picture.summary = loaded.summary;
    picture.channels = options.channels;
    picture.rangeName = waveform::kRangeNames[static_cast<std::size_t>(options.range)];
    picture.rateHz = options.rate;
    picture.width = request.width;
    picture.height = request.height;
    picture.lanes = request.lanes;
    picture.hidden = request.hidden;
    if (request.fromRow || request.toRow) {
        const std::size_t rows = preview.buffer ? preview.envelope.scans() : 0;
        const std::size_t from = request.fromRow.value_or(1);
        if (from > rows) {
            WriteAll(STDERR_FILENO, "pellorin-play: --from " + std::to_string(from) +
                                        ": the table plays " + std::to_string(rows) + " rows\n");
            return 2;
        }
        const std::size_t to = std::min(request.toRow.value_or(rows), rows);
        picture.firstRow = static_cast<double>(from - 1);
        picture.rowCount = static_cast<double>(to - from + 1);
    }
    const std::optional<std::string> png = plotter.draw(preview, picture);
    if (!png) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(request.file) + ": cannot write the picture: PNG encoding failed\n");
        return 1;
    }
    const std::string reason = WriteOutputFile(request.file, *png);
    if (!reason.empty()) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(request.file) + ": cannot write the picture: " + reason + "\n");
        return 1;
    }
    return 0;
}

} // namespace cli
