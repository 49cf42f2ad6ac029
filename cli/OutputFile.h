#pragma once
// Writes a file the user named, and says why when it cannot.
#include <string>
#include <string_view>

namespace cli {

// Creates or replaces `path` with `bytes`. Returns the system's reason when
// it fails ("No such file or directory"), else an empty string.
std::string WriteOutputFile(const std::string& path, std::string_view bytes);

} // namespace cli
