// Arbitrary bytes through the whole table path: write them to a file, load
// and clean it, build the scan buffer, and check what must always hold.
// Byte 0 picks the channel count, byte 1 the board range; the rest is the file.
#include "fuzz/ScratchFile.h"
#include "fuzz/TableChecks.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const fuzz::ScratchFile file;
    file.write(std::span(data, size).subspan(2));
    fuzz::CheckTableFile(file, 1 + data[0] % 16, data[1] % 4, true);
    return 0;
}
