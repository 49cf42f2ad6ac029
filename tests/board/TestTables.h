#pragma once
// Tables made in memory for the playback tests.
#include "waveform/FileText.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace boardtest {

inline std::shared_ptr<const waveform::Table> TableFromText(std::string text) {
    return std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
}

// R rows of C columns; every cell a different voltage (steps of 1 mV, which
// are 13 codes apart on "0-5V"), so every scan tells its row.
inline std::shared_ptr<const waveform::Table> DistinctTable(std::size_t rows, std::size_t columns) {
    std::string text;
    char cell[32];
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            std::snprintf(cell, sizeof cell, "%s%.3f", c ? "\t" : "",
                          static_cast<double>(r * 16 + c) * 0.001);
            text += cell;
        }
        text += "\n";
    }
    return TableFromText(std::move(text));
}

// The codes of one row per scan, without any padding.
inline waveform::ScanBuffer Unpadded(const waveform::Table& table, std::size_t channels,
                                     const std::vector<int>& ranges, int boardRange) {
    return waveform::BuildScanBuffer(table, channels, std::span<const int>(ranges), boardRange, 0);
}

// The codes of the block that starts at `start`, wrapping past the last row.
inline std::vector<std::uint16_t> ExpectedBlock(const waveform::ScanBuffer& rows, std::size_t start,
                                                std::size_t scans = 20) {
    std::vector<std::uint16_t> block;
    for (std::size_t i = 0; i < scans; ++i) {
        const auto scan = rows.scan((start + i) % rows.rows);
        block.insert(block.end(), scan.begin(), scan.end());
    }
    return block;
}

} // namespace boardtest
