/*
 * Holds each voltage recording's expected hint (why and options) and an independent reading of its
 * voltages for comparison with the loader. FileCodes takes the recording's listed line ranges from
 * FileLines and splits each line at the separator itself. It converts the chosen columns with
 * std::stod into codes, row by row. RealDir roots file paths at PELLORIN_SOURCE, or at the working
 * directory when that is unset.
 */
#pragma once
// The eight voltage recordings among the real files: the hint each gets, and
// its data lines and voltage columns, read here independently of the loader.
#include "waveform/ScanBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace realfiles {

// why and options must equal the hint's text word for word; separator, decimalComma, dataLines and
// voltageColumns steer only FileCodes' own split of the file.
struct Recording {
    const char* name;
    const char* why;
    const char* options;
    // Each occurrence ends a cell, with no quote handling.
    char separator;
    // When set, every ',' inside a cell becomes '.' before std::stod; with ',' as the separator,
    // commas would split cells first and never reach this.
    bool decimalComma;
    std::vector<std::pair<std::size_t, std::size_t>> dataLines; // from 1, both ends in
    std::vector<std::size_t> voltageColumns;                    // from 1
};

inline const Recording kRecordings[] = {
    {"agilent_mso7034a_csv_2ch.csv",
     "lines 1-2 are a header and column 1 is time in s (line 2)",
     "--skip-lines 2 --columns 2-",
     ',',
     false,
     {{3, 102}},
     {2, 3}},
    {"agilent_mso7034a_asciixy_ch1.csv",
     "lines 1-2 are a header and column 1 is time in s (line 2)",
     "--skip-lines 2 --columns 2-",
     ',',
     false,
     {{3, 102}},
     {2}},
    {"rigol_ds1102e_csv_ch1.csv",
     "lines 1-2 are a header and column 1 is time in s (line 2)",
     "--skip-lines 2 --columns 2-",
     ',',
     false,
     {{3, 602}},
     {2}},
    {"picoscope6_export_2ch_units_row.txt",
     "lines 1-3 are a header and column 1 is time in ms (line 2)",
     "--skip-lines 3 --columns 2-",
     '\t',
     false,
     {{4, 53}},
     {2, 3}},
    {"audio_recording_quoted_header.csv",
     "line 1 is a header and column 1 is time in ms (line 1)",
     "--skip-lines 1 --columns 2-",
     ',',
     false,
     {{2, 481}},
     {2}},
    {"labview_lvm_decimal_comma.lvm",
     "lines 1-23 are a header, ',' is the decimal point and the header states the time base, "
     "39.06 \u00b5s a sample from 0 s (line 21)",
     "--skip-lines 23",
     '\t',
     true,
     {{24, 33}},
     {2, 3}},
    {"labview_lvm_multi_xcol.lvm",
     "lines 1-23 are a header, line 27 holds no number and columns 1 and 3 are time in s (no unit "
     "named)",
     "--skip-lines 23 --columns 2,4 --run 1",
     '\t',
     false,
     {{24, 26}},
     {2, 4}},
    {"ltspice_tran_step_vout.txt",
     "lines 1-2 are a header, line 34 starts run 2 of 2 (--run K plays one) and column 1 is "
     "time in s (no unit named)",
     "--skip-lines 2 --columns 2- --run all",
     '\t',
     false,
     {{3, 33}, {35, 66}},
     {2}},
};

// The hint's why as the window gives it: its Reading… where pellorin-play names an option.
inline std::string WindowWhy(const Recording& r) {
    // Only the first "--run K" is replaced, so the ltspice entry alone changes here and every
    // other why comes back as written.
    std::string why = r.why;
    const std::string option = "--run K";
    if (const std::size_t at = why.find(option); at != std::string::npos)
        why.replace(at, option.size(), "Reading\u2026");
    return why;
}

inline std::filesystem::path RealDir() {
    const char* source = std::getenv("PELLORIN_SOURCE");
    return std::filesystem::path(source ? source : ".") / ".." / "shared" / "testdata" / "real";
}

// Opened binary so a CRLF line arrives with its '\r', which is then stripped, giving the same
// lines on any platform; a missing file yields an empty vector, and lines.at then throws.
inline std::vector<std::string> FileLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The codes of the voltage columns of the data lines, read with std::stod.
inline std::vector<std::uint16_t> FileCodes(const Recording& r, int range) {
    const std::vector<std::string> lines = FileLines(RealDir() / r.name);
    std::vector<std::uint16_t> codes;
    for (const auto& [first, last] : r.dataLines)
        for (std::size_t n = first; n <= last; ++n) {
            std::vector<std::string> cells;
            std::string cell;
            // One appended separator closes the last cell, so "a,b" read as "a,b," yields a and b;
            // a trailing separator in the file adds an empty cell that no listed column reaches.
            for (char c : lines.at(n - 1) + r.separator) {
                if (c != r.separator) {
                    cell += r.decimalComma && c == ',' ? '.' : c;
                    continue;
                }
                cells.push_back(cell);
                cell.clear();
            }
            // Codes come row by row, columns in voltageColumns order, the order of the scan
            // buffer's codes; cells.at throws when a row lacks a listed column, and std::stod
            // throws on a cell with no number.
            for (std::size_t col : r.voltageColumns)
                codes.push_back(waveform::VoltsToCode(std::stod(cells.at(col - 1)), range));
        }
    return codes;
}

} // namespace realfiles
