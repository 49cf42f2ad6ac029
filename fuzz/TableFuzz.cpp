// Arbitrary bytes through the whole table path: write them to a file, load
// and clean it, build the scan buffer, and check what must always hold.
#include "waveform/BoardRange.h"
#include "waveform/HexLines.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kPad = 19; // scans after the last row, as Play builds it
constexpr std::size_t kBlock = 20;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

const std::string& ScratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/pellorin-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) Fail("no scratch file");
        close(fd);
        return std::string(name);
    }();
    return path;
}

std::string Hex(std::span<const std::uint16_t> scan) {
    std::string out;
    char digits[8];
    for (auto code : scan) {
        std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(code));
        out += digits;
    }
    return out;
}

void CheckTable(const waveform::Table& table, const std::string& summary) {
    const std::size_t rows = table.rowCount();
    Check(rows >= 1 && rows == table.fileText().lineCount(), "one row per line");
    for (std::size_t r = 0; r < rows; ++r) {
        const auto cells = table.cells(r);
        Check(cells.size() == table.cellCount(r), "cell count");
        Check(cells.size() <= table.columnCount(), "cells within C");
        std::string text;
        for (auto cell : cells)
            text.append(cell).append("\r\n");
        Check(text == table.rowText(r), "row text is cells + CR LF");
    }
    const std::string expected = waveform::Summary(ScratchPath(), table);
    Check(summary == expected, "summary");
    const std::string tail =
        " - " + std::to_string(rows) + " Rows, " + std::to_string(table.cellCount(0)) + " Cols";
    Check(summary.size() > tail.size() && summary.ends_with(tail), "summary figures");
}

void CheckBuffer(const waveform::Table& table, const waveform::ScanBuffer& buffer,
                 std::size_t channels, int range) {
    const std::size_t rows = table.rowCount();
    Check(buffer.channels == channels && buffer.rows == rows, "buffer shape");
    Check(buffer.codes.size() == (rows + kPad) * channels, "R x N codes plus padding");
    for (std::size_t r = 0; r < rows; ++r) {
        const auto cells = table.cells(r);
        for (std::size_t s = 0; s < channels; ++s) {
            const std::size_t i = r * channels + s;
            if (s >= cells.size() || cells[s].empty()) {
                const std::uint16_t before =
                    i == 0 ? waveform::ZeroVoltCode(range) : buffer.codes[i - 1];
                Check(buffer.codes[i] == before, "empty cell repeats the code before it");
            } else {
                // The builder's own fast paths against the plain conversion.
                double volts = 0;
                Check(waveform::CellToDouble(cells[s], volts), "a converted cell is a number");
                Check(buffer.codes[i] == waveform::VoltsToCode(volts, range), "code of the cell");
            }
        }
    }
    for (std::size_t k = 0; k < kPad; ++k)
        for (std::size_t s = 0; s < channels; ++s)
            Check(buffer.codes[(rows + k) * channels + s] ==
                      buffer.codes[(k % rows) * channels + s],
                  "padding repeats the table");
    auto shared = std::make_shared<waveform::ScanBuffer>(buffer);
    waveform::HexLines lines(shared);
    Check(lines.size() == rows, "R hex lines");
    for (std::size_t r = 0; r < rows && r < 64; ++r)
        Check(lines.line(r) == Hex(buffer.scan(r)), "hex line matches its codes");
    std::size_t start = 0;
    for (std::size_t b = 0; b < 2 * rows + 2 && b < 4096; ++b) {
        Check((start + kBlock) * channels <= buffer.codes.size(), "block inside the buffer");
        start = (start + kBlock) % rows;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t channels = 1 + data[0] % 16;
    const int range = data[1] % 4;
    {
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::LoadTable(ScratchPath());
    } catch (const waveform::LoadError& e) {
        Check(std::string(e.what()).size() > 0, "a load failure says why");
        return 0;
    }
    const waveform::Table& table = *loaded.table;
    CheckTable(table, loaded.summary);
    const std::vector<int> ranges(table.columnCount(), range);
    try {
        const auto buffer = waveform::BuildScanBuffer(table, channels, ranges, range, kPad);
        CheckBuffer(table, buffer, channels, range);
    } catch (const waveform::ConversionError& e) {
        const std::string what = e.what();
        Check(what.starts_with("'") && what.ends_with("' is not a valid floating point value"),
              "conversion error text");
        // The place names the cell in the file's text, its column counted before dropping.
        Check(e.line >= 1 && e.line <= table.rowCount() && e.column >= 1, "a failure's place");
        const std::string_view line = table.fileText().line(e.line - 1);
        std::size_t begin = 0;
        for (std::size_t col = 1; col < e.column; ++col) {
            begin = line.find('\t', begin);
            Check(begin != std::string_view::npos, "the failure's column is in its line");
            ++begin;
        }
        Check(line.substr(begin, line.find('\t', begin) - begin) == e.cell,
              "the cell at the place");
        Check(what == "'" + e.cell + "' is not a valid floating point value", "the cell quoted");
    }
    return 0;
}
