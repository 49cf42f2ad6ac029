#pragma once
// A generated table's codes made straight from its samples, for a caller that
// needs only the codes (a dry run, a Play): no text is printed and read back.
// Each sample is taken at the microvolt its text prints and converted by the
// table's rules (a channel beyond the columns repeats the code before it,
// values beyond the range clip), so the codes are those of the table's text
// and of the file it is saved as.
#include "waveform/ConversionSettings.h"
#include "waveform/GeneratedTable.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StopToken.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace waveform {

struct GeneratedCodes {
    ScanBuffer buffer;                 // padScans scans follow the rows, repeating them
    std::vector<std::string> warnings; // when asked for: the samples clipped per channel
    std::string summary;               // "generated - 1000 Rows, 2 Cols"
};

// Throws as GenerateTable does (LengthError, SampleError for the same sample,
// LoadError when the codes would not fit in memory, Stopped). With warnings
// asked for, std::nullopt where a played channel rises over the whole table
// as a time axis does: the table's own warnings say that (GenerateTable).
std::optional<GeneratedCodes> GenerateCodes(const GenerateSettings& settings,
                                            const ConversionSettings& conversion,
                                            std::size_t padScans, bool warnings,
                                            const StopToken& stop = {});

} // namespace waveform
