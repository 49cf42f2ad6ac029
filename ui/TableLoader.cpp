#include "ui/TableLoader.h"

#include <utility>

TTableLoader::TTableLoader(Hooks hooks) : hooks_(std::move(hooks)), thread_([this] { run(); }) {}

TTableLoader::~TTableLoader() {
    cancel();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        pending_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void TTableLoader::start(std::string path, TReading reading, waveform::StopToken outer) {
    cancel();
    newest_ = std::make_shared<Job>();
    newest_->path = std::move(path);
    newest_->reading = std::move(reading);
    newest_->outer = outer;
    newest_->number = ++started_;
    loading_ = true;
    {
        std::lock_guard lock(mutex_);
        pending_ = newest_; // a load that waits and never began is simply replaced
    }
    wake_.notify_one();
}

void TTableLoader::cancel() {
    if (newest_) newest_->stop.store(true);
    // Whatever it still posts answers a load that is no longer the newest.
    ++started_;
    loading_ = false;
}

waveform::LoadFigures TTableLoader::progress() const {
    return newest_ ? newest_->progress.figures() : waveform::LoadFigures{};
}

void TTableLoader::run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_; });
            if (quit_) return;
            job = std::exchange(pending_, nullptr);
        }
        if (job->stop.load()) continue;
        auto outcome = std::make_shared<TLoadOutcome>(load(*job));
        // A load cancelled by its owner reports nothing; its table goes here, off the owner's
        // thread.
        if (job->stop.load()) continue;
        hooks_.post([this, number = job->number, outcome] {
            deliver(number, [this, outcome] {
                loading_ = false;
                hooks_.done(std::move(*outcome));
            });
        });
    }
}

TLoadOutcome TTableLoader::load(Job& job) {
    TLoadOutcome outcome;
    const std::uint64_t number = job.number;
    try {
        outcome.read = ReadTable(
            job.path,
            [this, number](const std::shared_ptr<const waveform::FileText>& text) {
                hooks_.post(
                    [this, number, text] { deliver(number, [this, text] { hooks_.text(text); }); });
            },
            job.reading, waveform::StopToken(job.stop, job.outer, &job.progress));
    } catch (const waveform::Stopped&) {
        outcome.stopped = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

void TTableLoader::deliver(std::uint64_t number, const std::function<void()>& call) {
    if (number != started_) return;
    call();
}
