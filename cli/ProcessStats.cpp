/*
 * Reads the process's own resource figures for --stats and formats byte counts.
 */
#include "cli/ProcessStats.h"

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace cli {

std::uint64_t PeakMemoryBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024; // Linux counts in KiB
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::uint64_t FileSizeBytes(const std::string& path) {
    struct stat info {};
    // A missing path or anything that is not a regular file, such as a pipe, gives 0.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    // Decimal megabytes: 160400000 bytes give '160.4 MB'.
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

} // namespace cli
