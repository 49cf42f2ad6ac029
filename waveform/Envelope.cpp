#include "waveform/Envelope.h"

#include <algorithm>

namespace waveform {

namespace {

// Folds `count` entries of `channels` codes each, kFold at a time.
void Fold(const std::uint16_t* lo, const std::uint16_t* hi, std::size_t count, std::size_t channels,
          std::uint16_t* outLo, std::uint16_t* outHi) {
    constexpr std::size_t k = Envelope::kFold;
    for (std::size_t first = 0; first < count; first += k) {
        const std::size_t n = std::min(k, count - first);
        const std::uint16_t* a = lo + first * channels;
        const std::uint16_t* b = hi + first * channels;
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
        outLo += channels;
        outHi += channels;
    }
}

} // namespace

Envelope::Envelope(const ScanBuffer& buffer)
    : channels_(buffer.channels), scans_(std::min(buffer.rows, buffer.scanCount())) {
    if (channels_ == 0) return;
    const std::uint16_t* lo = buffer.codes.data();
    const std::uint16_t* hi = lo;
    std::size_t count = scans_;
    std::size_t span = 1;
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
