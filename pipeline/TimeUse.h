#pragma once
// A table's time axis put to use: the rate its steps give, or its values
// resampled onto the board's clock.
#include "pipeline/Settings.h"
#include "waveform/Table.h"
#include "waveform/TimeAxis.h"

#include <optional>
#include <string>
#include <string_view>

namespace pipeline {

struct TimeOutcome {
    std::string refused; // the table has no fitting time axis: why
    std::string warning; // resampled into a poor copy of the recording: the figures
};

// For TimeUse::RateFromFile sets rateHz from the time axis; for
// TimeUse::Resample replaces the table by its values resampled at rateHz.
// `option` names the choice in the texts ("--rate file"; empty: the texts
// stand alone); name is the table's.
TimeOutcome ApplyTimeUse(TimeUse use, int& rateHz, waveform::LoadedTable& loaded,
                         std::string_view option, std::string_view name);

// The same for a table whose time axis was already looked for; a refused rate
// points to resampling by `resampleName` ("--resample HZ", "Resample").
TimeOutcome ApplyTimeUse(TimeUse use, int& rateHz, waveform::LoadedTable& loaded,
                         const std::optional<waveform::TimeAxis>& axis, std::string_view option,
                         std::string_view name, std::string_view resampleName);

} // namespace pipeline
