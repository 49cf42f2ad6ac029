#pragma once
// The way from a file to the board, once: the file and how it is read, the
// settings, and one conversion per table and settings. The window and
// pellorin-play drive it and read what it holds; neither assembles the
// pipeline from waveform/ itself.
#include "pipeline/Conversion.h"
#include "pipeline/Settings.h"
#include "pipeline/TimeUse.h"
#include "waveform/Advice.h"
#include "waveform/ReadingHint.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pipeline {

// What a load must keep and find besides the codes.
struct LoadNeeds {
    bool table = true;    // the table itself (a plot); false: its codes do (a dry run, a Play)
    bool warnings = true; // the conversion's warnings
    bool hint = true;     // a reading hint for a table read as it stands
    // Nothing reads the table after its conversion, not even to name a cell
    // that fails (a quiet dry run): read whole, its text goes as it is converted.
    bool releaseText = false;
    waveform::Advice advice = waveform::Advice::Options;
    std::string timeName; // how the time use is named in its texts ("--rate file")
};

// What a load found.
struct Loaded {
    std::string summary; // "wave.tsv - 1000 Rows, 2 Cols"
    std::uint64_t textBytes = 0;
    std::optional<waveform::ReadingHint> hint;
    TimeOutcome time;      // refused: the load holds no table
    double seconds = 0;    // the read (streamed: the conversion too)
    bool streamed = false; // converted as it was read: the conversion is made
};

// Told the bytes read so far of `total`; from a reading thread.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

class Session {
public:
    const Reading& reading() const { return reading_; }
    void setReading(Reading reading) { reading_ = std::move(reading); }
    const Settings& settings() const { return settings_; }
    void setSettings(Settings settings) { settings_ = std::move(settings); }

    // Reads the file, opened once, as the reading says (a hint's other
    // readings use the same text). A table read as it stands whose table is
    // not needed is converted as it is read, with its warnings; where that
    // cannot give the whole load's answer, the whole load reads it. The
    // table before is gone first; a failed or stopped load leaves none.
    // Throws LoadError, or Stopped once stop asks for it.
    const Loaded& loadFile(const std::string& path, const LoadNeeds& needs,
                           const waveform::StopToken& stop, const Progress& progress = {});
    // A text already read (standard input), named `name`: never hinted.
    const Loaded& loadText(std::string text, std::string_view name, const LoadNeeds& needs,
                           const waveform::StopToken& stop);
    // A table made elsewhere (a generated one), read as made.
    const Loaded& adopt(waveform::LoadedTable loaded, std::uint64_t textBytes,
                        const LoadNeeds& needs);
    // Codes made elsewhere for the current settings (a generated table's,
    // made without its text), with their warnings and the time they took:
    // kept as the codes of a file converted as it was read.
    const Loaded& adoptCodes(std::string summary, waveform::ScanBuffer codes,
                             std::vector<std::string> warnings, double seconds,
                             const LoadNeeds& needs);

    // The table loaded; null when none is, or when only its codes were kept.
    const std::shared_ptr<const waveform::Table>& table() const { return table_; }
    // The table to hand the player with the conversion's codes: the loaded
    // one, or for codes converted as they were read a stand-in of as many
    // rows (the player takes the codes, and of the table only its rows).
    // Null when neither is.
    std::shared_ptr<const waveform::Table> playTable() const;
    const Loaded& loaded() const { return loaded_; }

    // The conversion of the table for the settings, made once per table and
    // settings and shared. Null without a table (or when only the load's own
    // conversion was kept and the settings changed since). Throws Stopped.
    std::shared_ptr<const Conversion> conversion(const waveform::StopToken& stop);

    void clear();

private:
    const Loaded& finishLoad(waveform::LoadedTable loaded, const LoadNeeds& needs,
                             const waveform::StopToken& stop, const std::string* hintText,
                             std::string_view name);

    Reading reading_;
    Settings settings_;
    LoadNeeds needs_;
    Loaded loaded_;
    std::shared_ptr<const waveform::Table> table_;
    std::shared_ptr<const Conversion> conversion_;
};

} // namespace pipeline
