// How pellorin-play takes its table: from standard input, a table with
// nothing to play, and where a cell that is no number sits.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clitest::ChildResult;

// A header line and three data rows, all ending in CRLF; the values -5 to 5 fit the +-5V range the
// first test sets. The summary counts the header too: 4 Rows, 2 Cols.
const std::string kTable = "time\tv\r\n0\t-5\r\n0.001\t2.5\r\n0.002\t5\r\n";

class TableInput : public testing::Test {
protected:
    std::string capturePath() const { return (dir_.path() / "capture.tsv").string(); }
    // The environment of the runs whose scans are read back through capturedCodes().
    std::vector<std::string> captureEnv() const {
        return {"TALVEX_SIM_SPEED=0", "TALVEX_SIM_CAPTURE=" + capturePath()};
    }
    // The capture file without its '#' header and time column.
    std::vector<std::string> capturedCodes() const {
        std::vector<std::string> lines;
        const std::string text = clitest::ReadFile(capturePath());
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            // A last line without a newline runs to the end of the text.
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            // A line with no tab makes find return npos, and npos + 1 wraps to 0, so the whole
            // line is kept.
            if (!line.empty() && line[0] != '#') lines.push_back(line.substr(line.find('\t') + 1));
            at = end + 1;
        }
        return lines;
    }
    clitest::TempDir dir_;
};

TEST_F(TableInput, ReadsStandardInputForTheFileNameDash) {
    const std::string file = dir_.write("t.tsv", kTable);
    const std::vector<std::string> settings{"--channels", "2", "--range", "+-5V"};
    // Every run puts the table name first and the same settings after it, so the file run and the
    // pipe run differ only in the name "-".
    const auto args = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> all{name};
        all.insert(all.end(), settings.begin(), settings.end());
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };

    const ChildResult named =
        clitest::Run(args(file, {"--dry-run", "--codes"}), {"TALVEX_SIM_SPEED=0"}, dir_.path());
    const ChildResult piped = clitest::RunWithInput(args("-", {"--dry-run", "--codes"}),
                                                    {"TALVEX_SIM_SPEED=0"}, dir_.path(), kTable);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    // The summary names standard input "stdin"; the codes are the file's.
    const std::string summary = "t.tsv - 4 Rows, 2 Cols\n";
    ASSERT_EQ(named.out.substr(0, summary.size()), summary);
    // The whole piped output is compared, so any difference in the code lines or an extra line
    // fails, not only a wrong name.
    EXPECT_EQ(piped.out, "stdin - 4 Rows, 2 Cols\n" + named.out.substr(summary.size()));

    // Played, the board gets the same scans.
    const ChildResult played =
        clitest::Run(args(file, {"--loops", "2"}), captureEnv(), dir_.path());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::vector<std::string> fromFile = capturedCodes();
    // The 8 lines captured from the file run are the reference the piped run must reproduce line
    // for line.
    ASSERT_EQ(fromFile.size(), 8u);
    const ChildResult playedPiped =
        clitest::RunWithInput(args("-", {"--loops", "2"}), captureEnv(), dir_.path(), kTable);
    EXPECT_EQ(playedPiped.exitCode, 0) << playedPiped.err;
    EXPECT_EQ(capturedCodes(), fromFile);
}

TEST_F(TableInput, NamesStandardInputInItsWarnings) {
    const ChildResult result = clitest::RunWithInput(
        {"-", "--dry-run", "--channels", "1"}, {"TALVEX_SIM_SPEED=0"}, dir_.path(), "volts\n1\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("stdin: warning: line 1 "), std::string::npos) << result.err;
}

TEST_F(TableInput, WarnsOfALastLineWithoutNewlineOnStandardInput) {
    const std::string warning =
        "stdin: warning: the last line ends without a newline: the input may have been cut off\n";
    // LF, CRLF and a lone CR each end the last line; only "3" with nothing after it warns.
    const struct {
        std::string input;
        bool warned;
    } cases[] = {{"1\n2\n3", true}, {"1\n2\n3\n", false}, {"1\r\n2\r\n", false}, {"1\r2\r", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildResult result = clitest::RunWithInput(
            {"-", "--dry-run", "--channels", "1"}, {"TALVEX_SIM_SPEED=0"}, dir_.path(), c.input);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find(warning) != std::string::npos, c.warned) << result.err;
    }
    // A file may end without a newline: that is how many editors save.
    const std::string file = dir_.write("t.tsv", "1\n2\n3");
    const ChildResult named =
        clitest::Run({file, "--dry-run", "--channels", "1"}, {"TALVEX_SIM_SPEED=0"}, dir_.path());
    // No message mentioning a newline may appear at all for a named file.
    EXPECT_EQ(named.err.find("newline"), std::string::npos) << named.err;
}

TEST_F(TableInput, NamesStandardInputInItsFailures) {
    struct Case {
        std::string input;
        std::string err;
    };
    const Case cases[] = {
        {"", "stdin: holds no lines\n"},
        {"1\t2\n3\tabc\n", "stdin:2:2: 'abc' is not a valid floating point value\n"},
        {"time,volts\n", "stdin: no column holds a number\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ChildResult result =
            clitest::RunWithInput({"-", "--dry-run", "--quiet", "--channels", "2"},
                                  {"TALVEX_SIM_SPEED=0"}, dir_.path(), c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(TableInput, RefusesATableWithoutAnyNumericColumn) {
    const char* const tables[] = {
        "Time\tCh1\tCh2\n",                  // a header and no data
        "%OpenBCI Raw EEG Data\n%\n",        // comments only
        "\n\n\n",                            // empty lines
        "12:00:01\tstart\n12:00:02\tstop\n", // text in every cell
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const std::string file = dir_.write("none.tsv", table);
        // A dry run and a played run must refuse the table the same way, with nothing on standard
        // output and nothing captured.
        for (const bool dryRun : {true, false}) {
            std::vector<std::string> args{file, "--loops", "2"};
            if (dryRun) args.push_back("--dry-run");
            // Removing the capture first keeps an earlier run's file from being read as this
            // run's.
            std::filesystem::remove(capturePath());
            const ChildResult result = clitest::Run(args, captureEnv(), dir_.path());
            EXPECT_EQ(result.exitCode, 1) << (dryRun ? "dry run" : "play");
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, file + ": no column holds a number\n");
            EXPECT_TRUE(capturedCodes().empty()) << "nothing reaches the board";
        }
    }
    // One numeric column among text ones is enough.
    const std::string one = dir_.write("one.tsv", "name\tv\nA\t1\n");
    // A table whose only numeric column sits beside a text one must load.
    EXPECT_EQ(clitest::Run({one, "--dry-run"}, {"TALVEX_SIM_SPEED=0"}, dir_.path()).exitCode, 0);
}

TEST_F(TableInput, PlacesACellThatIsNoNumberByLineAndColumn) {
    // The dropped text column still counts: the bad cell is in the file's third column.
    const std::string file = dir_.write("bad.csv", "t,name,v\n0,a,1\n1,b,oops\n");
    const ChildResult result = clitest::Run({file, "--dry-run", "--quiet", "--channels", "2"},
                                            {"TALVEX_SIM_SPEED=0"}, dir_.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, file + ":3:3: 'oops' is not a valid floating point value\n");
}

// A cell or a file name never reaches the terminal as control characters: a
// cell that retitles the terminal shows escaped; markup is plain text already.
TEST_F(TableInput, ShowsControlCharactersOfACellEscaped) {
    struct Case {
        std::string cell;
        std::string shown;
    };
    const Case cases[] = {
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"a\xc2\x9b"
         "31m",
         "a\\xc2\\x9b31m"}, // U+009B, CSI as one character
        {"<b>bold</b>", "<b>bold</b>"},
        {"\xc2\xb1"
         "5V",
         "\xc2\xb1"
         "5V"}, // '±': printable UTF-8 is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string file = dir_.write("bad.tsv", "1\n" + c.cell + "\n");
        for (const bool dryRun : {true, false}) {
            std::vector<std::string> args{file, "--quiet", "--channels", "1"};
            if (dryRun) args.push_back("--dry-run");
            const ChildResult result = clitest::Run(args, captureEnv(), dir_.path());
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err,
                      file + ":2:1: '" + c.shown + "' is not a valid floating point value\n");
        }
    }
    // A name with an escape: the summary, the warnings and the failures show it escaped.
    const std::string file = dir_.write("t\x1b[31m.tsv", "volts\n1\nx\n");
    // The expected name is the full path, with the ESC byte written out as the four characters
    // \x1b.
    const std::string shown = (dir_.path() / "t\\x1b[31m.tsv").string();
    const ChildResult result =
        clitest::Run({file, "--dry-run", "--channels", "1"}, {"TALVEX_SIM_SPEED=0"}, dir_.path());
    EXPECT_EQ(result.exitCode, 1);
    // The summary shows the name without its directory, escaped as well.
    EXPECT_EQ(result.out, "t\\x1b[31m.tsv - 3 Rows, 1 Cols\n");
    // No raw ESC byte may remain anywhere in standard error, the warnings included.
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(shown + ":3:1: 'x'"), std::string::npos) << result.err;
}

} // namespace

namespace {

// Data a load leaves out is warned of with its line, and the streamed quiet
// dry run (which prints no warning) plays exactly what the whole load does.
TEST_F(TableInput, DataLeftOutIsWarnedOfWithItsLine) {
    struct Case {
        const char* name;
        std::string content;
        const char* warning;
        const char* summary;
    };
    const Case cases[] = {
        {"nul.tsv",
         std::string("1\t2\n3\t4\0"
                     "5\n6\t7\n8\t9\n",
                     18),
         "nul.tsv: warning: line 2 ends at a NUL byte: the 10 bytes after it are not read\n",
         "nul.tsv - 2 Rows, 2 Cols\n"},
        {"cut.tsv", "1\t2\n3\t4\n5",
         "cut.tsv: warning: line 3 ends without a line break after 1 of the 2 cells of the line "
         "before: the file may have been cut off\n",
         "cut.tsv - 3 Rows, 2 Cols\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_.write(c.name, c.content);
        const std::vector<std::string> args{file, "--channels", "2", "--dry-run", "--codes"};
        // The first run warns; its summary line must match, and the code lines follow it.
        const ChildResult warned = clitest::Run(args, {"TALVEX_SIM_SPEED=0"}, dir_.path());
        EXPECT_EQ(warned.exitCode, 0) << warned.err;
        EXPECT_NE(warned.err.find(c.warning), std::string::npos) << warned.err;
        EXPECT_EQ(warned.out.substr(0, std::string(c.summary).size()), c.summary);
        // The same arguments plus --quiet must print no warning and give the code lines of the
        // whole load, without the summary line.
        std::vector<std::string> quiet = args;
        quiet.push_back("--quiet");
        const ChildResult streamed = clitest::Run(quiet, {"TALVEX_SIM_SPEED=0"}, dir_.path());
        EXPECT_EQ(streamed.exitCode, 0) << streamed.err;
        EXPECT_EQ(streamed.err, "");
        EXPECT_EQ(streamed.out, warned.out.substr(std::string(c.summary).size()));
    }
}

} // namespace
