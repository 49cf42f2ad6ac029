#pragma once
// Shared by the playback benchmarks: a quiet view and a 16-channel test table.
#include "board/Playback.h"
#include "waveform/FileText.h"
#include "waveform/Table.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace playbench {

// A view that shows nothing; processEvents runs the given step.
class QuietView : public board::PlaybackView {
public:
    bool repeat = true;
    double hz = 0;
    std::function<void()> onProcessEvents;
    std::function<void()> onStatus; // after the status line changes

    bool repeatChecked() override { return repeat; }
    void clearRepeat() override { repeat = false; }
    bool showRawDataChecked() override { return false; }
    void processEvents() override {
        if (onProcessEvents) onProcessEvents();
    }
    void setStatus(const std::string& text) override {
        status = text;
        if (onStatus) onStatus();
    }
    void clearRawData() override {}
    void showRawData(const waveform::HexLines&) override {}
    void setCaption(const std::string& text) override { caption = text; }
    void showWarning(const std::string& title, const std::string&) override { warning = title; }
    char decimalSeparator() override { return '.'; }
    double& sampleHz() override { return hz; }

    std::string status;
    std::string caption;
    std::string warning;
};

// rows x 16 columns of sines, one period per 256 rows, shifted per column; ±10 V.
inline std::shared_ptr<const waveform::Table> SineTable(std::size_t rows) {
    std::string text;
    text.reserve(rows * 16 * 8);
    char cell[32];
    for (std::size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < 16; ++c) {
            const double v = 9.5 * std::sin(2 * std::numbers::pi * (double(r) / 256 + c / 16.0));
            std::snprintf(cell, sizeof cell, "%s%.4f", c ? "\t" : "", v);
            text += cell;
        }
        text += '\n';
    }
    return std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
}

inline board::PlaySettings SineSettings(std::size_t rows, int hz) {
    board::PlaySettings settings;
    settings.trackBarPosition = hz;
    settings.boardRange = 3;
    settings.channels = 16;
    settings.columnRanges.assign(16, 3);
    settings.table = SineTable(rows);
    return settings;
}

} // namespace playbench
