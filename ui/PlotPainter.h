#pragma once
// Draws what a Play sends: one trace per channel in volts over time, from the
// preview's min/max envelope, so a frame reads a few values per pixel column
// per channel whatever the table's length. Used by the window's plot and by
// pellorin-play --plot.
#include "waveform/Preview.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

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

struct TPlotDecor {
    double rateHz = 1000;
    QString note;       // a line above the warnings (which table plays, which is loaded)
    bool stale = false; // the preview was made for earlier settings
    bool converting = false;
    std::optional<TPlayhead> playhead;
    std::optional<int> hoverX; // pointer's x: a cursor line, and the readout
    bool readoutInPlot = true; // else the readout goes elsewhere (the window's tooltip)
};

// Where the traces go inside the plot's rectangle, and the scan at an x.
struct TPlotFrame {
    QRect traces;
    double first = 0;
    double count = 1; // scans across traces.width()

    double scanAt(int x) const;
    double xOf(double scan) const;
};

QColor ChannelColor(std::size_t ch);
// The frame PaintPlot draws in `area` with the painter's font metrics fm.
TPlotFrame PlotFrame(const QRect& area, const QFontMetrics& fm, const waveform::Preview* preview,
                     const TPlotWindow& window);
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
