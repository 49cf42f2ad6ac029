#include "ui/FormPlayback.h"

#include "board/PlayTexts.h"
#include "ui/ErrorBox.h"
#include "ui/LineSource.h"
#include "ui/LineView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <utility>

namespace {

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

char DecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // A separator outside ASCII cannot travel as one byte; the point stands in.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

} // namespace

template <class F> void TFormPlayback::post(F&& call) {
    // To the window's thread; dropped if the window is gone by then.
    mailbox_.post(std::forward<F>(call));
}

void TFormPlayback::setStatus(const QString& text) {
    view_.status->setText(text);
    view_.status->repaint();
}

void TFormPlayback::converting(std::uint64_t play) {
    post([this, play] {
        beforeParsing_[play] = Shown{view_.status->text(), shownRaw_.lock()};
        view_.raw->clear();
        setStatus(FromLocal(board::ParsingText()));
    });
}

void TFormPlayback::restoreBeforeParsing(std::uint64_t play) {
    const auto found = beforeParsing_.find(play);
    if (found == beforeParsing_.end()) return;
    if (found->second.raw) view_.raw->setLines(found->second.raw);
    setStatus(found->second.status);
}

void TFormPlayback::started(std::uint64_t play, const board::PlayStarted& start) {
    post([this, start, play] {
        beforeParsing_.erase(play);
        view_.started(play, start);
        if (view_.showRaw->isChecked()) {
            auto raw = std::make_shared<THexLines>(waveform::HexLines(start.buffer));
            shownRaw_ = raw;
            view_.raw->setLines(std::move(raw));
        }
        setStatus(FromLocal(board::PlayingText(start.rows, start.rateHz, DecimalSeparator())));
    });
}

void TFormPlayback::blockPlayed(std::uint64_t, const board::BlockReport& block) {
    // Between two blocks: only a refused block is worth a call to the window.
    if (block.status == 0) return;
    const std::uint32_t status = block.status;
    post([this, status] {
        view_.window->setWindowTitle(FromLocal(board::BlockCaption(status)));
        view_.repeat->setChecked(false);
    });
}

void TFormPlayback::finished(std::uint64_t play, const board::PlayResult& result) {
    post([this, result, play] {
        const QString path = view_.fileName(play);
        switch (result.outcome) {
        case board::PlayOutcome::NoTable:
            break;
        case board::PlayOutcome::RangeFailed: {
            // A Play asked for during another said "Parsing file…" at once: the one
            // that streams on shows again what it showed.
            restoreBeforeParsing(play);
            const board::Warning w = board::RangeWarning(result.status);
            ShowWarningBox(FromLocal(w.title), FromLocal(w.text));
            break;
        }
        case board::PlayOutcome::SetupFailed: {
            const board::Warning w = board::SetupWarning(result.call, result.status);
            ShowWarningBox(FromLocal(w.title), FromLocal(w.text));
            break;
        }
        case board::PlayOutcome::ConversionFailed:
            // Nothing is being parsed any more, so "Parsing file…" must not stay.
            setStatus(QString());
            ShowErrorBox(view_.window, CurrentErrorText(result.conversionFailure, path));
            break;
        case board::PlayOutcome::Played:
        case board::PlayOutcome::BlockFailed:
            setStatus(QString());
            if (result.status != 0) {
                const board::Warning w = board::BlockWarning(result.status);
                ShowWarningBox(FromLocal(w.title), FromLocal(w.text));
            }
            break;
        }
        beforeParsing_.erase(play);
        view_.ended(play, result);
    });
}
