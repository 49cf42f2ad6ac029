// Soak of the window against the simulated board in real time: a repeating
// Play ("Repeat While Checked") at 8192 Hz x 16 channels on a 256-scan board
// buffer, while a timer presses "&Load File" every 30 s, alternating between
// two tables. At the end the repeat box is cleared and the Play returns.
// Prints a line at start (after the first load and a few seconds of play), at
// every load, every minute and at the end: resident memory (VmRSS), blocks,
// underruns and the longest gap (the board's counters), CPU time.
//   soak [--seconds S] [--replay] TABLE_A TABLE_B
// Both tables must be in one directory, the window's. --replay clears and
// checks the repeat box again after each load, so the new table plays.
// The simulator's call log (a test facility) is cleared at every load and
// keeps no block copies, so its memory does not count as the window's.
#include "ProcessReadings.h"
#include "boardsim/SimControl.h"
#include "WaitForPlay.h"
#include "ui/MainUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::ResidentBytes;
using bench::Seconds;

constexpr int kRateHz = 8192;
constexpr int kChannels = 16;
constexpr int kLoadEveryMs = 30'000;
constexpr int kReportEveryMs = 60'000;
constexpr int kStartAfterMs = 5'000;

struct Options {
    int seconds = 600;
    bool replay = false;
    QString tables[2];
};

bool ParseOptions(const QStringList& args, Options& options) {
    int named = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            bool ok = false;
            options.seconds = args[++i].toInt(&ok);
            if (!ok || options.seconds < 10) return false;
        } else if (args[i] == QLatin1String("--replay")) {
            options.replay = true;
        } else if (named < 2 && !args[i].startsWith(QLatin1String("--"))) {
            options.tables[named++] = args[i];
        } else {
            return false;
        }
    }
    return named == 2;
}

class Soak {
public:
    Soak(TMainForm& form, const Options& options) : form_(form), options_(options) {}

    bool choose(const QString& name) {
        const QList<QListWidgetItem*> found = form_.MainFileList->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) return false;
        form_.MainFileList->setCurrentItem(found.first());
        return true;
    }

    // Presses Load on the next table; false if the window did not load it.
    bool load(const QString& name) {
        boardsim::ClearCallLog();
        if (!choose(name)) return false;
        const Clock::time_point click = Clock::now();
        QTest::mouseClick(form_.LoadButton, Qt::LeftButton);
        WaitForLoadToEnd(form_);
        const double took = Seconds(click, Clock::now());
        longestLoad_ = std::max(longestLoad_, took);
        ++loads_;
        const bool ok = form_.PlayButton->isEnabled() && form_.fileRows() != nullptr;
        if (!ok) ++failedLoads_;
        lastLoad_ = took;
        loadEnded_ = Clock::now();
        return ok;
    }

    void report(const char* note) {
        const boardsim::Counters counters = boardsim::GetCounters();
        const std::uint64_t rss = ResidentBytes();
        maxRss_ = std::max(maxRss_, rss);
        std::printf("%7.1f %9.1f %9llu %9llu %10.4f %8.2f  %s\n", Seconds(start_, Clock::now()),
                    double(rss) / 1e6, static_cast<unsigned long long>(counters.blocks),
                    static_cast<unsigned long long>(counters.underruns), counters.longestGapSeconds,
                    CpuSeconds() - cpuAtStart_, note);
        std::fflush(stdout);
    }

    void run() {
        start_ = Clock::now();
        cpuAtStart_ = CpuSeconds();
        std::printf("soak: %d s at %d Hz x %d channels, %u-scan board buffer, a load every %d s "
                    "(%s, %s)%s\n",
                    options_.seconds, kRateHz, kChannels, boardsim::GetState().bufferScans,
                    kLoadEveryMs / 1000, qPrintable(options_.tables[0]),
                    qPrintable(options_.tables[1]),
                    options_.replay ? ", Play restarted after each load" : "");
        std::printf("%7s %9s %9s %9s %10s %8s  %s\n", "time_s", "rss_MB", "blocks", "underruns",
                    "longest_gap", "cpu_s", "event");
        if (!load(options_.tables[0])) {
            std::fprintf(stderr, "soak: cannot load %s: %s\n", qPrintable(options_.tables[0]),
                         qPrintable(form_.FileLabel->text()));
            failed_ = true;
            return;
        }
        report(qPrintable(QStringLiteral("first load %1 s").arg(lastLoad_, 0, 'f', 3)));

        QTimer::singleShot(kStartAfterMs, [this] {
            startRss_ = ResidentBytes();
            report("start");
        });
        QTimer loads;
        loads.setInterval(kLoadEveryMs);
        QObject::connect(&loads, &QTimer::timeout, [this] {
            next_ = 1 - next_;
            const bool ok = load(options_.tables[next_]);
            report(qPrintable(QStringLiteral("load %1 %2 s%3")
                                  .arg(QFileInfo(options_.tables[next_]).fileName())
                                  .arg(lastLoad_, 0, 'f', 3)
                                  .arg(ok ? QString() : QStringLiteral(" FAILED"))));
            if (options_.replay) form_.cbForever->setChecked(false);
        });
        QTimer minutes;
        minutes.setInterval(kReportEveryMs);
        QObject::connect(&minutes, &QTimer::timeout, [this] {
            const std::uint64_t rss = ResidentBytes();
            if (!firstMinuteRss_) firstMinuteRss_ = rss;
            lastMinuteRss_ = rss;
            report("minute");
        });
        // An underrun counted within a second of a load is put down to the load.
        // The same timer samples resident memory once both tables have been loaded.
        QTimer underruns;
        underruns.setInterval(250);
        QObject::connect(&underruns, &QTimer::timeout, [this] {
            if (loads_ >= 2) {
                const bool secondHalf = Seconds(start_, Clock::now()) * 2 >= options_.seconds;
                std::uint64_t& half = secondHalf ? maxRssSecondHalf_ : maxRssFirstHalf_;
                half = std::max(half, ResidentBytes());
            }
            const std::uint64_t now = boardsim::GetCounters().underruns;
            if (now == seenUnderruns_) return;
            const bool afterLoad = loads_ > 1 && Seconds(loadEnded_, Clock::now()) < 1.0;
            (afterLoad ? underrunsAfterLoads_ : underrunsElsewhere_) += now - seenUnderruns_;
            seenUnderruns_ = now;
            if (++underrunLines_ <= 20) report(afterLoad ? "underrun after a load" : "underrun");
        });
        // No load or report may come between the end and the Play's return.
        QTimer::singleShot(options_.seconds * 1000, [this, &loads, &minutes, &underruns] {
            loads.stop();
            minutes.stop();
            underruns.stop();
            report("before clearing the box");
            ended_ = true;
            QTest::mouseClick(form_.cbForever, Qt::LeftButton); // clears the box
        });
        loads.start();
        minutes.start();
        underruns.start();

        // Each check of the box runs a Play that streams until the box is cleared.
        while (!ended_) {
            QTest::mouseClick(form_.cbForever, Qt::LeftButton);
            ++plays_;
            // The player streams on its own thread; the window handles its events meanwhile.
            WaitForPlayToEnd(form_);
            if (form_.cbForever->isChecked()) {
                std::fprintf(stderr, "soak: the Play ended with the box still checked\n");
                failed_ = true;
                break;
            }
        }
        const double wall = Seconds(start_, Clock::now());
        report("end");

        const boardsim::Counters counters = boardsim::GetCounters();
        const std::uint64_t endRss = ResidentBytes();
        const double cpu = CpuSeconds() - cpuAtStart_;
        std::printf("underruns: %llu (%llu within 1 s after a load, %llu elsewhere)\n",
                    static_cast<unsigned long long>(counters.underruns),
                    static_cast<unsigned long long>(underrunsAfterLoads_),
                    static_cast<unsigned long long>(underrunsElsewhere_));
        std::printf("longest gap: %.4f s\n", counters.longestGapSeconds);
        std::printf("scans played: %llu in %.1f s (%.0f scans/s; rate %d)\n",
                    static_cast<unsigned long long>(counters.scansPlayed), wall,
                    double(counters.scansPlayed) / wall, kRateHz);
        std::printf(
            "plays: %d, loads: %d (failed %d), longest load: %.3f s (buffer holds %.3f s)\n",
            plays_, loads_, failedLoads_, longestLoad_,
            double(boardsim::GetState().bufferScans) / kRateHz);
        std::printf("rss start: %.1f MB, minute 1: %.1f MB, last minute: %.1f MB, end (Play "
                    "returned): %.1f MB, max: %.1f MB\n",
                    double(startRss_) / 1e6, double(firstMinuteRss_) / 1e6,
                    double(lastMinuteRss_) / 1e6, double(endRss) / 1e6, double(maxRss_) / 1e6);
        std::printf("rss growth: %+.1f MB start to end",
                    (double(endRss) - double(startRss_)) / 1e6);
        if (firstMinuteRss_ != 0)
            std::printf(", %+.1f MB minute 1 to the last minute",
                        (double(lastMinuteRss_) - double(firstMinuteRss_)) / 1e6);
        std::printf("\n");
        if (maxRssFirstHalf_ != 0) {
            std::printf("rss max from the second load on (sampled 4 times a second): "
                        "first half %.1f MB, second half %.1f MB (%+.1f MB)\n",
                        double(maxRssFirstHalf_) / 1e6, double(maxRssSecondHalf_) / 1e6,
                        (double(maxRssSecondHalf_) - double(maxRssFirstHalf_)) / 1e6);
        }
        std::printf("cpu: %.2f s in %.1f s (%.1f%% of one core)\n", cpu, wall, 100 * cpu / wall);
    }

    bool failed() const { return failed_ || failedLoads_ > 0; }

private:
    TMainForm& form_;
    const Options& options_;
    Clock::time_point start_;
    double cpuAtStart_ = 0;
    int next_ = 0;
    int loads_ = 0;
    int failedLoads_ = 0;
    int plays_ = 0;
    double lastLoad_ = 0;
    double longestLoad_ = 0;
    std::uint64_t startRss_ = 0;
    std::uint64_t firstMinuteRss_ = 0;
    std::uint64_t lastMinuteRss_ = 0;
    std::uint64_t maxRssFirstHalf_ = 0;
    std::uint64_t maxRssSecondHalf_ = 0;
    std::uint64_t seenUnderruns_ = 0;
    std::uint64_t underrunsAfterLoads_ = 0;
    std::uint64_t underrunsElsewhere_ = 0;
    int underrunLines_ = 0;
    Clock::time_point loadEnded_;
    std::uint64_t maxRss_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!ParseOptions(QApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: soak [--seconds S (>= 10)] [--replay] TABLE_A TABLE_B\n");
        return 2;
    }
    const QFileInfo first(options.tables[0]);
    const QFileInfo second(options.tables[1]);
    if (!first.isFile() || !second.isFile() || first.absolutePath() != second.absolutePath() ||
        !QDir::setCurrent(first.absolutePath())) {
        std::fprintf(stderr, "soak: TABLE_A and TABLE_B must be files in one directory\n");
        return 2;
    }
    options.tables[0] = first.fileName();
    options.tables[1] = second.fileName();
    boardsim::SetLogCalls(false);

    TMainForm form;
    form.SetDefaults();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    form.cbNumDACs->setCurrentIndex(kChannels - 1);
    form.tbHz->setValue(kRateHz);
    QTest::mouseClick(form.BufDepth256Button, Qt::LeftButton);
    form.cbForever->setChecked(false);

    Soak soak(form, options);
    soak.run();
    return soak.failed() ? 1 : 0;
}
