#pragma once
// The player's events on a terminal. The player calls them on its thread;
// what a block changes is kept in atomics, and the progress line is drawn by
// the main thread, so the stream never waits for the terminal.
#include "board/PlayTexts.h"
#include "board/PlayerEvents.h"
#include "cli/Progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

struct TerminalSettings {
    std::size_t rows = 0;        // R
    std::uint64_t scanLimit = 0; // 0: until stopped
    bool progress = false;       // redraw a progress line (stderr is a terminal)
    bool quiet = false;          // errors only
    char decimalSeparator = '.';
};

class TerminalView : public board::PlayerEvents {
public:
    explicit TerminalView(const TerminalSettings& settings);

    void converting(std::uint64_t play) override;
    void started(std::uint64_t play, const board::PlayStarted& start) override;
    void blockPlayed(std::uint64_t play, const board::BlockReport& block) override;
    void finished(std::uint64_t play, const board::PlayResult& result) override;

    // Main thread: the result once the Play has ended, else nothing after `wait`.
    std::optional<board::PlayResult> waitFinished(std::chrono::milliseconds wait);
    // Main thread: redraws the progress line at most ten times a second.
    void drawProgress(double rateHz);
    // Main thread: prints a line on stderr, escaped, clearing the progress line first.
    void error(std::string_view line);
    // error() for a board's warning: "title: text", then what the status means.
    void error(const board::Warning& warning);
    StreamState state(double rateHz) const;
    // Ends the progress line and prints the final line (unless quiet).
    void finish(double rateHz, const std::string& suffix);

private:
    using Clock = std::chrono::steady_clock;
    void showStatus(const std::string& text);

    const TerminalSettings settings_;
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<std::uint64_t> scans_{0};
    std::atomic<std::uint32_t> lastStatus_{0};
    std::atomic<Clock::rep> startTicks_{0}; // when the first block went out
    std::atomic<Clock::rep> endTicks_{0};   // when the last block was accepted

    std::mutex mutex_; // guards the terminal line and the result
    std::condition_variable done_;
    std::optional<board::PlayResult> result_;
    Clock::time_point lastDraw_;
    bool lineShown_ = false;
};

} // namespace cli
