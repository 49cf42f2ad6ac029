#pragma once
// Runs the window's event loop until its Play has ended, asleep between events.
#include "ui/MainUnit.h"

#include <QEventLoop>
#include <QTimer>

inline void WaitForPlayToEnd(const TMainForm& form) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!form.playing()) loop.quit();
    });
    poll.start(20);
    if (form.playing()) loop.exec();
}
