/*
 * Loads a table or its codes into the session from a file, bytes, text, a generated table or
 * generated codes. Each public load starts with clear(). A reading as it stands with no per-column
 * ranges may stream: codes are built while bytes are read, and the text may be kept so a table can
 * be made from it. Otherwise the bytes are read whole, cleaned into a table, and passed through
 * finishLoad for the time use and the reading hint. conversion() later converts `table_` on demand
 * and caches one conversion per settings.
 */
#include "pipeline/Session.h"

#include "board/PlayerEvents.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/StreamedCodes.h"
#include "waveform/TextRoutines.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pipeline {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

// Only the loaded state goes: `reading_`, `settings_` and `needs_` stay.
void Session::clear() {
    loaded_ = {};
    table_.reset();
    head_.reset();
    conversion_.reset();
}

bool Session::hintable(const LoadNeeds& needs) const {
    // A resampled table is no longer the file's to hint at.
    return needs.hint && reading_.choice.isDefault() && reading_.time != TimeUse::Resample;
}

bool Session::streams(const LoadNeeds& needs, std::optional<std::uint64_t> size,
                      bool canKeep) const {
    // Explicit column ranges or any non-default reading force a whole load.
    if (!reading_.asItStands() || !settings_.conversion.columnRanges.empty()) return false;
    // A table kept keeps the text the stream reads (the hint reads it too).
    if (needs.table) return canKeep && needs.convertKept && size;
    // A small table that wants a hint but not its table is read whole: the
    // hint needs the whole text.
    return !hintable(needs) || !size || *size > waveform::kHintedBytes;
}

waveform::StreamSettings Session::streamSettings(const LoadNeeds& needs) const {
    waveform::StreamSettings stream;
    stream.channels = settings_.conversion.channels;
    stream.boardRange = settings_.conversion.boardRange;
    stream.padScans = board::kPadScans;
    stream.warnings = needs.warnings;
    stream.advice = needs.advice;
    stream.envelope = needs.envelope;
    return stream;
}

// Codes alone: `table_` stays null and `head_` holds the file's first lines for plots.
// conversion() then hands this one out only while the channels and board range match and no column
// ranges are set.
const Loaded& Session::keepStreamed(waveform::StreamedCodes streamed, const LoadNeeds& needs,
                                    std::uint64_t textBytes, Clock::time_point start) {
    auto conversion = std::make_shared<Conversion>();
    conversion->settings = settings_.conversionFor(streamed.buffer.channels);
    // Cleared because a streamed conversion always has no per-column ranges. conversion() checks
    // that through `settings_`, not by comparing settings.
    conversion->settings.columnRanges.clear();
    conversion->codes = std::make_shared<const waveform::ScanBuffer>(std::move(streamed.buffer));
    conversion->warnings = std::move(streamed.warnings);
    if (needs.envelope)
        conversion->envelope =
            std::make_shared<const waveform::Envelope>(std::move(streamed.envelope));
    // Measured from the load's start, so it includes the read.
    conversion->seconds = SecondsSince(start);
    conversion->streamed = true;
    conversion_ = std::move(conversion);
    head_ = std::move(streamed.head);
    needs_ = needs;
    loaded_.summary = std::move(streamed.summary);
    loaded_.textBytes = textBytes;
    loaded_.seconds = conversion_->seconds;
    loaded_.streamed = true;
    return loaded_;
}

const Loaded& Session::loadFile(const std::string& path, const LoadNeeds& needs,
                                const waveform::StopToken& stop, const Progress& progress) {
    clear();
    const auto start = Clock::now();
    std::error_code error;
    // The error_code overload keeps an unreadable size from throwing: the size becomes unknown.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::optional<std::uint64_t> known =
        error ? std::nullopt : std::optional<std::uint64_t>(size);
    if (streams(needs, known, true)) {
        waveform::StreamSettings stream = streamSettings(needs);
        // The stop token's progress hears the stream's reads as it hears a
        // whole load's; the stream tells them one at a time, and a smaller
        // count may come after a larger one.
        stop.opened(known.value_or(0));
        // `told` keeps the highest count seen so the stop token hears only increments. For reports
        // of 100, 250, then 200, it hears read(100), read(150), then nothing.
        stream.progress = [&progress, &stop, told = std::uint64_t{0}](std::uint64_t done,
                                                                      std::uint64_t total) mutable {
            if (done > told) stop.read(done - told);
            told = std::max(told, done);
            if (progress) progress(done, total);
        };
        // The hint reads the file's own bytes again, under other choices.
        std::string hintText;
        if (needs.table) {
            stream.keepText = true;
            // streams() admits a kept table only with a known size, so `size` is real here.
            if (hintable(needs) && size <= waveform::kHintedBytes) {
                hintText.resize(size);
                // Each piece copies its own bytes: the pieces never write the same byte.
                stream.keep = [&hintText](std::uint64_t offset, std::string_view bytes) {
                    // A piece beyond the size measured before the stream is dropped.
                    if (offset >= hintText.size()) return; // grown: the whole load takes over
                    const std::size_t n =
                        std::min<std::uint64_t>(bytes.size(), hintText.size() - offset);
                    std::copy_n(bytes.data(), n, hintText.data() + offset);
                };
            }
        }
        // An empty result falls through to the whole read below, which reads the file again.
        if (auto streamed = waveform::StreamFileCodes(path, stream, stop)) {
            if (needs.table)
                return keepStreamedTable(std::move(*streamed), std::move(hintText), path, needs,
                                         stop, start);
            return keepStreamed(std::move(*streamed), needs, known.value_or(0), start);
        }
    }
    waveform::FileBytes bytes = waveform::ReadFileBytes(path, stop);
    if (progress) progress(bytes.text.size(), bytes.text.size());
    return loadRead(std::move(bytes), path, needs, stop, start);
}

const Loaded& Session::loadBytes(std::shared_ptr<waveform::FileBytes> bytes,
                                 const std::string& name, const LoadNeeds& needs,
                                 const waveform::StopToken& stop) {
    clear();
    const auto start = Clock::now();
    const std::string_view text = bytes->text;
    // Bytes whose size changed while read are never streamed. `canKeep` is false, so a kept table
    // never streams from here.
    if (bytes->change == waveform::SizeChange::None && streams(needs, text.size(), false)) {
        // Copies from `text` at `offset` and returns 0 past its end. `text` views `*bytes`, which
        // this call holds for the whole stream.
        const waveform::ByteSource source = [text](std::uint64_t offset, char* into,
                                                   std::size_t size) {
            const std::size_t n =
                offset < text.size() ? std::min<std::size_t>(size, text.size() - offset) : 0;
            std::memcpy(into, text.data() + offset, n);
            return n;
        };
        if (auto streamed =
                waveform::StreamCodes(source, text.size(), name, streamSettings(needs), stop))
            return keepStreamed(std::move(*streamed), needs, text.size(), start);
    }
    // A sole owner gives up its text by move; a shared one is copied.
    if (bytes.use_count() == 1) return loadRead(std::move(*bytes), name, needs, stop, start);
    return loadRead(*bytes, name, needs, stop, start);
}

// The kept table's conversion keeps the column ranges from conversionFor. That lets conversion()
// reuse it by comparing settings, unlike keepStreamed's.
const Loaded& Session::keepStreamedTable(waveform::StreamedCodes streamed, std::string hintText,
                                         const std::string& path, const LoadNeeds& needs,
                                         const waveform::StopToken& stop, Clock::time_point start) {
    // The text and its lines as the stream cut them: nothing is cut or read again.
    std::shared_ptr<const waveform::FileText> text = std::move(streamed.text);
    if (needs.onText) needs.onText(text);
    auto table = std::make_shared<const waveform::Table>(
        waveform::Table::Clean(std::move(text), reading_.choice, stop));
    auto conversion = std::make_shared<Conversion>();
    conversion->settings = settings_.conversionFor(table->columnCount());
    conversion->codes = std::make_shared<const waveform::ScanBuffer>(std::move(streamed.buffer));
    conversion->warnings = std::move(streamed.warnings);
    if (needs.envelope)
        conversion->envelope =
            std::make_shared<const waveform::Envelope>(std::move(streamed.envelope));
    conversion->streamed = true;
    // Empty `hintText` means no hint was wanted or the file was too large.
    const Loaded& loaded = finishLoad({std::move(table), std::move(streamed.summary)}, needs, stop,
                                      hintText.empty() ? nullptr : &hintText, path);
    // Taken after finishLoad, so the time use and hint count too. `conversion_` is stored even
    // when finishLoad refuses the time use.
    conversion->seconds = SecondsSince(start);
    conversion_ = std::move(conversion);
    loaded_.seconds = conversion_->seconds;
    loaded_.streamed = true;
    return loaded;
}

const Loaded& Session::loadRead(waveform::FileBytes bytes, const std::string& path,
                                const LoadNeeds& needs, const waveform::StopToken& stop,
                                Clock::time_point start) {
    const bool hinted = hintable(needs);
    // The hint reads the same text again under other choices.
    std::string hintText;
    // Copied before the text is moved into MakeFileText below.
    if (hinted && bytes.text.size() <= waveform::kHintedBytes) hintText = bytes.text;
    auto text = waveform::MakeFileText(std::move(bytes.text), reading_.choice.skipLines, stop,
                                       bytes.change, bytes.bytesRead);
    if (needs.onText) needs.onText(text);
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
    // A null hint text means finishLoad never looks for a hint.
    const Loaded& loaded =
        finishLoad(waveform::LoadTableText(std::move(text), name, reading_.choice, stop), needs,
                   stop, nullptr, name);
    loaded_.seconds = SecondsSince(start);
    return loaded;
}

const Loaded& Session::adopt(waveform::LoadedTable loaded, std::uint64_t textBytes,
                             const LoadNeeds& needs) {
    clear();
    // An empty stop token and name. The byte count finishLoad takes from the table is then
    // replaced by `textBytes`.
    finishLoad(std::move(loaded), needs, {}, nullptr, {});
    loaded_.textBytes = textBytes;
    return loaded_;
}

// Like keepStreamed, but with no envelope and no first-lines table, so plotTable() is null.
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
    loaded_.textBytes = loaded.table->fileText().size();
    const bool small = loaded_.textBytes <= waveform::kHintedBytes;
    // A large table's axis is looked for only when its time column is put
    // to use: the look parses a whole column.
    if (needs.timeAxis) {
        loaded_.recorded = loaded.table;
        if (small || reading_.time != TimeUse::AsRead)
            loaded_.axis = waveform::RecordedTimeAxis(*loaded.table);
    }
    // For AsRead without timeAxis, `loaded_.axis` was emptied by clear(), so the time use sees no
    // axis.
    const std::optional<waveform::TimeAxis> axis =
        needs.timeAxis || reading_.time == TimeUse::AsRead
            ? loaded_.axis
            : waveform::RecordedTimeAxis(*loaded.table);
    loaded_.time =
        ApplyTimeUse(reading_.time, settings_.rateHz, loaded, axis, needs.timeName, name,
                     needs.advice == waveform::Advice::Window ? "Resample" : "--resample HZ");
    // On refusal `table_` is never set and the summary is not stored, so the load holds no table.
    if (!loaded_.time.refused.empty()) return loaded_;
    if (hintText && small) {
        // Each other reading is tried on the kept text. A LoadError from one drops the whole hint.
        try {
            loaded_.hint = waveform::FindReadingHint(
                *loaded.table,
                [&](const waveform::ReadChoice& choice) {
                    return waveform::LoadTableText(*hintText, name, choice, stop.silent());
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

std::shared_ptr<const Conversion> Session::conversion(const waveform::StopToken& stop) {
    // Without a table, only a streamed conversion can be returned, and only while the current
    // settings still match what the stream used.
    if (!table_) {
        if (conversion_ && conversion_->streamed &&
            settings_.conversion.channels == conversion_->settings.channels &&
            settings_.conversion.boardRange == conversion_->settings.boardRange &&
            settings_.conversion.columnRanges.empty())
            return conversion_;
        return nullptr;
    }
    const waveform::ConversionSettings wanted = settings_.conversionFor(table_->columnCount());
    // Cached per settings: a repeat call with equal settings returns the same pointer without
    // converting.
    if (conversion_ && conversion_->settings == wanted) return conversion_;
    ConversionNeeds needs;
    needs.warnings = needs_.warnings;
    needs.advice = needs_.advice;
    needs.envelope = needs_.envelope;
    // `table_` is passed by non-const reference. When the text may go and no table was asked for,
    // Convert moves it into the releasing builder.
    needs.releaseTable = needs_.releaseText && !needs_.table;
    conversion_ = std::make_shared<const Conversion>(Convert(table_, wanted, needs, stop));
    return conversion_;
}

// Needs a table, so a conversion kept from a codes-only stream never comes back here.
std::shared_ptr<const Conversion> Session::heldConversion() const {
    if (!table_ || !conversion_ ||
        conversion_->settings != settings_.conversionFor(table_->columnCount()))
        return nullptr;
    return conversion_;
}

bool Session::keep(std::shared_ptr<const Conversion> conversion) {
    // Also refuses a conversion without codes, one a failing cell stopped.
    if (!table_ || !conversion || !conversion->codes ||
        conversion->settings != settings_.conversionFor(table_->columnCount()))
        return false;
    conversion_ = std::move(conversion);
    return true;
}

} // namespace pipeline
