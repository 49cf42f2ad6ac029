// The memory a load may take: the smallest of the address-space limit left,
// each control group's limit less its usage (reclaimable file pages given
// back), and the kernel's available memory.
#include "waveform/MemoryBudget.h"

#include "waveform/LoadError.h"

#include <gtest/gtest.h>

namespace waveform {
namespace {

// Each case hands AvailableMemory a set of sources and expects the least of the limits they give,
// or UINT64_MAX when none of them gives a limit.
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
    // Address space left is the limit less what is used: 1000 − 400 gives 600, and with 2000 used
    // the result stops at 0 instead of wrapping round.
    MemorySources address;
    address.addressLimit = 1000;
    address.addressUsed = 400;
    MemorySources overUsed = address;
    overUsed.addressUsed = 2000;
    MemorySources meminfo;
    // Only MemAvailable counts, read in units of 1024 bytes: 1000 kB gives 1024000, while MemTotal
    // and MemFree play no part.
    meminfo.meminfo = "MemTotal:       2000 kB\nMemFree:  10 kB\nMemAvailable:   1000 kB\n";
    MemorySources all = meminfo;
    // An address limit of 921600 bytes is below the 1024000 available, so the address limit wins.
    all.addressLimit = 900 * 1024;
    // In the v1 case, 2147483648 − (1073741824 − 73741824) = 1147483648, and only
    // total_inactive_file is given back. For the nested groups, "max" sets no limit, 1000 − (300 −
    // 100) = 800 and 5000 − 600 = 4400, so the answer is 800. A usage above its limit gives 0.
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

// Both figures use one decimal unit picked by the need: 2.0 GB with 0.0 GB, 1.5 kB with 0.7 kB.
// Decimals are added until the two figures differ, and when the figures still read alike both are
// written in plain bytes.
TEST(MemoryBudget, SaysWhatIsNeededAndWhatIsThereInFiguresThatDiffer) {
    struct Case {
        std::uint64_t needs, available;
        const char* text;
    };
    const Case cases[] = {
        {2'100'000'000, 1'400'000'000, "needs about 2.1 GB, 1.4 GB available"},
        // Below a gigabyte the unit steps down rather than showing 0.1 GB twice.
        {130'400'000, 120'100'000, "needs about 130.4 MB, 120.1 MB available"},
        {140'000'000, 100'000'000, "needs about 140.0 MB, 100.0 MB available"},
        // Close figures take the decimals that tell them apart.
        {1'003'000'000, 1'002'000'000, "needs about 1.003 GB, 1.002 GB available"},
        {1'000'000'400, 1'000'000'100, "needs about 1000000400 bytes, 1000000100 bytes available"},
        {2'000'000'000, 0, "needs about 2.0 GB, 0.0 GB available"},
        {1'500, 700, "needs about 1.5 kB, 0.7 kB available"},
        {900, 12, "needs about 900 bytes, 12 bytes available"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TooLargeText(c.needs, c.available),
                  std::string("is too large for memory (") + c.text + ")");
    // With no sources given, AvailableMemory reads the running system, and only a positive result
    // is required.
    EXPECT_GT(AvailableMemory(), 0u) << "this process can take something";
}

// A need equal to what is available passes; one byte more throws LoadError.
TEST(MemoryBudget, RefusesOnlyWhatDoesNotFit) {
    EXPECT_NO_THROW(CheckFits(100, 100));
    EXPECT_THROW(CheckFits(101, 100), LoadError);
}

// v2 lines start with "0::", and v1 uses only the memory controller's line. Every ancestor up to
// the root yields a directory under /sys/fs/cgroup with its limit file. Empty, relative or
// climbing paths and lines without colons yield nothing.
TEST(MemoryBudget, FindsTheGroupsFilesFromItsOwnToTheRoot) {
    struct Case {
        const char* what;
        const char* cgroup;
        std::vector<std::string> files; // dir + limit file of each group
    };
    const Case cases[] = {
        {"cgroup v2, nested",
         "0::/user.slice/app.scope\n",
         {"/sys/fs/cgroup/user.slice/app.scope/memory.max", "/sys/fs/cgroup/user.slice/memory.max",
          "/sys/fs/cgroup/memory.max"}},
        {"cgroup v2 at the root", "0::/\n", {"/sys/fs/cgroup/memory.max"}},
        {"cgroup v1: only the memory controller's line",
         "4:cpu,cpuacct:/a\n7:memory:/docker/x\n",
         {"/sys/fs/cgroup/memory/docker/x/memory.limit_in_bytes",
          "/sys/fs/cgroup/memory/docker/memory.limit_in_bytes",
          "/sys/fs/cgroup/memory/memory.limit_in_bytes"}},
        {"no path, a relative path, a path climbing out, no colons",
         "0::\n0::relative\n0::/../../etc\njunk\n",
         {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> files;
        for (const GroupFiles& g : MemoryGroupFiles(c.cgroup))
            files.push_back(g.dir + g.limit);
        EXPECT_EQ(files, c.files);
    }
}

} // namespace
} // namespace waveform
