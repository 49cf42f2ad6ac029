/*
 * A top-level window that borrows the plot widget by reparenting it and keeps it filling the
 * client area. Closing the window, by the title bar or by Escape, runs the callback so the owner
 * can take the plot back. The window starts at 1200×700, shrunk to at most nine tenths of the
 * primary screen's available area.
 */
#include "ui/PlotAlone.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

TPlotAlone::TPlotAlone(QWidget* parent, std::function<void()> closed)
    : QWidget(parent, Qt::Window), closed_(std::move(closed)) {
    setObjectName(QStringLiteral("PlotAlone"));
    setWindowTitle(QStringLiteral("Pellorin - plot"));
    QSize size(1200, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

void TPlotAlone::hold(QWidget* plot) {
    plot_ = plot;
    plot->setParent(this);
    plot->setGeometry(rect());
    plot->show();
}

void TPlotAlone::resizeEvent(QResizeEvent*) {
    // The parent check skips the resize once the plot has been given back to another parent.
    if (plot_ && plot_->parentWidget() == this) plot_->setGeometry(rect());
}

void TPlotAlone::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) closed_();
}

void TPlotAlone::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
