#include "ui/TableLoader.h"

#include <utility>

TTableLoader::TTableLoader(Hooks hooks) : hooks_(std::move(hooks)) {}

TTableLoader::~TTableLoader() {
    cancel();
    for (std::thread& thread : threads_)
        thread.join();
}

void TTableLoader::start(std::string path, TReading reading, waveform::ConversionSettings convert,
                         waveform::StopToken outer) {
    cancel();
    // Loads stopped before have ended by now, or end within a fraction of a second.
    std::erase_if(threads_, [](std::thread& thread) {
        thread.join();
        return true;
    });
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->reading = std::move(reading);
    job->convert = std::move(convert);
    job->outer = outer;
    job->number = ++started_;
    newest_ = job;
    loading_ = true;
    // A thread of its own per load: it reads the file with the credentials of
    // the thread that asked, and a stopped load never holds up the next.
    threads_.emplace_back([this, job] { run(*job); });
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

void TTableLoader::run(Job& job) {
    auto outcome = std::make_shared<TLoadOutcome>(load(job));
    // A load cancelled by its owner reports nothing; its table goes here, off the owner's thread.
    if (job.stop.load()) return;
    hooks_.post([this, number = job.number, outcome] {
        deliver(number, [this, outcome] {
            loading_ = false;
            hooks_.done(std::move(*outcome));
        });
    });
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
            job.reading, job.convert, waveform::StopToken(job.stop, job.outer, &job.progress));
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
