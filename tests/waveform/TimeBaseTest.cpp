// A recording's times as its recorder wrote them: the unit its header gives
// the time column, or the start and increment its header states, whatever
// lines, columns or runs the user chooses.
#include "RecordedTimes.h"
#include "TempDir.h"
#include "waveform/LoadError.h"
#include "waveform/ReadingHint.h"
#include "waveform/Resample.h"
#include "waveform/TimeAxis.h"
#include "waveform/TimeUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using realfiles::TimedReading;

// The name becomes the file's prefix up to its first underscore, then the read choice's options,
// then the case index. The index keeps names unique when one file appears under several choices.
// Any character that is not alphanumeric becomes '_', as gtest needs.
std::string CaseName(const testing::TestParamInfo<TimedReading>& info) {
    std::string name = info.param.name;
    name = name.substr(0, name.find('_')) + "_" + waveform::ChoiceOptions(info.param.choice) + "_" +
           std::to_string(info.index);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class RecordedTime : public testing::TestWithParam<TimedReading> {};

// For each real file and read choice, the axis must come from file column 0 and match the
// recorder's own first and last times. Also step × (rows − 1) must equal the span to within a
// relative 1e-9; 200 rows of 2 µs give 199 × 2e-6.
TEST_P(RecordedTime, RowsSpanTheRecordersOwnTimes) {
    const TimedReading& t = GetParam();
    const std::filesystem::path path = realfiles::RealDir() / t.name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const waveform::LoadedTable loaded = waveform::LoadTable(path.string(), {}, t.choice);
    const auto axis = waveform::RecordedTimeAxis(*loaded.table);
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->fileColumn, 0u);
    const auto [first, last] = realfiles::RecordedSpan(t);
    ASSERT_EQ(axis->seconds.size(), realfiles::RecordedRows(t));
    EXPECT_DOUBLE_EQ(axis->seconds.front(), first);
    EXPECT_DOUBLE_EQ(axis->seconds.back(), last);
    EXPECT_NEAR(axis->step * static_cast<double>(axis->seconds.size() - 1), last - first,
                1e-9 * std::fabs(last - first));
    EXPECT_EQ(axis->secondsPerUnit, t.unitSeconds);
}

INSTANTIATE_TEST_SUITE_P(Real, RecordedTime, testing::ValuesIn(realfiles::TimedReadings()),
                         CaseName);

// The export a user meets first: 2.621 ms a row, 128 ms long, read the same
// way with its units row left out as with it read.
TEST(RecordedTimePicoScope, TwoPointSixMillisecondsARowUnderEveryChoice) {
    // Every reading of the PicoScope file is checked; `GTEST_SKIP` inside the loop ends the whole
    // test.
    for (const TimedReading& t : realfiles::TimedReadings()) {
        if (std::string(t.name) != "picoscope6_export_2ch_units_row.txt") continue;
        const std::filesystem::path path = realfiles::RealDir() / t.name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
        const auto axis =
            waveform::RecordedTimeAxis(*waveform::LoadTable(path.string(), {}, t.choice).table);
        ASSERT_TRUE(axis);
        EXPECT_EQ(waveform::TimeAxisText(*axis), "2.621 ms a row = 381.47 Hz");
        EXPECT_EQ(waveform::TimeAxisSource(*axis), "in ms (line 2)");
        EXPECT_EQ(waveform::DurationText(axis->seconds.back() - axis->seconds.front()), "128.5 ms");
        // Each count in this file fits floor(span × Hz) + 1: 128.5 ms at 1000 Hz gives 129.
        EXPECT_EQ(waveform::ResampledRows(*axis, 1000), 129u);
    }
}

struct UnitCase {
    const char* cell;
    double seconds; // 0: no unit
};

// A unit counts inside brackets, after a slash, an underscore or a space, or as the spelled-out
// word for seconds. Micro may be the micro sign or Greek mu. A lone "S", a volt unit or an
// unclosed "(ms" name no time unit.
TEST(TimeUnitCell, NamesTheUnitInBracketsOrAfterTheName) {
    const UnitCase cases[] = {
        {"(ms)", 1e-3},
        {"\"Time (ms)\"", 1e-3},
        {"t [us]", 1e-6},
        {"Zeit (\u00b5s)", 1e-6},
        {"t (\u03bcs)", 1e-6},
        {"time/ns", 1e-9},
        {"Time ms", 1e-3},
        {"time_s", 1},
        {"Second", 1},
        {"seconds", 1},
        {"(V)", 0},
        {"Items", 0},
        {"V(out)", 0},
        {"S", 0},
        {"Frequenz", 0},
        {"x-axis", 0},
        {"", 0},
        {"(ms", 0},
    };
    for (const UnitCase& c : cases) {
        const auto unit = waveform::CellTimeUnit(c.cell);
        EXPECT_EQ(unit ? unit->seconds : 0, c.seconds) << c.cell;
    }
}

// A header that states the time base above a column of sample numbers, as
// some oscilloscopes write it, and name-value lines above a table without
// any time column.
class StatedBase : public testing::Test {
protected:
    // Each call overwrites the same t.csv. `EXPECT_TRUE` is used because `ASSERT_TRUE` cannot
    // return from a function that returns a value. `value_or` hands back an empty axis so the
    // caller's checks fail rather than crash.
    waveform::TimeAxis axisOf(const std::string& text, const waveform::ReadChoice& choice) {
        const auto loaded = waveform::LoadTable(dir_.write("t.csv", text), {}, choice);
        const auto axis = waveform::RecordedTimeAxis(*loaded.table);
        EXPECT_TRUE(axis);
        return axis.value_or(waveform::TimeAxis{});
    }
    TempDir dir_;
};

TEST_F(StatedBase, StartAndIncrementTimeASampleNumberColumn) {
    const std::string text = realfiles::StartIncrementExport(200, "-5.0e-03", "2.0e-06");
    using waveform::ColumnSpan;
    // Skipping header lines or picking column spans must not change the axis, which still counts
    // from file column 0.
    const waveform::ReadChoice choices[] = {
        {}, {2, {}, 0}, {2, {{1, ColumnSpan::kOpenEnd}}, 0}, {1, {{1, 1}, {0, 0}}, 0}};
    for (const waveform::ReadChoice& choice : choices) {
        const waveform::TimeAxis axis = axisOf(text, choice);
        EXPECT_EQ(axis.fileColumn, 0u);
        ASSERT_EQ(axis.seconds.size(), 200u);
        EXPECT_DOUBLE_EQ(axis.seconds.front(), -5e-3);
        // −5e-3 + 199 × 2e-6 = −4.602e-3 s.
        EXPECT_DOUBLE_EQ(axis.seconds.back(), -5e-3 + 199 * 2e-6);
        EXPECT_EQ(waveform::TimeAxisText(axis), "2 \u00b5s a row = 500000 Hz");
        EXPECT_EQ(waveform::TimeAxisSource(axis),
                  "counting samples of 2 \u00b5s a sample from -5 ms (line 2)");
    }
}

TEST_F(StatedBase, NameValueLinesTimeATableWithoutATimeColumn) {
    // The decimal commas read as 0.5 s start and 1e-3 s step; three header lines precede the 300
    // samples.
    std::string text = "Start:\t0,5\nDelta_X\t1,0E-3\nVolt\n";
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i % 5) + "\n";
    // Read as written or with the header left out: the samples are the same.
    for (const std::size_t skip : {0, 3}) {
        const waveform::TimeAxis axis = axisOf(text, {skip, {}, 0});
        EXPECT_EQ(axis.fileColumn, waveform::TimeAxis::kNoColumn);
        ASSERT_EQ(axis.seconds.size(), 300u);
        EXPECT_DOUBLE_EQ(axis.seconds.front(), 0.5);
        EXPECT_DOUBLE_EQ(axis.seconds.back(), 0.5 + 299 * 1e-3);
    }
    const waveform::TimeAxis axis = axisOf(text, {3, {}, 0});
    // A 1 ms step is 1000 Hz; the 0.5 s start prints as 500 ms.
    EXPECT_DOUBLE_EQ(axis.rateHz(), 1000);
    EXPECT_EQ(waveform::TimeAxisName(axis), "the header's time base");
    EXPECT_EQ(waveform::TimeAxisSource(axis), "1 ms a sample from 500 ms (line 2)");
}

// The names sit over data rows, so nothing is stated. Column 0 counts 0 to 19 by one, hence 1 s a
// row.
TEST_F(StatedBase, ColumnsNamedStartAndIncrementOverDataStateNothing) {
    std::string text = "Start\tIncrement\n";
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i) + "\t" + std::to_string(i % 3) + "\n";
    const waveform::TimeAxis axis = axisOf(text, {});
    EXPECT_FALSE(axis.stated);
    EXPECT_EQ(waveform::TimeAxisText(axis), "1 s a row = 1 Hz");
}

// Spreads `rows` evenly from 0 to `seconds`; rows must be at least 2, or rows − 1 divides by zero.
// With 50 rows over 98 ms the step is 2 ms.
waveform::TimeAxis Axis(double seconds, int rows) {
    waveform::TimeAxis axis;
    for (int i = 0; i < rows; ++i)
        axis.seconds.push_back(seconds * i / (rows - 1));
    axis.step = seconds / (rows - 1);
    axis.even = true;
    return axis;
}

TEST(ResampleWarning, SaysSoWithTheFigures) {
    struct Case {
        double seconds;
        int hz;
        const char* warning; // empty: none
    } cases[] = {
        {1, 1000, ""},
        {0.099, 1000, ""},
        {0.098, 1000,
         "resampling 98 ms at 1000 Hz leaves 99 rows; fewer than 100 rows show little of the "
         "recording"},
        {2e-3, 1000,
         "resampling 2 ms at 1000 Hz leaves 3 rows; fewer than 100 rows show little "
         "of the recording"},
        {2e-6, 1000,
         "resampling 2 \u00b5s at 1000 Hz leaves 1 row, which play for 20 ms, 10000 "
         "times the recorded length"},
    };
    // The 20 is the play time per row from the last message: 1 row playing 20 ms against 2 µs
    // recorded is 20e-3 / 2e-6 = 10000 times.
    for (const Case& c : cases)
        EXPECT_EQ(waveform::ResampleWarning(Axis(c.seconds, 50), c.hz, 20), c.warning) << c.seconds;
}

// A time column of absurd span is refused before any row is written.
TEST(ResampledTable, RefusesMoreRowsThanAnyBufferHolds) {
    // The table's time column spans about 1e9 s.
    const auto loaded = waveform::LoadTableText(realfiles::FarTimesTable(), "far.tsv");
    const auto axis = waveform::RecordedTimeAxis(*loaded.table);
    ASSERT_TRUE(axis);
    // 1e9 s at 1000 Hz gives 1e12 steps plus the first row.
    EXPECT_EQ(waveform::ResampledRows(*axis, 1000), std::size_t{1000000000000001});
    // `ResampledTable` must throw `LoadError` on this count instead of trying to allocate it.
    EXPECT_THROW(waveform::ResampledTable(*loaded.table, *axis, 1000, "far.tsv"),
                 waveform::LoadError);
}

} // namespace
