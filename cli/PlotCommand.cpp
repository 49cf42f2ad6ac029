/*
 * Writes the --plot picture: OpenPlotDrawer finds and opens the drawing module before the table
 * loads, and RunPlot later uses that drawer to turn the session's conversion into a PNG file.
 * RunPlot prints the summary and warnings, builds a preview, checks the requested rows against the
 * table, draws and writes. Each failure prints one line to standard error and returns 1.
 */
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
    // The running program's own path; when it cannot be read, LoadPngModule is given no folders
    // and fills in the reason.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return LoadPngModule({}, reason);
    const std::filesystem::path folder = self.parent_path();
    // The program's folder and the module folder beneath it, for a build tree and an installed
    // layout.
    const std::filesystem::path folders[] = {folder, folder / PELLORIN_MODULE_DIR};
    return LoadPngModule(folders, reason);
}

} // namespace

PlotDrawer OpenPlotDrawer() {
    PlotDrawer drawer;
    drawer.module = ProgramsPngModule(drawer.reason);
    // The plotter is set only when the module loaded, so RunPlot checks the module before
    // dereferencing it.
    if (drawer.module) drawer.plotter.emplace(drawer.module->open("pellorin-play"));
    return drawer;
}

int RunPlot(const Options& options, const PlotDrawer& drawer, const pipeline::Session& session,
            const pipeline::Conversion& converted) {
    const PlotRequest& request = *options.plot;
    if (!drawer.module) {
        WriteLine(STDERR_FILENO, request.file + ": cannot draw the picture: " + drawer.reason);
        return 1;
    }
    const std::string& summary = session.loaded().summary;
    if (!options.quiet) {
        // Flushes stdio's buffer first so earlier printf output precedes the summary written
        // straight to the descriptor.
        std::fflush(stdout);
        WriteLine(STDOUT_FILENO, summary);
    }
    const std::shared_ptr<const waveform::Table> table = session.plotTable();
    // The codes and envelope are reused only when the conversion holds both; otherwise MakePreview
    // converts the table again.
    waveform::ConversionSettings settings = session.settings().conversionFor(table->columnCount());
    // A cell that stops the conversion is named among the picture's warnings.
    const waveform::Preview preview =
        converted.codes && converted.envelope
            ? waveform::Preview{table, std::move(settings), converted.codes, converted.envelope,
                                converted.warnings}
            : waveform::MakePreview(table, std::move(settings));
    if (!options.quiet) PrintWarnings(TableName(options), preview.warnings);

    // Either the refusal text or the PngRequest to draw.
    const auto picture = PictureRequest(options, summary, preview);
    if (const auto* refused = std::get_if<std::string>(&picture)) {
        // The command line is fine; the table is too short for it.
        WriteLine(STDERR_FILENO, "pellorin-play: " + *refused);
        return 1;
    }
    const std::optional<std::string> png =
        drawer.module->draw(**drawer.plotter, preview, std::get<plot::PngRequest>(picture));
    if (!png) {
        WriteLine(STDERR_FILENO, request.file + ": cannot write the picture: PNG encoding failed");
        return 1;
    }
    const std::string reason = WriteOutputFile(request.file, *png);
    if (!reason.empty()) {
        WriteLine(STDERR_FILENO, request.file + ": cannot write the picture: " + reason);
        return 1;
    }
    return 0;
}

} // namespace cli
