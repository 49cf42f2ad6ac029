#pragma once
// The program's one window: the file chooser, the board range, the rate, the
// channel count, Play and its repeat box, the debug views and the buffer
// buttons. Every control is a member named as on the form, with the same
// objectName; every handler is named after its control and event.
#include "board/PlayerEvents.h"
#include "ui/PlotSource.h"
#include "ui/TableLoader.h"
#include "ui/WindowSession.h"
#include "waveform/Table.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class TAlignLayout;
class TFileChooser;
class TFormPlayback;
class TFormGenerate;
class TFormLoading;
class TFormReading;
class TLineView;
class TPlayController;
class TPlotView;
class TPlotAlone;
class TRecentFiles;
class TRadioGroup;
class TRowSplitter;
class TSplitter;

// The range selector of one table column, in the hidden per-channel panel.
struct TColRange {
    QLabel* ChLabel = nullptr;
    QComboBox* ChCombo = nullptr;
};

class TMainForm : public QWidget {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The start-up selections; they raise no change events.
    void SetDefaults();
    // Shows the file's folder in the chooser, names the file in the edit box
    // and loads it as Load does: the file named on the command line or dropped.
    // path is the file system's bytes, so any name opens (`pellorin FILE`).
    void OpenFile(const std::string& path);
    void OpenFile(const QString& path);
    // A load under way gives up within a fraction of a second once stop asks
    // for it (a quit signal), and keeps nothing of the file.
    void setLoadStop(waveform::StopToken stop) { loadStop_ = stop; }

    // Handlers.
    void FormCreate();
    void LoadButtonClick();
    void MainFileListDblClick();
    void MainFileEditEnter();
    void BoardRangeComboChange();
    void HzRadiosClick();
    void tbHzChange();
    void Splitter1Moved();
    void PlayButtonClick();
    void cbForeverClick();
    void BufDepthButtonClick();
    void BufDepth256ButtonClick();
    void BufDepth1ButtonClick();

    void UpdatePlayEnabled();
    // A load runs on its own thread: from Load until its table, its failure or its cancel.
    bool loading() const;
    TFormLoading& loads() const { return *loading_; }
    // Reads the loaded file again as the reading choice now says (Reading…, the hint).
    void ReadAgain();
    TFormReading& reading() const { return *reading_; }
    TFormGenerate& generating() const { return *generate_; }
    // The plot in a window of its own (true) or back in its band.
    void ShowPlotAlone(bool alone);
    bool plotAlone() const { return plotAlone_; }
    void BuildColRanges(std::size_t count);

    // Ctrl+O: the desktop's file dialog asks for a table, which opens as
    // OpenFile opens it.
    void OpenActionClick();
    // The dialog that asks (parent, folder shown first) and answers a path, or
    // nothing when cancelled: the desktop's unless another is given.
    using TFileDialog = std::function<QString(QWidget*, const QString&)>;
    void setFileDialog(TFileDialog dialog) { fileDialog_ = std::move(dialog); }
    // Esc: a load under way stops; else a repeating stream ends after its
    // current block, as clearing Repeat does.
    void EscapeKeyPress();

    // What the window keeps between launches besides its geometry.
    int plotDelta() const { return plotDelta_; }
    void setPlotDelta(int delta);
    void setPaneWidths(int fileGroup, int rawView);
    bool enterFolder(const std::string& path);
    TRecentFiles& recentFiles() const { return *recent_; }

    const waveform::Table* fileRows() const;
    const std::vector<TColRange>& colRanges() const { return ColRanges; }
    // The Plays and the loaded file.
    const TPlayController& plays() const { return *plays_; }
    // A Play was asked for and the player has not yet said it ended.
    bool playing() const;
    // The Play that streams now (none when none): its table, settings and codes.
    const std::optional<TStreamSource>& playingSource() const;
    // The table and settings the next Play takes.
    TNextPlay nextPlay() const;
    // The pipeline's session: the table, the settings written into it, and
    // the conversion the plot draws and Play sends.
    const pipeline::Session& session() const { return session_.session(); }

    TSplitter* FileSplitter;
    QGroupBox* FileGroup;
    QComboBox* MainDriveCombo;
    QListWidget* MainDirList;
    QListWidget* MainFileList;
    QLineEdit* MainFileEdit;
    QWidget* MainPanel;
    QWidget* Panel2;
    QGroupBox* GroupBox1;
    QComboBox* BoardRangeCombo;
    TRadioGroup* HzRadios;
    QSlider* tbHz;
    QLabel* lblHz;
    QGroupBox* ColRangeGroup;
    QLabel* FileLabel;
    QLabel* PlayReportLabel;
    QLabel* Label1;
    QPushButton* LoadButton;
    QPushButton* PlayButton;
    QCheckBox* cbForever;
    QComboBox* cbNumDACs;
    QGroupBox* GroupBox2;
    QWidget* Panel1;
    QCheckBox* cbDisplayBuffer;
    QCheckBox* cbDisplayFile;
    TLineView* CountDataMemo;
    TSplitter* Splitter1;
    TLineView* FileDataMemo;
    QCheckBox* cbPadRaw;
    QPushButton* BufDepthButton;
    QPushButton* BufDepth256Button;
    QPushButton* BufDepth1Button;
    // Not on the form: the plot of what Play sends, in the band the hidden
    // per-channel panel leaves empty, and the bar under it that moves the
    // border between it and the debug views.
    TPlotView* WavePlot;
    TRowSplitter* PlotSplitter;
    // In the plot's band while the plot is in a window of its own.
    QWidget* PlotAwayNote;
    QPushButton* PlotBackButton;
    QAction* OpenAction;
    QAction* StopRepeatAction;
    // While a Play streams the plot shows it; checked, it shows what the next Play would send.
    QAction* ShowNextPlay;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The window's groups, as the form lays them out.
    void createControls();
    void createFileGroup(TAlignLayout& formLayout);
    void createRateAndRange();
    void createColumnRanges();
    void createPlot();
    void createPlayControls();
    void createDebugViews();
    void createBufferButtons();
    void layOutMainPanel();
    void setTabOrder();
    void connectHandlers();
    // path: the file system's bytes; shown: the name as the edit box shows it.
    void loadFile(const std::string& path, const QString& shown);
    void readFile();
    // The load's events, on the window's thread.
    void fileTextRead(const std::shared_ptr<const waveform::FileText>& text);
    void loadEnded(TLoadOutcome outcome);
    void loadCancelled();
    // The load gave no table: why (none: the program quits) shows in the file label.
    void loadGaveNothing(const QString& why);
    QString shownName() const;
    // Generate…: a preview in the plot (null: the loaded table again), and OK,
    // after which the generated table is the loaded one.
    void previewGenerated(const waveform::LoadedTable* table);
    void useGenerated(waveform::LoadedTable table);
    // From the player's events, on the window's thread.
    void playStarted(std::uint64_t play, const board::PlayStarted& start);
    void playEnded(std::uint64_t play, const board::PlayResult& result);
    // Shows the loaded table under the current settings once the handler that asks has run.
    void refreshPlot();
    void showPlotSource();
    // Runs a handler's body; a failure ends in the error box, never in the event loop.
    template <class F> void guarded(F&& body);
    // How much taller than designed the plot is in a main panel this high.
    int plotGrowth(int panelHeight) const;
    // The plot's band in the main panel; the reading bar takes its bottom rows.
    QRect plotBand() const;
    void placePlotBand();
    void createWindowActions();

    std::vector<TColRange> ColRanges;
    waveform::StopToken loadStop_;
    TFormReading* reading_ = nullptr;
    TFormGenerate* generate_ = nullptr;
    TFormLoading* loading_ = nullptr;
    bool textShown_ = false; // the file being read has its text in File Data

    TAlignLayout* formLayout_ = nullptr;
    TAlignLayout* mainPanelLayout_ = nullptr;
    TRecentFiles* recent_ = nullptr;
    TFileDialog fileDialog_;
    int plotDelta_ = 0; // the user's change to the plot's share, by the bar under it
    int plotDeltaAtDrag_ = 0;
    bool plotAlone_ = false;
    TPlotAlone* plotWindow_ = nullptr;
    TAlignLayout* debugLayout_ = nullptr;
    TFileChooser* fileChooser_ = nullptr;
    std::unique_ptr<TFormPlayback> playback_;
    // After playback_: the player stops and joins before the events' target goes.
    std::unique_ptr<TPlayController> plays_;
    bool plotRefreshQueued_ = false;
    // The Play that started last, until it ends and says what it sent.
    std::optional<std::pair<std::uint64_t, board::PlayStarted>> lastStart_;
    std::string lastSent_; // what the last Play sent, until another file is read
    TWindowSession session_;
};
