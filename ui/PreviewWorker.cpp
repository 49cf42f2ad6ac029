/*
 * Runs conversions on one worker thread. request and supersede leave at most one job waiting under
 * the mutex; run takes that job and converts it outside the lock, then posts the result with its
 * number through the mailbox so done_ runs on this object's thread. A newer request replaces a
 * waiting one, so with request 1 converting while 2 and then 3 arrive, only 1 and 3 produce
 * results.
 */
#include "ui/PreviewWorker.h"

#include "board/PlayerEvents.h"

#include <exception>
#include <new>

TPreviewWorker::TPreviewWorker(Done done, QObject* parent)
    : QObject(parent), done_(std::move(done)), thread_([this] { run(); }) {}

TPreviewWorker::~TPreviewWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        pending_.reset();
    }
    // Set outside the lock, so a MakePreview under way sees it through its stop token and throws
    // Stopped, and the join below ends soon.
    stopConversion_.store(true);
    wake_.notify_one();
    thread_.join();
    // Results posted but not yet delivered die with this object.
}

std::uint64_t TPreviewWorker::request(std::shared_ptr<const waveform::Table> table,
                                      waveform::ConversionSettings settings,
                                      std::shared_ptr<const waveform::ScanBuffer> codes) {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        // Numbers share one counter with supersede, so they grow across both.
        number = ++requested_;
        pending_ = Job{std::move(table), std::move(settings), std::move(codes), number};
    }
    wake_.notify_one();
    return number;
}

std::uint64_t TPreviewWorker::supersede() {
    std::lock_guard lock(mutex_);
    pending_.reset();
    return ++requested_;
}

void TPreviewWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_) return;
            job = std::move(*pending_);
            pending_.reset();
        }
        std::shared_ptr<waveform::Preview> result;
        try {
            result = std::make_shared<waveform::Preview>(
                job.codes ? waveform::PreviewOfCodes(job.table, job.settings, job.codes,
                                                     waveform::Advice::Window)
                          : waveform::MakePreview(job.table, job.settings, board::kPadScans,
                                                  waveform::StopToken(stopConversion_),
                                                  waveform::Advice::Window));
        } catch (const waveform::Stopped&) {
            // stopConversion_ is set only by the destructor, so a stopped conversion means the
            // thread ends without posting anything.
            return; // the window is going
        } catch (const std::exception& e) {
            // Out of memory, most likely: the plot says so, Play decides for itself.
            result = std::make_shared<waveform::Preview>();
            result->table = job.table;
            result->settings = job.settings;
            result->warnings.push_back(std::string("cannot draw this table: ") + e.what());
        }
        mailbox_.post([this, result = std::shared_ptr<const waveform::Preview>(std::move(result)),
                       n = job.number] { done_(result, n); });
    }
}
