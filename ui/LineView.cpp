/*
 * Draws a TLineSource in a scroll area, one row per line, with every character placed at a
 * multiple of the width of the digit '0'. The vertical scroll value is the first line shown and
 * the horizontal one is a pixel offset. Each paint fetches only the lines in sight, expands tabs
 * to stops every 8 columns, and passes the widest expanded line to widen, which can enlarge the
 * horizontal range. A selection is an anchor Spot and a caret Spot. Mouse events set them through
 * spotAt, paint turns them into display columns for the highlight, and selectedText and copy read
 * the text back out of the source.
 */
#include "ui/LineView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace {

// Pixels of blank space left of column 0, also added on the right when the scroll width is worked
// out.
constexpr int kMargin = 2;
constexpr int kTabStop = 8;

// Display column after the first `count` characters, tabs advancing to the next stop.
qsizetype ColumnOf(const QString& line, qsizetype count) {
    qsizetype col = 0;
    // Example: for "ab\tc" with count 3, 'a' and 'b' reach column 2 and the tab jumps to (2/8+1)*8
    // = 8. A count past the line's end stops after its last character.
    for (qsizetype i = 0; i < count && i < line.size(); ++i)
        col = line[i] == u'\t' ? (col / kTabStop + 1) * kTabStop : col + 1;
    return col;
}

// The character boundary nearest to a display column.
qsizetype IndexAtColumn(const QString& line, double column) {
    qsizetype col = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const qsizetype next = line[i] == u'\t' ? (col / kTabStop + 1) * kTabStop : col + 1;
        // Rounds to the nearer boundary. On "ab", column 0.6 is past the middle of 'a' (0.5), so
        // the result is 1. A tab spanning columns 2 to 8 splits at 5.
        if (column < (col + next) / 2.0) return i;
        col = next;
    }
    // Any column past the last character lands at the line's end.
    return line.size();
}

QString ExpandTabs(const QString& line) {
    if (!line.contains(u'\t')) return line;
    QString out;
    out.reserve(line.size() + kTabStop);
    for (QChar c : line) {
        if (c == u'\t')
            out.append(QString(kTabStop - out.size() % kTabStop, u' '));
        else
            out.append(c);
    }
    return out;
}

} // namespace

TLineView::TLineView(QWidget* parent)
    : QAbstractScrollArea(parent), lines_(std::make_shared<TTextLines>(QStringList{})) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
}

void TLineView::setLines(std::shared_ptr<const TLineSource> lines) {
    lines_ = std::move(lines);
    // The hint is only a starting width. widen raises it as paint finds wider expanded lines.
    widest_ = lines_->widthHint();
    // Spots into the previous source could lie past the new one's lines, so the selection is
    // dropped.
    anchor_ = caret_ = Spot{};
    selecting_ = false;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void TLineView::clear() {
    setLines(std::make_shared<TTextLines>(QStringList{}));
}

int TLineView::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

int TLineView::charWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(u'0'));
}

void TLineView::updateScrollBars() {
    const int visible = std::max(1, viewport()->height() / lineHeight());
    const std::size_t count = lines_->lineCount();
    // Fewer lines than fit gives a range of 0 instead of wrapping the unsigned subtraction.
    const std::size_t top = count > static_cast<std::size_t>(visible) ? count - visible : 0;
    QScrollBar* v = verticalScrollBar();
    // QScrollBar ranges are int, so the top line is clamped to the largest int.
    v->setRange(0, static_cast<int>(std::min<std::size_t>(top, std::numeric_limits<int>::max())));
    v->setPageStep(visible);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    // Example: 100 columns at 7 pixels plus 2 pixels each side is 704 pixels. In a 500-pixel
    // viewport the horizontal range is 0 to 204.
    const std::size_t width = widest_ * static_cast<std::size_t>(charWidth()) + 2 * kMargin;
    const int room = viewport()->width();
    h->setRange(0, static_cast<int>(std::min<std::size_t>(
                       width > static_cast<std::size_t>(room) ? width - room : 0,
                       std::numeric_limits<int>::max())));
    h->setPageStep(std::max(1, room));
    h->setSingleStep(charWidth());
}

void TLineView::widen(std::size_t columns) {
    // The width only grows: narrower lines never shrink the range until setLines resets it.
    if (columns <= widest_) return;
    widest_ = columns;
    updateScrollBars();
}

void TLineView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int lh = lineHeight();
    const int cw = charWidth();
    const int ascent = fontMetrics().ascent();
    // The x of column 0, shifted left by the horizontal scroll.
    const int left = kMargin - horizontalScrollBar()->value();
    const std::size_t first = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t count = lines_->lineCount();
    // Spot compares by line, then column, so from comes first whichever way the drag ran.
    const auto [from, to] = std::minmax(anchor_, caret_);
    const QPalette& pal = palette();
    // Only the columns in sight are laid out: a line of millions of characters
    // would otherwise take seconds on every paint.
    const qsizetype firstColumn = std::max(0, (horizontalScrollBar()->value() - kMargin) / cw);
    // The extra 2 cover the partly visible columns at the left and right edges.
    const qsizetype columnsInSight = viewport()->width() / cw + 2;
    const auto drawInSight = [&](int y, const QString& shown) {
        p.drawText(left + static_cast<int>(firstColumn) * cw, y + ascent,
                   shown.mid(firstColumn, columnsInSight));
    };
    std::size_t widest = 0;
    // Stops at the viewport's bottom or after the last line, whichever comes first.
    for (int y = 0; y < viewport()->height() && first + y / lh < count; y += lh) {
        const std::size_t index = first + static_cast<std::size_t>(y / lh);
        const QString line = lines_->line(index);
        const QString shown = ExpandTabs(line);
        // Measured on the tab-expanded text, so widen learns widths the byte-length hint could not
        // know.
        widest = std::max(widest, static_cast<std::size_t>(shown.size()));
        // The band is filled before the text so that the text draws on top of it.
        if (hasSelection() && index >= from.line && index <= to.line) {
            const qsizetype a = index == from.line ? ColumnOf(line, from.column) : 0;
            // A selection that runs on past the line's end covers its line break too.
            const qsizetype b = index == to.line ? ColumnOf(line, to.column) : shown.size() + 1;
            // Example: from column 2 to column 5 with 7-pixel characters fills 21 pixels starting
            // at left + 14.
            p.fillRect(left + static_cast<int>(a) * cw, y, static_cast<int>(b - a) * cw, lh,
                       pal.brush(QPalette::Highlight));
        }
        p.setPen(pal.color(QPalette::Text));
        drawInSight(y, shown);
        if (hasSelection() && index >= from.line && index <= to.line) {
            // Selected characters again in the highlighted text colour, clipped to the band.
            const qsizetype a = index == from.line ? ColumnOf(line, from.column) : 0;
            // No +1 here: nothing stands past the line's end to redraw.
            const qsizetype b = index == to.line ? ColumnOf(line, to.column) : shown.size();
            // The clip is saved and restored so that it does not cut off the lines drawn after
            // this one.
            p.save();
            p.setClipRect(left + static_cast<int>(a) * cw, y, static_cast<int>(b - a) * cw, lh);
            p.setPen(pal.color(QPalette::HighlightedText));
            drawInSight(y, shown);
            p.restore();
        }
    }
    // widen calls updateScrollBars only when this paint found a wider line, so most paints leave
    // the ranges as they are.
    widen(widest);
}

void TLineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TLineView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes line height and character width, and both feed the scroll ranges.
    if (event->type() == QEvent::FontChange) updateScrollBars();
}

TLineView::Spot TLineView::spotAt(QPoint pos) const {
    const std::size_t count = lines_->lineCount();
    if (count == 0) return {};
    const int lh = lineHeight();
    const int y = pos.y();
    const long long row = static_cast<long long>(verticalScrollBar()->value()) +
                          (y >= 0 ? y / lh : -1 - (-y - 1) / lh);
    // Above the first line, the spot is the start of the text.
    if (row < 0) return {0, 0};
    // Below the last line, the spot is the end of the last line, as far as a drag can reach.
    if (static_cast<std::size_t>(row) >= count) {
        const QString last = lines_->line(count - 1);
        return {count - 1, last.size()};
    }
    const QString line = lines_->line(static_cast<std::size_t>(row));
    // Kept fractional so IndexAtColumn can round to the nearer boundary. Points left of the margin
    // are clamped to column 0.
    const double column =
        (pos.x() + horizontalScrollBar()->value() - kMargin) / static_cast<double>(charWidth());
    return {static_cast<std::size_t>(row), IndexAtColumn(line, std::max(0.0, column))};
}

void TLineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Spot spot = spotAt(event->position().toPoint());
    // With Shift held the anchor stays, so the click extends the existing selection.
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = spot;
    caret_ = spot;
    selecting_ = true;
    viewport()->update();
}

void TLineView::mouseMoveEvent(QMouseEvent* event) {
    // selecting_ is set only by a left-button press on this view, so other moves go to the base
    // class.
    if (!selecting_) return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Dragging past an edge scrolls that way.
    if (pos.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Taken after any scroll above, so the caret follows the new first line.
    caret_ = spotAt(pos);
    viewport()->update();
}

void TLineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    selecting_ = false;
    event->accept();
}

void TLineView::keyPressEvent(QKeyEvent* event) {
    // Only these two keys are handled here. Arrows and paging keys reach the scroll area's own
    // handling.
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    QAbstractScrollArea::keyPressEvent(event);
}

void TLineView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &TLineView::copy);
    // Copy is offered but disabled when anchor and caret coincide.
    copyAction->setEnabled(hasSelection());
    menu.addAction(tr("Select &All"), this, &TLineView::selectAll);
    menu.exec(event->globalPos());
}

void TLineView::selectAll() {
    const std::size_t count = lines_->lineCount();
    anchor_ = {};
    // On an empty source anchor and caret stay equal, so nothing counts as selected.
    caret_ = count == 0 ? Spot{} : Spot{count - 1, lines_->line(count - 1).size()};
    viewport()->update();
}

QString TLineView::selectedText() const {
    if (!hasSelection()) return {};
    const auto [from, to] = std::minmax(anchor_, caret_);
    QString out;
    for (std::size_t i = from.line; i <= to.line; ++i) {
        const QString line = lines_->line(i);
        // Columns are clamped to the line's length, so a spot past a shorter line's end cuts at
        // that end.
        const qsizetype a = i == from.line ? std::min(from.column, line.size()) : 0;
        const qsizetype b = i == to.line ? std::min(to.column, line.size()) : line.size();
        out.append(QStringView(line).mid(a, b - a));
        // Lines are joined with '\n', with no break after the last one. A selection spanning 3
        // lines yields exactly 2.
        if (i != to.line) out.append(u'\n');
    }
    return out;
}

void TLineView::copy() const {
    // An empty selection leaves the clipboard as it was.
    if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}
