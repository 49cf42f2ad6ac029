/*
 * Shows the progress of a TTableLoader's load in a file label and as the empty plot's text, with a
 * Cancel button at the label's end. start() hands the work to the loader and starts a 100 ms timer
 * that redraws the progress text. The loader's calls are posted through mailbox_, and its text and
 * done hooks pass on to the window's hooks. ended() stops the timer, hides the button and clears
 * the plot's text. It runs when a load ends, and on cancel() and drop(), but only while a load is
 * running.
 */
#include "ui/FormLoading.h"

#include "ui/CallMailbox.h"
#include "ui/LoadProgressText.h"
#include "ui/PlotView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Often enough to see it move, seldom enough to cost the window nothing.
constexpr int kProgressMs = 100;

} // namespace

TFormLoading::TFormLoading(QLabel& label, TPlotView& plot, Window hooks)
    : QObject(&label), label_(label), plot_(plot), hooks_(std::move(hooks)),
      mailbox_(std::make_unique<TCallMailbox>()) {
    CancelLoadButton = new QPushButton(QStringLiteral("Cancel"), &label);
    CancelLoadButton->setObjectName(QStringLiteral("CancelLoadButton"));
    CancelLoadButton->setToolTip(QStringLiteral("Stops the load (Esc)"));
    CancelLoadButton->setFocusPolicy(Qt::NoFocus);
    CancelLoadButton->hide();
    // The layout belongs to the label, so the stretch pushes the button to the label's right edge.
    auto* row = new QHBoxLayout(&label);
    row->setContentsMargins(0, 2, 4, 2);
    row->addStretch();
    row->addWidget(CancelLoadButton);
    connect(CancelLoadButton, &QPushButton::clicked, this, &TFormLoading::cancel);
    progressTimer_.setInterval(kProgressMs);
    connect(&progressTimer_, &QTimer::timeout, this, &TFormLoading::showProgress);
    loader_ = std::make_unique<TTableLoader>(TTableLoader::Hooks{
        [this](std::function<void()> call) { mailbox_->post(std::move(call)); },
        [this](const std::shared_ptr<const waveform::FileText>& text) { hooks_.text(text); },
        [this](TLoadOutcome outcome) {
            // ended() must run before done. If done's handler starts another load, start() shows
            // the button and starts the timer again, and ended() coming afterwards would undo
            // that.
            ended();
            hooks_.done(std::move(outcome));
        }});
}

TFormLoading::~TFormLoading() = default;

void TFormLoading::start(std::string path, TReading reading, waveform::ConversionSettings convert,
                         const QString& name, waveform::StopToken outer) {
    name_ = name;
    loader_->start(std::move(path), std::move(reading), std::move(convert), outer);
    CancelLoadButton->show();
    progressTimer_.start();
    // The first text appears at once rather than after the timer's first 100 ms.
    showProgress();
}

void TFormLoading::cancel() {
    // With no load running nothing happens, so cancelled is reported only for a real load.
    if (!loader_->loading()) return;
    loader_->cancel();
    ended();
    hooks_.cancelled();
}

// This is the same as cancel(), except that hooks_.cancelled is never called.
void TFormLoading::drop() {
    if (!loader_->loading()) return;
    loader_->cancel();
    ended();
}

void TFormLoading::showProgress() {
    const std::string name = name_.toStdString();
    const QString text = QString::fromStdString(LoadProgressText(name, loader_->progress()));
    label_.setText(text);
    plot_.setEmptyText(text);
}

void TFormLoading::ended() {
    progressTimer_.stop();
    CancelLoadButton->hide();
    plot_.setEmptyText({});
}
