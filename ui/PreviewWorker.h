#pragma once
// Converts tables for the plot on a thread of its own, so the window never
// waits for a conversion. The codes are padded as the player streams them, so
// a Play with the same settings takes them as they are; a request that brings
// codes (a stream's) only has their envelope and warnings made. The newest
// request supersedes any that waits; each result carries the number of the
// request it answers.
#include "ui/CallMailbox.h"
#include "waveform/Preview.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TPreviewWorker : public QObject {
public:
    using Done = std::function<void(std::shared_ptr<const waveform::Preview>, std::uint64_t)>;

    // done runs on this object's thread.
    explicit TPreviewWorker(Done done, QObject* parent = nullptr);
    ~TPreviewWorker() override; // stops a conversion under way and waits for it

    // Returns the request's number; numbers grow.
    std::uint64_t request(std::shared_ptr<const waveform::Table> table,
                          waveform::ConversionSettings settings,
                          std::shared_ptr<const waveform::ScanBuffer> codes = nullptr);
    // A number for a result made elsewhere: the request waiting is dropped,
    // and any result still to come answers an older number.
    std::uint64_t supersede();

private:
    struct Job {
        std::shared_ptr<const waveform::Table> table;
        waveform::ConversionSettings settings;
        std::shared_ptr<const waveform::ScanBuffer> codes;
        std::uint64_t number = 0;
    };
    void run();

    Done done_;
    TCallMailbox mailbox_; // the results' way to this object's thread
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    std::uint64_t requested_ = 0;
    bool stop_ = false;
    std::atomic<bool> stopConversion_{false}; // the conversion's stop token
    std::thread thread_;
};
