/*
 * Tests the command-line parser and the text helpers beside it, calling them in-process rather
 * than through a child program. ParseArguments returns a ParseResult that holds either filled
 * Options or an error line: accepted cases check the fields each spelling sets, and refused cases
 * check that no options come back and that the error contains a given fragment. ScansToPlay turns
 * parsed options plus a row count into the number of scans to send. ProgressText, FinalText and
 * FormatDuration turn a StreamState or a number of seconds into the status lines the program
 * prints.
 */
#include "cli/Options.h"
#include "cli/Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using cli::Options;
using cli::ParseArguments;
using cli::PlayMode;

// Takes the vector by value, so each test can pass a braced list of string literals straight in.
cli::ParseResult Parse(std::vector<std::string_view> args) {
    return ParseArguments(args);
}

// One accepted command line and the fields it must set; range is an index, which the cases pin as
// 0-5V → 0, ±5V → 1, 0-10V → 2 and ±10V → 3.
struct Accepted {
    std::vector<std::string_view> args;
    std::size_t channels;
    int range;
    int rate;
    PlayMode mode;
    std::uint64_t loops;
    double seconds;
};

TEST(ParseArguments, AcceptsEveryDocumentedSpelling) {
    const Accepted cases[] = {
        {{"wave.tsv"}, 8, 2, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--channels", "1"}, 1, 2, 1000, PlayMode::Once, 1, 0},
        {{"--channels=16", "wave.tsv"}, 16, 2, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range", "0-5V"}, 8, 0, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range", "\u00b15V"}, 8, 1, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range", "0-10V"}, 8, 2, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range", "\u00b110V"}, 8, 3, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range", "+-5V"}, 8, 1, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--range=+-10V"}, 8, 3, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--rate", "256"}, 8, 2, 256, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--rate=8192"}, 8, 2, 8192, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--once"}, 8, 2, 1000, PlayMode::Once, 1, 0},
        {{"wave.tsv", "--loops", "3"}, 8, 2, 1000, PlayMode::Loops, 3, 0},
        {{"wave.tsv", "--seconds", "2.5"}, 8, 2, 1000, PlayMode::Seconds, 1, 2.5},
        {{"wave.tsv", "--seconds=0.1"}, 8, 2, 1000, PlayMode::Seconds, 1, 0.1},
        {{"wave.tsv", "--forever"}, 8, 2, 1000, PlayMode::Forever, 1, 0},
        {{"--", "--odd-name.tsv"}, 8, 2, 1000, PlayMode::Once, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto result = Parse(c.args);
        // ASSERT stops the whole test at the first refused case, because *result.options below
        // would have nothing to read.
        ASSERT_TRUE(result.options.has_value()) << result.error;
        EXPECT_TRUE(result.error.empty());
        const Options& o = *result.options;
        EXPECT_EQ(o.channels, c.channels);
        EXPECT_EQ(o.range, c.range);
        EXPECT_EQ(o.rate, c.rate);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.loops, c.loops);
        // seconds come from parsed decimal text such as "0.1", so a tolerant double comparison is
        // used rather than exact equality.
        EXPECT_DOUBLE_EQ(o.seconds, c.seconds);
        EXPECT_FALSE(o.file.empty());
    }
}

// Flags may come before and after the file; the one bare argument becomes file whatever its
// position.
TEST(ParseArguments, ReadsFlagsAndTheFile) {
    const auto result = Parse({"--dry-run", "--codes", "data/wave.tsv", "--stats", "--quiet"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->file, "data/wave.tsv");
    EXPECT_TRUE(result.options->dryRun);
    EXPECT_TRUE(result.options->codes);
    EXPECT_TRUE(result.options->stats);
    EXPECT_TRUE(result.options->quiet);
    EXPECT_FALSE(result.options->help);

    // --help and --version are accepted with no table file, unlike "--dry-run" alone, which is
    // refused further down, and --version does not set help.
    const auto help = Parse({"--help"});
    ASSERT_TRUE(help.options) << help.error;
    EXPECT_TRUE(help.options->help);

    const auto version = Parse({"--version"});
    ASSERT_TRUE(version.options) << version.error;
    EXPECT_TRUE(version.options->version);
    EXPECT_FALSE(version.options->help);
}

// message is only a fragment searched for with find, so later cases name just the part that
// differs, such as "not '17'".
struct Refused {
    std::vector<std::string_view> args;
    std::string_view message; // a part of the error line
};

TEST(ParseArguments, ReadsTheTableAsChosen) {
    // skip, columns, run and the two rate flags are what the table-reading options set; rate is
    // checked too because --resample replaces it.
    struct Case {
        std::vector<std::string_view> args;
        std::size_t skip;
        std::string columns;
        std::size_t run;
        bool rateFromFile;
        bool resample;
        int rate;
    };
    // The value run takes for "--run=all"; every other case leaves run at 0.
    constexpr std::size_t kAll = waveform::ReadChoice::kAllRuns;
    // Defaults are skip 0, columns "" as ColumnListText renders no choice, run 0 and rate 1000. In
    // the last row a second --resample replaces the first, so the rate becomes 600.
    const Case cases[] = {
        {{"w.csv", "--skip-lines", "2", "--columns", "2-"}, 2, "2-", 0, false, false, 1000},
        {{"w.csv", "--columns=3,1", "--run", "2"}, 0, "3,1", 2, false, false, 1000},
        {{"w.csv", "--run=all", "--skip-lines=0"}, 0, "", kAll, false, false, 1000},
        {{"w.csv", "--rate", "file"}, 0, "", 0, true, false, 1000},
        {{"w.csv", "--resample", "8192"}, 0, "", 0, false, true, 8192},
        {{"w.csv", "--resample", "500", "--resample", "600"}, 0, "", 0, false, true, 600},
    };
    for (const Case& c : cases) {
        const auto result = Parse(c.args);
        ASSERT_TRUE(result.options) << result.error;
        const Options& o = *result.options;
        EXPECT_EQ(o.read.skipLines, c.skip);
        // The column choice is compared through its text form, so "2-" and "3,1" must render back
        // exactly as they were written.
        EXPECT_EQ(waveform::ColumnListText(o.read.columns), c.columns);
        EXPECT_EQ(o.read.run, c.run);
        EXPECT_EQ(o.rateFromFile, c.rateFromFile);
        EXPECT_EQ(o.resample, c.resample);
        EXPECT_EQ(o.rate, c.rate);
    }
}

TEST(ParseArguments, RefusesWithAMessageThatNamesTheArgument) {
    // The allowed --idle band follows --range whichever comes first, as in "--idle=5.01" before
    // "--range 0-5V". --seconds must round to at least one scan: 0.00001 s at 1000 Hz is 0.01 scan
    // and 0.001 s at 256 Hz is 0.256 scan, both refused, while 0.0005 s (half a scan) is accepted
    // in the ScansToPlay test. The --rate/--resample conflict message names the two options in the
    // order they were given.
    const Refused cases[] = {
        {{}, "no table file given"},
        {{"--dry-run"}, "no table file given"},
        {{"a.tsv", "b.tsv"}, "one table file at a time: got 'a.tsv' and 'b.tsv'"},
        {{"a.tsv", "--channels", "0"}, "--channels must be a whole number from 1 to 16, not '0'"},
        {{"a.tsv", "--channels", "17"}, "not '17'"},
        {{"a.tsv", "--channels", "4x"}, "not '4x'"},
        {{"a.tsv", "--channels", "-3"}, "not '-3'"},
        {{"a.tsv", "--channels"}, "--channels needs a value"},
        {{"a.tsv", "--range", "12V"}, "--range: unknown range '12V'"},
        {{"a.tsv", "--range", ""}, "--range: unknown range ''"},
        {{"a.tsv", "--rate", "255"},
         "--rate must be a whole number of hertz from 256 to 8192, not '255'"},
        {{"a.tsv", "--rate", "8193"}, "not '8193'"},
        {{"a.tsv", "--rate", "1000.5"}, "not '1000.5'"},
        {{"a.tsv", "--rate"}, "--rate needs a value"},
        {{"a.tsv", "--loops", "0"}, "--loops must be a whole number of at least 1, not '0'"},
        {{"a.tsv", "--loops", "two"}, "not 'two'"},
        {{"a.tsv", "--seconds", "0"}, "--seconds must be a number of seconds above 0"},
        {{"a.tsv", "--seconds", "-1"}, "not '-1'"},
        {{"a.tsv", "--seconds", "inf"}, "not 'inf'"},
        {{"a.tsv", "--seconds", "nan"}, "not 'nan'"},
        {{"a.tsv", "--once", "--forever"}, "--once and --forever cannot be combined"},
        {{"a.tsv", "--loops", "2", "--seconds", "1"}, "--loops and --seconds cannot be combined"},
        {{"a.tsv", "--forever", "--loops=2"}, "--forever and --loops cannot be combined"},
        {{"a.tsv", "--fast"}, "unknown option '--fast'"},
        {{"a.tsv", "-x"}, "unknown option '-x'"},
        {{"a.tsv", "--dry-run=yes"}, "--dry-run takes no value"},
        {{"a.tsv", "--idle", "20"}, "--idle 20: outside 0-10V"},
        {{"a.tsv", "--idle", "-0.5"}, "--idle -0.5: outside 0-10V"},
        {{"a.tsv", "--idle=5.01", "--range", "0-5V"}, "--idle 5.01: outside 0-5V"},
        {{"a.tsv", "--range", "+-5V", "--idle", "-6"}, "--idle -6: outside \u00b15V"},
        {{"a.tsv", "--idle", "-10.5", "--range", "+-10V"}, "--idle -10.5: outside \u00b110V"},
        // The mistake is where it is: --idle lost its value, not FILE.
        {{"--idle", "--plot", "x.png", "FILE"},
         "--idle takes 'hold' or a level in volts such as 0 or -2.5, not '--plot'"},
        {{"a.tsv", "--plot"}, "--plot needs a value"},
        {{"a.tsv", "--plot="}, "--plot needs the name of a PNG file to write"},
        {{"a.tsv", "--plot", "-q"},
         "--plot: refusing to write a file named '-q', which looks like an option (write ./-q"},
        {{"a.tsv", "--plot=--quiet"}, "refusing to write a file named '--quiet'"},
        {{"a.tsv", "--plot", "o.png", "--width", "99"},
         "--width must be a whole number of pixels from 100 to 10000, not '99'"},
        {{"a.tsv", "--plot", "o.png", "--height=10001"}, "--height must be a whole number"},
        {{"a.tsv", "--plot", "o.png", "--width", "8e2"}, "not '8e2'"},
        {{"a.tsv", "--height", "300"},
         "--width and --height size the picture of --plot, which is missing"},
        {{"a.tsv", "--seconds", "0.00001"}, "--seconds 0.00001: less than one scan at 1000 Hz"},
        {{"a.tsv", "--seconds", "0.001", "--rate", "256"},
         "--seconds 0.001: less than one scan at 256 Hz"},
        {{"a.tsv", "--seconds", "1000000001"}, "at most 1000000000 (such as 2.5), not"},
        {{"a.tsv", "--plot", "o.png", "--loops", "2"},
         "--loops does not go with --plot, which draws what would play and plays nothing"},
        {{"a.tsv", "--forever", "--plot", "o.png"}, "--forever does not go with --plot"},
        {{"a.tsv", "--plot", "o.png", "--codes"}, "--codes does not go with --plot"},
        {{"a.tsv", "--plot", "o.png", "--stats"}, "--stats does not go with --plot"},
        {{"a.tsv", "--plot", "o.png", "--idle", "0"}, "--idle does not go with --plot"},
        {{"a.tsv", "--columns", "0"}, "--columns: '0' is no column"},
        {{"a.tsv", "--columns", "3-1"}, "--columns: '3-1' is no column"},
        {{"a.tsv", "--skip-lines", "-1"}, "--skip-lines must be a whole number of lines, not '-1'"},
        {{"a.tsv", "--run", "0"}, "--run takes 'all' or the number of a run from 1, not '0'"},
        {{"a.tsv", "--rate", "files"},
         "--rate must be a whole number of hertz from 256 to 8192, not 'files'"},
        {{"a.tsv", "--resample", "100"},
         "--resample must be a whole number of hertz from 256 to 8192, not '100'"},
        {{"a.tsv", "--rate", "file", "--resample", "1000"},
         "--rate file and --resample 1000 cannot be combined"},
        {{"a.tsv", "--resample", "1000", "--rate", "500"},
         "--resample 1000 and --rate 500 cannot be combined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto result = Parse(c.args);
        // EXPECT rather than ASSERT, so one case that is wrongly accepted does not hide the ones
        // after it.
        EXPECT_FALSE(result.options.has_value());
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

// width and height are only checked when file is not empty.
struct PlotCase {
    std::vector<std::string_view> args;
    std::string_view file; // empty: no picture
    int width, height;
};

TEST(ParseArguments, ReadsThePlotOptionsWithTheOthers) {
    // --plot without --width or --height gives 1200×400. --width applies even when it comes before
    // the file and before --plot, giving 100×400. "./-q" is accepted where a bare "-q" is refused,
    // and "--idle hold" goes with --plot although "--idle 0" does not.
    const PlotCase cases[] = {
        {{"t.tsv", "--channels", "2"}, "", 0, 0},
        {{"t.tsv", "--plot", "o.png"}, "o.png", 1200, 400},
        {{"--plot=o.png", "t.tsv", "--width", "800", "--height=300", "--rate", "2000"},
         "o.png",
         800,
         300},
        {{"--width", "100", "t.tsv", "--plot", "./-q"}, "./-q", 100, 400},
        {{"t.tsv", "--once", "--dry-run", "--idle", "hold", "--plot", "o.png"}, "o.png", 1200, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto result = Parse(c.args);
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.options->file, "t.tsv");
        // ASSERT here guarantees plot is engaged before it is dereferenced below; cases with no
        // picture then skip the rest.
        ASSERT_EQ(result.options->plot.has_value(), !c.file.empty());
        if (c.file.empty()) continue;
        EXPECT_EQ(result.options->plot->file, c.file);
        EXPECT_EQ(result.options->plot->width, c.width);
        EXPECT_EQ(result.options->plot->height, c.height);
    }
    // After "--" every argument is the table's name.
    const auto named = Parse({"--", "--plot"});
    ASSERT_TRUE(named.options) << named.error;
    EXPECT_EQ(named.options->file, "--plot");
    EXPECT_FALSE(named.options->plot);
}

TEST(ParseArguments, ReadsWhatThePictureDraws) {
    const auto result = Parse(
        {"t.tsv", "--show", "1,3-4,16", "--from", "10", "--plot", "o.png", "--to=20", "--lanes"});
    ASSERT_TRUE(result.options) << result.error;
    const cli::PlotRequest& plot = *result.options->plot;
    EXPECT_EQ(plot.lanes, true);
    // hidden is a mask with one bit per channel, bit 0 for channel 1. "1,3-4,16" clears bits 0, 2,
    // 3 and 15 and leaves every other bit set, including those above channel 16.
    EXPECT_EQ(plot.hidden, ~((1u << 0) | (1u << 2) | (1u << 3) | (1u << 15)));
    EXPECT_EQ(plot.fromRow, 10u);
    EXPECT_EQ(plot.toRow, 20u);
    // Without --show nothing is hidden (mask 0), and without --from fromRow stays empty;
    // --overlaid gives lanes false.
    const auto plain = Parse({"t.tsv", "--plot", "o.png", "--overlaid"});
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_EQ(plain.options->plot->lanes, false);
    EXPECT_EQ(plain.options->plot->hidden, 0u);
    EXPECT_FALSE(plain.options->plot->fromRow);
    // "9-12" is valid text but is refused because only the default 8 channels play. --lanes and
    // --from without --plot are refused like --width, and "--to 5" after "--from 9" is refused
    // because it names the earlier row.
    const Refused refused[] = {
        {{"t.tsv", "--plot", "o.png", "--show", "0"},
         "--show takes channels from 1 to 16 like 1,3,5-8, not '0'"},
        {{"t.tsv", "--plot", "o.png", "--show", "17"}, "not '17'"},
        {{"t.tsv", "--plot", "o.png", "--show", "4-2"}, "not '4-2'"},
        {{"t.tsv", "--plot", "o.png", "--show", "1,,2"}, "not '1,,2'"},
        {{"t.tsv", "--plot", "o.png", "--show", "9-12"},
         "--show names none of the 8 channels that play"},
        {{"t.tsv", "--lanes"}, "--lanes shapes the picture of --plot, which is missing"},
        {{"t.tsv", "--from", "3"}, "--from shapes the picture of --plot, which is missing"},
        {{"t.tsv", "--plot", "o.png", "--lanes", "--overlaid"},
         "--lanes and --overlaid cannot be combined"},
        {{"t.tsv", "--plot", "o.png", "--lanes=yes"}, "--lanes takes no value"},
        {{"t.tsv", "--plot", "o.png", "--from", "0"}, "--from takes a row number from 1, not '0'"},
        {{"t.tsv", "--plot", "o.png", "--from", "9", "--to", "5"}, "--to 5 comes before --from 9"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = Parse(c.args);
        EXPECT_FALSE(r.options.has_value());
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST(ParseArguments, SameModeTwiceIsNotAConflict) {
    // Repeating one mode is allowed and the later value wins, unlike two different modes, which
    // are refused above.
    const auto result = Parse({"a.tsv", "--loops", "2", "--loops", "5"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->loops, 5u);
}

TEST(UsageText, NamesEveryOption) {
    // Only checks that each option's name appears somewhere in the text, not how it is described.
    const std::string usage = cli::UsageText("pellorin-play");
    for (const char* option : {"--channels", "--range", "--rate", "--once", "--loops", "--seconds",
                               "--forever", "--idle", "--dry-run", "--codes", "--stats", "--plot",
                               "--width", "--height", "--quiet", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// rows is the length of the table the count is worked out for.
struct Scans {
    std::vector<std::string_view> args;
    std::size_t rows;
    std::uint64_t scans; // 0: until stopped
};

TEST(ScansToPlay, FollowsTheMode) {
    // With no mode or with --once the expected count is 20 for both 5 and 1,000,000 rows, while
    // --loops n expects n × rows: 3 × 7 = 21, 3 × 50 = 150. With --seconds the count is seconds ×
    // rate rounded half up: 0.1 × 1000 = 100, 1 × 8192 = 8192, and 1.3, 1.5 and 0.5 give 1, 2 and
    // 1.
    const Scans cases[] = {
        {{"a"}, 5, 20},
        {{"a", "--once"}, 1000000, 20},
        {{"a", "--loops", "1"}, 20, 20},
        {{"a", "--loops", "1"}, 21, 21},
        {{"a", "--loops", "3"}, 7, 21},
        {{"a", "--loops", "3"}, 50, 150},
        {{"a", "--loops", "1"}, 1, 1},
        {{"a", "--seconds", "0.1"}, 5, 100},
        {{"a", "--seconds", "1", "--rate", "8192"}, 5, 8192},
        {{"a", "--seconds", "0.0013"}, 5, 1}, // 1.3 scans
        {{"a", "--seconds", "0.0015"}, 5, 2}, // halves round up
        {{"a", "--seconds", "0.0005"}, 5, 1}, // half a scan, rounded up
        {{"a", "--forever"}, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " rows " + std::to_string(c.rows));
        const auto result = Parse(c.args);
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(cli::ScansToPlay(*result.options, c.rows), c.scans);
    }
}

TEST(ScansToPlay, HugeLoopCountsDoNotWrapAround) {
    // 2^64−1 loops times 1,400,000 rows would overflow 64 bits; the test accepts any result above
    // 10^12, so it only rules out a product that wrapped round to something small.
    const auto result = Parse({"a", "--loops", "18446744073709551615"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_GT(cli::ScansToPlay(*result.options, 1400000), 1000000000000u);
}

TEST(IdleOption, HoldOrALevelInVolts) {
    const auto hold = Parse({"a"});
    ASSERT_TRUE(hold.options);
    // With no --idle, idleVolts stays empty, which is what the test calls hold; "--idle hold" at
    // the end gives the same result.
    EXPECT_FALSE(hold.options->idleVolts);
    // Levels up to 10 V pass under the default 0-10V range; negative levels need a bipolar range
    // chosen with --range.
    const std::pair<std::vector<std::string_view>, double> levels[] = {
        {{"a", "--idle", "0"}, 0.0},
        {{"a", "--range", "+-5V", "--idle=-2.5"}, -2.5},
        {{"a", "--idle", "5"}, 5.0},
        {{"a", "--idle", "10"}, 10.0},
        {{"a", "--range", "+-10V", "--idle", "-10"}, -10.0},
    };
    for (const auto& [args, volts] : levels) {
        const auto result = Parse(args);
        ASSERT_TRUE(result.options) << result.error;
        ASSERT_TRUE(result.options->idleVolts);
        // Exact equality is used because each expected value is the same decimal the option was
        // written as.
        EXPECT_EQ(*result.options->idleVolts, volts);
    }
    EXPECT_FALSE(Parse({"a", "--idle", "hold"}).options->idleVolts);
    // A unit suffix, an empty value, nan, and 1e999 (beyond double's range) are all refused, each
    // with a message that names --idle.
    for (const auto bad : {"5V", "", "nan", "1e999"}) {
        const auto result = Parse({"a", "--idle", bad});
        EXPECT_FALSE(result.options) << bad;
        EXPECT_NE(result.error.find("--idle"), std::string::npos) << bad;
    }
}

// 160 scans over 50 rows is 3 loops (150 scans) plus 10 rows, hence "row 10 of 50, 3 loops"; an
// elapsed time of 0.16 s prints as "0.2 s" and 2 s remaining as "2.0 s left".
TEST(ProgressTexts, DescribeRowsLoopsTimeRateAndBoard) {
    cli::StreamState state;
    state.blocks = 8;
    state.scans = 160;
    state.rows = 50;
    state.elapsedSeconds = 0.16;
    state.remainingSeconds = 2;
    state.rateHz = 1000;
    EXPECT_EQ(cli::ProgressText(state),
              "row 10 of 50, 3 loops, 0.2 s elapsed, 2.0 s left, 1000 Hz, board ok");
    EXPECT_EQ(cli::FinalText(state), "played 160 scans in 8 blocks = 3 loops + 10 of 50 rows, "
                                     "0.2 s at 1000 Hz, board status 0");
    // 20 scans is 0 loops plus 20 rows; a remainingSeconds of -1 prints "until stopped", and
    // status 1167 gets the explanation shown in parentheses.
    state.blocks = 1;
    state.scans = 20;
    state.remainingSeconds = -1;
    state.lastStatus = 1167;
    state.rateHz = 8192;
    EXPECT_EQ(cli::ProgressText(state),
              "row 20 of 50, 0 loops, 0.2 s elapsed, until stopped, 8192 Hz, board status 1167 "
              "(the board is not connected)");
    EXPECT_EQ(cli::FinalText(state), "played 20 scans in 1 block = 0 loops + 20 of 50 rows, "
                                     "0.2 s at 8192 Hz, board status 1167 (the board is "
                                     "not connected)");
    // A status with no known meaning is printed as the bare number, with no parenthesis.
    state.lastStatus = 1234; // no known meaning
    EXPECT_EQ(cli::FinalText(state), "played 20 scans in 1 block = 0 loops + 20 of 50 rows, "
                                     "0.2 s at 8192 Hz, board status 1234");
}

TEST(FormatDuration, ShortAndLongTimes) {
    // Below 60 s the time shows one decimal place (1.26 → "1.3 s"); from 60 s it is m:ss, and from
    // an hour h:mm:ss (3725 s = 1 h 2 min 5 s → "1:02:05"). A negative time prints "--".
    const std::pair<double, std::string_view> cases[] = {
        {0, "0.0 s"},  {1.26, "1.3 s"},   {59.9, "59.9 s"}, {60, "1:00"},
        {125, "2:05"}, {3725, "1:02:05"}, {-1, "--"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(cli::FormatDuration(seconds), text);
}

} // namespace
