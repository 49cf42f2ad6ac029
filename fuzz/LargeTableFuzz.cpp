// The table path on files of megabytes, made by repeating a fuzzed block, so
// that the two-thread read, line cut and conversion run. A run takes a good
// part of a second, which is why these are not mixed into the table target's
// inputs. Byte 0 picks the channel count (12 to 16: the fewer rows reach the
// conversion's two halves), byte 1 the board range (bits 0-1) and the size
// (bits 5-7): the block repeated until its lines make just over the 2
// million codes of the conversion's two halves (at most 4 MB), or, when all
// three bits are set, to 17 MB (over the two-thread size of the read and the
// line cut; loaded, not converted, which would take seconds more). The high
// bits of byte 0 pick the piece size of the streamed conversion, 1 KB to 128 KB.
#include "fuzz/ScratchFile.h"
#include "fuzz/TableChecks.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

std::size_t RowsFileSize(std::span<const std::uint8_t> block, std::size_t channels) {
    const std::size_t breaks = static_cast<std::size_t>(
        std::count_if(block.begin(), block.end(), [](auto c) { return c == '\n' || c == '\r'; }));
    // Just over the codes the conversion splits in two halves at.
    const std::size_t rows = (std::size_t{2} << 20) / channels + 64;
    const std::size_t repeats = breaks == 0 ? rows : (rows + breaks - 1) / breaks;
    return std::min(std::size_t{4} << 20, repeats * block.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const fuzz::ScratchFile file;
    const std::size_t channels = 12 + data[0] % 5;
    // One input in eight: the 17 MB load takes several times a conversion's time.
    const bool whole = (data[1] & 0xe0) == 0xe0;
    const auto block = std::span(data, size).subspan(2);
    file.write(block, whole ? std::size_t{17} << 20 : RowsFileSize(block, channels));
    const std::size_t pieceBytes = std::size_t{1024} << ((data[0] >> 4) % 8);
    fuzz::CheckTableFile(file, channels, data[1] % 4, !whole, pieceBytes);
    return 0;
}
