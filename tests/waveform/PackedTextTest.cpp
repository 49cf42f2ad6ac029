#include "waveform/PackedText.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/ReadChoice.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using waveform::PackedText;
using waveform::PackedTextBuilder;

enum class Order { Forward, Backward, Shuffled };

// The text written in pieces of `piece` bytes, in the given order.
PackedText Pack(const std::string& text, std::size_t block, std::size_t piece, Order order) {
    PackedTextBuilder builder(text.size(), block);
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); at += piece)
        starts.push_back(at);
    if (order == Order::Backward) std::reverse(starts.begin(), starts.end());
    if (order == Order::Shuffled) std::shuffle(starts.begin(), starts.end(), std::mt19937(7));
    for (const std::size_t at : starts)
        builder.write(at, std::string_view(text).substr(at, piece));
    return builder.finish(text.size());
}

std::string Unpacked(const PackedText& packed, std::size_t begin, std::size_t end) {
    std::string out(end - begin, '\0');
    packed.copy(begin, end, out.data());
    return out;
}

std::string NumberRows(std::size_t rows, const char* lineBreak) {
    std::string text;
    for (std::size_t i = 0; i < rows; ++i)
        text += std::to_string(i * 37 % 1000) + "\t-0." + std::to_string(i % 97) + "\t+1.5e-3" +
                lineBreak;
    return text;
}

std::string Letters(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

struct Case {
    const char* name;
    std::string text;
    std::size_t block;
    std::size_t packedBlocks; // of all blocks
};

std::vector<Case> Cases() {
    const std::string rows = NumberRows(40, "\n");
    return {
        {"numbers, LF, short last block", rows, 64, (rows.size() + 63) / 64},
        {"numbers, CR LF", NumberRows(40, "\r\n"), 50, (NumberRows(40, "\r\n").size() + 49) / 50},
        {"more than 16 distinct bytes in every block", Letters(300), 20, 0},
        // 26 letters in the first 64 bytes; the numbers after fit.
        {"a header of words held as it is", Letters(64) + rows, 64, (rows.size() + 63) / 64},
        {"exactly 16 distinct bytes", std::string("0123456789abcdef") + "fedcba9876543210", 32, 1},
        {"17 distinct bytes", std::string("0123456789abcdefg") + "gfedcba9876543210", 34, 0},
        {"one block of odd length", "1\t2\n3", PackedText::kBlockBytes, 1},
        {"an empty text", "", 16, 0},
    };
}

// Every range of a packed text reads as the text, whichever order and
// wherever the writes were cut, including ranges across blocks and ranges
// starting at a block's odd byte.
TEST(PackedText, ReadsEveryRangeAsTheTextWrittenInAnyOrder) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{7}, std::size_t{33}, c.block, c.text.size() + 1}) {
            for (const Order order : {Order::Forward, Order::Backward, Order::Shuffled}) {
                SCOPED_TRACE("piece " + std::to_string(piece) + ", order " +
                             std::to_string(static_cast<int>(order)));
                const PackedText packed = Pack(c.text, c.block, piece, order);
                ASSERT_EQ(packed.size(), c.text.size());
                EXPECT_EQ(packed.packedBlocks(), c.packedBlocks);
                ASSERT_EQ(Unpacked(packed, 0, c.text.size()), c.text);
                for (std::size_t begin = 0; begin < c.text.size(); begin += 3)
                    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                                     std::size_t{5}, 2 * c.block})
                        ASSERT_EQ(Unpacked(packed, begin, std::min(c.text.size(), begin + length)),
                                  c.text.substr(begin, length))
                            << "from " << begin << ", " << length << " bytes";
            }
        }
    }
}

// Packed blocks hold half their bytes; a block of words holds all of them.
// The numbers' digits, tab, '.', '-', '+', 'e' and LF are 16 bytes.
TEST(PackedText, HoldsHalfTheBytesOfATableOfNumbers) {
    const std::string numbers = NumberRows(20000, "\n");
    const PackedText packed = Pack(numbers, PackedText::kBlockBytes, 100003, Order::Shuffled);
    EXPECT_EQ(packed.packedBlocks(), packed.blockCount());
    EXPECT_LT(packed.heldBytes(), numbers.size() / 2 + 4096);
    const std::string words = Letters(numbers.size());
    EXPECT_GE(Pack(words, PackedText::kBlockBytes, 4096, Order::Forward).heldBytes(), words.size());
}

TEST(PackedText, RefusesWritesBeyondItsCapacity) {
    PackedTextBuilder builder(10, 4);
    builder.write(0, "0123456");
    EXPECT_THROW(builder.write(7, "7890"), std::out_of_range) << "the input grew";
    EXPECT_THROW(builder.write(11, ""), std::out_of_range);
    builder.write(7, "789");
    EXPECT_THROW((void)builder.finish(11), std::out_of_range);
    const PackedText packed = builder.finish(10);
    EXPECT_EQ(Unpacked(packed, 0, 10), "0123456789");
    EXPECT_THROW((void)Unpacked(packed, 5, 11), std::out_of_range);
}

// A text that ends before the size it was given ends in a block no write
// completed: it is packed from what was gathered.
TEST(PackedText, EndsWhereTheTextEndedBeforeItsCapacity) {
    PackedTextBuilder builder(100, 8);
    builder.write(0, "1\t2\n3\t4\n5\t"); // the second block, [8, 16), is cut
    const PackedText packed = builder.finish(10);
    EXPECT_EQ(packed.size(), 10u);
    EXPECT_EQ(packed.blockCount(), 2u);
    EXPECT_EQ(Unpacked(packed, 0, 10), "1\t2\n3\t4\n5\t");

    PackedTextBuilder missing(100, 8);
    missing.write(0, "1\t2\n3\t4\n5");
    EXPECT_THROW((void)missing.finish(12), std::logic_error) << "bytes never written";
}

// The lines of a text as a file text holds them.
std::vector<waveform::LineSpan> LinesOf(const std::string& text) {
    std::vector<waveform::LineSpan> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] == '\n') {
            lines.push_back({start, at});
            start = at + 1;
        }
    return lines;
}

std::shared_ptr<const waveform::FileText> PackedFileText(const std::string& text,
                                                         std::size_t block) {
    const waveform::FileText plain(text, LinesOf(text));
    return std::make_shared<const waveform::FileText>(Pack(text, block, 4099, Order::Shuffled),
                                                      plain.lines(), plain.maxCells());
}

// A table over a packed text reads and converts as over the plain text: its
// cells, its codes (in pieces larger than the unpacking's), the columns in
// another order, the lines left out, and a bad cell's message.
TEST(PackedText, ATableOverItConvertsAsOverThePlainText) {
    std::string text = "time\tvolts\tmore\n";
    for (int i = 0; i < 30000; ++i)
        text += std::to_string(i) + "\t" + std::to_string((i % 200) / 20.0 - 5.0) + "\t-" +
                std::to_string(i % 11) + ".25\n";
    const std::string bad = text + "1\t2\tx\n" + text;
    const struct {
        const char* name;
        const std::string& text;
        waveform::ReadChoice choice;
        std::size_t block;
    } cases[] = {
        {"as it stands", text, {}, PackedText::kBlockBytes},
        {"small blocks", text, {}, 30},
        {"columns in another order", text, {0, {{2, 2}, {1, 1}}, 0}, 1000},
        {"lines left out", text, {7, {}, 0}, PackedText::kBlockBytes},
        {"a bad cell", bad, {}, PackedText::kBlockBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plainText =
            std::make_shared<const waveform::FileText>(std::string(c.text), LinesOf(c.text));
        const waveform::Table plain = waveform::Table::Clean(plainText, c.choice);
        const waveform::Table packed =
            waveform::Table::Clean(PackedFileText(c.text, c.block), c.choice);
        ASSERT_EQ(packed.rowCount(), plain.rowCount());
        ASSERT_EQ(packed.columnCount(), plain.columnCount());
        std::string a;
        std::string b;
        for (std::size_t row = 0; row < plain.rowCount(); row += 997)
            ASSERT_EQ(packed.cells(row, a), plain.cells(row, b)) << "row " << row;
        // A bipolar range: every cell's every digit shows in its code.
        const std::vector<int> ranges(3, 3);
        std::string plainFailure;
        waveform::CodeVector plainCodes;
        try {
            plainCodes = waveform::BuildScanBuffer(plain, 3, ranges, 3, 3).codes;
        } catch (const waveform::ConversionError& e) {
            plainFailure = std::string(e.what()) + " " + std::to_string(e.line) + ":" +
                           std::to_string(e.column) + ":" + e.cell;
        }
        try {
            EXPECT_EQ(waveform::BuildScanBuffer(packed, 3, ranges, 3, 3).codes, plainCodes);
            EXPECT_EQ(plainFailure, "");
        } catch (const waveform::ConversionError& e) {
            EXPECT_EQ(std::string(e.what()) + " " + std::to_string(e.line) + ":" +
                          std::to_string(e.column) + ":" + e.cell,
                      plainFailure);
        }
    }
}

} // namespace
