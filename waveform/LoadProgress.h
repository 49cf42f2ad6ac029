#pragma once
// Where a load stands, for a window that shows it while another thread
// loads: the loading threads add to it once a piece of work is done (a read
// of a few megabytes, a megabyte of text cut into lines), any thread reads it.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace waveform {

struct LoadFigures {
    std::uint64_t size = 0;      // the file's size when it was opened; 0: not known (a pipe)
    std::uint64_t bytesRead = 0; // of the file
    std::uint64_t bytesCut = 0;  // of the text read, cut into lines
    std::uint64_t lines = 0;     // found so far
};

class LoadProgress {
public:
    void opened(std::uint64_t size) { size_.store(size, std::memory_order_relaxed); }
    void read(std::uint64_t bytes) { bytesRead_.fetch_add(bytes, std::memory_order_relaxed); }
    void cut(std::uint64_t bytes, std::uint64_t lines) {
        bytesCut_.fetch_add(bytes, std::memory_order_relaxed);
        lines_.fetch_add(lines, std::memory_order_relaxed);
    }
    LoadFigures figures() const {
        return {size_.load(std::memory_order_relaxed), bytesRead_.load(std::memory_order_relaxed),
                bytesCut_.load(std::memory_order_relaxed), lines_.load(std::memory_order_relaxed)};
    }

private:
    std::atomic<std::uint64_t> size_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> bytesCut_{0};
    std::atomic<std::uint64_t> lines_{0};
};

} // namespace waveform
