/*
 * Fills the Reading… controls from the table and the current ReadChoice, and choice turns the
 * controls back into a ReadChoice. The column list shows the played columns first, checked and in
 * play order, then the rest unchecked in file order. Each item keeps its file column index in
 * kColumnRole, so Up and Down only reorder items. The Rows combo is refilled whenever the skipped
 * lines change, since the number of runs depends on them.
 */
#include "ui/ReadingDialog.h"

#include "waveform/ColumnHeadings.h"
#include "waveform/LoadError.h"
#include "waveform/ReadingHint.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int kColumnRole = Qt::UserRole;

// Flattens spans into column indices in order, clipped to the file's columns and without repeats.
// Example: spans {2,3}, {0,0} and {3,3} with 5 columns give 2, 3, 0. The c < columns test keeps
// the result empty when columns is 0.
std::vector<std::size_t> PlayOrder(const std::vector<waveform::ColumnSpan>& spans,
                                   std::size_t columns) {
    std::vector<std::size_t> order;
    for (const waveform::ColumnSpan& s : spans)
        for (std::size_t c = s.first; c <= std::min(s.last, columns - 1) && c < columns; ++c)
            if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    return order;
}

} // namespace

TReadingDialog::TReadingDialog(QWidget* parent, const waveform::Table& table,
                               const waveform::ReadChoice& choice)
    : QDialog(parent), table_(table) {
    setObjectName(QStringLiteral("ReadingDialog"));
    setWindowTitle(QStringLiteral("Reading"));
    // Takes the wider of the two counts, so a line with more cells than the table has columns
    // still gets an item for each cell.
    fileColumns_ = std::max(table.fileColumnCount(), table.fileText().maxCells());

    SkipLinesSpin = new QSpinBox(this);
    SkipLinesSpin->setObjectName(QStringLiteral("SkipLinesSpin"));
    // The upper bound is at least the current skipLines, so setValue below is not clamped; it is
    // also capped at int's maximum for the spin box.
    SkipLinesSpin->setRange(0, static_cast<int>(std::min<std::size_t>(
                                   std::max(table.fileText().lineCount(), choice.skipLines),
                                   std::numeric_limits<int>::max())));
    SkipLinesSpin->setValue(static_cast<int>(choice.skipLines));

    ColumnList = new QListWidget(this);
    ColumnList->setObjectName(QStringLiteral("ColumnList"));
    std::vector<std::string> headers;
    for (const waveform::ColumnHeading& h :
         waveform::ColumnHeadings(table.fileText(), fileColumns_))
        headers.push_back(waveform::HeadingText(h));
    std::vector<std::size_t> order =
        choice.columns.empty() ? PlayOrder({{0, waveform::ColumnSpan::kOpenEnd}}, fileColumns_)
                               : PlayOrder(choice.columns, fileColumns_);
    const std::size_t played = order.size();
    // Unplayed columns follow the played ones; played counts how many leading items start checked.
    for (std::size_t c = 0; c < fileColumns_; ++c)
        if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t c = order[i];
        QString text = QStringLiteral("column %1").arg(c + 1);
        if (!headers[c].empty()) text += QStringLiteral(": ") + QString::fromLocal8Bit(headers[c]);
        auto* item = new QListWidgetItem(text, ColumnList);
        item->setData(kColumnRole, static_cast<qulonglong>(c));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i < played ? Qt::Checked : Qt::Unchecked);
    }
    ColumnUpButton = new QPushButton(QStringLiteral("Up"), this);
    ColumnUpButton->setObjectName(QStringLiteral("ColumnUpButton"));
    ColumnDownButton = new QPushButton(QStringLiteral("Down"), this);
    ColumnDownButton->setObjectName(QStringLiteral("ColumnDownButton"));
    connect(ColumnUpButton, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(ColumnDownButton, &QPushButton::clicked, this, [this] { moveColumn(1); });

    RunCombo = new QComboBox(this);
    RunCombo->setObjectName(QStringLiteral("RunCombo"));
    fillRuns(choice.run);
    connect(SkipLinesSpin, &QSpinBox::valueChanged, this,
            [this] { fillRuns(RunCombo->currentData().toULongLong()); });

    auto* columnButtons = new QVBoxLayout;
    columnButtons->addWidget(ColumnUpButton);
    columnButtons->addWidget(ColumnDownButton);
    columnButtons->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(ColumnList, 1);
    columns->addLayout(columnButtons);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Lines left out at the top:"), SkipLinesSpin);
    form->addRow(QStringLiteral("Columns that play, in order:"), columns);
    form->addRow(QStringLiteral("Rows:"), RunCombo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TReadingDialog::moveColumn(int by) {
    const int row = ColumnList->currentRow();
    const int to = row + by;
    // Nothing happens without a current row, or when the move would go past either end of the
    // list.
    if (row < 0 || to < 0 || to >= ColumnList->count()) return;
    QListWidgetItem* item = ColumnList->takeItem(row);
    ColumnList->insertItem(to, item);
    ColumnList->setCurrentRow(to);
}

void TReadingDialog::fillRuns(std::size_t run) {
    // Counting the runs cleans the text once more: only for a recording's size.
    std::size_t runs = 0;
    // Runs are counted only for text up to kHintedBytes. Larger text, or text that Clean rejects,
    // leaves runs at 0, so only the two fixed entries show, plus any run already chosen.
    if (table_.fileText().size() <= waveform::kHintedBytes) {
        waveform::ReadChoice all;
        all.skipLines = static_cast<std::size_t>(SkipLinesSpin->value());
        all.run = waveform::ReadChoice::kAllRuns;
        try {
            runs = waveform::Table::Clean(table_.sharedText(), all).runCount();
        } catch (const waveform::LoadError&) {
        }
    }
    RunCombo->clear();
    RunCombo->addItem(QStringLiteral("every line is a row"), qulonglong{0});
    RunCombo->addItem(QStringLiteral("every run, without the lines between"),
                      static_cast<qulonglong>(waveform::ReadChoice::kAllRuns));
    // The bound also covers a chosen run beyond the count (for example run 4 when only 2 are
    // found), so findData still finds it; kAllRuns is excluded because it is not a run number.
    for (std::size_t k = 1; k <= std::max(runs, run == waveform::ReadChoice::kAllRuns ? 0 : run);
         ++k)
        RunCombo->addItem(QStringLiteral("run %1 of %2").arg(k).arg(runs),
                          static_cast<qulonglong>(k));
    const int at = RunCombo->findData(static_cast<qulonglong>(run));
    // A run that is not listed falls back to index 0, "every line is a row".
    RunCombo->setCurrentIndex(std::max(0, at));
}

waveform::ReadChoice TReadingDialog::choice() const {
    waveform::ReadChoice choice;
    choice.skipLines = static_cast<std::size_t>(SkipLinesSpin->value());
    choice.run = RunCombo->currentData().toULongLong();
    std::vector<waveform::ColumnSpan> spans;
    bool fileOrder = true;
    // Checked items form spans in list order, and consecutive file columns join into one span.
    // Example: with 2, 3, 0 checked and 1 unchecked, the spans are {2,3} and {0,0}.
    for (int i = 0; i < ColumnList->count(); ++i) {
        const QListWidgetItem* item = ColumnList->item(i);
        if (item->checkState() != Qt::Checked) {
            fileOrder = false;
            continue;
        }
        const auto c = static_cast<std::size_t>(item->data(kColumnRole).toULongLong());
        if (!spans.empty() && spans.back().last + 1 == c)
            spans.back().last = c;
        else
            spans.push_back({c, c});
        if (c != static_cast<std::size_t>(i)) fileOrder = false;
    }
    // When every item is checked and each sits at its file position, columns stays empty, which
    // means every column in file order.
    if (fileOrder && !spans.empty()) return choice; // every column as the file has them
    // A span reaching the file's last column reaches any wider line too.
    if (!spans.empty() && spans.back().last + 1 == fileColumns_)
        spans.back().last = waveform::ColumnSpan::kOpenEnd;
    choice.columns = std::move(spans);
    return choice;
}
