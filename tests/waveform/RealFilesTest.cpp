// Tables written by other programs: each loads with the rows and columns the
// rules give, and a build either succeeds or names the offending cell and its place.
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RealFile {
    const char* name;
    std::size_t rows;
    std::size_t columns;      // C
    std::size_t firstRowCols; // the summary's column figure
    const char* badCell;      // the first cell a build on C channels rejects, or nullptr
    std::size_t badLine = 0;  // its place in the file, counted from 1
    std::size_t badColumn = 0;
};

// Worked out from each file by hand, following the loading rules.
const RealFile kFiles[] = {
    // "x-axis,1": column 1's first number is "1" in row 0, so "Volt" below it stays.
    {"agilent_mso7034a_asciixy_ch1.csv", 102, 2, 2, "Volt", 2, 2},
    {"agilent_mso7034a_csv_2ch.csv", 102, 3, 3, "Volt", 2, 2},
    {"audio_recording_quoted_header.csv", 481, 2, 2, nullptr},
    // Semicolons and decimal commas: four columns under a blanked header.
    {"excel_de_semicolon_decimal_comma.csv", 14, 4, 4, nullptr},
    // Tabs, so commas stay: "0,000000" is no number; "Tab" sits under a number of the header.
    {"labview_lvm_decimal_comma.lvm", 33, 2, 1, "Tab", 4, 2},
    {"labview_lvm_multi_xcol.lvm", 27, 4, 2, "Tab", 4, 2},
    // The second run's "Step Information" line is text under the time column's numbers.
    {"ltspice_tran_step_vout.txt", 66, 2, 2, "Step Information: Vin=10  (Run: 2/2)", 34, 1},
    {"openbci_raw_header_only_no_data.txt", 5, 0, 0, nullptr},
    {"picoscope6_export_2ch_units_row.txt", 53, 3, 3, nullptr},
    // The trailing comma's empty third column never holds a number and is dropped.
    {"rigol_ds1102e_csv_ch1.csv", 602, 2, 2, nullptr},
    // The comma rule: "0,018866750,SPI decode,MOSI,03" has five cells, the
    // decimal comma splitting the time; the header's "Data" column holds "FF".
    {"usbee_spi_decode_decimal_comma.csv", 41, 3, 2, "FF", 3, 5},
};

std::filesystem::path RealDir() {
    const char* source = std::getenv("PELLORIN_SOURCE");
    return std::filesystem::path(source ? source : ".") / ".." / "shared" / "testdata" / "real";
}

class RealFileTest : public testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, LoadsAsTheRulesSay) {
    const RealFile& f = GetParam();
    const std::filesystem::path path = RealDir() / f.name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";

    const waveform::LoadedTable loaded = waveform::LoadTable(path.string());
    const waveform::Table& table = *loaded.table;
    EXPECT_EQ(table.rowCount(), f.rows);
    EXPECT_EQ(table.columnCount(), f.columns);
    EXPECT_EQ(loaded.summary, std::string(f.name) + " - " + std::to_string(f.rows) + " Rows, " +
                                  std::to_string(f.firstRowCols) + " Cols");

    const std::size_t channels = std::max<std::size_t>(f.columns, 1);
    const std::vector<int> ranges(table.columnCount(), 3);
    try {
        const waveform::ScanBuffer buffer = waveform::BuildScanBuffer(table, channels, ranges, 3);
        EXPECT_EQ(f.badCell, nullptr) << "built although a cell is no number";
        EXPECT_EQ(buffer.codes.size(), f.rows * channels);
    } catch (const waveform::ConversionError& e) {
        ASSERT_NE(f.badCell, nullptr) << e.what();
        EXPECT_EQ(e.what(), "'" + std::string(f.badCell) + "' is not a valid floating point value");
        EXPECT_EQ(e.cell, f.badCell);
        EXPECT_EQ(e.line, f.badLine);
        EXPECT_EQ(e.column, f.badColumn);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RealFileTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<RealFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The German spreadsheet export plays the file's own values, decimal commas read.
TEST(RealFiles, TheSemicolonExportPlaysTheFilesValues) {
    const std::filesystem::path path = RealDir() / "excel_de_semicolon_decimal_comma.csv";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    const waveform::LoadedTable loaded = waveform::LoadTable(path.string());
    const std::vector<int> ranges(4, 3);
    const waveform::ScanBuffer buffer = waveform::BuildScanBuffer(*loaded.table, 4, ranges, 3);

    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // the header, blanked: 0 V
    EXPECT_EQ(std::vector<std::uint16_t>(buffer.scan(0).begin(), buffer.scan(0).end()),
              std::vector<std::uint16_t>(4, 0x8000));
    std::size_t row = 1;
    for (; std::getline(in, line); ++row) {
        std::vector<std::uint16_t> expected;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ';');) {
            std::replace(cell.begin(), cell.end(), ',', '.');
            expected.push_back(waveform::VoltsToCode(std::stod(cell), 3));
        }
        ASSERT_EQ(expected.size(), 4u) << line;
        EXPECT_EQ(std::vector<std::uint16_t>(buffer.scan(row).begin(), buffer.scan(row).end()),
                  expected)
            << "line " << row + 1;
    }
    EXPECT_EQ(row, 14u);
}

TEST(RealFiles, EveryFileInTheFolderIsListed) {
    if (!std::filesystem::exists(RealDir())) GTEST_SKIP() << "no real files here";
    for (const auto& entry : std::filesystem::directory_iterator(RealDir())) {
        const std::string name = entry.path().filename().string();
        if (name == "SOURCES.md") continue;
        bool listed = false;
        for (const RealFile& f : kFiles)
            listed |= name == f.name;
        EXPECT_TRUE(listed) << name << " has no expectation";
    }
}

} // namespace
