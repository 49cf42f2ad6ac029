#pragma once
// The bar under the plot that offers what the reading found: the hint with a
// button that applies it, and for a column rising like a time axis one button
// for each thing it can do (play as a channel, give the rate, give the times
// to resample at). It takes a row of its own, which the plot gives up, shown
// only while it has something to offer, and closed by its own button.
#include "ui/TableReading.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

struct TReadingOffer {
    QString hint;                    // "lines 1-2 are a header and column 1 is time"; empty: none
    QString time;                    // the time column and what it does now; empty: none
    std::optional<TTimeUse> timeUse; // what it does now; none: it is left out
    int rateHz = 0;                  // the rate Resample would use
    QString refused;                 // why the last thing asked of it could not be done
};

class TReadingBar : public QFrame {
public:
    struct Actions {
        std::function<void()> applyHint;
        std::function<void(TTimeUse)> useTime;
        std::function<void()> openReading;
    };
    TReadingBar(QWidget& parent, Actions actions);

    void offer(const TReadingOffer& offer);
    // Places the bar (and the plot beside it) whenever it shows, hides or
    // changes its content.
    void setPlacer(std::function<void()> placer) { placer_ = std::move(placer); }
    const TReadingOffer& offered() const { return offer_; }

    QLabel* HintLabel;
    QPushButton* ApplyHintButton;
    QLabel* TimeLabel;
    QPushButton* TimeChannelButton;
    QPushButton* TimeRateButton;
    QPushButton* TimeResampleButton;
    QPushButton* ReadingButton;
    QPushButton* CloseButton;

private:
    Actions actions_;
    std::function<void()> placer_;
    TReadingOffer offer_;
};
