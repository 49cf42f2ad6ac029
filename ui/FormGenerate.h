#pragma once
// The window's Generate…: the action (Ctrl+G, also in the plot's menu), the
// dialog, which keeps its settings while the program runs, and the tables it
// makes: a preview in the window's plot at every change, the table itself on
// OK.
#include "waveform/Table.h"

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class TGenerateDialog;
class TPlotView;

class TFormGenerate : public QObject {
public:
    struct Window {
        std::function<int()> rate; // the rate Play takes
        // The plot shows this table (null: the window's own again).
        std::function<void(const waveform::LoadedTable*)> preview;
        // OK: the table takes the place of a loaded one.
        std::function<void(waveform::LoadedTable)> use;
    };
    TFormGenerate(TPlotView& plot, QWidget& window, Window hooks);

    QAction* GenerateAction;
    TGenerateDialog& dialog() const { return *dialog_; }
    void open();

private:
    void changed();
    void previewNow();
    void finished(int result);
    // The table the dialog's settings make, or nothing with the reason shown.
    std::optional<waveform::LoadedTable> make();

    Window hooks_;
    TGenerateDialog* dialog_ = nullptr;
    bool previewQueued_ = false;
};
