#pragma once
// What the user chooses before Play, each default defined here once: how
// the file is read, and what the conversion and the Play take.
#include "board/Player.h"
#include "waveform/ConversionSettings.h"
#include "waveform/ReadChoice.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace pipeline {

// What a column that rises like a time axis is taken for.
enum class TimeUse {
    AsRead,       // a channel like any other
    RateFromFile, // its even steps give the rate
    Resample,     // the other columns, interpolated onto the board's clock at the rate
};

// How the file is read.
struct Reading {
    waveform::ReadChoice choice; // lines left out, columns, run
    TimeUse time = TimeUse::AsRead;

    // The file as it stands: the only reading that may stream and be hinted.
    bool asItStands() const { return choice.isDefault() && time == TimeUse::AsRead; }
};

inline constexpr int kDefaultRateHz = 1000;

// The conversion's settings (channels, board range, per-column ranges) and the Play's.
struct Settings {
    waveform::ConversionSettings conversion; // columnRanges empty: each column follows the board
    int rateHz = kDefaultRateHz;
    // None: the board's buffer stays as it is (kDefaultBufferScans after a reset).
    std::optional<board::BufferDepth> bufferDepth;
    bool repeat = false;

    // The conversion of a table of `columns` columns under these settings.
    waveform::ConversionSettings conversionFor(std::size_t columns) const {
        waveform::ConversionSettings out = conversion;
        if (out.columnRanges.empty())
            out.columnRanges = waveform::FreshColumnRanges(columns, out.boardRange);
        return out;
    }
};

} // namespace pipeline
