#include "waveform/Envelope.h"

#include "waveform/LargeMemory.h"

#include <algorithm>
#include <utility>

namespace waveform {

namespace {

// Folds `count` entries of `channels` codes each, kFold at a time. C is the
// channel count when it is known at compile time (0: not known), so the loop
// over the channels compiles to a few vector instructions.
template <std::size_t C>
void FoldEntries(const std::uint16_t* lo, const std::uint16_t* hi, std::size_t count,
                 std::size_t channels, std::uint16_t* outLo, std::uint16_t* outHi) {
    constexpr std::size_t k = Envelope::kFold;
    if constexpr (C != 0) channels = C;
    for (std::size_t first = 0; first < count; first += k) {
        const std::size_t n = std::min(k, count - first);
        const std::uint16_t* a = lo + first * channels;
        const std::uint16_t* b = hi + first * channels;
        if constexpr (C == 0) {
            std::copy(a, a + channels, outLo);
            std::copy(b, b + channels, outHi);
            for (std::size_t i = 1; i < n; ++i) {
                a += channels;
                b += channels;
                for (std::size_t ch = 0; ch < channels; ++ch) {
                    outLo[ch] = std::min(outLo[ch], a[ch]);
                    outHi[ch] = std::max(outHi[ch], b[ch]);
                }
            }
        } else {
            // Kept in locals, not in the output, which might alias the input.
            std::uint16_t low[C];
            std::uint16_t high[C];
            std::copy(a, a + C, low);
            std::copy(b, b + C, high);
            for (std::size_t i = 1; i < n; ++i) {
                a += C;
                b += C;
                for (std::size_t ch = 0; ch < C; ++ch) {
                    low[ch] = low[ch] < a[ch] ? low[ch] : a[ch];
                    high[ch] = high[ch] > b[ch] ? high[ch] : b[ch];
                }
            }
            std::copy(low, low + C, outLo);
            std::copy(high, high + C, outHi);
        }
        outLo += channels;
        outHi += channels;
    }
}

template <std::size_t... C>
void FoldFor(std::index_sequence<C...>, const std::uint16_t* lo, const std::uint16_t* hi,
             std::size_t count, std::size_t channels, std::uint16_t* outLo, std::uint16_t* outHi) {
    // The board's channel counts each get their own loop; any other takes the general one.
    const bool known =
        ((channels == C + 1 && (FoldEntries<C + 1>(lo, hi, count, channels, outLo, outHi), true)) ||
         ...);
    if (!known) FoldEntries<0>(lo, hi, count, channels, outLo, outHi);
}

void Fold(const std::uint16_t* lo, const std::uint16_t* hi, std::size_t count, std::size_t channels,
          std::uint16_t* outLo, std::uint16_t* outHi) {
    FoldFor(std::make_index_sequence<16>{}, lo, hi, count, channels, outLo, outHi);
}

} // namespace

Envelope::Envelope(const ScanBuffer& buffer)
    : channels_(buffer.channels), scans_(std::min(buffer.rows, buffer.scanCount())) {
    if (channels_ == 0) return;
    foldCoarser(buffer.codes.data(), buffer.codes.data(), scans_, 1);
}

Envelope::Envelope(std::size_t channels, std::size_t scans, Level finest)
    : channels_(channels), scans_(scans) {
    if (channels_ == 0 || scans_ <= 1) return;
    levels_.push_back(std::move(finest));
    const Level& first = levels_.back();
    foldCoarser(first.min.data(), first.max.data(), first.entries, first.span);
}

void Envelope::foldCoarser(const std::uint16_t* lo, const std::uint16_t* hi, std::size_t count,
                           std::size_t span) {
    // Levels stop once one entry covers the whole table.
    while (count > 1) {
        Level level;
        level.span = span * kFold;
        level.entries = (count + kFold - 1) / kFold;
        level.min.resize(level.entries * channels_);
        level.max.resize(level.entries * channels_);
        Fold(lo, hi, count, channels_, level.min.data(), level.max.data());
        levels_.push_back(std::move(level));
        lo = levels_.back().min.data();
        hi = levels_.back().max.data();
        count = levels_.back().entries;
        span = levels_.back().span;
    }
}

EnvelopeGatherer::EnvelopeGatherer(std::size_t channels, std::size_t capacityRows,
                                   std::size_t pieces)
    : channels_(channels), folded_(pieces, {0, 0}) {
    finest_.span = Envelope::kFold;
    const std::size_t entries = (capacityRows + Envelope::kFold - 1) / Envelope::kFold;
    // Room never used costs address space, not memory: the entries are not
    // zeroed. In huge pages: the pieces fill tens of megabytes for a large
    // table, a small page fault at a time otherwise.
    for (CodeVector* level : {&finest_.min, &finest_.max}) {
        level->reserve(entries * channels);
        detail::AdviseHugePages(level->data(), entries * channels * sizeof(std::uint16_t));
        level->resize(entries * channels);
    }
}

void EnvelopeGatherer::fold(std::size_t k, const std::uint16_t* codes, std::size_t begin,
                            std::size_t end) {
    constexpr std::size_t kF = Envelope::kFold;
    const std::size_t first = (begin + kF - 1) / kF;
    const std::size_t last = end / kF;
    if (first >= last) return;
    Fold(codes + first * kF * channels_, codes + first * kF * channels_, (last - first) * kF,
         channels_, finest_.min.data() + first * channels_, finest_.max.data() + first * channels_);
    folded_[k] = {first, last};
}

Envelope EnvelopeGatherer::finish(const std::uint16_t* codes, std::size_t scans) {
    constexpr std::size_t kF = Envelope::kFold;
    const std::size_t entries = (scans + kF - 1) / kF;
    const auto foldEntries = [&](std::size_t from, std::size_t to) {
        if (from >= to) return;
        const std::size_t end = std::min(scans, to * kF);
        Fold(codes + from * kF * channels_, codes + from * kF * channels_, end - from * kF,
             channels_, finest_.min.data() + from * channels_,
             finest_.max.data() + from * channels_);
    };
    std::size_t done = 0;
    for (const auto& [first, last] : folded_) {
        if (first >= last) continue;
        foldEntries(done, std::min(first, entries));
        done = std::max(done, last);
    }
    foldEntries(done, entries);
    finest_.entries = entries;
    // Not shrunk to fit: a copy would touch as many fresh pages as it frees,
    // and the room beyond the entries was never written.
    finest_.min.resize(entries * channels_);
    finest_.max.resize(entries * channels_);
    return Envelope(channels_, scans, std::move(finest_));
}

std::size_t Envelope::memoryBytes() const {
    std::size_t bytes = 0;
    for (const Level& level : levels_)
        bytes += (level.min.capacity() + level.max.capacity()) * sizeof(std::uint16_t);
    return bytes;
}

std::pair<std::uint16_t, std::uint16_t> Envelope::range(const ScanBuffer& buffer, std::size_t ch,
                                                        std::size_t begin, std::size_t end) const {
    std::uint16_t lo = 0xFFFF;
    std::uint16_t hi = 0;
    const auto take = [&](std::uint16_t a, std::uint16_t b) {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    };
    // Finest first: scans up to the first boundary of a level-0 entry on each side,
    // then entries of each level up to the next level's boundaries, then whole
    // entries of the coarsest level that fits.
    std::size_t step = 1;
    std::size_t level = 0;
    while (begin < end) {
        const std::size_t next = step * kFold;
        const bool coarser = level < levels_.size() && next <= end - begin;
        const std::size_t left = coarser ? std::min(end, (begin + next - 1) / next * next) : end;
        const std::size_t right = coarser ? std::max(left, end / next * next) : end;
        const auto read = [&](std::size_t from, std::size_t to) {
            for (std::size_t s = from; s < to; s += step) {
                if (step == 1) {
                    const std::uint16_t c = buffer.codes[s * channels_ + ch];
                    take(c, c);
                } else {
                    const Level& l = levels_[level - 1];
                    const std::size_t e = (s / step) * channels_ + ch;
                    take(l.min[e], l.max[e]);
                }
            }
        };
        read(begin, left);
        read(right, end);
        begin = left;
        end = right;
        if (!coarser) break;
        step = next;
        ++level;
    }
    return {lo, hi};
}

} // namespace waveform
