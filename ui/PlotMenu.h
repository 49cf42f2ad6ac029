#pragma once
// The plot's right-click menu: lanes or overlaid, show all channels, Save
// picture…, Copy picture, Export shown span… and Export whole table…, the
// plot in a window of its own or back, and the window's own actions on the
// plot.
#include <QPoint>

#include <functional>

class TPlotView;

struct TPlotMenuPlace {
    bool alone = false;                // the plot is in a window of its own
    std::function<void()> toggleAlone; // none: the menu offers no move
};

void ShowPlotMenu(TPlotView& view, QPoint globalPos, const TPlotMenuPlace& place);
