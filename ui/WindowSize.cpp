#include "ui/WindowSize.h"

namespace {

// The design size, below which the controls would cover each other.
const QSize kDesignSize(738, 440);
// At this size the plot's band is 270 pixels high: 200 and more are left for
// the plot when the reading bar takes two rows of it.
const QSize kReadableSize(1060, 720);

} // namespace

QSize OpeningSize(QSize available, QSize frame) {
    return kReadableSize.boundedTo(available - frame).expandedTo(kDesignSize);
}
