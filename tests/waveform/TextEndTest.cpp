// No data is lost without a word: a NUL byte that ends the text, a file whose
// size changed while it was read, a last line cut off inside its cells, each
// warned of with its line.
#include "waveform/FileText.h"
#include "waveform/TextEndWarnings.h"
#include "waveform/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace waveform {
namespace {

using Warnings = std::vector<std::string>;

// Each case builds a file text from raw bytes, how its size changed and how many bytes were read,
// then compares the warnings. In the NUL-inside-line-2 case the NUL sits at index 7 of 18 bytes,
// so "5\n6\t7\n8\t9\n", 10 bytes, goes unread.
TEST(TextEnd, WarnsOfWhatTheLoadLeftOutWithItsLine) {
    struct Case {
        const char* what;
        std::string text;
        SizeChange change;
        std::uint64_t bytesRead;
        Warnings warnings;
    };
    // The literals are split after \0 so that "\05" is not read as one octal escape. The explicit
    // lengths keep the bytes that follow the NUL.
    const Case cases[] = {
        {"a whole table", "1\t2\n3\t4\n", SizeChange::None, 0, {}},
        {"a last line without its break but with every cell",
         "1\t2\n3\t4",
         SizeChange::None,
         0,
         {}},
        {"a NUL inside line 2",
         std::string("1\t2\n3\t4\0"
                     "5\n6\t7\n8\t9\n",
                     18),
         SizeChange::None,
         0,
         {"line 2 ends at a NUL byte: the 10 bytes after it are not read"}},
        {"a NUL starting line 3",
         std::string("1\t2\n3\t4\n\0"
                     "6\t7\n",
                     13),
         SizeChange::None,
         0,
         {"a NUL byte after line 2 ends the text: the 4 bytes after it are not read"}},
        {"a NUL as the last byte leaves nothing out",
         std::string("1\t2\n\0", 5),
         SizeChange::None,
         0,
         {}},
        {"line 3 cut inside its cells",
         "a\tb\tc\n1\t2\t3\n4\t5",
         SizeChange::None,
         0,
         {"line 3 ends without a line break after 2 of the 3 cells of the line before: the file "
          "may have been cut off"}},
        {"commas count as cells",
         "1,2\r\n3",
         SizeChange::None,
         0,
         {"line 2 ends without a line break after 1 of the 2 cells of the line before: the file "
          "may have been cut off"}},
        {"shrank",
         "1\t2\n3\t4\n",
         SizeChange::Shrank,
         11,
         {"the file shrank while it was read: it ends at line 2, the last complete one"}},
        {"grew",
         "1\t2\n3\t4\n5\t6\n",
         SizeChange::Grew,
         12,
         {"the file grew while it was read: its first 12 bytes, to line 3, are used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // bytesRead is only nonzero in the shrank and grew cases; the grew case's 12 is the whole
        // 12-byte text.
        const auto text = MakeFileText(c.text, 0, {}, c.change, c.bytesRead);
        EXPECT_EQ(TextEndWarnings(*text), c.warnings);
    }
}

// As the cases show, reading fewer bytes than the size at open cuts the text back to its last LF,
// CR LF or lone CR. In "1\n22\n33" with 12 expected, the text ends after "22\n", and "123" has no
// break so nothing is kept. A `more` of true marks Grew and keeps what was read. A size of 0 at
// open means no change is judged.
TEST(TextEnd, AFileThatShrankEndsAtItsLastLineBreakOneThatGrewAtItsSizeAtOpen) {
    struct Case {
        const char* what;
        std::string read;
        std::uint64_t sizeAtOpen;
        bool more;
        std::string used;
        SizeChange change;
    };
    const Case cases[] = {
        {"unchanged", "1\n2\n3", 5, false, "1\n2\n3", SizeChange::None},
        {"shrank inside a line", "1\n22\n33", 12, false, "1\n22\n", SizeChange::Shrank},
        {"shrank after CR LF", "1\r\n2\r\n", 12, false, "1\r\n2\r\n", SizeChange::Shrank},
        {"shrank after a lone CR", "1\r2", 12, false, "1\r", SizeChange::Shrank},
        {"shrank inside its first line", "123", 12, false, "", SizeChange::Shrank},
        {"grew", "1\n2\n", 4, true, "1\n2\n", SizeChange::Grew},
        {"reported no size, read to its end", "1\n2\n", 0, false, "1\n2\n", SizeChange::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileBytes bytes = SettleFileBytes(c.read, c.sizeAtOpen, c.more);
        EXPECT_EQ(bytes.text, c.used);
        EXPECT_EQ(bytes.change, c.change);
        // bytesRead always reports the full read, even when the text was cut back.
        EXPECT_EQ(bytes.bytesRead, c.read.size());
    }
}

} // namespace
} // namespace waveform
