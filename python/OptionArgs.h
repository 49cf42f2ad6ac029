#pragma once
// The module's keyword arguments checked by pellorin-play's own parser, so a
// value means exactly what the same option means on the command line.
#include "cli/Options.h"

#include <string>
#include <vector>

namespace pellorin {

// args: pellorin-play's options after the file name. Throws
// std::invalid_argument (ValueError) with the parser's reason, each option
// named as the Python argument that gave it.
cli::Options ParseOptions(const std::string& file, const std::vector<std::string>& args);

// "2.5" for 2.5: the shortest text that reads back as the same double.
std::string NumberText(double value);

} // namespace pellorin
