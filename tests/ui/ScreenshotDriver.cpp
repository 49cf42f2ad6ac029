// Opens the window in DIR, chooses FILE in the file list, loads and plays it
// once, and writes a picture of the window to OUT.PNG.
//   pellorin_screenshot DIR FILE OUT.PNG
#include "ui/Fonts.h"
#include "ui/MainUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: pellorin_screenshot DIR FILE OUT.PNG\n");
        return 2;
    }
    if (!QDir::setCurrent(args[1])) {
        std::fprintf(stderr, "pellorin_screenshot: cannot enter %s\n", qPrintable(args[1]));
        return 1;
    }
    InstallFontSubstitutes();
    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;

    const QList<QListWidgetItem*> found = form.MainFileList->findItems(args[2], Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "pellorin_screenshot: %s is not in the file list\n",
                     qPrintable(args[2]));
        return 1;
    }
    form.MainFileList->setCurrentItem(found.first());
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    // The table is read on a thread of its own; its end reaches the window as an event.
    while (form.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (form.PlayButton->isEnabled()) QTest::mouseClick(form.PlayButton, Qt::LeftButton);
    QTest::qWait(200);

    QPixmap picture = form.screen()->grabWindow(form.winId());
    if (picture.isNull() || picture.size() != form.size()) picture = form.grab();
    if (!picture.save(args[3])) {
        std::fprintf(stderr, "pellorin_screenshot: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
