#pragma once
// The real recordings with a time column, each under reading choices that
// keep it, and its own time base read here from the file's lines: the first
// and last time of the rows read, in the unit the recorder wrote.
#include "RealRecordings.h"
#include "waveform/ReadChoice.h"
#include "waveform/ReadingHint.h"

#include <ostream>
#include <stdexcept>

#include <string>
#include <vector>

namespace realfiles {

struct TimedReading {
    const char* name;
    double unitSeconds; // the unit the file's header states for column 1
    waveform::ReadChoice choice;
    std::size_t block = 0; // which block of the recording's data lines the rows are
};

inline void PrintTo(const TimedReading& t, std::ostream* os) {
    *os << t.name << " " << waveform::ChoiceOptions(t.choice);
}

inline std::vector<TimedReading> TimedReadings() {
    using waveform::ColumnSpan;
    const auto cols = [](std::vector<ColumnSpan> spans) { return spans; };
    const std::vector<ColumnSpan> rest{{1, ColumnSpan::kOpenEnd}};
    const char* pico = "picoscope6_export_2ch_units_row.txt";
    const char* agilent = "agilent_mso7034a_csv_2ch.csv";
    const char* audio = "audio_recording_quoted_header.csv";
    const char* spice = "ltspice_tran_step_vout.txt";
    return {
        {pico, 1e-3, {}},
        {pico, 1e-3, {3, rest, 0}},
        {pico, 1e-3, {1, {}, 0}},
        {pico, 1e-3, {2, cols({{2, 2}, {0, 0}}), 0}},
        {pico, 1e-3, {0, {}, 1}},
        {agilent, 1, {}},
        {agilent, 1, {2, rest, 0}},
        {agilent, 1, {1, cols({{2, 2}}), 0}},
        {"agilent_mso7034a_asciixy_ch1.csv", 1, {2, rest, 0}},
        {"rigol_ds1102e_csv_ch1.csv", 1, {2, rest, 0}},
        {audio, 1e-3, {}},
        {audio, 1e-3, {1, rest, 0}},
        {spice, 1, {2, rest, 1}, 0},
        {spice, 1, {2, rest, 2}, 1},
        {spice, 1, {0, {}, 2}, 1},
    };
}

inline const Recording& RecordingNamed(const char* name) {
    for (const Recording& r : kRecordings)
        if (std::string(r.name) == name) return r;
    throw std::runtime_error(std::string("no recording ") + name);
}

// The first and last time of the block's data lines, in seconds.
inline std::pair<double, double> RecordedSpan(const TimedReading& t) {
    const Recording& r = RecordingNamed(t.name);
    const std::vector<std::string> lines = FileLines(RealDir() / r.name);
    const auto [first, last] = r.dataLines.at(t.block);
    const auto time = [&](std::size_t line) {
        const std::string& text = lines.at(line - 1);
        return std::stod(text.substr(0, text.find(r.separator))) * t.unitSeconds;
    };
    return {time(first), time(last)};
}

inline std::size_t RecordedRows(const TimedReading& t) {
    const auto [first, last] = RecordingNamed(t.name).dataLines.at(t.block);
    return last - first + 1;
}

// An oscilloscope's export as some write it: a sample number, one voltage
// column, and the time base in the header: Start and Increment over their values.
inline std::string StartIncrementExport(int rows, const char* start, const char* increment) {
    std::string text =
        "X,CH1,Start,Increment,\nSequence,Volt," + std::string(start) + "," + increment + ",\n";
    for (int i = 0; i < rows; ++i)
        text += std::to_string(i) + "," + std::to_string(i % 9 * 0.25) + ",\n";
    return text;
}

// Nine rows a second apart, then one at 1e30 s: no buffer holds it resampled.
inline std::string FarTimesTable() {
    std::string text;
    for (int i = 0; i < 9; ++i)
        text += std::to_string(i) + "\t1\n";
    return text + "1e30\t2\n";
}

} // namespace realfiles
