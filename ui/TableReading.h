#pragma once
// How the window reads its table: the user's reading choice (lines left out,
// columns, run), what a time column does (plays as a channel, gives the rate,
// or gives the times the other columns are resampled at), and the hint for a
// table read as written. Plain C++: the reading is the pipeline's, as in
// pellorin-play; this holds the window's words for it.
#include "pipeline/Conversion.h"
#include "waveform/ConversionSettings.h"
#include "waveform/ReadChoice.h"
#include "waveform/ReadingHint.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"
#include "waveform/TimeAxis.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class TTimeUse { Channel, Rate, Resample };

struct TReading {
    waveform::ReadChoice choice;
    TTimeUse time = TTimeUse::Channel;
    int hz = 0; // Resample: the rate the values are resampled at

    bool asWritten() const { return choice.isDefault() && time == TTimeUse::Channel; }
    bool operator==(const TReading&) const = default;
};

struct TReadTable {
    waveform::LoadedTable loaded;                    // what plays
    std::shared_ptr<const waveform::Table> recorded; // the rows as read, before resampling
    std::optional<waveform::ReadingHint> hint;       // only for a table read as written
    std::optional<waveform::TimeAxis> axis;          // the rows' times (RecordedTimeAxis)
    int rateHz = 0;                                  // Rate: the rate the time column gives
    std::string refused;                             // why the time column could not do it
    std::string warning; // Resample: what is poor about the resampled copy, with the figures
    // A table read as it stands, converted as it was read for the load's
    // settings (its column ranges fresh); none where the file was read whole.
    std::optional<pipeline::Conversion> conversion;
};

// Reads the file (the file system's bytes, opened once) through the
// pipeline's session as `reading` says; a table read as it stands is
// converted as it is read, for `convert`'s channels and board range. The
// stop token hears how far the read has come. Throws LoadError, or Stopped
// once `stop` asks.
TReadTable
ReadTable(const std::string& path,
          const std::function<void(const std::shared_ptr<const waveform::FileText>&)>& onLines,
          const TReading& reading, const waveform::ConversionSettings& convert,
          const waveform::StopToken& stop = {});

// The reading that follows a hint: its choice, the time column not played.
TReading HintedReading(const waveform::ReadingHint& hint);

// The reading with the time column (file column `col`) doing `use`: played as
// a channel, or left out of the channels and giving the rate or the times.
TReading WithTimeUse(TReading reading, std::size_t col, TTimeUse use, int hz);
