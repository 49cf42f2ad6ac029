// The plot on a large table, in one process: opens the window offscreen in
// the table's directory with 16 channels, presses "&Load File" and waits until
// the plot shows the table and has painted it; then widens the window so the
// plot is 1600 pixels wide and redraws it (not from its kept picture); then times the conversion
// and the envelope alone. The plot is widened first, and repainted empty as the baseline of the
// redraws. Prints, one "name: value" a line:
//   load click       Load click until the table was read (s)
//   load to plot     Load click until the plot has painted the new table (s)
//   redraw median, redraw p99   one repaint of the 1600-pixel plot (s)
//   redraws          how many repaints were timed
//   empty redraw median  the same plot with no table (s)
//   lanes redraw median, lanes redraw p99  the plot alone at 1600 x 800, a lane a channel (s)
//   overlaid redraw median, overlaid redraw p99  the same plot, channels overlaid (s)
//   conversion       BuildScanBuffer, best of 3 (s)
//   envelope         building the envelope from that buffer, best of 5 (s)
//   envelope bytes, code bytes
//   plot-bench FILE [CHANNELS] [REDRAWS]
#include "ProcessReadings.h"
#include "WaitForPlay.h"
#include "ui/MainUnit.h"
#include "ui/PlotView.h"
#include "waveform/Envelope.h"
#include "waveform/ScanBuffer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kPlotWidth = 1600;
constexpr int kLanesHeight = 800;

template <class F> double BestOf(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, Seconds(t0, Clock::now()));
    }
    return best;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: plot-bench FILE [CHANNELS] [REDRAWS]\n");
        return 2;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    const int channels = argc > 2 ? std::atoi(argv[2]) : 16;
    const int redraws = argc > 3 ? std::atoi(argv[3]) : 200;
    QDir::setCurrent(file.absolutePath());

    TMainForm form;
    form.SetDefaults();
    form.cbNumDACs->setCurrentIndex(channels - 1);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    TPlotView& plot = *form.WavePlot;
    form.resize(form.width() + kPlotWidth - plot.width(), form.height());
    QCoreApplication::processEvents();
    if (plot.width() != kPlotWidth) {
        std::fprintf(stderr, "plot-bench: the plot is %d pixels wide, not %d\n", plot.width(),
                     kPlotWidth);
        return 1;
    }
    const auto repaints = [&] {
        std::vector<double> times;
        for (int i = 0; i < redraws; ++i) {
            const auto t0 = Clock::now();
            plot.redraw();
            times.push_back(Seconds(t0, Clock::now()));
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    const std::vector<double> empty = repaints();

    form.MainFileEdit->setText(file.fileName());
    const auto clicked = Clock::now();
    form.LoadButton->click();
    WaitForLoadToEnd(form);
    const double loadClick = Seconds(clicked, Clock::now());
    while (!(plot.current() && plot.preview() && plot.preview()->buffer))
        // Sleeps until an event comes (the worker's result is one): a polling
        // loop would take a core from the conversion.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    plot.repaint();
    const double loadToPlot = Seconds(clicked, Clock::now());

    const std::vector<double> times = repaints();
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];

    // The plot alone and large, in lanes and overlaid, alternating so both see the same machine.
    form.ShowPlotAlone(true);
    plot.parentWidget()->resize(kPlotWidth, kLanesHeight);
    QCoreApplication::processEvents();
    if (plot.size() != QSize(kPlotWidth, kLanesHeight)) {
        std::fprintf(stderr, "plot-bench: the plot alone is %d x %d\n", plot.width(),
                     plot.height());
        return 1;
    }
    std::vector<double> laned, overlaid;
    TPlotLook look = plot.look();
    for (int i = 0; i < redraws; ++i)
        for (TLaneMode mode : {TLaneMode::Lanes, TLaneMode::Overlaid}) {
            look.lanes = mode;
            plot.setLook(look);
            const auto t0 = Clock::now();
            plot.redraw();
            (mode == TLaneMode::Lanes ? laned : overlaid).push_back(Seconds(t0, Clock::now()));
        }
    std::sort(laned.begin(), laned.end());
    std::sort(overlaid.begin(), overlaid.end());
    const auto at = [](const std::vector<double>& v, int percent) {
        return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(percent) / 100)];
    };

    const waveform::Preview& p = *plot.preview();
    waveform::ScanBuffer buffer;
    const double conversion = BestOf(3, [&] {
        buffer = waveform::BuildScanBuffer(*p.table, p.settings.channels, p.settings.columnRanges,
                                           p.settings.boardRange);
    });
    waveform::Envelope envelope;
    const double build = BestOf(5, [&] { envelope = waveform::Envelope(buffer); });

    std::printf("rows: %zu\nchannels: %zu\n", buffer.rows, buffer.channels);
    std::printf("load click: %.4f\nload to plot: %.4f\n", loadClick, loadToPlot);
    std::printf("redraw median: %.5f\nredraw p99: %.5f\nredraws: %d\n", median, p99, redraws);
    std::printf("empty redraw median: %.7f\n", empty[empty.size() / 2]);
    std::printf("lanes redraw median: %.5f\nlanes redraw p99: %.5f\n", at(laned, 50),
                at(laned, 99));
    std::printf("overlaid redraw median: %.5f\noverlaid redraw p99: %.5f\n", at(overlaid, 50),
                at(overlaid, 99));
    std::printf("conversion: %.4f\nenvelope: %.4f\n", conversion, build);
    std::printf("envelope bytes: %zu\ncode bytes: %zu\n", envelope.memoryBytes(),
                buffer.rows * buffer.channels * sizeof(std::uint16_t));
    return 0;
}
