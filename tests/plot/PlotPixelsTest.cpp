// The plot's pixels for tables whose picture is known: where each trace
// stands in every pixel column.
#include "plot/PlotPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Splits the text into lines and cleans them into a table that is shared and cannot be changed.
std::shared_ptr<const waveform::Table> Clean(std::string text) {
    return std::make_shared<const waveform::Table>(waveform::Table::Clean(
        std::make_shared<const waveform::FileText>(waveform::CutLines(std::move(text)))));
}

// The given range is used for the board and for every column of the table.
waveform::Preview PreviewOf(const std::string& text, std::size_t channels, int range) {
    auto table = Clean(text);
    waveform::ConversionSettings s;
    s.channels = channels;
    s.boardRange = range;
    s.columnRanges.assign(table->columnCount(), range);
    return waveform::MakePreview(std::move(table), std::move(s));
}

// Rows of one column: value(row) for rows 0 .. rows-1.
std::string Column(int rows, const std::function<double(int)>& value) {
    std::string text;
    for (int r = 0; r < rows; ++r)
        text += std::to_string(value(r)) + "\n";
    return text;
}

struct Picture {
    QImage image;
    TPlotFrame frame;
};

// The picture is 460 by 200 on white with default decor. The frame comes from the same rectangle
// and font metrics, so its traces rectangle marks where the traces were drawn.
Picture Paint(const waveform::Preview& p, QSize size = {460, 200}) {
    Picture pic{QImage(size, QImage::Format_RGB32), {}};
    pic.image.fill(Qt::white);
    QPainter painter(&pic.image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    TPlotDecor decor;
    PaintPlot(painter, pic.image.rect(), &p, {}, decor);
    pic.frame = PlotFrame(pic.image.rect(), painter.fontMetrics(), &p, {});
    return pic;
}

// Topmost and lowest pixel of channel ch's colour in column x, or {-1, -1}.
std::pair<int, int> TraceSpan(const Picture& pic, int x, std::size_t ch) {
    // Only exact colour matches inside the traces rectangle count, so an empty column gives {-1,
    // -1}.
    const QRgb want = ChannelColor(ch).rgb();
    int top = -1, bottom = -1;
    for (int y = pic.frame.traces.top(); y <= pic.frame.traces.bottom(); ++y)
        if (pic.image.pixel(x, y) == want) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

// The pixel row of volts v when the traces span [bottom, top] volts.
int RowOf(const TPlotFrame& f, double v, double bottom, double top) {
    // Maps the bottom volts to traces.bottom() and the top volts to traces.top(), then rounds. For
    // example, with bottom 170 and height 150, 5 V on 0-10 V gives 170 − 74.5 = 95.5, which rounds
    // to 96.
    return static_cast<int>(
        std::lround(f.traces.bottom() - (v - bottom) / (top - bottom) * (f.traces.height() - 1)));
}

TEST(PlotPixels, StepStandsAtItsTwoLevelsAndJumpsInOneColumn) {
    // 0 V for rows 0-199, then 5 V, on 0-10V.
    const waveform::Preview p =
        PreviewOf(Column(400, [](int r) { return r < 200 ? 0.0 : 5.0; }), 1, 2);
    const Picture pic = Paint(p);
    const TPlotFrame& f = pic.frame;
    const int low = RowOf(f, 0, 0, 10), high = RowOf(f, 5, 0, 10);
    int jumps = 0;
    for (int x = f.traces.left(); x <= f.traces.right(); ++x) {
        const auto [top, bottom] = TraceSpan(pic, x, 0);
        const double scan = f.scanAt(x);
        ASSERT_GE(top, 0) << "no trace at x " << x;
        // Only the column where the step happens has a vertical span: its top must be the 5 V row
        // and its bottom the 0 V row. The tolerance is one pixel's worth of scans plus one.
        if (top != bottom) {
            ++jumps;
            EXPECT_EQ(top, high);
            EXPECT_EQ(bottom, low);
            EXPECT_NEAR(scan, 200, f.count / f.traces.width() + 1);
        } else {
            // Every other column is flat at the level of the scan that scanAt gives for it.
            EXPECT_EQ(top, scan < 200 ? low : high) << "x " << x;
        }
    }
    EXPECT_EQ(jumps, 1);
}

struct SquareCase {
    const char* name;
    int range;
    double low, high;           // volts in the table
    double bottom, top;         // the plot's volt axis
    // The shown levels are what the codes stand for. The top code, 65535, is one step below the
    // range's end; on 0-5 V, for example, it is 5 × 65535 / 65536 ≈ 4.99992 V.
    double lowShown, highShown; // the volts the codes stand for
};

// Ranges 0, 1 and 3 are 0-5 V, ±5 V and ±10 V. In the last case, ±12 V in the table is clipped to
// the ends of ±10 V.
const SquareCase kSquares[] = {
    {"unipolar 0-5V", 0, 0, 5, 0, 5, 0, 5 * 65535 / 65536.0},
    {"bipolar +-5V", 1, -5, 5, -5, 5, -5, -5 + 10 * 65535 / 65536.0},
    // Beyond the range both ways: clipped to its ends.
    {"bipolar +-10V clipped", 3, -12, 12, -10, 10, -10, -10 + 20 * 65535 / 65536.0},
};

class SquareWave : public testing::TestWithParam<SquareCase> {};

TEST_P(SquareWave, HalfPeriodsSitAtTheirLevels) {
    const SquareCase& c = GetParam();
    // Period 100 rows over 1000 rows, starting high; narrower than the table,
    // so each pixel column holds a couple of scans.
    const waveform::Preview p =
        PreviewOf(Column(1000, [&](int r) { return (r / 50) % 2 ? c.low : c.high; }), 1, c.range);
    const Picture pic = Paint(p);
    const TPlotFrame& f = pic.frame;
    const int low = RowOf(f, c.lowShown, c.bottom, c.top);
    const int high = RowOf(f, c.highShown, c.bottom, c.top);
    int edges = 0;
    for (int x = f.traces.left(); x <= f.traces.right(); ++x) {
        const auto [top, bottom] = TraceSpan(pic, x, 0);
        if (top != bottom) {
            ++edges;
            EXPECT_EQ(top, high) << "x " << x;
            EXPECT_EQ(bottom, low) << "x " << x;
            continue;
        }
        // A column without a jump takes the level of its first scan.
        const int first = static_cast<int>(f.scanAt(x));
        EXPECT_EQ(top, (first / 50) % 2 ? low : high) << "x " << x;
    }
    EXPECT_EQ(edges, 19); // 20 half periods
}

INSTANTIATE_TEST_SUITE_P(Ranges, SquareWave, testing::ValuesIn(kSquares),
                         [](const testing::TestParamInfo<SquareCase>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // every other character becomes '_': "unipolar 0-5V" turns into
                             // "unipolar_0_5V".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(PlotPixels, ChannelsHaveTheirOwnColours) {
    // Two channels: 2 V and 8 V throughout.
    const waveform::Preview p = PreviewOf("2\t8\n2\t8\n2\t8\n", 2, 2);
    const Picture pic = Paint(p);
    const int x = pic.frame.traces.center().x();
    EXPECT_EQ(TraceSpan(pic, x, 0).first, RowOf(pic.frame, 2, 0, 10));
    EXPECT_EQ(TraceSpan(pic, x, 1).first, RowOf(pic.frame, 8, 0, 10));
}

TEST(PlotPixels, ZoomedInEachCodeHoldsForItsSamplePeriod) {
    // 8 rows alternating 0 and 10 V on 400 pixels: 50 pixels a scan.
    const waveform::Preview p =
        PreviewOf(Column(8, [](int r) { return r % 2 ? 10.0 : 0.0; }), 1, 2);
    const Picture pic = Paint(p, {460, 200});
    const TPlotFrame& f = pic.frame;
    // 10 V becomes the top code, so the high level is 10 × 65535 / 65536 rather than 10.
    const int low = RowOf(f, 0, 0, 10), high = RowOf(f, 10 * 65535 / 65536.0, 0, 10);
    for (int scan = 0; scan < 8; ++scan) {
        // Taking each scan at its middle, each one must be a single flat level, held for the whole
        // scan period rather than ramped toward the next.
        const int x = static_cast<int>(f.xOf(scan + 0.5));
        const auto [top, bottom] = TraceSpan(pic, x, 0);
        EXPECT_EQ(top, bottom);
        EXPECT_EQ(top, scan % 2 ? high : low) << "scan " << scan;
    }
}

TEST(PlotPixels, ReadoutGivesRowTimeVoltsAndCode) {
    const waveform::Preview p = PreviewOf("1\t-2.5\n5\t2.5\n", 2, 1);
    // Row index 1 is shown as "row 2" and, with 1000 as the last argument, as 0.001 s. On ±5 V,
    // 2.5 V is three quarters of the span, 49152 or C000. 5 V is clipped to FFFF, which shows as
    // 4.9998 V.
    const QStringList lines = ReadoutLines(p, 1, 1000);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "row 2, 0.001 s");
    EXPECT_EQ(lines[1], "Ch 1: 4.9998 V  FFFF");
    EXPECT_EQ(lines[2], "Ch 2: 2.5000 V  C000");
}

} // namespace
