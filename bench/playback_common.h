/*
 * Gives the playback benchmarks a PlayerEvents that ignores conversion, forwards start and block
 * events to optional callbacks and lets the main thread block until the Play finishes, plus a
 * 16-channel sine table and a request that plays it. The player's thread calls finished, which
 * stores the result under the mutex and wakes wait(). done_ is never reset, so one QuietEvents
 * serves one Play.
 */
#pragma once
// Shared by the playback benchmarks: quiet events and a 16-channel test table.
#include "board/Player.h"
#include "waveform/FileText.h"
#include "waveform/Table.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace playbench {

// Events that show nothing; every block runs the given step (on the player's thread).
class QuietEvents : public board::PlayerEvents {
public:
    // Both callbacks start empty and are then skipped; they run on the player's thread, so
    // whatever they touch is touched from there.
    std::function<void()> onStarted;
    std::function<void(const board::BlockReport&)> onBlock;

    void converting(std::uint64_t) override {}
    void started(std::uint64_t, const board::PlayStarted&) override {
        if (onStarted) onStarted();
    }
    void blockPlayed(std::uint64_t, const board::BlockReport& block) override {
        if (onBlock) onBlock(block);
    }
    void finished(std::uint64_t, const board::PlayResult& r) override {
        const std::lock_guard lock(mutex_);
        result = r;
        // done_ is set under the lock, so a wait() that begins after finished still returns at
        // once.
        done_ = true;
        ended_.notify_all();
    }
    board::PlayResult wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and a finish that came before the wait.
        ended_.wait(lock, [this] { return done_; });
        return result;
    }

    board::PlayResult result;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

// rows x 16 columns of sines, one period per 256 rows, shifted per column; ±10 V.
inline std::shared_ptr<const waveform::Table> SineTable(std::size_t rows) {
    std::string text;
    // About 8 bytes a cell, as in a tab followed by "-9.5000".
    text.reserve(rows * 16 * 8);
    char cell[32];
    for (std::size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < 16; ++c) {
            // Column c leads by c/16 of a period: at row 64, column 0 gives 9.5 sin(pi/2) = 9.5 V
            // and column 4 gives 9.5 sin(pi) = 0 V.
            const double v = 9.5 * std::sin(2 * std::numbers::pi * (double(r) / 256 + c / 16.0));
            // The tab goes before every cell but the first, so each line holds 16 tab-separated
            // values.
            std::snprintf(cell, sizeof cell, "%s%.4f", c ? "\t" : "", v);
            text += cell;
        }
        text += '\n';
    }
    return std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
}

inline board::PlayRequest SineRequest(std::size_t rows) {
    board::PlayRequest settings;
    // The same range, 3, for the board and for each of the 16 columns.
    settings.settings.boardRange = 3;
    settings.settings.channels = 16;
    settings.settings.columnRanges.assign(16, 3);
    settings.table = SineTable(rows);
    return settings;
}

} // namespace playbench
