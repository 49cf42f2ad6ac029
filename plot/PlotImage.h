#pragma once
// The plot as a picture, without a window (pellorin-play --plot, and the
// window's Save picture and Copy picture). Needs a QGuiApplication; the
// offscreen platform does.
#include "plot/PlotPainter.h"
#include "waveform/Preview.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// The picture's text font for a picture `height` pixels high.
QFont PictureFont(int height);

// The warnings strip holds as many lines as a quarter of the picture does.
QImage RenderPlot(const waveform::Preview& preview, QSize size, double rateHz, const QString& title,
                  const TPlotWindow& window = {}, const TPlotLook& look = {});
