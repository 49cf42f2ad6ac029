#pragma once
// A PlaybackView that records what Play shows, with the number of board calls
// made before each call, and can run a command inside processEvents.
#include "board/Playback.h"
#include "boardsim/SimControl.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace boardtest {

struct ViewEvent {
    std::string kind; // "status", "clearRaw", "raw", "caption", "warning", "clearRepeat"
    std::string text; // status or caption text; "title|text" for a warning
    std::size_t boardCalls = 0;
    bool operator==(const ViewEvent&) const = default;
};

class FakeView : public board::PlaybackView {
public:
    bool repeat = false;
    bool showRaw = false;
    char separator = '.';
    double hz = 0;
    std::string status = "old status";
    std::string caption = "old caption";
    std::vector<ViewEvent> events;
    std::vector<board::BlockReport> blocks;
    waveform::HexLines raw;
    std::size_t processEventsCalls = 0;
    std::function<void(FakeView&)> onProcessEvents;

    // Clears the repeat box inside the n-th processEvents.
    void stopAfter(std::size_t n) {
        onProcessEvents = [n](FakeView& v) {
            if (v.processEventsCalls >= n) v.repeat = false;
        };
    }

    bool repeatChecked() override { return repeat; }
    void clearRepeat() override {
        repeat = false;
        record("clearRepeat", "");
    }
    bool showRawDataChecked() override { return showRaw; }
    void processEvents() override {
        ++processEventsCalls;
        if (onProcessEvents) onProcessEvents(*this);
    }
    void setStatus(const std::string& text) override {
        status = text;
        record("status", text);
    }
    void clearRawData() override {
        raw = {};
        record("clearRaw", "");
    }
    void showRawData(const waveform::HexLines& lines) override {
        raw = lines;
        record("raw", std::to_string(lines.size()));
    }
    void setCaption(const std::string& text) override {
        caption = text;
        record("caption", text);
    }
    void showWarning(const std::string& title, const std::string& text) override {
        record("warning", title + "|" + text);
    }
    char decimalSeparator() override { return separator; }
    double& sampleHz() override { return hz; }
    void blockPlayed(const board::BlockReport& report) override { blocks.push_back(report); }

private:
    void record(std::string kind, std::string text) {
        events.push_back({std::move(kind), std::move(text), boardsim::CallLog().size()});
    }
};

} // namespace boardtest
