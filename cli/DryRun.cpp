/*
 * Runs the dry path without a board. A failed conversion is reported as one compiler-style line.
 * Otherwise every scan is formatted as a hex line, which is either printed or thrown away. With
 * stats, the time of each phase, the peak memory and the sum of all codes go to standard error.
 * The hex lines are built even when they are not printed, so that the hex phase can still be
 * timed.
 */
#include "cli/DryRun.h"

#include "board/PlayerEvents.h"
#include "cli/FdWriter.h"
#include "cli/ProcessStats.h"
#include "cli/StopSignal.h"
#include "cli/TerminalOutput.h"
#include "waveform/ConversionMessage.h"
#include "waveform/HexLines.h"
#include "waveform/ScanBuffer.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

// The text is flushed, or dropped when print is off, each time it reaches 1 MiB, so memory stays
// bounded while the formatting cost is still paid. The result is false when the writer failed.
bool WriteHexLines(const waveform::ScanBuffer& buffer, bool print) {
    FdWriter out(STDOUT_FILENO);
    std::string& text = out.buffer();
    for (std::size_t row = 0; row < buffer.rows; ++row) {
        waveform::AppendHexScan(text, buffer.scan(row));
        text += '\n';
        if (text.size() >= (1 << 20)) {
            if (print) {
                out.flush();
            } else {
                text.clear();
            }
        }
    }
    // Clearing first makes the final flush write nothing when print is off.
    if (!print) text.clear();
    out.flush();
    return !out.failed();
}

namespace {

// Adds every code of every row into one 64-bit number, so two runs can be compared by a single
// value.
std::uint64_t CodeSum(const waveform::ScanBuffer& buffer) {
    std::uint64_t sum = 0;
    const std::size_t count = buffer.rows * buffer.channels;
    for (std::size_t i = 0; i < count; ++i)
        sum += buffer.codes[i];
    return sum;
}

} // namespace

int RunDryRun(const Options& options, const pipeline::Loaded& loaded,
              const pipeline::Conversion& converted) {
    // Streamed, the read is the conversion's time.
    const double loadSeconds = converted.streamed ? 0 : loaded.seconds;
    if (!options.quiet) {
        // Text already buffered by stdio is flushed first, so that it comes before the summary
        // written straight to the descriptor.
        std::fflush(stdout);
        WriteLine(STDOUT_FILENO, loaded.summary);
    }
    // With no codes, the stored failure is rethrown to reach the ConversionError; any other
    // exception type passes out of this function.
    if (!converted.codes) {
        try {
            std::rethrow_exception(converted.failure);
        } catch (const waveform::ConversionError& e) {
            WriteLine(STDERR_FILENO, waveform::ConversionCompilerLine(e, TableName(options)));
        }
        return 1;
    }
    const waveform::ScanBuffer& buffer = *converted.codes;
    const double buildSeconds = converted.seconds;
    auto start = Clock::now();

    double hexSeconds = 0;
    // Hex lines are built when codes are to be printed or when stats need the hex phase timed.
    if (options.codes || options.stats) {
        start = Clock::now();
        if (!WriteHexLines(buffer, options.codes)) {
            WriteLine(STDERR_FILENO, "pellorin-play: cannot write the codes to standard output");
            return 1;
        }
        hexSeconds = SecondsSince(start);
    }
    if (options.stats) {
        const std::uint64_t peak = PeakMemoryBytes();
        // Standard input and a generated table have no file size: their text stands for it.
        const std::uint64_t fileSize = options.file == "-" || !options.generate.empty()
                                           ? loaded.textBytes
                                           : FileSizeBytes(options.file);
        char phases[128];
        // A streamed conversion has no separate load time, so it gets one combined line; a
        // generated table is named as such.
        if (converted.streamed && !options.generate.empty())
            std::snprintf(phases, sizeof phases,
                          "generate and build: %.3f s (codes made from the samples)\n",
                          buildSeconds);
        else if (converted.streamed)
            std::snprintf(phases, sizeof phases,
                          "load and build: %.3f s (converted as the file was read)\n",
                          buildSeconds);
        else
            std::snprintf(phases, sizeof phases, "load: %.3f s\nbuild: %.3f s\n", loadSeconds,
                          buildSeconds);
        // Codes made without text have no file to measure the memory against.
        char against[96] = "";
        // With a file size of 0 the ratio is left out, which also avoids dividing by zero: a 300
        // MB peak against a 100 MB file shows 3.00 x.
        if (fileSize)
            std::snprintf(against, sizeof against, " (%.2f x the file's %s)",
                          double(peak) / double(fileSize), Megabytes(fileSize).c_str());
        char text[512];
        std::snprintf(text, sizeof text,
                      "%shex: %.3f s\ntotal: %.3f s\npeak memory: %s%s\ncode sum: %llu\n", phases,
                      hexSeconds, loadSeconds + buildSeconds + hexSeconds, Megabytes(peak).c_str(),
                      against, static_cast<unsigned long long>(CodeSum(buffer)));
        WriteText(STDERR_FILENO, text);
    }
    return 0;
}

} // namespace cli
