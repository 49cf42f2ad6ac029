#pragma once
// The file chooser: mounted file systems, the directories on the way to the
// current one and below it, the files that match the mask, and the edit box
// that names the chosen file. Choosing a directory makes it the current one.
// Names are kept as the file system's bytes, so a name that is no valid UTF-8
// is listed (shown with replacement characters), chosen and opened all the same.
#include <QObject>
#include <QString>

#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class TFileChooser : public QObject {
public:
    TFileChooser(QComboBox& drives, QListWidget& directories, QListWidget& files, QLineEdit& edit,
                 QString mask, QObject* parent = nullptr);

    const QString& mask() const { return mask_; }
    // Makes path (the file system's bytes) the current directory and lists it;
    // false if it cannot be entered.
    bool enter(const std::string& path);
    // Selects name in the file list when it is listed, else types it into the edit box.
    void choose(const std::string& name);
    void refresh();
    // The file the edit box names, as the file system's bytes: those of the
    // listed or chosen name it shows, else the typed text in UTF-8.
    std::string chosenPath() const;

    // How a name of the file system is shown: invalid UTF-8 as U+FFFD.
    static QString Shown(const std::string& bytes);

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
    std::string typed_; // the bytes of a name choose() typed into the edit box
};
