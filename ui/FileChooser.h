#pragma once
// The file chooser: mounted file systems, the directories on the way to the
// current one and below it, the files that match the mask, and the edit box
// that names the chosen file. Choosing a directory makes it the current one.
#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class TFileChooser : public QObject {
public:
    TFileChooser(QComboBox& drives, QListWidget& directories, QListWidget& files, QLineEdit& edit,
                 QString mask, QObject* parent = nullptr);

    const QString& mask() const { return mask_; }
    // Makes path the current directory and lists it; false if it cannot be entered.
    bool enter(const QString& path);
    // Selects name in the file list when it is listed, else types it into the edit box.
    void choose(const QString& name);
    void refresh();

private:
    void listDrives();
    void listDirectories();
    void listFiles();
    void fileSelectionChanged();

    QComboBox& drives_;
    QListWidget& directories_;
    QListWidget& files_;
    QLineEdit& edit_;
    QString mask_;
};
