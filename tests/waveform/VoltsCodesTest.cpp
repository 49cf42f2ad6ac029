// Volts in memory give the codes the same volts give as a table's cells.
#include "waveform/VoltsCodes.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// NaN marks an empty cell. In memory it stays NaN; in the table text the cell is left blank.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Row-major volts; NaN written as an empty cell.
waveform::ScanBuffer TableCodes(const std::vector<double>& volts, std::size_t columns,
                                std::size_t channels, std::vector<int> ranges, int boardRange,
                                std::size_t pad) {
    std::string text;
    char cell[32];
    for (std::size_t i = 0; i < volts.size(); ++i) {
        if (!std::isnan(volts[i])) {
            // Seventeen significant digits read back as the same double, so the table path parses
            // exactly the volts held in memory.
            std::snprintf(cell, sizeof cell, "%.17g", volts[i]);
            text += cell;
        }
        // Every cell, blank or not, is followed by a separator. With 3 columns, cells 0 and 1 get
        // tabs and cell 2 a newline, so rows keep their width.
        text += (i + 1) % columns == 0 ? '\n' : '\t';
    }
    const waveform::LoadedTable loaded = waveform::LoadTableText(std::move(text), "t.tsv");
    return waveform::BuildScanBuffer(*loaded.table, channels, ranges, boardRange, pad);
}

struct Case {
    const char* name;
    std::size_t rows;
    std::size_t columns;
    std::size_t channels;
    std::vector<int> ranges;
    int boardRange;
    std::size_t pad;
    // When true, the matrix holds the same volts in column-major order, which tests the strides.
    bool columnMajor;
};

class VoltsCodesTest : public testing::TestWithParam<Case> {};

TEST_P(VoltsCodesTest, GivesTheTablesCodes) {
    const Case& c = GetParam();
    // A fixed seed gives the same volts on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> volts(-12, 12);
    std::vector<double> rowMajor(c.rows * c.columns);
    for (double& v : rowMajor)
        v = volts(random);
    // Empty cells: the whole middle row (where a large table is split) and a few more.
    for (std::size_t k = 0; k < c.columns; ++k)
        rowMajor[(c.rows / 2) * c.columns + k] = kNaN;
    // The last cell of the first row, and below the first cell of the fourth row.
    rowMajor[c.columns - 1] = kNaN;
    if (c.rows > 3) rowMajor[3 * c.columns] = kNaN;

    // data is what the matrix reads; rowMajor stays the order used for the table text.
    std::vector<double> data = rowMajor;
    waveform::VoltsMatrix matrix{.data = data.data(),
                                 .rows = c.rows,
                                 .columns = c.columns,
                                 .rowStride = static_cast<std::ptrdiff_t>(c.columns),
                                 .columnStride = 1};
    if (c.columnMajor) {
        for (std::size_t r = 0; r < c.rows; ++r)
            for (std::size_t k = 0; k < c.columns; ++k)
                data[k * c.rows + r] = rowMajor[r * c.columns + k];
        matrix.rowStride = 1;
        matrix.columnStride = static_cast<std::ptrdiff_t>(c.rows);
    }
    const waveform::ScanBuffer mine =
        waveform::BuildScanBufferFromVolts(matrix, c.channels, c.ranges, c.boardRange, c.pad);
    const waveform::ScanBuffer table =
        TableCodes(rowMajor, c.columns, c.channels, c.ranges, c.boardRange, c.pad);
    // These stop the test before comparing codes if the shapes differ.
    ASSERT_EQ(mine.rows, table.rows);
    ASSERT_EQ(mine.channels, table.channels);
    EXPECT_TRUE(
        std::equal(mine.codes.begin(), mine.codes.end(), table.codes.begin(), table.codes.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoltsCodesTest,
    testing::Values(Case{"MoreChannelsThanColumns", 7, 2, 5, {2, 2}, 2, 19, false},
                    Case{"FewerChannelsThanColumns", 9, 6, 2, {}, 1, 0, false},
                    Case{"ColumnRanges", 8, 3, 3, {0, 1, 3}, 2, 4, true},
                    Case{"LargeInTwoHalves", 150001, 3, 4, {}, 3, 19, false},
                    Case{"LargeColumnMajor", 140000, 2, 2, {}, 0, 0, true}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A value-initialized VoltsMatrix has no rows; even with 8 channels and padding 19 asked for, no
// codes are expected.
TEST(VoltsCodes, NoRowsGiveNoCodes) {
    const waveform::ScanBuffer buffer =
        waveform::BuildScanBufferFromVolts(waveform::VoltsMatrix{}, 8, {}, 2, 19);
    EXPECT_EQ(buffer.rows, 0u);
    EXPECT_TRUE(buffer.codes.empty());
}

} // namespace
