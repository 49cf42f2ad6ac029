#pragma once
// What a Play would send with given settings, ready to be drawn: the scan
// buffer, its min/max envelope and what the user should know before Play.
#include "waveform/Advice.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Envelope.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace waveform {

struct Preview {
    std::shared_ptr<const Table> table;
    ConversionSettings settings;
    std::shared_ptr<const ScanBuffer> buffer; // null when a cell stops the build
    // The buffer's, shared with the conversion it came from; null without a buffer.
    std::shared_ptr<const Envelope> envelope;
    std::vector<std::string> warnings; // one line each, most serious first
};

// The envelope and warnings of codes already converted for table and settings
// (a stream's, shared with the player): nothing is converted again.
// The warnings' advice names pellorin-play's options or the window's actions.
Preview PreviewOfCodes(std::shared_ptr<const Table> table, ConversionSettings settings,
                       std::shared_ptr<const ScanBuffer> codes, Advice advice = Advice::Options);

// Converts as Play does, builds the envelope and gathers the warnings.
// padScans scans follow the rows as in BuildScanBuffer, so that the player can
// stream these very codes. Throws Stopped once stop asks for it.
Preview MakePreview(std::shared_ptr<const Table> table, ConversionSettings settings,
                    std::size_t padScans = 0, const StopToken& stop = {},
                    Advice advice = Advice::Options);

} // namespace waveform
