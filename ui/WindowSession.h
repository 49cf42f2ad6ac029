#pragma once
// The window's pipeline session: the table the window loaded, the settings
// the user chose, and the one conversion of both that the plot draws and Play
// sends. The plot's worker makes that conversion off the window's thread; it
// is kept here as it lands, and Play takes its codes from here. Plain C++,
// used on the window's thread only.
#include "pipeline/Session.h"
#include "ui/PlotSource.h"
#include "waveform/Preview.h"

#include <memory>
#include <string>

class TWindowSession {
public:
    // A table loaded or generated: it plays from now on, with no conversion yet.
    void loaded(std::shared_ptr<const waveform::Table> table, std::string summary);
    // No table: the load failed or was cancelled.
    void clear() { session_.clear(); }
    // The user's settings, as the next Play takes them.
    void write(const TNextPlay& next, int rateHz, bool repeat);
    // A conversion on the plot: kept when it is of this table and these settings.
    void shown(const waveform::Preview& preview);
    // The conversion the next Play sends, or null when none is made yet for
    // it (the player then converts for itself).
    std::shared_ptr<const pipeline::Conversion> conversionFor(const TNextPlay& next) const;

    const pipeline::Session& session() const { return session_; }

private:
    pipeline::Session session_;
};
