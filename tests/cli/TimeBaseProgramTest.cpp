// pellorin-play keeps a recording's time base under every reading choice:
// --resample plays as many rows as the recorded length gives at the rate,
// --rate file plays at the rate the recorded steps give, and a resampling
// that leaves too little of the recording is a warning before it plays.
#include "../waveform/RecordedTimes.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clitest::ChildResult;
using realfiles::TimedReading;

// This environment is passed to every run in the file.
const std::vector<std::string> kEnv{"TALVEX_SIM_SPEED=0"};

// Appends the choice's option words, split at whitespace, to a copy of the given arguments.
std::vector<std::string> WithChoice(std::vector<std::string> args,
                                    const waveform::ReadChoice& choice) {
    std::istringstream in(waveform::ChoiceOptions(choice));
    for (std::string w; in >> w;)
        args.push_back(w);
    return args;
}

class RecordedTimeProgram : public testing::TestWithParam<TimedReading> {
protected:
    clitest::TempDir dir_;
};

TEST_P(RecordedTimeProgram, ResamplePlaysTheRecordedLength) {
    const TimedReading& t = GetParam();
    const std::string path = (realfiles::RealDir() / t.name).string();
    // Recordings that are absent skip the test instead of failing it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    // A rate that turns the shortest recording into over 100 rows.
    const int hz = 8000;
    const ChildResult r =
        clitest::Run(WithChoice({path, "--resample", std::to_string(hz), "--dry-run"}, t.choice),
                     kEnv, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto [first, last] = realfiles::RecordedSpan(t);
    // Both ends of the span are counted: a span of 0.002 s at 1000 Hz gives floor(2 + 1e-9) + 1 =
    // 3 rows. The 1e-9 keeps a product that rounds just below a whole number from losing a row.
    const auto rows = static_cast<std::size_t>(std::floor((last - first) * hz + 1e-9)) + 1;
    EXPECT_NE(r.out.find(" - " + std::to_string(rows) + " Rows"), std::string::npos)
        << r.out << " expected " << rows << " rows";
}

INSTANTIATE_TEST_SUITE_P(Real, RecordedTimeProgram, testing::ValuesIn(realfiles::TimedReadings()));

TEST(RecordedTimeRate, PicoScopePlaysAt381HzUnderEveryChoice) {
    clitest::TempDir dir;
    for (const TimedReading& t : realfiles::TimedReadings()) {
        // The loop uses the readings list only to find this one file's choice.
        if (std::string(t.name) != "picoscope6_export_2ch_units_row.txt") continue;
        const std::string path = (realfiles::RealDir() / t.name).string();
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
        const ChildResult r = clitest::Run(
            WithChoice({path, "--rate", "file", "--seconds", "1"}, t.choice), kEnv, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // With --rate file, the rate comes from the recorded time steps, not from an option.
        EXPECT_NE(r.err.find("at 381 Hz"), std::string::npos) << r.err;
    }
}

// The times a Start/Increment header states, for a column of sample numbers.
TEST(RecordedTimeStated, StartAndIncrementGiveTheRateAndTheHintSaysSo) {
    clitest::TempDir dir;
    const std::string path =
        dir.write("scope.csv", realfiles::StartIncrementExport(400, "-0.1", "1.0e-03"));
    const ChildResult hinted = clitest::Run({path, "--dry-run"}, kEnv, dir.path());
    EXPECT_NE(hinted.err.find("scope.csv: hint: lines 1-2 are a header and column 1 is time "
                              "counting samples of 1 ms a sample from -100 ms (line 2)"),
              std::string::npos)
        << hinted.err;
    const ChildResult rate = clitest::Run(
        {path, "--skip-lines", "2", "--columns", "2", "--rate", "file", "--seconds", "1"}, kEnv,
        dir.path());
    // Skipping the two header lines leaves the sample-number column as the time base, and the rate
    // is taken from the stated increment.
    EXPECT_EQ(rate.exitCode, 0) << rate.err;
    EXPECT_NE(rate.err.find("at 1000 Hz"), std::string::npos) << rate.err;
}

TEST(RecordedTimeWarning, ShortResamplingSaysSoBeforeItPlays) {
    clitest::TempDir dir;
    std::string text = "t (ms)\tv\n";
    // There are 21 rows from 0 to 2.0 under a "t (ms)" header, so the span is 2 ms; at 1000 Hz
    // that gives floor(2) + 1 = 3 rows, under 100, which triggers the warning.
    for (int i = 0; i <= 20; ++i)
        text += std::to_string(i * 0.1) + "\t1\n";
    const std::string path = dir.write("short.tsv", text);
    const ChildResult r = clitest::Run(
        {path, "--skip-lines", "1", "--resample", "1000", "--dry-run"}, kEnv, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("short.tsv: warning: --resample 1000: resampling 2 ms at 1000 Hz leaves "
                         "3 rows; fewer than 100 rows show little of the recording"),
              std::string::npos)
        << r.err;
}

} // namespace
