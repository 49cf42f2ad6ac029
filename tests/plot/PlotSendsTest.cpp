// What the plot marks as sent: the rows after the first block faded as not
// sent when Play sends one block, every row with Repeat; what the last Play
// sent; and the volt labels of lanes at their true volts.
#include "WindowFixture.h"
#include "plot/PlotPainter.h"
#include "ui/PlaySends.h"
#include "ui/PlotView.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// A sine over the whole 0-10V span, so every column of the traces has ink.
waveform::Preview Sine(int rows) {
    // Each row is one text line holding a single number, 5 + 4.5·sin(0.3·r), so values stay
    // between 0.5 and 9.5; the text is cut into lines, cleaned into a table and converted for one
    // channel.
    std::string text;
    for (int r = 0; r < rows; ++r)
        text += std::to_string(5 + 4.5 * std::sin(r * 0.3)) + "\n";
    auto table = std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
    waveform::ConversionSettings s;
    s.channels = 1;
    s.boardRange = 2;
    // One range entry per table column, all equal to the board range, so no column is left without
    // a range.
    s.columnRanges.assign(table->columnCount(), 2);
    return waveform::MakePreview(std::move(table), std::move(s));
}

QFont PlotFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

// Pixels of the channel's own colour in the traces, left and right of x.
std::pair<int, int> InkAround(const QImage& image, const TPlotFrame& f, int x) {
    // Only pixels exactly equal to channel 0's colour count, so faded or blended pixels add
    // nothing to either side; a zero count on the right therefore means no row past x was drawn in
    // full colour.
    const QRgb ink = ChannelColor(0).rgb();
    int left = 0, right = 0;
    for (int y = f.traces.top(); y <= f.traces.bottom(); ++y)
        for (int c = f.traces.left(); c <= f.traces.right(); ++c)
            if (image.pixel(c, y) == ink) ++(c < x ? left : right);
    return {left, right};
}

struct SentCase {
    // The decor's limit on rows sent; nullopt sets no limit.
    std::optional<std::size_t> sentRows;
    bool restDrawn; // the rows after the 20th drawn in full colour
};

class PlotSent : public testing::TestWithParam<SentCase> {};

// A 200-row sine on an 800x400 picture; the test counts full-colour ink on each side of the column
// just past scan 20.
TEST_P(PlotSent, RowsAfterTheSentOnesAreFaded) {
    const waveform::Preview p = Sine(200);
    TPlotDecor decor;
    decor.sentRows = GetParam().sentRows;
    QImage image(QSize(800, 400), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(PlotFont());
    PaintPlot(painter, image.rect(), &p, {}, decor);
    // The frame is laid out from the same rect, font metrics, preview and decor as the paint, so
    // its traces rect and xOf agree with the pixels drawn.
    const TPlotFrame f = PlotFrame(image.rect(), painter.fontMetrics(), &p, {}, decor);
    // One pixel past scan 20 so the column at scan 20 itself still counts as left of x.
    const int x = static_cast<int>(std::lround(f.xOf(20))) + 1;
    const auto [left, right] = InkAround(image, f, x);
    // The first 20 rows are drawn in colour in every case.
    EXPECT_GT(left, 20);
    if (GetParam().restDrawn)
        EXPECT_GT(right, 200);
    else
        EXPECT_EQ(right, 0);
}

// Without a limit every row is drawn; a limit of 20 fades every row after the 20th; a limit of 200
// equals the row count, so nothing is faded.
INSTANTIATE_TEST_SUITE_P(Cases, PlotSent,
                         testing::Values(SentCase{std::nullopt, true}, SentCase{20, false},
                                         SentCase{200, true}));

// With 1000 rows Play sends a block of 20; Repeat sets no limit. A table of exactly 20 rows needs
// no limit, and a 7-row table wraps to fill its 20 scans, so neither fades rows; an empty table
// gives empty text.
TEST(PlaySends, OneBlockWithoutRepeatEveryRowWithIt) {
    struct Case {
        std::size_t rows;
        bool repeat;
        std::optional<std::size_t> sent;
        std::string text;
    } const cases[] = {
        {1000, false, 20, "Play sends rows 1-20; Repeat plays every row"},
        {1000, true, std::nullopt, "Repeat plays rows 1-1,000 in a loop until it is cleared"},
        {20, false, std::nullopt, "Play sends rows 1-20, every row"},
        {7, false, std::nullopt,
         "Play sends one block of 20 scans: rows 1-7, then from row 1 again"},
        {0, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const TPlaySends s = WhatPlaySends(c.rows, c.repeat);
        // The row count is streamed into the message to tell the failing case apart.
        EXPECT_EQ(s.sentRows, c.sent) << c.rows;
        EXPECT_EQ(s.text, c.text) << c.rows;
    }
}

// Passes are scans over rows: 20 / 1000 = 0.02, and 2500 / 1000 = 2.5. Once the scans reach every
// row, the row span reads 1-1,000. Rows and scans get thousands separators; the rate does not
// (1000 Hz).
TEST(PlaySends, SentTextGivesRowsScansPassesRateAndRange) {
    board::PlayStarted start;
    start.rows = 1000;
    start.rateHz = 1000;
    start.settings.channels = 2;
    start.settings.boardRange = 3;
    start.settings.columnRanges = {3, 3};
    board::PlayResult once;
    once.outcome = board::PlayOutcome::Played;
    once.scans = 20;
    EXPECT_EQ(SentText(start, once),
              "Last Play sent rows 1-20 of 1,000: 20 scans, 0.02 passes, at 1000 Hz, "
              "\u00b110V, 2 channels");
    board::PlayResult looped = once;
    looped.scans = 2500;
    EXPECT_EQ(SentText(start, looped),
              "Last Play sent rows 1-1,000 of 1,000: 2,500 scans, 2.5 passes, at 1000 Hz, "
              "\u00b110V, 2 channels");
    board::PlayResult refused = once;
    refused.outcome = board::PlayOutcome::BlockFailed;
    refused.status = 5;
    // A refused block is checked only for its status phrase within the text.
    EXPECT_NE(SentText(start, refused).find("refused a block (status 5)"), std::string::npos);
}

// A lane of the given height on 0-10V.
TPlotLane Lane(int height) {
    // A 500 px wide lane starting at y = 10, whose shown span and full span are both 0 to 10 V.
    TPlotLane lane;
    lane.rect = QRect(60, 10, 500, height);
    lane.channel = 0;
    lane.fullBottom = lane.bottom = 0;
    lane.fullTop = lane.top = 10;
    return lane;
}

// Heights shrink from 300 to 34 px. Each placed label must be centred within 1 px of its volt's y
// and lie inside the lane, with one pixel of slack at the bottom. The count may not grow as the
// lane shrinks.
TEST(VoltLabels, LaneLabelsSitAtTheirVoltsAndAreFewerInAShortLane) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(PlotFont());
    const QFontMetrics fm = painter.fontMetrics();
    int lastCount = -1;
    for (int height : {300, 120, 60, 34}) {
        const TPlotLane lane = Lane(height);
        // The margin is the 57 px strip left of the lane, which starts at x = 60, with the lane's
        // top and height.
        const QRect margin(0, lane.rect.top(), 57, lane.rect.height());
        int count = 0;
        for (const TVoltLabel& label : VoltLabels(lane, fm, margin, true)) {
            // A null place marks a label that is not drawn, so it is not counted.
            if (label.place.isNull()) continue;
            ++count;
            EXPECT_LE(std::abs(label.place.center().y() - lane.y(label.volts)), 1.0)
                << height << " px: " << label.text.toStdString();
            EXPECT_GE(label.place.top(), lane.rect.top()) << height;
            EXPECT_LE(label.place.bottom(), lane.rect.bottom() + 1) << height;
        }
        EXPECT_GE(count, 1) << height;
        if (lastCount >= 0) {
            EXPECT_LE(count, lastCount) << height;
        }
        lastCount = count;
    }
    // A short lane cannot hold 0 V at its bottom edge: it is not pulled inside.
    for (const TVoltLabel& label : VoltLabels(Lane(34), fm, QRect(0, 10, 57, 34), true))
        if (label.volts == 0) {
            EXPECT_TRUE(label.place.isNull());
        }
}

// The first 10 ms wait lets the window post its request before current() is read; after that it
// polls every 5 ms, 2000 times at most, about 10 s.
bool PlotCurrent(const TPlotView& plot) {
    QTest::qWait(10);
    for (int i = 0; i < 2000 && !plot.current(); ++i)
        QTest::qWait(5);
    return plot.current();
}

// With 100 rows Play sends one block of 20. That Play's line gives 20 / 100 = 0.2 passes, at the
// window's 0-10V range and 8 channels.
TEST_F(WindowTest, PlotMarksTheFirstBlockForPlayOnceAndTheLoopForRepeat) {
    writeFile("wave.tsv", NumberRows(100, 2));
    chooseAndLoad("wave.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    EXPECT_EQ(form_->WavePlot->sentRows(), std::optional<std::size_t>(20));
    EXPECT_EQ(form_->WavePlot->sends(), "Play sends rows 1-20; Repeat plays every row");
    EXPECT_TRUE(form_->WavePlot->stripText().isEmpty()); // the note strip is free for warnings

    click(form_->PlayButton);
    QTest::qWait(10);
    EXPECT_EQ(form_->PlayReportLabel->text(), ""); // the status line is cleared as ever
    EXPECT_EQ(form_->WavePlot->sends(),
              "Play sends rows 1-20; Repeat plays every row\n"
              "Last Play sent rows 1-20 of 100: 20 scans, 0.2 passes, at 1000 Hz, 0-10V, "
              "8 channels");

    // Starts at 0 rather than nullopt so that the nullopt expected later proves the value was read
    // while Repeat ran.
    std::optional<std::size_t> whileRepeating = 0;
    QString sendsWhileRepeating;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     QTest::qWait(5);
                     whileRepeating = form_->WavePlot->sentRows();
                     sendsWhileRepeating = form_->WavePlot->sends();
                     // Returning true waits for another block; after 6 blocks Repeat is cleared
                     // and the loop ends.
                     if (blocks < 6) return true;
                     form_->cbForever->setChecked(false);
                     return false;
                 });
    EXPECT_EQ(whileRepeating, std::nullopt);
    EXPECT_EQ(sendsWhileRepeating, "Repeat plays rows 1-100 in a loop until it is cleared");
    QTest::qWait(10);
    // Once Repeat is cleared, the plot is back to the 20-row block, while the sent line reports
    // the looped Play over all 100 rows.
    EXPECT_EQ(form_->WavePlot->sentRows(), std::optional<std::size_t>(20));
    EXPECT_NE(form_->WavePlot->sends().indexOf("Last Play sent rows 1-100 of 100"), -1)
        << form_->WavePlot->sends().toStdString();
}

} // namespace
