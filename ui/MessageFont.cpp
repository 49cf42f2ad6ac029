/*
 * Reads the application's message-box font and applies a scaled copy of it to a given font.
 * QueryMessageFont needs a running QApplication and a non-empty family. It reports the size as a
 * negative pixel height, converting points through the primary screen's logical DPI, or 96 when
 * there is no screen. UseMessageFont sets a pixel size of three quarters of that height in the
 * message face, or falls back to the font's own size and a fixed face, and sets a sans-serif style
 * hint in every case.
 */
#include "ui/MessageFont.h"

#include <QApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace {

constexpr qsizetype kFaceLength = 32;
constexpr double kDesignPixelsPerInch = 96.0;

} // namespace

std::optional<TMessageFont> QueryMessageFont() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QFont font = QApplication::font("QMessageBox");
    if (font.family().isEmpty()) return std::nullopt;
    int pixels = font.pixelSize();
    if (pixels <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : kDesignPixelsPerInch;
        // Example: 9 pt at 96 dpi gives lround(9 × 96 / 72) = 12 pixels, which is returned as
        // height −12.
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
    }
    if (pixels <= 0) return std::nullopt;
    return TMessageFont{-pixels, font.family()};
}

void UseMessageFont(QFont& font, const std::optional<TMessageFont>& answer) {
    int size = 0;
    QString face;
    if (answer) {
        // nearbyint rounds halves to the even neighbour in the default rounding mode.
        size = static_cast<int>(std::nearbyint(-0.75 * answer->height));
        face = answer->face.left(kFaceLength);
    } else {
        const int points =
            font.pointSize() > 0
                ? font.pointSize()
                : static_cast<int>(std::lround(font.pixelSize() * 72.0 / kDesignPixelsPerInch));
        size = std::abs(points);
        face = QStringLiteral("Tahoma");
    }
    // A size of 0 leaves the font's own size untouched, but the face and style hint are still set.
    if (size > 0) font.setPixelSize(size);
    font.setFamily(face);
    font.setStyleHint(QFont::SansSerif);
}

void UseMessageFont(QFont& font) {
    UseMessageFont(font, QueryMessageFont());
}
