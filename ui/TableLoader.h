#pragma once
// Reads the window's table on a thread of its own, so the window answers
// while a large file loads: one load at a time, a new one stops the one under
// way (and waits for it to end: a fraction of a second), and a cancelled load
// is never reported as loaded. Plain C++: its calls
// reach the owner's thread through the post hook the owner gives, and only the
// newest load's calls run there.
#include "ui/TableReading.h"
#include "waveform/FileText.h"
#include "waveform/LoadProgress.h"
#include "waveform/StopToken.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// How a load ended: its table, or why there is none.
struct TLoadOutcome {
    std::optional<TReadTable> read; // the file as read
    std::exception_ptr error;       // why it could not be read (a LoadError, out of memory)
    bool stopped = false;           // the outer stop asked (the program quits)
};

class TTableLoader {
public:
    struct Hooks {
        // Runs a call on the owner's thread, later, in the order handed over.
        std::function<void(std::function<void()>)> post;
        // On the owner's thread: the newest load's text, as soon as it is read.
        std::function<void(const std::shared_ptr<const waveform::FileText>&)> text;
        // On the owner's thread: the newest load has ended.
        std::function<void(TLoadOutcome)> done;
    };

    explicit TTableLoader(Hooks hooks);
    ~TTableLoader(); // stops the load under way and waits for its thread

    // Stops the load under way, if any, and starts reading path as reading
    // says; a table read as it stands is converted for convert's channels and
    // board range as it is read. outer stops it too (a quit signal); it is
    // then reported as stopped.
    void start(std::string path, TReading reading, waveform::ConversionSettings convert,
               waveform::StopToken outer = {});
    // Stops the load under way; nothing of it is reported.
    void cancel();
    // A load was started and neither ended nor was cancelled.
    bool loading() const { return loading_; }
    // How far the newest load has come.
    waveform::LoadFigures progress() const;

private:
    struct Job {
        std::string path;
        TReading reading;
        waveform::ConversionSettings convert;
        waveform::StopToken outer;
        std::uint64_t number = 0;
        std::atomic<bool> stop{false};
        waveform::LoadProgress progress;
    };
    void run(Job& job);
    TLoadOutcome load(Job& job);
    // On the owner's thread: a load's call, run only while that load is the newest.
    void deliver(std::uint64_t number, const std::function<void()>& call);

    Hooks hooks_;
    // The owner's thread only.
    std::shared_ptr<Job> newest_;
    std::uint64_t started_ = 0;
    bool loading_ = false;
    std::vector<std::thread> threads_; // the newest load's, and stopped ones not yet joined
};
