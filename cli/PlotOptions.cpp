/*
 * Takes the plot options out of a command line before the play options see it. Each argument is
 * either one of --plot, --width or --height, written as '--name value' or '--name=value', or is
 * kept in order for the later parsers. An error stops the scan at once and leaves args untouched,
 * because args is replaced by the kept arguments only at the end. A size given without --plot is
 * refused, so a stray --width never passes unnoticed.
 */
#include "cli/PlotOptions.h"

#include <charconv>

namespace cli {

PlotArguments TakePlotArguments(std::vector<std::string_view>& args) {
    PlotArguments result;
    PlotRequest request;
    bool plot = false, sized = false;
    std::vector<std::string_view> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Everything from '--' on, the marker included, stays for the other parsers unread.
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only '--' arguments split at '=': '--width=800' gives '--width' and '800', and '--plot='
        // gives an empty value, which is refused below.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (name != "--plot" && name != "--width" && name != "--height") {
            rest.push_back(arg);
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                result.error = std::string(name) + " needs a value";
                return result;
            }
            // The next argument is the value whatever it looks like: '--plot --width' names a file
            // '--width'.
            value = args[++i];
        }
        if (name == "--plot") {
            if (value->empty()) {
                result.error = "--plot needs the name of a PNG file to write";
                return result;
            }
            request.file = std::string(*value);
            plot = true;
            continue;
        }
        int side = 0;
        const char* end = value->data() + value->size();
        const auto [ptr, ec] = std::from_chars(value->data(), end, side);
        // The whole text must be digits: '800px' stops short of end, '+800' does not parse, and 50
        // is below the minimum of 100.
        if (ec != std::errc() || ptr != end || value->empty() || side < kPlotMinSide ||
            side > kPlotMaxSide) {
            result.error = std::string(name) + " must be a whole number of pixels from " +
                           std::to_string(kPlotMinSide) + " to " + std::to_string(kPlotMaxSide) +
                           ", not '" + std::string(*value) + "'";
            return result;
        }
        (name == "--width" ? request.width : request.height) = side;
        sized = true;
    }
    if (sized && !plot) {
        result.error = "--width and --height size the picture of --plot, which is missing";
        return result;
    }
    args = std::move(rest);
    if (plot) result.plot = request;
    return result;
}

// The defaults shown, 1200 x 400, must match PlotRequest's member initialisers.
std::string PlotUsageText() {
    return "  --plot OUT.png      draw what would play (every channel in volts over time,\n"
           "                      with the warnings) into a PNG file; plays nothing\n"
           "  --width W, --height H   the picture's size in pixels (1200 x 400)\n";
}

} // namespace cli
