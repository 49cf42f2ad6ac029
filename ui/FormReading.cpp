/*
 * Holds how the current file is read (its choice, time use and resample rate in reading_) and what
 * the bar under the plot offers. start() resets the choice for a new path. readDone() keeps the
 * hint, time axis, recorded table, refusal and warning of each read and rebuilds the bar's offer,
 * while failed() empties the offer. The bar's buttons, the Reading… dialog and rate changes each
 * change reading_ and then call hooks_.readAgain, which loads the file again and ends in
 * readDone() or failed().
 */
#include "ui/FormReading.h"

#include "board/BoardLimits.h"
#include "ui/PlotView.h"
#include "ui/ReadingBar.h"
#include "ui/ReadingDialog.h"
#include "waveform/Resample.h"

#include <QAction>
#include <QTimer>

#include <filesystem>

namespace {

QString Text(const std::string& s) {
    // The length is passed explicitly, so the whole string is converted from the local 8-bit
    // encoding.
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

TFormReading::TFormReading(TPlotView& plot, QWidget& barParent, QWidget& window, Window hooks)
    : QObject(&window), window_(window), hooks_(std::move(hooks)) {
    // The bar's three callbacks are the hint button, a time-use button and the Reading… button.
    bar_ =
        new TReadingBar(barParent, {[this] { applyHint(); }, [this](TTimeUse use) { useTime(use); },
                                    [this] { openReading(); }});
    ReadingAction = new QAction(QStringLiteral("Reading (lines, &columns, run)\u2026"), this);
    ReadingAction->setObjectName(QStringLiteral("ReadingAction"));
    ReadingAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(ReadingAction, &QAction::triggered, this, &TFormReading::openReading);
    window.addAction(ReadingAction);
    plot.addAction(ReadingAction);
}

TFormReading::~TFormReading() = default;

void TFormReading::start(const std::string& path) {
    std::error_code error;
    // The chooser may move to another folder before the file is read again.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the path cannot be made absolute, it is kept as given.
    path_ = error ? path : absolute.string();
    // hint_ and axis_ are not cleared here; readDone() and failed() replace them.
    reading_ = {};
    refused_.clear();
    warning_.clear();
    recorded_.reset();
}

waveform::LoadedTable TFormReading::readDone(TReadTable read) {
    // failed() clears hint_ and axis_ first, so a read that has no hint or axis leaves none from
    // an earlier read.
    failed();
    hint_ = std::move(read.hint);
    axis_ = std::move(read.axis);
    recorded_ = read.recorded;
    // An empty refusal keeps an earlier one. Only start() and the bar's actions clear it.
    if (!read.refused.empty()) refused_ = read.refused;
    warning_ = std::move(read.warning);
    offer();
    // A rate of zero or less leaves the window's rate as it was.
    if (read.rateHz > 0) hooks_.setRate(read.rateHz);
    return std::move(read.loaded);
}

void TFormReading::failed() {
    // The table read last stays, so that Reading… can mend a choice the file cannot meet.
    hint_.reset();
    axis_.reset();
    bar_->offer({});
}

void TFormReading::offer() {
    TReadingOffer o;
    if (hint_) o.hint = Text(hint_->why);
    if (axis_) {
        const std::size_t col = axis_->fileColumn;
        const bool column = col != waveform::TimeAxis::kNoColumn;
        // The sentence is built as the axis name, then " rises like a time axis " for a file
        // column or ", " for kNoColumn, then the source, ", " and the axis text. The branches
        // below append the time use.
        o.time = Text(waveform::TimeAxisName(*axis_)) +
                 (column ? QStringLiteral(" rises like a time axis ") : QStringLiteral(", ")) +
                 Text(waveform::TimeAxisSource(*axis_)) + QStringLiteral(", ") +
                 Text(waveform::TimeAxisText(*axis_));
        // An explicit Rate or Resample choice comes first. After that, an axis with no file column
        // is marked as unused. Otherwise a column the recorded table has chosen plays as a
        // channel. The last case leaves timeUse at its default.
        if (reading_.time == TTimeUse::Rate) {
            o.timeUse = TTimeUse::Rate;
            o.time += QStringLiteral("; it gives the rate");
        } else if (reading_.time == TTimeUse::Resample) {
            o.timeUse = TTimeUse::Resample;
            o.time += (column ? QStringLiteral("; the other columns are resampled at %1 Hz")
                              : QStringLiteral("; the columns are resampled at %1 Hz"))
                          .arg(reading_.hz);
            if (!warning_.empty()) o.time += QStringLiteral("; warning: ") + Text(warning_);
        } else if (!column) {
            o.timeUse = TTimeUse::Channel; // the columns play as read
            o.time += QStringLiteral("; it is not used");
        } else if (recorded_ && recorded_->chosen(col)) {
            o.timeUse = TTimeUse::Channel;
            o.time += QStringLiteral("; it plays as a channel");
        } else {
            o.time += QStringLiteral("; it does not play");
        }
    }
    // The current rate is included so that the Resample button can name it.
    o.rateHz = hooks_.rate();
    o.refused = Text(refused_);
    bar_->offer(o);
}

void TFormReading::readAgain() {
    // Clearing the flag here also cancels a read that rateChanged() has queued but not yet run.
    readQueued_ = false;
    hooks_.readAgain();
}

void TFormReading::applyHint() {
    if (!hint_) return;
    reading_ = HintedReading(*hint_);
    refused_.clear();
    readAgain();
}

void TFormReading::useTime(TTimeUse use) {
    if (!axis_) return;
    refused_.clear();
    // A Rate use is checked against the board's rate limits before reading_ changes. A refusal
    // only shows its reason and does not read the file again.
    if (use == TTimeUse::Rate) {
        const waveform::AxisRate rate =
            waveform::RateOfTimeAxis(*axis_, board::kMinRateHz, board::kMaxRateHz, "Resample");
        if (!rate.refused.empty()) {
            // Nothing changes: the reason shows where the button was.
            refused_ = rate.refused;
            offer();
            return;
        }
    }
    reading_ = WithTimeUse(reading_, axis_->fileColumn, use, hooks_.rate());
    readAgain();
}

void TFormReading::openReading() {
    // No table has been recorded since start(), so there is nothing to choose from.
    if (!recorded_) return;
    TReadingDialog dialog(&window_, *recorded_, reading_.choice);
    if (dialog.exec() != QDialog::Accepted) return;
    choose(dialog.choice());
}

void TFormReading::choose(const waveform::ReadChoice& choice) {
    // Before any start() there is no file to read again.
    if (path_.empty()) return;
    reading_.choice = choice;
    refused_.clear();
    readAgain();
}

void TFormReading::rateChanged(int hz) {
    // When not resampling, the rate only appears in the Resample button's text.
    if (reading_.time != TTimeUse::Resample) {
        if (axis_) offer(); // the Resample button names the rate
        return;
    }
    if (hz == reading_.hz) return;
    reading_.hz = hz;
    // A drag of the track bar moves it many times: the file is read once it rests.
    if (readQueued_) return;
    readQueued_ = true;
    // The flag is checked again because readAgain() may already have run by another route. For
    // example, a drag that sends 100, 110 and 120 Hz in one turn leaves reading_.hz at 120 and
    // causes one read.
    QTimer::singleShot(0, this, [this] {
        if (readQueued_) readAgain();
    });
}
