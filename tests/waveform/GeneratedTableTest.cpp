/*
 * Checks GenerateTable, which writes waveshape channels out as a tab-separated table of printed
 * volts. The checks cover each shape's samples against its closed formula and its codes against
 * the printed text. They also cover column names and the summary, and large tables built in blocks
 * on two threads. Further tests check noise determinism and the frequency along sweeps.
 * GeneratedRows is checked for turning a length in seconds, periods or whole periods into rows,
 * including refusals and the nearest whole-period length. Sample errors and FormatVolts' printing
 * close the file.
 */
#include "waveform/GeneratedTable.h"
#include "waveform/BoardRange.h"
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using waveform::GeneratedLength;
using waveform::GenerateSettings;
using waveform::Shape;
using waveform::Waveshape;

constexpr double kPi = std::numbers::pi;
// Half the printed step of a microvolt, and the parse's last bit.
constexpr double kPrinted = 5e-7 + 1e-12;

// Reads one printed cell back as a double. at() throws on a missing column, and a cell from_chars
// cannot read leaves 0.
double Cell(const waveform::Table& table, std::size_t row, std::size_t col) {
    std::string scratch;
    const std::string_view cell = table.cells(row, scratch).at(col);
    double v = 0;
    std::from_chars(cell.data(), cell.data() + cell.size(), v);
    return v;
}

// The frequency defaults to 0 for shapes given no frequency, such as dc and noise here.
Waveshape Wave(Shape shape, double low, double high, double f = 0) {
    Waveshape w;
    w.shape = shape;
    w.low = low;
    w.high = high;
    w.frequency = f;
    return w;
}

// The length is given in seconds as rows / rate, matching the row counts the cases state.
GenerateSettings Settings(std::vector<Waveshape> channels, int rate, std::size_t rows) {
    GenerateSettings s;
    s.channels = std::move(channels);
    s.rateHz = rate;
    s.length = {GeneratedLength::Kind::Seconds, static_cast<double>(rows) / rate};
    return s;
}

// Each shape's samples written out by hand from its closed formula.
struct ShapeCase {
    const char* name;
    Waveshape wave;
    int rate;
    std::size_t rows;
    // The volts row n must print as, within kPrinted.
    double (*expected)(std::size_t n);
};

Waveshape Phased(Waveshape w, double degrees) {
    w.phaseDegrees = degrees;
    return w;
}
Waveshape WithDuty(Waveshape w, double duty) {
    w.duty = duty;
    return w;
}
Waveshape Falling(Waveshape w) {
    w.falling = true;
    return w;
}
Waveshape WithWidth(Waveshape w, double width) {
    w.width = width;
    return w;
}
Waveshape Formula(const char* text) {
    Waveshape w = Wave(Shape::Formula, 0, 0);
    w.formula = waveform::Expression::Parse(text);
    return w;
}

// A 3..7 sine is 5 + 2 sin. A 64 Hz square at 256 Hz has 4 rows a period, and phase 180 starts it
// on the low half. A 5 Hz triangle at 1000 Hz has 200 rows a period. An 8 Hz sawtooth at 4096 Hz
// has 512 rows. A 20 Hz pulse at 2000 Hz has 100 rows a period, and 2 ms is its first 4 rows.
const ShapeCase kShapes[] = {
    {"sine 50Hz 4Vpp +5V at 1000 Hz", Wave(Shape::Sine, 3, 7, 50), 1000, 400,
     [](std::size_t n) { return 5 + 2 * std::sin(2 * kPi * 50 * n / 1000.0); }},
    {"sine 7.3Hz phase 90 at 8192 Hz", Phased(Wave(Shape::Sine, -1, 1, 7.3), 90), 8192, 3000,
     [](std::size_t n) { return std::sin(2 * kPi * 7.3 * n / 8192.0 + kPi / 2); }},
    // 10 Hz at 1000 Hz: 100 rows a period, 25 high; row 25 lies on the falling
    // edge and takes the low level that begins there.
    {"square 10Hz 0V..5V duty 25%", WithDuty(Wave(Shape::Square, 0, 5, 10), 0.25), 1000, 300,
     [](std::size_t n) { return n % 100 < 25 ? 5.0 : 0.0; }},
    {"square 64Hz at 256 Hz, phase 180", Phased(Wave(Shape::Square, -2, 3, 64), 180), 256, 40,
     [](std::size_t n) { return n % 4 < 2 ? -2.0 : 3.0; }},
    {"triangle 5Hz 1V..3V at 1000 Hz", Wave(Shape::Triangle, 1, 3, 5), 1000, 600,
     [](std::size_t n) {
         // p is the fraction of the 200-row period. The triangle rises over its first half and
         // falls over its second.
         const double p = (n % 200) / 200.0;
         return 1 + 2 * (p < 0.5 ? 2 * p : 2 - 2 * p);
     }},
    {"sawtooth 8Hz rising at 4096 Hz", Wave(Shape::Sawtooth, -5, 5, 8), 4096, 1500,
     [](std::size_t n) { return -5 + 10 * ((n % 512) / 512.0); }},
    {"sawtooth 8Hz falling", Falling(Wave(Shape::Sawtooth, 0, 10, 8)), 4096, 1500,
     [](std::size_t n) { return 10 - 10 * ((n % 512) / 512.0); }},
    {"dc 2.5V", Wave(Shape::Dc, 2.5, 2.5), 1000, 10, [](std::size_t) { return 2.5; }},
    {"pulse 20Hz width 2ms at 2000 Hz", WithWidth(Wave(Shape::Pulse, 0, 1, 20), 0.002), 2000, 500,
     [](std::size_t n) { return n % 100 < 4 ? 1.0 : 0.0; }},
    {"expr", Formula("2.5 + 2*sin(2*pi*50*t)"), 1000, 100,
     [](std::size_t n) { return 2.5 + 2 * std::sin(2 * kPi * 50 * (n / 1000.0)); }},
};

class ShapeSamples : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeSamples, EqualTheClosedFormulaAndConvertLikeATable) {
    const ShapeCase& c = GetParam();
    const auto loaded = waveform::GenerateTable(Settings({c.wave}, c.rate, c.rows));
    const waveform::Table& table = *loaded.table;
    ASSERT_EQ(table.rowCount(), c.rows);
    const int range = 3; // +-10V
    const std::vector<int> ranges{range};
    // Converts the table's single column with the same range for the column and the board.
    const waveform::ScanBuffer codes = waveform::BuildScanBuffer(table, 1, ranges, range);
    for (std::size_t n = 0; n < c.rows; ++n) {
        const double volts = c.expected(n);
        ASSERT_NEAR(Cell(table, n, 0), volts, kPrinted) << c.name << " row " << n;
        // The printed volts are what the table path converts.
        ASSERT_EQ(codes.codes[n], waveform::VoltsToCode(Cell(table, n, 0), range))
            << c.name << " row " << n;
        // The exact volts, converted directly, may land at most one code from the printed volts'
        // code, since printing rounds to six decimals.
        ASSERT_LE(std::abs(codes.codes[n] - waveform::VoltsToCode(volts, range)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeSamples, testing::ValuesIn(kShapes));

TEST(GeneratedTable, NamesItsColumnsAfterTheShapesAndSumsUpLikeAFile) {
    // At row 0 the sine is 0 and the dc level is 2. Those print as "0" and "2", below a header
    // line naming each column after its shape.
    auto s = Settings({Wave(Shape::Sine, -1, 1, 50), Wave(Shape::Dc, 2, 2)}, 1000, 1000);
    const auto loaded = waveform::GenerateTable(s);
    EXPECT_EQ(loaded.summary, "generated - 1000 Rows, 2 Cols");
    std::string scratch;
    EXPECT_EQ(loaded.table->fileText().line(0, scratch), "sine\tdc");
    EXPECT_EQ(loaded.table->columnCount(), 2u);
    EXPECT_EQ(loaded.table->cells(0, scratch), (std::vector<std::string_view>{"0", "2"}));
}

// The rows are written on two threads; the seam between them must not show.
TEST(GeneratedTable, ALargeTableIsOneWholeText) {
    // A 1 Hz sawtooth at 1000 Hz repeats every 1000 rows from 0 up to 0.999. Checking every 997th
    // row lands at scattered phases across the seam.
    auto s = Settings({Wave(Shape::Sawtooth, 0, 1, 1)}, 1000, 300'001);
    const auto loaded = waveform::GenerateTable(s);
    const auto& table = *loaded.table;
    ASSERT_EQ(table.rowCount(), 300'001u);
    for (std::size_t n = 0; n < table.rowCount(); n += 997)
        ASSERT_NEAR(Cell(table, n, 0), (n % 1000) / 1000.0, 5e-7) << n;
    // Row 300000 is the extra row past 300 whole periods, so it starts a new period at 0.
    EXPECT_NEAR(Cell(table, 300'000, 0), 0, 5e-7);
}

// A large table is printed a block at a time while the next block's samples
// are computed on another thread; channels with a short exact period are
// printed once and copied. Every kind must give its closed formula at every
// block's edges and beyond its period.
TEST(GeneratedTable, ALargeTableOfEveryKindIsTheClosedFormulaAcrossItsBlocks) {
    // The odd row count leaves the last block partly filled.
    constexpr std::size_t kRows = 200'003;
    constexpr int kRate = 2000;
    Waveshape noise = Wave(Shape::Noise, -1, 1);
    noise.seed = 9;
    // 50 Hz repeats every 40 rows; 1/3 Hz counts no whole millionths.
    const std::vector<Waveshape> channels{Wave(Shape::Sine, 3, 7, 50), noise, Formula("t*t/100"),
                                          Wave(Shape::Sine, -1, 1, 1.0 / 3),
                                          Wave(Shape::Dc, 2.5, 2.5)};
    const auto loaded = waveform::GenerateTable(Settings(channels, kRate, kRows));
    const waveform::Table& table = *loaded.table;
    ASSERT_EQ(table.rowCount(), kRows);
    // Rows 39, 40 and 41 lie around the end of the 50 Hz sine's 40-row period. The loop adds rows
    // on either side of 4096 and of every 7×4096 step after it. Every 997th row is added as well.
    std::vector<std::size_t> rows{0, 39, 40, 41, kRows - 1};
    for (std::size_t edge = 4096; edge < kRows; edge += 4096 * 7)
        rows.insert(rows.end(), {edge - 1, edge, edge + 1});
    for (std::size_t n = 0; n < kRows; n += 997)
        rows.push_back(n);
    for (const std::size_t n : rows) {
        const double t = static_cast<double>(n) / kRate;
        // Noise is low + span × NoiseFraction(seed, row), so -1 + 2 × fraction here.
        const double expected[] = {5 + 2 * std::sin(2 * kPi * 50 * t),
                                   -1 + 2 * waveform::NoiseFraction(9, n), t * t / 100,
                                   std::sin(2 * kPi * t / 3), 2.5};
        for (std::size_t c = 0; c < channels.size(); ++c)
            ASSERT_NEAR(Cell(table, n, c), expected[c], kPrinted) << "row " << n << " Ch " << c + 1;
    }
    // The last row's recorded end is the text's final index, so nothing follows the last row.
    EXPECT_EQ(table.rowLines().back().end, table.fileText().size() - 1);
}

TEST(GeneratedTable, AFormulaWithoutANumberDeepInALargeTableStopsIt) {
    // At 1000 Hz, t reaches 90 s at row 90000 of 200,000. The message names Ch 2 and column 2,
    // where '/' stands in "1/(t - 90)".
    auto s = Settings({Wave(Shape::Sine, -1, 1, 50), Formula("1/(t - 90)")}, 1000, 200'000);
    try {
        waveform::GenerateTable(s);
        FAIL();
    } catch (const waveform::SampleError& e) {
        EXPECT_STREQ(e.what(), "Ch 2: position 2: division by zero at t = 90 s");
    }
}

TEST(GeneratedTable, AStopEndsALargeTable) {
    // The stop is set before the call, so the large table must end with Stopped.
    const std::atomic<bool> stop{true};
    auto s = Settings({Wave(Shape::Sine, -1, 1, 50), Formula("t")}, 1000, 200'000);
    EXPECT_THROW(waveform::GenerateTable(s, waveform::StopToken(stop)), waveform::Stopped);
}

TEST(Noise, TheSameSeedGivesTheSameSamples) {
    Waveshape noise = Wave(Shape::Noise, -1, 4);
    noise.seed = 7;
    // The second argument to GeneratedText is the row count.
    const std::string a = waveform::GeneratedText(Settings({noise}, 1000, 5000), 5000);
    const std::string b = waveform::GeneratedText(Settings({noise}, 1000, 5000), 5000);
    EXPECT_EQ(a, b);
    noise.seed = 8;
    EXPECT_NE(waveform::GeneratedText(Settings({noise}, 1000, 5000), 5000), a);

    // splitmix64's first number from seed 0 is 0xE220A8397B1DCDAF, as its
    // authors publish it; the noise takes its top 53 bits.
    EXPECT_EQ(waveform::NoiseFraction(0, 0),
              static_cast<double>(0xE220A8397B1DCDAFull >> 11) * 0x1.0p-53);

    // Uniform between the levels: every tenth of the span is hit about as often.
    noise.seed = 7;
    // The levels -1..4 span 5 V. (v + 1) / 0.5 maps each sample to a tenth from 0 to 9. 5000
    // samples give about 500 per tenth, checked within ±100.
    const auto table = waveform::GenerateTable(Settings({noise}, 1000, 5000)).table;
    std::vector<int> tenths(10);
    for (std::size_t n = 0; n < 5000; ++n) {
        const double v = Cell(*table, n, 0);
        ASSERT_GE(v, -1);
        ASSERT_LT(v, 4);
        ++tenths[static_cast<std::size_t>((v + 1) / 0.5)];
    }
    for (int count : tenths)
        EXPECT_NEAR(count, 500, 100);
}

// The frequency near a time, from the spacing of the rising zero crossings
// around it.
double FrequencyNear(const waveform::Table& table, int rate, double seconds) {
    std::vector<double> crossings;
    // The window is 400 rows either side of the time, clipped to the table. At 10 s of a 10 s
    // table the center lies past the last row, so only the last 400 rows are used.
    const auto center = static_cast<std::size_t>(seconds * rate);
    const std::size_t from = center > 400 ? center - 400 : 0;
    const std::size_t to = std::min(table.rowCount() - 1, center + 400);
    for (std::size_t n = from; n < to; ++n) {
        const double a = Cell(table, n, 0);
        const double b = Cell(table, n + 1, 0);
        // A rising crossing is placed between rows n and n+1 by linear interpolation. For example,
        // a = -0.2 and b = 0.6 put it at n + 0.25.
        if (a < 0 && b >= 0) crossings.push_back(n + a / (a - b));
    }
    if (crossings.size() < 2) return 0;
    // Whole periods between the first and last crossing, over their distance in rows, times the
    // rate. For example, 11 crossings spread over 1000 rows at 8192 Hz give 81.92 Hz.
    return rate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

struct SweepCase {
    Shape shape;
    double f0;
    double f1;
};

class Sweeps : public testing::TestWithParam<SweepCase> {};

TEST_P(Sweeps, StartAndEndAtTheirFrequencies) {
    const SweepCase& c = GetParam();
    Waveshape w = Wave(c.shape, -1, 1, c.f0);
    w.endFrequency = c.f1;
    const int rate = 8192;
    // 10 s at 8192 Hz. Each frequency is checked within 3%, and the 900 to 150 case sweeps
    // downward.
    const auto table = waveform::GenerateTable(Settings({w}, rate, 10 * rate)).table;
    EXPECT_NEAR(FrequencyNear(*table, rate, 0), c.f0, c.f0 * 0.03);
    EXPECT_NEAR(FrequencyNear(*table, rate, 10), c.f1, c.f1 * 0.03);
    // Halfway: the mean of the ends for a linear sweep, their geometric mean
    // for a logarithmic one.
    const double middle = c.shape == Shape::Sweep ? (c.f0 + c.f1) / 2 : std::sqrt(c.f0 * c.f1);
    // For the log sweep from 100 to 1600 Hz, halfway is sqrt(160000) = 400 Hz.
    EXPECT_NEAR(FrequencyNear(*table, rate, 5), middle, middle * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Sweeps,
                         testing::Values(SweepCase{Shape::Sweep, 100, 1000},
                                         SweepCase{Shape::Sweep, 900, 150},
                                         SweepCase{Shape::LogSweep, 100, 1600}));

struct WholeCase {
    std::vector<double> frequencies;
    int rate;
    // A nonzero row count is the exact length expected. Zero means a LengthError with a nearest
    // length is expected.
    std::size_t rows; // 0: none within the limit
};

class WholePeriodLengths : public testing::TestWithParam<WholeCase> {};

TEST_P(WholePeriodLengths, EndEveryChannelOnAWholePeriod) {
    const WholeCase& c = GetParam();
    std::vector<Waveshape> channels;
    for (double f : c.frequencies)
        channels.push_back(Wave(Shape::Sine, -1, 1, f));
    // The DC level is added to every case and must not change the length found.
    channels.push_back(Wave(Shape::Dc, 1, 1)); // no period: no say
    const GeneratedLength whole{GeneratedLength::Kind::WholePeriods, 0};
    if (c.rows) {
        // For example, 50 Hz and 60 Hz at 8192 Hz give 4096 rows, which are 25 and 30 periods. At
        // 1000 Hz the same pair needs only 100 rows, 5 and 6 periods.
        EXPECT_EQ(waveform::GeneratedRows(channels, c.rate, whole), c.rows);
        for (double f : c.frequencies) {
            const double periods = f * c.rows / c.rate;
            EXPECT_DOUBLE_EQ(periods, std::round(periods)) << f;
        }
        return;
    }
    try {
        waveform::GeneratedRows(channels, c.rate, whole);
        FAIL() << "a length was found";
    } catch (const waveform::LengthError& e) {
        EXPECT_NE(std::string(e.what()).find("no length within 10000000 rows"), std::string::npos)
            << e.what();
        // The nearest length must lie within the limit and end each channel within 1e-3 of a whole
        // period.
        const std::size_t nearest = e.nearestRows();
        ASSERT_GT(nearest, 0u);
        EXPECT_LE(nearest, waveform::kMaxGeneratedRows);
        EXPECT_NE(std::string(e.what()).find("the nearest is " + std::to_string(nearest)),
                  std::string::npos)
            << e.what();
        for (double f : c.frequencies) {
            const double periods = f * nearest / c.rate;
            EXPECT_NEAR(periods, std::round(periods), 1e-3) << f;
        }
        // The seconds offered for it (the command line's --seconds, the
        // dialog's button at six decimals) give those very rows.
        const double seconds = std::stod(waveform::SecondsOfRows(nearest, c.rate));
        EXPECT_EQ(
            waveform::GeneratedRows(channels, c.rate, {GeneratedLength::Kind::Seconds, seconds}),
            nearest);
        EXPECT_EQ(waveform::GeneratedRows(
                      channels, c.rate,
                      {GeneratedLength::Kind::Seconds, std::round(seconds * 1e6) / 1e6}),
                  nearest);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, WholePeriodLengths,
                         testing::Values(WholeCase{{50, 10}, 1000, 100},
                                         WholeCase{{50, 60}, 1000, 100},
                                         WholeCase{{50, 60}, 8192, 4096},
                                         WholeCase{{33.3}, 1000, 10000}, WholeCase{{1000}, 300, 3},
                                         WholeCase{{0.1, 7}, 256, 2560},
                                         WholeCase{{50.000001, 49.999999}, 8192, 0},
                                         WholeCase{{50.000001, 49.999999}, 1000, 0},
                                         WholeCase{{0.300001, 7.000003}, 8192, 0}));

struct LengthCase {
    GeneratedLength length;
    std::size_t rows; // 0: refused
};

class Lengths : public testing::TestWithParam<LengthCase> {};

TEST_P(Lengths, CountRowsAtTheRate) {
    const LengthCase& c = GetParam();
    // At 1000 Hz the sine has 20 rows a period and the square 50.
    const std::vector<Waveshape> channels{Wave(Shape::Sine, -1, 1, 50),
                                          Wave(Shape::Square, 0, 1, 20)};
    if (c.rows)
        EXPECT_EQ(waveform::GeneratedRows(channels, 1000, c.length), c.rows);
    else
        EXPECT_THROW(waveform::GeneratedRows(channels, 1000, c.length), waveform::LengthError);
}

using K = GeneratedLength::Kind;
// 0.0004 s is less than one row, and 10001 s is longer than these cases allow, so both are
// refused. Three periods give 150 rows, three of the square's 50-row periods. Whole periods give
// 100 rows: 5 of the sine and 2 of the square.
INSTANTIATE_TEST_SUITE_P(Kinds, Lengths,
                         testing::Values(LengthCase{{K::Seconds, 2.5}, 2500},
                                         LengthCase{{K::Seconds, 0.0004}, 0},
                                         LengthCase{{K::Seconds, 10001}, 0},
                                         LengthCase{{K::Periods, 3}, 150},
                                         LengthCase{{K::WholePeriods, 0}, 100}));

TEST(Lengths, PeriodsNeedAChannelWithAPeriod) {
    // Neither dc nor noise has a period, so both period kinds are refused.
    const std::vector<Waveshape> channels{Wave(Shape::Dc, 1, 1), Wave(Shape::Noise, 0, 1)};
    for (K kind : {K::Periods, K::WholePeriods})
        EXPECT_THROW(waveform::GeneratedRows(channels, 1000, {kind, 2}), waveform::LengthError);
}

struct NoPeriodCase {
    Waveshape channel; // comes after a 50 Hz sine and a DC level
    const char* why;
};

class WholePeriodsWithoutAPeriod : public testing::TestWithParam<NoPeriodCase> {};

TEST_P(WholePeriodsWithoutAPeriod, AreRefusedNamingTheChannelAndWhy) {
    const std::vector<Waveshape> channels{Wave(Shape::Sine, -1, 1, 50), Wave(Shape::Dc, 1, 1),
                                          GetParam().channel};
    try {
        waveform::GeneratedRows(channels, 1000, {K::WholePeriods, 0});
        FAIL() << "a length was found";
    } catch (const waveform::LengthError& e) {
        // The message names the 1-based channel, its word and the reason, and points to seconds or
        // periods instead. No nearest length is offered, so nearestRows() is 0.
        EXPECT_EQ(std::string(e.what()),
                  std::string("whole periods need every channel to have a period or be constant: "
                              "Ch 3 ") +
                      GetParam().why + "; give the length in seconds or periods");
        EXPECT_EQ(e.nearestRows(), 0u);
    }
    // The same channels take a length in seconds or in periods of the sine.
    EXPECT_EQ(waveform::GeneratedRows(channels, 1000, {K::Seconds, 0.5}), 500u);
    EXPECT_EQ(waveform::GeneratedRows(channels, 1000, {K::Periods, 2}), 40u);
}

// A sweep from 10 Hz to 100 Hz, whose changing frequency gives it no period.
Waveshape Sweep(Shape shape) {
    Waveshape w = Wave(shape, -1, 1, 10);
    w.endFrequency = 100;
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WholePeriodsWithoutAPeriod,
    testing::Values(NoPeriodCase{Wave(Shape::Noise, 0, 1),
                                 "(noise) is noise, whose samples never repeat"},
                    NoPeriodCase{Sweep(Shape::Sweep),
                                 "(sweep) is a sweep, whose frequency changes along the table"},
                    NoPeriodCase{Sweep(Shape::LogSweep),
                                 "(logsweep) is a sweep, whose frequency changes along the table"},
                    NoPeriodCase{Formula("sin(2*pi*50*t)"),
                                 "(expr) is a formula, whose period (if any) is not known"}));

TEST(GeneratedTable, AFormulaWithoutANumberAtASampleNamesChannelAndPosition) {
    // 1/(t - 0.25) divides by zero at row 250. channel() counts from 0, so the second channel is
    // 1, while the message counts from 1. Position 2 is the '/'.
    auto s = Settings({Wave(Shape::Dc, 0, 0), Formula("1/(t - 0.25)")}, 1000, 1000);
    try {
        waveform::GenerateTable(s);
        FAIL();
    } catch (const waveform::SampleError& e) {
        EXPECT_EQ(e.channel(), 1u);
        EXPECT_EQ(e.position(), 2u);
        EXPECT_STREQ(e.what(), "Ch 2: position 2: division by zero at t = 0.25 s");
    }
}

struct FormatCase {
    double volts;
    const char* text;
};

class Formats : public testing::TestWithParam<FormatCase> {};

// out holds 24 characters. FormatVolts returns how many it wrote, and only those are compared.
TEST_P(Formats, PrintSixDecimalsAtMost) {
    char out[24];
    const std::size_t n = waveform::FormatVolts(GetParam().volts, out);
    EXPECT_EQ(std::string(out, n), GetParam().text);
}

// Rounding to six decimals turns -0.0000001 into "0" with no sign, and 9.9999996 into "10" with
// trailing zeros dropped. Values beyond ±1000000000 print as that bound.
INSTANTIATE_TEST_SUITE_P(
    Volts, Formats,
    testing::Values(FormatCase{0, "0"}, FormatCase{-0.0000001, "0"}, FormatCase{2.5, "2.5"},
                    FormatCase{-3.125, "-3.125"}, FormatCase{1.0 / 3, "0.333333"},
                    FormatCase{-2.0 / 3, "-0.666667"}, FormatCase{9.9999996, "10"},
                    FormatCase{0.000001, "0.000001"}, FormatCase{1e12, "1000000000"},
                    FormatCase{-1e12, "-1000000000"}));

} // namespace
