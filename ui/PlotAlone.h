#pragma once
// A window of its own for the plot, to see it alone and large; closing it (or
// Escape) gives the plot back to the main window.
#include <QWidget>

#include <functional>

class TPlotAlone : public QWidget {
public:
    // parent: the main window, which owns it and whatever it holds.
    TPlotAlone(QWidget* parent, std::function<void()> closed);

    // Shows `plot` filling the window.
    void hold(QWidget* plot);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> closed_;
    QWidget* plot_ = nullptr;
};
