// --help, --version and refused arguments of both programs, run as child
// processes. The window program must answer --help and --version without a display.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Program(const std::string& name) {
    const char* bin = std::getenv("PELLORIN_BIN");
    return std::string(bin ? bin : ".") + "/" + name;
}

// No display of any kind: Qt would end the program if it started.
const std::vector<std::string> kNoDisplay = {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="};
const std::vector<std::string> kOffscreen = {"QT_QPA_PLATFORM=offscreen", "TALVEX_SIM_SPEED=0"};

struct Case {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitCode;
    std::string outStart; // what standard output starts with
    std::string errPart;  // a part of standard error
};

} // namespace

TEST(ProgramInfo, HelpVersionAndRefusedArguments) {
    const std::string version = PELLORIN_VERSION;
    const Case cases[] = {
        {"pellorin-play", {"--version"}, {}, 0, "pellorin-play " + version + "\n", ""},
        {"pellorin-play", {"--help"}, {}, 0, "Usage: pellorin-play FILE", ""},
        {"pellorin-play", {"--volume", "3"}, {}, 2, "", "unknown option '--volume'"},
        {"pellorin", {"--version"}, kNoDisplay, 0, "pellorin " + version + "\n", ""},
        {"pellorin", {"--help"}, kNoDisplay, 0, "Usage: pellorin [FILE]", ""},
        {"pellorin", {"wave.tsv", "-h"}, kNoDisplay, 0, "Usage: pellorin [FILE]", ""},
        {"pellorin", {"--volume", "wave.tsv"}, kOffscreen, 2, "", "unknown option '--volume'"},
        {"pellorin", {"a.tsv", "b.tsv"}, kOffscreen, 2, "", "one table file at a time"},
        // Mistakes are answered before Qt starts: with the usage, also without a display.
        {"pellorin",
         {"--bogus"},
         kNoDisplay,
         2,
         "",
         "pellorin: unknown option '--bogus'\nUsage: pellorin [FILE]\n"},
        {"pellorin", {"-platform", "xcb", "a.tsv", "b.tsv"}, kNoDisplay, 2, "", "Usage: pellorin"},
        {"pellorin", {"a.tsv", "-style"}, kNoDisplay, 2, "", "option '-style' needs a value"},
    };
    const clitest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + testing::PrintToString(c.args));
        clitest::Child child(Program(c.program), c.args, c.env, dir.path());
        const auto result = child.wait(std::chrono::seconds(60));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->exitCode, c.exitCode) << result->err;
        EXPECT_EQ(result->out.substr(0, c.outStart.size()), c.outStart) << result->out;
        EXPECT_NE(result->err.find(c.errPart), std::string::npos) << result->err;
        if (c.exitCode == 2) {
            EXPECT_EQ(result->out, "");
        }
    }
}
