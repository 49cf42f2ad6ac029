#pragma once
// The one byte scanner of the loader and the builder: 64 bytes at a time,
// compared in 16-byte vectors, results as one bit per byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace waveform::detail {

// Without a popcnt instruction in the baseline, std::popcount becomes a
// library call; this stays inline.
inline unsigned CountBits(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// 64 bytes of text; bit i of a mask stands for byte i.
class Block64 {
public:
    static constexpr std::size_t kSize = 64;

    // The 64 bytes at p, all of which must be readable.
    explicit Block64(const char* p) { std::memcpy(lanes_, p, kSize); }

    // The first n (< 64) bytes at p, zeros after them.
    static Block64 Partial(const char* p, std::size_t n) {
        char copy[kSize] = {};
        std::memcpy(copy, p, n);
        return Block64(copy);
    }

    // Bits of the bytes equal to any of cs.
    template <class... C> std::uint64_t match(C... cs) const {
        std::uint64_t bits = 0;
#pragma GCC unroll 4 // kept in registers only when unrolled
        for (int k = 0; k < 4; ++k) {
            const auto hit = ((lanes_[k] == Splat(cs)) | ...);
            bits |= static_cast<std::uint64_t>(MoveMask(hit)) << (16 * k);
        }
        return bits;
    }

    // Every `from` becomes `to`.
    void replace(char from, char to) {
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            lanes_[k] ^= (lanes_[k] == Splat(from)) & Splat(static_cast<char>(from ^ to));
    }

    void store(char* p, std::size_t n = kSize) const {
        std::memcpy(p, lanes_, n);
    }

private:
    using Lane = char __attribute__((vector_size(16)));

    static Lane Splat(char c) {
        return Lane{} + c;
    }

    template <class Hit> static unsigned MoveMask(Hit hit) {
#ifdef __SSE2__
        return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(hit)));
#else
        unsigned bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= static_cast<unsigned>(hit[i] != 0) << i;
        return bits;
#endif
    }

    Lane lanes_[4];
};

// Calls visit(offset, block, inside) for the text's 64-byte blocks in order,
// the last one padded with zeros, whose bytes past the text are not `inside`;
// stops early and returns false when visit does.
template <class Visit> bool ForEachBlock(std::string_view text, Visit&& visit) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; i + Block64::kSize <= size; i += Block64::kSize)
        if (!visit(i, Block64(data + i), ~std::uint64_t{0})) return false;
    if (i == size) return true;
    const std::size_t n = size - i;
    return visit(i, Block64::Partial(data + i, n), (std::uint64_t{1} << n) - 1);
}

// Changes the text in place block by block: rewrite(block) alters a Block64.
template <class Rewrite> void RewriteBlocks(char* data, std::size_t size, Rewrite&& rewrite) {
    std::size_t i = 0;
    for (; i + Block64::kSize <= size; i += Block64::kSize) {
        Block64 block(data + i);
        rewrite(block);
        block.store(data + i);
    }
    if (i == size) return;
    Block64 block = Block64::Partial(data + i, size - i);
    rewrite(block);
    block.store(data + i, size - i);
}

// How many times c occurs in text.
std::size_t CountByte(std::string_view text, char c);

// Replaces every `from` by `to` in place.
void ReplaceByteInPlace(char* data, std::size_t size, char from, char to);

} // namespace waveform::detail
