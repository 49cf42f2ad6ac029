// The memory budget's reading of its files from arbitrary bytes, split at NUL
// bytes: /proc/meminfo, /proc/self/cgroup, then the limit, usage and stat
// texts of each group; the first 16 bytes are two figures for the refusal.
// A limit never raises what is available; the groups' files lie inside the
// cgroup hierarchy, each an ancestor of the one before; the refusal's figures
// read differently.
#include "fuzz/Args.h"
#include "fuzz/Check.h"
#include "waveform/MemoryBudget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using fuzz::Check;

void CheckGroupFiles(std::string_view cgroup) {
    const std::vector<waveform::GroupFiles> groups = waveform::MemoryGroupFiles(cgroup);
    std::size_t lines = 1;
    for (const char c : cgroup)
        lines += c == '\n' ? 1 : 0;
    for (const waveform::GroupFiles& g : groups) {
        Check(g.dir.starts_with("/sys/fs/cgroup/") && g.dir.ends_with("/"), "inside the hierarchy");
        Check(g.dir.find("/../") == std::string::npos, "never climbing out of it");
        Check((g.limit == "memory.max" && g.usage == "memory.current") ||
                  (g.limit == "memory.limit_in_bytes" && g.usage == "memory.usage_in_bytes"),
              "the files of cgroup v2 or v1");
    }
    const std::size_t roots = static_cast<std::size_t>(
        std::count_if(groups.begin(), groups.end(), [](const waveform::GroupFiles& g) {
            return g.dir == "/sys/fs/cgroup/" || g.dir == "/sys/fs/cgroup/memory/";
        }));
    Check(roots <= lines, "one root per line at most");
}

// The two figures of "... (needs about A, B available)".
void CheckRefusal(std::uint64_t needs, std::uint64_t available) {
    const std::string text = waveform::TooLargeText(needs, available);
    const std::string head = "is too large for memory (needs about ";
    Check(text.starts_with(head) && text.ends_with(" available)"), "the refusal's form");
    const std::size_t comma = text.find(", ", head.size());
    Check(comma != std::string::npos, "two figures");
    const std::string a = text.substr(head.size(), comma - head.size());
    const std::string b = text.substr(comma + 2, text.size() - comma - 2 - 11);
    Check(needs == available || a != b, "figures that differ read differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    std::uint64_t needs = 0, available = 0;
    std::memcpy(&needs, data, 8);
    std::memcpy(&available, data + 8, 8);
    CheckRefusal(std::max(needs, available), std::min(needs, available));

    const fuzz::Args args(std::span(data + 16, size - 16));
    const auto texts = args.views();
    waveform::MemorySources sources;
    if (!texts.empty()) sources.meminfo = std::string(texts[0]);
    if (texts.size() > 1) CheckGroupFiles(texts[1]);
    for (std::size_t i = 2; i < texts.size(); i += 3)
        sources.groups.push_back({std::string(texts[i]),
                                  i + 1 < texts.size() ? std::string(texts[i + 1]) : "",
                                  i + 2 < texts.size() ? std::string(texts[i + 2]) : ""});

    const std::uint64_t all = waveform::AvailableMemory(sources);
    Check(all == waveform::AvailableMemory(sources), "the same texts, the same figure");
    // Each source only ever lowers the figure.
    waveform::MemorySources fewer = sources;
    while (!fewer.groups.empty()) {
        fewer.groups.pop_back();
        Check(waveform::AvailableMemory(fewer) >= all, "a group never raises the figure");
    }
    fewer.meminfo.clear();
    Check(waveform::AvailableMemory(fewer) == UINT64_MAX, "nothing known, nothing limits");
    Check(waveform::AvailableMemory(fewer) >= all, "meminfo never raises the figure");
    waveform::MemorySources limited = sources;
    limited.addressLimit = needs;
    limited.addressUsed = available;
    const std::uint64_t withAddress = waveform::AvailableMemory(limited);
    Check(withAddress <= all, "an address-space limit never raises the figure");
    return 0;
}
