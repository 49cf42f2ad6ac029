#include "waveform/PackedText.h"

#include "waveform/LargeMemory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace waveform {

namespace {

constexpr std::uint8_t kNoNibble = 0xff;

// Below this many bytes a range is unpacked a nibble at a time; above, a
// table of every packed byte's two bytes pays for itself.
constexpr std::size_t kPairTableFrom = 512;

#if defined(__x86_64__)
// Packs 32 bytes at a time from `i` on while each of them is one of the
// block's `count` bytes so far; returns where it stopped. The symbols are
// grouped by their high four bits (a table of numbers has three to five
// groups: tab and line breaks, '+' '-' '.', digits, 'e'); each group looks its
// bytes' nibbles up by their low four bits, a shuffle for all 32 at once. A
// byte no group holds keeps 0xff.
__attribute__((target("avx2"))) std::size_t PackWide(const std::uint8_t* in, std::size_t i,
                                                     std::size_t n, std::uint8_t* packed,
                                                     const char* symbols, std::size_t count) {
    alignas(16) std::uint8_t lookup[16][16];
    std::uint8_t highOf[16];
    std::size_t groups = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const auto b = static_cast<std::uint8_t>(symbols[k]);
        std::size_t g = 0;
        while (g < groups && highOf[g] != b >> 4)
            ++g;
        if (g == groups) {
            highOf[groups++] = static_cast<std::uint8_t>(b >> 4);
            std::memset(lookup[g], kNoNibble, sizeof lookup[g]);
        }
        lookup[g][b & 0x0f] = static_cast<std::uint8_t>(k);
    }
    __m256i high[16];
    __m256i table[16];
    for (std::size_t g = 0; g < groups; ++g) {
        high[g] = _mm256_set1_epi8(static_cast<char>(highOf[g]));
        table[g] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(lookup[g])));
    }
    const __m256i none = _mm256_set1_epi8(static_cast<char>(kNoNibble));
    const __m256i lowFour = _mm256_set1_epi8(0x0f);
    // Even bytes (the low nibble) times 1, odd ones times 16, summed in pairs.
    const __m256i weights = _mm256_set1_epi16(0x1001);
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i low = _mm256_and_si256(v, lowFour);
        const __m256i highs = _mm256_and_si256(_mm256_srli_epi16(v, 4), lowFour);
        __m256i nibbles = none;
        for (std::size_t g = 0; g < groups; ++g)
            nibbles = _mm256_blendv_epi8(nibbles, _mm256_shuffle_epi8(table[g], low),
                                         _mm256_cmpeq_epi8(highs, high[g]));
        if (_mm256_movemask_epi8(nibbles) != 0) break;
        const __m256i pairs = _mm256_maddubs_epi16(nibbles, weights);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + i / 2), _mm256_castsi256_si128(bytes));
    }
    return i;
}
#endif

} // namespace

// The first byte of a pair is the low nibble.
PackedText::Block PackedText::Pack(const char* bytes, std::size_t n, std::uint8_t* slot) {
    Block block;
    std::array<std::uint8_t, 256> nibble;
    nibble.fill(kNoNibble);
    std::size_t symbols = 0;
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes);
    std::uint8_t* const packed = slot;
    // A byte not seen before takes the next nibble; the seventeenth ends the packing.
    const auto nibbleOf = [&](std::uint8_t b) {
        std::uint8_t v = nibble[b];
        if (v == kNoNibble) [[unlikely]] {
            if (symbols == 16) return kNoNibble;
            v = static_cast<std::uint8_t>(symbols);
            nibble[b] = v;
            block.symbols[symbols++] = static_cast<char>(b);
        }
        return v;
    };
    std::size_t i = 0;
    bool full = false; // a seventeenth byte
#if defined(__x86_64__)
    const bool wide = __builtin_cpu_supports("avx2");
#endif
    while (i + 1 < n && !full) {
#if defined(__x86_64__)
        if (wide && symbols > 0) i = PackWide(in, i, n, packed, block.symbols.data(), symbols);
#endif
        // Eight bytes at a time while every byte has its nibble already.
        for (; i + 8 <= n; i += 8) {
            const std::uint8_t* p = in + i;
            const std::uint8_t n0 = nibble[p[0]], n1 = nibble[p[1]], n2 = nibble[p[2]],
                               n3 = nibble[p[3]], n4 = nibble[p[4]], n5 = nibble[p[5]],
                               n6 = nibble[p[6]], n7 = nibble[p[7]];
            // A byte without a nibble (0xff) shows in bits a nibble cannot reach.
            if ((n0 | n1 | n2 | n3 | n4 | n5 | n6 | n7) & 0xf0) [[unlikely]]
                break;
            std::uint8_t* out = packed + i / 2;
            out[0] = static_cast<std::uint8_t>(n0 | n1 << 4);
            out[1] = static_cast<std::uint8_t>(n2 | n3 << 4);
            out[2] = static_cast<std::uint8_t>(n4 | n5 << 4);
            out[3] = static_cast<std::uint8_t>(n6 | n7 << 4);
        }
        // Up to eight bytes a pair at a time, giving new bytes their nibbles.
        for (const std::size_t stop = std::min(n, i + 8); i + 1 < stop; i += 2) {
            const std::uint8_t lo = nibbleOf(in[i]);
            const std::uint8_t hi = nibbleOf(in[i + 1]);
            if (lo == kNoNibble || hi == kNoNibble) {
                full = true;
                break;
            }
            packed[i / 2] = static_cast<std::uint8_t>(lo | (hi << 4));
        }
    }
    if (i + 1 == n) {
        const std::uint8_t lo = nibbleOf(in[i]);
        if (lo != kNoNibble) {
            packed[i / 2] = lo;
            ++i;
        }
    }
    if (i >= n) {
        block.bytes = packed;
        block.packed = true;
        return block;
    }
    // More than 16 distinct bytes: held as they are.
    block.held = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    std::memcpy(block.held.get(), bytes, n);
    block.bytes = block.held.get();
    block.packed = false;
    return block;
}

void PackedText::Unpack(const Block& block, std::size_t from, std::size_t n, char* out) {
    if (n == 0) return;
    if (!block.packed) {
        std::memcpy(out, block.bytes + from, n);
        return;
    }
    const std::uint8_t* in = block.bytes + from / 2;
    const char* const symbols = block.symbols.data();
    // An odd start takes the high nibble of its pair first.
    if (from % 2 == 1) {
        *out++ = symbols[*in++ >> 4];
        --n;
    }
    if (n >= kPairTableFrom) {
        std::array<char, 512> pairs;
        for (std::size_t b = 0; b < 256; ++b) {
            pairs[2 * b] = symbols[b & 0x0f];
            pairs[2 * b + 1] = symbols[b >> 4];
        }
        for (; n >= 2; n -= 2, out += 2)
            std::memcpy(out, &pairs[2 * *in++], 2);
    } else {
        for (; n >= 2; n -= 2) {
            const std::uint8_t b = *in++;
            *out++ = symbols[b & 0x0f];
            *out++ = symbols[b >> 4];
        }
    }
    if (n == 1) *out = symbols[*in & 0x0f];
}

void PackedText::copy(std::size_t begin, std::size_t end, char* out) const {
    if (begin > end || end > size_) throw std::out_of_range("a range beyond the packed text");
    while (begin < end) {
        const std::size_t k = begin / blockBytes_;
        const std::size_t from = begin - k * blockBytes_;
        const std::size_t n = std::min(end - begin, blockBytes_ - from);
        Unpack(blocks_[k], from, n, out);
        out += n;
        begin += n;
    }
}

std::size_t PackedText::heldBytes() const {
    std::size_t held = blocks_.capacity() * sizeof(Block);
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        const std::size_t n = std::min(blockBytes_, size_ - k * blockBytes_);
        held += blocks_[k].packed ? (n + 1) / 2 : n + (n + 1) / 2; // and its unused slot
    }
    return held;
}

std::size_t PackedText::packedBlocks() const {
    return static_cast<std::size_t>(
        std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.packed; }));
}

PackedTextBuilder::PackedTextBuilder(std::size_t capacity, std::size_t blockBytes)
    : capacity_(capacity), blockBytes_(blockBytes) {
    if (blockBytes_ == 0) throw std::invalid_argument("a packed text's blocks hold no bytes");
    blocks_.resize((capacity + blockBytes_ - 1) / blockBytes_);
    staging_.resize(blocks_.size());
    // Not zeroed, and in huge pages: a text of hundreds of megabytes packed
    // a small page at a time costs more in page faults than in packing.
    const std::size_t slots = blocks_.size() * ((blockBytes_ + 1) / 2);
    slots_ = std::make_unique_for_overwrite<std::uint8_t[]>(slots);
    detail::AdviseHugePages(slots_.get(), slots);
}

void PackedTextBuilder::pack(std::size_t k, const char* bytes, std::size_t n) {
    blocks_[k] = PackedText::Pack(bytes, n, slots_.get() + k * ((blockBytes_ + 1) / 2));
}

std::size_t PackedTextBuilder::blockEnd(std::size_t k) const {
    return std::min(capacity_, (k + 1) * blockBytes_);
}

void PackedTextBuilder::write(std::size_t offset, std::string_view bytes) {
    if (offset > capacity_ || bytes.size() > capacity_ - offset)
        throw std::out_of_range("a write beyond the packed text's capacity");
    const std::size_t B = blockBytes_;
    const std::size_t end = offset + bytes.size();
    for (std::size_t at = offset; at < end;) {
        const std::size_t k = at / B;
        const std::size_t to = std::min(end, blockEnd(k));
        const std::string_view part = bytes.substr(at - offset, to - at);
        if (at == k * B && to == blockEnd(k))
            pack(k, part.data(), part.size());
        else
            stage(k, at, part);
        at = to;
    }
}

void PackedTextBuilder::stage(std::size_t k, std::size_t offset, std::string_view bytes) {
    const std::size_t begin = k * blockBytes_;
    const std::size_t length = blockEnd(k) - begin;
    std::unique_ptr<char[]> complete;
    {
        const std::lock_guard lock(stagingMutex_);
        Staging& staging = staging_[k];
        if (!staging.bytes) staging.bytes = std::make_unique_for_overwrite<char[]>(length);
        std::memcpy(staging.bytes.get() + (offset - begin), bytes.data(), bytes.size());
        staging.filled += bytes.size();
        if (staging.filled == length) complete = std::move(staging.bytes);
    }
    if (complete) pack(k, complete.get(), length);
}

PackedText PackedTextBuilder::finish(std::size_t size) {
    if (size > capacity_) throw std::out_of_range("a packed text beyond its capacity");
    const std::size_t B = blockBytes_;
    const std::size_t count = (size + B - 1) / B;
    PackedText text;
    text.size_ = size;
    text.blockBytes_ = B;
    blocks_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (blocks_[k].bytes) continue;
        // A block the text ends in before the capacity's end, gathered but never completed.
        const Staging& staging = staging_[k];
        const std::size_t length = std::min(size, (k + 1) * B) - k * B;
        if (!staging.bytes || staging.filled < length)
            throw std::logic_error("a packed text's bytes were not all written");
        pack(k, staging.bytes.get(), length);
    }
    text.slots_ = std::move(slots_);
    text.blocks_ = std::move(blocks_);
    text.blocks_.shrink_to_fit();
    staging_.clear();
    return text;
}

} // namespace waveform
