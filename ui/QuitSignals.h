#pragma once
// SIGTERM, SIGINT and SIGHUP close the window as its close button does, so a
// running stream ends after its block and everything is released; an open
// message box is closed first, and none opens after. The program then exits
// with 128 + the signal. A second signal ends the program at once.
#include <atomic>

class QWidget;

// Installs the handlers; the window is closed from its own event loop.
void CloseOnQuitSignals(QWidget& window);

// 0 until one of the signals arrives, then the first one's number.
int QuitSignal();

// Set by the first signal, at once: a load under way looks at it (TMainForm::setLoadStop).
const std::atomic<bool>& QuitRequested();
