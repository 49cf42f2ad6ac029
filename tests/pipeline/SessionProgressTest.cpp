// A load tells its stop token's progress how far it has read, whether the
// file streams or is read whole: a window's label moves either way.
#include "pipeline/Session.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(SessionProgress, TheStopTokensProgressHearsEveryByteRead) {
    const fs::path dir =
        fs::temp_directory_path() / ("pipeline-progress-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 300,000 four-byte rows give about 1.2 MB, enough for many progress reports.
    std::string rows;
    for (int r = 0; r < 300'000; ++r)
        rows += std::to_string(r % 10) + '\t' + std::to_string(r % 7) + '\n';
    struct Case {
        const char* name;
        std::string text;
        std::size_t skipLines;
        bool streams;
    };
    // Leaving one line out makes the load read the file whole instead of streaming it, so both
    // paths are checked.
    const Case cases[] = {
        {"read as it stands: streamed", rows, 0, true},
        {"a line left out: read whole", rows, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "table.tsv";
        pipelinetest::WriteFile(file, c.text);
        pipeline::Session session;
        pipeline::Reading reading;
        reading.choice.skipLines = c.skipLines;
        session.setReading(reading);
        // The flag is never raised, so the load runs to the end. The token is used only to carry
        // progress.
        std::atomic<bool> flag{false};
        waveform::LoadProgress progress;
        const pipeline::Loaded& loaded =
            session.loadFile(file.string(), {}, waveform::StopToken(flag, {}, &progress));
        EXPECT_EQ(loaded.streamed, c.streams);
        const waveform::LoadFigures figures = progress.figures();
        // Both the size and the bytes read must equal the text length, which means every byte was
        // reported on either path.
        EXPECT_EQ(figures.size, c.text.size());
        EXPECT_EQ(figures.bytesRead, c.text.size());
    }
    fs::remove_all(dir);
}

} // namespace
