/*
 * A Qt widget that asks a TPreviewWorker for previews and shows only the result numbered like the
 * latest request. Changing the table or settings issues a new request, and received drops any
 * older number. Painting caches a base pixmap keyed on everything it depends on, then draws the
 * playhead and hover marks over it on each paint. A timer polls playheadSource_ while following is
 * on. Wheel and drag events pan the scan window, zoom the volts shown per lane, scroll the
 * warnings strip or toggle channels through the legend.
 */
#include "ui/PlotView.h"

#include "plot/PlotImage.h"
#include "ui/PreviewWorker.h"
#include "waveform/BoardRange.h"

#include <QContextMenuEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// 34 ms gives about 29 polls a second.
constexpr int kStreamingPollMs = 34; // under 30 times a second
// The closest zoom: a scan 32 pixels wide.
constexpr double kPixelsPerScanMax = 32;
// The closest volt zoom: 16 codes across a lane.
constexpr double kLeastVoltShare = 16.0 / 65536;
} // namespace

TPlotView::TPlotView(QWidget* parent) : QWidget(parent) {
    // Tracking delivers move events with no button held, which drives the hover line and readout.
    // The opaque flag fits a paint that always covers the widget with the base pixmap.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    worker_ =
        std::make_unique<TPreviewWorker>([this](std::shared_ptr<const waveform::Preview> p,
                                                std::uint64_t n) { received(std::move(p), n); });
    connect(&pollTimer_, &QTimer::timeout, this, &TPlotView::pollPlayhead);
}

TPlotView::~TPlotView() = default;

void TPlotView::setSource(std::shared_ptr<const waveform::Table> table,
                          waveform::ConversionSettings settings,
                          std::shared_ptr<const waveform::ScanBuffer> codes, QString title) {
    // The same table and settings are already requested, so only the title changes. The shown
    // title follows only while the shown preview is the current one.
    if (requested_ > 0 && table == askedTable_ && settings == askedSettings_) {
        askedTitle_ = title;
        if (current()) shownTitle_ = std::move(title);
        return;
    }
    // A new table drops the old zoom window.
    if (table != askedTable_) window_ = {};
    askedTable_ = table;
    askedTitle_ = std::move(title);
    askedSettings_ = settings;
    // A null table goes through the worker too, so an older result cannot land after it.
    requested_ = worker_->request(std::move(table), std::move(settings), std::move(codes));
    update();
}

void TPlotView::showMade(std::shared_ptr<const waveform::Preview> made, QString title) {
    if (made->table != askedTable_) window_ = {};
    askedTable_ = made->table;
    askedSettings_ = made->settings;
    askedTitle_ = std::move(title);
    // supersede issues a fresh number, so any worker result still in flight carries an older
    // number and is dropped.
    requested_ = worker_->supersede();
    received(std::move(made), requested_);
}

void TPlotView::received(std::shared_ptr<const waveform::Preview> preview, std::uint64_t number) {
    // A result for settings since changed is dropped: the next one is on its way.
    if (number != requested_) return;
    shown_ = std::move(preview);
    shownNumber_ = number;
    shownTitle_ = askedTitle_;
    if (shown_ && onShown_) onShown_(*shown_);
    update();
}

void TPlotView::setRate(double hz) {
    // The negated test also rejects NaN.
    if (!(hz > 0) || hz == decor_.rateHz) return;
    decor_.rateHz = hz;
    update();
}

void TPlotView::setNote(const QString& note) {
    if (note == decor_.note) return;
    decor_.note = note;
    update();
}

void TPlotView::setEmptyText(const QString& text) {
    // An empty text restores the default from TPlotDecor.
    const QString empty = text.isEmpty() ? TPlotDecor{}.empty : text;
    if (empty == decor_.empty) return;
    decor_.empty = empty;
    update();
}

void TPlotView::setSends(std::optional<std::size_t> sentRows, const QString& text) {
    if (sentRows == decor_.sentRows && text == decor_.sends) return;
    decor_.sentRows = sentRows;
    decor_.sends = text;
    update();
}

void TPlotView::setPlayheadSource(std::function<std::optional<TPlayhead>()> source) {
    playheadSource_ = std::move(source);
}

void TPlotView::followPlayhead(bool on) {
    if (on) {
        // A running timer is left alone so its interval is not restarted.
        if (!pollTimer_.isActive()) pollTimer_.start(kStreamingPollMs);
        return;
    }
    pollTimer_.stop();
    if (!playhead_) return;
    playhead_.reset();
    update();
}

void TPlotView::pollPlayhead() {
    std::optional<TPlayhead> now = playheadSource_ ? playheadSource_() : std::nullopt;
    // Only a change in presence, row, pass or rows triggers a repaint. The playhead sits in the
    // marks layer, so the cached base is reused.
    const bool moved = now.has_value() != playhead_.has_value() ||
                       (now && (now->row != playhead_->row || now->pass != playhead_->pass ||
                                now->rows != playhead_->rows));
    playhead_ = now;
    if (moved) update();
}

std::size_t TPlotView::scans() const {
    return shown_ && shown_->buffer ? shown_->envelope->scans() : 0;
}

TPlotDecor TPlotView::paintDecor() const {
    TPlotDecor decor = decor_;
    decor.playhead = playhead_;
    decor.stale = !current();
    // While a table is converting and nothing of it is shown yet, the empty text counts its rows
    // with English grouping, so 1234567 shows as 1,234,567.
    if (decor.stale && askedTable_ && (!shown_ || !shown_->table))
        decor.empty = QStringLiteral("Converting %1 rows\u2026")
                          .arg(QLocale(QLocale::English)
                                   .toString(static_cast<qulonglong>(askedTable_->rowCount())));
    return decor;
}

TPlotFrame TPlotView::frame() const {
    return PlotFrame(rect(), fontMetrics(), shown_.get(), window_, paintDecor());
}

void TPlotView::fit() {
    window_ = {};
    // Fit shows every scan and resets both the overlaid and the per-lane volt zooms.
    decor_.look.overlaidZoom = {};
    decor_.look.laneZoom = {};
    update();
}

void TPlotView::setLook(const TPlotLook& look) {
    decor_.look = look;
    update();
}

void TPlotView::toggleChannel(std::size_t ch) {
    if (ch >= 32) return;
    // hidden is a bit mask, and channels from 32 up are ignored above since their shift would
    // overflow. Channel 3 flips the bit worth 8.
    decor_.look.hidden ^= 1u << ch;
    update();
}

QStringList TPlotView::stripText() const {
    QStringList lines;
    // The note comes first, then the preview's warnings; the strip's tooltip shows these lines.
    if (!decor_.note.isEmpty()) lines << decor_.note;
    if (shown_)
        for (const std::string& w : shown_->warnings)
            lines << QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size()));
    return lines;
}

QImage TPlotView::picture() const {
    // A null image makes SavePlotPicture refuse.
    if (!shown_ || !shown_->table) return {};
    const waveform::ConversionSettings& s = shown_->settings;
    const std::string_view range = waveform::kRangeNames[static_cast<std::size_t>(s.boardRange) %
                                                         waveform::kRangeNames.size()];
    QString title = shownTitle_;
    title += QStringLiteral("%1%2 on %3 at %4 Hz")
                 .arg(title.isEmpty() ? QString() : QStringLiteral(" \u2014 "))
                 .arg(s.channels == 1 ? QStringLiteral("1 channel")
                                      : QStringLiteral("%1 channels").arg(s.channels))
                 .arg(QString::fromUtf8(range.data(), static_cast<qsizetype>(range.size())))
                 .arg(decor_.rateHz);
    // Each dimension is at least 1200 by 400, so an 800 by 600 widget renders at 1200 by 600.
    return RenderPlot(*shown_, size().expandedTo(QSize(1200, 400)), decor_.rateHz, title, window_,
                      decor_.look);
}

TVoltZoom& TPlotView::zoomOf(std::optional<std::size_t> laneChannel) {
    // The lane's channel wraps modulo the zoom array's size.
    return laneChannel ? decor_.look.laneZoom[*laneChannel % decor_.look.laneZoom.size()]
                       : decor_.look.overlaidZoom;
}

void TPlotView::zoomVolts(std::optional<std::size_t> laneChannel, double y, double factor) {
    const TPlotFrame f = frame();
    const auto lane = std::find_if(f.lanes.begin(), f.lanes.end(),
                                   [&](const TPlotLane& l) { return l.channel == laneChannel; });
    if (lane == f.lanes.end()) return;
    TVoltZoom& z = zoomOf(laneChannel);
    const double whole = lane->fullTop - lane->fullBottom;
    // Zoom is held as lo and hi shares of the lane's full volt range. The pointer's share keeps
    // its place within the view while the span scales. Example: with a zoom of 0 to 1, an anchor
    // of 0.5 and a factor of 0.8, the new zoom runs from 0.1 to 0.9.
    const double anchor = (lane->voltsAt(y) - lane->fullBottom) / whole;
    const double keep = (anchor - z.lo) / (z.hi - z.lo);
    const double span = std::clamp((z.hi - z.lo) * factor, kLeastVoltShare, 1.0);
    const double lo = std::clamp(anchor - keep * span, 0.0, 1.0 - span);
    z = {lo, lo + span};
    update();
}

void TPlotView::setWindow(double first, double count) {
    const double total = static_cast<double>(scans());
    if (total <= 0) return;
    // A scan is never wider than 32 pixels: a 640-pixel trace area allows at least 20 scans. Fewer
    // total scans lower the minimum to the total.
    const double least = std::max(2.0, frame().traces.width() / kPixelsPerScanMax);
    count = std::clamp(count, std::min(least, total), total);
    first = std::clamp(first, 0.0, total - count);
    // A window covering every scan is stored as the empty window, which means all.
    window_ = count >= total ? TPlotWindow{} : TPlotWindow{first, count};
    update();
}

QStringList TPlotView::readoutAt(int x) const {
    if (!shown_ || !current()) return {};
    const double s = frame().scanAt(x);
    // Pointers left or right of the table give no readout, and so does a stale preview.
    if (s < 0 || s >= static_cast<double>(scans())) return {};
    return ReadoutLines(*shown_, static_cast<std::size_t>(s), decor_.rateHz);
}

void TPlotView::paintEvent(QPaintEvent*) {
    const TPlotDecor decor = paintDecor();
    const BaseKey key{size(),         shownNumber_, window_.first, window_.count,
                      decor.rateHz,   decor.note,   decor.sends,   decor.empty,
                      decor.sentRows, current(),    decor.look};
    const qreal ratio = devicePixelRatioF();
    // The base is redrawn only when its key changes, and is sized in device pixels so it stays
    // sharp on high-DPI screens.
    if (base_.isNull() || !(key == baseKey_)) {
        base_ = QPixmap(size() * ratio);
        base_.setDevicePixelRatio(ratio);
        QPainter into(&base_);
        into.setFont(font());
        PaintPlotBase(into, rect(), shown_.get(), window_, decor);
        baseKey_ = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, base_);
    PaintPlotMarks(painter, rect(), shown_.get(), window_, decor);
}

void TPlotView::redraw() {
    // Clearing the base forces a full redraw even with an unchanged key, and repaint paints
    // immediately.
    base_ = QPixmap();
    repaint();
}

void TPlotView::wheelEvent(QWheelEvent* event) {
    const TPlotFrame f = frame();
    // One notch is 120 units. A zero delta, such as a horizontal scroll, is left unaccepted.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    event->accept();
    const QPointF at = event->position();
    if (f.stripRows > 0 && f.strip.contains(at.toPoint())) {
        // Over the warnings strip the wheel scrolls its lines, clamped to the last full page.
        decor_.look.warningsFrom =
            std::clamp(f.stripFirst - static_cast<int>(std::lround(notches)), 0,
                       static_cast<int>(f.stripLines.size()) - f.stripRows);
        update();
        return;
    }
    if (scans() == 0) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl with the pointer over a lane zooms volts; each notch up scales the span by 0.8.
        if (const TPlotLane* lane = f.laneAt(static_cast<int>(at.y())))
            zoomVolts(lane->channel, at.y(), std::pow(0.8, notches));
        return;
    }
    const double anchor = f.first + (at.x() - f.traces.left()) * f.count / f.traces.width();
    const double count = f.count * std::pow(0.8, notches);
    // The scan under the pointer stays under it.
    const double share = (anchor - f.first) / f.count;
    // Example: with first 0, count 1000 and a 500-pixel trace area, a pointer 250 pixels in
    // anchors scan 500. One notch then gives count 800 and first 100.
    setWindow(anchor - share * count, count);
}

void TPlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const TPlotFrame f = frame();
    if (const std::optional<std::size_t> ch = f.legendAt(at)) {
        toggleChannel(*ch);
        return;
    }
    const TPlotLane* lane = f.laneAt(at.y());
    // A press left of the traces starts a volt drag only on a lane, and a press anywhere else
    // pans. The starting state is kept so each move measures from the press.
    if (at.x() < f.traces.left() && !lane) return;
    drag_ = at.x() < f.traces.left() ? Drag::VoltAxis : Drag::Pan;
    dragAt_ = at;
    dragStart_ = {f.first, f.count};
    dragLane_ = lane ? lane->channel : std::nullopt;
    dragZoom_ = lane ? zoomOf(lane->channel) : TVoltZoom{};
    setCursor(drag_ == Drag::Pan ? Qt::ClosedHandCursor : Qt::SizeVerCursor);
}

void TPlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (drag_ == Drag::VoltAxis) {
        // Up zooms in, down zooms out, around the volts first pressed.
        zoomOf(dragLane_) = dragZoom_;
        // The press-time zoom is restored first, so the factor covers the whole drag. Dragging 100
        // pixels down scales the span by about 2.7.
        zoomVolts(dragLane_, dragAt_.y(), std::pow(1.01, at.y() - dragAt_.y()));
        return;
    }
    if (drag_ == Drag::Pan) {
        const TPlotFrame f = frame();
        // Pixels become scans at the press-time count, and the max avoids dividing by zero.
        const double perPixel = dragStart_.count / std::max(1, f.traces.width());
        setWindow(dragStart_.first - (at.x() - dragAt_.x()) * perPixel, dragStart_.count);
        // A zoomed lane also scrolls vertically with the drag, one span share per lane height,
        // clamped to the full range.
        if (!dragZoom_.whole()) {
            const TPlotLane* lane = f.laneAt(dragAt_.y());
            const double span = dragZoom_.hi - dragZoom_.lo;
            const double rows = lane ? std::max(1, lane->rect.height() - 1) : 1;
            const double lo =
                std::clamp(dragZoom_.lo + (at.y() - dragAt_.y()) * span / rows, 0.0, 1.0 - span);
            zoomOf(dragLane_) = {lo, lo + span};
        }
    }
    const TPlotFrame f = frame();
    // The hover line exists only inside the traces.
    decor_.hoverX = f.traces.contains(at) ? std::optional<int>(at.x()) : std::nullopt;
    if (drag_ == Drag::None)
        setCursor(f.legendAt(at)                                 ? Qt::PointingHandCursor
                  : at.x() < f.traces.left() && f.laneAt(at.y()) ? Qt::SizeVerCursor
                                                                 : Qt::CrossCursor);
    hoverTip(at, event->globalPosition().toPoint());
    update();
}

void TPlotView::hoverTip(QPoint at, QPoint global) {
    const TPlotFrame f = frame();
    QStringList lines;
    if (f.stripRows > 0 && f.strip.contains(at))
        lines = stripText(); // each whole, however narrow the strip
    else if (decor_.hoverX && drag_ == Drag::None)
        // The band is too low for a line per channel: the readout is a tooltip.
        lines = readoutAt(at.x());
    // An empty list hides any tooltip still showing.
    if (lines.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(global + QPoint(14, 10), lines.join(QLatin1Char('\n')), this);
}

void TPlotView::mouseReleaseEvent(QMouseEvent*) {
    drag_ = Drag::None;
    setCursor(Qt::CrossCursor);
}

void TPlotView::mouseDoubleClickEvent(QMouseEvent* event) {
    // On the legend it is a second click, not "show everything".
    if (const std::optional<std::size_t> ch = frame().legendAt(event->position().toPoint()))
        toggleChannel(*ch);
    else
        fit();
}

void TPlotView::leaveEvent(QEvent*) {
    // Leaving the widget removes the hover line and the tooltip.
    decor_.hoverX.reset();
    QToolTip::hideText();
    update();
}

void TPlotView::contextMenuEvent(QContextMenuEvent* event) {
    // With no handler set, the context menu does nothing.
    if (menuHandler_) menuHandler_(event->globalPos());
}
