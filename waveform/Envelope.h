#pragma once
// A min/max pyramid over a scan buffer's codes, so a plot of millions of rows
// reads a few values per pixel column instead of every scan.
#include "waveform/ScanBuffer.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace waveform {

class Envelope {
public:
    static constexpr std::size_t kFold = 16; // scans (or entries) folded into one entry

    // One level: entry e of channel ch spans kFold^(level+1) scans from
    // e * kFold^(level+1) on; the last entry may span fewer.
    struct Level {
        std::size_t span = 0;                // scans per entry
        std::size_t entries = 0;             // per channel
        std::vector<std::uint16_t> min, max; // entry-major: [e * channels + ch]
    };

    Envelope() = default;
    // Over the buffer's table rows (its padding scans are left out).
    explicit Envelope(const ScanBuffer& buffer);

    std::size_t channels() const { return channels_; }
    std::size_t scans() const { return scans_; }
    const std::vector<Level>& levels() const { return levels_; }
    std::size_t memoryBytes() const;

    // Lowest and highest code of channel ch over scans [begin, end), exactly;
    // reads at most 2 * (kFold - 1) values per level. begin < end <= scans().
    std::pair<std::uint16_t, std::uint16_t> range(const ScanBuffer& buffer, std::size_t ch,
                                                  std::size_t begin, std::size_t end) const;

private:
    std::size_t channels_ = 0;
    std::size_t scans_ = 0;
    std::vector<Level> levels_;
};

} // namespace waveform
