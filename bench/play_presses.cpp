// Play pressed again and again while "Repeat While Checked" streams: each
// press replaces the running Play, so the window's resident memory must not
// grow by more than one scan buffer however often the user presses. Loads
// TABLE with CHANNELS channels, checks the repeat box, then presses "&Play"
// PRESSES times, each once the Play before has sent its first block (the
// board at speed 0). Prints, one "name: value" a line:
//   scan buffer   bytes of one Play's codes (rows + padding) x channels x 2
//   rss before    resident memory after the first replacement
//   rss after     resident memory after the last press, its Play streaming
//   rss highest   the highest resident memory seen after a press
//   growth        rss after - rss before, and rss highest - rss before, in
//                 bytes and in scan buffers
// A shim in front of the board library counts preparations (board range
// calls) and the first block after each.
//   play-presses TABLE [CHANNELS] [PRESSES]
#include "WaitForPlay.h"
#include "ProcessReadings.h"
#include "ui/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t> g_preparations{0};
// The number of Plays whose first block the board has accepted.
std::atomic<std::uint64_t> g_started{0};

template <typename Fn> Fn Next(const char* name) {
    const auto fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (!fn) {
        std::fprintf(stderr, "play-presses: %s not found in the board library\n", name);
        std::exit(1);
    }
    return fn;
}

using RangeFn = std::uint32_t (*)(std::uint32_t, std::uint32_t);
using ProcessFn = std::uint32_t (*)(std::uint32_t, double*, std::uint32_t, const std::uint16_t*);

// Waits, handling the window's events, until Play number n has sent a block.
bool WaitForStart(std::uint64_t n) {
    for (int i = 0; i < 60'000 && g_started.load() < n; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QTest::qWait(1);
    }
    return g_started.load() >= n;
}

} // namespace

extern "C" std::uint32_t DACSetBoardRange(std::uint32_t device, std::uint32_t range) {
    static const RangeFn next = Next<RangeFn>("DACSetBoardRange");
    g_preparations.fetch_add(1);
    return next(device, range);
}

extern "C" std::uint32_t DACOutputProcess(std::uint32_t device, double* clockHz,
                                          std::uint32_t numSamples, const std::uint16_t* samples) {
    static const ProcessFn next = Next<ProcessFn>("DACOutputProcess");
    const std::uint64_t prepared = g_preparations.load();
    if (g_started.load() < prepared) g_started.store(prepared);
    return next(device, clockHz, numSamples, samples);
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const int channels = args.size() >= 3 ? args[2].toInt() : 8;
    const int presses = args.size() >= 4 ? args[3].toInt() : 100;
    if (args.size() < 2 || args.size() > 4 || channels < 1 || channels > 16 || presses < 1) {
        std::fprintf(stderr, "usage: play-presses TABLE [CHANNELS] [PRESSES]\n");
        return 2;
    }
    const QFileInfo file(args[1]);
    if (!file.isFile() || !QDir::setCurrent(file.absolutePath())) {
        std::fprintf(stderr, "play-presses: cannot open %s\n", qPrintable(args[1]));
        return 1;
    }

    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.MainFileEdit->setText(file.fileName());
    form.cbNumDACs->setCurrentIndex(channels - 1);
    QTest::mouseClick(form.LoadButton, Qt::LeftButton);
    WaitForLoadToEnd(form);
    if (!form.PlayButton->isEnabled()) {
        std::fprintf(stderr, "play-presses: the load failed: %s\n",
                     qPrintable(form.FileLabel->text()));
        return 1;
    }
    // The summary reads "NAME - N Rows, ...".
    const QString summary = form.FileLabel->text();
    const std::uint64_t rows =
        summary.section(QLatin1String(" - "), -1).section(' ', 0, 0).toULongLong();

    QTest::mouseClick(form.cbForever, Qt::LeftButton);
    // The first press replaces the first Play: from then on one Play streams
    // while the next converts, the state every later press repeats.
    QTest::mouseClick(form.PlayButton, Qt::LeftButton);
    if (!WaitForStart(2)) {
        std::fprintf(stderr, "play-presses: the first replacing Play sent no block\n");
        return 1;
    }
    const std::uint64_t before = bench::ResidentBytes();
    std::uint64_t highest = before;
    for (int i = 0; i < presses; ++i) {
        QTest::mouseClick(form.PlayButton, Qt::LeftButton);
        if (!WaitForStart(3 + static_cast<std::uint64_t>(i))) {
            std::fprintf(stderr, "play-presses: Play %d sent no block\n", i + 3);
            return 1;
        }
        highest = std::max(highest, bench::ResidentBytes());
    }
    QTest::qWait(200);
    const std::uint64_t after = bench::ResidentBytes();
    form.cbForever->setChecked(false);
    WaitForPlayToEnd(form);

    // Rows rounded up to whole blocks of 20 plus a block of padding, two bytes a code.
    const double buffer = static_cast<double>(((rows + 19) / 20 + 1) * 20 * channels * 2);
    const double growth = static_cast<double>(after) - static_cast<double>(before);
    const double highGrowth = static_cast<double>(highest) - static_cast<double>(before);
    std::printf("summary: %s\n", qPrintable(form.FileLabel->text()));
    std::printf("presses: %d\n", presses);
    std::printf("scan buffer: %.0f\n", buffer);
    std::printf("rss before: %llu\n", static_cast<unsigned long long>(before));
    std::printf("rss after: %llu\n", static_cast<unsigned long long>(after));
    std::printf("rss highest: %llu\n", static_cast<unsigned long long>(highest));
    std::printf("growth: %.0f bytes = %.2f scan buffers\n", growth, growth / buffer);
    std::printf("highest growth: %.0f bytes = %.2f scan buffers\n", highGrowth,
                highGrowth / buffer);
    return 0;
}
