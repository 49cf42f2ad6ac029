// The window tests share one application object, created before any test runs.
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Whatever a test saves goes to a test location, never the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    // A test closes windows of its own; the application must outlive them.
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
