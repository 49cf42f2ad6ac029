// pellorin-play on recordings: each real voltage export plays as recorded
// with the options of the hint it prints, and the time column gives the rate
// (--rate file) or the times to resample at (--resample HZ).
#include "../waveform/RealRecordings.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clitest::ChildResult;

// The single environment entry given to every child run in this file.
const std::vector<std::string> kEnv{"TALVEX_SIM_SPEED=0"};

// Splits at any run of whitespace, so no empty piece appears; it turns a recording's option string
// into separate arguments and counts the words of a dry run's output.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Each code becomes four upper-case hex digits and a space, and a line ends after every channels
// codes: codes {1, 255} on 2 channels give "0001 00FF \n". Eight bytes hold "FFFF " and its
// closing NUL.
std::string HexLines(const std::vector<std::uint16_t>& codes, std::size_t channels) {
    std::string text;
    char hex[8];
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%04X ", codes[i]);
        text += hex;
        if ((i + 1) % channels == 0) text += '\n';
    }
    return text;
}

// Runs once for each entry of realfiles::kRecordings, each in its own temporary working directory.
class RecordingHint : public testing::TestWithParam<realfiles::Recording> {
protected:
    clitest::TempDir dir_;
};

TEST_P(RecordingHint, ItsOptionsPlayTheFilesVoltages) {
    const realfiles::Recording& r = GetParam();
    const std::string path = (realfiles::RealDir() / r.name).string();
    // A recording absent from realfiles::RealDir() skips the case instead of failing it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const std::string channels = std::to_string(r.voltageColumns.size());
    const std::vector<std::string> settings{"--channels", channels, "--range", "+-10V"};

    std::vector<std::string> args{path, "--dry-run"};
    args.insert(args.end(), settings.begin(), settings.end());
    const ChildResult plain = clitest::Run(args, kEnv, dir_.path());
    // The run without the recording's options must open its standard error with this hint, built
    // from the recording's name, reason and option string.
    const std::string hint = std::string(r.name) + ": hint: " + r.why + "; try " + r.options + "\n";
    ASSERT_EQ(plain.err.substr(0, hint.size()), hint) << plain.err;

    // The second run keeps the first run's arguments and adds --codes, --quiet and the hinted
    // options, so its whole output must be the code lines alone, as realfiles::FileCodes gives
    // them for the recording.
    args.push_back("--codes");
    args.push_back("--quiet");
    for (const std::string& w : Words(r.options))
        args.push_back(w);
    const ChildResult hinted = clitest::Run(args, kEnv, dir_.path());
    EXPECT_EQ(hinted.exitCode, 0) << hinted.err;
    EXPECT_EQ(hinted.out, HexLines(realfiles::FileCodes(r, 3), r.voltageColumns.size()));
}

// Parameter names may hold only letters, digits and underscores, so every other byte becomes '_':
// "a-b.tsv" gives "a_b_tsv". The cast to unsigned char keeps std::isalnum defined for bytes above
// 127.
INSTANTIATE_TEST_SUITE_P(Files, RecordingHint, testing::ValuesIn(realfiles::kRecordings),
                         [](const testing::TestParamInfo<realfiles::Recording>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

class TimeColumn : public testing::Test {
protected:
    ChildResult run(std::vector<std::string> args) const {
        return clitest::Run(args, kEnv, dir_.path());
    }
    clitest::TempDir dir_;
};

// Times at 2 ms and values that rise 1 V a row: resampled at 1000 Hz,
// every millisecond's value is played, halfway values interpolated.
TEST_F(TimeColumn, ResampleInterpolatesOntoTheBoardsClock) {
    // Rows at 0, 2, ..., 18 ms hold 0 to 9 V; sampled each millisecond from 0 to 18 ms they give
    // the 19 values 0, 0.5, ..., 9, which are exactly the 19 rows of even.tsv.
    std::string recorded = "t\tv\n";
    std::string even;
    for (int i = 0; i < 10; ++i)
        recorded += std::to_string(i * 0.002) + "\t" + std::to_string(i) + "\n";
    for (int i = 0; i <= 18; ++i)
        even += std::to_string(i * 0.5) + "\n";
    const std::string a = dir_.write("rec.tsv", recorded);
    const std::string b = dir_.write("even.tsv", even);
    const ChildResult resampled = run({a, "--skip-lines", "1", "--resample", "1000", "--dry-run",
                                       "--codes", "--channels", "1", "--range", "+-10V"});
    const ChildResult expected =
        run({b, "--dry-run", "--codes", "--channels", "1", "--range", "+-10V"});
    ASSERT_EQ(resampled.exitCode, 0) << resampled.err;
    EXPECT_EQ(Words(resampled.out).size(), 6u + 19); // the summary's 6 words, then 19 rows
    // Everything from the first newline on is compared, leaving out the summary line, which names
    // a different file in each run.
    EXPECT_EQ(resampled.out.substr(resampled.out.find('\n')),
              expected.out.substr(expected.out.find('\n')));
}

TEST_F(TimeColumn, RateFileTakesAnEvenColumnsRateOrSaysWhyNot) {
    std::string even, uneven, fast;
    for (int i = 0; i < 20; ++i) {
        // Steps of 2 ms give 500 Hz, so one second plays 500 scans.
        even += std::to_string(i * 0.002) + "\t1\n";
        // Times of i squared ms rise by 1, 3, 5, ... ms, never evenly.
        uneven += std::to_string(i * i * 0.001) + "\t1\n";
        // Steps of 10 µs give 100000 Hz, above the 8192 Hz limit the message names.
        fast += std::to_string(i * 1e-5) + "\t1\n";
    }
    const ChildResult played =
        run({dir_.write("even.tsv", even), "--rate", "file", "--seconds", "1", "--channels", "2"});
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.err.find("played 500 scans"), std::string::npos) << played.err;

    // The command line is right; the file cannot give what it asks: exit 1.
    const ChildResult a = run({dir_.write("uneven.tsv", uneven), "--rate", "file"});
    EXPECT_EQ(a.exitCode, 1);
    EXPECT_NE(a.err.find("uneven.tsv: --rate file: column 1 rises with uneven steps"),
              std::string::npos)
        << a.err;
    const ChildResult b = run({dir_.write("fast.tsv", fast), "--rate", "file"});
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_NE(b.err.find("fast.tsv: --rate file: column 1 gives 10 \u00b5s a row = 100000 Hz, "
                         "outside 256 to 8192 Hz"),
              std::string::npos)
        << b.err;
    // Both rows are equal, so neither column rises.
    const ChildResult c = run({dir_.write("flat.tsv", "1\t2\n1\t2\n"), "--resample", "1000"});
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_NE(c.err.find("flat.tsv: --resample 1000: no column rises like a time axis"),
              std::string::npos)
        << c.err;
}

} // namespace
