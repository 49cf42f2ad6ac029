// Arbitrary bytes through the whole table path: write them to a file, load
// and clean it, build the scan buffer, and check what must always hold.
// Byte 0 picks the channel count, byte 1 the board range; the rest is the file.
// The high bits of both pick the piece size of the streamed conversion: 1 to
// 961 bytes, small ones more often, so its lines are cut anywhere.
#include "fuzz/ScratchFile.h"
#include "fuzz/TableChecks.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const fuzz::ScratchFile file;
    file.write(std::span(data, size).subspan(2));
    const std::size_t pieceBytes =
        1 + static_cast<std::size_t>(data[0] >> 4) * (1 + (data[1] >> 2));
    fuzz::CheckTableFile(file, 1 + data[0] % 16, data[1] % 4, pieceBytes);
    return 0;
}
