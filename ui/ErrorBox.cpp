#include "ui/ErrorBox.h"

#include "ui/QuitSignals.h"
#include "waveform/ConversionMessage.h"

#include <QMessageBox>

#include <new>
#include <stdexcept>

namespace {

// A longer message shows its start and end around an ellipsis: laying out
// megabytes of text (a cell quoted whole) would hold the window for minutes.
constexpr qsizetype kLongestShown = 500;
constexpr qsizetype kEndShown = 100;

QString Shortened(const QString& text) {
    if (text.size() <= kLongestShown) return text;
    qsizetype head = kLongestShown - kEndShown - 1;
    if (text[head - 1].isHighSurrogate()) --head;
    qsizetype tail = kEndShown;
    if (text[text.size() - tail].isLowSurrogate()) --tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

} // namespace

void ShowErrorBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pellorin"), Shortened(text),
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // The program is closing on a signal: nobody is there to press OK.
    if (QuitSignal() == 0) box.exec();
}

void ShowWarningBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, Shortened(title), Shortened(text), QMessageBox::Ok,
                    nullptr);
    box.setTextFormat(Qt::PlainText);
    // The program is closing on a signal: nobody is there to press OK.
    if (QuitSignal() == 0) box.exec();
}

QString CurrentErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

QString CurrentErrorText(std::exception_ptr error, const QString& path) {
    try {
        std::rethrow_exception(error);
    } catch (const waveform::ConversionError& e) {
        return QString::fromLocal8Bit(
            waveform::ConversionBoxText(e, path.toLocal8Bit().toStdString()));
    } catch (...) {
        return CurrentErrorText(std::current_exception());
    }
}
