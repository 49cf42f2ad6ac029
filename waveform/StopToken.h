#pragma once
// A request to give up a long load or conversion, looked at between pieces of
// work (a few megabytes, some thousand rows), so a stop takes effect within a
// fraction of a second. A signal handler may set the flag behind it.
#include <atomic>
#include <stdexcept>

namespace waveform {

class StopToken {
public:
    StopToken() = default; // never asks to stop
    explicit StopToken(const std::atomic<bool>& flag) : flag_(&flag) {}
    bool stopRequested() const { return flag_ && flag_->load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

// Thrown by a load or a conversion that a StopToken stopped; nothing it built is kept.
class Stopped : public std::runtime_error {
public:
    Stopped() : std::runtime_error("stopped") {}
};

inline void ThrowIfStopped(const StopToken& stop) {
    if (stop.stopRequested()) throw Stopped();
}

} // namespace waveform
