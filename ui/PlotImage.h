#pragma once
// The plot as a picture, without a window (pellorin-play --plot). Needs a
// QGuiApplication; the offscreen platform does.
#include "waveform/Preview.h"

#include <QImage>
#include <QSize>
#include <QString>

QImage RenderPlot(const waveform::Preview& preview, QSize size, double rateHz,
                  const QString& title);
