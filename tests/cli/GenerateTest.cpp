// pellorin-play --generate WAVES: a generated table plays, converts and saves
// like a file; a word of WAVES it cannot read exits 2 naming it.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::ChildResult;
using clitest::Lines;

const std::string kTryHelp = "Try 'pellorin-play --help' for more information.\n";

class Generate : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
    std::vector<std::string> env() const {
        return {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + path("capture")};
    }
    ChildResult run(const std::vector<std::string>& args) const {
        return clitest::Run(args, env(), dir_.path());
    }
    // The captured scans as hex lines, as --codes writes them.
    std::vector<std::string> captured() const {
        std::vector<std::string> scans;
        std::istringstream in(clitest::ReadFile(path("capture")));
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream cells(line);
            std::string time;
            cells >> time;
            std::string hex;
            for (unsigned code; cells >> code;) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "%04X ", code);
                hex += buf;
            }
            scans.push_back(hex);
        }
        return scans;
    }
    clitest::TempDir dir_;
};

TEST_F(Generate, ASquareGivesItsLevelsAtItsEdges) {
    // 10 Hz at 1000 Hz: 100 rows a period, the first 25 at 5 V (FFFF on 0-5V).
    const ChildResult r = run({"--generate", "square 10Hz 0V..5V duty 25%; dc 2.5V", "--range",
                               "0-5V", "--periods", "2", "--dry-run", "--codes"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines[0], "generated - 200 Rows, 2 Cols");
    for (std::size_t n = 0; n < 200; ++n)
        ASSERT_EQ(lines[n + 1], n % 100 < 25 ? "FFFF 8000 " : "0000 8000 ") << n;
}

// What plays is what the dry run converts; the saved table loads back to the
// same codes.
TEST_F(Generate, PlaysSavesAndLoadsBackTheSameCodes) {
    const std::vector<std::string> words = {
        "--generate", "sine 50Hz 4Vpp +5V; triangle 7Hz -3V..3V; noise seed 3; expr t*t", "--range",
        "+-10V", "--rate", "2000",
        // 7 periods of the slowest channel with a period (7 Hz): 1 s
        "--periods", "7"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = words;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const ChildResult dry = run(with({"--dry-run", "--codes"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    auto codes = Lines(dry.out);
    ASSERT_EQ(codes.front(), "generated - 2000 Rows, 4 Cols");
    codes.erase(codes.begin());

    // Quiet, the codes are made without the table's text (no warnings to
    // read it for): the same codes.
    const ChildResult quiet = run(with({"--dry-run", "--codes", "--quiet"}));
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(Lines(quiet.out), codes);

    const ChildResult saved = run(with({"--save", path("g.tsv")}));
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "generated - 2000 Rows, 4 Cols\n");
    EXPECT_TRUE(captured().empty()); // saving plays nothing
    // The volts alone: a plain load reads every line as a row.
    const std::string text = clitest::ReadFile(path("g.tsv"));
    EXPECT_TRUE(text.starts_with("5\t-3\t")) << text.substr(0, 40);
    const ChildResult loaded =
        run({path("g.tsv"), "--channels", "4", "--range", "+-10V", "--dry-run", "--codes"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    auto loadedCodes = Lines(loaded.out);
    ASSERT_EQ(loadedCodes.front(), "g.tsv - 2000 Rows, 4 Cols");
    loadedCodes.erase(loadedCodes.begin());
    EXPECT_EQ(loadedCodes, codes);

    // --seconds alone is the length of the table a picture shows too.
    const ChildResult picture =
        run({"--generate", "sine 50Hz", "--seconds", "0.5", "--plot", path("g.png")});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_EQ(picture.out, "generated - 500 Rows, 1 Cols\n");
    EXPECT_TRUE(fs::file_size(path("g.png")) > 0);

    // One pass over the table: exactly its rows, in order.
    const ChildResult played = run(with({"--loops", "1", "--quiet"}));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(captured(), codes);
}

// Made without their text, the codes warn of clipped samples as the saved
// table does when it is loaded.
TEST_F(Generate, ClippedSamplesWarnAsTheSavedTableDoes) {
    const std::vector<std::string> words = {
        "--generate", "sine 50Hz 12Vpp; dc 6V; expr 7*cos(t)", "--range", "0-5V", "--seconds", "1"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = words;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const ChildResult dry = run(with({"--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.err, "generated: warning: Ch 1: 450 samples below 0 V and 150 samples above 5 "
                       "V, clipped\n"
                       "generated: warning: Ch 2: 1000 samples above 5 V, clipped\n"
                       "generated: warning: Ch 3: 776 samples above 5 V, clipped\n");
    ASSERT_EQ(run(with({"--save", path("g.tsv")})).exitCode, 0);
    const ChildResult loaded = run({path("g.tsv"), "--range", "0-5V", "--dry-run"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    std::string err = loaded.err;
    for (std::size_t at; (at = err.find("g.tsv:")) != std::string::npos;)
        err.replace(at, 6, "generated:");
    EXPECT_EQ(err, dry.err);
}

// --seconds alone is the table's length, played once through; with a length
// of its own the table loops for --seconds as a file does.
// Codes made from the samples have no text: --stats says how they were made
// and measures no memory against a file of 0 bytes.
TEST_F(Generate, StatsOfCodesMadeWithoutText) {
    const ChildResult r =
        run({"--generate", "sine 50Hz", "--seconds", "1", "--dry-run", "--stats", "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("generate and build: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("the file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("peak memory: "), std::string::npos) << r.err;
}

TEST_F(Generate, SecondsIsTheTablesLengthUnlessAnotherIsGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string summary;
        std::size_t scans;
    };
    const Case cases[] = {
        {{"--seconds", "0.05"}, "generated - 50 Rows, 1 Cols", 50},
        {{"--whole-periods", "--seconds", "0.05"}, "generated - 20 Rows, 1 Cols", 50},
        {{"--periods", "3", "--loops", "2"}, "generated - 60 Rows, 1 Cols", 120},
        {{}, "generated - 1000 Rows, 1 Cols", 20}, // 1 s, one block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(path("capture"));
        std::vector<std::string> args = {"--generate", "sine 50Hz"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ChildResult r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Lines(r.out).at(0), c.summary);
        EXPECT_EQ(captured().size(), c.scans);
    }
}

TEST_F(Generate, MistakesExitTwoNamingTheWord) {
    const std::string other = dir_.write("other.tsv", "1\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool usage; // the parse refused it: the --help line follows
    };
    const Case cases[] = {
        {{"--generate", "sine 50Hz; sqare 10Hz"},
         "--generate: channel 2: cannot read 'sqare': expected a shape: sine, square, triangle, "
         "sawtooth, dc, pulse, noise, sweep, logsweep or expr",
         true},
        {{"--generate", "sine 50Hz 4Vp"},
         "--generate: channel 1: cannot read '4Vp': expected a frequency (50Hz, 1.5kHz), levels "
         "(0V..5V), an amplitude (4Vpp), an offset (+5V), a phase (90deg), 'duty 25%', 'width "
         "2ms', 'seed 7', 'rising' or 'falling'",
         true},
        {{"--generate", "expr 2*sin(2*pi*f*t)"},
         "--generate: channel 1: cannot read 'f*t)': expected a formula of t: position 12: "
         "unknown name 'f' (known: t, pi, e, sin, cos, tan, asin, acos, atan, sqrt, exp, log "
         "(ln), log10, abs, floor, ceil, round, sign, min, max, atan2, pow)",
         true},
        {{"--generate", "dc 1V", "other.tsv"},
         "--generate takes the place of the table file: got 'other.tsv' too",
         true},
        {{"--generate", "dc 1V", "--whole-periods"},
         "--generate: whole periods need a channel with a period (sine, square, triangle, "
         "sawtooth or pulse)",
         false},
        {{"--generate", "sine 50.000001Hz; sine 49.999999Hz", "--whole-periods"},
         "--generate: no length within 10000000 rows ends every channel on a whole period; the "
         "nearest is 40 rows (0.04 s), where every channel ends within 4e-06% of a period of "
         "its start; --seconds 0.04 gives that length",
         false},
        {{"--generate", "sine 50Hz; noise", "--whole-periods"},
         "--generate: whole periods need every channel to have a period or be constant: Ch 2 "
         "(noise) is noise, whose samples never repeat; give the length in seconds or periods",
         false},
        {{"--generate", "expr 1/(t - 0.5)"},
         "--generate: Ch 1: position 2: division by zero at t = 0.5 s",
         false},
        {{"--generate", "dc 1V", "--save", "-x"},
         "--save: refusing to write a file named '-x', which looks like an option (write ./-x "
         "to mean a file)",
         true},
        {{"--generate", "dc 1V", "--save", "p.png", "--plot", "p.png"},
         "--save and --plot name the same file 'p.png'",
         true},
        {{"other.tsv", "--save", "x.tsv"},
         "--save writes a generated table; it needs --generate",
         true},
        {{"other.tsv", "--whole-periods"},
         "--whole-periods gives a generated table's length; it needs --generate",
         true},
        {{"--generate", "dc 1V", "--columns", "2"},
         "--skip-lines, --columns, --run, --rate file and --resample read a file; they do not "
         "go with --generate",
         true},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(path("capture"));
        const ChildResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "pellorin-play: " + c.message + "\n" + (c.usage ? kTryHelp : ""));
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(captured().empty());
    }
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(path("-x")));
    EXPECT_FALSE(fs::exists(path("p.png")));
    EXPECT_FALSE(fs::exists(path("x.tsv")));
    EXPECT_EQ(clitest::ReadFile(other), "1\n");
}

} // namespace
