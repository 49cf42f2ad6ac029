/*
 * Keeps a short list of recent paths for a line edit. The same list feeds the edit's completer and
 * a trailing arrow action that pops up a menu; choosing a menu entry calls open with that path.
 */
#include "ui/RecentFiles.h"

#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QStringListModel>
#include <QStyle>

TRecentFiles::TRecentFiles(QLineEdit& edit, std::function<void(const QString&)> open,
                           QObject* parent)
    : QObject(parent), edit_(edit), open_(std::move(open)) {
    model_ = new QStringListModel(this);
    completer_ = new QCompleter(model_, this);
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    // Suggestions match any part of a path, and the match is case sensitive.
    completer_->setFilterMode(Qt::MatchContains);
    edit.setCompleter(completer_);
    ListAction = new QAction(edit.style()->standardIcon(QStyle::SP_ArrowDown),
                             QStringLiteral("Recent files"), this);
    ListAction->setObjectName(QStringLiteral("RecentFilesAction"));
    ListAction->setToolTip(QStringLiteral("The last ten tables opened"));
    ListAction->setEnabled(false);
    edit.addAction(ListAction, QLineEdit::TrailingPosition);
    connect(ListAction, &QAction::triggered, this, &TRecentFiles::showList);
}

void TRecentFiles::add(const QString& path) {
    QStringList files = files_;
    // A path already in the list moves to the front instead of appearing twice.
    files.removeAll(path);
    files.prepend(path);
    setFiles(files);
}

void TRecentFiles::setFiles(const QStringList& files) {
    files_.clear();
    for (const QString& f : files)
        if (!f.isEmpty() && !files_.contains(f) && files_.size() < kKept) files_ << f;
    model_->setStringList(files_);
    ListAction->setEnabled(!files_.isEmpty());
}

void TRecentFiles::showList() {
    QMenu menu(&edit_);
    for (const QString& f : files_)
        menu.addAction(f, [this, f] { open_(f); });
    // The menu opens under the edit's left edge, and exec waits until it closes.
    menu.exec(edit_.mapToGlobal(QPoint(0, edit_.height())));
}
