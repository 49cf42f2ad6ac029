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
#include "waveform/StreamedCodes.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"
#include "waveform/TimeAxis.h"

#include <chrono>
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
    // The table itself (the window: its raw data, its columns' menus); false:
    // its codes do (a dry run, a Play, a picture).
    bool table = true;
    bool warnings = true; // the conversion's warnings
    bool envelope = true; // the conversion's envelope, for a plot
    bool hint = true;     // a reading hint for a table read as it stands
    // Nothing reads the table after its conversion, not even to name a cell
    // that fails (a quiet dry run): read whole, its text goes as it is converted.
    bool releaseText = false;
    waveform::Advice advice = waveform::Advice::Options;
    std::string timeName; // how the time use is named in its texts ("--rate file")
    // The rows as read, kept beside a resampled or refused table, and their
    // time axis for a table small enough to hint at or one whose time column
    // is put to use (a window offers the axis's uses and plays the rows as
    // read where the time use is refused).
    bool timeAxis = false;
    // The text read, before its table is made (a window shows the lines
    // early); from the reading thread. A kept table that streams hears its
    // text once the stream ends; codes alone never do.
    std::function<void(const std::shared_ptr<const waveform::FileText>&)> onText;
    // A kept table converted as it is read, the load's settings' conversion
    // ready with it; false where the caller converts under settings the load
    // does not know.
    bool convertKept = true;
};

// What a load found.
struct Loaded {
    std::string summary; // "wave.tsv - 1000 Rows, 2 Cols"
    std::uint64_t textBytes = 0;
    std::optional<waveform::ReadingHint> hint;
    TimeOutcome time;                                // refused: the load holds no table
    std::optional<waveform::TimeAxis> axis;          // asked for by LoadNeeds::timeAxis
    std::shared_ptr<const waveform::Table> recorded; // likewise: the rows before resampling
    double seconds = 0;                              // the read (streamed: the conversion too)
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
    // readings use the same text). A table read as it stands is converted as
    // it is read, with its warnings and envelope (a kept table is then made
    // from the text read, and conversion() for these settings is that one);
    // where that cannot give the whole load's answer, the whole load reads it. The
    // table before is gone first; a failed or stopped load leaves none. The
    // bytes read reach progress and the stop token's LoadProgress, streamed
    // or whole. Throws LoadError, or Stopped once stop asks for it.
    const Loaded& loadFile(const std::string& path, const LoadNeeds& needs,
                           const waveform::StopToken& stop, const Progress& progress = {});
    // A file's bytes read before, named `name` as the file is, read as
    // loadFile reads the file: a table that need not be kept is converted as
    // its bytes are read (one the file changed under while it was read is
    // read whole, which says so). A whole load takes the text when nothing
    // else holds the bytes, else a copy of it.
    const Loaded& loadBytes(std::shared_ptr<waveform::FileBytes> bytes, const std::string& name,
                            const LoadNeeds& needs, const waveform::StopToken& stop);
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
    // The table whose columns a plot names: the loaded one, or for codes
    // converted as they were read the table of the file's first lines (the
    // same columns). Null when neither is.
    std::shared_ptr<const waveform::Table> plotTable() const { return table_ ? table_ : head_; }
    const Loaded& loaded() const { return loaded_; }

    // The conversion of the table for the settings, made once per table and
    // settings and shared. Null without a table (or when only the load's own
    // conversion was kept and the settings changed since). Throws Stopped.
    std::shared_ptr<const Conversion> conversion(const waveform::StopToken& stop);
    // The conversion held for the table and the current settings, never
    // making one: null when none is (a window asks without waiting).
    std::shared_ptr<const Conversion> heldConversion() const;
    // Keeps a conversion of the loaded table made on another thread (a
    // window's, which never waits for one), if it is for the current
    // settings; says whether it did.
    bool keep(std::shared_ptr<const Conversion> conversion);

    void clear();

private:
    bool hintable(const LoadNeeds& needs) const;
    // Whether a load of `size` bytes (none: unknown) may stream; `canKeep`:
    // whether its text can be kept as it is read for a table.
    bool streams(const LoadNeeds& needs, std::optional<std::uint64_t> size, bool canKeep) const;
    waveform::StreamSettings streamSettings(const LoadNeeds& needs) const;
    const Loaded& keepStreamed(waveform::StreamedCodes streamed, const LoadNeeds& needs,
                               std::uint64_t textBytes,
                               std::chrono::steady_clock::time_point start);
    // A table made from the text a stream kept, with the stream's conversion;
    // hintText: the file's bytes for the hint, empty without one.
    const Loaded& keepStreamedTable(waveform::StreamedCodes streamed, std::string hintText,
                                    const std::string& path, const LoadNeeds& needs,
                                    const waveform::StopToken& stop,
                                    std::chrono::steady_clock::time_point start);
    const Loaded& loadRead(waveform::FileBytes bytes, const std::string& path,
                           const LoadNeeds& needs, const waveform::StopToken& stop,
                           std::chrono::steady_clock::time_point start);
    const Loaded& finishLoad(waveform::LoadedTable loaded, const LoadNeeds& needs,
                             const waveform::StopToken& stop, const std::string* hintText,
                             std::string_view name);

    Reading reading_;
    Settings settings_;
    LoadNeeds needs_;
    Loaded loaded_;
    std::shared_ptr<const waveform::Table> table_;
    std::shared_ptr<const waveform::Table> head_; // a streamed load's first lines
    std::shared_ptr<const Conversion> conversion_;
};

} // namespace pipeline
