// The plot's menu writes files: the volts of what would play as a table, and
// the picture; never onto the loaded table.
#include "ui/PlotSave.h"
#include "WindowFixture.h"
#include "ui/PlotView.h"

#include "waveform/BoardRange.h"
#include <QFile>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <string>

namespace {

// Waits 10 ms first, then polls up to 2000 times at 5 ms each until the plot reports current.
bool PlotCurrent(const TPlotView& plot) {
    QTest::qWait(10);
    for (int i = 0; i < 2000 && !plot.current(); ++i)
        QTest::qWait(5);
    return plot.current();
}

QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QByteArray> lines = file.readAll().split('\n');
    // Only the empty piece left by a final newline is dropped; blank lines inside the file stay
    // and would fail the checks.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

// Each line against the conversion: every channel's code turned into volts on
// its range, nothing else on the line (a plain Load reads it back as channels).
void ExpectVolts(const QList<QByteArray>& lines, const waveform::Preview& p, std::size_t first) {
    // Codes are stored row by row, so channel ch of row r sits at index r × channels + ch. The
    // 5e-7 tolerance allows for the decimals the export writes.
    const waveform::ScanBuffer& b = *p.buffer;
    ASSERT_GT(lines.size(), 0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        // Each line holds exactly one cell per channel and no time column.
        ASSERT_EQ(cells.size(), static_cast<qsizetype>(b.channels)) << i;
        const std::size_t row = first + static_cast<std::size_t>(i);
        for (std::size_t ch = 0; ch < b.channels; ++ch)
            EXPECT_NEAR(
                cells[static_cast<qsizetype>(ch)].toDouble(),
                waveform::CodeToVolts(b.codes[row * b.channels + ch], p.settings.channelRange(ch)),
                5e-7)
                << "row " << row << " channel " << ch;
    }
}

std::string Table(int rows) {
    // After the header, each row holds the row number, (r % 37) / 4 (0 to 9 V) and −(r % 11) / 2
    // (0 to −5 V).
    std::string text = "time\tout\tback\n";
    for (int r = 0; r < rows; ++r)
        text += std::to_string(r) + "\t" + std::to_string((r % 37) / 4.0) + "\t" +
                std::to_string(-(r % 11) / 2.0) + "\n";
    return text;
}

} // namespace

TEST_F(WindowTest, ExportedTableHoldsTheConversionsCodesAsVolts) {
    writeFile("three.tsv", Table(500));
    form_->BoardRangeCombo->setCurrentIndex(3); // ±10V: negative volts too
    chooseAndLoad("three.tsv");
    TPlotView& plot = *form_->WavePlot;
    ASSERT_TRUE(PlotCurrent(plot));
    const waveform::Preview& p = *plot.preview();
    ASSERT_EQ(p.buffer->channels, 8u); // the last column repeats past the table's three

    const QString whole = dir_.filePath("whole.tsv");
    EXPECT_EQ(ExportPlotVolts(plot, whole, TExportSpan::Whole), "");
    const QList<QByteArray> lines = Lines(whole);
    // The whole export writes one line per scan of the envelope.
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(p.envelope->scans()));
    ExpectVolts(lines, p, 0);

    // Zoomed in: the shown span only.
    const QPoint at(plot.width() / 2, plot.height() / 2);
    // Five notches with no modifier zoom the time axis, which leaves a window with a count above
    // zero.
    QWheelEvent wheel(at, plot.mapToGlobal(at), {}, {0, 120 * 5}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    const TPlotWindow w = plot.window();
    ASSERT_GT(w.count, 0);
    const QString shown = dir_.filePath("shown.tsv");
    EXPECT_EQ(ExportPlotVolts(plot, shown, TExportSpan::Shown), "");
    const QList<QByteArray> part = Lines(shown);
    // The shown span covers rows floor(first) up to but not including ceil(first + count). For
    // example, first 120.4 and count 50.2 give rows 120 to 170, which is 51 lines.
    const auto first = static_cast<std::size_t>(std::floor(w.first));
    EXPECT_EQ(part.size(),
              static_cast<qsizetype>(std::ceil(w.first + w.count)) - static_cast<qsizetype>(first));
    ExpectVolts(part, p, first);
}

TEST_F(WindowTest, SaveAndExportRefuseToWriteOntoTheLoadedTable) {
    writeFile("wave.tsv", Table(50));
    chooseAndLoad("wave.tsv");
    TPlotView& plot = *form_->WavePlot;
    ASSERT_TRUE(PlotCurrent(plot));
    const QString table = dir_.filePath("wave.tsv");
    const QByteArray before = [&] {
        QFile f(table);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    // A symbolic link and a relative name both point at the loaded table, and each must be refused
    // just as the plain path is.
    ASSERT_TRUE(QFile::link(table, dir_.filePath("alias.tsv")));
    for (const QString& name : {table, dir_.filePath("alias.tsv"), QStringLiteral("./wave.tsv")}) {
        const QString picture = SavePlotPicture(plot, name);
        EXPECT_TRUE(picture.contains("table loaded in the window")) << picture.toStdString();
        // The refusal starts with the bare file name, not the full path.
        EXPECT_TRUE(picture.startsWith(QFileInfo(name).fileName())) << picture.toStdString();
        EXPECT_FALSE(ExportPlotVolts(plot, name, TExportSpan::Whole).isEmpty());
    }
    QFile after(table);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // After all the refused writes, the table's bytes are unchanged.
    EXPECT_EQ(after.readAll(), before);

    // Anywhere else the picture is written, as pellorin-play --plot draws it.
    const QString png = dir_.filePath("plot.png");
    EXPECT_EQ(SavePlotPicture(plot, png), "");
    const QImage image(png);
    // The saved picture is at least the 1200 by 400 that pellorin-play --plot uses by default.
    EXPECT_GE(image.width(), 1200);
    EXPECT_GE(image.height(), 400);
}
