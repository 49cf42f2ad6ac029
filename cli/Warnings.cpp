/*
 * Prints a file's warnings and its reading hint on stderr, each line headed by the file's base
 * name.
 */
#include "cli/Warnings.h"

#include "cli/TerminalOutput.h"

#include <unistd.h>

namespace cli {

namespace {

std::string BaseName(const std::string& file) {
    // 'data/wave.tsv' becomes 'wave.tsv'; a name without '/' stays whole.
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

} // namespace

void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings) {
    const std::string name = BaseName(file);
    std::vector<std::string> lines;
    lines.reserve(warnings.size());
    for (const std::string& w : warnings)
        lines.push_back(name + ": warning: " + w);
    // All lines go out in one write; no warnings means nothing is written.
    WriteLines(STDERR_FILENO, lines);
}

void PrintReadingHint(const Options& options, const std::optional<waveform::ReadingHint>& hint) {
    if (!hint) return;
    WriteLine(STDERR_FILENO,
              BaseName(options.file) + ": hint: " + hint->why + "; try " + hint->options);
}

} // namespace cli
