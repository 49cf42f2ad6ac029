// What the user chooses to see: lanes, hidden channels, the legend at every
// width, the warnings strip beside the traces, and the volt zoom.
#include "plot/PlotPainter.h"
#include "ui/PlotView.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sines of different phases, one a column, on 0-10V.
waveform::Preview Sines(int rows, int columns, std::size_t channels, std::string extra = {}) {
    // Any extra text, such as header lines, goes before the rows. Each cell is 5 + 4.5·sin(r·0.05
    // + c), so every value lies between 0.5 and 9.5 V.
    std::string text = extra;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += (c ? "\t" : "") + std::to_string(5 + 4.5 * std::sin(r * 0.05 + c));
        text += "\n";
    }
    auto table = std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
    waveform::ConversionSettings s;
    // The number of channels can differ from the number of columns; Sines(400, 1, 2), for example,
    // turns one column into two channels.
    s.channels = channels;
    // Range 2 is set for the board and for every column; these tests draw it on a 0-10 V axis.
    s.boardRange = 2;
    s.columnRanges.assign(table->columnCount(), 2);
    return waveform::MakePreview(std::move(table), std::move(s));
}

struct Picture {
    QImage image;
    TPlotFrame frame;
};

// PaintPlot draws the picture. PlotFrame then works out the layout from the same rectangle, font
// metrics and decor, and the tests use that frame to find where things were drawn.
Picture Paint(const waveform::Preview& p, const TPlotDecor& decor, QSize size = {800, 500}) {
    Picture pic{QImage(size, QImage::Format_RGB32), {}};
    pic.image.fill(Qt::white);
    QPainter painter(&pic.image);
    // A fixed font and pixel size keep the legend and strip sizes the same from one run to the
    // next.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    PaintPlot(painter, pic.image.rect(), &p, {}, decor);
    pic.frame = PlotFrame(pic.image.rect(), painter.fontMetrics(), &p, {}, decor);
    return pic;
}

// Pixels of channel ch's colour inside the traces, and how many lie outside `inside`.
std::pair<int, int> CountColour(const Picture& pic, std::size_t ch, const QRect& inside) {
    // Pixels count only when they exactly match the channel's colour and lie inside the traces
    // rectangle, so legend swatches are never counted.
    const QRgb want = ChannelColor(ch).rgb();
    int all = 0, outside = 0;
    const QRect& t = pic.frame.traces;
    for (int y = t.top(); y <= t.bottom(); ++y)
        for (int x = t.left(); x <= t.right(); ++x)
            if (pic.image.pixel(x, y) == want) {
                ++all;
                if (!inside.contains(x, y)) ++outside;
            }
    return {all, outside};
}

TEST(PlotLanes, EachChannelsPixelsFallInsideItsOwnLane) {
    const waveform::Preview p = Sines(2000, 6, 6);
    TPlotDecor decor;
    const Picture pic = Paint(p, decor);
    // With six channels and default decor, lanes are chosen; the next test shows that two channels
    // start overlaid.
    ASSERT_TRUE(pic.frame.laned); // six channels: lanes by default
    ASSERT_EQ(pic.frame.lanes.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        const TPlotLane& lane = pic.frame.lanes[k];
        ASSERT_EQ(lane.channel, k);
        if (k > 0) {
            // Lanes are stacked in channel order, each one starting below the previous one's
            // bottom, so they never overlap.
            EXPECT_GT(lane.rect.top(), pic.frame.lanes[k - 1].rect.bottom());
        }
        const auto [all, outside] = CountColour(pic, k, lane.rect);
        // A sine over 1 to 9 V fills most of its lane's height.
        EXPECT_GT(all, lane.rect.height()) << "channel " << k;
        EXPECT_EQ(outside, 0) << "channel " << k;
    }
}

TEST(PlotLanes, OverlaidStaysAvailableAndFewChannelsStartOverlaid) {
    TPlotDecor decor;
    EXPECT_FALSE(Paint(Sines(500, 2, 2), decor).frame.laned);
    decor.look.lanes = TLaneMode::Overlaid;
    const Picture pic = Paint(Sines(500, 6, 6), decor);
    EXPECT_FALSE(pic.frame.laned);
    // In overlaid mode the frame reports a single lane, and all six colours share it.
    ASSERT_EQ(pic.frame.lanes.size(), 1u);
    for (std::size_t ch = 0; ch < 6; ++ch)
        EXPECT_GT(CountColour(pic, ch, pic.frame.traces).first, 0) << ch;
    decor.look.lanes = TLaneMode::Lanes;
    EXPECT_TRUE(Paint(Sines(500, 2, 2), decor).frame.laned);
}

TEST(PlotLanes, HiddenChannelDrawsNothingAndGivesUpItsLane) {
    const waveform::Preview p = Sines(2000, 4, 4);
    for (TLaneMode mode : {TLaneMode::Overlaid, TLaneMode::Lanes}) {
        TPlotDecor decor;
        decor.look.lanes = mode;
        // hidden is a bitmask of channel indexes: 1u << 2 hides index 2, the third channel.
        decor.look.hidden = 1u << 2;
        const Picture pic = Paint(p, decor);
        EXPECT_EQ(CountColour(pic, 2, pic.frame.traces).first, 0);
        EXPECT_GT(CountColour(pic, 1, pic.frame.traces).first, 0);
        EXPECT_GT(CountColour(pic, 3, pic.frame.traces).first, 0);
        if (mode == TLaneMode::Lanes) {
            // Four channels with one hidden leave three lanes, since a hidden channel gives up its
            // place.
            EXPECT_EQ(pic.frame.lanes.size(), 3u);
        }
    }
}

// Whatever the width, from 300 to 1600, each of the 16 channels must have an entry lying inside
// the image, and the traces must start below the last entry.
TEST(PlotLanes, LegendShowsEveryChannelAtEveryWidth) {
    const waveform::Preview p = Sines(100, 16, 16);
    for (int width : {300, 534, 800, 1600}) {
        const Picture pic = Paint(p, {}, {width, 400});
        std::vector<bool> seen(16, false);
        for (const TLegendEntry& e : pic.frame.legend) {
            EXPECT_TRUE(pic.image.rect().contains(e.rect)) << width << " " << e.text.toStdString();
            // Entries without a channel are skipped, so only channel entries count toward the 16.
            if (e.channel) seen[*e.channel] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 16) << width;
        EXPECT_GT(pic.frame.traces.top(), pic.frame.legend.back().rect.bottom());
    }
}

// The legend numbers columns as the file does, whichever the user chose.
TEST(PlotLanes, LegendNamesTheFilesColumns) {
    waveform::ReadChoice choice;
    // The user picks zero-based file column 2 and then column 0, in that order; the legend shows
    // them numbered from one, as col 3 and col 1.
    choice.columns = {{2, 2}, {0, 0}};
    auto table = std::make_shared<const waveform::Table>(
        waveform::Table::Clean(waveform::MakeFileText("1\t2\t3\n4\t5\t6\n7\t8\t9\n"), choice));
    waveform::ConversionSettings s;
    s.channels = 2;
    // There is one range per chosen column, not per column of the file.
    s.columnRanges.assign(2, 2);
    const Picture pic =
        Paint(waveform::MakePreview(std::move(table), std::move(s)), {}, {800, 400});
    std::vector<std::string> texts;
    for (const TLegendEntry& e : pic.frame.legend)
        texts.push_back(e.text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Ch 1 \u2190 col 3", "Ch 2 \u2190 col 1"}));
}

TEST(PlotLanes, WarningsSitInAStripAboveTheTracesAndScrollToTheLast) {
    waveform::Preview p = Sines(400, 1, 2);
    // Nine warnings of more than 150 characters each must wrap onto more lines than the strip can
    // show at 600 pixels wide.
    for (int i = 0; i < 9; ++i)
        p.warnings.push_back("warning " + std::to_string(i) + " " + std::string(150, 'x'));
    TPlotDecor decor;
    const Picture pic = Paint(p, decor, {600, 400});
    ASSERT_GT(pic.frame.stripRows, 0);
    EXPECT_FALSE(pic.frame.strip.intersects(pic.frame.traces));
    EXPECT_LT(pic.frame.strip.bottom(), pic.frame.traces.top());
    // Each warning is wrapped whole, none cut short.
    QString all;
    for (const auto& line : pic.frame.stripLines)
        all += line.first;
    for (const std::string& w : p.warnings)
        EXPECT_TRUE(all.remove(QLatin1Char(' '))
                        .contains(QString::fromStdString(w).remove(QLatin1Char(' '))))
            << w;
    // The strip holds fewer rows than there are wrapped lines, so it has to scroll.
    ASSERT_GT(static_cast<int>(pic.frame.stripLines.size()), pic.frame.stripRows);
    // A starting line of 1000 is past the end, and the strip ends up showing the last lines:
    // stripFirst plus stripRows equals the number of lines.
    decor.look.warningsFrom = 1000;
    const Picture end = Paint(p, decor, {600, 400});
    EXPECT_EQ(end.frame.stripFirst + end.frame.stripRows,
              static_cast<int>(end.frame.stripLines.size()));
}

class PlotZoomTest : public testing::Test {
protected:
    // The view is shown and exposed first. After the source is set, the fixture polls for up to
    // 2000 times 5 ms until current() reports that the plot matches that source.
    void SetUp() override {
        view_.resize(700, 400);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        const waveform::Preview p = Sines(3000, 4, 4);
        view_.setSource(p.table, p.settings);
        for (int i = 0; i < 2000 && !view_.current(); ++i)
            QTest::qWait(5);
        ASSERT_TRUE(view_.current());
    }
    // Each notch is an angle delta of 120. The event goes straight to the view, carrying the given
    // modifiers.
    void wheel(QPoint at, int notches, Qt::KeyboardModifiers mods) {
        QWheelEvent e(at, view_.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view_, &e);
    }
    TPlotView view_;
};

TEST_F(PlotZoomTest, CtrlWheelZoomsTheLaneUnderThePointerAroundItsVolts) {
    const TPlotFrame before = view_.frame();
    ASSERT_TRUE(before.laned);
    const TPlotLane& lane = before.lanes[1];
    // The pointer sits a third of the way down lane 1, so the zoom anchor is not at the lane's
    // centre.
    const QPoint at(lane.rect.center().x(), lane.rect.top() + lane.rect.height() / 3);
    const double volts = lane.voltsAt(at.y());
    wheel(at, 4, Qt::ControlModifier);
    const TPlotFrame after = view_.frame();
    // Each Ctrl-wheel notch multiplies the lane's volt span by 0.8: 10 V becomes 10 × 0.8⁴ = 4.096
    // V after four notches.
    EXPECT_NEAR(after.lanes[1].top - after.lanes[1].bottom, 10 * std::pow(0.8, 4), 1e-9);
    // The volts under the pointer stay within 0.01 V, so the zoom is anchored at the pointer
    // rather than at the lane's middle.
    EXPECT_NEAR(after.lanes[1].voltsAt(at.y()), volts, 0.01);
    // A window count of 0 means the whole time axis, so volt zoom leaves time alone; lane 0's zoom
    // is untouched as well.
    EXPECT_EQ(view_.window().count, 0); // the time axis stays
    EXPECT_TRUE(view_.look().laneZoom[0].whole());
    // Zooming in as far as it goes keeps at least 16 codes in sight.
    wheel(at, 200, Qt::ControlModifier);
    // 200 notches would shrink the span far below the limit. It stops at 16 codes of a 10 V span
    // over 65536 codes, about 0.00244 V.
    EXPECT_GE(view_.frame().lanes[1].top - view_.frame().lanes[1].bottom,
              16 * 10.0 / 65536 - 1e-12);
    // A double-click on the lane restores its whole range.
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, at);
    EXPECT_TRUE(view_.look().laneZoom[1].whole());
}

TEST_F(PlotZoomTest, DragOnTheVoltAxisZoomsUpInDownOut) {
    const TPlotLane lane = view_.frame().lanes[2];
    // Ten pixels left of the lane is the volt axis. Dragging there 40 pixels upward zooms lane 2
    // to less than 1 V, and lane 1 is not touched.
    const QPoint at(lane.rect.left() - 10, lane.rect.center().y());
    QTest::mousePress(&view_, Qt::LeftButton, {}, at);
    QTest::mouseMove(&view_, at - QPoint(0, 40));
    QTest::mouseRelease(&view_, Qt::LeftButton, {}, at - QPoint(0, 40));
    const TVoltZoom in = view_.look().laneZoom[2];
    EXPECT_LT(in.hi - in.lo, 1.0);
    EXPECT_TRUE(view_.look().laneZoom[1].whole());
}

TEST_F(PlotZoomTest, ClickOnALegendEntryHidesThenShowsItsChannel) {
    const TPlotFrame f = view_.frame();
    // The test looks for channel index 1's entry. Clicking it hides that channel, which cuts four
    // lanes to three, and clicking again shows it.
    const auto entry = std::find_if(f.legend.begin(), f.legend.end(),
                                    [](const TLegendEntry& e) { return e.channel == 1u; });
    ASSERT_NE(entry, f.legend.end());
    QTest::mouseClick(&view_, Qt::LeftButton, {}, entry->rect.center());
    EXPECT_FALSE(view_.look().shown(1));
    EXPECT_EQ(view_.frame().lanes.size(), 3u);
    QTest::mouseClick(&view_, Qt::LeftButton, {}, entry->rect.center());
    EXPECT_TRUE(view_.look().shown(1));
}

} // namespace
