#pragma once
// A fresh simulated board at speed 0 for every test, and readers of its log.
#include "FakeView.h"
#include "TestTables.h"

#include "board/Playback.h"
#include "boardsim/SimControl.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace boardtest {

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        boardsim::Reset();
        boardsim::SetSpeed(0);
        boardsim::SetLogSamples(true);
    }
    void TearDown() override { boardsim::Reset(); }

    static std::vector<boardsim::CallRecord> BlockCalls() {
        std::vector<boardsim::CallRecord> blocks;
        for (auto& call : boardsim::CallLog())
            if (call.function == "DACOutputProcess") blocks.push_back(std::move(call));
        return blocks;
    }

    static std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const auto& call : boardsim::CallLog())
            names.push_back(call.function);
        return names;
    }

    // The row each block starts at, from its address: the first block of a
    // Play starts at row 0, the buffer's first code.
    static std::vector<std::size_t> StartRows(const std::vector<boardsim::CallRecord>& blocks,
                                              std::size_t channels) {
        std::vector<std::size_t> rows;
        if (blocks.empty()) return rows;
        const auto* base = static_cast<const std::uint16_t*>(blocks.front().samplesAddress);
        for (const auto& block : blocks) {
            const auto* at = static_cast<const std::uint16_t*>(block.samplesAddress);
            rows.push_back(static_cast<std::size_t>(at - base) / channels);
        }
        return rows;
    }

    static board::PlaySettings Settings(std::shared_ptr<const waveform::Table> table,
                                        std::size_t channels, int boardRange = 0, int hz = 1000) {
        board::PlaySettings settings;
        settings.trackBarPosition = hz;
        settings.boardRange = boardRange;
        settings.channels = channels;
        settings.columnRanges.assign(table ? table->columnCount() : 0, 0);
        settings.table = std::move(table);
        return settings;
    }
};

} // namespace boardtest
