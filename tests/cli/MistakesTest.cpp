// What pellorin-play says to a command line it cannot play as given: the
// message names the mistake where it is, the exit status is 2, the board gets
// nothing, and no file the user has is touched.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clitest::ChildResult;

// Two rows of two columns; after every run the tests read the table back and compare it to these
// bytes, so any write onto it fails them.
const std::string kTable = "0\t1\n2\t3\n";
// Every refusal in AreRefusedWithTheirPlaceAndExitTwo must end with this line; the same-file
// refusal in APictureNeverReplacesItsTable is expected without it.
const std::string kTryHelp = "Try 'pellorin-play --help' for more information.\n";

// "t.tsv" in args, and once in message, stands for the fixture table and is swapped for its full
// path before the run.
struct Mistake {
    std::vector<std::string> args;
    std::string message; // the first line on stderr, after "pellorin-play: "
};

class Mistakes : public testing::Test {
protected:
    // Runs before each test; table_ keeps the full path the write gives back, and that path is
    // passed wherever a case says "t.tsv".
    void SetUp() override { table_ = dir_.write("t.tsv", kTable); }
    // Every run in a test sends its simulator capture to this one path inside the temporary
    // folder, which scansPlayed then reads.
    std::vector<std::string> env() const {
        return {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + (dir_.path() / "capture").string()};
    }
    // The lines of the simulator's capture after its '#' header.
    std::string scansPlayed() const {
        std::string scans;
        const std::string text = clitest::ReadFile(dir_.path() / "capture");
        // Walks the capture one line at a time. A last line without '\n' ends at text.size(), and
        // substr clamps the one-past-the-end length, so "#h\n1" gives "1".
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            // Lines starting with '#' are the header and are dropped; anything else counts as a
            // played scan.
            if (text[at] != '#') scans += text.substr(at, end + 1 - at);
            at = end + 1;
        }
        return scans;
    }
    clitest::TempDir dir_;
    std::string table_;
};

TEST_F(Mistakes, AreRefusedWithTheirPlaceAndExitTwo) {
    const Mistake cases[] = {
        {{"t.tsv", "--idle", "20"}, "--idle 20: outside 0-10V"},
        {{"t.tsv", "--range", "0-5V", "--idle", "-1"}, "--idle -1: outside 0-5V"},
        {{"--idle", "--plot", "x.png", "t.tsv"},
         "--idle takes 'hold' or a level in volts such as 0 or -2.5, not '--plot'"},
        {{"t.tsv", "--plot", "-q"},
         "--plot: refusing to write a file named '-q', which looks like an option (write ./-q "
         "to mean a file)"},
        {{"t.tsv", "--channels", "17"}, "--channels must be a whole number from 1 to 16, not '17'"},
        {{"t.tsv", "--rate", "100"},
         "--rate must be a whole number of hertz from 256 to 8192, not '100'"},
        {{"t.tsv", "--range", "12V"},
         "--range: unknown range '12V' (choose 0-5V, \u00b15V, 0-10V or \u00b110V; +-5V and "
         "+-10V work too)"},
        {{"t.tsv", "--loops", "0"}, "--loops must be a whole number of at least 1, not '0'"},
        {{"t.tsv", "--seconds", "-1"},
         "--seconds must be a number of seconds above 0 and at most 1000000000 (such as 2.5), "
         "not '-1'"},
        {{"t.tsv", "--seconds", "0.0001"}, "--seconds 0.0001: less than one scan at 1000 Hz"},
        {{"t.tsv", "--plot", "p.png", "--loops", "3"},
         "--loops does not go with --plot, which draws what would play and plays nothing"},
        {{"t.tsv", "--once", "--forever"},
         "--once and --forever cannot be combined: choose one of --once, --loops, --seconds, "
         "--forever"},
        {{"t.tsv", "--width", "300"},
         "--width and --height size the picture of --plot, which is missing"},
        {{"t.tsv", "--bogus"}, "unknown option '--bogus'"},
        {{"t.tsv", "u.tsv"}, "one table file at a time: got 't.tsv' and 'u.tsv'"},
        {{}, "no table file given"},
    };
    // The child works where the test does: names like "-q" land in the temporary folder.
    const fs::path before = fs::current_path();
    // The working directory changes for the whole loop and is restored at the end; every check
    // inside is an EXPECT, so the loop never leaves early and always reaches the restore.
    fs::current_path(dir_.path());
    for (const Mistake& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        for (std::string& arg : args)
            if (arg == "t.tsv") arg = table_;
        const ChildResult run = clitest::Run(args, env(), dir_.path());
        EXPECT_EQ(run.exitCode, 2);
        std::string expected = "pellorin-play: " + c.message + "\n" + kTryHelp;
        // 7 is the length of "'t.tsv'"; only its first occurrence is replaced, and it occurs at
        // most once in any expected message.
        if (const auto at = expected.find("'t.tsv'"); at != std::string::npos)
            expected.replace(at, 7, "'" + table_ + "'");
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(run.out, "");
        // An empty scan list means the board received nothing; the table check below means the
        // file was not written to.
        EXPECT_EQ(scansPlayed(), "");
        EXPECT_EQ(clitest::ReadFile(table_), kTable);
    }
    // After every case, neither the picture names the command lines gave nor the option-like "-q"
    // may exist in the working folder.
    EXPECT_FALSE(fs::exists(dir_.path() / "-q"));
    EXPECT_FALSE(fs::exists(dir_.path() / "p.png"));
    fs::current_path(before);
}

TEST_F(Mistakes, APictureNeverReplacesItsTable) {
    // A symbolic link and a hard link give the table two other paths, so the refusal has to
    // recognise the same file even when the path text differs.
    fs::create_symlink(table_, dir_.path() / "link.tsv");
    fs::create_hard_link(table_, dir_.path() / "hard.tsv");
    const std::string link = (dir_.path() / "link.tsv").string();
    const std::string hard = (dir_.path() / "hard.tsv").string();
    // The last pair uses two other names for one file, neither of them the original path.
    const std::pair<std::string, std::string> cases[] = {
        {table_, table_}, // table, picture
        {table_, link},   {link, table_}, {table_, hard}, {hard, link},
    };
    for (const auto& [table, picture] : cases) {
        SCOPED_TRACE(table + " --plot " + picture);
        const ChildResult run = clitest::Run({table, "--plot", picture}, env(), dir_.path());
        EXPECT_EQ(run.exitCode, 2);
        // Unlike the mistakes above, this refusal is a full line with no "Try --help" line after
        // it.
        EXPECT_EQ(run.err, "pellorin-play: --plot " + picture +
                               ": refusing to write the picture onto the table " + table +
                               " (the same file)\n");
        EXPECT_EQ(clitest::ReadFile(table_), kTable);
    }
    // Standard input redirected from the table is the table too.
    clitest::Child child(clitest::PlayProgram(), {"-", "--plot", link}, env(), dir_.path(), {},
                         table_);
    const auto run = child.wait(std::chrono::seconds(60));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 2);
    // The table is named "stdin" here, not by the path redirected in.
    EXPECT_EQ(run->err, "pellorin-play: --plot " + link +
                            ": refusing to write the picture onto the table stdin (the same "
                            "file)\n");
    EXPECT_EQ(clitest::ReadFile(table_), kTable);
}

} // namespace

namespace {

// One rule for the exit status: 2 when the command line alone is wrong (found
// before the file is read, even when the file is missing too); 1 when the file
// or the board cannot do what it asks; 0 when it was done.
TEST_F(Mistakes, TheExitStatusSaysWhetherTheCommandLineOrTheFileIsWrong) {
    // fault is one extra environment entry for the simulator; nullptr means the run gets none.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* fault = nullptr;
    };
    const Case cases[] = {
        {{"t.tsv", "--bogus"}, 2},
        {{"missing.tsv", "--bogus"}, 2},
        {{"missing.tsv", "--channels", "17"}, 2},
        {{"missing.tsv", "--run", "0"}, 2},
        {{"t.tsv", "--plot", "t.tsv"}, 2},
        {{"missing.tsv"}, 1},
        {{"runs.tsv", "--run", "3"}, 1},
        {{"t.tsv", "--rate", "file"}, 1},
        {{"t.tsv", "--resample", "1000"}, 1},
        {{"t.tsv", "--skip-lines", "10"}, 1},
        {{"words.tsv"}, 1},
        {{"cell.tsv"}, 1},
        {{"t.tsv"}, 1, "TALVEX_SIM_FAIL=DACSetBoardRange=1167"},
        {{"t.tsv", "--idle", "0"}, 1, "TALVEX_SIM_FAIL=DACOutputProcess@2=31"},
        {{"runs.tsv", "--run", "2"}, 0},
        {{"t.tsv", "--loops", "2"}, 0},
    };
    // runs.tsv holds two runs split by its "run 2" line, so --run 2 finishes with 0 and --run 3
    // ends with 1; words.tsv holds only words, and cell.tsv has one bad cell after a good one.
    dir_.write("runs.tsv", "1\n2\nrun 2\n3\n4\n");
    dir_.write("words.tsv", "a\nb\n");
    dir_.write("cell.tsv", "1\nx\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + (c.fault ? c.fault : ""));
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg.ends_with(".tsv") ? (dir_.path() / arg).string() : arg);
        std::vector<std::string> environment = env();
        if (c.fault) environment.push_back(c.fault);
        const ChildResult run = clitest::Run(args, environment, dir_.path());
        // Only the exit status is checked here; the message texts are covered in
        // AreRefusedWithTheirPlaceAndExitTwo.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    }
}

} // namespace
