#pragma once
// --plot: the window's plot of what would play, written as a PNG without a
// display (Qt's offscreen platform). Plays nothing.
#include "cli/Options.h"
#include "pipeline/Conversion.h"
#include "pipeline/Session.h"
#include "plot/PngModule.h"

#include <optional>
#include <string>

namespace cli {

// The drawing module, loaded and its Qt started, or why it could not be.
struct PlotDrawer {
    const plot::PngModule* module = nullptr;
    std::optional<plot::PngModule::Plotter> plotter;
    std::string reason;
};

// Loads the drawing module beside the program and starts its Qt on the
// calling thread (Qt's first thread must be the one that draws); its font
// database takes a while, so the table is loaded meanwhile.
PlotDrawer OpenPlotDrawer();

// Draws the session's conversion. Returns the exit status: 0 when the
// picture was written, 1 otherwise.
int RunPlot(const Options& options, const PlotDrawer& drawer, const pipeline::Session& session,
            const pipeline::Conversion& converted);

} // namespace cli
