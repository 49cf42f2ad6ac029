/*
 * Ties a Generate action (Ctrl+G, on the window and on the plot) to a TGenerateDialog and turns
 * the dialog's settings into tables. Each edit calls changed(), which queues at most one
 * previewNow() per turn of the event loop, and previewNow() hands the table to hooks_.preview.
 * When the dialog closes, OK builds the table once more and hands it to hooks_.use. Any other
 * ending, or a table that cannot be made, sets the preview back to null. make() is the one place
 * tables are built, and it reports each failure in the dialog.
 */
#include "ui/FormGenerate.h"

#include "ui/GenerateDialog.h"
#include "ui/PlotView.h"
#include "waveform/LoadError.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

TFormGenerate::TFormGenerate(TPlotView& plot, QWidget& window, Window hooks)
    : QObject(&window), hooks_(std::move(hooks)) {
    dialog_ = new TGenerateDialog(&window, hooks_.rate, [this] { changed(); });
    GenerateAction = new QAction(QStringLiteral("&Generate\u2026"), this);
    GenerateAction->setObjectName(QStringLiteral("GenerateAction"));
    GenerateAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(GenerateAction, &QAction::triggered, this, &TFormGenerate::open);
    connect(dialog_, &QDialog::finished, this, &TFormGenerate::finished);
    window.addAction(GenerateAction);
    plot.addAction(GenerateAction);
}

// The dialog is visible only after open(), so this call is what previews the settings the dialog
// kept from its last use.
void TFormGenerate::open() {
    dialog_->open();
    changed();
}

void TFormGenerate::changed() {
    // The dialog's first row is made while the dialog itself is.
    if (!dialog_ || !dialog_->isVisible() || previewQueued_) return;
    // Queued: a burst of edits makes one table.
    previewQueued_ = true;
    // previewQueued_ stays true until previewNow runs, so every edit made before then is covered
    // by that single call.
    QTimer::singleShot(0, this, &TFormGenerate::previewNow);
}

void TFormGenerate::previewNow() {
    previewQueued_ = false;
    // The dialog may have closed after the call was queued. In that case finished() has already
    // set the preview.
    if (!dialog_->isVisible()) return;
    const auto table = make();
    // The table is local to this call, so the pointer given to preview is valid only until it
    // returns.
    if (table) hooks_.preview(&*table);
}

std::optional<waveform::LoadedTable> TFormGenerate::make() {
    const auto settings = dialog_->settings();
    if (!settings) return std::nullopt; // the dialog shows the word it cannot read
    try {
        auto table = waveform::GenerateTable(*settings);
        dialog_->showProblem({});
        return table;
    } catch (const waveform::LengthError& e) {
        dialog_->showProblem(QString::fromStdString(e.what()));
        // This comes after showProblem because showProblem hides NearestButton. The nearest length
        // is offered only when the length is counted in whole periods.
        if (settings->length.kind == waveform::GeneratedLength::Kind::WholePeriods)
            dialog_->offerNearest(e.nearestRows());
    } catch (const waveform::SampleError& e) {
        dialog_->showProblem(QString::fromStdString(e.what()));
    } catch (const waveform::LoadError& e) {
        dialog_->showProblem(QStringLiteral("The table ") + QString::fromStdString(e.what()));
    }
    return std::nullopt;
}

void TFormGenerate::finished(int result) {
    previewQueued_ = false;
    if (result == QDialog::Accepted) {
        // A table that fails on OK is dropped, as if the user had cancelled, and the plot goes
        // back to the window's own table.
        if (auto table = make()) return hooks_.use(std::move(*table));
    }
    hooks_.preview(nullptr);
}
