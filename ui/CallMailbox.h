#pragma once
// Calls handed over from any thread to the thread that owns the mailbox (the
// window's), run there one per event in the order they were handed over; a
// call still waiting when the mailbox goes is dropped. The calls travel in a
// queue under a std::mutex and the event that wakes the window carries
// nothing, so ThreadSanitizer sees the handover as the lock it is: a queued
// functor's captures would be written and read on either side of Qt's own
// lock, which it cannot see.
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class TCallMailbox : public QObject {
public:
    explicit TCallMailbox(QObject* parent = nullptr) : QObject(parent) {}

    // Any thread.
    void post(std::function<void()> call);

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};
