/*
 * Draws a preview's plot in two passes. PaintPlotBase draws the volt grid, time axis, legend,
 * traces and text overlays, and PaintPlotMarks draws the playhead and the hover readout; PaintPlot
 * runs them in that order. Both passes map scans to pixel columns through the same TPlotFrame,
 * which PlotFrame builds from the area, the font and an optional window of scans. Volts map to
 * pixel rows through a VoltAxis that spans the board range widened by every channel's range. When
 * zoomed out, each pixel column is drawn as a min–max line from the envelope; when zoomed in, each
 * scan is drawn as a step. Each pass saves the painter's state and restores it before returning.
 */
#include "ui/PlotPainter.h"

#include "waveform/BoardRange.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sixteen colours that stay apart on white, the first ones the most distinct.
constexpr std::array<QRgb, 16> kColors = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf,
    0x7f7f7f, 0xbcbd22, 0x393b79, 0xad494a, 0x637939, 0x8c6d31, 0x7b4173, 0x3182bd};

const QColor kGrid(225, 225, 225);
const QColor kLimit(90, 90, 90);
const QColor kAxisText(70, 70, 70);
const QColor kWarning(170, 40, 0);
const QColor kNote(20, 60, 140);
const QColor kPlayhead(0, 0, 0);

// The English locale groups digits with commas whatever the system locale is: 1234567 gives
// "1,234,567".
QString Grouped(qulonglong n) {
    return QLocale(QLocale::English).toString(n);
}

// Four significant digits: 2.5 gives "2.5 V" and -10 gives "-10 V".
QString VoltText(double v) {
    return QString::number(v, 'g', 4) + QStringLiteral(" V");
}

// 1, 2 or 5 times a power of ten, at least `least`.
double NiceStep(double least) {
    // The negated test sends zero, negative values and NaN alike to 1.
    if (!(least > 0)) return 1;
    // Example: least 0.37 gives p = 0.1; 0.1 and 0.2 are too small, so the step is 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= least) return m * p;
    return 10 * p;
}

// Linear map from volts to pixel rows: bottom lands on traces.bottom() and top on traces.bottom()
// − (height − 1), which is traces.top(). Example: 0–10 V with traces from row 10 to row 110 puts 5
// V at row 60.
struct VoltAxis {
    double bottom = 0, top = 10;
    QRect traces;
    double y(double v) const {
        const double f = (v - bottom) / (top - bottom);
        return traces.bottom() - f * (traces.height() - 1);
    }
};

// Without a preview the default 0–10 V is kept. Otherwise the axis starts from the board range and
// widens to every channel's range, so each trace fits inside it.
VoltAxis AxisFor(const waveform::Preview* p) {
    VoltAxis a;
    if (!p) return a;
    const int board = p->settings.boardRange;
    a.bottom = waveform::RangeBottom(board);
    a.top = waveform::RangeTop(board);
    for (std::size_t ch = 0; ch < p->settings.channels; ++ch) {
        a.bottom = std::min(a.bottom, waveform::RangeBottom(p->settings.channelRange(ch)));
        a.top = std::max(a.top, waveform::RangeTop(p->settings.channelRange(ch)));
    }
    return a;
}

// Zero when there is no preview or no converted buffer yet. With zero, no traces are drawn and the
// frame spans one scan.
std::size_t ScansOf(const waveform::Preview* p) {
    return p && p->buffer ? p->envelope.scans() : 0;
}

// Lowest and highest code of channel ch over the entries of a level that
// start within scans [begin, end), at least one.
std::pair<std::uint16_t, std::uint16_t> LevelRange(const waveform::Envelope::Level& level,
                                                   std::size_t channels, std::size_t ch,
                                                   std::size_t begin, std::size_t end) {
    // first is clamped to the last entry and last is at least first + 1, so at least one entry is
    // read; this needs level.entries to be above 0. Example: span 16, begin 40, end 90 reads
    // entries 2, 3 and 4.
    std::size_t first = std::min(begin / level.span, level.entries - 1);
    const std::size_t last = std::clamp(end / level.span, first + 1, level.entries);
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (std::size_t e = first; e < last; ++e) {
        // Entries hold every channel side by side, so channel ch of entry e is at e × channels +
        // ch.
        lo = std::min(lo, level.min[e * channels + ch]);
        hi = std::max(hi, level.max[e * channels + ch]);
    }
    return {lo, hi};
}

void DrawTrace(QPainter& painter, const waveform::Preview& p, std::size_t ch,
               const TPlotFrame& frame, const VoltAxis& axis) {
    const waveform::ScanBuffer& buffer = *p.buffer;
    const std::size_t scans = p.envelope.scans();
    const int g = p.settings.channelRange(ch);
    // Code to pixel row, precomputed per code would cost 64k entries a channel;
    // two multiplications do.
    const double v0 = waveform::CodeToVolts(0, g);
    // The offset and the volts per code are taken from codes 0 and 1; yOf is right only while
    // CodeToVolts is linear in the code.
    const double perCode = waveform::CodeToVolts(1, g) - v0;
    const auto yOf = [&](std::uint16_t code) {
        return static_cast<int>(std::lround(axis.y(v0 + perCode * code)));
    };
    painter.setPen(QPen(ChannelColor(ch), 1));
    const QRect& r = frame.traces;
    // Scans per pixel column. From 1 upward each column is one vertical min–max line; below 1 the
    // scans are drawn as steps.
    const double perPixel = frame.count / r.width();
    if (perPixel >= 1) {
        // The coarsest level whose entries are no wider than a pixel column: a
        // column reads 1 to 16 of its entries, its edges rounded to theirs.
        const waveform::Envelope::Level* level = nullptr;
        for (const waveform::Envelope::Level& l : p.envelope.levels())
            if (static_cast<double>(l.span) <= perPixel) level = &l;
        QVector<QLine> lines;
        lines.reserve(r.width());
        bool havePrev = false;
        std::uint16_t prevLo = 0, prevHi = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            const double from = frame.scanAt(x);
            const double to = frame.scanAt(x + 1);
            // Columns wholly before scan 0 or past the last scan are skipped, which leaves blank
            // columns where the window reaches outside the data.
            if (to <= 0 || from >= static_cast<double>(scans)) continue;
            const auto b = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
            auto e = static_cast<std::size_t>(std::min<double>(scans, std::floor(to)));
            // A column covers scans [floor(from), floor(to)), clipped to the data and never empty.
            // Example: at 2.5 scans per pixel, from 10.0 to 12.5 gives scans 10 and 11.
            if (e <= b) e = b + 1;
            auto [lo, hi] = level ? LevelRange(*level, buffer.channels, ch, b, e)
                                  : p.envelope.range(buffer, ch, b, e);
            const std::uint16_t ownLo = lo, ownHi = hi;
            // Joined to the column before, so a jump shows as one stroke.
            if (havePrev) {
                if (ownHi < prevLo) hi = prevLo;
                // Example: a previous column of 100–120 and this column's 150–160 make lo 120, so
                // the stroke runs from 120 to 160 and meets the previous one.
                if (ownLo > prevHi) lo = prevHi;
            }
            lines.append(QLine(x, yOf(lo), x, yOf(hi)));
            // The column's own range is carried forward, not the widened one, so each bridge
            // reaches back only one column.
            prevLo = ownLo;
            prevHi = ownHi;
            havePrev = true;
        }
        painter.drawLines(lines);
        return;
    }
    // Fewer scans than pixels: each code holds for one sample period.
    QPolygon steps;
    const auto firstScan = static_cast<std::size_t>(std::max(0.0, std::floor(frame.first)));
    const auto endScan =
        static_cast<std::size_t>(std::min<double>(scans, std::ceil(frame.first + frame.count)));
    for (std::size_t s = firstScan; s < endScan; ++s) {
        const int y = yOf(buffer.codes[s * buffer.channels + ch]);
        steps << QPoint(static_cast<int>(std::lround(frame.xOf(static_cast<double>(s)))), y)
              << QPoint(static_cast<int>(std::lround(frame.xOf(static_cast<double>(s + 1)))), y);
    }
    painter.drawPolyline(steps);
}

void DrawVoltGrid(QPainter& painter, const VoltAxis& axis, const waveform::Preview* p,
                  const QRect& area) {
    const QFontMetrics fm = painter.fontMetrics();
    const QRect& r = axis.traces;
    // About one grid line per two and a half text lines. Example: 0–10 V over 200 pixels with
    // 16-pixel text gives 5 rows, so the step is 2 and lines fall at 0, 2, … 10.
    const int rows = std::max(1, r.height() / (fm.height() * 5 / 2));
    const double step = NiceStep((axis.top - axis.bottom) / rows);
    // The 1e-9 margin keeps the top line from being lost when the repeated additions of step land
    // just above top.
    for (double v = std::ceil(axis.bottom / step) * step; v <= axis.top + 1e-9; v += step) {
        const int y = static_cast<int>(std::lround(axis.y(v)));
        painter.setPen(kGrid);
        painter.drawLine(r.left(), y, r.right(), y);
        painter.setPen(kAxisText);
        // Labels sit in the margin left of the traces, right-aligned and centred on their line.
        const QRect label(area.left(), y - fm.height() / 2, r.left() - area.left() - 3,
                          fm.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, VoltText(v));
    }
    // Without a preview there is no board range to mark.
    if (!p) return;
    // The board range's limits: what the outputs can reach at all.
    QPen dashed(kLimit, 1, Qt::DashLine);
    painter.setPen(dashed);
    for (double v : {waveform::RangeBottom(p->settings.boardRange),
                     waveform::RangeTop(p->settings.boardRange)}) {
        const int y = static_cast<int>(std::lround(axis.y(v)));
        painter.drawLine(r.left(), y, r.right(), y);
    }
}

void DrawTimeAxis(QPainter& painter, const TPlotFrame& frame, double rateHz, std::size_t scans,
                  int baseline) {
    const QFontMetrics fm = painter.fontMetrics();
    const QRect& r = frame.traces;
    const QString widest = QStringLiteral("0.0000 s, row 0,000,000");
    const int labelWidth = fm.horizontalAdvance(widest);
    // As many ticks as widest-label slots (plus 12 pixels of gap each) fit across the traces.
    const int ticks = std::max(1, r.width() / (labelWidth + 12));
    const double seconds = frame.count / rateHz;
    const double step = NiceStep(seconds / ticks);
    const double t0 = frame.first / rateHz;
    // Decimals follow the step: 0.05 gives 2, 0.1 gives 1 and 1 gives 0. The 1e-9 keeps an exact
    // power of ten from gaining a digit through rounding in log10.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    for (double t = std::ceil(t0 / step) * step; t <= t0 + seconds + 1e-12; t += step) {
        const double scan = t * rateHz;
        const int x = static_cast<int>(std::lround(frame.xOf(scan)));
        // Rounding can push a tick just outside the traces; such ticks are dropped.
        if (x < r.left() || x > r.right()) continue;
        painter.setPen(kGrid);
        painter.drawLine(x, r.top(), x, r.bottom());
        painter.setPen(kAxisText);
        QString text = QString::number(t, 'f', decimals) + QStringLiteral(" s");
        const auto row = static_cast<qulonglong>(std::llround(scan));
        // Rows are counted from 1 in the label and are named only for scans inside the data.
        if (row < scans) text += QStringLiteral(", row ") + Grouped(row + 1);
        const int w = fm.horizontalAdvance(text);
        // The label is centred on its tick and then shifted so that it stays inside the traces'
        // width.
        const int left = std::clamp(x - w / 2, r.left(), r.right() - w);
        painter.drawText(QPoint(left, baseline), text);
    }
}

// Channels past the table's columns repeat the last fed channel code for code,
// so they are drawn once, under its trace.
std::size_t FedChannels(const waveform::Preview& p) {
    const std::size_t columns = p.table ? p.table->columnCount() : 0;
    // Example: 3 columns and 8 channels gives 3. An empty table still gives 1, so channel 1 is
    // drawn.
    return std::max<std::size_t>(1, std::min(columns, p.settings.channels));
}

// Full names when they fit in one line, else the channel numbers alone.
void DrawLegend(QPainter& painter, const waveform::Preview& p, const QRect& strip) {
    const QFontMetrics fm = painter.fontMetrics();
    const std::size_t columns = p.table ? p.table->columnCount() : 0;
    const std::size_t fed = FedChannels(p);
    const std::size_t n = p.settings.channels;
    struct Entry {
        QString full, brief;
        std::optional<QColor> color;
    };
    std::vector<Entry> entries;
    for (std::size_t ch = 0; ch < fed && ch < columns; ++ch)
        entries.push_back({QStringLiteral("Ch %1 \u2190 col %2").arg(ch + 1).arg(ch + 1),
                           QString::number(ch + 1), ChannelColor(ch)});
    const QString rest = n == columns + 1 || (columns == 0 && n == 1)
                             ? QStringLiteral("Ch %1").arg(n)
                             : QStringLiteral("Ch %1\u2013%2").arg(columns + 1).arg(n);
    if (columns == 0)
        entries.push_back({rest + QStringLiteral(": no column, 0 V"), rest + QStringLiteral(" 0 V"),
                           ChannelColor(0)});
    else if (n > columns)
        entries.push_back({rest + QStringLiteral(" = Ch %1").arg(columns),
                           QStringLiteral("%1\u2013%2=%3").arg(columns + 1).arg(n).arg(columns),
                           std::nullopt});
    const int swatch = 12;
    // Full texts are used when their total width fits the strip; otherwise brief ones follow a
    // "Ch" prefix, drawn even if they overflow. The legend is right-aligned in the strip either
    // way.
    for (bool full : {true, false}) {
        const auto text = [&](const Entry& e) { return full ? e.full : e.brief; };
        const auto room = [&](const Entry& e) {
            return (e.color ? swatch + 3 : 0) + fm.horizontalAdvance(text(e)) + 10;
        };
        int width = full ? 0 : fm.horizontalAdvance(QStringLiteral("Ch ")) + 4;
        for (const Entry& e : entries)
            width += room(e);
        if (full && width > strip.width()) continue;
        int x = strip.right() - width;
        const int baseline = strip.top() + fm.ascent();
        if (!full) {
            painter.setPen(kAxisText);
            painter.drawText(QPoint(x, baseline), QStringLiteral("Ch"));
            x += fm.horizontalAdvance(QStringLiteral("Ch ")) + 4;
        }
        for (const Entry& e : entries) {
            // next is taken before x moves past the swatch, so each entry advances by exactly
            // room(e).
            const int next = x + room(e);
            if (e.color) {
                const int mid = strip.top() + fm.height() / 2;
                painter.setPen(QPen(*e.color, 2));
                painter.drawLine(x, mid, x + swatch, mid);
                x += swatch + 3;
            }
            // Text is drawn in a darker shade of its channel's colour; the entry for repeated
            // channels has no colour and uses the axis grey.
            painter.setPen(e.color ? e.color->darker(130) : kAxisText);
            painter.drawText(QPoint(x, baseline), text(e));
            x = next;
        }
        return;
    }
}

// Lines on a light backing at the top left of the traces, as many as fit.
void DrawOverlay(QPainter& painter, const QRect& traces,
                 const std::vector<std::pair<QString, QColor>>& lines) {
    const QFontMetrics fm = painter.fontMetrics();
    const int fit = std::max(1, (traces.height() - 2) / fm.height());
    int y = traces.top() + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QString text = lines[i].first;
        // Example: 5 lines with room for 3 show the first three, the third ending in "(+2 more)".
        if (static_cast<int>(i) == fit - 1 && lines.size() > static_cast<std::size_t>(fit))
            text += QStringLiteral("  (+%1 more)").arg(lines.size() - i - 1);
        // Lines too wide for the traces are cut with an ellipsis.
        text = fm.elidedText(text, Qt::ElideRight, traces.width() - 8);
        const QRect box(traces.left() + 2, y, fm.horizontalAdvance(text) + 6, fm.height());
        painter.fillRect(box, QColor(255, 255, 255, 215));
        painter.setPen(lines[i].second);
        painter.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += fm.height();
        if (static_cast<int>(i) + 1 >= fit) break;
    }
}

// Shades from head.row to head.row + 20 when any of that lies in view, with a solid line on the
// left edge. The row label sits at the bottom right of the traces even when the band is out of
// view.
void DrawPlayhead(QPainter& painter, const TPlotFrame& frame, const TPlayhead& head) {
    const QRect& r = frame.traces;
    const double x0 = frame.xOf(static_cast<double>(head.row));
    const double x1 = frame.xOf(static_cast<double>(head.row + 20));
    if (x1 >= r.left() && x0 <= r.right() + 1) {
        const int left = std::max(r.left(), static_cast<int>(std::floor(x0)));
        // right is never left of left, so a band narrower than one column still fills one.
        const int right = std::min(r.right(), std::max(left, static_cast<int>(std::ceil(x1)) - 1));
        painter.fillRect(QRect(QPoint(left, r.top()), QPoint(right, r.bottom())),
                         QColor(0, 0, 0, 40));
        painter.setPen(QPen(kPlayhead, 1));
        painter.drawLine(left, r.top(), left, r.bottom());
    }
    const QFontMetrics fm = painter.fontMetrics();
    const QString text = QStringLiteral("row %1 of %2, pass %3")
                             .arg(Grouped(head.row + 1), Grouped(head.rows))
                             .arg(head.pass);
    const QRect box(r.right() - fm.horizontalAdvance(text) - 8, r.bottom() - fm.height(),
                    fm.horizontalAdvance(text) + 6, fm.height());
    painter.fillRect(box, QColor(255, 255, 255, 215));
    painter.setPen(kPlayhead);
    painter.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawReadout(QPainter& painter, const QRect& traces, int x, const QStringList& lines) {
    const QFontMetrics fm = painter.fontMetrics();
    int width = 0;
    for (const QString& l : lines)
        width = std::max(width, fm.horizontalAdvance(l));
    // The dotted pointer line is drawn even when there are no lines, which is how a readout kept
    // out of the plot still shows the pointer.
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DotLine));
    painter.drawLine(x, traces.top(), x, traces.bottom());
    if (lines.isEmpty()) return;
    // Beside the pointer, on the side with room; lines that do not fit are cut.
    const int rows =
        std::min<int>(static_cast<int>(lines.size()), std::max(1, traces.height() / fm.height()));
    QRect box(x + 8, traces.top() + 1, width + 8, rows * fm.height() + 2);
    // The box moves to the left of the pointer when it would pass the traces' right edge.
    if (box.right() > traces.right()) box.moveRight(x - 8);
    painter.fillRect(box, QColor(255, 255, 240, 235));
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (int i = 0; i < rows; ++i) {
        // The first line is the row and time in black; line i belongs to channel i − 1, matching
        // ReadoutLines.
        painter.setPen(i == 0 ? QColor(Qt::black) : ChannelColor(static_cast<std::size_t>(i - 1)));
        painter.drawText(QPoint(box.left() + 4, box.top() + 1 + i * fm.height() + fm.ascent()),
                         lines[i]);
    }
}

} // namespace

// scanAt and xOf are inverses. Example: traces from x 50 and 500 wide, with first 0 and count
// 1000, map x 300 to scan 500 and back. The width is at least 1, so neither divides by zero.
double TPlotFrame::scanAt(int x) const {
    return first + (x - traces.left()) * count / std::max(1, traces.width());
}

double TPlotFrame::xOf(double scan) const {
    return traces.left() + (scan - first) * std::max(1, traces.width()) / count;
}

// Colours repeat every 16 channels: index 16 gets index 0's colour.
QColor ChannelColor(std::size_t ch) {
    return QColor::fromRgb(kColors[ch % kColors.size()]);
}

TPlotFrame PlotFrame(const QRect& area, const QFontMetrics& fm, const waveform::Preview* preview,
                     const TPlotWindow& window) {
    TPlotFrame f;
    // The left margin fits a "-10 V" label, the top leaves one text line for the legend and the
    // bottom one for the time labels. The traces are at least 4 pixels high.
    const int leftMargin = fm.horizontalAdvance(QStringLiteral("-10 V")) + 6;
    f.traces = QRect(area.left() + leftMargin, area.top() + fm.height() + 3,
                     area.width() - leftMargin - 4, area.height() - 2 * fm.height() - 5);
    f.traces.setHeight(std::max(f.traces.height(), 4));
    const std::size_t scans = ScansOf(preview);
    // A window with a positive count is used as given. Otherwise the frame spans the whole data,
    // and at least one scan, so count stays above 0 for xOf.
    f.count = window.count > 0 ? window.count : std::max<double>(1, scans);
    f.first = window.count > 0 ? window.first : 0;
    return f;
}

QStringList ReadoutLines(const waveform::Preview& p, std::size_t row, double rateHz) {
    QStringList lines;
    // An empty list when nothing is converted or the row is past the data.
    if (!p.buffer || row >= p.envelope.scans()) return lines;
    lines << QStringLiteral("row %1, %2 s")
                 .arg(Grouped(row + 1))
                 .arg(QString::number(static_cast<double>(row) / rateHz, 'g', 7));
    const waveform::ScanBuffer& b = *p.buffer;
    for (std::size_t ch = 0; ch < b.channels; ++ch) {
        const std::uint16_t code = b.codes[row * b.channels + ch];
        lines << QStringLiteral("Ch %1: %2 V  %3")
                     .arg(ch + 1)
                     .arg(waveform::CodeToVolts(code, p.settings.channelRange(ch)), 0, 'f', 4)
                     .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return lines;
}

void PaintPlotBase(QPainter& painter, const QRect& area, const waveform::Preview* preview,
                   const TPlotWindow& window, const TPlotDecor& decor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, Qt::white);
    const QFontMetrics fm = painter.fontMetrics();
    // With no table the area shows only the prompt text.
    if (!preview || !preview->table) {
        painter.setPen(kAxisText);
        painter.drawText(area, Qt::AlignCenter,
                         QStringLiteral("Load a table to see what Play sends"));
        painter.restore();
        return;
    }
    const TPlotFrame frame = PlotFrame(area, fm, preview, window);
    const QRect& traces = frame.traces;
    const QRect legend(traces.left(), area.top() + 1, traces.width(), fm.height());
    VoltAxis axis = AxisFor(preview);
    axis.traces = traces;
    const std::size_t scans = ScansOf(preview);

    DrawVoltGrid(painter, axis, preview, area);
    DrawTimeAxis(painter, frame, decor.rateHz, scans, traces.bottom() + 2 + fm.ascent());
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(traces.adjusted(-1, -1, 0, 0));
    DrawLegend(painter, *preview, legend);

    if (preview->buffer) {
        painter.save();
        painter.setClipRect(traces);
        // Stale traces are drawn at 35% opacity.
        if (decor.stale) painter.setOpacity(0.35);
        // The first channel on top.
        for (std::size_t ch = FedChannels(*preview); ch-- > 0;)
            DrawTrace(painter, *preview, ch, frame, axis);
        painter.restore();
    }

    // The note comes first, then the warnings, then "converting…", so when room runs short the
    // last ones are the first to fold into the "+n more" count.
    std::vector<std::pair<QString, QColor>> overlay;
    if (!decor.note.isEmpty()) overlay.emplace_back(decor.note, kNote);
    for (const std::string& w : preview->warnings)
        overlay.emplace_back(QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())),
                             kWarning);
    if (decor.converting) overlay.emplace_back(QStringLiteral("converting\u2026"), kNote);
    DrawOverlay(painter, traces, overlay);

    painter.restore();
}

void PaintPlotMarks(QPainter& painter, const QRect& area, const waveform::Preview* preview,
                    const TPlotWindow& window, const TPlotDecor& decor) {
    const std::size_t scans = ScansOf(preview);
    if (!preview || !preview->table) return;
    painter.save();
    const TPlotFrame frame = PlotFrame(area, painter.fontMetrics(), preview, window);
    if (decor.playhead) DrawPlayhead(painter, frame, *decor.playhead);
    // The readout is drawn only for fresh data and a pointer over existing scans. With
    // readoutInPlot false, only the pointer line is drawn.
    if (decor.hoverX && scans > 0 && !decor.stale) {
        const double s = frame.scanAt(*decor.hoverX);
        if (s >= 0 && s < static_cast<double>(scans))
            DrawReadout(painter, frame.traces, *decor.hoverX,
                        decor.readoutInPlot
                            ? ReadoutLines(*preview, static_cast<std::size_t>(s), decor.rateHz)
                            : QStringList());
    }
    painter.restore();
}

void PaintPlot(QPainter& painter, const QRect& area, const waveform::Preview* preview,
               const TPlotWindow& window, const TPlotDecor& decor) {
    // The base goes first, so the playhead and readout lie over the traces and overlays.
    PaintPlotBase(painter, area, preview, window, decor);
    PaintPlotMarks(painter, area, preview, window, decor);
}
