// What happens when a program loads and unloads the library: the environment
// read at start-up, the capture written out and the report printed at exit.
#include "SimTestSupport.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace boardsim::test {
namespace {

// out is the probe's standard output and err is its standard error, read back from a file.
// exitCode stays -1 when popen fails or the probe does not exit normally.
struct ProbeRun {
    std::string out;
    std::string err;
    int exitCode = -1;
};

// Runs the probe with only the given TALVEX_SIM_* settings.
ProbeRun RunProbe(const std::string& settings) {
    // Standard error goes to a file because popen only reads standard output.
    const std::string errPath = TempPath("probe.err");
    // env -u removes every inherited TALVEX_SIM_* variable. SPEED=0 comes before settings, so a
    // speed given in settings takes its place.
    const std::string command =
        "env -u TALVEX_SIM_SPEED -u TALVEX_SIM_CAPTURE -u TALVEX_SIM_UNPLUGGED -u TALVEX_SIM_FAIL "
        "-u TALVEX_SIM_REPORT TALVEX_SIM_SPEED=0 " +
        settings + " '" + TALVEX_SIM_PROBE + "' 2>'" + errPath + "'";
    ProbeRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[256];
    // fread returns 0 at end of file, once the probe has exited and closed its output.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose, so the probe has finished writing the file.
    run.err = ReadFile(errPath);
    std::remove(errPath.c_str());
    return run;
}

// Nine zero statuses: reload, board range, vendor write, output count and the five
// DACOutputProcess calls.
const std::string kAllGood = "0 0 0 0 0 0 0 0 0\n";

TEST(LoadAndUnload, ReportIsOneLineOfCountersAtExit) {
    const ProbeRun run = RunProbe("TALVEX_SIM_REPORT=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kAllGood);
    // Five blocks of 20 scans give 100 scans.
    EXPECT_EQ(run.err, "talvex-sim: 100 scans played, 5 blocks, 0 underruns, longest gap 0 s\n");
}

TEST(LoadAndUnload, NoReportUnlessAsked) {
    for (const char* settings : {"", "TALVEX_SIM_REPORT=0"}) {
        const ProbeRun run = RunProbe(settings);
        EXPECT_EQ(run.out, kAllGood) << settings;
        EXPECT_EQ(run.err, "") << settings;
    }
}

TEST(LoadAndUnload, CaptureIsCompleteWhenTheProgramEnds) {
    const std::string path = TempPath("probe-capture.tsv");
    const ProbeRun run = RunProbe("TALVEX_SIM_CAPTURE='" + path + "'");
    EXPECT_EQ(run.out, kAllGood);
    const auto lines = Lines(ReadFile(path));
    std::remove(path.c_str());
    // One '#' header line plus one line per scan: 1 + 5 * 20 = 101.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0].substr(0, 1), "#");
    EXPECT_EQ(lines[1], "0\t0\t1");
    // The last scan is block 4, scan 19: time 0.099 s at 1000 Hz, codes 4*100+38 and 4*100+39.
    EXPECT_EQ(lines[100], "0.099\t438\t439");
}

TEST(LoadAndUnload, EnvironmentIsReadAtLoad) {
    struct Case {
        const char* settings;
        const char* out;
        const char* errHas;
    };
    // In the second case the output's 5 is DACSetBoardRange. The 31 falls at status index 5: the
    // second DACOutputProcess call, matching @2.
    const Case cases[] = {
        {"TALVEX_SIM_UNPLUGGED=1", "0 1167 1167 1167 1167 1167 1167 1167 1167\n", ""},
        {"TALVEX_SIM_FAIL=DACOutputProcess@2=31,DACSetBoardRange=5", "0 5 0 0 0 31 0 0 0\n", ""},
        {"TALVEX_SIM_SPEED=soon", kAllGood.c_str(), "TALVEX_SIM_SPEED='soon' ignored"},
        {"TALVEX_SIM_FAIL=DACOutputProcess@0=31", kAllGood.c_str(),
         "TALVEX_SIM_FAIL='DACOutputProcess@0=31' ignored"},
        {"TALVEX_SIM_REPORT=on", kAllGood.c_str(), "TALVEX_SIM_REPORT='on' ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const ProbeRun run = RunProbe(c.settings);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        // An empty errHas means no standard error is expected. A rejected value must give exactly
        // one line naming it, and the probe still runs as kAllGood.
        if (*c.errHas) {
            EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
            EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

} // namespace
} // namespace boardsim::test
