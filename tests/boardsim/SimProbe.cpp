// A tiny program on the simulated board, run by the tests in a fresh
// environment: it plays 5 blocks of 20 scans of 2 channels at 1000 Hz and
// prints the status of each call, so that what happens at load and unload shows.
#include "talvex/TALVEX.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    std::vector<std::uint32_t> statuses;
    statuses.push_back(TALVEX_ReloadDeviceLinks());
    statuses.push_back(DACSetBoardRange(0, 2));
    statuses.push_back(GenericVendorWrite(0, 199, 2 * 256 + 1, 0, 0, nullptr));
    statuses.push_back(DACOutputSetCount(0, 2));
    double hz = 1000;
    std::vector<std::uint16_t> codes(40);
    for (std::uint16_t block = 0; block < 5; ++block) {
        for (std::size_t i = 0; i < codes.size(); ++i)
            codes[i] = static_cast<std::uint16_t>(block * 100 + i);
        statuses.push_back(DACOutputProcess(0, &hz, 40, codes.data()));
    }
    for (std::size_t i = 0; i < statuses.size(); ++i)
        std::printf("%s%u", i ? " " : "", static_cast<unsigned>(statuses[i]));
    std::printf("\n");
    return 0;
}
