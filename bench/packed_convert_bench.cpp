// The conversion after a settings change, on a table whose text is kept
// packed (a streamed load's) against the same table read whole (its text
// plain): one process, the two interleaved, medians.
//   packed-convert-bench FILE [CHANNELS] [RUNS]
#include "waveform/ConversionSettings.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StreamedCodes.h"
#include "waveform/Table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sorts a copy, leaving the caller's samples in order; with an even count it takes the upper
// middle, e.g. {1, 2, 3, 4} gives 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds to convert the table for a board range other than the load's.
double Convert(const waveform::Table& table, std::size_t channels) {
    const auto start = std::chrono::steady_clock::now();
    const waveform::ScanBuffer buffer = waveform::BuildScanBuffer(
        table, channels, waveform::FreshColumnRanges(table.columnCount(), 1), 1, 0);
    // The clock stops before the row check, so the check is not timed.
    const auto end = std::chrono::steady_clock::now();
    // A buffer that lost rows aborts rather than report a time.
    if (buffer.rows != table.rowCount()) std::abort();
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: packed-convert-bench FILE [CHANNELS] [RUNS]\n");
        return 2;
    }
    const std::string path = argv[1];
    // Defaults: 16 channels and 7 runs.
    const std::size_t channels = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 16;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;

    waveform::StreamSettings settings;
    settings.channels = channels;
    // Without keepText the stream result carries no text and the program stops with status 1.
    settings.keepText = true;
    const auto streamed = waveform::StreamFileCodes(path, settings);
    if (!streamed || !streamed->text) {
        std::fprintf(stderr, "%s: the table does not stream\n", path.c_str());
        return 1;
    }
    // Both tables come from the same file: one from the streamed packed text, one from a whole
    // read.
    const waveform::Table packed = waveform::Table::Clean(streamed->text);
    const waveform::LoadedTable whole = waveform::LoadTable(path);
    const waveform::Table& plain = *whole.table;

    std::vector<double> packedSeconds;
    std::vector<double> plainSeconds;
    // Even runs convert packed first, odd runs plain first, so any gain from going first or second
    // falls on both alike.
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            packedSeconds.push_back(Convert(packed, channels));
            plainSeconds.push_back(Convert(plain, channels));
        } else {
            plainSeconds.push_back(Convert(plain, channels));
            packedSeconds.push_back(Convert(packed, channels));
        }
    }
    const double a = Median(packedSeconds);
    const double b = Median(plainSeconds);
    // The ratio of packed bytes held to plain text bytes, e.g. 40 MB held for 160 MB of text
    // prints 0.250x.
    std::printf("rows: %zu, text: %zu bytes, packed text held: %zu bytes (%.3fx)\n",
                plain.rowCount(), plain.fileText().size(), streamed->text->heldBytes(),
                static_cast<double>(streamed->text->heldBytes()) /
                    static_cast<double>(plain.fileText().size()));
    // A ratio above 1 means the packed table converts more slowly.
    std::printf("conversion, packed: %.3f s\nconversion, plain: %.3f s\npacked / plain: %.2fx\n", a,
                b, a / b);
    return 0;
}
