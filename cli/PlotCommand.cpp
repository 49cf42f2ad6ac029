#include "cli/PlotCommand.h"

#include "cli/OutputFile.h"
#include "cli/TerminalOutput.h"
#include "cli/Warnings.h"
#include "plot/PngModule.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Preview.h"

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

namespace cli {

namespace {

// The drawing module beside the program (the build tree) or in its private
// library folder (installed), named by its whole path: a sanitizer's dlopen
// does not search the program's run path. Its bare name when neither holds it.
std::string PngModulePath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return plot::kPngModuleFile;
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& place :
         {folder / plot::kPngModuleFile, folder / PELLORIN_MODULE_DIR / plot::kPngModuleFile})
        if (std::filesystem::is_regular_file(place, error)) return place.string();
    return plot::kPngModuleFile;
}

// The drawing module; it stays loaded until the program ends (Qt does not
// unload cleanly). Null with the reason when it cannot be loaded.
const plot::PngModule* LoadPngModule(std::string& reason) {
    void* module = dlopen(PngModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        reason = dlerror();
        return nullptr;
    }
    const auto entry = reinterpret_cast<plot::PngModuleEntry>(dlsym(module, plot::kPngModuleEntry));
    if (!entry) {
        reason = dlerror();
        return nullptr;
    }
    return entry();
}

} // namespace

int RunPlot(const Options& options, const waveform::LoadedTable& loaded) {
    const PlotRequest& request = *options.plot;
    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    settings.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    std::string reason;
    const plot::PngModule* module = LoadPngModule(reason);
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
            // The command line is fine; the table is too short for it.
            WriteLine(STDERR_FILENO, "pellorin-play: --from " + std::to_string(from) +
                                         ": the table plays " + std::to_string(rows) + " rows");
            return 1;
        }
        const std::size_t to = std::min(request.toRow.value_or(rows), rows);
        picture.firstRow = static_cast<double>(from - 1);
        picture.rowCount = static_cast<double>(to - from + 1);
    }
    const std::optional<std::string> png = module->draw(*plotter, preview, picture);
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
