/*
 * Lets the user pick a file by moving the process's working directory: entering a directory calls
 * chdir, and refresh rebuilds the drive box, the directory list and the file list from it. Each
 * item keeps the raw bytes of its path under kPathRole, and its text is those bytes decoded as
 * UTF-8 only for display. choose and chosenPath turn between shown text and bytes. The selection,
 * the name typed by choose, a listed name and finally the edit box's UTF-8 text are tried in that
 * order. Because chdir is process-wide, every relative path in the program follows the chooser.
 */
#include "ui/FileChooser.h"

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPathRole = Qt::UserRole;

QByteArray Bytes(const std::string& text) {
    // The explicit size keeps every byte, including ones that are no valid UTF-8.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ItemBytes(const QListWidgetItem& item) {
    return item.data(kPathRole).toByteArray().toStdString();
}

struct Entry {
    std::string name; // the file system's bytes
    QString shown;
};

// The visible entries of the current directory that are directories (or
// files), sorted by their shown names without regard to case.
std::vector<Entry> ListCurrent(bool directories) {
    std::vector<Entry> entries;
    std::error_code error;
    // An error opening the directory or moving to the next entry ends the listing with the entries
    // found so far.
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code statusError;
        // A link to a directory counts as a directory. A link whose status fails or is neither a
        // directory nor a regular file is skipped.
        const fs::file_status status = it->status(statusError); // through links
        const bool wanted = directories ? fs::is_directory(status) : fs::is_regular_file(status);
        if (statusError || !wanted) continue;
        QString shown = TFileChooser::Shown(name);
        entries.push_back({std::move(name), std::move(shown)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        // Names that differ only in case, or decode to the same shown text, are ordered by their
        // bytes, so "A.csv" and "a.csv" always come out in the same order.
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

std::string CurrentPath() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    // When the working directory cannot be read, listing starts from "/".
    return error ? std::string("/") : current.string();
}

} // namespace

TFileChooser::TFileChooser(QComboBox& drives, QListWidget& directories, QListWidget& files,
                           QLineEdit& edit, QString mask, QObject* parent)
    : QObject(parent), drives_(drives), directories_(directories), files_(files), edit_(edit),
      mask_(std::move(mask)) {
    files_.setSelectionMode(QAbstractItemView::SingleSelection);
    directories_.setSelectionMode(QAbstractItemView::SingleSelection);
    // activated fires only on the user's choice, so setCurrentIndex in listDrives does not enter a
    // drive.
    connect(&drives_, &QComboBox::activated, this, [this](int index) {
        enter(drives_.itemData(index, kPathRole).toByteArray().toStdString());
    });
    connect(&directories_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { enter(ItemBytes(*item)); });
    connect(&files_, &QListWidget::itemSelectionChanged, this, &TFileChooser::fileSelectionChanged);
    refresh();
}

QString TFileChooser::Shown(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool TFileChooser::enter(const std::string& path) {
    // The lists are rebuilt even when chdir fails, so they show the directory actually current; an
    // empty path is refused without calling chdir.
    const bool entered = !path.empty() && ::chdir(path.c_str()) == 0;
    refresh();
    return entered;
}

void TFileChooser::choose(const std::string& name) {
    for (int i = 0; i < files_.count(); ++i) {
        QListWidgetItem* item = files_.item(i);
        // Matching on bytes rather than shown text tells apart names that decode to the same text.
        if (ItemBytes(*item) != name) continue;
        files_.setCurrentItem(item);
        item->setSelected(true);
        typed_.clear();
        edit_.setText(item->text());
        return;
    }
    files_.clearSelection();
    // typed_ keeps the exact bytes, which chosenPath returns while the edit box still shows their
    // decoded form.
    typed_ = name;
    edit_.setText(Shown(name));
}

std::string TFileChooser::chosenPath() const {
    const QString text = edit_.text();
    const QList<QListWidgetItem*> selected = files_.selectedItems();
    // The selection counts only while the edit box still shows its text; once the user types over
    // it, the typed text wins.
    if (!selected.isEmpty() && selected.first()->text() == text)
        return ItemBytes(*selected.first());
    if (!typed_.empty() && Shown(typed_) == text) return typed_;
    const QList<QListWidgetItem*> listed = files_.findItems(text, Qt::MatchExactly);
    if (!listed.isEmpty()) return ItemBytes(*listed.first());
    return text.toUtf8().toStdString();
}

void TFileChooser::refresh() {
    listDrives();
    listDirectories();
    listFiles();
}

void TFileChooser::listDrives() {
    const QString current = Shown(CurrentPath());
    drives_.clear();
    int best = -1;
    qsizetype bestLength = -1;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        drives_.addItem(root);
        drives_.setItemData(drives_.count() - 1, root.toUtf8(), kPathRole);
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        // The longest mount root holding the working directory is chosen: with "/" and "/home",
        // "/home/u" selects "/home". The added slash keeps "/home" from matching "/home2".
        if ((current == root || current.startsWith(prefix)) && root.size() > bestLength) {
            best = drives_.count() - 1;
            bestLength = root.size();
        }
    }
    // -1 leaves no drive shown as current when no root matched.
    drives_.setCurrentIndex(best);
}

void TFileChooser::listDirectories() {
    directories_.clear();
    const fs::path current(CurrentPath());
    std::vector<fs::path> chain; // from the root down to the current directory
    // "/a/b" gives the chain "/", "/a", "/a/b". The loop stops where parent_path returns the same
    // path (the root) or an empty one.
    for (fs::path dir = current;; dir = dir.parent_path()) {
        chain.insert(chain.begin(), dir);
        if (dir == dir.parent_path() || dir.parent_path().empty()) break;
    }
    int depth = 0;
    for (const fs::path& path : chain) {
        const std::string name = depth == 0 ? path.string() : path.filename().string();
        // Each level is indented two spaces deeper; the root is shown whole, the rest by their
        // last component.
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + Shown(name), &directories_);
        item->setData(kPathRole, Bytes(path.string()));
        ++depth;
    }
    directories_.setCurrentRow(static_cast<int>(chain.size()) - 1);
    for (const Entry& entry : ListCurrent(true)) {
        // depth now equals the chain's length, so subdirectories sit one level below the current
        // directory.
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + entry.shown, &directories_);
        item->setData(kPathRole, Bytes((current / entry.name).string()));
    }
}

void TFileChooser::listFiles() {
    files_.clear();
    // A name typed by choose belonged to the old listing, so it is forgotten.
    typed_.clear();
    // The wildcard pattern is anchored, so it must match the whole shown name, in any case.
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(mask_),
                                  QRegularExpression::CaseInsensitiveOption);
    for (const Entry& entry : ListCurrent(false)) {
        if (!mask.match(entry.shown).hasMatch()) continue;
        auto* item = new QListWidgetItem(entry.shown, &files_);
        item->setData(kPathRole, Bytes(entry.name));
    }
    // After clear() nothing is selected, so this puts the mask back into the edit box.
    fileSelectionChanged();
}

void TFileChooser::fileSelectionChanged() {
    const QList<QListWidgetItem*> selected = files_.selectedItems();
    edit_.setText(selected.isEmpty() ? mask_ : selected.first()->text());
}
