/*
 * Paints the plot into a white RGB32 image with no widget. The font's pixel size follows the image
 * height: for example, 600 high gives 600/30 = 20, which is clamped to 14. The rate drives the
 * time axis, and the title shows as the note.
 */
#include "ui/PlotImage.h"

#include "ui/PlotPainter.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

QImage RenderPlot(const waveform::Preview& preview, QSize size, double rateHz,
                  const QString& title) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::clamp(size.height() / 30, 10, 14));
    painter.setFont(font);
    TPlotDecor decor;
    decor.rateHz = rateHz;
    decor.note = title;
    PaintPlot(painter, QRect(QPoint(0, 0), size), &preview, TPlotWindow{}, decor);
    return image;
}
