// What a table plays under the user's reading choices (lines left out,
// columns chosen and ordered, runs) and under the encodings a file may come in.
#include "waveform/ReadChoice.h"
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using waveform::ReadChoice;
using Volts = std::vector<std::vector<double>>;

// Every column and the buffer's default use this one range, so Codes and Played convert volts on
// the same scale.
constexpr int kRange = 3; // ±10V: 0 V is a code of its own

// Flattens the rows in row order, each value converted with kRange, so comparing with Played
// checks both values and their order.
std::vector<std::uint16_t> Codes(const Volts& volts) {
    std::vector<std::uint16_t> codes;
    for (const auto& row : volts)
        for (double v : row)
            codes.push_back(waveform::VoltsToCode(v, kRange));
    return codes;
}

// channels may differ from the table's column count; the buffer's codes are copied into a vector
// so EXPECT_EQ can compare them with Codes.
std::vector<std::uint16_t> Played(const waveform::Table& table, std::size_t channels) {
    const std::vector<int> ranges(table.columnCount(), kRange);
    const waveform::ScanBuffer b = waveform::BuildScanBuffer(table, channels, ranges, kRange);
    return {b.codes.begin(), b.codes.end()};
}

// ParseColumnList's result is dereferenced unchecked, so only lists that parse may be passed; its
// error text is ignored.
ReadChoice Columns(const char* list, std::size_t skip = 0, std::size_t run = 0) {
    std::string error;
    ReadChoice c;
    c.columns = *waveform::ParseColumnList(list, error);
    c.skipLines = skip;
    c.run = run;
    return c;
}

// Leaves columns empty, which the cases below expect to mean every column.
ReadChoice Skip(std::size_t n, std::size_t run = 0) {
    ReadChoice c;
    c.skipLines = n;
    c.run = run;
    return c;
}

// The mark ahead of "1.0" must not stop that cell from playing as 1 V, nor change the row and
// column counts.
TEST(Encoding, AByteOrderMarkIsNoPartOfTheFirstCell) {
    const auto loaded = waveform::LoadTableText("\xef\xbb\xbf"
                                                "1.0\t2.0\n3\t4\n",
                                                "bom.tsv");
    EXPECT_EQ(Played(*loaded.table, 2), Codes({{1, 2}, {3, 4}}));
    EXPECT_EQ(loaded.summary, "bom.tsv - 2 Rows, 2 Cols");
    // Behind a mark too, the header line a,b is expected as two empty cells, as a text header is
    // blanked.
    const auto commas = waveform::LoadTableText("\xef\xbb\xbf"
                                                "a,b\n1,2\n",
                                                "bom.csv");
    std::string scratch;
    EXPECT_EQ(commas.table->cells(0, scratch), (std::vector<std::string_view>{"", ""}));
}

TEST(Encoding, Utf16IsRefusedWithTheFix) {
    // Explicit lengths are needed because the zero bytes would otherwise end each literal at its
    // first \0; the third text has no mark and must still be refused.
    const std::string texts[] = {
        std::string("\xff\xfe"
                    "1\0\t\0"
                    "2\0",
                    8),
        std::string("\xfe\xff\0"
                    "1",
                    4),
        std::string("1\0\t\0"
                    "2\0\n\0",
                    8),
    };
    // Returning at all counts as a failure; each text must throw LoadError with exactly this
    // message.
    for (const std::string& text : texts) {
        try {
            waveform::LoadTableText(text, "u.tsv");
            ADD_FAILURE() << "loaded";
        } catch (const waveform::LoadError& e) {
            EXPECT_STREQ(e.what(), "UTF-16 text: save it as UTF-8");
        }
    }
}

// channels goes to Played; rows and columns are the loaded table's expected size.
TEST(ReadChoice, SkipsLinesChoosesColumnsAndRuns) {
    struct Case {
        const char* what;
        std::string text;
        ReadChoice choice;
        std::size_t channels;
        Volts volts;
        std::size_t rows;
        std::size_t columns;
    };
    // Two text lines over two rows of numbers, so skipping 2 leaves only numbers.
    const std::string header = "time\tV\nunits\tV\n0\t1\n0.5\t2\n";
    const std::string three = "0\t1\t2\n1\t3\t4\n";
    // Step lines start runs: run 1 plays 0 1 and 1 2, run 2 plays 0 5 and 1 6.
    const std::string runs = "t\tv\nStep 1\n0\t1\n1\t2\nStep 2\n0\t5\n1\t6\n\n";
    // "reordered" takes "0 1 2" by "3,1" to {2, 0}; "beyond the widest row" drops column 7,
    // leaving one column; "runs" keeps only the four number rows, even with nothing skipped.
    const Case cases[] = {
        {"skip", header, Skip(2), 2, {{0, 1}, {0.5, 2}}, 2, 2},
        {"skip beyond the end", header, Skip(9), 1, {}, 0, 0},
        {"open end", three, Columns("2-"), 2, {{1, 2}, {3, 4}}, 2, 2},
        {"one", three, Columns("2"), 1, {{1}, {3}}, 2, 1},
        {"reordered", three, Columns("3,1"), 2, {{2, 0}, {4, 1}}, 2, 2},
        {"twice", three, Columns("2,2"), 2, {{1, 1}, {3, 3}}, 2, 2},
        {"beyond the widest row", three, Columns("2,7"), 1, {{1}, {3}}, 2, 1},
        {"both", header, Columns("2-", 2), 1, {{1}, {2}}, 2, 1},
        {"run", runs, Skip(1, 2), 2, {{0, 5}, {1, 6}}, 2, 2},
        {"runs", runs, Skip(0, ReadChoice::kAllRuns), 2, {{0, 1}, {1, 2}, {0, 5}, {1, 6}}, 4, 2},
        {"run of a column", runs, Columns("2", 0, 1), 1, {{1}, {2}}, 2, 1},
        // The rules for decimal commas judge the lines that are read.
        {"decimal commas", "Separator\t,\n\t1,5\t-2,5\n", Skip(1), 2, {{1.5, -2.5}}, 1, 2},
        {"semicolons", "a,b\n1.5;2\n", Skip(1), 2, {{1.5, 2}}, 1, 2},
    };
    // Each case loads under the name t.tsv; c.what labels any failure.
    for (const Case& c : cases) {
        const auto loaded = waveform::LoadTableText(c.text, "t.tsv", c.choice);
        EXPECT_EQ(loaded.table->rowCount(), c.rows) << c.what;
        EXPECT_EQ(loaded.table->columnCount(), c.columns) << c.what;
        EXPECT_EQ(Played(*loaded.table, c.channels), Codes(c.volts)) << c.what;
    }
}

// A copy of a table of every run reads its own rows, not the original's.
TEST(ReadChoice, ACopiedTableOfRunsKeepsItsRows) {
    // The blank line splits the text into runs {1} and {2, 3}, so every run gives three rows.
    auto loaded = waveform::LoadTableText("1\n\n2\n3\n", "t.tsv", Skip(0, ReadChoice::kAllRuns));
    const waveform::Table copy = *loaded.table;
    // The original is destroyed before the copy is read, so the copy must hold rows of its own.
    loaded.table.reset();
    EXPECT_EQ(copy.rowCount(), 3u);
    EXPECT_EQ(Played(copy, 1), Codes({{1}, {2}, {3}}));
    // Row 1, the "2", sits at index 2 of the file's lines counted from 0, the blank line included.
    EXPECT_EQ(copy.fileLine(1), 2u);
}

// Cells fail when the buffer is built, not when the table loads, and the error gives the line from
// 1 and the column as the file numbers it, not its place in the chosen order.
TEST(ReadChoice, FailuresNameTheFilesLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        ReadChoice choice;
        std::size_t line, column;
    };
    const Case cases[] = {
        {"skip", "h\n1\nx\n", Skip(1), 3, 1},
        {"runs", "h\n1\t2\n\n3\tx\n", Skip(0, ReadChoice::kAllRuns), 4, 2},
        {"reordered", "1\t2\t3\nx\t4\t5\n", Columns("3,1"), 2, 1},
    };
    for (const Case& c : cases) {
        const auto loaded = waveform::LoadTableText(c.text, "t.tsv", c.choice);
        try {
            Played(*loaded.table, 2);
            ADD_FAILURE() << c.what << ": built";
        } catch (const waveform::ConversionError& e) {
            EXPECT_EQ(e.line, c.line) << c.what;
            EXPECT_EQ(e.column, c.column) << c.what;
        }
    }
    try {
        // A run past the file's count fails at load, and the message gives that count.
        waveform::LoadTableText("1\n\n2\n", "t.tsv", Skip(0, 3));
        ADD_FAILURE() << "no third run";
    } catch (const waveform::LoadError& e) {
        EXPECT_STREQ(e.what(), "holds 2 runs, so there is no run 3");
    }
}

// Texts survive a round trip in their own order: "3,1" is not sorted.
TEST(ReadChoice, ColumnListsAsTheFileNumbersThem) {
    std::string error;
    EXPECT_EQ(waveform::ColumnListText(*waveform::ParseColumnList("2-", error)), "2-");
    EXPECT_EQ(waveform::ColumnListText(*waveform::ParseColumnList("3,1", error)), "3,1");
    EXPECT_EQ(waveform::ColumnListText(*waveform::ParseColumnList("1-3,5", error)), "1-3,5");
    // Each bad list fails with "is no column": empty, zero, a reversed range, an empty item, a
    // leading dash, a fraction.
    for (const char* bad : {"", "0", "a", "3-1", "1,,2", "-2", "1.5"}) {
        EXPECT_FALSE(waveform::ParseColumnList(bad, error)) << bad;
        EXPECT_NE(error.find("is no column"), std::string::npos) << bad;
    }
}

// A time column taken out of the channels and put back, written as lists
// ("" for every column).
TEST(ReadChoice, ATimeColumnLeavesAndRejoinsTheColumns) {
    // col counts from 0, while the list texts count from 1.
    struct Case {
        const char* columns;
        std::size_t col; // from 0
        const char* without;
        const char* backWith;
    };
    const Case cases[] = {
        {"", 0, "2-", ""},        {"", 2, "1-2,4-", ""}, {"1-3", 0, "2-3", "1-3"},
        {"3,1", 0, "3", "1,3"},   // back before the first chosen column to its right
        {"2-", 0, "2-", ""},      // not chosen: unchanged; back: every column
        {"1", 0, "1", "1"},       // the only column stays
        {"2,4", 2, "2,4", "2-4"}, // not chosen; back between its neighbours
    };
    std::string error;
    for (const Case& c : cases) {
        // col + 1 puts the trace in the lists' numbering.
        SCOPED_TRACE(std::string(c.columns) + " col " + std::to_string(c.col + 1));
        // An empty text stands for every column and is built as an empty vector, since
        // ParseColumnList refuses "".
        const auto columns = *c.columns ? *waveform::ParseColumnList(c.columns, error)
                                        : std::vector<waveform::ColumnSpan>{};
        // From every column, col 2 leaves "1-2,4-"; put back, "3,1" without column 1 becomes
        // "1,3", column 1 going before 3.
        const auto without = waveform::ColumnsWithout(columns, c.col);
        EXPECT_EQ(waveform::ColumnListText(without), c.without);
        EXPECT_EQ(waveform::ColumnListText(waveform::ColumnsWith(without, c.col)), c.backWith);
    }
}

} // namespace
