/*
 * Decides whether the plot shows the stream now playing or what the next Play would send, and
 * builds the note that tells how the two differ. SettingsText turns a conversion's board range and
 * channel count into words for that note.
 */
#include "ui/PlotSource.h"

#include "waveform/BoardRange.h"

#include <algorithm>

std::string SettingsText(const waveform::ConversionSettings& settings) {
    const auto range = static_cast<std::size_t>(settings.boardRange);
    // Any index past the name table, including a negative range cast to a huge size_t, falls back
    // to the number.
    std::string text = range < waveform::kRangeNames.size()
                           ? std::string(waveform::kRangeNames[range])
                           : std::to_string(settings.boardRange);
    // Empty column ranges never count as per-channel.
    const bool perChannel = std::any_of(settings.columnRanges.begin(), settings.columnRanges.end(),
                                        [&](int r) { return r != settings.boardRange; });
    if (perChannel) text += " (ranges per channel)";
    text += ", " + std::to_string(settings.channels) +
            (settings.channels == 1 ? " channel" : " channels");
    return text;
}

TPlotSource ChoosePlotSource(const TNextPlay& next, const std::optional<TStreamSource>& playing,
                             bool showNext) {
    TPlotSource shown;
    // Tables are compared by pointer identity, not by content, and nothing differs when nothing
    // plays.
    const bool differs =
        playing && (playing->table != next.table || !(playing->settings == next.settings));
    // The next Play is shown when nothing streams, or when it is asked for and actually differs.
    // Otherwise the stream is shown, with its codes, and marked streaming.
    if (!playing || (showNext && differs)) {
        shown.table = next.table;
        shown.settings = next.settings;
        shown.name = next.name;
    } else {
        shown.table = playing->table;
        shown.settings = playing->settings;
        shown.codes = playing->codes;
        shown.name = playing->name;
        shown.streaming = true;
    }
    // When nothing differs the note stays empty. A difference also implies that playing is set, so
    // the dereferences below are reached only with a stream.
    if (!differs) return shown;
    const std::string loaded = next.table ? next.name : "nothing";
    // A different table takes precedence over different settings. In both notes the shown side is
    // named first.
    if (playing->table != next.table) {
        shown.note = showNext ? "next Play: " + loaded + " \u2014 playing: " + playing->name
                              : "playing: " + playing->name + " \u2014 loaded: " + loaded;
    } else if (!(playing->settings == next.settings)) {
        const std::string now = "playing " + SettingsText(playing->settings);
        const std::string then = "next Play: " + SettingsText(next.settings);
        shown.note = showNext ? then + "; " + now : now + "; " + then;
    }
    return shown;
}
