#pragma once
// How much more memory this process can take before the system refuses it or,
// worse, kills it: the smallest of the address-space limit left, the memory
// left in its control groups, and the memory the kernel reports available.
// Linux overcommits, so a failed allocation cannot be relied on to say so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

// What the limits are read from; each text as its file holds it, empty when
// the file is missing.
struct MemorySources {
    std::uint64_t addressLimit = UINT64_MAX; // RLIMIT_AS, soft
    std::uint64_t addressUsed = 0;           // the process's address space now
    std::string meminfo;                     // /proc/meminfo
    struct Group {
        std::string limit; // memory.max (cgroup v2) or memory.limit_in_bytes (v1)
        std::string usage; // memory.current or memory.usage_in_bytes
        std::string stat;  // memory.stat: inactive file pages can be reclaimed
    };
    std::vector<Group> groups; // the process's group and each of its ancestors
};

// Bytes this process can still take; UINT64_MAX when nothing limits it.
std::uint64_t AvailableMemory(const MemorySources& sources);

// Where one memory group's files are: "/sys/fs/cgroup/a/b/" and the names of
// its limit and usage files.
struct GroupFiles {
    std::string dir;
    std::string limit;
    std::string usage;
};

// The groups named by /proc/self/cgroup's text ("0::/path" for cgroup v2,
// "N:...memory...:/path" for v1), each group's own first, then its ancestors.
std::vector<GroupFiles> MemoryGroupFiles(std::string_view cgroup);

// The same, read from this process's /proc and /sys/fs/cgroup now.
std::uint64_t AvailableMemory();

// "is too large for memory (needs about 2.1 GB, 1.4 GB available)": in the
// unit of the larger figure, with as many decimals as it takes for the two to
// read differently (130.4 MB, 120.1 MB; 1.003 GB, 1.002 GB), else in bytes.
std::string TooLargeText(std::uint64_t needs, std::uint64_t available);

// Throws LoadError(TooLargeText(needs, available)) when needs > available.
void CheckFits(std::uint64_t needs, std::uint64_t available);

} // namespace waveform
