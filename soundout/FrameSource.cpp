/*
 * Turns the queue of scans into server frames in the process callback. Render takes scans from the
 * ring and holds or interpolates each one across server frames, advancing a board-rate phase
 * against the server rate. Take makes the next queued scan current and updates the underrun and
 * gap counters. Value works out one output's sample. Plain fields are touched only here, and the
 * atomics are what other threads read.
 */
#include "soundout/FrameSource.h"

#include <algorithm>

namespace soundout {

bool FrameSource::Take(ScanRing<Scan>& ring) {
    if (!ring.Pop(current_)) {
        haveCurrent_ = false;
        return false;
    }
    haveCurrent_ = true;
    waitedForFill_ = false;
    // There is a single writer, so a relaxed load and store stand in for fetch_add.
    scansPlayed_.store(scansPlayed_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (current_.firstOfStream) {
        inStream_ = true;
    } else if (dryFrames_ > 0) {
        underruns_.store(underruns_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (dryFrames_ > longestGap_.load(std::memory_order_relaxed))
            longestGap_.store(dryFrames_, std::memory_order_relaxed);
    }
    dryFrames_ = 0;
    return true;
}

float FrameSource::Value(const Scan* next, int output) const {
    const float held = current_.samples[static_cast<std::size_t>(output)];
    // The held value is used when there is nothing to ramp toward, including a next scan that
    // begins a new stream.
    if (mode_ == ClockMode::Hold || !haveCurrent_ || !next || next->firstOfStream) return held;
    // For example, phase 24000 at a 48000 Hz server rate gives a fraction of 0.5, halfway to the
    // next scan.
    const auto fraction = static_cast<float>(phase_ / sampleRate_);
    return held + (next->samples[static_cast<std::size_t>(output)] - held) * fraction;
}

void FrameSource::Render(ScanRing<Scan>& ring, std::span<float* const> outputs,
                         std::uint32_t frames, std::uint32_t startFill) {
    if (!haveCurrent_) {
        const Scan* front = ring.Peek();
        // A stream's first scan is held back one period when fewer than startFill scans are
        // queued. waitedForFill_ makes sure it is held back only once.
        if (front && front->firstOfStream && !waitedForFill_ && ring.Size() < startFill)
            waitedForFill_ = true;
        else if (front && Take(ring))
            phase_ = 0;
    }
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        if (!haveCurrent_) {
            // A stream's first scan arriving mid-period waits for the next
            // period's start, where the queue's fill is looked at.
            const Scan* front = waitedForFill_ ? nullptr : ring.Peek();
            if (front && !front->firstOfStream && Take(ring))
                phase_ = 0;
            else if (!front && inStream_)
                ++dryFrames_;
        }
        const Scan* next = mode_ == ClockMode::Linear ? ring.Peek() : nullptr;
        for (int output = 0; output < kOutputs; ++output)
            outputs[static_cast<std::size_t>(output)][frame] = Value(next, output);
        if (!haveCurrent_) continue;
        // At a board rate of 1000 Hz and a server rate of 48000 Hz, phase grows by 1000 per frame,
        // so each scan lasts 48 frames.
        phase_ += current_.rateHz;
        while (phase_ >= sampleRate_) {
            phase_ -= sampleRate_;
            if (!Take(ring)) break;
        }
    }
    // The release store pairs with the acquire load in Periods, which Device polls to tell that
    // the server's clock is moving.
    periods_.fetch_add(1, std::memory_order_release);
}

} // namespace soundout
