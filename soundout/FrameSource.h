#pragma once
// Turns the queue of scans at the board's rate into frames at the server's
// rate: each scan held for its duration (a DAC's output), or the line between
// a scan and the next. Runs in the process callback: it never allocates,
// locks or waits, and its counters are atomics only it writes.
#include "soundout/Scan.h"
#include "soundout/ScanRing.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace soundout {

enum class ClockMode { Hold, Linear };

class FrameSource {
public:
    FrameSource(ClockMode mode, double sampleRateHz) : mode_(mode), sampleRate_(sampleRateHz) {}

    // Writes frames samples to each of the outputs (kOutputs buffers). A
    // stream's first scan waits until startFill scans are queued or one period
    // has passed, so that a short table still plays and a long one starts with
    // a full queue. With nothing queued the outputs hold the last scan, as a
    // DAC does.
    void Render(ScanRing<Scan>& ring, std::span<float* const> outputs, std::uint32_t frames,
                std::uint32_t startFill);

    std::uint64_t ScansPlayed() const { return scansPlayed_.load(std::memory_order_relaxed); }
    // Times the queue ran dry during a stream and a scan came after.
    std::uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }
    std::uint64_t LongestGapFrames() const { return longestGap_.load(std::memory_order_relaxed); }
    std::uint64_t Periods() const { return periods_.load(std::memory_order_acquire); }

private:
    // Makes the next queued scan the current one; false when none waits.
    bool Take(ScanRing<Scan>& ring);
    float Value(const Scan* next, int output) const;

    const ClockMode mode_;
    const double sampleRate_;
    Scan current_;
    bool haveCurrent_ = false;
    bool waitedForFill_ = false;
    bool inStream_ = false;
    double phase_ = 0; // board-rate units played of the current scan, 0 to the server rate
    std::uint64_t dryFrames_ = 0;
    std::atomic<std::uint64_t> scansPlayed_{0};
    std::atomic<std::uint64_t> underruns_{0};
    std::atomic<std::uint64_t> longestGap_{0};
    std::atomic<std::uint64_t> periods_{0};
};

} // namespace soundout
