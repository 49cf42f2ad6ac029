// Nothing pellorin-play writes reaches the terminal as a control sequence: a
// hostile file name, cell or argument shows escaped in every kind of message,
// and valid UTF-8 stays readable.
#include "cli/TerminalText.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using clitest::ChildResult;

// Where text would reach a terminal raw: the offset and byte of the first C0
// control other than the newline, DEL, C1 control (U+0080 to U+009F) or byte
// that is not part of a valid UTF-8 sequence; empty when there is none.
std::string FirstRawControl(std::string_view text) {
    // Reading each byte as unsigned char makes bytes from 0x80 up compare as 128 to 255, not as
    // negative values.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The report names the byte in decimal and its offset: an ESC that opens the text gives "byte
    // 27 at 0".
    const auto bad = [&](std::size_t i) {
        return "byte " + std::to_string(at(i)) + " at " + std::to_string(i);
    };
    // i moves over a whole sequence at a time, so continuation bytes are checked only as part of
    // their lead byte; a stray one reaches the final else branch.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            // Tab, CR and ESC all fail here; the newline is the only control allowed, because each
            // message line ends with one.
            if ((b < 0x20 && b != '\n') || b == 0x7f) return bad(i);
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The lead byte sets the sequence length and gives the first payload bits; 0xc0 and 0xc1
        // fall to the else branch because they could only start overlong ASCII, and 0xf5 and above
        // would lie past U+10FFFF.
        if (b >= 0xc2 && b <= 0xdf) {
            length = 2;
            code = b & 0x1f;
        } else if (b >= 0xe0 && b <= 0xef) {
            length = 3;
            code = b & 0x0f;
        } else if (b >= 0xf0 && b <= 0xf4) {
            length = 4;
            code = b & 0x07;
        } else {
            return bad(i);
        }
        // A sequence cut off by the end of the text, as in "\xe2\x82", is reported at its lead
        // byte.
        if (i + length > text.size()) return bad(i);
        for (std::size_t k = 1; k < length; ++k) {
            // Each continuation byte must be 10xxxxxx and adds its low six bits: e2 82 ac gives
            // 0x2, then 0x82, then 0x20ac.
            if ((at(i + k) & 0xc0) != 0x80) return bad(i);
            code = code << 6 | (at(i + k) & 0x3f);
        }
        // This is the smallest code point each length may encode, indexed by length; the entries
        // at 0 and 1 are never read. Under it a form is overlong: c0 af would give 0x2f.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // The test code <= 0x9f catches the C1 controls sent as two bytes, c2 80 to c2 9f: c2 9b
        // decodes to 0x9b, CSI. Surrogates and values past 0x10ffff fail here too.
        if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff ||
            code <= 0x9f)
            return bad(i);
        i += length;
    }
    return {};
}

// Each case pairs a raw input with the exact text TerminalSafe must make of it.
struct Hostile {
    const char* what;
    std::string raw;
    std::string shown; // as the terminal shows it
};

// Each rejected byte shows as a lowercase two-digit "\xNN", and the readable bytes around it stay:
// "\xc3(" keeps its '('. The valid UTF-8 case comes out unchanged. Literals such as "\xc2\xb1" "5"
// are split because a hex escape would otherwise take in the following hex digit.
const Hostile kHostile[] = {
    {"OSC 52 clipboard write", "\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07"},
    {"clear screen", "\x1b[2J", "\\x1b[2J"},
    {"carriage return", "a\rb", "a\\x0db"},
    {"newline", "a\nb", "a\\x0ab"},
    {"tab", "a\tb", "a\\x09b"},
    {"byte 0xFF", "\xff", "\\xff"},
    {"byte 0xFE", "\xfe", "\\xfe"},
    {"lone continuation byte", "\x80", "\\x80"},
    {"sequence cut short", "\xe2\x82", "\\xe2\\x82"},
    {"bad continuation", "\xc3(", "\\xc3("},
    {"overlong '/'", "\xc0\xaf", "\\xc0\\xaf"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"C1 CSI",
     "\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},
    {"valid UTF-8",
     "\xc2\xb1"
     "5 \xc2\xb5s \xe2\x82\xac \xf0\x9f\x94\x8a",
     "\xc2\xb1"
     "5 \xc2\xb5s \xe2\x82\xac \xf0\x9f\x94\x8a"},
};

TEST(TerminalSafe, EscapesControlsAndBytesThatAreNotUtf8AndKeepsTheRest) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        // The angle brackets check that escaping changes only the hostile bytes and not the text
        // around them.
        EXPECT_EQ(cli::TerminalSafe("<" + h.raw + ">"), "<" + h.shown + ">");
        // Whatever TerminalSafe returns must itself pass FirstRawControl.
        EXPECT_EQ(FirstRawControl(cli::TerminalSafe(h.raw)), "");
        // Escaping an escaped text changes nothing, so the backslash in "\x1b" is passed through,
        // not escaped again.
        EXPECT_EQ(cli::TerminalSafe(cli::TerminalSafe(h.raw)), cli::TerminalSafe(h.raw));
        // TerminalLine escapes as TerminalSafe does and then adds one newline, so a raw "\n" in
        // the input shows as \x0a and the output stays one line.
        EXPECT_EQ(cli::TerminalLine(h.raw), h.shown + "\n");
    }
}

// One message of each kind pellorin-play writes that can hold outside text.
struct MessageKind {
    const char* what;
    std::string table; // the file's text; empty: no file is written
    // The arguments, given the hostile file's path and the hostile text itself.
    std::function<std::vector<std::string>(const std::string& path, const std::string& raw)> args;
    // The exit status the child must return for this kind.
    int exitCode;
    // Selects the stream that is searched for the needle; both streams are checked for raw
    // controls either way.
    bool onStdout;
    // What must be shown, given the shown file's path, its shown name and the shown text.
    std::function<std::string(const std::string& path, const std::string& name,
                              const std::string& shown)>
        needle;
};

// The first column rises by 0.001 for each of 20 rows under a "time\tvolts" header line, which the
// "hint" case expects to be named as a header.
std::string TimedTable() {
    std::string text = "time\tvolts\n";
    for (int row = 0; row < 20; ++row)
        text += std::to_string(row * 0.001) + "\t1\n";
    return text;
}

TEST(TerminalText, AHostileNameOrArgumentIsShownEscapedInEveryMessage) {
    using Strings = std::vector<std::string>;
    const MessageKind kinds[] = {
        {"summary", "volts\n1\n2\n",
         [](auto& p, auto&) {
             return Strings{p, "--dry-run"};
         },
         0, true, [](auto&, auto& name, auto&) { return name + " - 3 Rows, 1 Cols\n"; }},
        {"warning", "volts\n1\n2\n",
         [](auto& p, auto&) {
             return Strings{p, "--dry-run"};
         },
         0, false,
         [](auto&, auto& name, auto&) { return name + ": warning: line 1 holds no number"; }},
        {"hint", TimedTable(),
         [](auto& p, auto&) {
             return Strings{p, "--dry-run"};
         },
         0, false, [](auto&, auto& name, auto&) { return name + ": hint: line 1 is a header"; }},
        {"--rate file refusal", "1\n1\n",
         [](auto& p, auto&) {
             return Strings{p, "--rate", "file"};
         },
         1, false,
         [](auto& path, auto&, auto&) {
             return path + ": --rate file: no column rises like a time axis\n";
         }},
        {"--plot refusal", "1\n2\n",
         [](auto& p, auto&) {
             // Giving the table's own path to --plot makes the program refuse to write over it.
             return Strings{p, "--plot", p};
         },
         2, false,
         [](auto& path, auto&, auto&) {
             return "--plot " + path + ": refusing to write the picture onto the table " + path;
         }},
        {"unknown option", "", [](auto&, auto& raw) { return Strings{"--chan" + raw}; }, 2, false,
         [](auto&, auto&, auto& shown) { return "unknown option '--chan" + shown + "'\n"; }},
        {"bad value", "1\n2\n",
         [](auto& p, auto& raw) {
             return Strings{p, "--channels", raw};
         },
         2, false, [](auto&, auto&, auto& shown) { return "not '" + shown + "'\n"; }},
        {"file that cannot be opened", "",
         [](auto& p, auto&) {
             // The ".missing" suffix makes the open fail; the table is empty, so no file is
             // written under either name.
             return Strings{p + ".missing", "--dry-run"};
         },
         1, false, [](auto& path, auto&, auto&) { return path + ".missing: cannot open"; }},
        {"cell that is no number", "1\nx\n",
         [](auto& p, auto&) {
             return Strings{p, "--dry-run", "--quiet"};
         },
         1, false,
         [](auto& path, auto&, auto&) {
             return path + ":2:1: 'x' is not a valid floating point value\n";
         }},
        {"no numeric column", "a\nb\n", [](auto& p, auto&) { return Strings{p}; }, 1, false,
         [](auto& path, auto&, auto&) { return path + ": no column holds a number\n"; }},
    };
    clitest::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    for (const Hostile& h : kHostile) {
        // The hostile bytes go into the file name, so every message that names the file must show
        // them escaped, as shownName gives them.
        const std::string name = "t" + h.raw + ".tsv";
        const std::string shownName = "t" + h.shown + ".tsv";
        for (const MessageKind& kind : kinds) {
            SCOPED_TRACE(std::string(h.what) + ", " + kind.what);
            const std::string path = folder + name;
            // The file is written again for each kind, because the end of each pass removes it.
            if (!kind.table.empty()) dir.write(name, kind.table);
            const ChildResult result =
                clitest::Run(kind.args(path, h.raw), {"TALVEX_SIM_SPEED=0"}, dir.path());
            EXPECT_EQ(result.exitCode, kind.exitCode) << result.err;
            // Both streams are checked, even though the needle is sought in only one.
            EXPECT_EQ(FirstRawControl(result.out), "") << result.out;
            EXPECT_EQ(FirstRawControl(result.err), "") << result.err;
            const std::string& shownIn = kind.onStdout ? result.out : result.err;
            // The needle is built from the escaped forms because the raw bytes must never appear.
            const std::string needle = kind.needle(folder + shownName, shownName, h.shown);
            EXPECT_NE(shownIn.find(needle), std::string::npos)
                << "'" << needle << "' in '" << shownIn << "'";
            // Removing the file leaves the folder empty for the next kind, which matters for the
            // kinds that write no file.
            std::filesystem::remove(path);
        }
    }
}

// The program's own texts pass the same way, and need no escape.
TEST(TerminalText, TheUsageAndTheVersionHoldNoControlCharacters) {
    clitest::TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const ChildResult result = clitest::Run({option}, {}, dir.path());
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("pellorin-play"), std::string::npos) << result.out;
        // No "\x" in the program's own texts shows they held nothing that needed escaping.
        EXPECT_EQ(result.out.find("\\x"), std::string::npos) << result.out;
        EXPECT_EQ(FirstRawControl(result.out), "") << result.out;
    }
}

} // namespace
