#pragma once
// Runs the window's event loop until its load or its Play has ended, asleep between events.
#include "ui/MainUnit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// The load's end reaches the window as an event: each one wakes the loop.
inline void WaitForLoadToEnd(const TMainForm& form) {
    while (form.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

inline void WaitForPlayToEnd(const TMainForm& form) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!form.playing()) loop.quit();
    });
    poll.start(20);
    if (form.playing()) loop.exec();
}
