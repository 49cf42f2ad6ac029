/*
 * Paints a waveform preview into a rectangle with QPainter. PlotFrame lays out the legend, the
 * strip of notes and warnings, the trace area, and either one lane per shown channel or a single
 * overlaid lane. The Draw helpers then paint grid, time axis, legend, strip and traces against
 * that frame. PaintPlotBase paints the picture and PaintPlotMarks the playhead and hover line;
 * each rebuilds the frame from the same inputs, so both agree on geometry. TPlotFrame maps pixel
 * columns to scans, and TPlotLane maps pixel rows to volts.
 */
#include "plot/PlotPainter.h"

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

// Channels past the table's columns repeat the last fed channel code for code,
// so they are drawn once, under its trace.
std::size_t FedChannels(const waveform::Preview& p) {
    const std::size_t columns = p.table ? p.table->columnCount() : 0;
    // At least one even with no table or no columns. For example, 3 columns and 8 channels give 3,
    // and 10 columns and 8 channels give 8.
    return std::max<std::size_t>(1, std::min(columns, p.settings.channels));
}

bool Laned(const waveform::Preview& p, const TPlotLook& look) {
    // Lanes forces one lane per channel. Auto splits once the fed channels reach kLanesFrom, and
    // any other mode overlays.
    return look.lanes == TLaneMode::Lanes ||
           (look.lanes == TLaneMode::Auto && FedChannels(p) >= kLanesFrom);
}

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
const QColor kHidden(185, 185, 185);
const QColor kLaneRule(200, 200, 200);

QString Grouped(qulonglong n) {
    // The English locale gives comma thousands whatever the system locale is, e.g. 1234567 becomes
    // "1,234,567".
    return QLocale(QLocale::English).toString(n);
}

QString VoltText(double v, int decimals) {
    // Anything that rounds to zero at these decimals becomes 0: with 2 decimals, -0.004 shows as
    // "0.00 V".
    if (std::abs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0; // no "-0"
    return QString::number(v, 'f', decimals) + QStringLiteral(" V");
}

// 1, 2 or 5 times a power of ten, at least `least`.
double NiceStep(double least) {
    // Zero, negative or NaN input gives 1. For 0.37, p is 0.1 and the first fitting multiple is
    // 0.5; for 0.7 it is 1.0, the factor 10 in the list.
    if (!(least > 0)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(least)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= least) return m * p;
    return 10 * p;
}

// The decimals that tell grid lines `step` apart.
int DecimalsFor(double step) {
    // Step 0.5 gives 1 decimal, 2 gives 0 and 0.05 gives 2. The 1e-9 keeps a power of ten whose
    // logarithm lands just below the integer from getting an extra decimal.
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

// The volts every channel's codes can stand for, all ranges together.
std::pair<double, double> OverlaidSpan(const waveform::Preview* p) {
    // Without a preview the overlaid lane spans 0 to 10 V.
    if (!p) return {0, 10};
    const int board = p->settings.boardRange;
    // Starts from the board range and widens by each channel's range, so one lane holds every
    // channel's full swing.
    double bottom = waveform::RangeLowVolts(board), top = waveform::RangeHighVolts(board);
    for (std::size_t ch = 0; ch < p->settings.channels; ++ch) {
        bottom = std::min(bottom, waveform::RangeLowVolts(p->settings.channelRange(ch)));
        top = std::max(top, waveform::RangeHighVolts(p->settings.channelRange(ch)));
    }
    return {bottom, top};
}

TPlotLane MakeLane(QRect rect, std::optional<std::size_t> channel, std::pair<double, double> span,
                   const TVoltZoom& zoom) {
    TPlotLane lane;
    lane.rect = rect;
    lane.channel = channel;
    lane.fullBottom = span.first;
    lane.fullTop = span.second;
    // The zoom's lo and hi are fractions of the full span: a span of -10..10 with zoom 0.25..0.75
    // shows -5..5 V.
    const double whole = span.second - span.first;
    lane.bottom = span.first + zoom.lo * whole;
    lane.top = span.first + zoom.hi * whole;
    return lane;
}

std::size_t ScansOf(const waveform::Preview* p) {
    // No buffer counts as no scans, whatever the envelope holds.
    return p && p->buffer ? p->envelope->scans() : 0;
}

// Lowest and highest code of channel ch over the entries of a level that
// start within scans [begin, end), at least one.
std::pair<std::uint16_t, std::uint16_t> LevelRange(const waveform::Envelope::Level& level,
                                                   std::size_t channels, std::size_t ch,
                                                   std::size_t begin, std::size_t end) {
    // Entry indices come from scan / span, kept inside the level and at least one entry long. With
    // span 16 and scans [40, 70), entries 2 and 3 are read, covering scans 32..63.
    std::size_t first = std::min(begin / level.span, level.entries - 1);
    const std::size_t last = std::clamp(end / level.span, first + 1, level.entries);
    // Start values any entry replaces; since at least one entry is read, the result is never the
    // starting pair.
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (std::size_t e = first; e < last; ++e) {
        lo = std::min(lo, level.min[e * channels + ch]);
        hi = std::max(hi, level.max[e * channels + ch]);
    }
    return {lo, hi};
}

void DrawTrace(QPainter& painter, const waveform::Preview& p, std::size_t ch,
               const TPlotFrame& frame, const TPlotLane& lane) {
    const waveform::ScanBuffer& buffer = *p.buffer;
    const std::size_t scans = p.envelope->scans();
    const int g = p.settings.channelRange(ch);
    // Code to pixel row, precomputed per code would cost 64k entries a channel;
    // two multiplications do.
    const double v0 = waveform::CodeToVolts(0, g);
    // yOf turns a code into volts as the volts of code 0 plus a fixed step per code, then into a
    // row by the lane.
    const double perCode = waveform::CodeToVolts(1, g) - v0;
    const auto yOf = [&](std::uint16_t code) {
        return static_cast<int>(std::lround(lane.y(v0 + perCode * code)));
    };
    painter.setPen(QPen(ChannelColor(ch), 1));
    const QRect& r = frame.traces;
    // At one scan or more per pixel column, each column becomes one vertical min–max stroke from
    // the envelope; below that, the codes are drawn as steps.
    const double perPixel = frame.count / r.width();
    if (perPixel >= 1) {
        // The coarsest level whose entries are no wider than a pixel column: a
        // column reads 1 to 16 of its entries, its edges rounded to theirs.
        const waveform::Envelope::Level* level = nullptr;
        // Keeps the last level in the list whose span fits a column. If none fits, level stays
        // null and the envelope's range reads the raw buffer instead.
        for (const waveform::Envelope::Level& l : p.envelope->levels())
            if (static_cast<double>(l.span) <= perPixel) level = &l;
        QVector<QLine> lines;
        lines.reserve(r.width());
        bool havePrev = false;
        std::uint16_t prevLo = 0, prevHi = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            const double from = frame.scanAt(x);
            const double to = frame.scanAt(x + 1);
            // Columns wholly before scan 0 or past the last scan draw nothing and leave the join
            // state as it was.
            if (to <= 0 || from >= static_cast<double>(scans)) continue;
            const auto b = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
            auto e = static_cast<std::size_t>(std::min<double>(scans, std::floor(to)));
            // Rounding can make a column's scans empty, so it is given at least one scan.
            if (e <= b) e = b + 1;
            auto [lo, hi] = level ? LevelRange(*level, buffer.channels, ch, b, e)
                                  : p.envelope->range(buffer, ch, b, e);
            const std::uint16_t ownLo = lo, ownHi = hi;
            // Joined to the column before, so a jump shows as one stroke.
            if (havePrev) {
                if (ownHi < prevLo) hi = prevLo;
                if (ownLo > prevHi) lo = prevHi;
            }
            lines.append(QLine(x, yOf(lo), x, yOf(hi)));
            // The previous range is the column's own, not its stretched one, so stretching never
            // carries on into later columns.
            prevLo = ownLo;
            prevHi = ownHi;
            havePrev = true;
        }
        painter.drawLines(lines);
        return;
    }
    // Fewer scans than pixels: each code holds for one sample period.
    QPolygon steps;
    // Floor at the start and ceil at the end take in scans only partly in view; the lane's clip
    // rect cuts what overshoots.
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

// Grid lines and their volts for one lane, labels in the margin left of it.
// The channel's number shows where the labels leave room.
void DrawVoltGrid(QPainter& painter, const TPlotLane& lane, const waveform::Preview* p,
                  const QRect& area, bool laned) {
    const QFontMetrics fm = painter.fontMetrics();
    const QRect& r = lane.rect;
    // The label margin runs from the area's left edge to 3 px short of the lane.
    const QRect margin(area.left(), r.top(), r.left() - area.left() - 3, r.height());
    // Lanes tint their labels with their channel's colour, darkened; the overlaid lane uses the
    // axis grey.
    const QColor ink = laned && lane.channel ? ChannelColor(*lane.channel).darker(130) : kAxisText;
    const std::vector<TVoltLabel> labels = VoltLabels(lane, fm, margin, laned);
    for (const TVoltLabel& label : labels) {
        const int y = static_cast<int>(std::lround(lane.y(label.volts)));
        painter.setPen(kGrid);
        painter.drawLine(r.left(), y, r.right(), y);
        // Every label gets its grid line, but text only where VoltLabels gave it a place.
        if (label.place.isNull()) continue;
        painter.setPen(ink);
        painter.drawText(label.place, Qt::AlignRight | Qt::AlignVCenter, label.text);
    }
    std::vector<QRect> taken;
    for (const TVoltLabel& label : labels)
        if (!label.place.isNull()) taken.push_back(label.place);
    // The "Ch n" tag needs a lane about a text line high, and is drawn only if its box shares no
    // rows with any placed label.
    if (laned && lane.channel && r.height() >= fm.height() - 2) {
        const QString tag = QStringLiteral("Ch %1").arg(*lane.channel + 1);
        const QRect box(margin.left(), r.center().y() - fm.height() / 2, fm.horizontalAdvance(tag),
                        fm.height());
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const QRect& t) {
            return t.top() <= box.bottom() && box.top() <= t.bottom();
        });
        if (clear) {
            painter.setPen(ink);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, tag);
        }
    }
    // Board limits are drawn only for the overlaid lane; a lane already spans its channel's own
    // range.
    if (!p || laned) return;
    // The board range's limits: what the outputs can reach at all.
    QPen dashed(kLimit, 1, Qt::DashLine);
    painter.setPen(dashed);
    for (double v : {waveform::RangeLowVolts(p->settings.boardRange),
                     waveform::RangeHighVolts(p->settings.boardRange)}) {
        const int y = static_cast<int>(std::lround(lane.y(v)));
        // When zoomed in, a limit outside the lane is skipped rather than drawn on its edge.
        if (y >= r.top() && y <= r.bottom()) painter.drawLine(r.left(), y, r.right(), y);
    }
}

void DrawTimeAxis(QPainter& painter, const TPlotFrame& frame, double rateHz, std::size_t scans,
                  int baseline) {
    const QFontMetrics fm = painter.fontMetrics();
    const QRect& r = frame.traces;
    const QString widest = QStringLiteral("0.0000 s, row 0,000,000");
    const int labelWidth = fm.horizontalAdvance(widest);
    // As many ticks as labels fit, with 12 px between them and at least one. A 1000 px area with
    // 150 px labels gives 6, so a 10 s window steps NiceStep(1.67) = 2 s.
    const int ticks = std::max(1, r.width() / (labelWidth + 12));
    const double seconds = frame.count / rateHz;
    const double step = NiceStep(seconds / ticks);
    const double t0 = frame.first / rateHz;
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    // The first tick is the first multiple of step at or after the window's start; the 1e-12 keeps
    // a tick that falls on the window's end.
    for (double t = std::ceil(t0 / step) * step; t <= t0 + seconds + 1e-12; t += step) {
        const double scan = t * rateHz;
        const int x = static_cast<int>(std::lround(frame.xOf(scan)));
        if (x < r.left() || x > r.right()) continue;
        painter.setPen(kGrid);
        painter.drawLine(x, r.top(), x, r.bottom());
        painter.setPen(kAxisText);
        QString text = QString::number(t, 'f', decimals) + QStringLiteral(" s");
        const auto row = static_cast<qulonglong>(std::llround(scan));
        // Row numbers are 1-based and shown only for ticks on an existing scan: time 0 is "row 1".
        if (row < scans) text += QStringLiteral(", row ") + Grouped(row + 1);
        const int w = fm.horizontalAdvance(text);
        // The label is centred on its tick but kept within the trace area's width.
        const int left = std::clamp(x - w / 2, r.left(), r.right() - w);
        painter.drawText(QPoint(left, baseline), text);
    }
}

// The rows after the sent ones, faded behind a veil, with a dashed line where
// the sent ones end.
void DrawNotSent(QPainter& painter, const TPlotFrame& frame, std::size_t sentRows,
                 std::size_t scans) {
    // Nothing to veil when every row is sent.
    if (sentRows >= scans) return;
    const QRect& r = frame.traces;
    const int x = static_cast<int>(std::lround(frame.xOf(static_cast<double>(sentRows))));
    if (x > r.right()) return;
    // If the boundary lies left of the view, the veil covers the whole trace area.
    const QRect veil(QPoint(std::max(x, r.left()), r.top()), r.bottomRight());
    painter.save();
    painter.fillRect(veil, QColor(255, 255, 255, 190));
    painter.fillRect(veil, QBrush(kHidden, Qt::BDiagPattern));
    // The dashed boundary line only when the boundary itself is in view.
    if (x >= r.left()) {
        painter.setPen(QPen(kNote, 1, Qt::DashLine));
        painter.drawLine(x, r.top(), x, r.bottom());
    }
    const QString text = QStringLiteral("not sent");
    const QFontMetrics fm = painter.fontMetrics();
    // The words only when the veil is wider than them plus 8 px.
    if (veil.width() > fm.horizontalAdvance(text) + 8) {
        painter.setPen(kNote);
        painter.drawText(veil.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
}

// Each entry's text and colour: full names, and the numbers alone for when
// the full names take more than one line.
struct LegendText {
    QString full, brief;
    std::optional<QColor> color;
    std::optional<std::size_t> channel;
};

std::vector<LegendText> LegendTexts(const waveform::Preview& p) {
    const std::size_t columns = p.table ? p.table->columnCount() : 0;
    const std::size_t fed = FedChannels(p);
    const std::size_t n = p.settings.channels;
    std::vector<LegendText> entries;
    // One entry per fed channel that has a column, naming its file column 1-based.
    for (std::size_t ch = 0; ch < fed && ch < columns; ++ch)
        entries.push_back(
            {QStringLiteral("Ch %1 \u2190 col %2").arg(ch + 1).arg(p.table->fileColumn(ch) + 1),
             QString::number(ch + 1), ChannelColor(ch), ch});
    // A single extra channel is named alone: 3 columns and 4 channels give "Ch 4", and 3 columns
    // and 8 give "Ch 4–8".
    const QString rest = n == columns + 1 || (columns == 0 && n == 1)
                             ? QStringLiteral("Ch %1").arg(n)
                             : QStringLiteral("Ch %1\u2013%2").arg(columns + 1).arg(n);
    // With no column, the entry takes channel 0's colour and index, so it toggles channel 0. When
    // channels do not exceed columns, no extra entry is added.
    if (columns == 0)
        entries.push_back({rest + QStringLiteral(": no column, 0 V"), rest + QStringLiteral(" 0 V"),
                           ChannelColor(0), 0});
    else if (n > columns)
        entries.push_back({rest + QStringLiteral(" = Ch %1").arg(columns),
                           QStringLiteral("%1\u2013%2=%3").arg(columns + 1).arg(n).arg(columns),
                           std::nullopt, std::nullopt});
    return entries;
}

// Swatch length in pixels.
constexpr int kSwatch = 12;

// Full names when they fit in one line, else the numbers, over as many lines as they take.
std::vector<TLegendEntry> LayLegend(const waveform::Preview& p, const QFontMetrics& fm,
                                    const QRect& room) {
    const std::vector<LegendText> texts = LegendTexts(p);
    const auto widthOf = [&](const TLegendEntry& e) {
        // Swatch plus a 3 px gap when coloured, the text, then 10 px before the next entry.
        return (e.color ? kSwatch + 3 : 0) + fm.horizontalAdvance(e.text) + 10;
    };
    std::vector<TLegendEntry> full;
    int total = 0;
    for (const LegendText& t : texts) {
        full.push_back({{}, t.channel, t.full, t.color});
        total += widthOf(full.back());
    }
    std::vector<TLegendEntry> entries;
    // Full names only if all of them fit on one line. Otherwise a leading "Ch" entry and the brief
    // numbers, which may wrap.
    if (total <= room.width()) {
        entries = std::move(full);
    } else {
        entries.push_back({{}, std::nullopt, QStringLiteral("Ch"), std::nullopt});
        for (const LegendText& t : texts)
            entries.push_back({{}, t.channel, t.brief, t.color});
    }
    int x = room.left(), y = room.top();
    for (TLegendEntry& e : entries) {
        const int w = widthOf(e);
        // An entry that would pass the right edge starts a new line, unless it is first on its
        // line. One wider than the room keeps its own line, its rect cut to the room's width.
        if (x > room.left() && x + w > room.right() + 1) {
            x = room.left();
            y += fm.height();
        }
        e.rect = QRect(x, y, std::min(w, room.width()), fm.height());
        x += w;
    }
    return entries;
}

void DrawLegend(QPainter& painter, const std::vector<TLegendEntry>& legend, const TPlotLook& look) {
    const QFontMetrics fm = painter.fontMetrics();
    for (const TLegendEntry& e : legend) {
        // Entries without a channel always count as shown. Hidden channels get a grey outlined
        // swatch and grey text.
        const bool shown = !e.channel || look.shown(*e.channel);
        int x = e.rect.left();
        if (e.color) {
            const int mid = e.rect.top() + fm.height() / 2;
            if (shown) {
                painter.setPen(QPen(*e.color, 2));
                painter.drawLine(x, mid, x + kSwatch, mid);
            } else {
                painter.setPen(QPen(kHidden, 1));
                painter.drawRect(x, mid - 2, kSwatch, 4);
            }
            x += kSwatch + 3;
        }
        painter.setPen(!shown ? kHidden : e.color ? e.color->darker(130) : kAxisText);
        painter.drawText(QPoint(x, e.rect.top() + fm.ascent()), e.text);
    }
}

// Words that fit in `width`, a line each; a word wider than that is cut anywhere.
QStringList Wrap(const QString& text, const QFontMetrics& fm, int width) {
    QStringList lines;
    QString line;
    const auto flush = [&] {
        lines << line;
        line.clear();
    };
    // Splits on single spaces; consecutive spaces give empty words that stay in the line.
    for (const QString& word : text.split(QLatin1Char(' '))) {
        QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty()) flush();
        QString rest = word;
        // A word too wide even alone is cut into the longest prefixes that fit, each at least one
        // character.
        while (fm.horizontalAdvance(rest) > width && rest.size() > 1) {
            qsizetype fit = 1;
            while (fit < rest.size() && fm.horizontalAdvance(rest.left(fit + 1)) <= width)
                ++fit;
            lines << rest.left(fit);
            rest = rest.mid(fit);
        }
        line = rest;
    }
    // Always at least one line, even for empty text.
    if (!line.isEmpty() || lines.isEmpty()) flush();
    return lines;
}

QString StripMarker(int first, int rows, int total) {
    // first is 0-based: (4, 3, 20) gives a marker ending "5–7 of 20".
    return QStringLiteral("\u25b2\u25bc %1\u2013%2 of %3")
        .arg(first + 1)
        .arg(first + rows)
        .arg(total);
}

// The note, the warnings and "converting", wrapped to the strip's width, and
// which of them are in sight.
void LayStrip(TPlotFrame& f, const QFontMetrics& fm, const waveform::Preview* p,
              const TPlotDecor& decor, int top, int width, int areaHeight) {
    std::vector<std::pair<QString, QColor>> texts;
    // Order on screen: the note, the send lines (only with a table), the preview's warnings, then
    // "converting".
    if (!decor.note.isEmpty()) texts.emplace_back(decor.note, kNote);
    if (p && p->table)
        for (const QString& line : decor.sends.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts.emplace_back(line, kNote);
    if (p)
        for (const std::string& w : p->warnings)
            texts.emplace_back(QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())),
                               kWarning);
    if (decor.stale) texts.emplace_back(QStringLiteral("converting\u2026"), kNote);
    if (texts.empty()) return;
    // A quarter of the area in text lines, at least 1 and at most stripRowsMost. A 600 px area
    // with 15 px lines gives 10.
    const int most =
        std::clamp(areaHeight / (4 * fm.height()), 1, std::max(1, decor.stripRowsMost));
    const auto wrapAll = [&](int w) {
        f.stripLines.clear();
        for (const auto& [text, color] : texts)
            for (const QString& line : Wrap(text, fm, std::max(20, w)))
                f.stripLines.emplace_back(line, color);
    };
    wrapAll(width - 6);
    const int total = static_cast<int>(f.stripLines.size());
    // When lines will be hidden, rewrap narrower to leave room for the marker. Its width is
    // measured on (total, total, total*10), an extra digit wider than any real marker. The rewrap
    // may add lines.
    if (total > most) {
        wrapAll(width - 12 - fm.horizontalAdvance(StripMarker(total, total, total * 10)));
    }
    const int lines = static_cast<int>(f.stripLines.size());
    f.stripRows = std::min(lines, most);
    // The first shown line follows warningsFrom but keeps the shown rows within the lines: 12
    // lines and 5 rows allow 0..7.
    f.stripFirst = std::clamp(decor.look.warningsFrom, 0, lines - f.stripRows);
    // The strip is as high as its shown rows. When there are no texts, the early return leaves it
    // unset.
    f.strip = QRect(f.traces.left(), top, width, f.stripRows * fm.height());
}

void DrawStrip(QPainter& painter, const TPlotFrame& f) {
    if (f.stripRows == 0) return;
    const QFontMetrics fm = painter.fontMetrics();
    painter.fillRect(f.strip, QColor(255, 250, 235));
    const int total = static_cast<int>(f.stripLines.size());
    for (int i = 0; i < f.stripRows; ++i) {
        const auto& [text, color] = f.stripLines[static_cast<std::size_t>(f.stripFirst + i)];
        painter.setPen(color);
        painter.drawText(QPoint(f.strip.left() + 3, f.strip.top() + i * fm.height() + fm.ascent()),
                         text);
    }
    // The marker only when some lines are out of sight.
    if (total > f.stripRows) {
        const QString marker = StripMarker(f.stripFirst, f.stripRows, total);
        painter.setPen(kAxisText);
        painter.drawText(
            QPoint(f.strip.right() - 3 - fm.horizontalAdvance(marker), f.strip.top() + fm.ascent()),
            marker);
    }
}

void DrawPlayhead(QPainter& painter, const TPlotFrame& frame, const TPlayhead& head) {
    const QRect& r = frame.traces;
    const double x0 = frame.xOf(static_cast<double>(head.row));
    // The playhead band covers 20 rows from head.row and is drawn only where it overlaps the
    // traces. The row label is drawn either way.
    const double x1 = frame.xOf(static_cast<double>(head.row + 20));
    if (x1 >= r.left() && x0 <= r.right() + 1) {
        const int left = std::max(r.left(), static_cast<int>(std::floor(x0)));
        // right is never left of left, so the band is at least one pixel wide.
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
    // The label box sits at the traces' bottom right, 6 px wider than its text.
    const QRect box(r.right() - fm.horizontalAdvance(text) - 8, r.bottom() - fm.height(),
                    fm.horizontalAdvance(text) + 6, fm.height());
    painter.fillRect(box, QColor(255, 255, 255, 215));
    painter.setPen(kPlayhead);
    painter.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void DrawCursorLine(QPainter& painter, const QRect& traces, int x) {
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DotLine));
    painter.drawLine(x, traces.top(), x, traces.bottom());
}

} // namespace

double TPlotFrame::scanAt(int x) const {
    // With traces left 100, width 800, first 0 and count 1600, x = 500 is scan 800; xOf is the
    // inverse. A width of at least 1 keeps the division defined.
    return first + (x - traces.left()) * count / std::max(1, traces.width());
}

double TPlotFrame::xOf(double scan) const {
    return traces.left() + (scan - first) * std::max(1, traces.width()) / count;
}

QColor ChannelColor(std::size_t ch) {
    // Colours repeat every 16 channels: channel 16 shares channel 0's.
    return QColor::fromRgb(kColors[ch % kColors.size()]);
}

double TPlotLane::y(double volts) const {
    const double f = (volts - bottom) / (top - bottom);
    // top maps to rect.top() and bottom to rect.bottom(): with top 10 and height 101, the lane's
    // top volts land on row 10 and its bottom volts on row 110.
    return rect.bottom() - f * (rect.height() - 1);
}

double TPlotLane::voltsAt(double y) const {
    // The inverse of y.
    return bottom + (rect.bottom() - y) / std::max(1, rect.height() - 1) * (top - bottom);
}

const TPlotLane* TPlotFrame::laneAt(int y) const {
    for (const TPlotLane& lane : lanes)
        if (y >= lane.rect.top() && y <= lane.rect.bottom()) return &lane;
    return nullptr;
}

std::optional<std::size_t> TPlotFrame::legendAt(QPoint p) const {
    for (const TLegendEntry& e : legend)
        if (e.channel && e.rect.contains(p)) return e.channel;
    return std::nullopt;
}

std::vector<TVoltLabel> VoltLabels(const TPlotLane& lane, const QFontMetrics& fm,
                                   const QRect& margin, bool laned) {
    const QRect& r = lane.rect;
    // In a lane a label sits at its own volts or not at all, so a short lane
    // shows fewer of them rather than one pulled off its line.
    const int spacing = laned ? fm.height() * 2 : fm.height() * 5 / 2;
    const int rows = std::max(laned ? 2 : 1, r.height() / spacing);
    const double step = NiceStep((lane.top - lane.bottom) / rows);
    const int decimals = DecimalsFor(step);
    std::vector<TVoltLabel> labels;
    QRect last;
    // Starts at the first multiple of step at or above bottom. Both tolerances keep lines exactly
    // on bottom and top despite rounding.
    for (double v = std::ceil(lane.bottom / step - 1e-9) * step; v <= lane.top + step * 1e-6;
         v += step) {
        const int y = static_cast<int>(std::lround(lane.y(v)));
        TVoltLabel label{v, VoltText(v, decimals), {}};
        const QRect place(margin.left(), y - fm.height() / 2, margin.width(), fm.height());
        // Overlaid labels always get a place. In a lane, a label must fit inside the lane, the
        // lane must be two lines high, and the label must not overlap the last placed one.
        const bool fits = !laned || (place.top() >= r.top() && place.bottom() <= r.bottom() + 1);
        const bool labelled = !laned || r.height() >= 2 * fm.height();
        if (labelled && fits && !(laned && !last.isNull() && place.intersects(last))) {
            label.place = place;
            last = place;
        }
        labels.push_back(std::move(label));
    }
    return labels;
}

TPlotFrame PlotFrame(const QRect& area, const QFontMetrics& fm, const waveform::Preview* preview,
                     const TPlotWindow& window, const TPlotDecor& decor) {
    TPlotFrame f;
    // Room for the widest volt label a zoom gives.
    const int leftMargin = fm.horizontalAdvance(QStringLiteral("-10.000 V")) + 6;
    const int left = area.left() + leftMargin;
    const int width = area.width() - leftMargin - 4;
    f.traces = QRect(left, 0, width, 0);
    int top = area.top() + 1;
    if (preview && preview->table) {
        f.legend = LayLegend(*preview, fm, QRect(left, top, width, fm.height()));
        // Below the legend's last line; with an empty legend, one line is still kept.
        top = f.legend.empty() ? top + fm.height() : f.legend.back().rect.bottom() + 1;
    } else {
        top += fm.height();
    }
    top += 2;
    LayStrip(f, fm, preview, decor, top, width, area.height());
    // The traces start 3 px below a strip that has rows.
    if (f.stripRows > 0) top = f.strip.bottom() + 3;
    // One text line is left under the traces for the time axis; the height is kept at 4 or more
    // for small areas.
    f.traces = QRect(QPoint(left, top), QPoint(left + width - 1, area.bottom() - fm.height() - 2));
    f.traces.setHeight(std::max(f.traces.height(), 4));

    const std::size_t scans = ScansOf(preview);
    // A window count of 0 or less shows every scan from 0, and at least one scan on an empty
    // buffer.
    f.count = window.count > 0 ? window.count : std::max<double>(1, scans);
    f.first = window.count > 0 ? window.first : 0;

    f.laned = preview && preview->table && Laned(*preview, decor.look);
    if (!f.laned) {
        f.lanes.push_back(
            MakeLane(f.traces, std::nullopt, OverlaidSpan(preview), decor.look.overlaidZoom));
        return f;
    }
    std::vector<std::size_t> drawn;
    // Lanes only for fed channels that are shown. With none shown there are no lanes, and no
    // traces are drawn.
    for (std::size_t ch = 0; ch < FedChannels(*preview); ++ch)
        if (decor.look.shown(ch)) drawn.push_back(ch);
    const int n = static_cast<int>(drawn.size());
    const int h = f.traces.height();
    for (int k = 0; k < n; ++k) {
        // A rule of one pixel between lanes.
        const int laneTop = f.traces.top() + k * h / n + (k > 0 ? 1 : 0);
        const int laneBottom = std::max(laneTop, f.traces.top() + (k + 1) * h / n - 1);
        const std::size_t ch = drawn[static_cast<std::size_t>(k)];
        const int g = preview->settings.channelRange(ch);
        f.lanes.push_back(
            MakeLane(QRect(QPoint(left, laneTop), QPoint(f.traces.right(), laneBottom)), ch,
                     {waveform::RangeLowVolts(g), waveform::RangeHighVolts(g)},
                     decor.look.laneZoom[ch % decor.look.laneZoom.size()]));
    }
    return f;
}

QStringList ReadoutLines(const waveform::Preview& p, std::size_t row, double rateHz) {
    QStringList lines;
    // Empty without a buffer or for a row past the end.
    if (!p.buffer || row >= p.envelope->scans()) return lines;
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
    if (!preview || !preview->table) {
        painter.setPen(kAxisText);
        // With no preview or table, only decor.empty is drawn, centred.
        painter.drawText(area, Qt::AlignCenter, decor.empty);
        painter.restore();
        return;
    }
    const TPlotFrame frame = PlotFrame(area, fm, preview, window, decor);
    const QRect& traces = frame.traces;
    const std::size_t scans = ScansOf(preview);

    // Grid, axis, rules, frame, legend and strip go first so the traces paint over them; the
    // not-sent veil goes over the traces.
    for (const TPlotLane& lane : frame.lanes)
        DrawVoltGrid(painter, lane, preview, area, frame.laned);
    DrawTimeAxis(painter, frame, decor.rateHz, scans, traces.bottom() + 2 + fm.ascent());
    painter.setPen(kLaneRule);
    for (std::size_t k = 1; k < frame.lanes.size(); ++k)
        painter.drawLine(traces.left(), frame.lanes[k].rect.top() - 1, traces.right(),
                         frame.lanes[k].rect.top() - 1);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(traces.adjusted(-1, -1, 0, 0));
    DrawLegend(painter, frame.legend, decor.look);
    DrawStrip(painter, frame);

    if (preview->buffer) {
        painter.save();
        // Stale traces are faded to 35% opacity until the conversion finishes.
        if (decor.stale) painter.setOpacity(0.35);
        for (const TPlotLane& lane : frame.lanes) {
            // Each lane clips its own traces so they don't spill into the next.
            painter.setClipRect(lane.rect);
            if (lane.channel) {
                DrawTrace(painter, *preview, *lane.channel, frame, lane);
                continue;
            }
            // The first channel on top.
            for (std::size_t ch = FedChannels(*preview); ch-- > 0;)
                if (decor.look.shown(ch)) DrawTrace(painter, *preview, ch, frame, lane);
        }
        painter.restore();
        if (decor.sentRows) DrawNotSent(painter, frame, *decor.sentRows, scans);
    }
    painter.restore();
}

void PaintPlotMarks(QPainter& painter, const QRect& area, const waveform::Preview* preview,
                    const TPlotWindow& window, const TPlotDecor& decor) {
    // The hover line is drawn only for a scan inside the buffer, and not while stale.
    const std::size_t scans = ScansOf(preview);
    if (!preview || !preview->table) return;
    painter.save();
    const TPlotFrame frame = PlotFrame(area, painter.fontMetrics(), preview, window, decor);
    if (decor.playhead) DrawPlayhead(painter, frame, *decor.playhead);
    if (decor.hoverX && scans > 0 && !decor.stale) {
        const double s = frame.scanAt(*decor.hoverX);
        if (s >= 0 && s < static_cast<double>(scans))
            DrawCursorLine(painter, frame.traces, *decor.hoverX);
    }
    painter.restore();
}

void PaintPlot(QPainter& painter, const QRect& area, const waveform::Preview* preview,
               const TPlotWindow& window, const TPlotDecor& decor) {
    // Marks are painted last so the playhead and hover line sit above the traces and veil.
    PaintPlotBase(painter, area, preview, window, decor);
    PaintPlotMarks(painter, area, preview, window, decor);
}
