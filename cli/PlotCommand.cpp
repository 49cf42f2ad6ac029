#include "cli/PlotCommand.h"

#include "cli/OutputFile.h"
#include "cli/PlotPicture.h"
#include "cli/TerminalOutput.h"
#include "cli/Warnings.h"
#include "plot/PngModule.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Preview.h"

#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>

namespace cli {

namespace {

// The drawing module beside the program (the build tree) or in its private
// library folder (installed).
const plot::PngModule* ProgramsPngModule(std::string& reason) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return LoadPngModule({}, reason);
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path folders[] = {folder, folder / PELLORIN_MODULE_DIR};
    return LoadPngModule(folders, reason);
}

} // namespace

int RunPlot(const Options& options, const waveform::LoadedTable& loaded) {
    const PlotRequest& request = *options.plot;
    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    settings.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    std::string reason;
    const plot::PngModule* module = ProgramsPngModule(reason);
    if (!module) {
        WriteLine(STDERR_FILENO, request.file + ": cannot draw the picture: " + reason);
        return 1;
    }
    // The conversion runs while Qt starts up (its font database takes a while).
    auto converted = std::async(std::launch::async, [&loaded, &settings] {
        return waveform::MakePreview(loaded.table, settings);
    });
    const plot::PngModule::Plotter plotter = module->open("pellorin-play");

    if (!options.quiet) {
        std::fflush(stdout);
        WriteLine(STDOUT_FILENO, loaded.summary);
    }
    const waveform::Preview preview = converted.get();
    if (!options.quiet) PrintWarnings(TableName(options), preview.warnings);

    const auto picture = PictureRequest(options, loaded.summary, preview);
    if (const auto* refused = std::get_if<std::string>(&picture)) {
        // The command line is fine; the table is too short for it.
        WriteLine(STDERR_FILENO, "pellorin-play: " + *refused);
        return 1;
    }
    const std::optional<std::string> png =
        module->draw(*plotter, preview, std::get<plot::PngRequest>(picture));
    if (!png) {
        WriteLine(STDERR_FILENO, request.file + ": cannot write the picture: PNG encoding failed");
        return 1;
    }
    reason = WriteOutputFile(request.file, *png);
    if (!reason.empty()) {
        WriteLine(STDERR_FILENO, request.file + ": cannot write the picture: " + reason);
        return 1;
    }
    return 0;
}

} // namespace cli
