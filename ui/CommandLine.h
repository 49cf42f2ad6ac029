#pragma once
// The command line of the window program: an optional table to open at start,
// --help and --version. Plain C++, so it is answered before the toolkit starts
// (also without a display) and every spelling is checked without one.
#include <span>
#include <string>
#include <string_view>

struct TCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::string file;  // empty: start in the current folder with nothing loaded
    std::string error; // one line naming the argument, for Refuse
};

// args without the program name, read before the toolkit starts: its own
// options (-platform NAME, -style=NAME, -reverse, ...) are passed over, any
// other option is refused. --help and --version win over anything else.
TCommandLine ParseCommandLine(std::span<const std::string_view> args);

std::string CommandLineHelp(std::string_view program);
