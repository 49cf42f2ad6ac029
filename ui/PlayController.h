#pragma once
// The window's Plays and the file they play: the loaded file (the one place
// its name is kept), the Plays asked for whose end has not arrived, the one
// that streams now with its table and settings, and a close that waits for
// the Plays to end. It owns the pipeline's playback; the player's events
// reach it on the window's thread.
#include "board/Player.h"
#include "board/PlayerEvents.h"
#include "pipeline/Conversion.h"
#include "pipeline/Playback.h"
#include "ui/PlotSource.h"
#include "waveform/Table.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// The file the window reads and, once it is read, its table.
struct TLoadedFile {
    QString name;    // as the edit box named it: error texts give a cell's place in it
    QString path;    // absolute, whatever the current directory becomes
    QString summary; // the file label's line; the plot's title
    std::shared_ptr<const waveform::Table> table; // null while read, or when it could not be
};

class TPlayController {
public:
    explicit TPlayController(board::PlayerEvents& events) : playback_(events) {}

    // The rate, repeat state and buffer depth, changed now.
    board::Player& player() { return playback_.player(); }
    const board::Player& player() const { return playback_.player(); }

    const TLoadedFile& file() const { return file_; }
    // A file is about to be read: what was loaded is let go.
    void reading(QString name, QString path);
    void loaded(std::shared_ptr<const waveform::Table> table, QString summary);
    // The read gave no table; the name stays, so the file can be read again.
    void readFailed();

    // Queues a Play of the conversion's codes (the loaded table's, for the
    // settings), at the player's rate and repeat state; the loaded file is
    // remembered with it until it ends.
    std::uint64_t play(const pipeline::Conversion& conversion);
    // A Play of the loaded table with no conversion made yet: the player
    // converts it under these settings.
    std::uint64_t play(const waveform::ConversionSettings& settings);
    // A Play was asked for and the player has not yet said it ended.
    bool playing() const { return !plays_.empty(); }
    // The Play that streams now (none when none): its table, settings and codes.
    const std::optional<TStreamSource>& streaming() const { return streaming_; }

    // From the player's events, on the window's thread.
    void started(std::uint64_t play, const board::PlayStarted& start);
    // The name of the file a Play's table came from.
    QString fileName(std::uint64_t play) const;
    // True when the Play that ended was the last one outstanding.
    bool ended(std::uint64_t play);

    // A close asked for while Plays run waits for them: they are stopped (a
    // conversion under way sends nothing, a stream ends after its current
    // block). True when the close has to wait.
    bool holdClose();
    // True once, when the last Play has ended after a held close.
    bool takeHeldClose();

private:
    TLoadedFile file_;
    std::map<std::uint64_t, TLoadedFile> plays_; // each outstanding Play's file
    std::optional<TStreamSource> streaming_;
    bool closeHeld_ = false;
    // Last: it stops and joins before the Plays' records go.
    pipeline::Playback playback_;
};
