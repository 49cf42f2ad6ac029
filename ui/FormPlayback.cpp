#include "ui/FormPlayback.h"

#include "ui/ErrorBox.h"
#include "ui/LineSource.h"
#include "ui/LineView.h"
#include "ui/MainUnit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>

namespace {

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

} // namespace

bool TFormPlayback::repeatChecked() {
    return form_.cbForever->isChecked();
}

void TFormPlayback::clearRepeat() {
    form_.cbForever->setChecked(false);
}

bool TFormPlayback::showRawDataChecked() {
    return form_.cbDisplayBuffer->isChecked();
}

void TFormPlayback::processEvents() {
    QCoreApplication::processEvents();
}

void TFormPlayback::setStatus(const std::string& text) {
    form_.PlayReportLabel->setText(FromLocal(text));
    form_.PlayReportLabel->repaint();
}

void TFormPlayback::clearRawData() {
    form_.CountDataMemo->clear();
}

void TFormPlayback::showRawData(const waveform::HexLines& lines) {
    form_.CountDataMemo->setLines(std::make_shared<THexLines>(lines));
}

void TFormPlayback::setCaption(const std::string& text) {
    form_.setWindowTitle(FromLocal(text));
}

void TFormPlayback::showWarning(const std::string& title, const std::string& text) {
    ShowWarningBox(FromLocal(title), FromLocal(text));
}

char TFormPlayback::decimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // A separator outside ASCII cannot travel as one byte; the point stands in.
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}
