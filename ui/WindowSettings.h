#pragma once
// What the window keeps between launches: its size and place, the widths its
// splitters give, the plot's share of the height, the chooser's folder and the
// last ten tables. The board settings are not kept: each launch starts from
// the defaults.
#include <QSettings>

class TMainForm;

void SaveWindow(const TMainForm& form, QSettings& settings);
// Keeps what the settings do not hold, or hold out of reach (a folder gone).
void RestoreWindow(TMainForm& form, const QSettings& settings);
