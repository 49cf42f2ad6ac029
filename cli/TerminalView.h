#pragma once
// The playback's view on a terminal: the repeat box answers by the play mode
// and the stop signals, the status and warnings go to stderr, the raw data to
// stdout.
#include "board/Playback.h"
#include "cli/Progress.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace cli {

struct TerminalSettings {
    std::size_t rows = 0;         // R
    std::uint64_t blockLimit = 1; // 0: until stopped
    double rateHz = 1000;
    bool progress = false; // redraw a progress line (stderr is a terminal)
    bool quiet = false;    // errors only
    bool codes = false;    // print the hex lines Play shows
    char decimalSeparator = '.';
};

class TerminalView : public board::PlaybackView {
public:
    explicit TerminalView(const TerminalSettings& settings);

    bool repeatChecked() override;
    void clearRepeat() override { repeat_ = false; }
    bool showRawDataChecked() override { return settings_.codes; }
    void processEvents() override;
    void setStatus(const std::string& text) override;
    void clearRawData() override {}
    void showRawData(const waveform::HexLines& lines) override;
    void setCaption(const std::string& text) override;
    void showWarning(const std::string& title, const std::string& text) override;
    char decimalSeparator() override { return settings_.decimalSeparator; }
    double& sampleHz() override { return sampleHz_; }
    void blockPlayed(const board::BlockReport& report) override;

    StreamState state() const;
    std::uint64_t failedBlocks() const { return failedBlocks_; }
    // Ends the progress line and prints the final line (unless quiet).
    void finish(const std::string& suffix);

private:
    using Clock = std::chrono::steady_clock;
    void drawProgress(bool force);
    void error(const std::string& line);

    TerminalSettings settings_;
    double sampleHz_;
    bool repeat_ = true;
    std::uint64_t blocks_ = 0;
    std::uint64_t failedBlocks_ = 0;
    std::uint32_t lastStatus_ = 0;
    std::string status_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    bool lineShown_ = false;
};

} // namespace cli
