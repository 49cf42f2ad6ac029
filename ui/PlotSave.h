#pragma once
// The plot's picture and its volts written to files the user names. Nothing
// is written onto a table the window holds (the same file by any name or
// link), and a file is replaced whole or not at all.
#include <QString>

class TPlotView;

enum class TExportSpan { Shown, Whole };

// Each answers why nothing was written, or an empty text once the file is.
QString SavePlotPicture(const TPlotView& view, const QString& path);
QString ExportPlotVolts(const TPlotView& view, const QString& path, TExportSpan span);
