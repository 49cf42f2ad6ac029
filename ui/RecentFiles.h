#pragma once
// The last ten tables opened, newest first, offered by the name box: typing
// completes from them, and the box's list button shows them all; choosing one
// opens it.
#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QCompleter;
class QLineEdit;
class QStringListModel;

class TRecentFiles : public QObject {
public:
    static constexpr int kKept = 10;

    // open: what choosing a file does (the window opens it as a dropped file).
    TRecentFiles(QLineEdit& edit, std::function<void(const QString&)> open, QObject* parent);

    // Puts path first; an older entry of the same path goes, and the eleventh.
    void add(const QString& path);
    const QStringList& files() const { return files_; }
    // As kept between launches: newest first, at most ten taken.
    void setFiles(const QStringList& files);

    // On the name box: shows the list.
    QAction* ListAction;

private:
    void showList();

    QLineEdit& edit_;
    std::function<void(const QString&)> open_;
    QStringList files_;
    QStringListModel* model_;
    QCompleter* completer_;
};
