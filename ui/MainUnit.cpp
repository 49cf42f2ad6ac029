/*
 * Builds and runs the main window. createControls places each control at fixed design coordinates
 * and registers it with an align layout. The constructor then wires helper objects for rereading,
 * generated tables, playback, play control and background loading, each through callbacks into
 * this form. A load starts in readFile and ends in fileTextRead plus loadEnded or loadCancelled,
 * which hand the table to the play controller and the session. Most changes end in showPlotSource,
 * which rebuilds the next play's settings from the controls and tells the plot what to draw.
 * Closing can be held off until the player reports that the streaming play has ended.
 */
#include "ui/MainUnit.h"

#include "board/BoardLimits.h"
#include "board/Player.h"
#include "pipeline/Settings.h"
#include "ui/AlignLayout.h"
#include "ui/DroppedFile.h"
#include "ui/ErrorBox.h"
#include "ui/FileChooser.h"
#include "ui/Fonts.h"
#include "ui/FormGenerate.h"
#include "ui/FormLoading.h"
#include "ui/FormPlayback.h"
#include "ui/FormReading.h"
#include "ui/ItemHeight.h"
#include "ui/LineSource.h"
#include "ui/LineView.h"
#include "ui/MessageFont.h"
#include "ui/PlayController.h"
#include "ui/PlaySends.h"
#include "ui/PlotAlone.h"
#include "ui/PlotMenu.h"
#include "ui/PlotView.h"
#include "ui/RadioGroup.h"
#include "ui/ReadingBar.h"
#include "ui/RecentFiles.h"
#include "ui/RowSplitter.h"
#include "ui/Splitter.h"
#include "ui/WindowSize.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionSettings.h"
#include "waveform/GeneratedTable.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>

namespace {

// kClientSize is the client area at the design size and kOuterSize the same area with its frame.
// Their difference, 16 by 39 pixels, is used as the frame when the window is centred.
const QSize kClientSize(738, 440);
const QSize kOuterSize(754, 479);
const QSize kMainPanelSize(550, 440);
// The plot's band at the design size, and the bar under it. Of the height the
// window gains, the plot takes kPlotShare; the bar gives it up to kPlotSteal
// pixels more, which the debug views lose.
const QRect kPlotPlace(8, 98, 534, 60);
const QRect kPlotSplitterPlace(8, 158, 534, 2);
// Example: a window 100 pixels taller than the design gives the plot 75 of them, and a drag can
// add up to 25 + 70 more.
constexpr double kPlotShare = 0.75;
constexpr int kPlotSteal = 70;
const QString kFileMask = QStringLiteral("*.tsv");

// Rate of each preset, by item. The first is captioned "&512" for what it sets.
constexpr std::array<double, 5> kPresetHz = {512, 1024, 4096, 1000, 2000};

// The board's outputs: the channel counts offered, and the columns that can ever play.
constexpr int kBoardChannels = board::kChannels;

// The first local file among the dropped items, or an empty string.
std::string DroppedOn(const QMimeData* data) {
    // Nothing to open when there is no mime data or it carries no URLs.
    if (!data || !data->hasUrls()) return {};
    return DroppedFile(data->urls());
}

template <class W> W* Make(QWidget* parent, const char* name, QRect place) {
    // Created with a parent, so Qt's parent ownership deletes it with the form.
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(place);
    return w;
}

template <class W>
W* MakeText(QWidget* parent, const char* name, const QString& text, QRect place) {
    W* w = Make<W>(parent, name, place);
    w->setText(text);
    return w;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, QRect place) {
    QGroupBox* g = Make<QGroupBox>(parent, name, place);
    g->setTitle(title);
    return g;
}

QComboBox* MakeList(QWidget* parent, const char* name, QRect place, int itemHeight) {
    QComboBox* c = Make<QComboBox>(parent, name, place);
    c->setEditable(false);
    // Parented to the combo, so the delegate goes when the combo does.
    c->setItemDelegate(new TItemHeight(itemHeight, c));
    return c;
}

TLineView* MakeMemo(QWidget* parent, const char* name, const QString& text, QRect place) {
    TLineView* m = Make<TLineView>(parent, name, place);
    m->setFont(MemoFont());
    // Starts with the design caption as its single line until real data arrives.
    m->setLines(std::make_shared<TTextLines>(QStringList{text}));
    return m;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Pellorin"));
    QFont designFont(QStringLiteral("MS Sans Serif"));
    designFont.setPointSize(8);
    designFont.setStyleHint(QFont::SansSerif);
    // FormCreate later passes this font through UseMessageFont before setting it again.
    setFont(designFont);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    // Below the design size the controls would cover each other.
    setMinimumSize(kClientSize);
    resize(kClientSize);
    createControls();
    // Three callbacks: one rereads the file, one reads the slider's rate, one sets it.
    reading_ = new TFormReading(*WavePlot, *MainPanel, *this,
                                {[this] { ReadAgain(); }, [this] { return tbHz->value(); },
                                 [this](int hz) { tbHz->setValue(hz); }});
    // When the reading bar needs placing, the main panel realigns, which runs placePlotBand.
    reading_->bar().setPlacer([this] { mainPanelLayout_->realign(); });
    mainPanelLayout_->realign();
    createWindowActions();
    connect(tbHz, &QSlider::valueChanged, reading_, &TFormReading::rateChanged);
    generate_ =
        new TFormGenerate(*WavePlot, *this,
                          {[this] { return tbHz->value(); },
                           [this](const waveform::LoadedTable* t) { previewGenerated(t); },
                           [this](waveform::LoadedTable t) { useGenerated(std::move(t)); }});
    setTabOrder();
    playback_ = std::make_unique<TFormPlayback>(TPlaybackView{
        this, PlayReportLabel, CountDataMemo, cbDisplayBuffer, cbForever,
        [this](std::uint64_t play, const board::PlayStarted& start) { playStarted(play, start); },
        [this](std::uint64_t play) { return plays_->fileName(play); },
        [this](std::uint64_t play, const board::PlayResult& result) { playEnded(play, result); }});
    // Built after playback_, which it takes by reference. The callbacks handed over earlier touch
    // plays_ only when they run, by which time it exists.
    plays_ = std::make_unique<TPlayController>(*playback_);
    loading_ = new TFormLoading(
        *FileLabel, *WavePlot,
        {[this](const std::shared_ptr<const waveform::FileText>& text) { fileTextRead(text); },
         [this](TLoadOutcome outcome) { loadEnded(std::move(outcome)); },
         [this] { loadCancelled(); }});
    connectHandlers();
    FormCreate();
    // Once every control has its designed place, which the anchors keep.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The frame is 16 by 39 pixels, so the window is centred on its outer size, not only on
        // its client area.
        const QSize frame = kOuterSize - kClientSize;
        const QSize opening = OpeningSize(area.size(), frame);
        resize(opening);
        move(area.x() + (area.width() - opening.width() - frame.width()) / 2,
             area.y() + (area.height() - opening.height() - frame.height()) / 2);
    }
}

TMainForm::~TMainForm() = default;

void TMainForm::createControls() {
    // Kept so setPaneWidths can realign the form after resizing the file group.
    auto* formLayout = new TAlignLayout(this, kClientSize);
    formLayout_ = formLayout;
    FileGroup = MakeGroup(this, "FileGroup", QStringLiteral("File"), {0, 0, 185, 440});
    MainPanel = Make<QWidget>(this, "MainPanel", {188, 0, 550, 440});
    createFileGroup(*formLayout);
    // Created with the panel's design size. Every panel control is registered with it in
    // layOutMainPanel.
    mainPanelLayout_ = new TAlignLayout(MainPanel, MainPanel->size());
    createRateAndRange();
    createColumnRanges();
    createPlot();
    createPlayControls();
    createDebugViews();
    createBufferButtons();
    layOutMainPanel();
}

void TMainForm::createFileGroup(TAlignLayout& formLayout) {
    FileSplitter = new TSplitter(this, formLayout, *FileGroup, *MainPanel,
                                 {.bevelled = true, .autoSnap = false, .minSize = 30});
    FileSplitter->setObjectName(QStringLiteral("FileSplitter"));
    FileSplitter->setGeometry(185, 0, 3, 440);
    formLayout.align(FileGroup, TAlign::Left);
    formLayout.align(FileSplitter, TAlign::Left);
    formLayout.align(MainPanel, TAlign::Client);

    auto* fileLayout = new TAlignLayout(FileGroup, FileGroup->size());
    MainDriveCombo = MakeList(FileGroup, "MainDriveCombo", {8, 16, 169, 19}, 16);
    MainDirList = Make<QListWidget>(FileGroup, "MainDirList", {8, 40, 169, 97});
    MainDirList->setItemDelegate(new TItemHeight(16, MainDirList));
    MainFileList = Make<QListWidget>(FileGroup, "MainFileList", {8, 144, 169, 268});
    MainFileList->setItemDelegate(new TItemHeight(13, MainFileList));
    // The box starts with the mask. LoadButtonClick reads that text as "no file chosen".
    MainFileEdit = MakeText<QLineEdit>(FileGroup, "MainFileEdit", kFileMask, {8, 419, 169, 21});
    // A file dropped on the box loads like one dropped anywhere else, instead of pasting its path.
    MainFileEdit->setAcceptDrops(false);
    fileLayout->anchor(MainDriveCombo, akLeft | akTop | akRight);
    fileLayout->anchor(MainDirList, akLeft | akTop | akRight);
    fileLayout->anchor(MainFileList, akLeft | akTop | akRight | akBottom);
    fileLayout->anchor(MainFileEdit, akLeft | akRight | akBottom);
    fileChooser_ = new TFileChooser(*MainDriveCombo, *MainDirList, *MainFileList, *MainFileEdit,
                                    kFileMask, this);
}

void TMainForm::createRateAndRange() {
    Panel2 = Make<QWidget>(MainPanel, "Panel2", {0, 0, 550, 73});
    auto* panel2Layout = new TAlignLayout(Panel2, Panel2->size());
    GroupBox1 = MakeGroup(Panel2, "GroupBox1", QStringLiteral("Board Range"), {0, 0, 161, 73});
    BoardRangeCombo = MakeList(GroupBox1, "BoardRangeCombo", {8, 16, 145, 21}, 13);
    for (std::string_view name : waveform::kRangeNames)
        BoardRangeCombo->addItem(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    HzRadios =
        new TRadioGroup(QStringLiteral("Sample Hz"),
                        {QStringLiteral("&512"), QStringLiteral("&1,024"), QStringLiteral("&4,096"),
                         QStringLiteral("1&000"), QStringLiteral("&2000")},
                        2, Panel2);
    HzRadios->setObjectName(QStringLiteral("HzRadios"));
    HzRadios->setGeometry(161, 0, 161, 73);
    // The preset that is the default rate, if one is.
    const auto preset = std::find(kPresetHz.begin(), kPresetHz.end(), pipeline::kDefaultRateHz);
    if (preset != kPresetHz.end())
        HzRadios->setItemIndex(static_cast<int>(preset - kPresetHz.begin()));
    tbHz = Make<QSlider>(Panel2, "tbHz", {328, 8, 214, 33});
    tbHz->setOrientation(Qt::Horizontal);
    tbHz->setRange(board::kMinRateHz, board::kMaxRateHz);
    tbHz->setPageStep(512);
    tbHz->setTickInterval(1000);
    tbHz->setTickPosition(QSlider::TicksBelow);
    tbHz->setValue(pipeline::kDefaultRateHz);
    // Shows the same default the slider starts at. tbHzChange keeps the two in step afterwards.
    lblHz = MakeText<QLabel>(Panel2, "lblHz",
                             QString::number(pipeline::kDefaultRateHz) + QStringLiteral(" Hz"),
                             {336, 40, 198, 25});
    lblHz->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel2Layout->align(GroupBox1, TAlign::Left);
    panel2Layout->align(HzRadios, TAlign::Left);
    panel2Layout->anchor(tbHz, akLeft | akTop | akRight);
    panel2Layout->anchor(lblHz, akLeft | akTop | akRight);
}

void TMainForm::createColumnRanges() {
    ColRangeGroup = MakeGroup(MainPanel, "ColRangeGroup",
                              QStringLiteral(" per-Channel Ranges derived from file's column data, "
                                             "changing this will scale the data not change the "
                                             "output range "),
                              {0, 73, 550, 64});
    // Stays hidden. BuildColRanges fills it with one selector per column.
    ColRangeGroup->hide();
    FileLabel = Make<QLabel>(MainPanel, "FileLabel", {0, 137, 550, 24});
    FileLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    FileLabel->setTextFormat(Qt::PlainText);
}

void TMainForm::createPlot() {
    // Under the file label, from the Load button's left edge to the Play button's right.
    WavePlot = Make<TPlotView>(MainPanel, "WavePlot", kPlotPlace);
    PlotSplitter = Make<TRowSplitter>(MainPanel, "PlotSplitter", kPlotSplitterPlace);
    // The delta at the start of a drag is stored, and each move sets it to that plus the total
    // drag, so the moves do not add up.
    PlotSplitter->onDrag([this] { plotDeltaAtDrag_ = plotDelta_; },
                         [this](int dy) { setPlotDelta(plotDeltaAtDrag_ + dy); });
    WavePlot->setMenuHandler([this](QPoint at) {
        ShowPlotMenu(*WavePlot, at, {plotAlone_, [this] { ShowPlotAlone(!plotAlone_); }});
    });
    WavePlot->setKeptFiles([this] {
        const TLoadedFile& file = plays_->file();
        // Only a loaded table offers its path to keep. Otherwise the list is empty.
        return file.table ? QStringList{file.path} : QStringList{};
    });
    WavePlot->setOnShown([this](const waveform::Preview& preview) { session_.shown(preview); });
    WavePlot->setPlayheadSource([this]() -> std::optional<TPlayhead> {
        const board::StreamPosition at = plays_->player().position();
        // No playhead while nothing streams.
        if (!at.streaming) return std::nullopt;
        return TPlayhead{at.startRow, at.rows, at.pass};
    });
    // Takes the plot's place and is shown only while the plot sits in its own window.
    PlotAwayNote = Make<QWidget>(MainPanel, "PlotAwayNote", kPlotPlace);
    auto* awayLayout = new QHBoxLayout(PlotAwayNote);
    awayLayout->addStretch();
    awayLayout->addWidget(
        new QLabel(QStringLiteral("The plot is in a window of its own."), PlotAwayNote));
    PlotBackButton = new QPushButton(QStringLiteral("Bring the plot back"), PlotAwayNote);
    PlotBackButton->setObjectName(QStringLiteral("PlotBackButton"));
    awayLayout->addWidget(PlotBackButton);
    awayLayout->addStretch();
    PlotAwayNote->hide();
    connect(PlotBackButton, &QPushButton::clicked, this, [this] { ShowPlotAlone(false); });
    ShowNextPlay = new QAction(QStringLiteral("Show the &next Play"), this);
    ShowNextPlay->setToolTip(QStringLiteral(
        "While a Play streams the plot shows what it sends; checked, it shows what the next "
        "Play would send with the window's table and settings (Ctrl+N)"));
    ShowNextPlay->setObjectName(QStringLiteral("ShowNextPlay"));
    ShowNextPlay->setCheckable(true);
    ShowNextPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addAction(ShowNextPlay);
    // Added to the plot too, so Ctrl+N works while the plot is in its own window.
    WavePlot->addAction(ShowNextPlay);
}

void TMainForm::createPlayControls() {
    PlayReportLabel = Make<QLabel>(MainPanel, "PlayReportLabel", {118, 419, 248, 17});
    PlayReportLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PlayReportLabel->setTextFormat(Qt::PlainText);
    Label1 = MakeText<QLabel>(MainPanel, "Label1", QStringLiteral("number of channels"),
                              {381, 176, 93, 13});
    LoadButton = MakeText<QPushButton>(MainPanel, "LoadButton", QStringLiteral("&Load File"),
                                       {8, 411, 75, 25});
    PlayButton = MakeText<QPushButton>(MainPanel, "PlayButton", QStringLiteral("&Play"),
                                       {373, 411, 169, 25});
    PlayButton->setEnabled(false);
    cbForever = MakeText<QCheckBox>(MainPanel, "cbForever", QStringLiteral("Repeat While Checked"),
                                    {373, 389, 169, 17});
    cbNumDACs = MakeList(MainPanel, "cbNumDACs", {381, 192, 145, 21}, 13);
    // Item index is the channel count minus 1, which is how nextPlay and SetDefaults read it.
    for (int n = 1; n <= kBoardChannels; ++n)
        cbNumDACs->addItem(QString::number(n));
    cbNumDACs->setMaxVisibleItems(16);
}

void TMainForm::createDebugViews() {
    GroupBox2 = MakeGroup(MainPanel, "GroupBox2", QStringLiteral(" Debug Data Display "),
                          {8, 160, 358, 244});
    // The top margin of 15 leaves room for the group's title.
    debugLayout_ = new TAlignLayout(GroupBox2, GroupBox2->size(), QMargins(2, 15, 2, 2));
    Panel1 = Make<QWidget>(GroupBox2, "Panel1", {2, 15, 354, 18});
    cbDisplayBuffer = MakeText<QCheckBox>(Panel1, "cbDisplayBuffer",
                                          QStringLiteral("Show &Raw Data"), {0, 0, 217, 17});
    cbDisplayBuffer->setChecked(true);
    cbDisplayFile = MakeText<QCheckBox>(GroupBox2, "cbDisplayFile",
                                        QStringLiteral("Show &File Data"), {104, 16, 112, 17});
    cbDisplayFile->setChecked(true);
    CountDataMemo =
        MakeMemo(GroupBox2, "CountDataMemo", QStringLiteral("Memo1"), {2, 33, 279, 209});
    FileDataMemo = MakeMemo(GroupBox2, "FileDataMemo", QStringLiteral("Memo2"), {286, 33, 70, 209});
    Splitter1 = new TSplitter(GroupBox2, *debugLayout_, *CountDataMemo, *FileDataMemo, {});
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setGeometry(281, 33, 5, 209);
    Splitter1->setBackgroundRole(QPalette::Highlight);
    Splitter1->setAutoFillBackground(true);
    debugLayout_->align(Panel1, TAlign::Top);
    debugLayout_->align(CountDataMemo, TAlign::Left);
    debugLayout_->align(Splitter1, TAlign::Left);
    debugLayout_->align(FileDataMemo, TAlign::Client);
    // The file check box is only anchored. Splitter1Moved keeps it beside the splitter.
    debugLayout_->anchor(cbDisplayFile, akLeft | akTop);

    cbPadRaw = MakeText<QCheckBox>(MainPanel, "cbPadRaw", QStringLiteral("Pad raw data"),
                                   {96, 416, 97, 17});
    cbPadRaw->setChecked(true);
}

void TMainForm::createBufferButtons() {
    BufDepthButton =
        MakeText<QPushButton>(MainPanel, "BufDepthButton",
                              QStringLiteral("Configure Buffer for 20 deep"), {376, 216, 161, 25});
    BufDepth256Button =
        MakeText<QPushButton>(MainPanel, "BufDepth256Button",
                              QStringLiteral("Configure Buffer for 256 deep"), {376, 248, 161, 25});
    BufDepth1Button =
        MakeText<QPushButton>(MainPanel, "BufDepth1Button",
                              QStringLiteral("Configure Ring for 1 deep (?)"), {376, 288, 161, 25});
}

void TMainForm::layOutMainPanel() {
    mainPanelLayout_->align(Panel2, TAlign::Top);
    mainPanelLayout_->align(ColRangeGroup, TAlign::Top);
    mainPanelLayout_->align(FileLabel, TAlign::Top);
    mainPanelLayout_->anchor(WavePlot, akLeft | akTop | akRight);
    mainPanelLayout_->anchor(PlotSplitter, akLeft | akTop | akRight);
    mainPanelLayout_->anchor(PlayReportLabel, akRight | akBottom);
    mainPanelLayout_->anchor(Label1, akTop | akRight);
    mainPanelLayout_->anchor(LoadButton, akLeft | akBottom);
    mainPanelLayout_->anchor(PlayButton, akRight | akBottom);
    mainPanelLayout_->anchor(cbForever, akRight | akBottom);
    mainPanelLayout_->anchor(cbNumDACs, akTop | akRight);
    mainPanelLayout_->anchor(GroupBox2, akLeft | akTop | akRight | akBottom);
    // Beside the Load button: it stays clear of the debug views as they grow.
    mainPanelLayout_->anchor(cbPadRaw, akLeft | akBottom);
    mainPanelLayout_->anchor(BufDepthButton, akTop | akRight);
    mainPanelLayout_->anchor(BufDepth256Button, akTop | akRight);
    mainPanelLayout_->anchor(BufDepth1Button, akTop | akRight);
    // Registers the plot splitter's design top with plotGrowth, which turns a panel height into
    // the plot's extra height.
    mainPanelLayout_->split(kPlotSplitterPlace.top(), WavePlot,
                            [this](QSize panel) { return plotGrowth(panel.height()); });
    // Near the design width the status line's place reaches over "Pad raw data":
    // its text is centred in the part clear of the check box.
    mainPanelLayout_->afterRealign([this] {
        placePlotBand();
        // Example at the design size: the check box's right edge 192, plus 4, minus the label's x
        // of 118, gives a 78-pixel left margin. That is capped at half the label's width.
        const int clear = cbPadRaw->geometry().right() + 4 - PlayReportLabel->x();
        PlayReportLabel->setContentsMargins(std::clamp(clear, 0, PlayReportLabel->width() / 2), 0,
                                            0, 0);
    });
    mainPanelLayout_->realign();
}

int TMainForm::plotGrowth(int panelHeight) const {
    const int gained = std::max(0, panelHeight - kMainPanelSize.height());
    // Example: a panel 540 tall gains 100, so the plot takes 75 plus the drag delta, kept between
    // 0 and 170.
    return std::clamp(static_cast<int>(gained * kPlotShare) + plotDelta_, 0, gained + kPlotSteal);
}

void TMainForm::setPlotDelta(int delta) {
    const int gained = std::max(0, MainPanel->height() - kMainPanelSize.height());
    const int share = static_cast<int>(gained * kPlotShare);
    // Kept to what the band can take, so a drag past either end does not pile up.
    plotDelta_ = std::clamp(share + delta, 0, gained + kPlotSteal) - share;
    mainPanelLayout_->realign();
}

QRect TMainForm::plotBand() const {
    // 8 pixels at the design width, which is kept as the panel widens, so the band is the panel's
    // width less 16.
    const int rightMargin = kMainPanelSize.width() - (kPlotPlace.x() + kPlotPlace.width());
    return {kPlotPlace.x(), kPlotPlace.y(), MainPanel->width() - rightMargin - kPlotPlace.x(),
            kPlotPlace.height() + plotGrowth(MainPanel->height())};
}

void TMainForm::placePlotBand() {
    QRect band = plotBand();
    if (reading_ && !reading_->bar().isHidden()) {
        TReadingBar& bar = reading_->bar();
        // A row of its own at the band's bottom: the plot gives it up.
        const int height = std::min(bar.sizeHint().height(), band.height());
        bar.setGeometry(band.left(), band.bottom() + 1 - height, band.width(), height);
        band.setBottom(band.bottom() - height);
    }
    PlotAwayNote->setGeometry(band);
    // A detached plot keeps its own window's geometry. Only the note takes the band.
    if (!plotAlone_) WavePlot->setGeometry(band);
}

void TMainForm::ShowPlotAlone(bool alone) {
    // A repeated request does nothing, so the plot is never reparented twice.
    if (alone == plotAlone_) return;
    plotAlone_ = alone;
    PlotAwayNote->setVisible(alone);
    if (alone) {
        // Created once and reused. Closing it brings the plot back through ShowPlotAlone(false).
        if (!plotWindow_) plotWindow_ = new TPlotAlone(this, [this] { ShowPlotAlone(false); });
        plotWindow_->hold(WavePlot);
        plotWindow_->show();
        plotWindow_->raise();
        return;
    }
    // Back on the panel, the realign puts it in the band through placePlotBand.
    WavePlot->setParent(MainPanel);
    WavePlot->show();
    mainPanelLayout_->realign();
    // plotWindow_ is set here: plotAlone_ could only have been true after the branch above created
    // it.
    if (plotWindow_->isVisible()) plotWindow_->hide();
}

void TMainForm::createWindowActions() {
    OpenAction = new QAction(QStringLiteral("&Open\u2026"), this);
    OpenAction->setObjectName(QStringLiteral("OpenAction"));
    OpenAction->setShortcut(QKeySequence::Open);
    connect(OpenAction, &QAction::triggered, this, &TMainForm::OpenActionClick);
    addAction(OpenAction);
    StopRepeatAction = new QAction(QStringLiteral("Stop repeating"), this);
    StopRepeatAction->setObjectName(QStringLiteral("StopRepeatAction"));
    StopRepeatAction->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(StopRepeatAction, &QAction::triggered, this, &TMainForm::EscapeKeyPress);
    addAction(StopRepeatAction);
    recent_ = new TRecentFiles(
        *MainFileEdit, [this](const QString& path) { OpenFile(path); }, this);
    // Kept as a function value, so OpenActionClick reaches the dialog only through it.
    fileDialog_ = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Open a table"), folder,
            QStringLiteral("Tables (*.tsv *.csv *.txt *.lvm);;All files (*)"));
    };
    BufDepthButton->setToolTip(QStringLiteral(
        "Asks the board to keep 20 scans in its output buffer (vendor request 199, value 19)"));
    BufDepth256Button->setToolTip(QStringLiteral(
        "Asks the board to keep 256 scans in its output buffer (vendor request 199, value 255)"));
    BufDepth1Button->setToolTip(QStringLiteral(
        "Asks the board to use an output ring of 1 scan (vendor request 199, value 1); what the "
        "board does with it is not documented"));
    cbPadRaw->setToolTip(QStringLiteral(
        "Kept from the original form: nothing reads it. Play always carries the first 19 scans "
        "once more after the last row, so every block of 20 lies inside the codes"));
    cbForever->setToolTip(QStringLiteral(
        "Checked: Play sends every row in a loop until it is cleared (Esc clears it too). "
        "Clear: Play sends one block, rows 1-20"));
}

void TMainForm::OpenActionClick() {
    guarded([this] {
        // An empty name means the dialog was cancelled, and nothing opens.
        const QString chosen = fileDialog_ ? fileDialog_(this, QDir::currentPath()) : QString();
        if (!chosen.isEmpty()) OpenFile(chosen);
    });
}

void TMainForm::EscapeKeyPress() {
    // Esc cancels a running load first. Only when no load runs does it stop a repeating play.
    if (loading_->loading()) return loading_->cancel();
    if (plays_->playing() && cbForever->isChecked()) cbForever->setChecked(false);
}

void TMainForm::setPaneWidths(int fileGroup, int rawView) {
    // The main panel keeps its designed width at least.
    const int widest = width() - kMainPanelSize.width() - FileSplitter->width();
    // At least 30 pixels, even when the window leaves no room.
    FileGroup->resize(std::clamp(fileGroup, 30, std::max(30, widest)), FileGroup->height());
    formLayout_->realign();
    // 34 pixels of the group box stay clear of the raw view for the file view and the margins.
    const int room = GroupBox2->width() - Splitter1->width() - 34;
    CountDataMemo->resize(std::clamp(rawView, 30, std::max(30, room)), CountDataMemo->height());
    debugLayout_->realign();
    // The realign moved Splitter1, and the file check box follows it here.
    Splitter1Moved();
}

bool TMainForm::enterFolder(const std::string& path) {
    return fileChooser_->enter(path);
}

void TMainForm::setTabOrder() {
    std::vector<QWidget*> chain{MainDriveCombo, MainDirList, MainFileList, MainFileEdit,
                                BoardRangeCombo};
    for (QRadioButton* b : HzRadios->buttons())
        chain.push_back(b);
    chain.insert(chain.end(), {tbHz, LoadButton, PlayButton, cbForever, cbNumDACs, CountDataMemo,
                               FileDataMemo, cbDisplayBuffer, cbDisplayFile, cbPadRaw,
                               BufDepthButton, BufDepth256Button, BufDepth1Button});
    // Chains each widget to the next, so Tab follows the vector's order.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TMainForm::connectHandlers() {
    connect(LoadButton, &QPushButton::clicked, this, &TMainForm::LoadButtonClick);
    connect(MainFileList, &QListWidget::itemDoubleClicked, this, &TMainForm::MainFileListDblClick);
    connect(MainFileEdit, &QLineEdit::returnPressed, this, &TMainForm::MainFileEditEnter);
    connect(BoardRangeCombo, &QComboBox::activated, this, &TMainForm::BoardRangeComboChange);
    connect(&HzRadios->group(), &QButtonGroup::idClicked, this, &TMainForm::HzRadiosClick);
    connect(tbHz, &QSlider::valueChanged, this, &TMainForm::tbHzChange);
    connect(tbHz, &QSlider::valueChanged, this, &TMainForm::refreshPlot);
    connect(BoardRangeCombo, &QComboBox::currentIndexChanged, this, &TMainForm::refreshPlot);
    connect(cbNumDACs, &QComboBox::currentIndexChanged, this, &TMainForm::refreshPlot);
    Splitter1->onMoved([this] { Splitter1Moved(); });
    connect(PlayButton, &QPushButton::clicked, this, &TMainForm::PlayButtonClick);
    connect(cbForever, &QCheckBox::toggled, this, &TMainForm::cbForeverClick);
    connect(cbForever, &QCheckBox::toggled, this, &TMainForm::refreshPlot);
    connect(BufDepthButton, &QPushButton::clicked, this, &TMainForm::BufDepthButtonClick);
    connect(BufDepth256Button, &QPushButton::clicked, this, &TMainForm::BufDepth256ButtonClick);
    connect(BufDepth1Button, &QPushButton::clicked, this, &TMainForm::BufDepth1ButtonClick);
    connect(ShowNextPlay, &QAction::toggled, this, &TMainForm::showPlotSource);
}

template <class F> void TMainForm::guarded(F&& body) {
    try {
        // Any exception from the body is caught here and shown in an error box that names the
        // current file.
        body();
    } catch (...) {
        ShowErrorBox(this, CurrentErrorText(std::current_exception(), plays_->file().name));
    }
}

void TMainForm::FormCreate() {
    QFont f = font();
    UseMessageFont(f);
    setFont(f);
}

void TMainForm::SetDefaults() {
    // Set from the program, so no change handler runs and Play stays as it is.
    const pipeline::Settings defaults;
    // Index is the channel count minus 1, matching the combo's items.
    cbNumDACs->setCurrentIndex(static_cast<int>(defaults.conversion.channels) - 1);
    BoardRangeCombo->setCurrentIndex(defaults.conversion.boardRange);
}

void TMainForm::LoadButtonClick() {
    guarded([this] {
        const QString name = MainFileEdit->text();
        // The mask stands in the box when no file is chosen: the table stays.
        if (name != fileChooser_->mask()) loadFile(fileChooser_->chosenPath(), name);
        UpdatePlayEnabled();
        // At once: the conversion starts before the window repaints.
        showPlotSource();
    });
}

void TMainForm::loadFile(const std::string& path, const QString& name) {
    // Another file is read as written until the user chooses otherwise.
    reading_->start(path);
    // A relative name is resolved against the current directory.
    plays_->reading(name, QFileInfo(name).absoluteFilePath());
    readFile();
}

void TMainForm::ReadAgain() {
    guarded([this] {
        readFile();
        UpdatePlayEnabled();
        showPlotSource();
    });
}

void TMainForm::readFile() {
    // Clears what the previous file left behind before the new load starts: the sent-rows note,
    // the controller's file, the reading state and the session.
    lastSent_.clear();
    plays_->readFailed();
    reading_->failed();
    session_.clear();
    // Cleared so that loadGaveNothing can tell whether the file memo already holds this file's
    // text.
    textShown_ = false;
    // The settings come from the controls now, so the load can convert the table for them as it
    // reads.
    loading_->start(reading_->path(), reading_->reading(), nextPlay().settings, shownName(),
                    loadStop_);
}

bool TMainForm::loading() const {
    return loading_->loading();
}

QString TMainForm::shownName() const {
    const QString name = plays_->file().name;
    const QString shown = QFileInfo(name).fileName();
    return shown.isEmpty() ? name : shown;
}

void TMainForm::fileTextRead(const std::shared_ptr<const waveform::FileText>& text) {
    // With the file view unchecked, the memo keeps whatever it held.
    if (!cbDisplayFile->isChecked()) return;
    FileDataMemo->setLines(std::make_shared<TFileTextLines>(text));
    textShown_ = true;
}

void TMainForm::loadEnded(TLoadOutcome outcome) {
    guarded([this, &outcome] {
        try {
            // Rethrown into the inner try, so a load error becomes the file label's text instead
            // of an error box.
            if (outcome.error) std::rethrow_exception(outcome.error);
            if (outcome.stopped) {
                // The window closes on the quit signal that stopped the load.
                loadGaveNothing({});
            } else {
                // Taken out before readDone consumes the rest of the outcome.
                std::optional<pipeline::Conversion> streamed = std::move(outcome.read->conversion);
                waveform::LoadedTable loaded = reading_->readDone(std::move(*outcome.read));
                // Read before the table is moved into the session and the controller.
                const std::size_t columns = loaded.table->columnCount();
                session_.loaded(loaded.table, loaded.summary, std::move(streamed));
                plays_->loaded(std::move(loaded.table), QString::fromLocal8Bit(loaded.summary));
                FileLabel->setText(plays_->file().summary);
                // A selector per column past the board's outputs would never be used, and a
                // table of a million columns would build two million widgets.
                BuildColRanges(std::min<std::size_t>(columns, kBoardChannels));
                recent_->add(QFile::decodeName(QByteArray::fromStdString(reading_->path())));
            }
        } catch (...) {
            // Any failure here, including the load's own error, ends as the reason after the name
            // on the file label.
            loadGaveNothing(CurrentErrorText(std::current_exception()));
        }
        // Run on every path, so Play and the plot always match what is loaded now.
        UpdatePlayEnabled();
        showPlotSource();
    });
}

void TMainForm::loadCancelled() {
    loadGaveNothing(QStringLiteral("load cancelled"));
    UpdatePlayEnabled();
    showPlotSource();
}

void TMainForm::loadGaveNothing(const QString& why) {
    plays_->readFailed();
    reading_->failed();
    session_.clear();
    // An empty reason blanks the label and leaves the file memo as it is.
    if (why.isEmpty()) return FileLabel->clear();
    // The previous file's text would pass for this one's.
    if (!textShown_) FileDataMemo->clear();
    FileLabel->setText(shownName() + QStringLiteral(" - ") + why);
}

void TMainForm::previewGenerated(const waveform::LoadedTable* table) {
    // A null table returns the plot to the usual source.
    if (!table) return showPlotSource();
    TNextPlay next = nextPlay();
    // Fresh ranges, one per column of the generated table, in place of the selectors built for the
    // loaded file.
    next.settings.columnRanges =
        waveform::FreshColumnRanges(table->table->columnCount(), next.settings.boardRange);
    WavePlot->setNote({});
    WavePlot->setSource(table->table, std::move(next.settings), nullptr,
                        QString::fromStdString(table->summary));
    WavePlot->setRate(tbHz->value());
}

void TMainForm::useGenerated(waveform::LoadedTable table) {
    guarded([this, &table] {
        loading_->drop();
        // No file stands behind it: Reading… has nothing to read again.
        reading_->start({});
        reading_->failed();
        plays_->reading(
            QString::fromLatin1(waveform::kGeneratedName.data(),
                                static_cast<qsizetype>(waveform::kGeneratedName.size())),
            QString());
        if (cbDisplayFile->isChecked())
            FileDataMemo->setLines(std::make_shared<TFileTextLines>(table.table->sharedText()));
        const std::size_t columns = table.table->columnCount();
        session_.loaded(table.table, table.summary);
        plays_->loaded(std::move(table.table), QString::fromStdString(table.summary));
        FileLabel->setText(plays_->file().summary);
        BuildColRanges(std::min<std::size_t>(columns, kBoardChannels));
        UpdatePlayEnabled();
        showPlotSource();
    });
}

void TMainForm::refreshPlot() {
    if (plotRefreshQueued_) return;
    // Several signals in one event-loop pass cause a single redraw. A direct showPlotSource clears
    // the flag, so a queued run that has not yet happened does nothing.
    plotRefreshQueued_ = true;
    // Queued, so a board range pick has moved the per-column selectors first.
    QTimer::singleShot(0, this, [this] {
        if (plotRefreshQueued_) showPlotSource();
    });
}

TNextPlay TMainForm::nextPlay() const {
    TNextPlay next;
    next.table = plays_->file().table;
    // An index of -1 counts as 0, which is one channel.
    next.settings.channels = static_cast<std::size_t>(std::max(0, cbNumDACs->currentIndex()) + 1);
    next.settings.boardRange = std::max(0, BoardRangeCombo->currentIndex());
    // One range per built selector, so at most kBoardChannels.
    for (const TColRange& entry : ColRanges)
        next.settings.columnRanges.push_back(std::max(0, entry.ChCombo->currentIndex()));
    next.name = plays_->file().summary.toStdString();
    return next;
}

void TMainForm::showPlotSource() {
    plotRefreshQueued_ = false;
    // The session gets the settings before the plot source is chosen. takeMade below depends on
    // that.
    session_.write(nextPlay(), tbHz->value(), cbForever->isChecked());
    TPlotSource shown =
        ChoosePlotSource(nextPlay(), plays_->streaming(), ShowNextPlay->isChecked());
    WavePlot->setNote(QString::fromStdString(shown.note));
    const TPlaySends sends =
        WhatPlaySends(shown.table ? shown.table->rowCount() : 0, cbForever->isChecked());
    QString sendsText = QString::fromStdString(sends.text);
    // The last play's sent report is added only while nothing streams.
    if (!lastSent_.empty() && !plays_->streaming())
        sendsText += QStringLiteral("\n") + QString::fromStdString(lastSent_);
    WavePlot->setSends(sends.sentRows, sendsText);
    // The load converted the table as it read it, for these very settings.
    if (auto made = session_.takeMade(shown))
        WavePlot->showMade(std::move(made), QString::fromStdString(shown.name));
    else
        WavePlot->setSource(std::move(shown.table), std::move(shown.settings),
                            std::move(shown.codes), QString::fromStdString(shown.name));
    // The rate Play takes: the track bar's position.
    WavePlot->setRate(tbHz->value());
}

void TMainForm::MainFileListDblClick() {
    LoadButtonClick();
}

void TMainForm::MainFileEditEnter() {
    LoadButtonClick();
}

void TMainForm::OpenFile(const std::string& path) {
    std::error_code error;
    // On error the path stays empty. The check below then uses the text as given.
    const std::filesystem::path file = std::filesystem::absolute(path, error).lexically_normal();
    // A folder that cannot be entered leaves the whole path in the box, so the load says why.
    const bool entered = !error && fileChooser_->enter(file.parent_path().string());
    // Three cases: the folder was entered and only the file name goes in the box; absolute failed
    // and the raw path goes in; otherwise the whole normalized path goes in.
    fileChooser_->choose(entered ? file.filename().string() : error ? path : file.string());
    LoadButtonClick();
}

void TMainForm::OpenFile(const QString& path) {
    // Passed on as UTF-8 bytes.
    OpenFile(path.toUtf8().toStdString());
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Not accepting leaves the drop refused, so no dropEvent follows for it.
    if (!DroppedOn(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const std::string file = DroppedOn(event->mimeData());
    if (file.empty()) return;
    event->acceptProposedAction();
    OpenFile(file);
}

void TMainForm::BoardRangeComboChange() {
    guarded([this] {
        // The hidden per-column selectors follow the board range the user picks.
        const int range = std::max(0, BoardRangeCombo->currentIndex());
        for (const TColRange& entry : ColRanges)
            entry.ChCombo->setCurrentIndex(range);
        UpdatePlayEnabled();
    });
}

void TMainForm::HzRadiosClick() {
    guarded([this] {
        const int item = HzRadios->itemIndex();
        // -1 when no radio is checked, which leaves the rate as it is.
        if (item < 0 || item >= static_cast<int>(kPresetHz.size())) return;
        const double hz = kPresetHz[static_cast<std::size_t>(item)];
        plays_->player().setRate(hz);
        // Moving the slider fires tbHzChange, which sets the player's rate again, relabels and
        // updates the session.
        tbHz->setValue(static_cast<int>(std::lround(hz)));
    });
}

void TMainForm::tbHzChange() {
    plays_->player().setRate(tbHz->value());
    lblHz->setText(QString::number(tbHz->value()) + QStringLiteral(" Hz"));
    // The session gets the new rate along with the other settings.
    session_.write(nextPlay(), tbHz->value(), cbForever->isChecked());
}

void TMainForm::Splitter1Moved() {
    QRect place = cbDisplayFile->geometry();
    // Only the x changes: the check box keeps its row and size.
    place.moveLeft(Splitter1->x());
    debugLayout_->place(cbDisplayFile, place);
}

void TMainForm::PlayButtonClick() {
    guarded([this] {
        // The rate is set again before the play, from the slider as it stands.
        plays_->player().setRate(tbHz->value());
        TNextPlay next = nextPlay();
        // The session's conversion of this very table and these settings, the one the plot draws.
        if (const auto held = session_.conversionFor(next))
            plays_->play(*held);
        else
            plays_->play(next.settings);
    });
}

void TMainForm::cbForeverClick() {
    plays_->player().setRepeat(cbForever->isChecked());
    // Checking starts a play at once. Unchecking only turns repeat off for the player.
    if (cbForever->isChecked()) PlayButtonClick();
}

void TMainForm::BufDepthButtonClick() {
    plays_->player().setBufferDepth(board::BufferDepth::Scans20);
}

void TMainForm::BufDepth256ButtonClick() {
    plays_->player().setBufferDepth(board::BufferDepth::Scans256);
}

void TMainForm::BufDepth1ButtonClick() {
    plays_->player().setBufferDepth(board::BufferDepth::RingOfOne);
}

const waveform::Table* TMainForm::fileRows() const {
    return plays_->file().table.get();
}

bool TMainForm::playing() const {
    return plays_->playing();
}

const std::optional<TStreamSource>& TMainForm::playingSource() const {
    return plays_->streaming();
}

void TMainForm::playStarted(std::uint64_t play, const board::PlayStarted& start) {
    plays_->started(play, start);
    lastStart_.emplace(play, start);
    WavePlot->followPlayhead(true);
    showPlotSource();
}

void TMainForm::playEnded(std::uint64_t play, const board::PlayResult& result) {
    // Start and result are paired by play number. A result for any other play leaves the note as
    // it was.
    if (lastStart_ && lastStart_->first == play) {
        lastSent_ = SentText(lastStart_->second, result);
        lastStart_.reset();
    }
    // When the controller does not count this as the end of its play, the plot keeps following.
    if (!plays_->ended(play)) return;
    WavePlot->followPlayhead(false);
    showPlotSource();
    // A close that closeEvent held off happens now.
    if (plays_->takeHeldClose()) close();
}

void TMainForm::UpdatePlayEnabled() {
    // Needs a board range picked and a loaded table.
    PlayButton->setEnabled(BoardRangeCombo->currentIndex() >= 0 && plays_->file().table);
}

void TMainForm::BuildColRanges(std::size_t count) {
    const std::size_t old = ColRanges.size();
    // Selectors past the new count are deleted. Qt removes a deleted widget from its parent.
    for (std::size_t i = count; i < old; ++i) {
        delete ColRanges[i].ChLabel;
        ColRanges[i].ChLabel = nullptr;
        delete ColRanges[i].ChCombo;
        ColRanges[i].ChCombo = nullptr;
    }
    ColRanges.resize(count);
    for (std::size_t i = old; i < count; ++i) {
        // A 72-pixel pitch: column 0 at 8, column 1 at 80, column 2 at 152.
        const int left = 72 * static_cast<int>(i) + 8;
        auto* label = new QLabel(QStringLiteral("Ch %1").arg(i + 1), ColRangeGroup);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(left, 16, 64, 16);
        label->show();
        auto* combo = new QComboBox(ColRangeGroup);
        combo->setGeometry(left, 32, 64, 21);
        for (int k = 0; k < BoardRangeCombo->count(); ++k)
            combo->addItem(BoardRangeCombo->itemText(k));
        // Starts at the board range's pick, with -1 taken as 0.
        combo->setCurrentIndex(std::max(0, BoardRangeCombo->currentIndex()));
        combo->show();
        ColRanges[i] = TColRange{label, combo};
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The window goes: the load stops and keeps nothing, with nothing to say.
    if (loading_->loading()) {
        loading_->drop();
        // An empty reason blanks the file label and leaves the memo as it is.
        loadGaveNothing({});
    }
    // The stream ends after its current block; the window closes when the player says so.
    if (plays_->holdClose()) {
        cbForever->setChecked(false);
        // Ignored, so the window stays open. playEnded closes it later.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
