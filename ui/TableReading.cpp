#include "ui/TableReading.h"

#include "board/BoardLimits.h"
#include "board/PlayerEvents.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"

TReadTable
ReadTable(const std::string& path,
          const std::function<void(const std::shared_ptr<const waveform::FileText>&)>& onLines,
          const TReading& reading, const waveform::StopToken& stop) {
    TReadTable read;
    read.loaded = waveform::LoadTable(path, onLines, reading.choice, stop);
    read.recorded = read.loaded.table;
    const waveform::Table& table = *read.recorded;
    // A large table is looked at only when its time column is asked for:
    // the look parses a whole column on the window's thread.
    const bool small = table.fileText().text().size() <= waveform::kHintedBytes;
    if (small || reading.time != TTimeUse::Channel) read.axis = waveform::RecordedTimeAxis(table);
    if (reading.asWritten() && small)
        read.hint = waveform::FindReadingHint(
            table,
            [&](const waveform::ReadChoice& c) {
                return waveform::LoadTable(path, {}, c, stop.silent());
            },
            waveform::Advice::Window);
    if (reading.time == TTimeUse::Channel) return read;
    if (!read.axis) {
        read.refused = "no column rises like a time axis";
        return read;
    }
    if (reading.time == TTimeUse::Resample) {
        try {
            read.loaded = Resampled(read, reading.hz, path);
        } catch (const waveform::LoadError& e) {
            // The rows stay as read; the bar says why.
            read.refused = e.what();
            return read;
        }
        read.warning = waveform::ResampleWarning(*read.axis, reading.hz, board::kBlockScans);
        return read;
    }
    const waveform::AxisRate rate =
        waveform::RateOfTimeAxis(*read.axis, board::kMinRateHz, board::kMaxRateHz, "Resample");
    read.rateHz = rate.hz;
    read.refused = rate.refused;
    return read;
}

waveform::LoadedTable Resampled(const TReadTable& read, int hz, const std::string& path) {
    return waveform::ResampledTable(*read.recorded, *read.axis, hz, path);
}

TReading HintedReading(const waveform::ReadingHint& hint) {
    return TReading{hint.choice, TTimeUse::Channel, 0};
}

TReading WithTimeUse(TReading reading, std::size_t col, TTimeUse use, int hz) {
    reading.time = use;
    reading.hz = use == TTimeUse::Resample ? hz : 0;
    // The header's time base is no column to play or leave out.
    if (col == waveform::TimeAxis::kNoColumn) return reading;
    reading.choice.columns = use == TTimeUse::Channel
                                 ? waveform::ColumnsWith(reading.choice.columns, col)
                                 : waveform::ColumnsWithout(reading.choice.columns, col);
    return reading;
}
