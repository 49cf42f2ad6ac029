/*
 * Builds the plot's context menu and runs it modally at the given point. Each action's lambda uses
 * the view by reference, which stays valid because exec returns before this function does. The
 * picture actions need a shown preview with a table and a current view, and the export actions
 * also need converted codes. Saving and exporting return an error text, and only a non-empty one
 * raises a warning box.
 */
#include "ui/PlotMenu.h"

#include "ui/PlotSave.h"
#include "ui/PlotView.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>

void ShowPlotMenu(TPlotView& view, QPoint globalPos, const TPlotMenuPlace& place) {
    QMenu menu(&view);
    // "Show the next Play" explains itself on hover.
    menu.setToolTipsVisible(true);
    // The check marks follow the frame that was drawn, not the look's setting.
    const bool laned = view.frame().laned;
    // Changes one field of the current look and writes the whole look back, keeping its other
    // settings.
    const auto choose = [&view](TLaneMode mode) {
        TPlotLook look = view.look();
        look.lanes = mode;
        view.setLook(look);
    };
    QAction* lanes =
        menu.addAction(QStringLiteral("&Lanes"), &view, [choose] { choose(TLaneMode::Lanes); });
    QAction* overlaid = menu.addAction(QStringLiteral("&Overlaid"), &view,
                                       [choose] { choose(TLaneMode::Overlaid); });
    lanes->setCheckable(true);
    overlaid->setCheckable(true);
    lanes->setChecked(laned);
    overlaid->setChecked(!laned);
    QAction* all = menu.addAction(QStringLiteral("Show all &channels"), &view, [&view] {
        TPlotLook look = view.look();
        look.hidden = 0;
        view.setLook(look);
    });
    // Enabled only while some channel is hidden; setting hidden to 0 shows every channel.
    all->setEnabled(view.look().hidden != 0);
    menu.addSeparator();
    const waveform::Preview* shown = view.preview();
    const bool ready = shown && shown->table && view.current();
    const auto report = [&view](const QString& error) {
        if (!error.isEmpty()) QMessageBox::warning(&view, QStringLiteral("Pellorin"), error);
    };
    menu.addAction(QStringLiteral("&Save picture\u2026"), &view,
                   [&view, report] {
                       // The dialog asks before it replaces a file.
                       const QString path = QFileDialog::getSaveFileName(
                           &view, QStringLiteral("Save picture"), QStringLiteral("plot.png"),
                           QStringLiteral("PNG pictures (*.png)"));
                       if (!path.isEmpty()) report(SavePlotPicture(view, path));
                   })
        ->setEnabled(ready);
    menu.addAction(QStringLiteral("&Copy picture"), &view,
                   [&view] { QGuiApplication::clipboard()->setImage(view.picture()); })
        ->setEnabled(ready);
    const auto exportVolts = [&view, report](TExportSpan span) {
        const QString path = QFileDialog::getSaveFileName(&view, QStringLiteral("Export volts"),
                                                          QStringLiteral("volts.tsv"),
                                                          QStringLiteral("Tables (*.tsv)"));
        if (!path.isEmpty()) report(ExportPlotVolts(view, path, span));
    };
    // A shown table whose buffer is still missing can be saved as a picture but not exported as
    // volts.
    const bool converted = ready && shown->buffer;
    menu.addAction(QStringLiteral("&Export shown span\u2026"), &view,
                   [exportVolts] { exportVolts(TExportSpan::Shown); })
        ->setEnabled(converted);
    menu.addAction(QStringLiteral("Export whole &table\u2026"), &view,
                   [exportVolts] { exportVolts(TExportSpan::Whole); })
        ->setEnabled(converted);
    // The move entry appears only when the caller supplied a toggle, and its text depends on where
    // the plot is now.
    if (place.toggleAlone) {
        menu.addSeparator();
        menu.addAction(place.alone ? QStringLiteral("Plot &back in the main window")
                                   : QStringLiteral("Plot in its own &window"),
                       place.toggleAlone);
    }
    // The window's own actions on the plot ("Show the next Play").
    if (!view.actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(view.actions());
    }
    menu.exec(globalPos);
}
