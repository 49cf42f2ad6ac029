#include "cli/PlotCommand.h"

#include "cli/DryRun.h"
#include "cli/FdWriter.h"
#include "cli/OutputFile.h"
#include "cli/TerminalText.h"
#include "cli/Warnings.h"
#include "ui/PlotImage.h"
#include "waveform/BoardRange.h"
#include "waveform/Preview.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdio>
#include <future>
#include <unistd.h>

namespace cli {

namespace {
// Qt's notes about the session (no runtime directory, no display) are no
// business of a command that writes a picture; its errors still show.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        WriteAll(STDERR_FILENO, "pellorin-play: " + message.toLocal8Bit().toStdString() + "\n");
}
} // namespace

int RunPlot(const Options& options, const waveform::LoadedTable& loaded) {
    const PlotRequest& request = *options.plot;
    // No display needed: without a platform chosen, draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    settings.columnRanges = FreshColumnRanges(*loaded.table, options.range);
    // The conversion runs while Qt starts up (its font database takes a while).
    auto converted = std::async(std::launch::async, [&loaded, &settings] {
        return waveform::MakePreview(loaded.table, settings);
    });
    qInstallMessageHandler(QuietQtNotes);
    int argc = 1;
    char name[] = "pellorin-play";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    if (!options.quiet) {
        std::fflush(stdout);
        WriteAll(STDOUT_FILENO, TerminalSafe(loaded.summary) + "\n");
    }
    // The font database loads on first use: here, while the conversion runs.
    QFontMetrics(QFont(QStringLiteral("DejaVu Sans"))).height();
    const waveform::Preview preview = converted.get();
    if (!options.quiet) PrintWarnings(TableName(options), preview.warnings);

    const std::string_view range = waveform::kRangeNames[static_cast<std::size_t>(options.range)];
    const QString title =
        QString::fromLocal8Bit(loaded.summary) +
        QStringLiteral(" \u2014 %1 on %2 at %3 Hz")
            .arg(options.channels == 1 ? QStringLiteral("1 channel")
                                       : QStringLiteral("%1 channels").arg(options.channels))
            .arg(QString::fromUtf8(range.data(), static_cast<qsizetype>(range.size())))
            .arg(options.rate);
    TPlotLook look;
    if (request.lanes) look.lanes = *request.lanes ? TLaneMode::Lanes : TLaneMode::Overlaid;
    look.hidden = request.hidden;
    TPlotWindow window;
    if (request.fromRow || request.toRow) {
        const std::size_t rows = preview.buffer ? preview.envelope.scans() : 0;
        const std::size_t from = request.fromRow.value_or(1);
        if (from > rows) {
            WriteAll(STDERR_FILENO, "pellorin-play: --from " + std::to_string(from) +
                                        ": the table plays " + std::to_string(rows) + " rows\n");
            return 2;
        }
        const std::size_t to = std::min(request.toRow.value_or(rows), rows);
        window = {static_cast<double>(from - 1), static_cast<double>(to - from + 1)};
    }
    const QImage image = RenderPlot(preview, QSize(request.width, request.height), options.rate,
                                    title, window, look);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(request.file) + ": cannot write the picture: PNG encoding failed\n");
        return 1;
    }
    const std::string reason = WriteOutputFile(
        request.file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    if (!reason.empty()) {
        WriteAll(STDERR_FILENO,
                 TerminalSafe(request.file) + ": cannot write the picture: " + reason + "\n");
        return 1;
    }
    return 0;
}

} // namespace cli
