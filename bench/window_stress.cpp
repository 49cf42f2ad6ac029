// The window repeating at 8192 Hz x 16 on the simulator in real time while the
// window's thread is as busy as a user makes it: a large table is loaded (its
// file view filled), the raw data of the running Play is shown, and the window
// is resized every 100 ms. Prints the board's underruns and longest gap.
//   window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]
#include "boardsim/SimControl.h"
#include "WaitForPlay.h"
#include "ui/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed since `from` on the steady clock, as a fraction; used for both the run's total
// time and each load's time.
double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Types the path, clicks Load and then blocks in WaitForLoadToEnd, so the caller's timing of Load
// covers the whole load as seen from the window's thread.
void Load(TMainForm& form, const QString& path) {
    form.MainFileEdit->setText(path);
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    WaitForLoadToEnd(form);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window-stress PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]\n");
        return 2;
    }
    const QString played = QString::fromLocal8Bit(argv[1]);
    const QString large = QString::fromLocal8Bit(argv[2]);
    double seconds = 20;
    int depth = 256;
    // Options are read as name/value pairs from the third argument on; an unknown name is skipped
    // along with its value, and a trailing name with no value is ignored.
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds") seconds = std::strtod(argv[i + 1], nullptr);
        if (name == "--depth") depth = std::atoi(argv[i + 1]);
    }
    boardsim::SetLogCalls(false);

    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    // The summary line prints "8192 Hz x 16" as fixed text, so these settings and that message
    // have to change together.
    form.cbNumDACs->setCurrentIndex(15);
    form.tbHz->setValue(8192);
    form.cbDisplayBuffer->setChecked(true);
    form.cbDisplayFile->setChecked(true);
    // Only a depth of exactly 20 picks the 20-scan button; any other value, including an
    // unparsable one that atoi turns into 0, picks 256, although the summary still prints the
    // number given.
    QTest::mouseClick(depth == 20 ? form.BufDepthButton : form.BufDepth256Button, Qt::LeftButton);
    Load(form, played);
    // If the Play button is still disabled after the played table loads, the load is taken to have
    // failed.
    if (!form.PlayButton->isEnabled()) {
        std::fprintf(stderr, "window-stress: cannot load %s\n", argv[1]);
        return 1;
    }

    const Clock::time_point start = Clock::now();
    int loads = 0, resizes = 0;
    double longestLoad = 0;
    QTimer resize;
    // Alternates on each 100 ms tick: even counts give 1100x700, odd counts give 754x479.
    QObject::connect(&resize, &QTimer::timeout, [&] {
        form.resize(resizes % 2 ? 754 : 1100, resizes % 2 ? 479 : 700);
        ++resizes;
    });
    QTimer loader;
    // Every 4 s the large table is loaded again and the form is repainted synchronously; the
    // longest of these blocking stretches is recorded, since it is time the window's thread spends
    // away from the play.
    QObject::connect(&loader, &QTimer::timeout, [&] {
        const Clock::time_point t = Clock::now();
        Load(form, large);
        form.repaint();
        longestLoad = std::max(longestLoad, Seconds(t));
        ++loads;
    });
    // Once `seconds` have passed, both timers stop and the repeat box is unchecked, which lets the
    // play end so that WaitForPlayToEnd returns.
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
        resize.stop();
        loader.stop();
        form.cbForever->setChecked(false);
    });
    resize.start(100);
    loader.start(4000);
    QTest::mouseClick(form.cbForever, Qt::LeftButton);
    WaitForPlayToEnd(form);

    const boardsim::Counters c = boardsim::GetCounters();
    std::printf("window-stress: %.0f s at 8192 Hz x 16, %d-scan buffer: %d loads of %s "
                "(longest %.3f s on the window's thread), %d resizes, raw data shown\n",
                Seconds(start), depth, loads, argv[2], longestLoad, resizes);
    std::printf("  board: %llu scans played, %llu blocks, %llu underruns, longest gap %.6f s\n",
                static_cast<unsigned long long>(c.scansPlayed),
                static_cast<unsigned long long>(c.blocks),
                static_cast<unsigned long long>(c.underruns), c.longestGapSeconds);
    std::printf("  summary: %s\n", qPrintable(form.FileLabel->text()));
    return 0;
}
