#pragma once
// The window's side of a Play: its repeat box, status line, raw-data view,
// caption, warning boxes and rate variable.
#include "board/Playback.h"

class TMainForm;

class TFormPlayback : public board::PlaybackView {
public:
    TFormPlayback(TMainForm& form, double& sampleHz) : form_(form), sampleHz_(sampleHz) {}

    bool repeatChecked() override;
    void clearRepeat() override;
    bool showRawDataChecked() override;
    void processEvents() override;
    void setStatus(const std::string& text) override;
    void clearRawData() override;
    void showRawData(const waveform::HexLines& lines) override;
    void setCaption(const std::string& text) override;
    void showWarning(const std::string& title, const std::string& text) override;
    char decimalSeparator() override;
    double& sampleHz() override { return sampleHz_; }

private:
    TMainForm& form_;
    double& sampleHz_;
};
