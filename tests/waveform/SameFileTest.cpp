/*
 * Checks that SameFile tells whether two paths name one file on disk, asked in both argument
 * orders. The fixture fills a temporary directory with a table, a copy of its bytes, a symbolic
 * link, a hard link and a subdirectory. One test also resolves relative names by moving the
 * process's current directory and moving it back.
 */
#include "waveform/SameFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SameFileTest : public testing::Test {
protected:
    // other.tsv has the same bytes as wave.tsv, so a comparison by contents alone would wrongly
    // call it the same file; the symbolic and hard links both lead to table_.
    void SetUp() override {
        table_ = dir_.path("wave.tsv");
        dir_.write("wave.tsv", "1\t2\n");
        dir_.write("other.tsv", "1\t2\n"); // same bytes, another file
        fs::create_symlink(table_, dir_.path("link.tsv"));
        fs::create_hard_link(table_, dir_.path("hard.tsv"));
        fs::create_directory(dir_.path("sub"));
    }
    TempDir dir_;
    std::string table_;
};

TEST_F(SameFileTest, FindsOneFileUnderEveryName) {
    const std::pair<std::string, bool> cases[] = {
        {dir_.path("wave.tsv"), true},   {dir_.path("sub/../wave.tsv"), true},
        {dir_.path("link.tsv"), true},   {dir_.path("hard.tsv"), true},
        {dir_.path("other.tsv"), false}, {dir_.path("missing.png"), false},
        {dir_.path("sub"), false},
    };
    for (const auto& [name, same] : cases) {
        EXPECT_EQ(waveform::SameFile(name, table_), same) << name;
        // Each case is asked in both orders, so the answer must not depend on which name comes
        // first.
        EXPECT_EQ(waveform::SameFile(table_, name), same) << name;
    }
}

TEST_F(SameFileTest, RelativeNamesAndMissingFiles) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path(""));
    EXPECT_TRUE(waveform::SameFile("wave.tsv", table_));
    EXPECT_TRUE(waveform::SameFile("./link.tsv", "hard.tsv"));
    // Two missing names that are spelled alike still give false, so equal text alone is not enough
    // for a match.
    EXPECT_FALSE(waveform::SameFile("missing.png", "missing.png"));
    EXPECT_FALSE(waveform::SameFile("", "wave.tsv"));
    fs::current_path(before);
}

} // namespace
