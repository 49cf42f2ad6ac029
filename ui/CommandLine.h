#pragma once
// The command line of the window program: an optional table to open at start,
// --help and --version. Plain C++, so every spelling is checked without a display.
#include <span>
#include <string>
#include <string_view>

struct TCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string file;  // empty: start in the current folder with nothing loaded
    std::string error; // one line naming the argument, for Refuse
};

// args without the program name. --help and --version win over anything else,
// so they answer even next to arguments only the toolkit knows.
TCommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string CommandLineHelp(std::string_view program);
