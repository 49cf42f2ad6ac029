// The plot widget on its own: results follow the last request only, and the
// wheel, a drag, a double-click and the pointer do what they do in
// instrument software.
#include "ui/PlotView.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>

namespace {

// The first column steps 0.00, 0.01, … 9.99 and starts again every 1000 rows; the second is always
// 1.
std::shared_ptr<const waveform::Table> Ramp(int rows) {
    std::string text;
    for (int r = 0; r < rows; ++r)
        text += std::to_string(r % 1000 / 100.0) + "\t1\n";
    return std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
}

// Exactly two column ranges, matching Ramp's two columns.
waveform::ConversionSettings Settings(std::size_t channels, int range) {
    waveform::ConversionSettings s;
    s.channels = channels;
    s.boardRange = range;
    s.columnRanges = {range, range};
    return s;
}

class PlotViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The view is shown and exposed so painting, font metrics and timers behave as in the
        // window.
        view_.resize(640, 200);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    // Waits for the answer to the last request, checking that nothing else shows meanwhile.
    void waitCurrent(const std::function<void(const waveform::Preview*)>& check = {}) {
        for (int i = 0; i < 2000 && !view_.current(); ++i) {
            QTest::qWait(5);
            if (check && view_.current()) check(view_.preview());
        }
        ASSERT_TRUE(view_.current());
    }
    void wheel(QPoint at, int notches) {
        // 120 units of angle delta per notch, vertical only; positive notches zoom in.
        QWheelEvent e(at, view_.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view_, &e);
    }
    TPlotView view_;
};

// The 300000-row table converts slowly, so the two later requests arrive while it is still
// converting; only the last one, small with 1 channel and range 3, may show.
TEST_F(PlotViewTest, NewerRequestSupersedesAnOlderOneStillConverting) {
    const auto big = Ramp(300000);
    const auto small = Ramp(50);
    view_.setSource(big, Settings(2, 2));
    view_.setSource(small, Settings(2, 2));
    // The same table with other settings is a new request.
    view_.setSource(small, Settings(1, 3));
    EXPECT_FALSE(view_.current());
    waitCurrent([&](const waveform::Preview* p) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->table, small);
    });
    EXPECT_EQ(view_.preview()->settings, Settings(1, 3));
    // Results that arrive late change nothing.
    QTest::qWait(300);
    EXPECT_EQ(view_.preview()->table, small);
    EXPECT_EQ(view_.preview()->settings, Settings(1, 3));
}

// The same table pointer with equal settings leaves current() true and keeps the very same preview
// object.
TEST_F(PlotViewTest, SameSourceAgainConvertsNothing) {
    const auto t = Ramp(50);
    view_.setSource(t, Settings(2, 2));
    waitCurrent();
    const waveform::Preview* before = view_.preview();
    view_.setSource(t, Settings(2, 2));
    EXPECT_TRUE(view_.current());
    EXPECT_EQ(view_.preview(), before);
}

TEST_F(PlotViewTest, WheelZoomsAroundThePointerDragPansDoubleClickFits) {
    view_.setSource(Ramp(10000), Settings(2, 2));
    waitCurrent();
    // A count of 0 stands for the whole table.
    EXPECT_EQ(view_.window().count, 0); // the whole table

    const QPoint at(400, 100);
    const TPlotFrame before = PlotFrame(view_.rect(), view_.fontMetrics(), view_.preview(), {});
    const double under = before.scanAt(at.x());
    wheel(at, 3);
    const TPlotWindow zoomed = view_.window();
    ASSERT_GT(zoomed.count, 0);
    // Each notch multiplies the count by 0.8: 10000 → 8000 → 6400 → 5120.
    EXPECT_NEAR(zoomed.count, 10000 * 0.8 * 0.8 * 0.8, 1);
    const TPlotFrame after = PlotFrame(view_.rect(), view_.fontMetrics(), view_.preview(), zoomed);
    // The zoom keeps the scan under the pointer within one scan of where it was.
    EXPECT_NEAR(after.scanAt(at.x()), under, 1);

    // Dragging right by 100 pixels shows earlier scans.
    const double perPixel = zoomed.count / after.traces.width();
    QTest::mousePress(&view_, Qt::LeftButton, {}, at);
    QTest::mouseMove(&view_, at + QPoint(100, 0));
    QTest::mouseRelease(&view_, Qt::LeftButton, {}, at + QPoint(100, 0));
    // Moving the pointer 100 px right moves the first scan back by 100 × perPixel; the count stays
    // unchanged.
    EXPECT_NEAR(view_.window().first, zoomed.first - 100 * perPixel, 1);
    EXPECT_NEAR(view_.window().count, zoomed.count, 1e-6);

    // A double-click fits the whole table again.
    QTest::mouseDClick(&view_, Qt::LeftButton, {}, at);
    EXPECT_EQ(view_.window().count, 0);

    // Zooming out past the whole table stays at the whole table.
    wheel(at, -5);
    EXPECT_EQ(view_.window().count, 0);
}

TEST_F(PlotViewTest, HoverReadsOutTheRowUnderThePointer) {
    // About 6 pixels a scan: the middle of scan 50 is well inside it.
    view_.setSource(Ramp(100), Settings(2, 2));
    waitCurrent();
    const TPlotFrame f = PlotFrame(view_.rect(), view_.fontMetrics(), view_.preview(), {});
    // Scan 50.5 is the middle of scan 50, shown as row 51 since rows count from 1; Ramp puts 0.50
    // V there in column 1, and column 2 is always 1 V.
    const QStringList lines = view_.readoutAt(static_cast<int>(f.xOf(50.5)));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "row 51, 0.05 s");
    EXPECT_EQ(lines[1], "Ch 1: 0.5000 V  0CCD");
    EXPECT_EQ(lines[2], "Ch 2: 1.0001 V  199A");
    // A pointer left of the traces gives no readout.
    EXPECT_TRUE(view_.readoutAt(f.traces.left() - 3).isEmpty());
}

TEST_F(PlotViewTest, PlayheadIsPolledOnlyWhileAStreamIsFollowed) {
    view_.setSource(Ramp(1000), Settings(2, 2));
    waitCurrent();
    int polls = 0;
    // The playhead the source would report, at row 40; the source counts every call in polls.
    std::optional<TPlayhead> head = TPlayhead{40, 1000, 1};
    view_.setPlayheadSource([&] {
        ++polls;
        return head;
    });
    QTest::qWait(250);
    // Setting a source alone starts no polling.
    EXPECT_EQ(polls, 0) << "no stream started: nothing is polled";
    EXPECT_FALSE(view_.playhead());
    view_.followPlayhead(true);
    QTest::qWait(250);
    ASSERT_TRUE(view_.playhead());
    EXPECT_EQ(view_.playhead()->row, 40u);
    const int before = polls;
    QTest::qWait(500);
    // At most 30 a second (and some, as timers run late on a busy machine).
    EXPECT_LE(polls - before, 16);
    EXPECT_GE(polls - before, 3);
    // Stopping the follow clears the playhead at once, and no poll happens afterwards.
    view_.followPlayhead(false);
    EXPECT_FALSE(view_.playhead());
    const int ended = polls;
    QTest::qWait(250);
    EXPECT_EQ(polls, ended);
}

} // namespace
