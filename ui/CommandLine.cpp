/*
 * Reads the window program's arguments in one pass and then picks one action. Words that are not
 * options, "-" and everything after "--" are collected as file names. Toolkit options are passed
 * over together with their values, and only the first other problem is kept as the error. Help
 * returns at once; otherwise version wins over errors, and errors win over a single file.
 */
#include "ui/CommandLine.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The toolkit's own options, which it takes out of the command line when it
// starts; read here too, so the command line is answered before it starts.
// Each is accepted with one dash or two, as the toolkit accepts it.
constexpr std::array<std::string_view, 16> kToolkitValued = {"platform",
                                                             "platformpluginpath",
                                                             "platformtheme",
                                                             "plugin",
                                                             "qwindowgeometry",
                                                             "qwindowicon",
                                                             "qwindowtitle",
                                                             "session",
                                                             "display",
                                                             "geometry",
                                                             "title",
                                                             "icon",
                                                             "name",
                                                             "style",
                                                             "stylesheet",
                                                             "qmljsdebugger"};
// These take no value: "-reverse=1" is not passed over as a flag, and since "reverse" is not a
// valued option, it is refused as unknown.
constexpr std::array<std::string_view, 6> kToolkitFlags = {"reverse", "nograb",      "dograb",
                                                           "sync",    "widgetcount", "testability"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    TCommandLine result;
    std::vector<std::string_view> files;
    std::string unknown;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty argument does not start with '-', so it is collected here and refused further
        // down.
        if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // Returning at once drops any error or file seen before, and nothing after it is read.
        if (arg == "--help" || arg == "-h") return {TCommandLine::Action::Help, {}, {}};
        if (arg == "--version") {
            // --help still wins when it comes later.
            result.action = TCommandLine::Action::Version;
            continue;
        }
        // "--style=Fusion" gives the name "style" with an inline value; "-style" gives the same
        // name without one.
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        const bool inlineValue = name.find('=') != std::string_view::npos;
        name = name.substr(0, name.find('='));
        if (Contains(kToolkitFlags, name) && !inlineValue) continue;
        if (Contains(kToolkitValued, name)) {
            if (inlineValue) continue;
            // The next argument is taken as the value whatever it looks like, so "-style -h" skips
            // "-h" rather than showing help.
            if (i + 1 < args.size()) {
                ++i;
                continue;
            }
            // The first message is kept; later bad options do not replace it.
            if (unknown.empty()) unknown = "option '" + std::string(arg) + "' needs a value";
            continue;
        }
        if (unknown.empty()) unknown = "unknown option '" + std::string(arg) + "'";
    }
    // Version is returned before errors and files are looked at, so "--version --bogus" still
    // prints the version.
    if (result.action == TCommandLine::Action::Version) return result;
    if (!unknown.empty()) {
        result.action = TCommandLine::Action::Refuse;
        result.error = unknown;
    } else if (files.size() > 1) {
        result.action = TCommandLine::Action::Refuse;
        // Only the first two names are quoted, whatever the count.
        result.error = "one table file at a time: got '" + std::string(files[0]) + "' and '" +
                       std::string(files[1]) + "'";
    } else if (files.size() == 1) {
        if (files[0].empty()) {
            result.action = TCommandLine::Action::Refuse;
            result.error = "the table file name is empty";
        } else {
            result.file = files[0];
        }
    }
    return result;
}

std::string CommandLineHelp(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p +
           " [FILE]\n"
           "Opens the window that plays a tab- or comma-separated table of voltages to the\n"
           "board, one scan per row.\n"
           "  FILE           a table to load at start; its folder becomes the file chooser's\n"
           "                 (default: none; the chooser shows the current folder)\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the program's version and exit\n"
           "Qt's own options, such as -platform offscreen or -style NAME, work too.\n"
           "\n"
           "Exit status: 0 when the window closes, 2 bad arguments.\n";
}
