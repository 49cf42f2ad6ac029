/*
 * Compares the device and inode that stat reports for both paths, so two links to one file match;
 * a failed stat gives false.
 */
#include "waveform/SameFile.h"

#include <sys/stat.h>

namespace waveform {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) noexcept {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace waveform
