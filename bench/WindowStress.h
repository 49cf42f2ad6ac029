#pragma once
// The window's glitch scenario: a repeating Play at 8192 Hz x 16 while the
// window's thread is as busy as a user makes it: a large table is loaded every
// 4 s (its file view filled), the raw data of the running Play is shown, and
// the window is resized every 100 ms. It runs on whichever board library the
// program was linked or started with; what the board counted is its caller's
// to print.
#include "WaitForPlay.h"
#include "ui/MainUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

struct StressOptions {
    QString played;
    QString large;
    double seconds = 20;
    int depth = 256; // 256 or 20 scans, the buffer buttons' depths
};

struct StressRun {
    double seconds = 0;
    int loads = 0;
    int resizes = 0;
    double longestLoad = 0; // seconds on the window's thread
    QString summary;        // the file line at the end
};

// PLAYED LARGE [--seconds S] [--depth 256|20]; nothing when they are missing.
inline std::optional<StressOptions> ParseStressOptions(int argc, char** argv) {
    if (argc < 3) return std::nullopt;
    StressOptions options{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--seconds") options.seconds = std::strtod(argv[i + 1], nullptr);
        if (name == "--depth") options.depth = std::atoi(argv[i + 1]);
    }
    return options;
}

// Runs the scenario in a fresh window; nothing when the played table does not load.
inline std::optional<StressRun> RunWindowStress(const StressOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return std::nullopt;
    const auto load = [&](const QString& path) {
        form.MainFileEdit->setText(path);
        QTest::mouseClick(form.LoadButton, Qt::LeftButton);
        WaitForLoadToEnd(form);
    };
    form.cbNumDACs->setCurrentIndex(15);
    form.tbHz->setValue(8192);
    form.cbDisplayBuffer->setChecked(true);
    form.cbDisplayFile->setChecked(true);
    QTest::mouseClick(options.depth == 20 ? form.BufDepthButton : form.BufDepth256Button,
                      Qt::LeftButton);
    load(options.played);
    if (!form.PlayButton->isEnabled()) return std::nullopt;

    StressRun run;
    const Clock::time_point start = Clock::now();
    QTimer resize;
    QObject::connect(&resize, &QTimer::timeout, [&] {
        form.resize(run.resizes % 2 ? 754 : 1100, run.resizes % 2 ? 479 : 700);
        ++run.resizes;
    });
    QTimer loader;
    QObject::connect(&loader, &QTimer::timeout, [&] {
        const Clock::time_point t = Clock::now();
        load(options.large);
        form.repaint();
        run.longestLoad = std::max(run.longestLoad, secondsSince(t));
        ++run.loads;
    });
    QTimer::singleShot(static_cast<int>(options.seconds * 1000), [&] {
        resize.stop();
        loader.stop();
        form.cbForever->setChecked(false);
    });
    resize.start(100);
    loader.start(4000);
    QTest::mouseClick(form.cbForever, Qt::LeftButton);
    WaitForPlayToEnd(form);
    run.seconds = secondsSince(start);
    run.summary = form.FileLabel->text();
    return run;
}

// "NAME: 10 s at 8192 Hz x 16, 256-scan buffer: 2 loads of LARGE (longest ...)".
inline void PrintStressRun(const char* name, const StressOptions& options, const StressRun& run) {
    std::printf("%s: %.0f s at 8192 Hz x 16, %d-scan buffer: %d loads of %s "
                "(longest %.3f s on the window's thread), %d resizes, raw data shown\n",
                name, run.seconds, options.depth, run.loads, qPrintable(options.large),
                run.longestLoad, run.resizes);
    std::printf("  summary: %s\n", qPrintable(run.summary));
}

// A program's main after its QApplication: NAME PLAYED LARGE [--seconds S]
// [--depth 256|20]; report() prints what the board counted, if it can.
inline int RunStressProgram(const char* name, int argc, char** argv,
                            const std::function<void()>& report) {
    const auto options = ParseStressOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s PLAYED_TABLE LARGE_TABLE [--seconds S] [--depth 256|20]\n",
                     name);
        return 2;
    }
    const auto run = RunWindowStress(*options);
    if (!run) {
        std::fprintf(stderr, "%s: cannot load %s\n", name, argv[1]);
        return 1;
    }
    PrintStressRun(name, *options, *run);
    report();
    // Before any report the board library prints as it unloads.
    std::fflush(stdout);
    return 0;
}
