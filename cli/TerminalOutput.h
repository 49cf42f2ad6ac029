#pragma once
// The one way pellorin-play writes its messages to standard output and
// standard error: line by line, each line escaped (TerminalSafe), so no name,
// cell or argument reaches the terminal as a control sequence. The hex lines
// of --codes (made of hex digits only) go out through FdWriter.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The line escaped and ended; false when it could not be written.
bool WriteLine(int fd, std::string_view line);

// Each line escaped and ended, in one write, so they stay together.
bool WriteLines(int fd, std::span<const std::string> lines);

// The lines of the program's own text of several lines (a board warning's
// text and its meaning), without their newlines.
std::vector<std::string> SplitLines(std::string_view text);

// The program's own text of several lines (the usage, the statistics): its
// newlines end lines, everything between them is escaped.
bool WriteText(int fd, std::string_view text);

} // namespace cli
