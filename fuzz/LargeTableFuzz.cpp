// The table path on files of megabytes, made by repeating a fuzzed block, so
// that the two-thread read, line cut and conversion run. A run takes a second
// or more, which is why these are not mixed into the table target's inputs.
// Byte 0 picks the channel count, byte 1 the board range (bits 0-1) and the
// size (bit 7): the block repeated until its lines make about 2.5 million
// codes of the channels (the conversion's two halves; at most 4 MB), or to
// 17 MB (over the two-thread size of the read and the line cut; loaded, not
// converted, which would take seconds more). The high bits of byte 0 pick the
// piece size of the streamed conversion, 1 KB to 128 KB.
#include "fuzz/ScratchFile.h"
#include "fuzz/TableChecks.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

std::size_t RowsFileSize(std::span<const std::uint8_t> block, std::size_t channels) {
    const std::size_t breaks = static_cast<std::size_t>(
        std::count_if(block.begin(), block.end(), [](auto c) { return c == '\n' || c == '\r'; }));
    const std::size_t rows = (std::size_t{5} << 19) / channels;
    const std::size_t repeats = breaks == 0 ? rows : (rows + breaks - 1) / breaks;
    return std::min(std::size_t{4} << 20, repeats * block.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const fuzz::ScratchFile file;
    const std::size_t channels = 1 + data[0] % 16;
    const bool whole = (data[1] & 0x80) != 0;
    const auto block = std::span(data, size).subspan(2);
    file.write(block, whole ? std::size_t{17} << 20 : RowsFileSize(block, channels));
    const std::size_t pieceBytes = std::size_t{1024} << ((data[0] >> 4) % 8);
    fuzz::CheckTableFile(file, channels, data[1] % 4, !whole, pieceBytes);
    return 0;
}
