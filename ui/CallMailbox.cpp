#include "ui/CallMailbox.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

void TCallMailbox::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // One event per call: a call that opens a box runs the later ones from
    // the box's own event loop, in order, as queued calls would.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void TCallMailbox::customEvent(QEvent*) {
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    call();
}
