#pragma once
// SIGTERM, SIGINT and SIGHUP close the window as its close button does, so a
// running stream ends after its block and everything is released.
class QWidget;

// Installs the handlers; the window is closed from its own event loop.
void CloseOnQuitSignals(QWidget& window);
