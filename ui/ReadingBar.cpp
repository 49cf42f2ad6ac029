/*
 * Builds a two-row bar, the hint row and the time-column row, with one close button spanning both.
 * Each button forwards to one of the Actions given at construction. offer decides which rows show,
 * which time button is disabled and whether the bar shows at all, then calls the placer so the
 * surrounding layout makes room.
 */
#include "ui/ReadingBar.h"

#include "ui/ElidedLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Tab focus only: a click on the button does not take the keyboard focus away from where it
    // was.
    b->setFocusPolicy(Qt::TabFocus);
    // Compact: the bar takes its room from the plot.
    b->setStyleSheet(QStringLiteral("padding: 0px 6px;"));
    return b;
}

QLabel* Label(QWidget* parent, const char* name) {
    // A long text ends in "…"; the tooltip holds it whole.
    auto* l = new TElidedLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TReadingBar::TReadingBar(QWidget& parent, Actions actions)
    : QFrame(&parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("ReadingBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    // Column 0 holds the labels and takes all spare width. Column 3 is used only by the Resample
    // button, and column 4 holds the close button across both rows.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 1, 1, 1);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    HintLabel = Label(this, "HintLabel");
    ApplyHintButton = Button(this, "ApplyHintButton", QStringLiteral("Apply hint"));
    ReadingButton = Button(this, "ReadingButton", QStringLiteral("Reading…"));
    CloseButton = Button(this, "CloseReadingBar", QStringLiteral("×"));
    CloseButton->setFlat(true);
    CloseButton->setToolTip(QStringLiteral("Close this bar until the next load"));
    TimeLabel = Label(this, "TimeLabel");
    TimeChannelButton = Button(this, "TimeChannelButton", QStringLiteral("Play as a channel"));
    TimeRateButton = Button(this, "TimeRateButton", QStringLiteral("Take its rate"));
    TimeResampleButton = Button(this, "TimeResampleButton", QStringLiteral("Resample"));
    grid->addWidget(HintLabel, 0, 0);
    grid->addWidget(ApplyHintButton, 0, 1);
    grid->addWidget(ReadingButton, 0, 2);
    grid->addWidget(CloseButton, 0, 4, 2, 1, Qt::AlignTop);
    grid->addWidget(TimeLabel, 1, 0);
    grid->addWidget(TimeChannelButton, 1, 1);
    grid->addWidget(TimeRateButton, 1, 2);
    grid->addWidget(TimeResampleButton, 1, 3);
    grid->setColumnStretch(0, 1);

    connect(ApplyHintButton, &QPushButton::clicked, this, [this] { actions_.applyHint(); });
    connect(ReadingButton, &QPushButton::clicked, this, [this] { actions_.openReading(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        // The bar stays hidden until the next call to offer, which sets its visibility again; the
        // placer then lays out the plot without it.
        hide();
        if (placer_) placer_();
    });
    connect(TimeChannelButton, &QPushButton::clicked, this,
            [this] { actions_.useTime(TTimeUse::Channel); });
    connect(TimeRateButton, &QPushButton::clicked, this,
            [this] { actions_.useTime(TTimeUse::Rate); });
    connect(TimeResampleButton, &QPushButton::clicked, this,
            [this] { actions_.useTime(TTimeUse::Resample); });
    // Starts hidden because nothing has been offered yet.
    hide();
}

void TReadingBar::offer(const TReadingOffer& offer) {
    offer_ = offer;
    const bool hint = !offer.hint.isEmpty();
    const bool time = !offer.time.isEmpty();
    const QString hintText = hint ? QStringLiteral("hint: ") + offer.hint : QString();
    HintLabel->setText(hintText);
    HintLabel->setToolTip(hintText);
    HintLabel->setVisible(hint);
    ApplyHintButton->setVisible(hint);
    // Reading… and the close button show when either row has something to offer; when neither
    // does, the whole bar hides further down.
    ReadingButton->setVisible(hint || time);
    CloseButton->setVisible(hint || time);
    QString timeText = offer.time;
    // A refusal is appended to the time text, so it shows in the label and is also kept whole in
    // the tooltip.
    if (!offer.refused.isEmpty()) timeText += QStringLiteral("; not done: ") + offer.refused;
    TimeLabel->setText(timeText);
    TimeLabel->setToolTip(timeText);
    for (QWidget* w :
         {static_cast<QWidget*>(TimeLabel), static_cast<QWidget*>(TimeChannelButton),
          static_cast<QWidget*>(TimeRateButton), static_cast<QWidget*>(TimeResampleButton)})
        w->setVisible(time);
    // The button for what the time column does now is disabled; when timeUse is empty (the column
    // is left out), all three stay enabled.
    TimeChannelButton->setEnabled(offer.timeUse != TTimeUse::Channel);
    TimeRateButton->setEnabled(offer.timeUse != TTimeUse::Rate);
    TimeResampleButton->setText(QStringLiteral("Resample at %1 Hz").arg(offer.rateHz));
    TimeResampleButton->setEnabled(offer.timeUse != TTimeUse::Resample);
    setVisible(hint || time);
    // Called after every offer, whether the bar shows or hides, so the plot's room follows the
    // bar.
    if (placer_) placer_();
}
