#include "ui/CommandLine.h"

#include <vector>

TCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    TCommandLine result;
    std::vector<std::string_view> files;
    std::string unknown;
    bool onlyFiles = false;
    for (std::string_view arg : args) {
        if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
            files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            return {TCommandLine::Action::Help, {}, {}};
        } else if (arg == "--version") {
            // --help still wins when it comes later.
            result.action = TCommandLine::Action::Version;
        } else if (unknown.empty()) {
            unknown = arg;
        }
    }
    if (result.action == TCommandLine::Action::Version) return result;
    if (!unknown.empty()) {
        result.action = TCommandLine::Action::Refuse;
        result.error = "unknown option '" + unknown + "'";
    } else if (files.size() > 1) {
        result.action = TCommandLine::Action::Refuse;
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
           "Exit status: 0 when the window closes, 2 bad arguments.\n";
}
