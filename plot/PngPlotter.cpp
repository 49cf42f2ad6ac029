#include "plot/PngPlotter.h"

#include "plot/PlotImage.h"
#include "plot/PngEncode.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace plot {

namespace {
// Qt's message handler is a plain function: the program's name waits here.
std::string& ProgramName() {
    static std::string name;
    return name;
}

// Qt's notes about the session (no runtime directory, no display) are no
// business of a command that writes a picture; its errors still show.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    const std::string line = ProgramName() + ": " + message.toLocal8Bit().toStdString() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
} // namespace

struct PngPlotter::Session {
    explicit Session(std::string_view program) : name(program) {}
    std::string name;
    int argc = 1;
    char* argv[2] = {name.data(), nullptr};
    QGuiApplication app{argc, argv};
};

PngPlotter::PngPlotter(std::string_view program) {
    ProgramName() = program;
    // No display needed: without a platform chosen, draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQtNotes);
    session_ = std::make_unique<Session>(program);
    // The font database and the glyphs load on first use, and the encoder's
    // code on its first run: a small picture drawn and encoded here, while
    // the caller converts, pays for them.
    const PngRequest typical;
    QImage warm(typical.width, typical.height / 8, QImage::Format_RGB32);
    warm.fill(Qt::white);
    {
        QPainter painter(&warm);
        painter.setFont(PictureFont(typical.height));
        painter.drawText(warm.rect(), Qt::AlignCenter,
                         QStringLiteral("0123456789 .,:-+()/%\u2014 abcdefghijklmnopqrstuvwxyz "
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    }
    EncodePng(warm.copy(0, 0, 1, 1)); // the encoder's code pages; a pixel is enough
}

PngPlotter::~PngPlotter() = default;

std::optional<std::string> PngPlotter::draw(const waveform::Preview& preview,
                                            const PngRequest& request) const {
    const QString title =
        QString::fromLocal8Bit(request.summary) +
        QStringLiteral(" \u2014 %1 on %2 at %3 Hz")
            .arg(request.channels == 1 ? QStringLiteral("1 channel")
                                       : QStringLiteral("%1 channels").arg(request.channels))
            .arg(QString::fromUtf8(request.rangeName.data(),
                                   static_cast<qsizetype>(request.rangeName.size())))
            .arg(request.rateHz);
    TPlotLook look;
    if (request.lanes) look.lanes = *request.lanes ? TLaneMode::Lanes : TLaneMode::Overlaid;
    look.hidden = request.hidden;
    const TPlotWindow window{request.firstRow, request.rowCount};
    const QImage image = RenderPlot(preview, QSize(request.width, request.height), request.rateHz,
                                    title, window, look);
    return EncodePng(image);
}

} // namespace plot
