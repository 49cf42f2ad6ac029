// pellorin-play run as a child process against libtalvex.so at speed 0.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using clitest::ChildResult;
using clitest::Lines;
using Scan = std::vector<std::uint16_t>;

// "8000 FFFF " -> {0x8000, 0xFFFF}
Scan HexScan(const std::string& line) {
    // Splits on whitespace and parses each word in base 16, so the trailing space of a dry-run
    // line adds no empty entry. For example, "8000 FFFF " gives {0x8000, 0xFFFF}. A word that is
    // not hex makes std::stoul throw, which fails the calling test.
    Scan scan;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        scan.push_back(std::uint16_t(std::stoul(word, nullptr, 16)));
    return scan;
}

// The capture file: '#' header, then time and the codes of one scan per line.
std::vector<Scan> CapturedScans(const std::string& path) {
    // Unlike the dry run's hex, the capture holds decimal codes. Each scan keeps as many codes as
    // the line has tab-separated fields after the time.
    std::vector<Scan> scans;
    for (const auto& line : Lines(clitest::ReadFile(path))) {
        // Skips blank lines and '#' header lines, so only scan lines count toward the captured
        // total.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string field;
        // The first field is the time and is read only to be discarded.
        std::getline(in, field, '\t'); // time
        Scan scan;
        while (std::getline(in, field, '\t'))
            scan.push_back(std::uint16_t(std::stoul(field)));
        scans.push_back(scan);
    }
    return scans;
}

// A table of `rows` rows (a header line first when asked) with values that
// differ from row to row and from column to column.
std::string MakeTable(std::size_t rows, std::size_t columns, bool header) {
    // The values repeat with period 41 in (r*7 + c*5). For example, r=1, c=2 gives 17 % 41 = 17,
    // and 17*0.487 - 9.75 = -1.471, written by std::to_string as "-1.471000". Every value lies
    // between -9.75 and 9.75, inside ±10V.
    std::string text;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c) text += '\t';
            if (header && r == 0) {
                text += "ch" + std::to_string(c);
            } else {
                const double v = double((r * 7 + c * 5) % 41) * 0.487 - 9.75;
                text += std::to_string(v);
            }
        }
        // Rows end in CRLF, so the reader's handling of '\r' is exercised on every line.
        text += "\r\n";
    }
    return text;
}

// What the program says without the warnings and the hint it prints before
// converting (tests/plot and the waveform tests check those): these tests are
// about the Play.
std::string Unwarned(const std::string& err) {
    std::string kept;
    std::size_t start = 0;
    // Walks the text line by line. Each kept line keeps its own '\n', and a last line without a
    // newline is kept as it is, so the filtered text can be compared byte for byte.
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        // When no newline is left, the line runs to the end of the text. Otherwise end points just
        // past the '\n'.
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string_view line(err.data() + start, end - start);
        if (line.find(": warning: ") == std::string_view::npos &&
            line.find(": hint: ") == std::string_view::npos)
            kept += line;
        start = end;
    }
    return kept;
}

// Declared here so the SIGINT tests above its definition can call it.
ChildResult StopWith(int signal, clitest::Child& child);

class PlayProgram : public testing::Test {
protected:
    // Every test gets a fresh TempDir, so the capture from one test never leaks into another.
    // Within a test, each run that captures writes to the same path.
    std::string capturePath() const { return (dir_.path() / "capture.tsv").string(); }
    std::vector<std::string> captureEnv() const {
        // Speed 0 lets the simulated board take blocks at once. TALVEX_SIM_CAPTURE makes it record
        // every scan it accepts, which CapturedScans reads back.
        return {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capturePath()};
    }
    // Runs the program with the temp directory as its working directory. The default environment
    // holds only speed 0, so nothing is captured unless captureEnv() is passed in.
    ChildResult run(const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {"TALVEX_SIM_SPEED=0"}) const {
        ChildResult result = clitest::Run(args, env, dir_.path());
        // Warnings and hints are removed here, so every test that compares stderr sees only the
        // play's own messages.
        result.err = Unwarned(result.err);
        return result;
    }
    // The hex lines of --dry-run --codes --quiet, as scans.
    std::vector<Scan> dryRunScans(const std::string& file,
                                  const std::vector<std::string>& settings) {
        // --quiet drops the summary line, leaving exactly one hex line per row for HexScan.
        std::vector<std::string> args{file, "--dry-run", "--codes", "--quiet"};
        args.insert(args.end(), settings.begin(), settings.end());
        const ChildResult dry = run(args);
        // This is EXPECT rather than ASSERT because an ASSERT cannot return from a function that
        // returns a value. On failure the caller gets whatever lines were printed, and its own
        // size checks then fail.
        EXPECT_EQ(dry.exitCode, 0) << dry.err;
        std::vector<Scan> scans;
        for (const auto& line : Lines(dry.out))
            scans.push_back(HexScan(line));
        return scans;
    }

    clitest::TempDir dir_;
};

// Each case writes its file into the temp directory and runs a dry run with --codes. It expects
// stdout to hold the summary line followed by one hex line per table row, and stderr to stay empty
// once warnings and hints are removed.
TEST_F(PlayProgram, DryRunPrintsTheSummaryAndTheCodes) {
    // name is the file name written in the temp directory. settings are appended after --dry-run
    // --codes. hex holds the expected code lines, one per row, each entry ending in a space as the
    // program prints it.
    struct Case {
        std::string name, text;
        std::vector<std::string> settings;
        std::string summary;
        std::vector<std::string> hex;
    };
    const Case cases[] = {
        // Header blanked: the first scan is 0 V on a centred range, repeated.
        {"fix.tsv",
         "Time\tA\tB\r\n0\t0\t-10\r\n1\t5\t10\r\n2\t2.5\t0\r\n",
         {"--channels", "3", "--range", "\u00b110V"},
         "fix.tsv - 4 Rows, 3 Cols",
         {"8000 8000 8000 ", "8000 8000 0000 ", "8CCD C000 FFFF ", "999A A000 8000 "}},
        // Commas become tabs; one channel takes the first column.
        {"pair.csv",
         "0.5,1.0\n2.5,5\n",
         {"--channels", "1", "--range", "0-5V"},
         "pair.csv - 2 Rows, 2 Cols",
         {"199A ", "8000 "}},
        // Missing cells repeat the code before them; a short row on 4 channels.
        {"ragged.tsv",
         "1\t2\n3\n",
         {"--channels", "4", "--range=+-5V"},
         "ragged.tsv - 2 Rows, 2 Cols",
         {"999A B333 B333 B333 ", "CCCD CCCD CCCD CCCD "}},
        // The default range 0-10V and 8 channels.
        {"one.tsv",
         "10\n",
         {},
         "one.tsv - 1 Rows, 1 Cols",
         {"FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF "}},
    };
    // The summary counts the header row as a row, so fix.tsv reports 4 Rows even though its first
    // line is text that becomes the 0 V scan.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_.write(c.name, c.text);
        std::vector<std::string> args{file, "--dry-run", "--codes"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        const ChildResult result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> expected{c.summary};
        expected.insert(expected.end(), c.hex.begin(), c.hex.end());
        EXPECT_EQ(Lines(result.out), expected);
        EXPECT_EQ(result.err, "");
    }
}

// A quiet dry run converts the file as it reads it: the codes of the full dry
// run, and the same message for a cell that is no number far down.
TEST_F(PlayProgram, QuietDryRunGivesTheFullDryRunsCodes) {
    // 3000 rows including the header gives 2999 numeric rows plus the blanked header, which is
    // large enough for the program to read the file in pieces.
    const std::string tabs = MakeTable(3000, 5, true);
    std::string commas = tabs;
    std::replace(commas.begin(), commas.end(), '\t', ',');
    const std::vector<std::string> settings{"--channels", "6", "--range", "+-10V"};
    // Builds the argument list in the order file, options, then settings.
    const auto args = [&](const std::string& file, std::vector<std::string> options) {
        options.insert(options.begin(), file);
        options.insert(options.end(), settings.begin(), settings.end());
        return options;
    };
    // The same table is run once with tabs and once with commas, and both must give the same
    // codes.
    for (const auto& [name, text] :
         {std::pair{"table.tsv", tabs}, std::pair{"table.csv", commas}}) {
        SCOPED_TRACE(name);
        const std::string file = dir_.write(name, text);
        const ChildResult full = run(args(file, {"--dry-run", "--codes"}));
        const ChildResult quiet = run(args(file, {"--dry-run", "--quiet", "--codes"}));
        ASSERT_EQ(full.exitCode, 0) << full.err;
        EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
        const std::vector<std::string> lines = Lines(full.out);
        // 3001 lines is the summary plus the 3000 rows.
        ASSERT_EQ(lines.size(), 3001u);
        EXPECT_EQ(lines[0], std::string(name) + " - 3000 Rows, 5 Cols");
        const std::vector<std::string> quietLines = Lines(quiet.out);
        ASSERT_EQ(quietLines.size(), 3000u);
        // Compares the quiet lines against the full output starting after its summary line. got is
        // the end iterator only when all 3000 lines match.
        const auto [got, want] =
            std::mismatch(quietLines.begin(), quietLines.end(), lines.begin() + 1);
        EXPECT_TRUE(got == quietLines.end())
            << "line " << (got - quietLines.begin() + 1) << ": " << *got << "instead of " << *want;
        EXPECT_EQ(quiet.err, "");

        std::string badRow = "1\t2\t1.2.3\t4\t5\r\n";
        if (text == commas) std::replace(badRow.begin(), badRow.end(), '\t', ',');
        // Rewrites the same file name as the table, then the bad row, then the table again without
        // its header line. This puts valid rows after the failure as well.
        const std::string bad = dir_.write(name, text + badRow + text.substr(text.find('\n') + 1));
        const ChildResult failed = run(args(bad, {"--dry-run", "--quiet", "--codes"}));
        EXPECT_EQ(failed.exitCode, 1);
        // The test expects no codes at all on stdout for a file that fails, even though 3000 valid
        // rows come before the bad one.
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err, bad + ":3001:3: '1.2.3' is not a valid floating point value\n");
    }
}

TEST_F(PlayProgram, StatsGiveThePhasesAndTheSumOfAllCodes) {
    const std::string file = dir_.write("table.tsv", MakeTable(333, 5, true));
    // The codes printed by a dry run are the reference for the sum the --stats run reports.
    const auto scans = dryRunScans(file, {"--channels", "6", "--range", "+-10V"});
    ASSERT_EQ(scans.size(), 333u);
    // A 64-bit sum leaves ample room: 333 rows × 6 codes × 65535 is about 131 million.
    std::uint64_t sum = 0;
    for (const auto& scan : scans) {
        // Six channels on five columns still give six codes per scan.
        ASSERT_EQ(scan.size(), 6u);
        for (auto code : scan)
            sum += code;
    }
    const ChildResult result =
        run({file, "--dry-run", "--stats", "--channels", "6", "--range", "+-10V"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out), std::vector<std::string>{"table.tsv - 333 Rows, 5 Cols"});
    // Only the presence of each phase label is checked, since the timings and memory figures vary
    // from run to run.
    for (const char* phase : {"load: ", "build: ", "hex: ", "peak memory: "}) {
        EXPECT_NE(result.err.find(phase), std::string::npos) << phase << " in " << result.err;
    }
    EXPECT_NE(result.err.find("code sum: " + std::to_string(sum) + "\n"), std::string::npos)
        << result.err;
}

TEST_F(PlayProgram, DryRunAnswersForTheExamples) {
    // The examples directory is found through PELLORIN_SOURCE, and the test fails at once if that
    // variable is unset.
    const char* source = std::getenv("PELLORIN_SOURCE");
    ASSERT_NE(source, nullptr);
    int found = 0;
    for (const char* name : {"sine-2ch.tsv", "ramp.csv", "ragged.tsv"}) {
        const std::string file = std::string(source) + "/examples/" + name;
        // Missing example files are skipped. The test is reported as skipped only when none of the
        // three exists.
        if (!std::filesystem::exists(file)) continue;
        ++found;
        SCOPED_TRACE(name);
        const ChildResult result = run({file, "--dry-run", "--codes", "--channels", "2"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto lines = Lines(result.out);
        ASSERT_FALSE(lines.empty());
        const std::string prefix = std::string(name) + " - ";
        // rfind(prefix, 0) == 0 is a starts-with test.
        ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        // std::stoul reads the leading digits of "N Rows, M Cols" and stops at the space.
        const std::size_t rows = std::stoul(lines[0].substr(prefix.size()));
        EXPECT_EQ(lines.size(), rows + 1);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 10u) << lines[i];
    }
    if (found == 0) GTEST_SKIP() << "no examples in " << source << "/examples";
}

// scans is the total the capture must hold. blocks is the count the final line must report. In
// every case below, blocks equals scans divided by 20, rounded up.
struct StreamCase {
    std::size_t rows, columns;
    bool header;
    std::vector<std::string> settings; // channels, range, rate
    std::vector<std::string> mode;
    std::uint64_t scans, blocks;
};

TEST_F(PlayProgram, PlaysExactlyTheDryRunCodesBlockAfterBlock) {
    // Examples: 603 scans give 30 blocks of 20 plus one block of 3, so 31 blocks. For --seconds
    // 0.05 at 8192 Hz, 409.6 rounds to 410 scans, which take 21 blocks. With no mode or with
    // --once, a 40-row table plays only one block of 20 scans.
    const StreamCase cases[] = {
        // Whole passes: K x R scans, the last block shorter, ending on the last row.
        {1, 3, false, {"--channels", "3"}, {"--loops", "1"}, 1, 1},
        {1, 3, false, {"--channels", "3"}, {"--loops", "3"}, 3, 1},
        {7, 2, false, {"--channels", "3", "--range", "\u00b110V"}, {"--loops", "1"}, 7, 1},
        {7, 2, false, {"--channels", "3", "--range", "\u00b110V"}, {"--loops", "3"}, 21, 2},
        {20, 2, false, {"--channels", "2"}, {"--loops", "1"}, 20, 1},
        {20, 2, false, {"--channels", "2"}, {"--loops", "3"}, 60, 3},
        {30, 2, true, {"--channels", "2", "--range", "0-5V"}, {"--loops", "1"}, 30, 2},
        {30, 2, true, {"--channels", "2", "--range", "0-5V"}, {"--loops", "3"}, 90, 5},
        {201, 3, true, {"--channels", "3", "--rate", "8192"}, {"--loops", "1"}, 201, 11},
        {201, 3, true, {"--channels", "3", "--rate", "8192"}, {"--loops", "3"}, 603, 31},
        {1, 3, false, {"--channels", "3"}, {"--loops", "45"}, 45, 3},
        // One block, as the window's Play with the repeat box clear.
        {40, 16, true, {"--channels", "16"}, {}, 20, 1},
        {40, 3, false, {"--channels", "3"}, {"--once"}, 20, 1},
        // round(S x rate) scans.
        {50, 4, false, {"--channels", "5", "--rate", "1000"}, {"--seconds", "0.1"}, 100, 5},
        {13, 1, false, {"--channels", "1", "--rate", "8192"}, {"--seconds", "0.05"}, 410, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows " + testing::PrintToString(c.settings) +
                     testing::PrintToString(c.mode));
        const std::string file = dir_.write("wave.tsv", MakeTable(c.rows, c.columns, c.header));
        // The dry run must return one scan per row. The played stream is then checked against it,
        // wrapping around the table.
        const auto expected = dryRunScans(file, c.settings);
        ASSERT_EQ(expected.size(), c.rows);

        std::vector<std::string> args{file, "--codes"};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        const ChildResult result = run(args, captureEnv());
        EXPECT_EQ(result.exitCode, 0) << result.err;

        const auto captured = CapturedScans(capturePath());
        ASSERT_EQ(captured.size(), c.scans);
        for (std::size_t k = 0; k < captured.size(); ++k) {
            // k % rows maps each captured scan back to its table row. For example, 7 rows looped 3
            // times give scan 15, which compares with row 1.
            ASSERT_EQ(captured[k], expected[k % c.rows]) << "scan " << k;
        }
        // What it shows is what it sends: the raw data lines equal the dry run's.
        const auto out = Lines(result.out);
        // A play with --codes prints the summary and the codes of every row, even when fewer scans
        // than rows are played, as in the 20-of-40 cases.
        ASSERT_EQ(out.size(), c.rows + 1);
        for (std::size_t r = 0; r < c.rows; ++r)
            EXPECT_EQ(HexScan(out[r + 1]), expected[r]);
        // The singular and plural forms follow the counts, for example "played 1 scan in 1 block".
        const std::string played =
            "played " + std::to_string(c.scans) + (c.scans == 1 ? " scan in " : " scans in ") +
            std::to_string(c.blocks) + (c.blocks == 1 ? " block" : " blocks");
        EXPECT_EQ(result.err.rfind(played, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("until the board had played its buffer"), std::string::npos)
            << result.err;
        // After the warnings are removed, the final line is the only stderr line.
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
}

TEST_F(PlayProgram, ReturnsOnlyOnceTheBoardHasPlayedWhatItAccepted) {
    // 600 scans at 1000 Hz: the board holds the last 256 when the last block is accepted.
    const std::string file = dir_.write("wave.tsv", MakeTable(600, 1, false));
    // The time is measured around the whole run, so the child's real playing and draining time is
    // included.
    const auto start = std::chrono::steady_clock::now();
    const ChildResult result =
        run({file, "--loops", "1", "--channels", "1", "--rate", "1000"}, {"TALVEX_SIM_SPEED=1"});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // At real speed, 600 scans at 1000 Hz cannot finish in less than 0.6 s.
    EXPECT_GE(seconds, 0.6) << result.err;
    // 0.256 s is the 256 scans still held by the board, played at 1000 Hz.
    EXPECT_NE(result.err.find("then 0.256 s until the board had played its buffer"),
              std::string::npos)
        << result.err;
}

TEST_F(PlayProgram, ABoardFasterThanItsRateIsNotWaitedForAtTheRate) {
    // At speed 0 the board takes 3000 scans at once: it has shown it plays
    // faster than 1000 Hz, so its last 256 scans take no 0.256 s.
    const std::string file = dir_.write("wave.tsv", MakeTable(3000, 1, false));
    const ChildResult result =
        run({file, "--loops", "1", "--channels", "1", "--rate", "1000"}, {"TALVEX_SIM_SPEED=0"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("played 3000 scans"), std::string::npos) << result.err;
    const std::size_t then = result.err.find("; then ");
    ASSERT_NE(then, std::string::npos) << result.err;
    // Skips the 7 characters of "; then " and parses the drain time that follows.
    const double drain = std::stod(result.err.substr(then + 7));
    // At speed 0 the board has already taken scans faster than the rate, so the drain must come
    // out well below the 0.256 s that the rate alone would give.
    EXPECT_LT(drain, 0.1) << result.err;
    EXPECT_NE(result.err.find(" s until the board had played its buffer", then), std::string::npos)
        << result.err;
}

TEST_F(PlayProgram, AnIdleLevelFollowsTheLastScanAlsoAfterAStopSignal) {
    const std::string file = dir_.write("wave.tsv", MakeTable(30, 2, false));
    const auto expected = dryRunScans(file, {"--channels", "2", "--range", "+-10V"});
    // On ±10V, 0x8000 is the code for 0 V and 0x4000 the code for -5 V, as these names state.
    const Scan zeroVolts = {0x8000, 0x8000};
    const Scan minusFive = {0x4000, 0x4000};

    const ChildResult ended = run(
        {file, "--channels", "2", "--range", "+-10V", "--loops", "1", "--idle", "0"}, captureEnv());
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    auto captured = CapturedScans(capturePath());
    // 30 table scans followed by one 20-scan block of the idle level.
    ASSERT_EQ(captured.size(), 30u + 20u);
    for (std::size_t k = 0; k < 30; ++k)
        ASSERT_EQ(captured[k], expected[k]) << k;
    for (std::size_t k = 30; k < captured.size(); ++k)
        ASSERT_EQ(captured[k], zeroVolts) << k;

    // Real speed is used here, so the signal arrives while the stream is still running.
    clitest::Child child(
        clitest::PlayProgram(),
        {file, "--forever", "--channels", "2", "--range", "+-10V", "--rate", "8192", "--idle=-5"},
        {"TALVEX_SIM_SPEED=1", "TALVEX_SIM_CAPTURE=" + capturePath()}, dir_.path());
    // Exit code 130 is 128 plus SIGINT's number 2.
    const ChildResult stopped = StopWith(SIGINT, child);
    EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
    captured = CapturedScans(capturePath());
    // At least 40 scans means the idle block of 20 follows at least 20 table scans.
    ASSERT_GE(captured.size(), 40u);
    for (std::size_t k = captured.size() - 20; k < captured.size(); ++k)
        ASSERT_EQ(captured[k], minusFive) << k;
    // Every scan before the final idle block must follow the table, wrapping every 30 rows.
    for (std::size_t k = 0; k + 20 < captured.size(); ++k)
        ASSERT_EQ(captured[k], expected[k % 30]) << k;
}

TEST_F(PlayProgram, QuietPrintsNothingWhenAllGoesWell) {
    const std::string file = dir_.write("wave.tsv", MakeTable(30, 2, false));
    // Two loops over 30 rows must still send all 60 scans while printing nothing.
    const ChildResult result = run({file, "--quiet", "--loops", "2"}, captureEnv());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(CapturedScans(capturePath()).size(), 60u);
}

TEST_F(PlayProgram, BoardFailuresGiveTheWindowsTextsAndFail) {
    // fault is one environment entry that makes the simulator fail. texts must each appear in
    // stderr. scansPlayed is the number of scans the capture must hold when the run ends.
    struct Case {
        std::string fault;
        std::vector<std::string> mode;
        std::vector<std::string> texts;
        std::size_t scansPlayed;
    };
    // A function with no @N fails on its first call. With DACOutputProcess@2 on 50 rows, the
    // capture holds exactly the 20 scans of the first block.
    const Case cases[] = {
        {"TALVEX_SIM_FAIL=DACSetBoardRange=1167",
         {"--loops", "5"},
         {"DACSetBoardRange Error 1167: Error 1167 setting board range.\n"
          "The board is not connected (1167).\n"},
         0},
        {"TALVEX_SIM_FAIL=DACOutputProcess@2=1234",
         {"--loops", "5"},
         {"1234 error on DACOutputProcess", "DACOutputProcess Error 1234",
          "Error 1234 launching DAC output process.", "board status 1234",
          "stopped by a board failure"},
         20},
        {"TALVEX_SIM_FAIL=DACOutputProcess=7", {}, {"7 error on DACOutputProcess"}, 0},
        {"TALVEX_SIM_UNPLUGGED=1",
         {"--forever"},
         {"DACSetBoardRange Error 1167", "The board is not connected (1167)."},
         0},
        {"TALVEX_SIM_FAIL=DACOutputSetCount=21",
         {"--loops", "5"},
         {"DACOutputSetCount Error 21: Error 21 setting the output channel count."},
         0},
        {"TALVEX_SIM_FAIL=GenericVendorWrite=50",
         {"--loops", "5"},
         {"GenericVendorWrite Error 50: Error 50 configuring the output channels."},
         0},
    };
    const std::string file = dir_.write("wave.tsv", MakeTable(50, 2, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::string> args{file};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        // Each case starts from the capture environment and adds its own fault.
        auto env = captureEnv();
        env.push_back(c.fault);
        const ChildResult result = run(args, env);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        for (const auto& text : c.texts) {
            EXPECT_NE(result.err.find(text), std::string::npos) << text << " in " << result.err;
        }
        // A failure during setup must leave no captured scans. A later failure leaves only the
        // blocks that were accepted.
        EXPECT_EQ(CapturedScans(capturePath()).size(), c.scansPlayed);
    }
}

// The --idle block is a block like the others: refused, it fails the run with
// its status and meaning. The final line counts the scans of the table the
// board took, the idle block apart.
TEST_F(PlayProgram, ARefusedIdleBlockFailsAndTheSummaryCountsWhatTheBoardTook) {
    struct Case {
        const char* fault; // 201 rows: blocks 1 to 11 hold the table, 12 the idle level
        int exitCode;
        const char* played;
        // tableScans counts the table scans captured in front of any idle scans.
        std::size_t tableScans; // captured, then the idle block when it was taken
        bool idleTaken;
        std::vector<std::string> texts;
    };
    // The case with an empty fault is the baseline: 201 scans in 11 blocks, followed by the idle
    // block.
    const Case cases[] = {
        {"", 0, "played 201 scans in 11 blocks = 1 loop + 0 of 201 rows", 201, true, {}},
        {"TALVEX_SIM_FAIL=DACOutputProcess@12=31",
         1,
         "played 201 scans in 11 blocks = 1 loop + 0 of 201 rows",
         201,
         false,
         {"the --idle block was refused: 31 error on DACOutputProcess\n"
          "DACOutputProcess Error 31: Error 31 launching DAC output process.\n"
          "The board is not working (31).\n",
          "board status 0; the --idle block was refused, board status 31 (the board is not "
          "working)"}},
        {"TALVEX_SIM_FAIL=DACOutputProcess@11=31",
         1,
         "played 200 scans in 10 blocks = 0 loops + 200 of 201 rows",
         200,
         true,
         {"31 error on DACOutputProcess", "The board is not working (31).",
          "board status 31 (the board is not working), stopped by a board failure"}},
        {"TALVEX_SIM_FAIL=DACOutputProcess@11=31,DACOutputProcess@12=29",
         1,
         "played 200 scans in 10 blocks",
         200,
         false,
         {"31 error on DACOutputProcess", "the --idle block was refused: 29 error on",
          "stopped by a board failure; the --idle block was refused, board status 29"}},
    };
    const std::vector<std::string> settings{"--channels", "2", "--range", "+-10V"};
    const std::string file = dir_.write("wave.tsv", MakeTable(201, 2, false));
    const auto expected = dryRunScans(file, settings);
    const Scan fiveVolts = {0xc000, 0xc000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::string> args{file, "--loops", "1", "--idle", "5"};
        args.insert(args.end(), settings.begin(), settings.end());
        auto env = captureEnv();
        // An empty fault string means no entry is added to the environment.
        if (*c.fault) env.push_back(c.fault);
        const ChildResult result = run(args, env);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.played), std::string::npos) << result.err;
        // A message saying the idle block was refused must appear exactly when idleTaken is false.
        EXPECT_EQ(result.err.find("--idle block was refused") == std::string::npos, c.idleTaken)
            << result.err;
        for (const std::string& text : c.texts)
            EXPECT_NE(result.err.find(text), std::string::npos) << text << " in " << result.err;
        const auto captured = CapturedScans(capturePath());
        // An accepted idle block adds 20 scans at 5 V.
        ASSERT_EQ(captured.size(), c.tableScans + (c.idleTaken ? 20 : 0));
        for (std::size_t k = 0; k < captured.size(); ++k)
            ASSERT_EQ(captured[k], k < c.tableScans ? expected[k] : fiveVolts) << "scan " << k;
    }
}

// A capture on a full disk: the simulator says so, refuses the block, and the play fails.
TEST_F(PlayProgram, ACaptureThatCannotBeWrittenFailsThePlay) {
    const std::string file = dir_.write("wave.tsv", MakeTable(50, 2, false));
    // Writes to /dev/full fail with "No space left on device". The simulator turns that into a
    // refused block with status 29.
    const ChildResult result =
        run({file, "--loops", "3"}, {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=/dev/full"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    for (const char* text : {"capture file '/dev/full' could not be written (No space left",
                             "29 error on DACOutputProcess", "stopped by a board failure"})
        EXPECT_NE(result.err.find(text), std::string::npos) << text << " in " << result.err;
}

TEST_F(PlayProgram, AConversionFailureGivesTheWindowsTextAndSendsNothing) {
    // Row 2, column 2 holds "abc", so the message must point at :2:2.
    const std::string file = dir_.write("bad.tsv", "1\t2\n3\tabc\n");
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "play");
        std::vector<std::string> args{file, "--channels", "2"};
        if (dryRun) args.push_back("--dry-run");
        // The capture environment is passed on both passes, but only the play pass checks it, and
        // it must find no scan at all: even row 1, which is valid, is not sent.
        const ChildResult result = run(args, captureEnv());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("'abc' is not a valid floating point value"), std::string::npos)
            << result.err;
        if (dryRun) {
            EXPECT_EQ(result.err, file + ":2:2: 'abc' is not a valid floating point value\n");
        }
        if (!dryRun) {
            EXPECT_EQ(CapturedScans(capturePath()).size(), 0u);
        }
    }
    // Only the channels played are converted: column 1 is never read on one channel.
    const ChildResult one = run({file, "--channels", "1", "--dry-run", "--codes", "--quiet"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
}

TEST_F(PlayProgram, AFileThatFailsToLoadSaysWhy) {
    const std::string missing = (dir_.path() / "missing.tsv").string();
    const std::string empty = dir_.write("empty.tsv", "");
    // The explicit length 6 keeps the leading NUL byte, which the const char* constructor would
    // treat as the end of the string.
    const std::string nulFirst = dir_.write("nul.tsv", std::string("\0 1\t2\n", 6));
    // The directory itself is passed as a file, as the fourth way for loading to fail.
    for (const std::string& file : {missing, empty, nulFirst, dir_.path().string()}) {
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(file + (dryRun ? " dry run" : " play"));
            std::vector<std::string> args{file};
            if (dryRun) args.push_back("--dry-run");
            const ChildResult result = run(args);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.out, "");
            const auto lines = Lines(result.err);
            ASSERT_EQ(lines.size(), 1u) << result.err;
            EXPECT_EQ(lines[0].rfind(file + ": ", 0), 0u) << lines[0];
            // The line must have more than the "file: " prefix, meaning a reason of at least three
            // characters.
            EXPECT_GT(lines[0].size(), file.size() + 4) << lines[0];
        }
    }
}

TEST_F(PlayProgram, BadArgumentsExitTwoWithAHint) {
    const std::string file = dir_.write("wave.tsv", MakeTable(20, 1, false));
    // Each case is rejected before any board is opened: a rate, range or channel count that the
    // program refuses, an unknown option, no arguments at all, and two modes that conflict.
    const std::vector<std::string> cases[] = {
        {file, "--rate", "100"},
        {file, "--range", "7V"},
        {file, "--channels", "0"},
        {file, "--bogus"},
        {},
        {file, "--once", "--forever"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ChildResult result = run(args, captureEnv());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("pellorin-play: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
        // Argument errors must leave the capture empty.
        EXPECT_EQ(CapturedScans(capturePath()).size(), 0u);
    }
    const ChildResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: pellorin-play FILE"), std::string::npos);
}

// Waits until the program has loaded the table (its summary is out), then signals it.
ChildResult StopWith(int signal, clitest::Child& child) {
    // Polls the child's stdout for the summary line, since " Rows, " is printed once the table has
    // loaded. It gives up on waiting after 30 s and signals anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child.out().find(" Rows, ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The extra 200 ms lets the stream start before the signal arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    child.signal(signal);
    auto result = child.wait(std::chrono::seconds(30));
    // On a timeout the failure is recorded and an empty result is returned. The caller's checks
    // then fail on it instead of blocking.
    if (!result) {
        ADD_FAILURE() << "still running 30 s after signal " << signal;
        return {};
    }
    return *result;
}

TEST_F(PlayProgram, SigintOrSigtermEndTheStreamAfterTheCurrentBlock) {
    struct Case {
        int signal;
        int exitCode;
        const char* speed;
    };
    const Case cases[] = {
        {SIGINT, 130, "TALVEX_SIM_SPEED=1"},
        {SIGTERM, 143, "TALVEX_SIM_SPEED=1"},
        {SIGINT, 130, "TALVEX_SIM_SPEED=0"},
    };
    const std::string file = dir_.write("wave.tsv", MakeTable(37, 3, false));
    const auto expected = dryRunScans(file, {"--channels", "3"});
    ASSERT_EQ(expected.size(), 37u);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.speed);
        // At full speed a capture would fill the disk; it is checked at real time only.
        std::vector<std::string> env{c.speed};
        // Capture is turned on only for the "TALVEX_SIM_SPEED=1" entries.
        const bool capture = std::string(c.speed).ends_with("1");
        if (capture) env.push_back("TALVEX_SIM_CAPTURE=" + capturePath());
        clitest::Child child(clitest::PlayProgram(),
                             {file, "--forever", "--channels", "3", "--rate", "8192"}, env,
                             dir_.path());
        const ChildResult result = StopWith(c.signal, child);
        // termSignal 0 means the child ended through its own exit code, not by being killed by the
        // signal. SIGTERM gives 128 + 15 = 143.
        EXPECT_EQ(result.termSignal, 0);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // A Child's stderr does not pass through run(), so the warnings are removed here.
        const auto lines = Lines(Unwarned(result.err));
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("played ", 0), 0u) << lines[0];
        const std::string stopped =
            std::string("stopped by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM");
        EXPECT_NE(lines[0].find(stopped), std::string::npos) << lines[0];
        if (!capture) continue;
        const auto captured = CapturedScans(capturePath());
        EXPECT_GT(captured.size(), 0u);
        // The stream stops after the current block, so the capture holds whole blocks of 20 scans.
        EXPECT_EQ(captured.size() % 20, 0u);
        EXPECT_NE(lines[0].find("played " + std::to_string(captured.size()) + " scans"),
                  std::string::npos)
            << lines[0];
        for (std::size_t k = 0; k < captured.size(); ++k) {
            ASSERT_EQ(captured[k], expected[k % expected.size()]) << "scan " << k;
        }
    }
}

} // namespace

namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Restarts the search one character after each hit, so overlapping occurrences are counted
    // too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(PlayProgramOnATerminal, RedrawsTheProgressLineInPlaceAtMostTenTimesASecond) {
    clitest::TempDir dir;
    const std::string file = dir.write("wave.tsv", MakeTable(300, 2, false));
    const auto start = std::chrono::steady_clock::now();
    // Stderr is given a terminal, so the program draws its progress line with '\r' and the erase
    // sequence \033[K.
    const ChildResult result = clitest::RunWithTerminalStderr(
        {file, "--seconds", "1", "--rate", "1000", "--channels", "2"}, {"TALVEX_SIM_SPEED=1"},
        dir.path());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("\rrow "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" of 300, "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("1000 Hz, board ok\033[K"), std::string::npos) << result.err;
    // The final line replaces the progress line and stays.
    EXPECT_NE(result.err.find("\r\033[Kplayed 1000 scans in 50 blocks"), std::string::npos)
        << result.err;
    // Two forced redraws for the status texts, the rest at most every 100 ms.
    EXPECT_LE(Occurrences(result.err, "\rrow "), std::size_t(seconds * 10) + 3) << result.err;
    // Stdout carries only the summary line, since --codes is not given.
    EXPECT_EQ(result.out, "wave.tsv - 300 Rows, 2 Cols\n");
}

} // namespace
