#pragma once
// The size the window opens at: large enough that the plot is a readable
// graph, as far as the screen allows, never below the design size.
#include <QSize>

// The client size for a screen whose free area is `available`; frame: what
// the window's frame adds around the client area.
QSize OpeningSize(QSize available, QSize frame);
