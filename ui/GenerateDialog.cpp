/*
 * Builds the Generate dialog. Each channel is a row with a shape combo and a line of words, from
 * one row up to kMaxGeneratedChannels. Below the rows are a length spin box with its unit combo, a
 * problem line with a nearest-length button, and OK and Cancel. Every edit goes through edited(),
 * which re-reads all rows for a problem, enables OK only when there is none, and then calls
 * changed_. settings() turns the rows into GenerateSettings at rateHz_(). Callers report further
 * problems back through showProblem() and offerNearest(). The constructor adds the first row, so
 * changed_ already runs during construction.
 */
#include "ui/GenerateDialog.h"

#include "waveform/ChannelWords.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

// This order is the shape combo's item order, and a combo index is used as an index into this
// array. kShapes[0] is what every new row starts with.
constexpr std::array kShapes{waveform::Shape::Sine,     waveform::Shape::Square,
                             waveform::Shape::Triangle, waveform::Shape::Sawtooth,
                             waveform::Shape::Dc,       waveform::Shape::Pulse,
                             waveform::Shape::Noise,    waveform::Shape::Sweep,
                             waveform::Shape::LogSweep, waveform::Shape::Formula};

// What a freshly chosen shape's words start as.
QString DefaultWords(waveform::Shape shape) {
    switch (shape) {
    case waveform::Shape::Sine:
        return QStringLiteral("50Hz 4Vpp +5V 0deg");
    case waveform::Shape::Square:
        return QStringLiteral("10Hz 0V..5V duty 50%");
    case waveform::Shape::Triangle:
        return QStringLiteral("10Hz 0V..5V");
    case waveform::Shape::Sawtooth:
        return QStringLiteral("10Hz 0V..5V rising");
    case waveform::Shape::Dc:
        return QStringLiteral("2.5V");
    case waveform::Shape::Pulse:
        return QStringLiteral("10Hz 0V..5V width 10ms");
    case waveform::Shape::Noise:
        return QStringLiteral("0V..5V seed 1");
    case waveform::Shape::Sweep:
        return QStringLiteral("10Hz..100Hz 4Vpp +5V");
    case waveform::Shape::LogSweep:
        return QStringLiteral("10Hz..1kHz 4Vpp +5V");
    case waveform::Shape::Formula:
        return QStringLiteral("2.5 + 2*sin(2*pi*50*t)");
    }
    // This is reached only for a value outside the listed shapes.
    return {};
}

} // namespace

TGenerateDialog::TGenerateDialog(QWidget* parent, std::function<int()> rateHz,
                                 std::function<void()> changed)
    : QDialog(parent), rateHz_(std::move(rateHz)), changed_(std::move(changed)) {
    setObjectName(QStringLiteral("GenerateDialog"));
    setWindowTitle(QStringLiteral("Generate"));
    auto* layout = new QVBoxLayout(this);
    auto* help = new QLabel(
        QStringLiteral("One row per channel: its shape, then its frequency (50Hz), levels "
                       "(0V..5V) or amplitude and offset (4Vpp +5V), phase (90deg) and the "
                       "shape's own words (duty 25%, width 2ms, seed 7, falling; a sweep's "
                       "10Hz..1kHz; a formula of t in seconds)."),
        this);
    help->setWordWrap(true);
    layout->addWidget(help);
    rowsLayout_ = new QVBoxLayout;
    layout->addLayout(rowsLayout_);

    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton(QStringLiteral("&Add channel"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RemoveButton = new QPushButton(QStringLiteral("&Remove channel"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("Length:"), this));
    LengthSpin = new QDoubleSpinBox(this);
    LengthSpin->setObjectName(QStringLiteral("LengthSpin"));
    LengthSpin->setDecimals(3);
    // The minimum keeps the length above zero.
    LengthSpin->setRange(0.001, 1e7);
    LengthSpin->setValue(1);
    LengthCombo = new QComboBox(this);
    LengthCombo->setObjectName(QStringLiteral("LengthCombo"));
    // The item indices 0, 1 and 2 map to Seconds, Periods and WholePeriods in settings(). The
    // index-changed lambda and useNearest() rely on the same order.
    LengthCombo->addItems(
        {QStringLiteral("seconds"), QStringLiteral("periods"), QStringLiteral("whole periods")});
    buttons->addWidget(LengthSpin);
    buttons->addWidget(LengthCombo);
    layout->addLayout(buttons);

    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setTextFormat(Qt::PlainText);
    NearestButton = new QPushButton(this);
    NearestButton->setObjectName(QStringLiteral("NearestButton"));
    NearestButton->hide();
    auto* problemLine = new QHBoxLayout;
    problemLine->addWidget(ProblemLabel, 1);
    problemLine->addWidget(NearestButton, 0, Qt::AlignTop);
    layout->addLayout(problemLine);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = box->button(QDialogButtonBox::Ok);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    layout->addWidget(box);

    connect(AddButton, &QPushButton::clicked, this, &TGenerateDialog::addChannel);
    connect(RemoveButton, &QPushButton::clicked, this, &TGenerateDialog::removeChannel);
    connect(LengthSpin, &QDoubleSpinBox::valueChanged, this, &TGenerateDialog::edited);
    connect(LengthCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Whole periods are found, not given.
        LengthSpin->setEnabled(index != 2);
        edited();
    });
    connect(NearestButton, &QPushButton::clicked, this, &TGenerateDialog::useNearest);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog is never empty. This first row's edited() call reaches changed_ before the
    // constructor returns.
    addChannel();
}

void TGenerateDialog::addChannel() {
    // When all rows are in use, the request is ignored.
    if (Rows.size() >= waveform::kMaxGeneratedChannels) return;
    TGenerateRow row;
    auto* line = new QHBoxLayout;
    // Rows are numbered from 1, which names the first row's widgets ShapeCombo1 and WordsEdit1.
    const int number = static_cast<int>(Rows.size()) + 1;
    line->addWidget(new QLabel(QStringLiteral("Ch %1").arg(number), this));
    row.ShapeCombo = new QComboBox(this);
    row.ShapeCombo->setObjectName(QStringLiteral("ShapeCombo%1").arg(number));
    for (const waveform::Shape shape : kShapes) {
        const std::string_view name = waveform::ShapeName(shape);
        row.ShapeCombo->addItem(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // The row starts as the combo's first item, with that shape's words, so the combo and the
    // words agree.
    row.WordsEdit = new QLineEdit(DefaultWords(kShapes[0]), this);
    row.WordsEdit->setObjectName(QStringLiteral("WordsEdit%1").arg(number));
    row.WordsEdit->setMinimumWidth(320);
    line->addWidget(row.ShapeCombo);
    line->addWidget(row.WordsEdit, 1);
    rowsLayout_->addLayout(line);
    Rows.push_back(row);
    // The lambda captures the row's index, not its address, because push_back may move the
    // vector's elements. removeChannel() deletes the last row's widgets, which ends their
    // connections before their index goes.
    const std::size_t index = Rows.size() - 1;
    connect(row.ShapeCombo, &QComboBox::currentIndexChanged, this,
            [this, index] { shapeChosen(Rows[index]); });
    connect(row.WordsEdit, &QLineEdit::textChanged, this, &TGenerateDialog::edited);
    AddButton->setEnabled(Rows.size() < waveform::kMaxGeneratedChannels);
    RemoveButton->setEnabled(Rows.size() > 1);
    edited();
}

void TGenerateDialog::removeChannel() {
    if (Rows.size() <= 1) return;
    // Only the last row is ever removed, which keeps every index captured in addChannel() valid.
    QLayoutItem* line = rowsLayout_->takeAt(rowsLayout_->count() - 1);
    while (QLayoutItem* item = line->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    delete line;
    Rows.pop_back();
    AddButton->setEnabled(true);
    RemoveButton->setEnabled(Rows.size() > 1);
    edited();
}

void TGenerateDialog::shapeChosen(TGenerateRow& row) {
    const int index = row.ShapeCombo->currentIndex();
    // The index is -1 only if the combo has no items. The new words replace the old ones, and
    // setText's textChanged signal then runs edited().
    if (index >= 0) row.WordsEdit->setText(DefaultWords(kShapes[static_cast<std::size_t>(index)]));
}

waveform::Waveshape TGenerateDialog::channel(std::size_t i) const {
    // The combo's shape name, a space and the row's words are read together. The channel number
    // passed on is i + 1, counting from 1.
    const QString words =
        Rows[i].ShapeCombo->currentText() + QLatin1Char(' ') + Rows[i].WordsEdit->text();
    return waveform::ParseChannel(words.toStdString(), i + 1);
}

std::optional<waveform::GenerateSettings> TGenerateDialog::settings() const {
    waveform::GenerateSettings s;
    // The rate is read on each call, so the settings follow the window's current rate.
    s.rateHz = rateHz_();
    try {
        for (std::size_t i = 0; i < Rows.size(); ++i)
            s.channels.push_back(channel(i));
    } catch (const waveform::WordError&) {
        return std::nullopt;
    }
    using Kind = waveform::GeneratedLength::Kind;
    const int kind = LengthCombo->currentIndex();
    s.length = {kind == 0   ? Kind::Seconds
                : kind == 1 ? Kind::Periods
                            : Kind::WholePeriods,
                LengthSpin->value()};
    return s;
}

// Rows are read in order, so the message shown belongs to the first row that fails. An empty
// result means every row can be read.
QString TGenerateDialog::problem() const {
    try {
        for (std::size_t i = 0; i < Rows.size(); ++i)
            channel(i);
    } catch (const waveform::WordError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

void TGenerateDialog::showProblem(const QString& text) {
    ProblemLabel->setText(text);
    OkButton->setEnabled(text.isEmpty());
    NearestButton->hide();
    // Resetting nearestRows_ ensures a stale nearest length cannot be applied once another
    // problem, or none, is shown.
    nearestRows_ = 0;
}

void TGenerateDialog::offerNearest(std::size_t rows) {
    nearestRows_ = rows;
    // With zero rows the button stays hidden and useNearest() does nothing.
    if (rows == 0) return NearestButton->hide();
    NearestButton->setText(
        QStringLiteral("&Use %1 s")
            .arg(QString::fromStdString(waveform::SecondsOfRows(rows, rateHz_()))));
    NearestButton->show();
}

void TGenerateDialog::useNearest() {
    if (nearestRows_ == 0) return;
    // For example, 328 rows at 8192 Hz give 0.0400390625 s, which six decimals show as 0.040039.
    const double seconds = static_cast<double>(nearestRows_) / rateHz_();
    // Enough decimals that the seconds give those rows back at 8192 Hz.
    LengthSpin->setDecimals(6);
    // The blocker stops the value change alone from running edited() while the combo still says
    // whole periods. The index change below then enables the spin box and runs edited() once.
    const QSignalBlocker quiet(LengthSpin);
    LengthSpin->setValue(seconds);
    LengthCombo->setCurrentIndex(0); // seconds; the edit makes the table again
}

void TGenerateDialog::edited() {
    // The problem is shown before changed_ runs, so a problem the caller finds while making the
    // table replaces it.
    showProblem(problem());
    if (changed_) changed_();
}
