/*
 * Writes the plot's PNG picture, or its volts as tab-separated text, to a path the user names.
 * Each public function first checks that the view has something to write, then hands a body to
 * Write. Write refuses any path that SameFile matches to one of the view's kept files, then opens
 * a QSaveFile, runs the body and commits. A failure returns a sentence naming the file, and
 * success returns an empty string.
 */
#include "ui/PlotSave.h"

#include "plot/PlotExport.h"
#include "ui/PlotView.h"
#include "waveform/SameFile.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Why `path` may not be written, or an empty text.
QString Refusal(const TPlotView& view, const QString& path) {
    // Paths are compared as local 8-bit bytes. Empty kept names are skipped, since they name no
    // file.
    for (const QString& kept : view.keptFiles())
        if (!kept.isEmpty() &&
            waveform::SameFile(path.toLocal8Bit().toStdString(), kept.toLocal8Bit().toStdString()))
            return QStringLiteral("%1 was not written: it is the table loaded in the window (%2).")
                .arg(QFileInfo(path).fileName(), kept);
    return {};
}

QString Write(const TPlotView& view, const QString& path,
              const std::function<bool(QSaveFile&)>& body) {
    if (QString refused = Refusal(view, path); !refused.isEmpty()) return refused;
    QSaveFile file(path);
    // The chain short-circuits: the body never runs on a failed open, and commit is never reached
    // after a failed body. An uncommitted QSaveFile leaves the target as it was.
    if (!file.open(QIODevice::WriteOnly) || !body(file) || !file.commit())
        return QStringLiteral("%1 was not written: %2.")
            .arg(QFileInfo(path).fileName(), file.errorString());
    return {};
}

} // namespace

QString SavePlotPicture(const TPlotView& view, const QString& path) {
    const QImage image = view.picture();
    if (image.isNull())
        return QStringLiteral("%1 was not written: the plot shows no table.")
            .arg(QFileInfo(path).fileName());
    return Write(view, path, [&](QSaveFile& file) { return image.save(&file, "PNG"); });
}

QString ExportPlotVolts(const TPlotView& view, const QString& path, TExportSpan span) {
    const waveform::Preview* preview = view.preview();
    if (!preview || !preview->buffer || !view.current())
        return QStringLiteral("%1 was not written: the plot shows no converted table.")
            .arg(QFileInfo(path).fileName());
    std::size_t first = 0, end = preview->envelope->scans();
    // Only Shown with a real window narrows the range; a count of 0 means all scans are shown, so
    // the whole range stays. The first scan is floored and the end is ceiled so partly visible
    // scans are kept. Example: first 10.4 and count 5.2 give rows 10 up to 16, capped at the
    // table's scan count.
    if (span == TExportSpan::Shown && view.window().count > 0) {
        const TPlotWindow& w = view.window();
        first = static_cast<std::size_t>(std::max(0.0, std::floor(w.first)));
        end = std::min(end, static_cast<std::size_t>(std::ceil(w.first + w.count)));
    }
    return Write(view, path, [&](QSaveFile& file) {
        bool ok = true;
        WriteVoltsTsv(*preview, first, end, [&](std::string_view piece) {
            // A short write turns ok false, and the && then skips writing every later piece.
            ok = ok && file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                           static_cast<qint64>(piece.size());
        });
        return ok;
    });
}
