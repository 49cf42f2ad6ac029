#pragma once
// A fresh simulated board at speed 0 for every test, a player driven in
// lockstep with the test, and readers of the board's log.
#include "RecordingEvents.h"
#include "TestTables.h"

#include "board/Player.h"
#include "boardsim/SimControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace boardtest {

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        boardsim::SetSpeed(0);
        boardsim::SetLogSamples(true);
    }
    void TearDown() override { boardsim::Reset(); }

    // Runs between two blocks on the test's thread: the player waits at the
    // board until it returns. `blocks` counts the board's block calls so far.
    using Between = std::function<void(board::Player& player, std::size_t blocks)>;

    // Plays `first` on a fresh player and returns once `plays` Plays have
    // finished. Every block call waits at the board until between() has run.
    board::PlayResult PlayInLockstep(board::PlayRequest first, bool repeat, double hz,
                                     const Between& between = {}, std::size_t plays = 1) {
        boardsim::SetBlockGate(true);
        {
            board::Player player(events, board::Player::Options{.realTime = false});
            player.setRate(hz);
            player.setRepeat(repeat);
            player.play(std::move(first));
            std::size_t blocks = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (events.finishedCount() < plays && std::chrono::steady_clock::now() < deadline) {
                if (!boardsim::WaitForHeldBlock(2)) continue;
                ++blocks;
                if (between) between(player, blocks);
                boardsim::ReleaseBlock();
            }
            boardsim::SetBlockGate(false);
        }
        const auto results = events.results();
        if (results.empty()) {
            ADD_FAILURE() << "the Play never finished";
            return {};
        }
        return results.front().second;
    }

    // Clears the repeat state once `n` blocks have gone out.
    static Between StopAfter(std::size_t n) {
        return [n](board::Player& p, std::size_t blocks) {
            if (blocks >= n) p.setRepeat(false);
        };
    }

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

    static board::PlayRequest Request(std::shared_ptr<const waveform::Table> table,
                                      std::size_t channels, int boardRange = 0) {
        board::PlayRequest request;
        request.settings.boardRange = boardRange;
        request.settings.channels = channels;
        request.settings.columnRanges.assign(table ? table->columnCount() : 0, 0);
        request.table = std::move(table);
        return request;
    }

    RecordingEvents events;
};

} // namespace boardtest
