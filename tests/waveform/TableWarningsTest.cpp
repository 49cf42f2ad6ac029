// The warnings shown before Play, on tables written by other programs and on
// small tables made to show one warning each.
#include "waveform/TableWarnings.h"
#include "waveform/BoardRange.h"
#include "waveform/Preview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

waveform::Preview PreviewOf(std::shared_ptr<const waveform::Table> table, std::size_t channels,
                            int range) {
    waveform::ConversionSettings s;
    s.channels = channels;
    s.boardRange = range;
    s.columnRanges.assign(table->columnCount(), range);
    return waveform::MakePreview(std::move(table), std::move(s));
}

std::shared_ptr<const waveform::Table> Clean(std::string text) {
    return std::make_shared<const waveform::Table>(
        waveform::Table::Clean(waveform::MakeFileText(std::move(text))));
}

struct RealCase {
    const char* name;
    Lines warnings; // with the window's start-up settings: 8 channels on 0-10V
};

// Counted from the files: rigol's second column holds 307 negative volts and its
// time column 300 negative times; the audio recording 239 negative samples.
const RealCase kReal[] = {
    {"agilent_mso7034a_asciixy_ch1.csv",
     {"line 2, column 2: 'Volt' is not a valid floating point value",
      "column 1 rises like a time axis, 20 \u00b5s a row = 50000 Hz; it plays as Ch 1"}},
    // "Time (ms)": the steps are milliseconds.
    {"audio_recording_quoted_header.csv",
     {"column 1 rises like a time axis, 20.88 \u00b5s a row = 47900 Hz; it plays as Ch 1",
      "Ch 2: 239 samples below 0 V, clipped",
      "line 1 holds no number: it plays as 0 V on every channel; --skip-lines 1 leaves it out"}},
    {"labview_lvm_multi_xcol.lvm",
     {"line 4, column 2: 'Tab' is not a valid floating point value",
      "column 5 dropped: 'Comment' is not a number",
      "line 1 holds no number: it plays as 0 V on every channel; --skip-lines 1 leaves it out",
      "lines 12, 13, 22 and 1 more hold no number: they play as repeated codes"}},
    {"ltspice_tran_step_vout.txt",
     {"line 34, column 1: 'Step Information: Vin=10  (Run: 2/2)' is not a valid floating point "
      "value",
      "lines 1 and 2 hold no number: they play as 0 V on every channel; --skip-lines 2 leaves "
      "them out"}},
    {"openbci_raw_header_only_no_data.txt",
     {"column 1 (%OpenBCI Raw EEG Data) dropped: '%' is not a number",
      "no column holds a number: every channel plays 0 V"}},
    // "(ms)" in the units row.
    {"picoscope6_export_2ch_units_row.txt",
     {"column 1 rises like a time axis, 2.621 ms a row = 381.47 Hz; it plays as Ch 1",
      "Ch 1: 21 samples below 0 V and 25 samples above 10 V, clipped",
      "Ch 2: 26 samples below 0 V, clipped", "Ch 3: 24 samples below 0 V, clipped",
      "lines 1, 2 and 3 hold no number: they play as 0 V on every channel; --skip-lines 3 "
      "leaves them out"}},
    // The trailing comma's column is empty; the float times wobble below 5 digits.
    {"rigol_ds1102e_csv_ch1.csv",
     {"column 3 dropped: it is empty",
      "column 1 rises like a time axis, 20 ns a row = 50000000 Hz; it plays as Ch 1",
      "Ch 1: 300 samples below 0 V, clipped", "Ch 2: 307 samples below 0 V, clipped",
      "lines 1 and 2 hold no number: they play as 0 V on every channel; --skip-lines 2 leaves "
      "them out"}},
    {"excel_de_semicolon_decimal_comma.csv",
     {"cells are separated by ';' and ',' is the decimal point",
      "line 1 holds no number: it plays as 0 V on every channel; --skip-lines 1 leaves it out"}},
};

class RealWarnings : public testing::TestWithParam<RealCase> {};

TEST_P(RealWarnings, NameWhatPlayWillDo) {
    const char* source = std::getenv("PELLORIN_SOURCE");
    const auto path = std::filesystem::path(source ? source : ".") / ".." / "shared" / "testdata" /
                      "real" / GetParam().name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const waveform::Preview p = PreviewOf(waveform::LoadTable(path.string()).table, 8, 2);
    EXPECT_EQ(p.warnings, GetParam().warnings);
}

// The player's codes carry 19 scans more; warnings found in the conversion that
// makes them are those of a conversion made for the warnings alone.
TEST_P(RealWarnings, AreTheSameFromThePlayersPaddedCodes) {
    const char* source = std::getenv("PELLORIN_SOURCE");
    const auto path = std::filesystem::path(source ? source : ".") / ".." / "shared" / "testdata" /
                      "real" / GetParam().name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const auto table = waveform::LoadTable(path.string()).table;
    waveform::ConversionSettings s;
    s.boardRange = 2;
    s.columnRanges.assign(table->columnCount(), 2);
    const auto warningsWith = [&](std::size_t pad) {
        try {
            const waveform::ScanBuffer b =
                waveform::BuildScanBuffer(*table, s.channels, s.columnRanges, s.boardRange, pad);
            return waveform::TableWarnings(*table, s, &b, nullptr);
        } catch (const waveform::ConversionError& e) {
            return waveform::TableWarnings(*table, s, nullptr, &e);
        }
    };
    EXPECT_EQ(warningsWith(19), warningsWith(0));
    EXPECT_EQ(MakePreview(table, s, 19).warnings, warningsWith(0));
}

INSTANTIATE_TEST_SUITE_P(Files, RealWarnings, testing::ValuesIn(kReal),
                         [](const testing::TestParamInfo<RealCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

struct SmallCase {
    const char* what;
    const char* text;
    std::size_t channels;
    int range;
    Lines warnings;
};

const SmallCase kSmall[] = {
    {"clean", "1\t2\n3\t4\n", 2, 2, {}},
    // Exactly the range's ends are not clipped; just past them is.
    {"ends",
     "0\t10\n-0.001\t10.001\n",
     2,
     2,
     {"Ch 1: 1 sample below 0 V, clipped", "Ch 2: 1 sample above 10 V, clipped"}},
    {"bipolar",
     "-6\t4\n-5\t-11\n",
     2,
     1,
     {"Ch 1: 1 sample below -5 V, clipped", "Ch 2: 1 sample below -5 V, clipped"}},
    // An empty cell repeating a clipped code is no sample of its own.
    {"repeat",
     "-1\t\n",
     2,
     2,
     {"column 2 dropped: it is empty", "Ch 1: 1 sample below 0 V, clipped"}},
    // A row of the same constant repeats codes too, but holds numbers.
    {"constant", "0\t0\n0\t0\n\n", 2, 2, {"line 3 holds no number: it plays as repeated codes"}},
    // Numbers beyond the played channels do not count.
    {"unplayed", "1\t2\n\t5\n", 1, 2, {"line 2 holds no number: it plays as repeated codes"}},
    {"many",
     "h\n1\n\n\n\n\n",
     1,
     2,
     {"line 1 holds no number: it plays as 0 V on every channel; --skip-lines 1 leaves it out",
      "lines 3, 4, 5 and 1 more hold no number: they play as repeated codes"}},
    // A column without numbers is named by its first cell and shown by the next.
    {"clock",
     "Time\tV\n12:00:01\t1\n12:00:02\t2\n",
     1,
     2,
     {"column 1 (Time) dropped: '12:00:01' is not a number",
      "line 1 holds no number: it plays as 0 V on every channel; --skip-lines 1 leaves it out"}},
    {"comment", "1\tnote\n3\n2\n", 1, 2, {"column 2 (note) dropped: it holds no number"}},
    // Dropped columns among kept ones, behind a short line: each named and
    // shown by its own cells.
    {"dropped",
     "a\t1\tb\t\tc\n\t2\tx\n\t3\t\t\ty\n",
     1,
     2,
     {"column 1 (a) dropped: it holds no number", "column 3 (b) dropped: 'x' is not a number",
      "column 4 dropped: it is empty", "column 5 (c) dropped: 'y' is not a number"}},
    // Even and uneven rising columns, played or not.
    {"time",
     "0\t1\n0.001\t2\n0.002\t3\n0.003\t2\n0.004\t1\n0.005\t1\n0.006\t1\n0.007\t1\n",
     2,
     2,
     {"column 1 rises like a time axis, 1 ms a row = 1000 Hz; it plays as Ch 1"}},
    {"uneven",
     "5\t0\n0\t1e-3\n1\t3e-3\n2\t4e-3\n1\t5e-3\n1\t6e-3\n1\t7e-3\n1\t8e-3\n1\t9e-3\n",
     2,
     2,
     {"column 2 rises like a time axis, uneven steps, 1.125 ms a row on average = 888.89 Hz; "
      "it plays as Ch 2"}},
    {"short", "0\t1\n1\t2\n2\t3\n", 2, 2, {}},
    {"time unplayed", "1\t0\n2\t1\n1\t2\n1\t3\n1\t4\n1\t5\n1\t6\n1\t7\n1\t8\n", 1, 2, {}},
    {"semicolons", "1.5;2\n2;1\n", 2, 2, {"cells are separated by ';'"}},
    {"bad cell",
     "1\t2\n3\tx\n",
     2,
     2,
     {"line 2, column 2: 'x' is not a valid floating point value"}},
};

class SmallWarnings : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallWarnings, Texts) {
    const SmallCase& c = GetParam();
    EXPECT_EQ(PreviewOf(Clean(c.text), c.channels, c.range).warnings, c.warnings) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Tables, SmallWarnings, testing::ValuesIn(kSmall));

// The codes are looked at in bands of rows: marks deep in the table and in its
// last, partial band count as those near the top do.
TEST(TableWarnings, MarksAnywhereInALongTableAreFound) {
    std::string text;
    for (int row = 0; row < 1301; ++row) {
        if (row == 1000) {
            text += "\n";
            continue;
        }
        for (int ch = 0; ch < 3; ++ch) {
            std::string cell = std::to_string((row + ch) % 9) + ".5";
            if (row == 700 && ch == 1) cell = "11";
            if (row == 1300 && ch == 0) cell = "-1";
            text += (ch ? "\t" : "") + cell;
        }
        text += "\n";
    }
    EXPECT_EQ(PreviewOf(Clean(text), 3, 2).warnings,
              (Lines{"Ch 1: 1 sample below 0 V, clipped", "Ch 2: 1 sample above 10 V, clipped",
                     "line 1001 holds no number: it plays as repeated codes"}));
}

TEST(TableWarnings, HugeBadCellIsQuotedByItsStart) {
    const std::string cell(100000, 'x');
    const waveform::Preview p = PreviewOf(Clean("1\n" + cell + "\n"), 1, 2);
    ASSERT_FALSE(p.warnings.empty());
    EXPECT_LT(p.warnings[0].size(), 200u);
    EXPECT_EQ(p.warnings[0].rfind("line 2, column 1: 'xxx", 0), 0u);
    EXPECT_EQ(p.buffer, nullptr);
}

TEST(Preview, CodesAreThoseOfPlaysConversionAndVoltsComeBack) {
    const waveform::Preview p = PreviewOf(Clean("-5\n0\n2.5\n5\n"), 1, 1);
    ASSERT_NE(p.buffer, nullptr);
    const std::vector<std::uint16_t> codes(p.buffer->codes.begin(), p.buffer->codes.end());
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0, 32768, 49152, 65535}));
    EXPECT_DOUBLE_EQ(waveform::CodeToVolts(32768, 1), 0.0);
    EXPECT_DOUBLE_EQ(waveform::CodeToVolts(49152, 3), 5.0);
    EXPECT_DOUBLE_EQ(waveform::CodeToVolts(0, 2), 0.0);
    EXPECT_EQ(p.envelope->scans(), 4u);
}

} // namespace

// pellorin-play's stop signal ends the warnings' pass over a large table, with
// the codes and without them (a cell stopped the conversion).
TEST(TableWarnings, AStopRequestEndsThePass) {
    const auto table = Clean("1\n20\n\n2\n");
    waveform::ConversionSettings s;
    s.channels = 1;
    s.boardRange = 2;
    s.columnRanges.assign(table->columnCount(), 2);
    const waveform::ScanBuffer codes =
        waveform::BuildScanBuffer(*table, s.channels, s.columnRanges, s.boardRange, 0);
    waveform::ConversionError failure("x is not a number");
    failure.line = 3;
    failure.column = 1;
    failure.cell = "x";
    std::atomic<bool> flag{false};
    const waveform::StopToken stop(flag);
    for (const bool withCodes : {true, false}) {
        SCOPED_TRACE(withCodes ? "with the codes" : "after a failed conversion");
        const waveform::ScanBuffer* buffer = withCodes ? &codes : nullptr;
        const waveform::ConversionError* failed = withCodes ? nullptr : &failure;
        flag = false;
        EXPECT_FALSE(waveform::TableWarnings(*table, s, buffer, failed, waveform::Advice::Options, stop).empty());
        flag = true;
        EXPECT_THROW(waveform::TableWarnings(*table, s, buffer, failed, waveform::Advice::Options, stop), waveform::Stopped);
    }
}
