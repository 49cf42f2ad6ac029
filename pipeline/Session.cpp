#include "pipeline/Session.h"

#include "board/PlayerEvents.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/StreamedCodes.h"
#include "waveform/TextRoutines.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace pipeline {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

void Session::clear() {
    loaded_ = {};
    table_.reset();
    conversion_.reset();
}

const Loaded& Session::loadFile(const std::string& path, const LoadNeeds& needs,
                                const waveform::StopToken& stop, const Progress& progress) {
    clear();
    const auto start = Clock::now();
    // A resampled table is no longer the file's to hint at.
    const bool hinted =
        needs.hint && reading_.choice.isDefault() && reading_.time != TimeUse::Resample;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A small table read as it stands is hinted from its whole text; the
    // rest streams where it can.
    if (!needs.table && reading_.asItStands() && settings_.conversion.columnRanges.empty() &&
        (!hinted || error || size > waveform::kHintedBytes)) {
        waveform::StreamSettings stream;
        stream.channels = settings_.conversion.channels;
        stream.boardRange = settings_.conversion.boardRange;
        stream.padScans = board::kPadScans;
        stream.warnings = needs.warnings;
        stream.advice = needs.advice;
        stream.progress = progress;
        if (auto streamed = waveform::StreamFileCodes(path, stream, stop)) {
            auto conversion = std::make_shared<Conversion>();
            conversion->settings = settings_.conversionFor(streamed->buffer.channels);
            conversion->settings.columnRanges.clear();
            conversion->codes =
                std::make_shared<const waveform::ScanBuffer>(std::move(streamed->buffer));
            conversion->warnings = std::move(streamed->warnings);
            conversion->seconds = SecondsSince(start);
            conversion->streamed = true;
            conversion_ = std::move(conversion);
            needs_ = needs;
            loaded_.summary = std::move(streamed->summary);
            loaded_.textBytes = error ? 0 : size;
            loaded_.seconds = conversion_->seconds;
            loaded_.streamed = true;
            return loaded_;
        }
    }
    waveform::FileBytes bytes = waveform::ReadFileBytes(path, stop);
    if (progress) progress(bytes.text.size(), bytes.text.size());
    // The hint reads the same text again under other choices.
    std::string hintText;
    if (hinted && bytes.text.size() <= waveform::kHintedBytes) hintText = bytes.text;
    auto text = waveform::MakeFileText(std::move(bytes.text), reading_.choice.skipLines, stop,
                                       bytes.change, bytes.bytesRead);
    auto table = std::make_shared<const waveform::Table>(
        waveform::Table::Clean(std::move(text), reading_.choice, stop));
    std::string summary = waveform::Summary(path, *table);
    const Loaded& loaded = finishLoad({std::move(table), std::move(summary)}, needs, stop,
                                      hinted && !hintText.empty() ? &hintText : nullptr, path);
    loaded_.seconds = SecondsSince(start);
    return loaded;
}

const Loaded& Session::loadText(std::string text, std::string_view name, const LoadNeeds& needs,
                                const waveform::StopToken& stop) {
    clear();
    const auto start = Clock::now();
    const Loaded& loaded =
        finishLoad(waveform::LoadTableText(std::move(text), name, reading_.choice, stop), needs,
                   stop, nullptr, name);
    loaded_.seconds = SecondsSince(start);
    return loaded;
}

const Loaded& Session::adopt(waveform::LoadedTable loaded, std::uint64_t textBytes,
                             const LoadNeeds& needs) {
    clear();
    finishLoad(std::move(loaded), needs, {}, nullptr, {});
    loaded_.textBytes = textBytes;
    return loaded_;
}

const Loaded& Session::adoptCodes(std::string summary, waveform::ScanBuffer codes,
                                  std::vector<std::string> warnings, double seconds,
                                  const LoadNeeds& needs) {
    clear();
    auto conversion = std::make_shared<Conversion>();
    conversion->settings = settings_.conversionFor(codes.channels);
    conversion->settings.columnRanges.clear();
    conversion->codes = std::make_shared<const waveform::ScanBuffer>(std::move(codes));
    conversion->warnings = std::move(warnings);
    conversion->seconds = seconds;
    conversion->streamed = true;
    conversion_ = std::move(conversion);
    needs_ = needs;
    loaded_.summary = std::move(summary);
    loaded_.seconds = seconds;
    loaded_.streamed = true;
    return loaded_;
}

const Loaded& Session::finishLoad(waveform::LoadedTable loaded, const LoadNeeds& needs,
                                  const waveform::StopToken& stop, const std::string* hintText,
                                  std::string_view name) {
    needs_ = needs;
    loaded_.textBytes = loaded.table->fileText().text().size();
    loaded_.time = ApplyTimeUse(reading_.time, settings_.rateHz, loaded, needs.timeName, name);
    if (!loaded_.time.refused.empty()) return loaded_;
    if (hintText && loaded.table->fileText().text().size() <= waveform::kHintedBytes) {
        try {
            loaded_.hint = waveform::FindReadingHint(
                *loaded.table,
                [&](const waveform::ReadChoice& choice) {
                    return waveform::LoadTableText(*hintText, name, choice, stop);
                },
                needs.advice);
        } catch (const waveform::LoadError&) {
            loaded_.hint.reset();
        }
    }
    loaded_.summary = std::move(loaded.summary);
    table_ = std::move(loaded.table);
    return loaded_;
}

std::shared_ptr<const waveform::Table> Session::playTable() const {
    if (table_ || !conversion_ || !conversion_->codes) return table_;
    // One empty line per row: the player counts the rows and sends the codes.
    return waveform::LoadTableText(std::string(conversion_->codes->rows, '\n'), {}).table;
}

std::shared_ptr<const Conversion> Session::conversion(const waveform::StopToken& stop) {
    if (!table_) {
        if (conversion_ && conversion_->streamed &&
            settings_.conversion.channels == conversion_->settings.channels &&
            settings_.conversion.boardRange == conversion_->settings.boardRange &&
            settings_.conversion.columnRanges.empty())
            return conversion_;
        return nullptr;
    }
    const waveform::ConversionSettings wanted = settings_.conversionFor(table_->columnCount());
    if (conversion_ && conversion_->settings == wanted) return conversion_;
    ConversionNeeds needs;
    needs.warnings = needs_.warnings;
    needs.advice = needs_.advice;
    needs.releaseTable = needs_.releaseText && !needs_.table;
    conversion_ = std::make_shared<const Conversion>(Convert(table_, wanted, needs, stop));
    return conversion_;
}

} // namespace pipeline
