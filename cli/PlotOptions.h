#pragma once
// --plot OUT.png [--width W] [--height H]: taken out of the command line
// before the play options are parsed, so the two stay independent.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct PlotRequest {
    std::string file;
    int width = 1200;
    int height = 400;
};

struct PlotArguments {
    std::optional<PlotRequest> plot; // set when --plot was given
    std::string error;               // one line naming the argument and why
};

inline constexpr int kPlotMinSide = 100;
inline constexpr int kPlotMaxSide = 10000;

// Removes --plot, --width and --height (with their values, also as
// --name=value) from args; stops at "--" like the other options.
PlotArguments TakePlotArguments(std::vector<std::string_view>& args);

// The lines UsageText gets for these options.
std::string PlotUsageText();

} // namespace cli
