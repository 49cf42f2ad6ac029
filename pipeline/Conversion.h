#pragma once
// One conversion of one table for one set of conversion settings: its codes
// (padded for the player), the warnings and the plot's envelope found in the
// same pass, and what it cost. Made once and shared immutably by the dry run, the plot and the
// Play.
#include "waveform/Advice.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Envelope.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace pipeline {

struct Conversion {
    waveform::ConversionSettings settings;
    std::shared_ptr<const waveform::ScanBuffer> codes; // null when a cell stops the conversion
    std::exception_ptr failure;                        // the ConversionError that stopped it
    std::vector<std::string> warnings;                 // gathered only when asked for
    // The plot's, shared with every plot of it; folded only when asked for (null otherwise).
    std::shared_ptr<const waveform::Envelope> envelope;
    double seconds = 0;    // the conversion's time
    bool streamed = false; // converted as the file was read: `seconds` holds the read too
};

// What a conversion gathers besides the codes.
struct ConversionNeeds {
    bool warnings = true;
    waveform::Advice advice = waveform::Advice::Options;
    // The warnings name the cell that stops the conversion: nothing else
    // shows its error (a table's warnings asked for on their own).
    bool nameFailure = false;
    bool envelope = false; // the codes' envelope, for a plot
    // The table is read by nothing after its conversion: its text may go as
    // it is converted (the table is left empty then).
    bool releaseTable = false;
};

// Converts the loaded table as the player takes it. The conversion's own
// error names a failed cell, so the warnings name it only when asked. Throws
// Stopped once stop asks for it.
Conversion Convert(std::shared_ptr<const waveform::Table>& table,
                   const waveform::ConversionSettings& settings, const ConversionNeeds& needs,
                   const waveform::StopToken& stop);

} // namespace pipeline
