// Each voltage recording in the real files plays exactly its voltage columns
// over its data rows with the options of its own hint, code for code against
// the file's values read here independently.
#include "RealRecordings.h"
#include "waveform/ReadingHint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using realfiles::FileCodes;
using realfiles::kRecordings;
using realfiles::RealDir;
using realfiles::Recording;

class RealHint : public testing::TestWithParam<Recording> {};

TEST_P(RealHint, ItsOptionsPlayTheVoltagesAsRecorded) {
    const Recording& r = GetParam();
    const std::filesystem::path path = RealDir() / r.name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const auto load = [&](const waveform::ReadChoice& choice) {
        return waveform::LoadTable(path.string(), {}, choice);
    };
    const auto hint = waveform::FindReadingHint(*load({}).table, load);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->why, r.why);
    EXPECT_EQ(hint->options, r.options);

    const waveform::LoadedTable loaded = load(hint->choice);
    const std::size_t channels = r.voltageColumns.size();
    ASSERT_EQ(loaded.table->columnCount(), channels);
    const std::vector<int> ranges(channels, 3);
    const waveform::ScanBuffer buffer =
        waveform::BuildScanBuffer(*loaded.table, channels, ranges, 3);
    EXPECT_EQ(std::vector<std::uint16_t>(buffer.codes.begin(), buffer.codes.end()),
              FileCodes(r, 3));
}

INSTANTIATE_TEST_SUITE_P(Files, RealHint, testing::ValuesIn(kRecordings),
                         [](const testing::TestParamInfo<Recording>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The other three: no hint (nothing in them plays better with options).
TEST(RealHints, TheFilesWithoutVoltagesGetNone) {
    for (const char* name :
         {"usbee_spi_decode_decimal_comma.csv", "openbci_raw_header_only_no_data.txt"}) {
        const std::filesystem::path path = RealDir() / name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
        const auto load = [&](const waveform::ReadChoice& choice) {
            return waveform::LoadTable(path.string(), {}, choice);
        };
        EXPECT_FALSE(waveform::FindReadingHint(*load({}).table, load)) << name;
    }
}

// A column is time when it equals the time column on every row: one that
// differs on the last row only is played.
TEST(Hints, EveryColumnEqualToTheTimeColumnIsTime) {
    std::string text = "t\tv\tt2\tt3\tw\n";
    for (int i = 0; i < 8; ++i) {
        const std::string t = "0.00" + std::to_string(i);
        text += t + "\t" + std::to_string(i % 3) + "\t" + t + "\t" + (i < 7 ? t : "9") + "\t" +
                std::to_string(i % 2) + "\n";
    }
    const auto load = [&](const waveform::ReadChoice& choice) {
        return waveform::LoadTableText(text, "twotime.tsv", choice);
    };
    const auto hint = waveform::FindReadingHint(*load({}).table, load);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->why, "line 1 is a header and columns 1 and 3 are time in s (no unit named)");
    EXPECT_EQ(hint->options, "--skip-lines 1 --columns 2,4,5");
}

} // namespace
