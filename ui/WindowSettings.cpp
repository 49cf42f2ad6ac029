/*
 * Keeps the window's state in QSettings under fixed keys: SaveWindow writes the geometry, both
 * pane widths, the plot delta, the current folder and the recent list, then syncs, and
 * RestoreWindow puts back the geometry, widths and delta only where their keys exist.
 */
#include "ui/WindowSettings.h"

#include "ui/LineView.h"
#include "ui/MainUnit.h"
#include "ui/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>

namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kFileGroup = QStringLiteral("window/fileGroupWidth");
const QString kRawView = QStringLiteral("window/rawViewWidth");
const QString kPlotDelta = QStringLiteral("window/plotDelta");
const QString kFolder = QStringLiteral("files/folder");
const QString kRecent = QStringLiteral("files/recent");

} // namespace

void SaveWindow(const TMainForm& form, QSettings& settings) {
    settings.setValue(kGeometry, form.saveGeometry());
    settings.setValue(kFileGroup, form.FileGroup->width());
    settings.setValue(kRawView, form.CountDataMemo->width());
    settings.setValue(kPlotDelta, form.plotDelta());
    settings.setValue(kFolder, QDir::currentPath());
    settings.setValue(kRecent, form.recentFiles().files());
    // Writes the values out now instead of at some later time.
    settings.sync();
}

void RestoreWindow(TMainForm& form, const QSettings& settings) {
    if (settings.contains(kGeometry)) form.restoreGeometry(settings.value(kGeometry).toByteArray());
    // setPaneWidths takes the widths as a pair, so one stored without the other changes neither.
    if (settings.contains(kFileGroup) && settings.contains(kRawView))
        form.setPaneWidths(settings.value(kFileGroup).toInt(), settings.value(kRawView).toInt());
    if (settings.contains(kPlotDelta)) form.setPlotDelta(settings.value(kPlotDelta).toInt());
    const QString folder = settings.value(kFolder).toString();
    // encodeName turns the folder into the file system's bytes for enterFolder; a missing or empty
    // value leaves the folder as it is.
    if (!folder.isEmpty()) form.enterFolder(QFile::encodeName(folder).toStdString());
    // A missing key gives an empty list, which setFiles receives as it stands.
    form.recentFiles().setFiles(settings.value(kRecent).toStringList());
}
