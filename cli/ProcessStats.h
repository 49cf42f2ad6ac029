#pragma once
// What --stats reports about the process itself.
#include <cstdint>
#include <string>

namespace cli {

std::uint64_t PeakMemoryBytes();                      // resident set high-water mark
double CpuSeconds();                                  // user + system time so far
std::uint64_t FileSizeBytes(const std::string& path); // 0 when unknown
std::string Megabytes(std::uint64_t bytes);           // "160.4 MB"

} // namespace cli
