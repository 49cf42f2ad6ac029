// The large-table paths of the load and the conversion (the two-thread read
// and line cut, the conversion's two halves and its pieces of rows) on a
// table of kilobytes: the work is cut at sizes the input picks, far below the
// product's defaults, so a run takes milliseconds, not a second, and the
// fuzzer spends its time on the cells. The table is a fuzzed block repeated.
//   byte 0: bits 0-3 the channel count (1 to 16), bits 4-6 the streamed
//           piece size (256 bytes to 32 KB)
//   byte 1: bits 0-1 the board range, bits 2-4 the file's size (256 bytes
//           to 32 KB), bits 5-7 the codes from which the conversion is halved
//           (16 to 2048)
//   byte 2: the rows of a piece of the conversion (1 to 256)
//   the rest: the block
// The text is read and cut in two halves from half its size on.
#include "fuzz/ScratchFile.h"
#include "fuzz/TableChecks.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const fuzz::ScratchFile file;
    const std::size_t channels = 1 + (data[0] & 0x0f);
    const std::size_t pieceBytes = std::size_t{256} << ((data[0] >> 4) & 7);
    const int range = data[1] & 3;
    const std::size_t fileBytes = std::size_t{256} << ((data[1] >> 2) & 7);
    waveform::WorkSplit split;
    split.textBytes = fileBytes / 2;
    split.codes = std::size_t{16} << (data[1] >> 5);
    split.rowsPerPiece = std::size_t{1} + data[2];
    file.write(std::span(data, size).subspan(3), fileBytes);
    fuzz::CheckTableFile(file, channels, range, pieceBytes, split);
    return 0;
}
