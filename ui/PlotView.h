#pragma once
// The plot of what Play sends: every channel in volts over time, the
// warnings before Play, and a playhead while a Play streams. It converts on a
// worker thread and shows a result only for the settings it was asked last;
// the wheel zooms the time axis around the pointer, Ctrl+wheel or a drag on
// the volt axis zooms the volts, dragging pans, a double-click shows
// everything, a click on the legend hides or shows a channel, and hovering
// reads out one row (or, over the warnings strip, every warning whole).
#include "plot/PlotPainter.h"
#include "waveform/Preview.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TPreviewWorker;

class TPlotView : public QWidget {
public:
    explicit TPlotView(QWidget* parent = nullptr);
    ~TPlotView() override;

    // The table and settings to show; a conversion starts when they differ from
    // the last ones asked for. A null table shows the empty plot.
    // codes: the table already converted with these settings (a stream's):
    // only its envelope and warnings are made. title: the table's name, which
    // a saved picture shows.
    void setSource(std::shared_ptr<const waveform::Table> table,
                   waveform::ConversionSettings settings,
                   std::shared_ptr<const waveform::ScanBuffer> codes = nullptr, QString title = {});
    // A conversion made elsewhere for its table and settings (a load's, made
    // as the file was read): shown at once, as if asked for and converted;
    // a conversion under way for an older request is never shown.
    void showMade(std::shared_ptr<const waveform::Preview> made, QString title);
    void setRate(double hz);
    void setNote(const QString& note);
    const QString& note() const { return decor_.note; }
    // What Play sends of the shown table: its first sentRows rows (none: all
    // of them), the rest faded; and a line in the strip that says so.
    void setSends(std::optional<std::size_t> sentRows, const QString& text);
    std::optional<std::size_t> sentRows() const { return decor_.sentRows; }
    const QString& sends() const { return decor_.sends; }
    // What the plot says while it has nothing to draw.
    QString emptyText() const { return paintDecor().empty; }
    // Said in place of "Load a table…" (a load under way); empty: that again.
    void setEmptyText(const QString& text);
    // Polled at most 30 times a second while the playhead is followed.
    void setPlayheadSource(std::function<std::optional<TPlayhead>()> source);
    // From the player's events: on when a stream starts, off when the last Play ends.
    void followPlayhead(bool on);

    // Told each conversion as it lands on screen (the window keeps it for Play).
    void setOnShown(std::function<void(const waveform::Preview&)> shown) {
        onShown_ = std::move(shown);
    }
    // The preview on screen, and whether it answers the last request.
    const waveform::Preview* preview() const { return shown_.get(); }
    const waveform::Table* askedTable() const { return askedTable_.get(); }
    const waveform::ConversionSettings& askedSettings() const { return askedSettings_; }
    bool current() const { return shownNumber_ == requested_; }
    const TPlotWindow& window() const { return window_; }
    const std::optional<TPlayhead>& playhead() const { return playhead_; }
    // The readout lines for the row under x, as hovering shows them.
    QStringList readoutAt(int x) const;
    // Shows the whole table, every volt.
    void fit();
    // What the user chose to see: lanes, hidden channels, volt zooms.
    const TPlotLook& look() const { return decor_.look; }
    void setLook(const TPlotLook& look);
    void toggleChannel(std::size_t ch);
    // Where everything is drawn now.
    TPlotFrame frame() const;
    // The note and warnings, each whole, a line each.
    QStringList stripText() const;
    double rateHz() const { return decor_.rateHz; }
    // What Save picture writes: the view as pellorin-play --plot draws it, at
    // least as large as its picture.
    QImage picture() const;
    // Files that Save and Export never write onto (the loaded table).
    void setKeptFiles(std::function<QStringList()> files) { keptFiles_ = std::move(files); }
    QStringList keptFiles() const { return keptFiles_ ? keptFiles_() : QStringList(); }
    // Draws the traces anew rather than from the kept picture, and paints now.
    void redraw();
    // What a right-click opens, at the pointer's place on the screen.
    void setMenuHandler(std::function<void(QPoint)> show) { menuHandler_ = std::move(show); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hoverTip(QPoint at, QPoint global);
    TVoltZoom& zoomOf(std::optional<std::size_t> laneChannel);
    // Zooms a lane's volts by `factor` around height y, keeping the volts there in place.
    void zoomVolts(std::optional<std::size_t> laneChannel, double y, double factor);

private:
    void received(std::shared_ptr<const waveform::Preview> preview, std::uint64_t number);
    void pollPlayhead();
    TPlotDecor paintDecor() const;
    std::size_t scans() const;
    void setWindow(double first, double count);

    std::unique_ptr<TPreviewWorker> worker_;
    std::shared_ptr<const waveform::Table> askedTable_;
    waveform::ConversionSettings askedSettings_;
    std::uint64_t requested_ = 0;
    QString askedTitle_;
    std::shared_ptr<const waveform::Preview> shown_;
    std::uint64_t shownNumber_ = 0;
    QString shownTitle_;

    TPlotWindow window_; // count 0: the whole table
    TPlotDecor decor_;
    std::optional<TPlayhead> playhead_;
    std::function<std::optional<TPlayhead>()> playheadSource_;
    QTimer pollTimer_;
    // The traces, axes and texts as last drawn, and what they were drawn for:
    // a playhead or pointer move repaints only the marks over them.
    QPixmap base_;
    struct BaseKey {
        QSize size;
        std::uint64_t shown = 0; // shownNumber_
        double first = 0, count = 0, rateHz = 0;
        QString note, sends, empty;
        std::optional<std::size_t> sentRows;
        bool current = false;
        TPlotLook look;
        bool operator==(const BaseKey&) const = default;
    } baseKey_;
    // A drag in the traces pans (the volts too, when zoomed); one on the volt axis zooms.
    enum class Drag { None, Pan, VoltAxis } drag_ = Drag::None;
    QPoint dragAt_;
    TPlotWindow dragStart_;
    std::optional<std::size_t> dragLane_; // the lane's channel; none: the overlaid axis
    TVoltZoom dragZoom_;
    std::function<void(QPoint)> menuHandler_;
    std::function<QStringList()> keptFiles_;
    std::function<void(const waveform::Preview&)> onShown_;
};
