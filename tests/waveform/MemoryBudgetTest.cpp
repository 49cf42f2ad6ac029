// The memory a load may take: the smallest of the address-space limit left,
// each control group's limit less its usage (reclaimable file pages given
// back), and the kernel's available memory.
#include "waveform/MemoryBudget.h"

#include <gtest/gtest.h>

namespace waveform {
namespace {

TEST(MemoryBudget, TheSmallestLimitWins) {
    using Group = MemorySources::Group;
    struct Case {
        const char* what;
        MemorySources sources;
        std::uint64_t available;
    };
    const auto withGroups = [](std::vector<Group> groups) {
        MemorySources s;
        s.groups = std::move(groups);
        return s;
    };
    MemorySources address;
    address.addressLimit = 1000;
    address.addressUsed = 400;
    MemorySources overUsed = address;
    overUsed.addressUsed = 2000;
    MemorySources meminfo;
    meminfo.meminfo = "MemTotal:       2000 kB\nMemFree:  10 kB\nMemAvailable:   1000 kB\n";
    MemorySources all = meminfo;
    all.addressLimit = 900 * 1024;
    const Case cases[] = {
        {"nothing known", MemorySources{}, UINT64_MAX},
        {"address space left", address, 600},
        {"address space used up", overUsed, 0},
        {"available memory", meminfo, 1024000},
        {"address space below available", all, 900 * 1024},
        {"cgroup v1, inactive file pages come back",
         withGroups({{"2147483648\n", "1073741824\n", "cache 5\ntotal_inactive_file 73741824\n"}}),
         1147483648},
        {"cgroup v2 without a limit", withGroups({{"max\n", "123\n", ""}}), UINT64_MAX},
        {"cgroup v1 without a limit", withGroups({{"9223372036854771712\n", "5\n", ""}}),
         UINT64_MAX},
        {"the tightest of nested groups",
         withGroups({{"max\n", "500\n", ""},
                     {"1000\n", "300\n", "inactive_file 100\n"},
                     {"5000\n", "600\n", ""}}),
         800},
        {"a group over its limit", withGroups({{"1000\n", "1500\n", ""}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AvailableMemory(c.sources), c.available);
    }
}

TEST(MemoryBudget, SaysWhatIsNeededAndWhatIsThere) {
    EXPECT_EQ(TooLargeText(2'100'000'000, 1'400'000'000),
              "is too large for memory (needs about 2.1 GB, 1.4 GB available)");
    EXPECT_GT(AvailableMemory(), 0u) << "this process can take something";
}

} // namespace
} // namespace waveform
