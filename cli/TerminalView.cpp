/*
 * Shows one Play's events on stderr. The player's thread reports blocks into atomic counters and
 * timestamps, while the main thread polls drawProgress and waitFinished. The mutex serialises
 * terminal writes and the handoff of the result. The progress line is redrawn in place with a
 * carriage return and an erase-to-end-of-line sequence, and finish or error clears it before
 * printing a full line. startTicks_ stays 0 until started, which keeps progress from drawing and
 * elapsed time at 0.
 */
#include "cli/TerminalView.h"

#include "board/PlayTexts.h"
#include "cli/FdWriter.h"
#include "cli/TerminalOutput.h"
#include "cli/TerminalText.h"

#include <unistd.h>

namespace cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

TerminalView::TerminalView(const TerminalSettings& settings)
    : settings_(settings), lastDraw_(Clock::now() - kRedrawInterval) {}

void TerminalView::converting(std::uint64_t) {
    showStatus(board::ParsingText());
}

void TerminalView::started(std::uint64_t, const board::PlayStarted& start) {
    showStatus(board::PlayingText(start.rows, start.rateHz, settings_.decimalSeparator));
    const Clock::rep now = Clock::now().time_since_epoch().count();
    // Both ends start at now, so elapsed time is 0 until a block is accepted.
    startTicks_.store(now);
    endTicks_.store(now);
}

void TerminalView::blockPlayed(std::uint64_t, const board::BlockReport& block) {
    // The status is kept even for a refused block, so the texts show it.
    lastStatus_.store(block.status, std::memory_order_relaxed);
    // Only what the board took counts: a refused block played nothing.
    if (block.status != 0) return;
    blocks_.fetch_add(1, std::memory_order_relaxed);
    scans_.fetch_add(block.scans, std::memory_order_relaxed);
    // Elapsed time runs to the last accepted block, not to the moment of drawing.
    endTicks_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void TerminalView::finished(std::uint64_t, const board::PlayResult& result) {
    const std::lock_guard lock(mutex_);
    result_ = result;
    done_.notify_all();
}

std::optional<board::PlayResult> TerminalView::waitFinished(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The predicate covers a finish that came before the wait and spurious wakeups; after a
    // timeout the still empty result is returned.
    done_.wait_for(lock, wait, [this] { return result_.has_value(); });
    return result_;
}

StreamState TerminalView::state(double rateHz) const {
    StreamState s;
    s.blocks = blocks_.load();
    s.scans = scans_.load();
    s.rows = settings_.rows;
    const Clock::rep start = startTicks_.load();
    s.elapsedSeconds =
        start == 0
            ? 0
            : std::chrono::duration<double>(Clock::duration(endTicks_.load() - start)).count();
    s.rateHz = rateHz;
    s.lastStatus = lastStatus_.load();
    if (settings_.scanLimit != 0) {
        // With a limit of 1000 scans and 400 played at 1000 Hz, 0.6 s are left; past the limit, 0.
        const std::uint64_t left =
            settings_.scanLimit > s.scans ? settings_.scanLimit - s.scans : 0;
        s.remainingSeconds = double(left) / rateHz;
    }
    return s;
}

void TerminalView::drawProgress(double rateHz) {
    if (!settings_.progress || settings_.quiet || startTicks_.load() == 0) return;
    const std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    // '\r' goes back to the start of the line and '\033[K' erases whatever a longer earlier text
    // left.
    WriteAll(STDERR_FILENO, "\r" + TerminalSafe(ProgressText(state(rateHz))) + "\033[K");
    lineShown_ = true;
}

void TerminalView::showStatus(const std::string& text) {
    // Unlike drawProgress, status texts are not throttled.
    if (!settings_.progress || settings_.quiet) return;
    const std::lock_guard lock(mutex_);
    WriteAll(STDERR_FILENO, "\r" + TerminalSafe(text) + "\033[K");
    lineShown_ = true;
}

void TerminalView::finish(double rateHz, const std::string& suffix) {
    if (settings_.quiet) return;
    const std::lock_guard lock(mutex_);
    std::string line = settings_.progress && lineShown_ ? "\r\033[K" : "";
    lineShown_ = false;
    line += TerminalLine(FinalText(state(rateHz)) + suffix);
    WriteAll(STDERR_FILENO, line);
}

// Printed even when quiet.
void TerminalView::error(std::string_view line) {
    const std::lock_guard lock(mutex_);
    std::string text = settings_.progress && lineShown_ ? "\r\033[K" : "";
    lineShown_ = false;
    WriteAll(STDERR_FILENO, text + TerminalLine(line));
}

void TerminalView::error(const board::Warning& warning) {
    const std::vector<std::string> lines = SplitLines(warning.text);
    // An empty text still prints 'title: '; any further lines follow on lines of their own.
    error(warning.title + ": " + (lines.empty() ? std::string() : lines.front()));
    for (std::size_t i = 1; i < lines.size(); ++i)
        error(lines[i]);
}

} // namespace cli
