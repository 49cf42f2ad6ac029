/*
 * Tests how a cleaned table becomes 16-bit codes, one scan of one code per channel for each row.
 * Text passes through CutLines into a FileText, Table::Clean makes a Table, and BuildScanBuffer or
 * its releasing form converts the cells. The tests cover rounding and clamping of single values,
 * the mapping from columns to channels, empty cells that repeat the code before them, padding that
 * wraps to the first row, and the place reported for the first bad cell. Conversions cut into
 * pieces or freeing their text must give the codes of a plain conversion, and parsed decimals must
 * match strtod's value.
 */
#include "waveform/ScanBuffer.h"
#include "waveform/BoardRange.h"
#include "waveform/HexLines.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace waveform;
using Codes = std::vector<std::uint16_t>;

// The Table is returned as a shared pointer so that BuildScanBufferReleasing can be handed sole
// ownership of it.
std::shared_ptr<const Table> Clean(std::string text) {
    return std::make_shared<const Table>(
        Table::Clean(std::make_shared<const FileText>(CutLines(std::move(text)))));
}

// ranges gives one range per column, and board is the range for channels past the last column. pad
// asks for extra scans. The codes are copied into a vector so they compare with Codes literals.
Codes Build(const std::string& text, std::size_t channels, std::vector<int> ranges, int board = 2,
            std::size_t pad = 0) {
    const ScanBuffer buffer = BuildScanBuffer(*Clean(text), channels, ranges, board, pad);
    return Codes(buffer.codes.begin(), buffer.codes.end());
}

// Every column is put on range 2. The result is the ConversionError message, or "no failure" when
// the conversion succeeds.
std::string ConversionFailure(const std::string& text, std::size_t channels) {
    const auto table = Clean(text);
    const std::vector<int> ranges(table->columnCount(), 2);
    try {
        BuildScanBuffer(*table, channels, ranges, 2);
    } catch (const ConversionError& e) {
        return e.what();
    }
    return "no failure";
}

// Where the first bad cell is: "line:column:cell", or "no failure".
std::string FailurePlace(const std::string& text, std::size_t channels) {
    const auto table = Clean(text);
    const std::vector<int> ranges(table->columnCount(), 2);
    try {
        BuildScanBuffer(*table, channels, ranges, 2);
    } catch (const ConversionError& e) {
        // line and column are the cell's place in the file, both counted from 1, as the cases
        // below show.
        return std::to_string(e.line) + ":" + std::to_string(e.column) + ":" + e.cell;
    }
    return "no failure";
}

TEST(ClampToWord, ClampsAndRoundsHalfToEven) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double y;
        std::uint16_t code;
    };
    // Ties round to even, so 0.5 gives 0, 2.5 gives 2 and 32768.5 gives 32768, while 0.50000001
    // gives 1. Values are clamped to 0..65535, and NaN gives 0.
    const Case cases[] = {{0.5, 0},         {1.5, 2},         {2.5, 2},         {3.5, 4},
                          {0.49999999, 0},  {0.50000001, 1},  {32767.5, 32768}, {32768.5, 32768},
                          {65534.5, 65534}, {65534.6, 65535}, {65535, 65535},   {65536, 65535},
                          {1e300, 65535},   {inf, 65535},     {0, 0},           {-0.0, 0},
                          {-1, 0},          {-inf, 0},        {nan, 0},         {1e-300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampToWord(c.y), c.code) << c.y;
}

TEST(VoltsToCode, ScalesByTheRangeBits) {
    struct Case {
        double v;
        int range;
        std::uint16_t code;
    };
    // The cases fit code = (v − low) / span × 65536, rounded and clamped, with ranges 0-5 V, ±5 V,
    // 0-10 V and ±10 V. For example, 2.5 V on range 1 gives 7.5 / 10 × 65536 = 49152, and 5 V on
    // range 0 gives 65536, clamped to 65535.
    const Case cases[] = {
        {5, 0, 65535},
        {2.5, 0, 32768},
        {-1, 0, 0},
        {0, 0, 0},
        {0, 1, 32768},
        {5, 1, 65535},
        {-5, 1, 0},
        {2.5, 1, 49152},
        {10, 2, 65535},
        {5, 2, 32768},
        {0, 2, 0},
        {-3, 2, 0},
        {0, 3, 32768},
        {10, 3, 65535},
        {-10, 3, 0},
        {5, 3, 49152},
        {1.0 / 65536 * 5 * 0.5, 0, 0}, // x * 65536 = 0.5: the tie rounds down to even 0
        {1.0 / 65536 * 5 * 1.5, 0, 2},
        {1.0 / 65536 * 5 * 2.5, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoltsToCode(c.v, c.range), c.code) << c.v << " V on range " << c.range;
}

TEST(BuildScanBuffer, RepeatsTheOnlyColumnOnEveryChannel) {
    // One column is repeated on all 8 channels. On range 2 (0-10 V), 5 V gives 32768 and 2.5 V
    // gives 16384.
    const Codes codes = Build("5\n2.5\n", 8, {2});
    EXPECT_EQ(codes, (Codes{32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768, //
                            16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384}));
}

TEST(BuildScanBuffer, IgnoresColumnsBeyondTheChannels) {
    // 1 V on 0-5 V gives 13107.2, rounded to 13107, and 2 V gives 26214.4, rounded to 26214. The
    // "junk" cell in column 5 is never read because only 2 channels play.
    EXPECT_EQ(Build("1\t2\t3\t4\tjunk\n", 2, {0, 0, 0, 0, 0}), (Codes{13107, 26214}));
}

TEST(BuildScanBuffer, ScalesEachColumnByItsOwnRange) {
    // Range 0 clamps 65536 to 65535, range 1 gives 10/10 and clamps too, range 2 gives 5/10 ×
    // 65536, and range 3 gives 15/20 × 65536 = 49152.
    EXPECT_EQ(Build("5\t5\t5\t5\n", 4, {0, 1, 2, 3}), (Codes{65535, 65535, 32768, 49152}));
}

TEST(BuildScanBuffer, RepeatsTheCodeJustBeforeAnEmptyCell) {
    // Row 1 is empty: its whole scan repeats the last code of row 0 (channel 1),
    // not channel 0's own previous code.
    const Codes codes = Build("5\t2.5\n\n\t1.25\n2.5\t\n", 2, {2, 2});
    // Row 2's empty first cell takes 16384, the last code of row 1. Row 3's empty second cell
    // takes 16384 from the first cell of its own row.
    EXPECT_EQ(codes, (Codes{32768, 16384, //
                            16384, 16384, //
                            16384, 8192,  //
                            16384, 16384}));
}

TEST(BuildScanBuffer, StartsFromZeroVoltsOfTheBoardRange) {
    // A blanked header row comes first: nothing before it to repeat.
    for (int board = 0; board < kRangeCount; ++board) {
        // The blanked header gives two zero codes. In "\t5" the empty cell takes zero and 5 V on
        // range 2 gives 32768. In "1\t1", 1 V gives 6553.6, rounded to 6554.
        const Codes codes = Build("t\tv\n\t5\n1\t1\n", 2, {2, 2}, board);
        // Zero volts is mid-scale (0x8000) on the odd, bipolar board ranges and code 0 on the
        // unipolar ones.
        const std::uint16_t zero = board & 1 ? 0x8000 : 0;
        EXPECT_EQ(codes, (Codes{zero, zero, zero, 32768, 6554, 6554})) << "board range " << board;
    }
}

TEST(BuildScanBuffer, NamesTheFirstCellThatIsNotANumber) {
    // Conversion stops at the first bad cell, so the "nan" in the next row is never reported. The
    // message quotes the cell exactly as written, with any spaces.
    EXPECT_EQ(ConversionFailure("1\t2\n3\tclipped\n4\tnan\n", 2),
              "'clipped' is not a valid floating point value");
    EXPECT_EQ(ConversionFailure("1\t2\n 1.5 x\t3\n", 2),
              "' 1.5 x' is not a valid floating point value");
    EXPECT_EQ(ConversionFailure("1\n   \n", 1), "'   ' is not a valid floating point value");
    EXPECT_EQ(ConversionFailure("1\t2\n1,5\t3\n", 2), "'1,5' is not a valid floating point value");
    // Accepted by the load-time test, not by the play-time conversion.
    EXPECT_EQ(ConversionFailure("1\n.\n", 1), "'.' is not a valid floating point value");
    EXPECT_EQ(ConversionFailure("1\t2\n3\tclipped\n", 1), "no failure") << "channel 1 not played";
}

TEST(BuildScanBuffer, PlacesTheBadCellByTheFilesLineAndColumn) {
    struct Case {
        const char* text;
        std::size_t channels;
        const char* place;
    };
    const Case cases[] = {
        {"1\t2\n3\tclipped\n", 2, "2:2:clipped"},
        {"x\n1\n2\nbad\n", 1, "4:1:bad"},
        // Dropped columns still count: the file's fourth column is the second played.
        {"name\tnote\t1\t2\nA\tB\t3\tNaN?\n", 2, "2:4:NaN?"},
        {"1\tnote\t2\n3\tB\t x \n", 2, "2:3: x "},
        // Empty lines and every kind of line break are lines of their own.
        {"1\r\n\r\n2\rbad\n", 1, "4:1:bad"},
        {"1\t0\n\n\n\t\n5\t#\n", 2, "5:2:#"},
        // The first bad cell in row order, not in column order.
        {"1\t2\n3\tb\na\t4\n", 2, "2:2:b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailurePlace(c.text, c.channels), c.place) << c.text;
}

TEST(BuildScanBuffer, PadsByRepeatingTheTableFromItsFirstRow) {
    // The table has 7 rows, fewer than the 19 padding scans, so the padding wraps more than once;
    // with 50 rows it does not. For 7 rows, scan 26 repeats row 26 % 7 = 5.
    for (const std::size_t rows : {std::size_t{7}, std::size_t{50}}) {
        std::string text;
        for (std::size_t r = 0; r < rows; ++r)
            text += std::to_string(r) + "\t-" + std::to_string(r) + "\n";
        const auto table = Clean(text);
        const std::vector<int> ranges{3, 3};
        const ScanBuffer buffer = BuildScanBuffer(*table, 2, ranges, 3, 19);
        ASSERT_EQ(buffer.rows, rows);
        // rows counts the table's rows only, while scanCount adds the padding.
        ASSERT_EQ(buffer.scanCount(), rows + 19);
        for (std::size_t i = 0; i < buffer.scanCount(); ++i) {
            const std::size_t r = i % rows;
            EXPECT_EQ(buffer.scan(i)[0], VoltsToCode(static_cast<double>(r), 3))
                << rows << ":" << i;
            EXPECT_EQ(buffer.scan(i)[1], VoltsToCode(-static_cast<double>(r), 3))
                << rows << ":" << i;
        }
    }
}

// Large enough to be converted in two halves.
std::string LargeTable(std::size_t rows, std::size_t emptyFrom, std::size_t emptyTo) {
    // Each non-blank row holds 16 cells of ((r × 16 + c) % 1000) / 100, which is 0 to 9.99 V. Rows
    // from emptyFrom up to emptyTo are blank lines.
    std::string text;
    text.reserve(rows * 40);
    for (std::size_t r = 0; r < rows; ++r) {
        if (r < emptyFrom || r >= emptyTo)
            for (int c = 0; c < 16; ++c) {
                text += std::to_string((r * 16 + c) % 1000 / 100.0);
                text += c < 15 ? '\t' : '\n';
            }
        else
            text += '\n';
    }
    return text;
}

TEST(BuildScanBuffer, LargeTablesRepeatAcrossTheWholeBuffer) {
    const std::size_t rows = 200000;
    // The blank stretch covers rows/2 − 3 to rows/2 + 4, around the middle row, so the repeated
    // code must carry across the middle of the table.
    const auto table = Clean(LargeTable(rows, rows / 2 - 3, rows / 2 + 5));
    const std::vector<int> ranges(16, 2);
    const ScanBuffer buffer = BuildScanBuffer(*table, 16, ranges, 2);
    for (std::size_t r = rows / 2 - 3; r < rows / 2 + 5; ++r)
        for (std::size_t s = 0; s < 16; ++s)
            ASSERT_EQ(buffer.scan(r)[s], buffer.scan(rows / 2 - 4)[15]) << r << ":" << s;
    // Summing every code against the expected sum checks all 3.2 million codes without one
    // assertion each.
    std::uint64_t expected = 0, sum = 0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < 16; ++c) {
            const bool empty = r >= rows / 2 - 3 && r < rows / 2 + 5;
            expected += empty ? buffer.scan(rows / 2 - 4)[15]
                              : VoltsToCode(static_cast<double>((r * 16 + c) % 1000) / 100.0, 2);
            sum += buffer.scan(r)[c];
        }
    EXPECT_EQ(sum, expected);
}

TEST(BuildScanBuffer, LargeTablesReportTheFirstBadCellInRowOrder) {
    const std::size_t rows = 200000;
    std::string text = LargeTable(rows, 0, 0);
    // The lambda walks to the start of the given row, counted from 0, and replaces that row's
    // first cell. Row rows − 10 is therefore reported on file line rows − 9.
    const auto replaceRow = [&](std::size_t row, const std::string& cell) {
        std::size_t at = 0;
        for (std::size_t r = 0; r < row; ++r)
            at = text.find('\n', at) + 1;
        text.replace(at, text.find('\t', at) - at, cell);
    };
    replaceRow(rows - 10, "late");
    EXPECT_EQ(FailurePlace(text, 16), std::to_string(rows - 9) + ":1:late") << "second half";
    // With a bad cell now in the first half as well, the earlier one must be reported, whichever
    // half finds its failure first.
    replaceRow(rows / 2 - 1, "early");
    EXPECT_EQ(ConversionFailure(text, 16), "'early' is not a valid floating point value");
    EXPECT_EQ(FailurePlace(text, 16), std::to_string(rows / 2) + ":1:early");
}

// A table handed over gives back its text's memory as it is converted; its
// codes are those of the same table converted in place, its first bad cell
// the same, and a table or text still held elsewhere stays whole.
TEST(BuildScanBufferReleasing, GivesTheCodesOfTheTableItReleases) {
    const std::size_t rows = 200000;
    // The header adds one row, so with 5 padding scans there are (rows + 1 + 5) × 16 codes.
    const std::string text = "volts\n" + LargeTable(rows, rows / 3, rows / 3 + 7);
    const std::vector<int> ranges{0, 1, 2, 3, 2, 2, 1, 0, 3, 2, 2, 2, 1, 1, 0, 0};
    const ScanBuffer expected = BuildScanBuffer(*Clean(text), 16, ranges, 2, 5);
    ASSERT_EQ(expected.codes.size(), (rows + 1 + 5) * 16);

    // Nothing else holds this table, so the conversion may free its text as it goes.
    const ScanBuffer released = BuildScanBufferReleasing(Clean(text), 16, ranges, 2, 5);
    EXPECT_EQ(released.codes, expected.codes);

    const auto held = Clean(text);
    // The caller still holds this table, so its text must read back unchanged after the
    // conversion.
    const ScanBuffer shared = BuildScanBufferReleasing(held, 16, ranges, 2, 5);
    EXPECT_EQ(shared.codes, expected.codes);
    std::string scratch;
    EXPECT_EQ(held->fileText().view(0, held->fileText().size(), scratch), text);

    // sameText shares its FileText with the table handed over. That shared text must stay whole
    // even though the other table is released.
    const auto sameText = std::make_shared<const Table>(Table::Clean(held->sharedText()));
    const ScanBuffer sharedText = BuildScanBufferReleasing(
        std::make_shared<const Table>(Table::Clean(held->sharedText())), 16, ranges, 2, 5);
    EXPECT_EQ(sharedText.codes, expected.codes);
    EXPECT_EQ(sameText->fileText().view(0, sameText->fileText().size(), scratch), text);
}

TEST(BuildScanBufferReleasing, ReportsTheFirstBadCellInRowOrder) {
    const std::size_t rows = 200000;
    std::string text = LargeTable(rows, 0, 0);
    const auto badCell = [&](std::size_t row, const std::string& cell) {
        std::string changed = text;
        std::size_t at = 0;
        for (std::size_t r = 0; r < row; ++r)
            at = changed.find('\n', at) + 1;
        changed.replace(at, changed.find('\t', at) - at, cell);
        return changed;
    };
    const std::vector<int> ranges(16, 2);
    // The bad cell is placed near the start, just before the middle, well into the second half and
    // near the end. Each must be placed as the in-place conversion places it.
    for (const std::size_t row : {std::size_t{3}, rows / 2 - 1, rows / 2 + 70000, rows - 10}) {
        const std::string changed = badCell(row, "x" + std::to_string(row));
        try {
            BuildScanBufferReleasing(Clean(changed), 16, ranges, 2);
            ADD_FAILURE() << "no failure for row " << row;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::to_string(e.line) + ":" + std::to_string(e.column) + ":" + e.cell,
                      FailurePlace(changed, 16));
            EXPECT_EQ(e.cell, "x" + std::to_string(row));
        }
    }
}

TEST(HexLines, FormatsEachScanOnDemand) {
    const auto table = Clean("0\t10\n5\t-1\n");
    const std::vector<int> ranges{3, 3};
    auto buffer = std::make_shared<const ScanBuffer>(BuildScanBuffer(*table, 2, ranges, 3, 5));
    const HexLines lines(buffer);
    // size counts table rows, not the 5 padding scans. Each line is four hex digits and a space
    // per channel, so 2 channels make 10 characters.
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.lineLength(), 10u);
    EXPECT_EQ(lines.line(0), "8000 FFFF ");
    // On range 3 (±10 V), 5 V gives C000. −1 V gives 9/20 × 65536 = 29491.2, which rounds to 29491
    // = 7333.
    EXPECT_EQ(lines.line(1), "C000 7333 ");
    EXPECT_EQ(HexLines().size(), 0u);
    std::string out = "x";
    const std::uint16_t scan[] = {0, 0xABCD, 0x00F1};
    // AppendHexScan appends after the text already in out rather than replacing it.
    AppendHexScan(out, scan);
    EXPECT_EQ(out, "x0000 ABCD 00F1 ");
}

TEST(ParseRangeName, AcceptsItemTextsAndAsciiSpellings) {
    struct Case {
        const char* text;
        std::optional<int> range;
    };
    // Accepted: each range's own name, "+-" and "+/-" for ±, bare numbers, a lower-case v and
    // spaces around the text. Refused: the empty text, an unknown voltage, a doubled V and −5,
    // which has no range.
    const Case cases[] = {
        {"0-5V", 0},
        {"\u00b15V", 1},
        {"0-10V", 2},
        {"\u00b110V", 3},
        {"+-5V", 1},
        {"+/-10V", 3},
        {"5", 0},
        {"10", 2},
        {"+-10", 3},
        {"0-10v", 2},
        {"-10..10", 3},
        {"\xb1"
         "5V",
         1},
        {" 0-5 V ", 0},
        {"", std::nullopt},
        {"7V", std::nullopt},
        {"0-5VV", std::nullopt},
        {"-5", std::nullopt},
        {"±", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRangeName(c.text), c.range) << c.text;
    // Every entry of kRangeNames must parse back to its own index.
    for (int i = 0; i < kRangeCount; ++i)
        EXPECT_EQ(ParseRangeName(kRangeNames[i]), i);
}

} // namespace

// Each cell in four columns on the ranges 0 to 3, so every cell is checked on
// every range against the code of its strtod value.
void ExpectCodesOfCorrectlyRoundedValues(const std::vector<std::string>& cells) {
    std::string text;
    for (const std::string& cell : cells)
        text += cell + '\t' + cell + '\t' + cell + '\t' + cell + '\n';
    // Each cell fills all four columns on ranges 0 to 3, so one row checks the cell on every
    // range.
    const Codes codes = Build(text, 4, {0, 1, 2, 3});
    ASSERT_EQ(codes.size(), cells.size() * 4);
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (int g = 0; g < 4; ++g)
            ASSERT_EQ(codes[r * 4 + g], VoltsToCode(std::strtod(cells[r].c_str(), nullptr), g))
                << "'" << cells[r] << "' on range " << g;
}

TEST(BuildScanBuffer, ConvertsEdgeCellsLikeTheirCorrectlyRoundedValue) {
    // These cells include signs, a bare point on either side, leading zeros, exponents, spaces
    // around the number, more than 15 significant digits and exact half-code ties.
    ExpectCodesOfCorrectlyRoundedValues({
        "0",
        "-0",
        "+0.0",
        "-0.000",
        "5.",
        "-.5",
        "+.25",
        ".0000000001",
        "10",
        "-10",
        "10.0000001",
        "-10.0000001",
        "9.9998474121",
        "9.99984741",
        "9.99992370605",
        "-9.99992370605",
        "4.99996185302734375",
        "0.00003814697265625",
        "0.0000762939453125",
        "2.50003814697265625", // exact ties of some range, beyond the plain digits
        "123456789012345",
        "1234567890123456",
        "12345678901234567890",
        "0.12345678901234",
        "0.123456789012345",
        "0.1234567890123456",
        "0.0000000001",
        "0.00000000001",
        "000000000000005.5",
        "00000000000005.5",
        "7.0000000000",
        "7.00000000000",
        "1e0",
        "-2.5E-1",
        "1.5e+0",
        " 1.5",
        "1.5 ",
        " -3.25  ",
        "99999999",
        "99999999.9999999",
        "-99999999.9999999",
        "0.99999999999",
        "3.1415926",
        "3.14159265",
        "3.141592653",
    });
}

TEST(BuildScanBuffer, ConvertsRandomDecimalsLikeTheirCorrectlyRoundedValue) {
    // A fixed seed makes the 60000 cells the same on every run.
    std::mt19937_64 random(20260518);
    std::vector<std::string> cells;
    for (int i = 0; i < 60000; ++i) {
        std::string cell;
        const int sign = static_cast<int>(random() % 3);
        if (sign) cell += sign == 1 ? '-' : '+';
        // Whole digits 0 to 3 usually (volts), up to 9; decimals 0 to 13.
        const int whole =
            random() % 4 ? static_cast<int>(random() % 4) : static_cast<int>(random() % 10);
        const int decimals = static_cast<int>(random() % 14);
        for (int d = 0; d < whole; ++d)
            cell += static_cast<char>('0' + (d == 0 && random() % 3 ? 0 : random() % 10));
        // The point is written when there are decimals, when there are no whole digits, or at
        // random, so cells like "5." appear.
        if (decimals > 0 || whole == 0 || random() % 2) cell += '.';
        for (int d = 0; d < decimals; ++d)
            cell += static_cast<char>('0' + random() % 10);
        // A cell such as "-." that has no digit yet gets a '0', giving "-.0".
        if (cell.find_first_of("0123456789") == std::string::npos) cell += '0';
        cells.push_back(cell);
    }
    ExpectCodesOfCorrectlyRoundedValues(cells);
}

// b^e mod m, for a modular inverse by Euler's theorem.
std::uint64_t PowMod(std::uint64_t b, std::uint64_t e, std::uint64_t m) {
    std::uint64_t r = 1;
    // Square-and-multiply: b is squared once per bit of e, and the bits that are set multiply into
    // r. The modulus here is at most 5^13, so b × b stays below 2^64.
    for (b %= m; e; e >>= 1, b = b * b % m)
        if (e & 1) r = r * b % m;
    return r;
}

std::string WithPoint(std::uint64_t mantissa, int decimals) {
    // For example, mantissa 7 with 3 decimals becomes "0007" and then "0.007". With 0 decimals no
    // point is added.
    std::string digits = std::to_string(mantissa);
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, decimals + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - decimals, ".");
    return digits;
}

TEST(BuildScanBuffer, ConvertsDecimalsClosestToAHalfCodeLikeTheirCorrectlyRoundedValue) {
    // For d decimals the code is m * s / 5^(d+1) for an integer s (a power of
    // two); pick the mantissas m that bring it nearest to a half, from either side.
    std::vector<std::string> cells;
    for (int decimals = 0; decimals <= 12; ++decimals) {
        std::uint64_t five = 5;
        for (int k = 0; k < decimals; ++k)
            five *= 5;
        for (const std::uint64_t s :
             {std::uint64_t{65536}, std::uint64_t{32768}, std::uint64_t{16384}}) {
            // five is 5^(d+1), and 65536, 32768 and 16384 are 65536 / span for spans of 5, 10 and
            // 20 V. For d up to 12, s >> d stays exact.
            const std::uint64_t perUnit = (s >> decimals) % five;
            // Euler's theorem gives φ(5^(d+1)) = 4 × 5^d, so perUnit raised to φ − 1 is its
            // inverse mod five.
            const std::uint64_t inverse = PowMod(perUnit, 4 * five / 5 - 1, five);
            for (const std::uint64_t residue : {(five - 1) / 2, (five + 1) / 2}) {
                // m × perUnit ≡ residue (mod five) makes the fractional part of the code residue /
                // five, just under or just over a half. For d = 0, m = 2 gives 2 × 65536 / 5 =
                // 26214.4.
                const std::uint64_t first = residue % five * inverse % five;
                for (std::uint64_t j = 0; j < 40; ++j) {
                    // Adding j³ × five keeps the residue while spreading the mantissas over many
                    // magnitudes.
                    const std::uint64_t m = first + j * j * j * five;
                    cells.push_back(WithPoint(m, decimals));
                    cells.push_back("-" + WithPoint(m, decimals));
                }
            }
        }
    }
    ExpectCodesOfCorrectlyRoundedValues(cells);
}

// The buffer as the rules read literally, cell by cell from the cleaned table.
Codes ReferenceCodes(const Table& table, std::size_t channels, const std::vector<int>& ranges,
                     int board) {
    Codes codes;
    std::string scratch;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const auto cells = table.cells(r, scratch);
        for (std::size_t s = 0; s < channels; ++s) {
            double v = 0;
            // A cell counts only when it exists, is not empty and parses. Columns past ranges use
            // the board range. Otherwise the code before is repeated, or the board's zero-volt
            // code when nothing comes before.
            if (s < cells.size() && !cells[s].empty() && CellToDouble(cells[s], v))
                codes.push_back(VoltsToCode(v, s < ranges.size() ? ranges[s] : board));
            else
                codes.push_back(codes.empty() ? ZeroVoltCode(board) : codes.back());
        }
    }
    return codes;
}

TEST(BuildScanBuffer, WalksRaggedWideRowsLikeTheCleanedCells) {
    // Rows up to a few hundred bytes, so cells straddle the 64-byte blocks the
    // builder finds tabs in; header text, a dropped text column, empty cells,
    // spaces, exponents and long digit strings among plain decimals.
    std::mt19937_64 random(4711);
    const char* odd[] = {" 1.5 ",
                         "1e3",
                         "-2.5E-1",
                         "",
                         "7.",
                         "-.25",
                         "+3",
                         "12345678901234567",
                         "0.000000000000123",
                         "5.00000000000"};
    for (int round = 0; round < 60; ++round) {
        const std::size_t columns = 1 + random() % 40;
        // textColumn may equal columns, in which case no column holds "note".
        const std::size_t textColumn = random() % (columns + 1); // == columns: none
        std::string text = "time";
        for (std::size_t c = 1; c < columns; ++c)
            text += "\tch" + std::to_string(c);
        text += '\n';
        for (int row = 0; row < 50; ++row) {
            // One row in eight has a random width from 0 to columns + 1, so some rows are narrower
            // or wider than the header.
            const std::size_t cells = random() % 8 ? columns : random() % (columns + 2);
            for (std::size_t c = 0; c < cells; ++c) {
                if (c > 0) text += '\t';
                if (c == textColumn)
                    text += "note";
                else if (random() % 6 == 0)
                    text += odd[random() % std::size(odd)];
                else
                    text += std::to_string(static_cast<double>(random() % 2000000) / 1e5 - 10);
            }
            // About one line in five ends in CRLF instead of LF.
            text += random() % 5 ? "\n" : "\r\n";
        }
        const auto table = Clean(text);
        const std::size_t channels = 1 + random() % 24;
        // The ranges are sized to the column count the cleaned table reports, not to the columns
        // that were written.
        std::vector<int> ranges(table->columnCount());
        for (int& g : ranges)
            g = static_cast<int>(random() % 4);
        const int board = static_cast<int>(random() % 4);
        const ScanBuffer buffer = BuildScanBuffer(*table, channels, ranges, board);
        ASSERT_EQ(Codes(buffer.codes.begin(), buffer.codes.end()),
                  ReferenceCodes(*table, channels, ranges, board))
            << "round " << round;
    }
}

// The work cut in halves and pieces at any size gives the codes of the whole,
// an empty stretch repeating the code before it across every cut, and a bad
// cell is found first in row order whichever half holds it.
TEST(WorkSplit, AnyCutGivesTheCodesAndTheFailureOfTheWhole) {
    const std::size_t rows = 300;
    const std::vector<int> ranges(16, 2);
    struct Case {
        std::size_t emptyFrom, emptyTo; // rows whose cells are all empty
        const char* bad;                // a cell put into row 200, or nothing
    };
    // Blank rows 0 to 169 have nothing before them and reach past row 150, where 2400 codes end.
    // Rows 140 to 159 sit across that same place. The third case puts "x" in front of row 200's
    // first cell.
    for (const Case c : {Case{0, 170, nullptr}, Case{140, 160, nullptr}, Case{10, 11, "x"}}) {
        std::string text = LargeTable(rows, c.emptyFrom, c.emptyTo);
        if (c.bad) {
            std::size_t at = 0;
            for (int r = 0; r < 200; ++r)
                at = text.find('\n', at) + 1;
            text.insert(at, c.bad);
        }
        // Both outcomes become one string, a failure place or ":" followed by the printed codes,
        // so any cut must match in kind as well as in content.
        const std::string whole = c.bad ? FailurePlace(text, 16) + ":"
                                        : ":" + testing::PrintToString(Build(text, 16, ranges));
        const auto spans = [](const FileText& cut) {
            std::vector<std::pair<std::size_t, std::size_t>> out;
            for (const LineSpan& s : cut.lines())
                out.emplace_back(s.begin, s.end);
            return out;
        };
        // 2 codes is less than one 16-channel row, 2400 is exactly 150 rows, and 4000 ends in the
        // middle of a row.
        for (const std::size_t codes : {std::size_t{2}, std::size_t{16 * 150}, std::size_t{4000}})
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
                WorkSplit split;
                split.textBytes = 100;
                split.codes = codes;
                split.rowsPerPiece = piece;
                auto lines = std::make_shared<const FileText>(CutLines(text, 0, {}, split));
                // Cutting the lines with a split must give the same line spans as cutting them
                // whole.
                EXPECT_EQ(spans(*lines), spans(CutLines(text)));
                const auto table = std::make_shared<const Table>(Table::Clean(std::move(lines)));
                std::string cut;
                try {
                    const ScanBuffer b = BuildScanBuffer(*table, 16, ranges, 2, 0, {}, split);
                    cut = ":" + testing::PrintToString(Codes(b.codes.begin(), b.codes.end()));
                } catch (const ConversionError& e) {
                    cut = std::to_string(e.line) + ":" + std::to_string(e.column) + ":" + e.cell +
                          ":";
                }
                EXPECT_EQ(cut, whole) << codes << " codes, " << piece << " rows a piece";
            }
    }
}
