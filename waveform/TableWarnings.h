#pragma once
// What the user should know before pressing Play. Warnings only: loading and
// playing go on as they would without them.
#include "waveform/Advice.h"
#include "waveform/LoadError.h"
#include "waveform/Preview.h"
#include "waveform/StopToken.h"

#include <string>
#include <vector>

namespace waveform {

// failure: the cell that stopped the build, when buffer is null. The advice
// names what the reader changes: pellorin-play's options or the window's
// Reading…. A large table takes a while: the passes over its rows look at
// `stop` (throwing Stopped) between pieces of work.
std::vector<std::string> TableWarnings(const Table& table, const ConversionSettings& settings,
                                       const ScanBuffer* buffer, const ConversionError* failure,
                                       Advice advice = Advice::Options,
                                       const StopToken& stop = {});

} // namespace waveform
