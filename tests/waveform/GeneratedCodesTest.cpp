/*
 * Checks that GenerateCodes, which turns generate settings straight into scan-buffer codes, a
 * summary and warnings, matches the path through text. On that path GenerateTable prints the
 * table, BuildScanBuffer converts it, and TableWarnings reads it. Both paths get the same
 * settings, conversion and padding, and every code and warning must be equal. Further tests cover
 * clipping counts per channel and the case left to the table's warnings. They also cover a formula
 * failing at the same sample on both paths, and a stop token ending a large table.
 */
#include "waveform/GeneratedCodes.h"

#include "waveform/ChannelWords.h"
#include "waveform/GeneratedTable.h"
#include "waveform/ScanBuffer.h"
#include "waveform/TableWarnings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using waveform::ConversionSettings;
using waveform::GeneratedLength;
using waveform::GenerateSettings;

// Passed to BuildScanBuffer and to GenerateCodes alike, so the two buffers are built with the same
// padding.
constexpr std::size_t kPad = 20;

// The length is given in seconds as rows / rate, e.g. 3000 rows at 1000 Hz is 3 s, so each case
// states its size in rows.
GenerateSettings Settings(const char* words, int rate, std::size_t rows) {
    GenerateSettings s;
    s.channels = waveform::ParseChannels(words);
    s.rateHz = rate;
    s.length = {GeneratedLength::Kind::Seconds, static_cast<double>(rows) / rate};
    return s;
}

// columnRanges holds one range per column of the table, while channels counts the channels to
// convert. The cases let the two counts differ.
ConversionSettings Conversion(std::size_t channels, int boardRange, std::vector<int> ranges) {
    ConversionSettings c;
    c.channels = channels;
    c.boardRange = boardRange;
    c.columnRanges = std::move(ranges);
    return c;
}

// The codes and warnings of the generated table's text, as a loaded table gets them.
struct TextPath {
    // The codes converted from the printed table.
    waveform::ScanBuffer buffer;
    // The warnings TableWarnings gives for that table and buffer, compared as a whole with
    // GenerateCodes' list.
    std::vector<std::string> warnings;
    std::string summary;
};

// The buffer is built before the warnings because TableWarnings is given a pointer to it.
TextPath ThroughText(const GenerateSettings& s, const ConversionSettings& c) {
    const waveform::LoadedTable loaded = waveform::GenerateTable(s);
    TextPath out;
    out.buffer =
        waveform::BuildScanBuffer(*loaded.table, c.channels, c.columnRanges, c.boardRange, kPad);
    out.warnings = waveform::TableWarnings(*loaded.table, c, &out.buffer, nullptr);
    out.summary = loaded.summary;
    return out;
}

// One comparison: a name for messages, the channel words, the rate, the row count, and the
// conversion to apply.
struct CodesCase {
    const char* name;
    const char* words;
    int rate;
    std::size_t rows;
    ConversionSettings conversion;
};

// Ranges: 0 is 0-5V, 1 is +-5V, 2 is 0-10V, 3 is +-10V.
const CodesCase kCases[] = {
    {"every shape, within the range",
     "sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; triangle 7Hz 1V..9V; sawtooth 3Hz "
     "falling 0V..10V; dc 2.5V; pulse 20Hz 0V..3.3V width 2ms; noise 0V..10V seed 7; sweep "
     "1Hz..400Hz 2V..8V; logsweep 1Hz..400Hz 1V..6V; expr 5 + 2*sin(2*pi*50*t)",
     1000, 3000, Conversion(10, 2, std::vector<int>(10, 2))},
    {"every shape, clipped on 0-5V",
     "sine 50Hz 20Vpp; square 10Hz -1V..6V; triangle 7Hz -3V..3V; sawtooth 3Hz rising -6V..6V; "
     "dc 7V; pulse 20Hz -1V..8V width 2ms; noise -8V..8V seed 3; sweep 1Hz..400Hz 12Vpp; "
     "logsweep 1Hz..400Hz 12Vpp; expr 6*sin(2*pi*5*t)",
     1000, 2500, Conversion(10, 0, std::vector<int>(10, 0))},
    {"a range per column, the samples on a code's half",
     "sine 125Hz 10Vpp; square 3Hz -10V..10V; "
     "expr round(100*sin(2*pi*3*t))/65536*10; expr 7*cos(2*pi*2*t); dc -5V",
     8192, 9000, Conversion(5, 3, {0, 1, 2, 3, 1})},
    {"more channels than columns repeat the last column", "sine 50Hz 4Vpp; noise -6V..6V seed 11",
     1000, 700, Conversion(5, 1, {1, 1})},
    {"fewer channels than columns", "noise seed 5; sine 33.3333333Hz 12Vpp; expr 1/(1+t)", 256,
     1000, Conversion(2, 1, {1, 1, 1})},
    {"periods longer than the table, and not of whole millionths",
     "sine 0.3Hz; square 33.3333333Hz 0V..5V; triangle 1Hz -7V..7V", 1000, 1200,
     Conversion(3, 1, std::vector<int>(3, 1))},
    {"a large table of every kind, in two halves",
     "sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; triangle 7Hz -3V..3V; sawtooth 3Hz "
     "falling; dc 2.5V; pulse 20Hz 0V..3.3V width 2ms; noise seed 7; sweep 1Hz..400Hz 14Vpp; "
     "logsweep 1Hz..400Hz; expr 2.5 + 2*sin(2*pi*50*t); sine 123.4Hz 11Vpp; sawtooth 0.01Hz "
     "-6V..6V",
     1000, 300'001, Conversion(12, 1, std::vector<int>(12, 1))},
};

class GeneratedCodesCases : public testing::TestWithParam<CodesCase> {};

// The buffer sizes are asserted first, so the loop never runs past either buffer. Each mismatch
// reports its row as i / channels and its 1-based channel as i % channels + 1.
TEST_P(GeneratedCodesCases, EqualTheCodesAndWarningsOfTheTablesText) {
    const CodesCase& c = GetParam();
    const GenerateSettings s = Settings(c.words, c.rate, c.rows);
    const TextPath text = ThroughText(s, c.conversion);
    // The last argument asks for warnings. With it set, an empty optional means GenerateCodes
    // declined the table.
    const auto direct = waveform::GenerateCodes(s, c.conversion, kPad, true);
    ASSERT_TRUE(direct.has_value()) << c.name;
    EXPECT_EQ(direct->summary, text.summary) << c.name;
    ASSERT_EQ(direct->buffer.rows, text.buffer.rows) << c.name;
    ASSERT_EQ(direct->buffer.channels, text.buffer.channels) << c.name;
    ASSERT_EQ(direct->buffer.codes.size(), text.buffer.codes.size()) << c.name;
    for (std::size_t i = 0; i < text.buffer.codes.size(); ++i)
        ASSERT_EQ(direct->buffer.codes[i], text.buffer.codes[i])
            << c.name << ": row " << i / c.conversion.channels << ", channel "
            << i % c.conversion.channels + 1;
    EXPECT_EQ(direct->warnings, text.warnings) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, GeneratedCodesCases, testing::ValuesIn(kCases));

TEST(GeneratedCodes, ClippedSamplesAreCountedPerChannel) {
    // 100 rows a period, 50 of them above 5 V on 0-5V; 2.5 periods.
    const GenerateSettings s = Settings("square 10Hz 0V..6V; dc -1V", 1000, 250);
    // 10 Hz at 1000 Hz is 100 rows a period, the first 50 at 6 V. 250 rows is 2.5 periods, so 50 +
    // 50 + 50 = 150 rows are clipped. The -1 V level is below 0 V on all 250 rows.
    const auto direct = waveform::GenerateCodes(s, Conversion(2, 0, {0, 0}), 0, true);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(direct->warnings, (std::vector<std::string>{"Ch 1: 150 samples above 5 V, clipped",
                                                          "Ch 2: 250 samples below 0 V, clipped"}));
}

// The second channel equals t, so it rises steadily down the table. With warnings asked for,
// GenerateCodes gives no value and leaves the table to TableWarnings.
TEST(GeneratedCodes, AChannelRisingLikeATimeAxisIsLeftToTheTablesWarnings) {
    const GenerateSettings s = Settings("sine 50Hz; expr t", 1000, 300'000);
    const ConversionSettings c = Conversion(2, 3, {3, 3});
    EXPECT_FALSE(waveform::GenerateCodes(s, c, kPad, true).has_value());
    // Without warnings nothing is said of it: the codes are made.
    const auto codes = waveform::GenerateCodes(s, c, kPad, false);
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(codes->buffer.codes, ThroughText(s, c).buffer.codes);
    EXPECT_TRUE(codes->warnings.empty());
}

TEST(GeneratedCodes, AFormulaWithoutANumberFailsAtTheSameSampleAsTheText) {
    // The second channel is not played, and still stops the table.
    for (const std::size_t rows : {std::size_t{1000}, std::size_t{300'000}}) {
        // Channel 1 fails at t = 250 s, row 250000, which only the 300,000-row table reaches.
        // Channel 2 fails at row 500 on both sizes, and channel 3 at 0.75 s. The expected message
        // names Ch 2, so the earliest sample wins over the lower channel number.
        const GenerateSettings s =
            Settings("expr 1/(t - 250); expr 1/(t - 0.5); expr log(t - 0.75)", 1000, rows);
        std::string text, direct;
        try {
            waveform::GenerateTable(s);
        } catch (const waveform::SampleError& e) {
            text = e.what();
        }
        try {
            waveform::GenerateCodes(s, Conversion(1, 3, {3}), 0, true);
        } catch (const waveform::SampleError& e) {
            direct = e.what();
        }
        EXPECT_EQ(text, "Ch 2: position 2: division by zero at t = 0.5 s");
        EXPECT_EQ(direct, text) << rows << " rows";
    }
}

TEST(GeneratedCodes, AStopEndsALargeTable) {
    // The token is already set, so the 300,000-row table must stop with Stopped and not return.
    std::atomic<bool> stopped{true};
    EXPECT_THROW(waveform::GenerateCodes(Settings("noise", 1000, 300'000), Conversion(1, 3, {3}), 0,
                                         true, waveform::StopToken(stopped)),
                 waveform::Stopped);
}

} // namespace
