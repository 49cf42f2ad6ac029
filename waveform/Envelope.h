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
        std::size_t span = 0;    // scans per entry
        std::size_t entries = 0; // per channel
        CodeVector min, max;     // entry-major: [e * channels + ch]

        bool operator==(const Level&) const = default;
    };

    Envelope() = default;
    // Over the buffer's table rows (its padding scans are left out).
    explicit Envelope(const ScanBuffer& buffer);
    // Over `scans` scans whose finest level is already folded (entries of
    // kFold scans); the coarser levels are folded from it.
    Envelope(std::size_t channels, std::size_t scans, Level finest);

    std::size_t channels() const { return channels_; }
    std::size_t scans() const { return scans_; }
    const std::vector<Level>& levels() const { return levels_; }
    std::size_t memoryBytes() const;
    bool operator==(const Envelope&) const = default;

    // Lowest and highest code of channel ch over scans [begin, end), exactly;
    // reads at most 2 * (kFold - 1) values per level. begin < end <= scans().
    std::pair<std::uint16_t, std::uint16_t> range(const ScanBuffer& buffer, std::size_t ch,
                                                  std::size_t begin, std::size_t end) const;

private:
    void foldCoarser(const std::uint16_t* lo, const std::uint16_t* hi, std::size_t count,
                     std::size_t span);

    std::size_t channels_ = 0;
    std::size_t scans_ = 0;
    std::vector<Level> levels_;
};

// An envelope gathered while the codes are made, a piece of rows at a time:
// each piece folds the finest entries that lie wholly within its rows while
// its codes are still in a core's cache; the entries across two pieces and
// the coarser levels are folded at the end.
class EnvelopeGatherer {
public:
    // For codes of `channels` channels and up to `capacityRows` rows, made in
    // `pieces` pieces.
    EnvelopeGatherer(std::size_t channels, std::size_t capacityRows, std::size_t pieces);

    // Folds the finest entries within scans [begin, end) of codes, piece k's
    // (each piece once, from any thread; pieces hold disjoint rows in order).
    void fold(std::size_t k, const std::uint16_t* codes, std::size_t begin, std::size_t end);

    // The envelope of the first `scans` scans of codes: the entries no piece
    // folded are folded now.
    Envelope finish(const std::uint16_t* codes, std::size_t scans);

private:
    std::size_t channels_;
    Envelope::Level finest_;
    std::vector<std::pair<std::size_t, std::size_t>> folded_; // per piece: its entries
};

} // namespace waveform
