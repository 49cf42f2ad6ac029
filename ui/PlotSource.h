#pragma once
// What the plot shows. While a Play streams: that stream's conversion (the
// codes the board receives), and in words how the next Play would differ;
// asked for, or with nothing streaming: what the next Play would send.
#include "waveform/ConversionSettings.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <memory>
#include <optional>
#include <string>

// A stream as the player's start event describes it.
struct TStreamSource {
    std::shared_ptr<const waveform::Table> table;
    waveform::ConversionSettings settings;
    std::shared_ptr<const waveform::ScanBuffer> codes;
    std::string name; // the table's summary line
};

// What the next Play would take: the loaded table and the window's settings.
struct TNextPlay {
    std::shared_ptr<const waveform::Table> table;
    waveform::ConversionSettings settings;
    std::string name;
};

struct TPlotSource {
    std::shared_ptr<const waveform::Table> table;
    waveform::ConversionSettings settings;
    std::shared_ptr<const waveform::ScanBuffer> codes; // the stream's, when it shows the stream
    std::string name;                                  // the shown table's summary line
    std::string note;                                  // UTF-8; empty when the two agree
    bool streaming = false;                            // it shows what streams
};

// "0-10V, 8 channels"; ranges set per channel are said so.
std::string SettingsText(const waveform::ConversionSettings& settings);

TPlotSource ChoosePlotSource(const TNextPlay& next, const std::optional<TStreamSource>& playing,
                             bool showNext);
