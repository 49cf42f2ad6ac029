#pragma once
// A request to give up a long load or conversion, looked at between pieces of
// work (a few megabytes, some thousand rows), so a stop takes effect within a
// fraction of a second. A signal handler may set the flag behind it. A load
// also tells the token's LoadProgress, if it has one, how far it has come.
#include "waveform/LoadProgress.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace waveform {

class StopToken {
public:
    StopToken() = default; // never asks to stop
    explicit StopToken(const std::atomic<bool>& flag) : flag_(&flag) {}
    // Asks to stop when flag or outer's own flag does (the user's cancel, the
    // program's quit); progress hears how far a load has come.
    StopToken(const std::atomic<bool>& flag, const StopToken& outer, LoadProgress* progress)
        : flag_(&flag), outer_(outer.flag_), progress_(progress) {}

    bool stopRequested() const { return Asks(flag_) || Asks(outer_); }

    // The same request, telling no one how far the work has come: a second
    // reading of a file would count its bytes twice.
    StopToken silent() const {
        StopToken token = *this;
        token.progress_ = nullptr;
        return token;
    }
    void opened(std::uint64_t size) const {
        if (progress_) progress_->opened(size);
    }
    void read(std::uint64_t bytes) const {
        if (progress_) progress_->read(bytes);
    }
    void cut(std::uint64_t bytes, std::uint64_t lines) const {
        if (progress_) progress_->cut(bytes, lines);
    }

private:
    static bool Asks(const std::atomic<bool>* flag) {
        return flag && flag->load(std::memory_order_relaxed);
    }

    const std::atomic<bool>* flag_ = nullptr;
    const std::atomic<bool>* outer_ = nullptr;
    LoadProgress* progress_ = nullptr;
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
