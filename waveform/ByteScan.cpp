#include "waveform/ByteScan.h"

#include <algorithm>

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
    // Only blocks that change are stored: a page of a mapped file that is
    // not written to is not copied.
    ForEachBlock(std::string_view(data, size),
                 [&](std::size_t at, Block64 block, std::uint64_t inside) {
                     if (!(block.match(from) & inside)) return true;
                     block.replace(from, to);
                     block.store(data + at, std::min<std::size_t>(Block64::kSize, size - at));
                     return true;
                 });
}

} // namespace waveform::detail
