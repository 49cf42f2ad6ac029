#pragma once
// The window's pipeline session: the table the window loaded, the settings
// the user chose, and the one conversion of both that the plot draws and Play
// sends. A table read as it stands comes with the conversion its load made
// as it read the file; any other is converted by the plot's worker off the
// window's thread, kept here as it lands. Play takes its codes from here.
// Plain C++, used on the window's thread only.
#include "pipeline/Session.h"
#include "ui/PlotSource.h"
#include "waveform/Preview.h"

#include <memory>
#include <optional>
#include <string>

class TWindowSession {
public:
    // A table loaded or generated: it plays from now on. streamed: the
    // conversion its load made, which serves if the settings written next
    // make the same codes.
    void loaded(std::shared_ptr<const waveform::Table> table, std::string summary,
                std::optional<pipeline::Conversion> streamed = {});
    // No table: the load failed or was cancelled.
    void clear();
    // The user's settings, as the next Play takes them.
    void write(const TNextPlay& next, int rateHz, bool repeat);
    // The load's conversion, ready to draw, when the plot is to show this
    // table with these settings: handed over once, to be shown without
    // converting again.
    std::shared_ptr<const waveform::Preview> takeMade(const TPlotSource& shown);
    // A conversion on the plot: kept when it is of this table and these settings.
    void shown(const waveform::Preview& preview);
    // The conversion the next Play sends, or null when none is made yet for
    // it (the player then converts for itself).
    std::shared_ptr<const pipeline::Conversion> conversionFor(const TNextPlay& next) const;

    const pipeline::Session& session() const { return session_; }

private:
    pipeline::Session session_;
    std::optional<pipeline::Conversion> streamed_;  // until the settings are written
    std::shared_ptr<const waveform::Preview> made_; // until the plot takes it
};
