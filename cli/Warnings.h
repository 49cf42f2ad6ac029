#pragma once
// The warnings the window's plot shows before Play, on stderr.
#include "cli/Options.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// "wave.tsv: warning: Ch 2: 307 samples below 0 V, clipped"
void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings);

// "wave.csv: hint: line 1 is a header; try --skip-lines 1" when a table read
// without any reading option plays better with some.
void PrintReadingHint(const Options& options, const waveform::LoadedTable& loaded);

// The table converted once for the options, as the Play sends it.
struct Converted {
    std::shared_ptr<const waveform::ScanBuffer> codes; // null when a cell stops the conversion
    std::exception_ptr failure;                        // what stopped it
    double seconds = 0;                                // the conversion's time
    std::size_t textBytes = 0;                         // the size of the table's text
    bool streamed = false; // converted as the file was read: `seconds` holds the read too
};

// Converts as the Play does (padded for the player) and, unless quiet, prints
// the warnings found in that same conversion; the dry run and the Play take
// its codes. A quiet dry run reads nothing of the table afterwards: it hands
// the table over, so that its text goes as it is converted, and
// loaded.table is empty then.
Converted ConvertAndWarn(const Options& options, waveform::LoadedTable& loaded);

} // namespace cli
