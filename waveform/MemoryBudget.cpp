/*
 * Works out how many bytes the process may still take, as the smallest of three limits: the soft
 * address-space limit minus what is mapped now, MemAvailable from /proc/meminfo, and each memory
 * control group's limit minus its usage. AvailableMemory() gathers the raw texts into
 * MemorySources, and the overload taking sources does the arithmetic, so it can be fed texts
 * directly. MemoryGroupFiles turns /proc/self/cgroup into the files to read for the group and each
 * ancestor. CheckFits compares a need with that figure and throws a LoadError worded by
 * TooLargeText.
 */
#include "waveform/MemoryBudget.h"

#include "waveform/LoadError.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace waveform {
namespace {

// A whole number at the start of text (after blanks); nothing for "max" or garbage.
bool ReadNumber(std::string_view text, std::uint64_t& value) {
    // Leading blanks are skipped here because from_chars accepts none; " 812344 kB" reads as
    // 812344, and the unit is left to the caller.
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const char* begin = text.data() + start;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // A number too large for 64 bits gives result_out_of_range, so it counts as unreadable.
    return ec == std::errc() && end != begin;
}

// The value of the line "key value" (or "key: value kB") in text.
bool FieldOf(std::string_view text, std::string_view key, std::uint64_t& value) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // The key must be followed by a space or ':', so "MemAvailable" never matches a longer key
        // with the same start; the number is read after that one character.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            (line[key.size()] == ' ' || line[key.size()] == ':'))
            return ReadNumber(line.substr(key.size() + 1), value);
        at = end + 1;
    }
    return false;
}

// A limit this large means none (cgroup v1 writes "no limit" as about 2^63).
constexpr std::uint64_t kNoLimit = std::uint64_t{1} << 60;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    // A missing or unreadable file gives empty text, which the callers treat as absent.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The memory groups of this process, from /proc/self/cgroup, with the files' texts.
std::vector<MemorySources::Group> ReadGroups() {
    std::vector<MemorySources::Group> groups;
    for (const GroupFiles& files : MemoryGroupFiles(ReadText("/proc/self/cgroup"))) {
        MemorySources::Group group{ReadText(files.dir + files.limit),
                                   ReadText(files.dir + files.usage),
                                   ReadText(files.dir + "memory.stat")};
        // A group is kept only when its limit file could be read; its usage and stat texts may
        // still be empty.
        if (!group.limit.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

std::vector<GroupFiles> MemoryGroupFiles(std::string_view cgroup) {
    std::vector<GroupFiles> groups;
    for (std::size_t at = 0; at < cgroup.size();) {
        std::size_t end = cgroup.find('\n', at);
        if (end == std::string_view::npos) end = cgroup.size();
        const std::string_view line = cgroup.substr(at, end - at);
        at = end + 1;
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        // The line's form is "id:controllers:path"; a line with fewer than two colons is skipped,
        // and the path may itself hold colons.
        if (second == std::string_view::npos) continue;
        const std::string controllers(line.substr(first + 1, second - first - 1));
        std::string_view path = line.substr(second + 1);
        // Only an absolute path inside the hierarchy, never one that climbs out of it.
        if (!path.starts_with('/') || path.find("/..") != std::string_view::npos) continue;
        GroupFiles files;
        std::string root;
        // Empty controllers mark the cgroup v2 line "0::/path".
        if (controllers.empty()) {
            root = "/sys/fs/cgroup";
            files.limit = "memory.max";
            files.usage = "memory.current";
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            root = "/sys/fs/cgroup/memory";
            files.limit = "memory.limit_in_bytes";
            files.usage = "memory.usage_in_bytes";
        } else {
            continue;
        }
        // Climbs to the root: "/a/b" gives root/a/b/, root/a/, then root/, because a slash at
        // index 0 turns "/a" into "/".
        for (;;) {
            // The root path adds nothing, so the directory reads root + "/" rather than ending in
            // "//".
            files.dir = root + std::string(path == "/" ? std::string_view() : path) + "/";
            groups.push_back(files);
            if (path == "/") break;
            const std::size_t slash = path.find_last_of('/');
            path = slash == 0 ? std::string_view("/") : path.substr(0, slash);
        }
    }
    return groups;
}

std::uint64_t AvailableMemory(const MemorySources& sources) {
    // Starts as "no limit", and each source can only lower it.
    std::uint64_t available = UINT64_MAX;
    // Usage above the limit gives 0 rather than wrapping round.
    if (sources.addressLimit < kNoLimit)
        available = sources.addressLimit > sources.addressUsed
                        ? sources.addressLimit - sources.addressUsed
                        : 0;
    std::uint64_t kilobytes = 0;
    if (FieldOf(sources.meminfo, "MemAvailable", kilobytes))
        available = std::min(available, kilobytes * 1024);
    for (const MemorySources::Group& group : sources.groups) {
        std::uint64_t limit = 0, usage = 0, inactive = 0;
        // cgroup v2 writes "max" for no limit, which fails to read, and v1's huge value is at or
        // above kNoLimit, so either way the group is skipped.
        if (!ReadNumber(group.limit, limit) || limit >= kNoLimit) continue;
        if (!ReadNumber(group.usage, usage)) continue;
        // Page cache of files not used lately is given back before anything is killed.
        if (!FieldOf(group.stat, "total_inactive_file", inactive))
            FieldOf(group.stat, "inactive_file", inactive);
        const std::uint64_t used = usage > inactive ? usage - inactive : 0;
        // With a limit of 1 GB, a usage of 900 MB and 300 MB inactive, used is 600 MB and this
        // group allows 400 MB.
        available = std::min(available, limit > used ? limit - used : 0);
    }
    return available;
}

std::uint64_t AvailableMemory() {
    MemorySources sources;
    rlimit address{};
    // Only a finite soft limit counts; statm's first field is the size of the whole address space
    // in pages.
    if (::getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY) {
        sources.addressLimit = address.rlim_cur;
        std::uint64_t pages = 0;
        if (ReadNumber(ReadText("/proc/self/statm"), pages))
            sources.addressUsed = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    }
    sources.meminfo = ReadText("/proc/meminfo");
    sources.groups = ReadGroups();
    return AvailableMemory(sources);
}

std::string TooLargeText(std::uint64_t needs, std::uint64_t available) {
    const std::uint64_t larger = std::max(needs, available);
    struct Unit {
        double bytes;
        const char* name;
    };
    // Both figures take the unit of the larger one, so they read in the same unit.
    const Unit unit = larger >= 1'000'000'000 ? Unit{1e9, "GB"}
                      : larger >= 1'000'000   ? Unit{1e6, "MB"}
                      : larger >= 1'000       ? Unit{1e3, "kB"}
                                              : Unit{1, "bytes"};
    const auto figure = [&](std::uint64_t bytes, int decimals) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*f %s", decimals,
                      static_cast<double>(bytes) / unit.bytes, unit.name);
        return std::string(text);
    };
    std::string a, b;
    // 1,003,000,000 against 1,002,000,000 reads "1.0 GB" twice, then "1.00 GB" twice, then "1.003
    // GB" and "1.002 GB", where the loop stops.
    for (int decimals = unit.bytes > 1 ? 1 : 0; decimals <= 3; ++decimals) {
        a = figure(needs, decimals);
        b = figure(available, decimals);
        if (a != b) break;
    }
    // Still equal after three decimals, or in bytes, so the exact byte counts are given instead.
    if (a == b) {
        a = std::to_string(needs) + " bytes";
        b = std::to_string(available) + " bytes";
    }
    return "is too large for memory (needs about " + a + ", " + b + " available)";
}

void CheckFits(std::uint64_t needs, std::uint64_t available) {
    // A need equal to what is available still fits.
    if (needs > available) throw LoadError(TooLargeText(needs, available));
}

} // namespace waveform
