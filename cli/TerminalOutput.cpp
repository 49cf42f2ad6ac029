/*
 * Writes text to a file descriptor as escaped, newline-ended lines, splitting text of several
 * lines first so each line is escaped on its own.
 */
#include "cli/TerminalOutput.h"

#include "cli/FdWriter.h"
#include "cli/TerminalText.h"

namespace cli {

bool WriteLine(int fd, std::string_view line) {
    return WriteAll(fd, TerminalLine(line));
}

bool WriteLines(int fd, std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += TerminalLine(line);
    // No lines means no write, and the call reports success.
    return text.empty() || WriteAll(fd, text);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // A trailing newline ends the last line rather than opening an empty one: 'a\nb\n' gives
        // 'a' and 'b'.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool WriteText(int fd, std::string_view text) {
    return WriteLines(fd, SplitLines(text));
}

} // namespace cli
