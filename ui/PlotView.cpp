#include "ui/PlotView.h"

#include "ui/PreviewWorker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kStreamingPollMs = 34; // under 30 times a second
constexpr int kIdlePollMs = 200;
// The closest zoom: a scan 32 pixels wide.
constexpr double kPixelsPerScanMax = 32;
} // namespace

TPlotView::TPlotView(QWidget* parent) : QWidget(parent) {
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
                          waveform::ConversionSettings settings) {
    if (requested_ > 0 && table == askedTable_ && settings == askedSettings_) return;
    if (table != askedTable_) window_ = {};
    askedTable_ = table;
    askedSettings_ = settings;
    // A null table goes through the worker too, so an older result cannot land after it.
    requested_ = worker_->request(std::move(table), std::move(settings));
    update();
}

void TPlotView::received(std::shared_ptr<const waveform::Preview> preview, std::uint64_t number) {
    // A result for settings since changed is dropped: the next one is on its way.
    if (number != requested_) return;
    shown_ = std::move(preview);
    shownNumber_ = number;
    update();
}

void TPlotView::setRate(double hz) {
    if (!(hz > 0) || hz == decor_.rateHz) return;
    decor_.rateHz = hz;
    update();
}

void TPlotView::setNote(const QString& note) {
    if (note == decor_.note) return;
    decor_.note = note;
    update();
}

void TPlotView::nameTable(const std::shared_ptr<const waveform::Table>& table,
                          const QString& name) {
    std::erase_if(names_, [&](const auto& entry) {
        return entry.first.expired() || entry.first.lock() == table;
    });
    names_.emplace_back(table, name);
}

QString TPlotView::tableName(const waveform::Table* table) const {
    for (const auto& [held, name] : names_)
        if (held.lock().get() == table) return name;
    return {};
}

void TPlotView::setPlayheadSource(std::function<std::optional<TPlayhead>()> source) {
    playheadSource_ = std::move(source);
    pollTimer_.start(kIdlePollMs);
}

void TPlotView::pollPlayhead() {
    std::optional<TPlayhead> now = playheadSource_ ? playheadSource_() : std::nullopt;
    const bool moved = now.has_value() != playhead_.has_value() ||
                       (now && (now->row != playhead_->row || now->pass != playhead_->pass ||
                                now->rows != playhead_->rows));
    playhead_ = now;
    const int interval = playhead_ ? kStreamingPollMs : kIdlePollMs;
    if (pollTimer_.interval() != interval) pollTimer_.setInterval(interval);
    if (moved) update();
}

std::size_t TPlotView::scans() const {
    return shown_ && shown_->buffer ? shown_->envelope.scans() : 0;
}

TPlotFrame TPlotView::frame() const {
    return PlotFrame(rect(), fontMetrics(), shown_.get(), window_);
}

void TPlotView::fit() {
    window_ = {};
    update();
}

void TPlotView::setWindow(double first, double count) {
    const double total = static_cast<double>(scans());
    if (total <= 0) return;
    const double least = std::max(2.0, frame().traces.width() / kPixelsPerScanMax);
    count = std::clamp(count, std::min(least, total), total);
    first = std::clamp(first, 0.0, total - count);
    window_ = count >= total ? TPlotWindow{} : TPlotWindow{first, count};
    update();
}

QStringList TPlotView::readoutAt(int x) const {
    if (!shown_ || !current()) return {};
    const double s = frame().scanAt(x);
    if (s < 0 || s >= static_cast<double>(scans())) return {};
    return ReadoutLines(*shown_, static_cast<std::size_t>(s), decor_.rateHz);
}

void TPlotView::paintEvent(QPaintEvent*) {
    TPlotDecor decor = decor_;
    decor.readoutInPlot = false;
    decor.playhead = playhead_;
    decor.converting = !current();
    decor.stale = !current();
    const BaseKey key{size(),       shownNumber_, window_.first, window_.count,
                      decor.rateHz, decor.note,   current()};
    const qreal ratio = devicePixelRatioF();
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
    base_ = QPixmap();
    repaint();
}

void TPlotView::wheelEvent(QWheelEvent* event) {
    const TPlotFrame f = frame();
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || scans() == 0) return;
    const double x = event->position().x();
    const double anchor = f.first + (x - f.traces.left()) * f.count / f.traces.width();
    const double count = f.count * std::pow(0.8, notches);
    // The scan under the pointer stays under it.
    const double share = (anchor - f.first) / f.count;
    setWindow(anchor - share * count, count);
    event->accept();
}

void TPlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragX_ = static_cast<int>(event->position().x());
    const TPlotFrame f = frame();
    dragStart_ = {f.first, f.count};
    setCursor(Qt::ClosedHandCursor);
}

void TPlotView::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (dragX_) {
        const TPlotFrame f = frame();
        const double perPixel = dragStart_.count / std::max(1, f.traces.width());
        setWindow(dragStart_.first - (x - *dragX_) * perPixel, dragStart_.count);
    }
    decor_.hoverX = frame().traces.contains(x, static_cast<int>(event->position().y()))
                        ? std::optional<int>(x)
                        : std::nullopt;
    // The band is too low for a line per channel: the readout is a tooltip.
    const QStringList lines = decor_.hoverX && !dragX_ ? readoutAt(x) : QStringList();
    if (lines.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint() + QPoint(14, 10),
                           lines.join(QLatin1Char('\n')), this);
    update();
}

void TPlotView::mouseReleaseEvent(QMouseEvent*) {
    dragX_.reset();
    setCursor(Qt::CrossCursor);
}

void TPlotView::mouseDoubleClickEvent(QMouseEvent*) {
    fit();
}

void TPlotView::leaveEvent(QEvent*) {
    decor_.hoverX.reset();
    QToolTip::hideText();
    update();
}
