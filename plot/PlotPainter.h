#pragma once
// Draws what a Play sends: one trace per channel in volts over time, from the
// preview's min/max envelope, so a frame reads a few values per pixel column
// per channel whatever the table's length. Used by the window's plot and by
// pellorin-play --plot.
#include "waveform/Preview.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;

// The scans in sight: [first, first + count), in scans; count 0 shows all.
struct TPlotWindow {
    double first = 0;
    double count = 0;
};

struct TPlayhead {
    std::size_t row = 0; // first row of the block being sent
    std::size_t rows = 0;
    std::uint64_t pass = 0;
};

// How the channels share the traces' height: each in a lane of its own, or
// all over one volt axis; Auto gives lanes from kLanesFrom channels on.
enum class TLaneMode { Auto, Lanes, Overlaid };
constexpr std::size_t kLanesFrom = 4;

// The part of a volt axis in sight, as shares of its whole span: {0, 1} is all of it.
struct TVoltZoom {
    double lo = 0;
    double hi = 1;
    bool whole() const { return lo <= 0 && hi >= 1; }
    bool operator==(const TVoltZoom&) const = default;
};

// What the user chose to see.
struct TPlotLook {
    TLaneMode lanes = TLaneMode::Auto;
    std::uint32_t hidden = 0; // bit ch: channel ch draws nothing
    std::array<TVoltZoom, 16> laneZoom{};
    TVoltZoom overlaidZoom;
    int warningsFrom = 0; // the first line of the warnings strip in sight
    bool shown(std::size_t ch) const { return ch >= 32 || !(hidden >> ch & 1u); }
    bool operator==(const TPlotLook&) const = default;
};

struct TPlotDecor {
    double rateHz = 1000;
    QString note;       // a line above the warnings (which table plays, which is loaded)
    bool stale = false; // the preview was made for earlier settings; the new one converts
    std::optional<TPlayhead> playhead;
    std::optional<int> hoverX; // pointer's x: a cursor line (the readout is the window's tooltip)
    TPlotLook look;
    int stripRowsMost = 6; // lines of the warnings strip at most; fewer in a low plot
    // Rows [0, sentRows) are what Play sends; the rows after them are drawn
    // faded, as not sent. None: every row is sent.
    std::optional<std::size_t> sentRows;
    QString sends; // a line after the note: what Play sends, what the last Play sent
    // What an empty plot says: while a table converts, that it converts.
    QString empty = QStringLiteral("Load a table to see what Play sends");
};

// One volt axis: a lane, or the one all channels share when overlaid.
struct TPlotLane {
    QRect rect;
    std::optional<std::size_t> channel;  // none: every drawn channel
    double fullBottom = 0, fullTop = 10; // the span it shows unzoomed
    double bottom = 0, top = 10;         // the volts at its lowest and highest row
    double y(double volts) const;
    double voltsAt(double y) const;
};

struct TLegendEntry {
    QRect rect;
    std::optional<std::size_t> channel; // none: not a trace of its own
    QString text;
    std::optional<QColor> color;
};

// Where the traces go inside the plot's rectangle, and the scan at an x.
struct TPlotFrame {
    QRect traces;
    double first = 0;
    double count = 1; // scans across traces.width()
    bool laned = false;
    std::vector<TPlotLane> lanes; // top to bottom
    std::vector<TLegendEntry> legend;
    // The warnings strip above the traces: every line, wrapped, and those in sight.
    QRect strip;
    std::vector<std::pair<QString, QColor>> stripLines;
    int stripFirst = 0;
    int stripRows = 0;

    double scanAt(int x) const;
    double xOf(double scan) const;
    // The lane at height y (beside or over the traces), or null.
    const TPlotLane* laneAt(int y) const;
    // The channel whose legend entry is at p.
    std::optional<std::size_t> legendAt(QPoint p) const;
};

QColor ChannelColor(std::size_t ch);

// A grid line of a volt axis and its label's place in the margin (null: the
// line is drawn without a label, where the lane has no room for one).
struct TVoltLabel {
    double volts = 0;
    QString text;
    QRect place;
};
// The grid lines of a lane and their labels: at their true volts, in lanes
// only those that fit inside the lane, clear of each other.
std::vector<TVoltLabel> VoltLabels(const TPlotLane& lane, const QFontMetrics& fm,
                                   const QRect& margin, bool laned);
// The frame PaintPlot draws in `area` with the painter's font metrics fm.
TPlotFrame PlotFrame(const QRect& area, const QFontMetrics& fm, const waveform::Preview* preview,
                     const TPlotWindow& window, const TPlotDecor& decor = {});
// Whether the channels are drawn in lanes.
bool Laned(const waveform::Preview& preview, const TPlotLook& look);
// The channels drawn as traces of their own (past the table's columns a channel repeats the last).
std::size_t FedChannels(const waveform::Preview& preview);
// The hover readout's lines: row, time, and each channel's volts and code.
QStringList ReadoutLines(const waveform::Preview& preview, std::size_t row, double rateHz);

void PaintPlot(QPainter& painter, const QRect& area, const waveform::Preview* preview,
               const TPlotWindow& window, const TPlotDecor& decor);
// PaintPlot in two layers: everything but the playhead and the pointer's
// marks, which change often and are cheap to draw over a kept picture.
void PaintPlotBase(QPainter& painter, const QRect& area, const waveform::Preview* preview,
                   const TPlotWindow& window, const TPlotDecor& decor);
void PaintPlotMarks(QPainter& painter, const QRect& area, const waveform::Preview* preview,
                    const TPlotWindow& window, const TPlotDecor& decor);
