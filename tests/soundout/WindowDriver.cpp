// The window, offscreen, as a person drives it: loads FILE from DIR, chooses
// the channels, the board range (its index in the list) and the rate, and
// presses Play; with REPEAT_MS > 0 it checks Repeat instead and clears it
// after that many milliseconds. It prints every message box the Play showed
// ("box: title | text") and then the window's title ("title: ..."). Which
// board library it runs on is the dynamic linker's choice alone.
//   soundout_window_driver DIR FILE CHANNELS RANGE RATE REPEAT_MS
#include "ui/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Handles events until done() holds; false when it does not within 60 s.
bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

void RunFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    RunUntil([&] { return waited.elapsed() >= ms; });
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = QApplication::arguments();
    if (args.size() != 7) {
        std::fprintf(stderr,
                     "usage: soundout_window_driver DIR FILE CHANNELS RANGE RATE REPEAT_MS\n");
        return 2;
    }
    if (!QDir::setCurrent(args[1])) return 2;
    const int channels = args[3].toInt();
    const int range = args[4].toInt();
    const int rate = args[5].toInt();
    const int repeatMs = args[6].toInt();

    // Every message box is answered at once and printed.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            std::printf("box: %s | %s\n", qPrintable(box->windowTitle()),
                        qPrintable(box->text().replace('\n', " / ")));
            box->done(QMessageBox::Ok);
        }
    });
    boxes.start(5);

    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.MainFileEdit->setText(args[2]);
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    if (!RunUntil([&] { return form.PlayButton->isEnabled(); })) {
        std::fprintf(stderr, "soundout_window_driver: %s did not load\n", qPrintable(args[2]));
        return 1;
    }
    form.cbNumDACs->setCurrentIndex(channels - 1);
    form.BoardRangeCombo->setCurrentIndex(range);
    form.tbHz->setValue(rate);

    if (repeatMs > 0) {
        QTest::mouseClick(form.cbForever, Qt::LeftButton);
        RunFor(repeatMs);
        form.cbForever->setChecked(false);
    } else {
        QTest::mouseClick(form.PlayButton, Qt::LeftButton);
    }
    if (!RunUntil([&] { return !form.playing(); })) {
        std::fprintf(stderr, "soundout_window_driver: the Play never ended\n");
        return 1;
    }
    // A box the Play's end raises shows on a later turn of the event loop.
    RunFor(200);
    std::printf("title: %s\n", qPrintable(form.windowTitle()));
    return 0;
}
