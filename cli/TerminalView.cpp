#include "cli/TerminalView.h"

#include "cli/FdWriter.h"
#include "cli/StopSignal.h"

#include <unistd.h>

namespace cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

} // namespace

TerminalView::TerminalView(const TerminalSettings& settings)
    : settings_(settings), sampleHz_(settings.rateHz), start_(Clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

bool TerminalView::repeatChecked() {
    if (!repeat_ || StopSignal() != 0) return false;
    return settings_.blockLimit == 0 || blocks_ < settings_.blockLimit;
}

void TerminalView::processEvents() {
    drawProgress(false);
}

void TerminalView::setStatus(const std::string& text) {
    status_ = text;
    // The last status before the first block is "Playing …": the stream starts here.
    if (blocks_ == 0) start_ = Clock::now();
    drawProgress(true);
}

void TerminalView::showRawData(const waveform::HexLines& lines) {
    FdWriter out(STDOUT_FILENO);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        out.buffer() += lines.line(row);
        out.buffer() += '\n';
        out.maybeFlush();
    }
}

void TerminalView::setCaption(const std::string& text) {
    error(text);
}

void TerminalView::showWarning(const std::string& title, const std::string& text) {
    error(title + ": " + text);
}

void TerminalView::blockPlayed(const board::BlockReport& report) {
    ++blocks_;
    lastStatus_ = report.status;
    if (report.status != 0) ++failedBlocks_;
}

StreamState TerminalView::state() const {
    StreamState s;
    s.blocks = blocks_;
    s.rows = settings_.rows;
    s.elapsedSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
    s.rateHz = sampleHz_;
    s.lastStatus = lastStatus_;
    if (settings_.blockLimit != 0) {
        const std::uint64_t left =
            settings_.blockLimit > blocks_ ? settings_.blockLimit - blocks_ : 0;
        s.remainingSeconds = double(left * board::kBlockScans) / sampleHz_;
    }
    return s;
}

void TerminalView::finish(const std::string& suffix) {
    if (settings_.quiet) return;
    std::string line = settings_.progress && lineShown_ ? "\r\033[K" : "";
    lineShown_ = false;
    line += FinalText(state()) + suffix + "\n";
    WriteAll(STDERR_FILENO, line);
}

void TerminalView::drawProgress(bool force) {
    if (!settings_.progress || settings_.quiet) return;
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    const std::string text = blocks_ == 0 ? status_ : ProgressText(state());
    WriteAll(STDERR_FILENO, "\r" + text + "\033[K");
    lineShown_ = true;
}

void TerminalView::error(const std::string& line) {
    std::string text = settings_.progress && lineShown_ ? "\r\033[K" : "";
    lineShown_ = false;
    WriteAll(STDERR_FILENO, text + line + "\n");
}

} // namespace cli
