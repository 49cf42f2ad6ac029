/*
 * Tests for cleaning tab- or comma-separated waveform text into a Table, through LoadTable on
 * fixture and temporary files and through Table::Clean on in-memory text cut by CutLines. Each
 * test reads the result back through rowCount, columnCount, cellCount, the cell views and the
 * one-line summary. A randomized test compares Clean with a direct re-statement of the cleaning
 * rules. Fixture and example paths are rooted at PELLORIN_SOURCE, or at the current directory when
 * it is unset.
 */
#include "waveform/Table.h"
#include "TempDir.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"
#include "waveform/ScanBuffer.h"
#include "waveform/TextRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using waveform::Table;
using Cells = std::vector<std::string>;

// A row's cleaned cells, copied out of the text.
Cells CellsOf(const Table& table, std::size_t row) {
    // cells is given scratch to work in, so the views are copied into owning strings before
    // scratch goes out of scope at return.
    std::string scratch;
    const std::vector<std::string_view> cells = table.cells(row, scratch);
    return Cells(cells.begin(), cells.end());
}

// Lets a test clean a literal string without writing a file; the FileText is shared and const, as
// Table::Clean takes it.
Table Clean(std::string text) {
    return Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text))));
}

std::string Fixture(const std::string& name) {
    // With the variable unset, Fixture("header.tsv") gives "./tests/waveform/fixtures/header.tsv".
    const char* source = std::getenv("PELLORIN_SOURCE");
    return std::string(source ? source : ".") + "/tests/waveform/fixtures/" + name;
}

// The blanked header still counts as row 0, so rowCount and the summary both say 4.
TEST(Clean, BlanksTheHeaderAndKeepsItsRow) {
    const auto loaded = waveform::LoadTable(Fixture("header.tsv"));
    const Table& t = *loaded.table;
    EXPECT_EQ(t.rowCount(), 4u);
    EXPECT_EQ(t.columnCount(), 3u);
    EXPECT_EQ(CellsOf(t, 0), (Cells{"", "", ""}));
    EXPECT_EQ(CellsOf(t, 1), (Cells{"0.000", "1.0", "-1.0"}));
    EXPECT_EQ(loaded.summary, "header.tsv - 4 Rows, 3 Cols");
}

TEST(Clean, DropsAClockTimeColumn) {
    const auto loaded = waveform::LoadTable(Fixture("clock_column.tsv"));
    const Table& t = *loaded.table;
    EXPECT_EQ(t.columnCount(), 2u);
    EXPECT_EQ(CellsOf(t, 0), (Cells{"1.0", "2.0"}));
    EXPECT_EQ(CellsOf(t, 2), (Cells{"2.0", "3.0"}));
    // cellCount(1) is 2, so the dropped column is gone from every row, not just the first.
    EXPECT_EQ(t.cellCount(1), 2u);
    EXPECT_EQ(loaded.summary, "clock_column.tsv - 3 Rows, 2 Cols");
}

TEST(Clean, BlanksOnlyAboveTheFirstNumber) {
    // Column 1's first number is in row 5; the text in row 6 stays for Play to reject.
    const auto loaded = waveform::LoadTable(Fixture("late_first_number.tsv"));
    const Table& t = *loaded.table;
    EXPECT_EQ(t.columnCount(), 2u);
    for (std::size_t row = 0; row < 5; ++row)
        EXPECT_EQ(CellsOf(t, row), (Cells{"", ""})) << row;
    EXPECT_EQ(CellsOf(t, 5), (Cells{"1", "0.5"}));
    EXPECT_EQ(CellsOf(t, 6), (Cells{"status", "clipped"}));
    // firstNumberRows holds one entry per kept column; here both columns first parse as a number
    // in row 5.
    EXPECT_EQ(t.firstNumberRows(), (std::vector<std::size_t>{5, 5}));
}

TEST(Clean, ReadsCommaSeparatedFilesLikeTabSeparatedOnes) {
    const auto loaded = waveform::LoadTable(Fixture("comma.csv"));
    EXPECT_EQ(loaded.table->columnCount(), 2u);
    EXPECT_EQ(CellsOf(*loaded.table, 1), (Cells{"0.25", "2.0"}));
    // normalized() shows the commas turned into tabs and every line ended with CRLF.
    EXPECT_EQ(loaded.table->fileText().normalized(), "0.5\t1.0\r\n0.25\t2.0\r\n");
}

TEST(Clean, KeepsACommaCellWhenTheFileHasATab) {
    TempDir dir;
    // The tab on the third line makes the file read as tab-separated, so the commas stay inside
    // their cells.
    const auto loaded = waveform::LoadTable(dir.write("t.tsv", "0.5,1.0\n0.5,1.0\n\t\n"));
    // One cell "0.5,1.0" that is no number in column 0, nothing in column 1: both dropped.
    EXPECT_EQ(loaded.table->columnCount(), 0u);
    EXPECT_EQ(loaded.summary, "t.tsv - 3 Rows, 0 Cols");
}

TEST(Clean, HandlesRaggedRowsBothWays) {
    const Table wideFirst = Clean("1\t2\t3\n4\n");
    EXPECT_EQ(wideFirst.columnCount(), 3u);
    EXPECT_EQ(wideFirst.cellCount(1), 1u);
    // Summary keeps only the file name, counts every row, and takes Cols from the cell count of
    // row 0.
    EXPECT_EQ(waveform::Summary("dir/r.tsv", wideFirst), "r.tsv - 2 Rows, 3 Cols");

    const Table narrowFirst = Clean("4\n1\t2\t3\n");
    EXPECT_EQ(narrowFirst.columnCount(), 3u);
    EXPECT_EQ(CellsOf(narrowFirst, 0), Cells{"4"});
    // columnCount follows the widest row (3), while the summary still reports the single cell of
    // row 0.
    EXPECT_EQ(waveform::Summary("/a/b/r.tsv", narrowFirst), "r.tsv - 2 Rows, 1 Cols");
}

TEST(Clean, DropsAColumnBetweenKeptOnesAndShiftsTheRest) {
    // Trace: column 0 blanks "a" above "2"; column 1 (x, y, z) never parses and is dropped; column
    // 2 keeps 1, "" and 3; column 3 exists only in row 2.
    const Table t = Clean("a\tx\t1\n2\ty\t\n\tz\t3\t4\n");
    EXPECT_EQ(t.columnCount(), 3u); // columns 0, 2, 3; column 1 is never a number
    EXPECT_EQ(CellsOf(t, 0), (Cells{"", "1"}));
    EXPECT_EQ(CellsOf(t, 1), (Cells{"2", ""}));
    EXPECT_EQ(CellsOf(t, 2), (Cells{"", "3", "4"}));
    // rowText ends every cell with CRLF, so the empty first cell yields a leading "\r\n".
    EXPECT_EQ(t.rowText(2), "\r\n3\r\n4\r\n");
}

TEST(Clean, DropsEveryColumnOfATableWithoutNumbers) {
    const Table t = Clean("% header\n% more\n\n");
    EXPECT_EQ(t.rowCount(), 3u);
    EXPECT_EQ(t.columnCount(), 0u);
    EXPECT_EQ(t.cellCount(0), 0u);
    // rowCount keeps all three lines even though every column was dropped.
    EXPECT_EQ(t.rowText(0), "") << "a row with no cells is the empty text";
}

TEST(Clean, TreatsTheLoadTimeTestStrictly) {
    // '1.5 ' with a trailing space is no number; the column's first number is in row 1.
    const Table t = Clean("1.5 \n2\n");
    EXPECT_EQ(CellsOf(t, 0), Cells{""});
    EXPECT_EQ(CellsOf(t, 1), Cells{"2"});
}

TEST(Clean, GivesTheSameTableForEveryKindOfLineBreak) {
    const std::string lf = "t\tv\n0\t1\n\n1\t2";
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    // The CRLF variant gets an extra trailing break, yet row counts must match, so a final line
    // break adds no empty row.
    const Table a = Clean(lf), b = Clean(crlf + "\r\n"), c = Clean(cr);
    for (const Table* t : {&b, &c}) {
        ASSERT_EQ(t->rowCount(), a.rowCount());
        for (std::size_t row = 0; row < a.rowCount(); ++row)
            EXPECT_EQ(CellsOf(*t, row), CellsOf(a, row));
    }
    EXPECT_EQ(a.rowCount(), 4u);
    EXPECT_EQ(CellsOf(a, 2), Cells{""}) << "a blank line is a row with one empty cell";
}

TEST(Clean, ForEachCellStopsAtTheLimit) {
    // Column 0 holds only "h" and is dropped, so indices restart at 0 on the cell "1".
    const Table t = Clean("h\t1\t2\t3\n");
    std::vector<std::pair<std::size_t, std::string_view>> seen;
    std::string scratch;
    t.forEachCell(0, 2, scratch,
                  [&](std::size_t i, std::string_view cell) { seen.emplace_back(i, cell); });
    // A limit of 2 stops the walk after the cells "1" and "2"; "3" is never passed to the
    // callback.
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::string_view>>{{0, "1"}, {1, "2"}}));
}

TEST(LoadTable, ShowsTheLinesBeforeCleaningAndFailsWithAReason) {
    TempDir dir;
    std::size_t shownLines = 0;
    const auto loaded =
        waveform::LoadTable(dir.write("wave.tsv", "a\tb\n1\t2\n"),
                            [&](const auto& text) { shownLines = text->lineCount(); });
    EXPECT_EQ(shownLines, 2u);
    EXPECT_EQ(loaded.summary, "wave.tsv - 2 Rows, 2 Cols");

    EXPECT_THROW(waveform::LoadTable(dir.path("missing.tsv")), waveform::LoadError);
    // A missing file and an empty file each throw LoadError.
    EXPECT_THROW(waveform::LoadTable(dir.write("empty.tsv", "")), waveform::LoadError);
}

TEST(Summary, CountsRowsAndTheFirstRowsCells) {
    std::string text = "t\tv\n";
    for (int i = 0; i < 999; ++i)
        text += "0.5\t1\n";
    // 1 header row plus 999 data rows gives 1000; the blanked header still counts.
    EXPECT_EQ(waveform::Summary("/data/wave.tsv", Clean(text)), "wave.tsv - 1000 Rows, 2 Cols");
}

} // namespace

namespace {

TEST(Examples, LoadAndBuild) {
    struct Example {
        const char* name;
        const char* summary;
        std::size_t columns;
    };
    const Example examples[] = {
        {"sine-2ch.tsv", "sine-2ch.tsv - 201 Rows, 2 Cols", 2},
        {"ramp.csv", "ramp.csv - 101 Rows, 2 Cols", 2},
        {"ragged.tsv", "ragged.tsv - 8 Rows, 1 Cols", 4},
    };
    const char* source = std::getenv("PELLORIN_SOURCE");
    for (const Example& e : examples) {
        const auto loaded =
            waveform::LoadTable(std::string(source ? source : ".") + "/examples/" + e.name);
        EXPECT_EQ(loaded.summary, e.summary);
        EXPECT_EQ(loaded.table->columnCount(), e.columns) << e.name;
        // One range entry per kept column, so the ranges vector matches columnCount for each
        // example.
        const std::vector<int> ranges(e.columns, 2);
        EXPECT_NO_THROW(waveform::BuildScanBuffer(*loaded.table, 8, ranges, 2)) << e.name;
    }
}

} // namespace

namespace {

// The cleaning rules read literally: cut every row, walk each column from
// the last to the first, blank failures above the first number, drop the rest.
std::vector<std::vector<std::string>> ReferenceClean(const waveform::FileText& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t columns = 0;
    std::string scratch;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        std::vector<std::string> row;
        for (std::string_view cell : waveform::SplitLine(text.line(i, scratch), '\t'))
            row.emplace_back(cell);
        columns = std::max(columns, row.size());
        rows.push_back(std::move(row));
    }
    // Walking from the last column down means erasing column col shifts only columns that were
    // already handled.
    for (std::size_t col = columns; col-- > 0;) {
        bool numeric = false;
        for (auto& row : rows) {
            // Missing and empty cells neither count as a number nor get cleared; the search goes
            // on below them.
            if (col >= row.size() || row[col].empty()) continue;
            // An errorPos of zero is taken as a cell that parses as a number; the column counts as
            // numeric from here.
            if (waveform::ValFloat(row[col]).errorPos == 0) {
                numeric = true;
                break;
            }
            row[col].clear();
        }
        // A column with no number anywhere is erased from each row long enough to have it,
        // shifting later cells left.
        if (!numeric)
            for (auto& row : rows)
                if (col < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(col));
    }
    return rows;
}

TEST(Clean, AgreesWithTheRulesReadLiterallyOnRandomTables) {
    // A fixed seed keeps each round's text, and so any failure, repeatable.
    std::mt19937 random(11);
    // The pool mixes plain numbers with cells that come close to a number, such as leading or
    // trailing spaces, a lone exponent, a dot and a clock time.
    const char* cells[] = {"", "1", "-2.5", "x", "Volt", " 3", "4 ", "1e", "E5", ".", "12:00"};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Each round has 1 to 8 rows of 1 to 5 cells, so rows are often ragged.
        const int rows = 1 + static_cast<int>(random() % 8);
        for (int r = 0; r < rows; ++r) {
            const int n = 1 + static_cast<int>(random() % 5);
            for (int c = 0; c < n; ++c) {
                if (c) text += '\t';
                text += cells[random() % std::size(cells)];
            }
            text += '\n';
        }
        const auto file = std::make_shared<const waveform::FileText>(waveform::CutLines(text));
        const Table table = Table::Clean(file);
        const auto expected = ReferenceClean(*file);
        std::size_t columns = 0;
        for (std::size_t row = 0; row < expected.size(); ++row) {
            ASSERT_EQ(CellsOf(table, row), expected[row])
                << testing::PrintToString(text) << " row " << row;
            ASSERT_EQ(table.cellCount(row), expected[row].size());
            columns = std::max(columns, expected[row].size());
        }
        // Only an upper bound is checked: every reference row must fit within the table's
        // columnCount.
        ASSERT_LE(columns, table.columnCount());
    }
}

} // namespace
