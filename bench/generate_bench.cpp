// Generates a table of ROWS rows of the channels WAVES gives, at 1000 Hz, as
// pellorin-play --generate does, and prints the time, the text's bytes and the
// process's peak memory.
//   generate-bench ROWS WAVES
#include "waveform/ChannelWords.h"
#include "waveform/GeneratedTable.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: generate-bench ROWS WAVES\n");
        return 2;
    }
    const double rows = std::strtod(argv[1], nullptr);
    const int rate = 1000;
    waveform::GenerateSettings settings;
    settings.channels = waveform::ParseChannels(argv[2]);
    settings.rateHz = rate;
    settings.length = {waveform::GeneratedLength::Kind::Seconds, rows / rate};
    const auto start = std::chrono::steady_clock::now();
    const waveform::LoadedTable loaded = waveform::GenerateTable(settings);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s\ngenerate: %.3f s\ntext: %zu bytes\npeak: %ld bytes\n", loaded.summary.c_str(),
                seconds, loaded.table->fileText().size(), usage.ru_maxrss * 1024L);
    return 0;
}
