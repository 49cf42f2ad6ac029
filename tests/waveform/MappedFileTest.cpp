// A table's file is mapped, not copied; a file shortened by another process
// while it is mapped reads as zeros past its new end instead of faulting.
#include "TempDir.h"
#include "waveform/LoadError.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// rows lines of "1.25\t-3.5\t7", about 12 bytes each.
std::string Rows(std::size_t rows) {
    std::string text;
    for (std::size_t i = 0; i < rows; ++i)
        text += "1.25\t-3.5\t7\n";
    return text;
}

TEST(MappedFile, ReadsAFileShortenedWhileMappedAsZerosPastItsNewEnd) {
    TempDir dir;
    const std::string text = Rows(4000); // 12 pages
    const std::string file = dir.write("shrinks.tsv", text);
    struct Case {
        std::size_t keep; // bytes the file keeps
    };
    for (const Case c : {Case{0}, Case{100}, Case{4096}, Case{4096 * 5 + 7}}) {
        const waveform::TextBuffer buffer = waveform::FileToBuffer(file);
        ASSERT_EQ(buffer.view(), text);
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(c.keep)), 0);
        const std::string_view after = buffer.view();
        EXPECT_EQ(after.substr(0, c.keep), std::string_view(text).substr(0, c.keep)) << c.keep;
        EXPECT_EQ(after.find_first_not_of('\0', c.keep), std::string_view::npos) << c.keep;
        dir.write("shrinks.tsv", text);
    }
}

TEST(MappedFile, ATableWhoseFileIsShortenedStillConverts) {
    TempDir dir;
    const std::string file = dir.write("table.tsv", Rows(20000));
    const waveform::LoadedTable loaded = waveform::LoadTable(file);
    ASSERT_EQ(loaded.table->rowCount(), 20000u);
    ASSERT_EQ(::truncate(file.c_str(), 1000), 0);
    // The lost rows read as NULs: a cell that is no number, not a fault.
    EXPECT_THROW(waveform::BuildScanBuffer(*loaded.table, 3, {}, 3), waveform::ConversionError);
}

TEST(MappedFile, LeavesAFaultOutsideItsFilesToTheDefaultAction) {
    TempDir dir;
    const std::string file = dir.write("other.tsv", Rows(1000));
    const waveform::TextBuffer guarded = waveform::FileToBuffer(file); // the guard is in place
    ASSERT_FALSE(guarded.view().empty());
    EXPECT_EXIT(
        {
            const int fd = ::open(file.c_str(), O_RDONLY);
            auto* map =
                static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ, MAP_PRIVATE, fd, 0));
            if (::ftruncate(::open(file.c_str(), O_WRONLY), 0) != 0) std::_Exit(3);
            std::_Exit(map[100]); // faults: the file has no page there any more
        },
        testing::KilledBySignal(SIGBUS), "");
}

} // namespace
