#include "ui/TableReading.h"

#include "pipeline/Session.h"

namespace {

pipeline::TimeUse PipelineTimeUse(TTimeUse use) {
    switch (use) {
    case TTimeUse::Rate:
        return pipeline::TimeUse::RateFromFile;
    case TTimeUse::Resample:
        return pipeline::TimeUse::Resample;
    case TTimeUse::Channel:
        break;
    }
    return pipeline::TimeUse::AsRead;
}

} // namespace

TReadTable
ReadTable(const std::string& path,
          const std::function<void(const std::shared_ptr<const waveform::FileText>&)>& onLines,
          const TReading& reading, const waveform::ConversionSettings& convert,
          const waveform::StopToken& stop) {
    pipeline::Session session;
    session.setReading({reading.choice, PipelineTimeUse(reading.time)});
    pipeline::Settings settings;
    // Every column of a table just loaded follows the board range.
    settings.conversion.channels = convert.channels;
    settings.conversion.boardRange = convert.boardRange;
    if (reading.time == TTimeUse::Resample) settings.rateHz = reading.hz;
    session.setSettings(settings);
    pipeline::LoadNeeds needs;
    needs.hint = reading.asWritten();
    needs.advice = waveform::Advice::Window;
    needs.timeAxis = true;
    needs.onText = onLines;
    const pipeline::Loaded& loaded = session.loadFile(path, needs, stop);
    TReadTable read;
    read.recorded = loaded.recorded;
    read.hint = loaded.hint;
    read.axis = loaded.axis;
    read.refused = loaded.time.refused;
    read.warning = loaded.time.warning;
    if (!read.refused.empty()) {
        // The rows stay as read; the bar says why.
        read.loaded = {read.recorded, waveform::Summary(path, *read.recorded)};
        return read;
    }
    read.loaded = {session.table(), loaded.summary};
    if (reading.time == TTimeUse::Rate) read.rateHz = session.settings().rateHz;
    // The session goes with this call: the one copy of the conversion left is the window's.
    if (const auto streamed = session.heldConversion()) read.conversion = *streamed;
    return read;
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
