// One run of the window on a large table, in a fresh process so that the peak
// memory is this run's: opens the window (offscreen) in the table's
// directory, chooses the table in the file list, sets 16 channels, presses
// "&Load File", then "&Play" with "Repeat While Checked" clear on the board
// at speed 0. Prints, one "name: value" a line:
//   load click    Load click until the handler returned (the file is read on a thread of its own)
//   load shown    Load click until the window has painted the summary and the file view
//   tick gap most the longest wait between two ticks of a 10 ms timer in the
//                 window's thread from the Load click until the table is shown
//                 (plotted too, with --plotted): how long the window is deaf
//   tick gap ended when that wait ended, from the Load click
//   play first    Play click until the first DACOutputProcess was called
//   play click    Play click until the handler returned
//   rss loaded    resident memory after the load; peak memory: ru_maxrss at the end
//   rss playing   resident memory when the first block reached the board
// With --plotted, Play is pressed once the plot has converted and painted the
// table, as a user who looks before playing does (load to plot: that wait).
// A timing shim in front of the board library's DACOutputProcess stamps the
// first block.
//   window-bench FILE [CHANNELS] [--plotted]
#include "ProcessReadings.h"
#include "WaitForPlay.h"
#include "boardsim/SimControl.h"
#include "talvex/TALVEX.h"
#include "ui/LineView.h"
#include "ui/MainUnit.h"
#include "ui/PlotView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using bench::Clock;
using bench::PeakBytes;
using bench::ResidentBytes;
using bench::Seconds;

std::optional<Clock::time_point> g_firstBlock;
std::uint64_t g_playingRss = 0;

using ProcessFn = std::uint32_t (*)(std::uint32_t, double*, std::uint32_t, const std::uint16_t*);

ProcessFn BoardProcess() {
    static const auto fn = reinterpret_cast<ProcessFn>(dlsym(RTLD_NEXT, "DACOutputProcess"));
    if (!fn) {
        std::fprintf(stderr, "window-bench: DACOutputProcess not found in the board library\n");
        std::exit(1);
    }
    return fn;
}

} // namespace

extern "C" std::uint32_t DACOutputProcess(std::uint32_t device, double* clockHz,
                                          std::uint32_t numSamples, const std::uint16_t* samples) {
    if (!g_firstBlock) {
        g_firstBlock = Clock::now();
        g_playingRss = ResidentBytes();
    }
    return BoardProcess()(device, clockHz, numSamples, samples);
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool plotted = args.removeAll("--plotted") > 0;
    const int channels = args.size() == 3 ? args[2].toInt() : 16;
    if (args.size() < 2 || args.size() > 3 || channels < 1 || channels > 16) {
        std::fprintf(stderr, "usage: window-bench FILE [CHANNELS] [--plotted]\n");
        return 2;
    }
    const QFileInfo file(args[1]);
    if (!file.isFile() || !QDir::setCurrent(file.absolutePath())) {
        std::fprintf(stderr, "window-bench: cannot open %s\n", qPrintable(args[1]));
        return 1;
    }
    boardsim::SetSpeed(0);
    boardsim::SetLogSamples(false);

    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    const QList<QListWidgetItem*> found =
        form.MainFileList->findItems(file.fileName(), Qt::MatchExactly);
    if (found.isEmpty()) {
        std::fprintf(stderr, "window-bench: %s is not in the file list\n",
                     qPrintable(file.fileName()));
        return 1;
    }
    form.MainFileList->setCurrentItem(found.first());
    form.cbNumDACs->setCurrentIndex(channels - 1);
    form.cbForever->setChecked(false);
    QApplication::processEvents();

    // A window that answers runs this timer's ticks on time.
    QTimer ticks;
    ticks.setInterval(10);
    Clock::time_point lastTick = Clock::now();
    double tickGapMost = 0;
    Clock::time_point tickGapEnd;
    const auto tick = [&] {
        const Clock::time_point now = Clock::now();
        if (Seconds(lastTick, now) > tickGapMost) {
            tickGapMost = Seconds(lastTick, now);
            tickGapEnd = now;
        }
        lastTick = now;
    };
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start();
    const Clock::time_point loadClick = Clock::now();
    lastTick = loadClick;
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    const Clock::time_point loadReturned = Clock::now();
    WaitForLoadToEnd(form);
    form.repaint();
    const Clock::time_point loadShown = Clock::now();
    const std::size_t shownLines = form.FileDataMemo->lines().lineCount();
    if (!form.PlayButton->isEnabled() || shownLines == 0) {
        std::fprintf(stderr, "window-bench: the load failed: %s\n",
                     qPrintable(form.FileLabel->text()));
        return 1;
    }
    const std::uint64_t loadedRss = ResidentBytes();
    double loadToPlot = 0;
    if (plotted) {
        const TPlotView& plot = *form.WavePlot;
        while (!(plot.current() && plot.preview() && plot.preview()->buffer))
            // Asleep until an event comes: polling would take a core from the conversion.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        form.WavePlot->repaint();
        loadToPlot = Seconds(loadClick, Clock::now());
    }
    QApplication::processEvents();
    ticks.stop();
    tick();

    const Clock::time_point playClick = Clock::now();
    QTest::mouseClick(form.PlayButton, Qt::LeftButton);
    const Clock::time_point playReturned = Clock::now();
    // The player streams on its own thread; the window hears of its end.
    WaitForPlayToEnd(form);
    if (!g_firstBlock || boardsim::GetCounters().blocks != 1) {
        std::fprintf(stderr, "window-bench: Play sent %llu blocks, expected 1\n",
                     static_cast<unsigned long long>(boardsim::GetCounters().blocks));
        return 1;
    }
    QApplication::processEvents();

    std::printf("summary: %s\n", qPrintable(form.FileLabel->text()));
    std::printf("file lines shown: %zu\n", shownLines);
    std::printf("load click: %.3f s\n", Seconds(loadClick, loadReturned));
    std::printf("load shown: %.3f s\n", Seconds(loadClick, loadShown));
    std::printf("play first: %.3f s\n", Seconds(playClick, *g_firstBlock));
    std::printf("play click: %.3f s\n", Seconds(playClick, playReturned));
    if (plotted) std::printf("load to plot: %.3f s\n", loadToPlot);
    std::printf("tick gap most: %.3f s\n", tickGapMost);
    std::printf("tick gap ended: %.3f s\n", Seconds(loadClick, tickGapEnd));
    std::printf("rss loaded: %llu\n", static_cast<unsigned long long>(loadedRss));
    std::printf("rss playing: %llu\n", static_cast<unsigned long long>(g_playingRss));
    std::printf("peak memory: %llu\n", static_cast<unsigned long long>(PeakBytes()));
    std::printf("file size: %llu\n", static_cast<unsigned long long>(file.size()));
    return 0;
}
