#pragma once
// Whether two names lead to the same file (device and inode), through
// symbolic links and hard links: a program that writes a file the user names
// refuses to write onto the table it reads.
#include <filesystem>

namespace waveform {

// False when either name does not lead to an existing file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept;

} // namespace waveform
