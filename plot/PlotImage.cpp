/*
 * Renders the plot into an offscreen RGB32 image on white: a font sized by the picture's height,
 * the title as the plot's note, then PaintPlot over the whole image.
 */
#include "plot/PlotImage.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

QFont PictureFont(int height) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // height/30 clamped to 10..14 pixels: 300 px gives 10, 360 gives 12, and 600 gives 20, cut to
    // 14.
    font.setPixelSize(std::clamp(height / 30, 10, 14));
    return font;
}

QImage RenderPlot(const waveform::Preview& preview, QSize size, double rateHz, const QString& title,
                  const TPlotWindow& window, const TPlotLook& look) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(PictureFont(size.height()));
    TPlotDecor decor;
    decor.rateHz = rateHz;
    decor.note = title;
    decor.look = look;
    // Setting the cap to the pixel height leaves LayStrip's own limit in charge, a quarter of the
    // area in text lines.
    decor.stripRowsMost = size.height();
    PaintPlot(painter, QRect(QPoint(0, 0), size), &preview, window, decor);
    return image;
}
