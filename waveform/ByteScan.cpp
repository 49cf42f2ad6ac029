/*
 * Counts and replaces bytes through Block64 masks; CountByte ANDs each block's matches with
 * inside, so the zero padding of a last partial block is never counted.
 */
#include "waveform/ByteScan.h"

namespace waveform::detail {

std::size_t CountByte(std::string_view text, char c) {
    std::size_t count = 0;
    ForEachBlock(text, [&](std::size_t, const Block64& block, std::uint64_t inside) {
        count += CountBits(block.match(c) & inside);
        return true;
    });
    return count;
}

void ReplaceByteInPlace(char* data, std::size_t size, char from, char to) {
    RewriteBlocks(data, size, [&](Block64& block) { block.replace(from, to); });
}

} // namespace waveform::detail
