#include "ui/FileChooser.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QStorageInfo>

namespace {

constexpr int kPathRole = Qt::UserRole;

} // namespace

TFileChooser::TFileChooser(QComboBox& drives, QListWidget& directories, QListWidget& files,
                           QLineEdit& edit, QString mask, QObject* parent)
    : QObject(parent), drives_(drives), directories_(directories), files_(files), edit_(edit),
      mask_(std::move(mask)) {
    files_.setSelectionMode(QAbstractItemView::SingleSelection);
    directories_.setSelectionMode(QAbstractItemView::SingleSelection);
    connect(&drives_, &QComboBox::activated, this,
            [this](int index) { enter(drives_.itemData(index, kPathRole).toString()); });
    connect(&directories_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { enter(item->data(kPathRole).toString()); });
    connect(&files_, &QListWidget::itemSelectionChanged, this, &TFileChooser::fileSelectionChanged);
    refresh();
}

bool TFileChooser::enter(const QString& path) {
    const bool entered = QDir::setCurrent(path);
    refresh();
    return entered;
}

void TFileChooser::choose(const QString& name) {
    const QList<QListWidgetItem*> listed = files_.findItems(name, Qt::MatchExactly);
    if (listed.isEmpty()) {
        files_.clearSelection();
        edit_.setText(name);
        return;
    }
    files_.setCurrentItem(listed.first());
    listed.first()->setSelected(true);
    edit_.setText(name);
}

void TFileChooser::refresh() {
    listDrives();
    listDirectories();
    listFiles();
}

void TFileChooser::listDrives() {
    const QString current = QDir::currentPath();
    drives_.clear();
    int best = -1;
    qsizetype bestLength = -1;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        drives_.addItem(root);
        drives_.setItemData(drives_.count() - 1, root, kPathRole);
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if ((current == root || current.startsWith(prefix)) && root.size() > bestLength) {
            best = drives_.count() - 1;
            bestLength = root.size();
        }
    }
    drives_.setCurrentIndex(best);
}

void TFileChooser::listDirectories() {
    directories_.clear();
    QDir dir = QDir::current();
    QStringList chain; // from the current directory up to the root
    do {
        chain.prepend(dir.absolutePath());
    } while (dir.cdUp());
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = depth == 0 ? path : QDir(path).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + name, &directories_);
        item->setData(kPathRole, path);
        ++depth;
    }
    directories_.setCurrentRow(static_cast<int>(chain.size()) - 1);
    const QDir current = QDir::current();
    const QStringList subdirs =
        current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subdirs) {
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + name, &directories_);
        item->setData(kPathRole, current.absoluteFilePath(name));
    }
}

void TFileChooser::listFiles() {
    files_.clear();
    files_.addItems(QDir::current().entryList({mask_}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    fileSelectionChanged();
}

void TFileChooser::fileSelectionChanged() {
    const QList<QListWidgetItem*> selected = files_.selectedItems();
    edit_.setText(selected.isEmpty() ? mask_ : selected.first()->text());
}
