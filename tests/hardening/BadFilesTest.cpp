// Files nobody should have to load, loaded through the window's edit box and
// Load button: each ends loaded (summary, Play enabled) or refused (the file
// label's reason, Play disabled, no table left over), never in a crash or a
// hang, and pellorin-play --dry-run on the same file comes to the same end.
#include "ChildRun.h"
#include "WindowFixture.h"

#include "ui/LineView.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kGood = "1\t2\t3\n4\t5\t6\n";
const QString kGoodSummary = "good.tsv - 2 Rows, 3 Cols";

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(std::size_t size, unsigned seed, int lowest) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(byte(random));
    return out;
}

// One line of 50 MB: a number cell, then a cell of text no column keeps, again and again.
std::string FiftyMegabyteLine() {
    const std::string pair = "2.5\t" + std::string(995, 'x') + "\t";
    std::string line;
    line.reserve(pair.size() * 25000);
    for (int i = 0; i < 25000; ++i)
        line += pair;
    return line;
}

QStringList SplitLines(const std::string& text) {
    QStringList lines = QString::fromUtf8(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

struct BadFile {
    const char* what;
    std::string name; // bytes, as on disk
    std::function<void(const std::string& path)> make;
    // "R Rows, C Cols" when it must load, the reason when it must be refused,
    // neither when either end is clean (random bytes).
    std::optional<std::string> summary;
    std::optional<std::string> reason;
};

} // namespace

class BadFilesTest : public WindowTest {
protected:
    std::string pathOf(const std::string& name) const {
        return dir_.path().toStdString() + "/" + name;
    }

    // Types the name character by character, as a keyboard would, and presses Load.
    void typeNameAndLoad(const QString& name) {
        form_->MainFileEdit->clear();
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, form_->MainFileEdit, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        ASSERT_EQ(form_->MainFileEdit->text(), name);
        click(form_->LoadButton);
    }

    void loadGood() {
        WriteBytes(pathOf("good.tsv"), kGood);
        typeNameAndLoad("good.tsv");
        ASSERT_EQ(form_->FileLabel->text(), kGoodSummary);
        ASSERT_TRUE(form_->PlayButton->isEnabled());
    }

    void expectRefused(const QString& shown, const std::string& reason) {
        EXPECT_EQ(form_->FileLabel->text(), shown + " - " + QString::fromUtf8(reason));
        EXPECT_FALSE(form_->PlayButton->isEnabled());
        EXPECT_EQ(form_->fileRows(), nullptr);
    }

    // The window's box ("'cell' is not …\nLine L, column C of NAME.") and the
    // program's "NAME:L:C: 'cell' is not …" name the same cell.
    static void expectSamePlace(const QString& box, const QString& err, const QString& name) {
        const QString tail = QStringLiteral("' is not a valid floating point value");
        const QStringList lines = box.split('\n');
        ASSERT_EQ(lines.size(), 2) << box.toStdString();
        const auto place =
            QRegularExpression("^Line (\\d+), column (\\d+) of (.*)\\.$").match(lines[1]);
        ASSERT_TRUE(place.hasMatch()) << lines[1].toStdString();
        EXPECT_EQ(place.captured(3), name);
        const QString prefix = name + ":" + place.captured(1) + ":" + place.captured(2) + ": ";
        ASSERT_TRUE(err.startsWith(prefix + "'") && err.endsWith(tail + "\n")) << err.toStdString();
        const QString quoted = err.mid(prefix.size(), err.size() - prefix.size() - 1);
        EXPECT_TRUE(lines[0].startsWith("'") && lines[0].endsWith(tail));
        // Neither side shortened the cell: the same text.
        if (!quoted.contains(QChar(0x2026)) && !lines[0].contains(QChar(0x2026))) {
            EXPECT_EQ(lines[0], quoted);
        }
    }

    // The window's end, then pellorin-play's on the same file.
    void checkAgreement(const BadFile& c) {
        const QString shown = QString::fromUtf8(c.name);
        const QString label = form_->FileLabel->text();
        ASSERT_TRUE(label.startsWith(shown + " - ")) << label.toStdString();
        EXPECT_FALSE(label.contains('\n'));
        const bool loaded = form_->PlayButton->isEnabled();
        const std::optional<hardening::PlayRun> run =
            hardening::RunPlay({c.name, "--dry-run", "--codes"}, dir_.path().toStdString());
        ASSERT_TRUE(run);
        if (!loaded) {
            EXPECT_EQ(form_->fileRows(), nullptr);
            EXPECT_EQ(run->exitCode, 1);
            EXPECT_EQ(run->out, "");
            EXPECT_EQ(QString::fromUtf8(run->err),
                      shown + ": " + label.mid(shown.size() + 3) + "\n");
            return;
        }
        ASSERT_NE(form_->fileRows(), nullptr);
        EXPECT_TRUE(label.contains(QString(" - %1 Rows, ").arg(form_->fileRows()->rowCount())))
            << label.toStdString();
        // One range selector per column the board can play, however wide the table.
        EXPECT_EQ(form_->colRanges().size(),
                  std::min<std::size_t>(form_->fileRows()->columnCount(), 16));
        if (form_->fileRows()->columnCount() == 0) {
            // The window plays the blanked rows; the program refuses to send only zeros.
            EXPECT_EQ(run->exitCode, 1);
            EXPECT_EQ(run->out, "");
            EXPECT_EQ(run->err, c.name + ": no column holds a number\n");
            return;
        }
        QStringList printed = SplitLines(run->out);
        ASSERT_FALSE(printed.isEmpty()) << run->err;
        EXPECT_EQ(printed.takeFirst(), label);

        // Play sends what the dry run converted, or fails on the same cell.
        boardsim::ClearCallLog();
        const std::size_t boxesBefore = boxes_->boxes().size();
        click(form_->PlayButton);
        if (run->exitCode != 0) {
            EXPECT_EQ(run->exitCode, 1);
            ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
            expectSamePlace(boxes_->boxes().back().text, QString::fromUtf8(run->err), shown);
            EXPECT_TRUE(calls("DACOutputProcess").empty());
            return;
        }
        EXPECT_EQ(boxes_->boxes().size(), boxesBefore);
        const QStringList raw = viewLines(form_->CountDataMemo);
        ASSERT_EQ(raw.size(), printed.size());
        for (qsizetype i = 0; i < raw.size(); ++i)
            ASSERT_EQ(raw[i].trimmed(), printed[i].trimmed()) << "row " << i;
        const auto blocks = calls("DACOutputProcess");
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks[0].samples.size(), 20u * 8);
        for (std::size_t s = 0; s < 20; ++s) {
            const QStringList codes =
                printed[static_cast<qsizetype>(s) % printed.size()].split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(codes.size(), 8);
            for (std::size_t ch = 0; ch < 8; ++ch)
                ASSERT_EQ(blocks[0].samples[s * 8 + ch],
                          codes[static_cast<qsizetype>(ch)].toUInt(nullptr, 16))
                    << "scan " << s << " channel " << ch;
        }
    }
};

TEST_F(BadFilesTest, EachFileEndsLoadedOrRefusedAndTheProgramAgrees) {
    const auto content = [](std::string bytes) {
        return [bytes = std::move(bytes)](const std::string& path) { WriteBytes(path, bytes); };
    };
    const std::vector<BadFile> cases = {
        {"empty file", "empty.tsv", content(""), {}, "holds no lines"},
        {"only a NUL", "nul.tsv", content(std::string(1, '\0')), {}, "holds no lines"},
        {"binary garbage", "garbage.tsv", content(RandomBytes(64 * 1024, 7, 0)), {}, {}},
        {"garbage without NUL", "garbage2.tsv", content(RandomBytes(64 * 1024, 11, 1)), {}, {}},
        {"a million line breaks",
         "flood.tsv",
         content(std::string(1'000'000, '\n')),
         "1000000 Rows, 0 Cols",
         {}},
        {"a million CR LF",
         "crlf.tsv",
         [](const std::string& path) {
             std::string text;
             for (int i = 0; i < 1'000'000; ++i)
                 text += "\r\n";
             WriteBytes(path, text);
         },
         "1000000 Rows, 0 Cols",
         {}},
        {"one line of 50 MB",
         "long.tsv",
         [](const std::string& path) { WriteBytes(path, FiftyMegabyteLine()); },
         "1 Rows, 25000 Cols",
         {}},
        {"100,000 columns", "wide.tsv", content(NumberRows(3, 100'000)), "3 Rows, 100000 Cols", {}},
        {"a million columns",
         "wider.tsv",
         content(NumberRows(1, 1'000'000)),
         "1 Rows, 1000000 Cols",
         {}},
        {"a directory",
         "folder.tsv",
         [](const std::string& path) { std::filesystem::create_directory(path); },
         {},
         "is a directory"},
        {"a FIFO",
         "pipe.tsv",
         [](const std::string& path) { mkfifo(path.c_str(), 0644); },
         {},
         "is not a regular file (a device or a pipe)"},
        {"a link to a device",
         "zero.tsv",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         {},
         "is not a regular file (a device or a pipe)"},
        {"a link to itself",
         "loop.tsv",
         [](const std::string& path) { std::filesystem::create_symlink("loop.tsv", path); },
         {},
         "cannot open: Too many levels of symbolic links"},
        {"a name too long",
         std::string(300, 'n') + ".tsv",
         [](const std::string&) {},
         {},
         "cannot open: File name too long"},
        {"spaces and non-ASCII",
         "my wave \xc3\xa9t\xc3\xa9 \xce\xa9 1.tsv",
         content("Time,Volts\n0,1.5\n1,-2\n"),
         "3 Rows, 2 Cols",
         {}},
        {"a missing file",
         "gone \xe6\xb3\xa2.tsv",
         [](const std::string&) {},
         {},
         "cannot open: No such file or directory"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        loadGood();
        c.make(pathOf(c.name));
        const QString shown = QString::fromUtf8(c.name);
        typeNameAndLoad(shown);
        if (c.summary) {
            EXPECT_EQ(form_->FileLabel->text(), shown + " - " + QString::fromUtf8(*c.summary));
            EXPECT_TRUE(form_->PlayButton->isEnabled());
        }
        if (c.reason) expectRefused(shown, *c.reason);
        checkAgreement(c);
    }
}

TEST_F(BadFilesTest, AFileWithoutReadPermissionIsRefused) {
    // Root reads any file: the window and the program load it as the user nobody.
    ASSERT_EQ(chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    WriteBytes(pathOf("locked.tsv"), kGood);
    ASSERT_EQ(chmod(pathOf("locked.tsv").c_str(), 0), 0);
    loadGood();
    const std::optional<std::string> seen = hardening::RunAsNobody([this] {
        typeNameAndLoad("locked.tsv");
        return form_->FileLabel->text().toStdString() + "|" +
               (form_->PlayButton->isEnabled() ? "play" : "no play") + "|" +
               (form_->fileRows() ? "table" : "no table");
    });
    if (!seen) GTEST_SKIP() << "cannot become uid 65534";
    EXPECT_EQ(*seen, "locked.tsv - cannot open: Permission denied|no play|no table");

    const auto run =
        hardening::RunPlay({"locked.tsv", "--dry-run"}, dir_.path().toStdString(), true);
    if (!run) GTEST_SKIP() << "uid 65534 cannot run pellorin-play where it was built";
    EXPECT_EQ(run->exitCode, 1);
    EXPECT_EQ(run->out, "");
    EXPECT_EQ(run->err, "locked.tsv: cannot open: Permission denied\n");
}

TEST_F(BadFilesTest, AFileThatShrinksAndGrowsWhileLoadedEndsCleanlyEveryTime) {
    const std::string path = pathOf("churn.tsv");
    WriteBytes(path, "");
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        std::string lines;
        for (int i = 0; i < 400; ++i)
            lines += std::to_string(i % 7) + ".25\t-" + std::to_string(i % 3) + "\n";
        for (unsigned round = 0; !stop; ++round) {
            // Cut to nothing, then grow in steps that may end mid-line.
            if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) break;
            const std::size_t steps = 1 + round % 40;
            for (std::size_t s = 0; s < steps && !stop; ++s)
                if (write(fd, lines.data(), 997) < 0) break;
        }
        close(fd);
    });

    const QRegularExpression summary("^churn\\.tsv - (\\d+) Rows, (\\d+) Cols$");
    int loaded = 0, refused = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        typeNameAndLoad("churn.tsv");
        const QString label = form_->FileLabel->text();
        const QRegularExpressionMatch match = summary.match(label);
        if (match.hasMatch()) {
            ++loaded;
            ASSERT_NE(form_->fileRows(), nullptr);
            EXPECT_EQ(match.captured(1).toULongLong(), form_->fileRows()->rowCount());
            EXPECT_TRUE(form_->PlayButton->isEnabled());
            boardsim::ClearCallLog();
            click(form_->PlayButton);
            EXPECT_EQ(calls("DACOutputProcess").size(), 1u);
        } else {
            ++refused;
            expectRefused("churn.tsv", "holds no lines");
        }
        if (i % 10 == 0) {
            const auto run =
                hardening::RunPlay({"churn.tsv", "--dry-run"}, dir_.path().toStdString());
            ASSERT_TRUE(run);
            const bool ok = run->exitCode == 0 &&
                            summary.match(QString::fromUtf8(run->out).trimmed()).hasMatch();
            const bool empty = run->exitCode == 1 && run->err == "churn.tsv: holds no lines\n";
            EXPECT_TRUE(ok || empty) << run->exitCode << " " << run->out << run->err;
        }
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(boxes_->boxes().empty());
    EXPECT_GT(loaded, 0);
}

// A name whose bytes are no UTF-8 cannot be typed into the edit box: what the
// box holds names another file, and the refusal says so; the program loads it.
TEST_F(BadFilesTest, ANameThatIsNoUtf8IsRefusedCleanly) {
    const std::string name = "we\xffird n\xc3\xa4me.tsv";
    WriteBytes(pathOf(name), "1\t2\n3\t4\n");
    loadGood();
    const QString shown = QString::fromUtf8(name);
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    typeNameAndLoad(shown);
    expectRefused(shown, "cannot open: No such file or directory");

    const auto run = hardening::RunPlay({name, "--dry-run"}, dir_.path().toStdString());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 0);
    // The terminal gets the byte that is no UTF-8 escaped, the rest as it is.
    EXPECT_EQ(run->out, "we\\xffird n\xc3\xa4me.tsv - 2 Rows, 2 Cols\n");
    // Qt cannot name it either, so the temporary directory could not remove it.
    EXPECT_EQ(unlink(pathOf(name).c_str()), 0);
}

// A cell of megabytes that is no number loads (its column is settled above it)
// and fails at Play: the error box quotes its start and end, not megabytes.
TEST_F(BadFilesTest, ACellOfMegabytesFailsPlayWithAShortErrorBox) {
    WriteBytes(pathOf("cell.tsv"), "1\n" + std::string(5'000'000, 'x') + "\n");
    typeNameAndLoad("cell.tsv");
    ASSERT_EQ(form_->FileLabel->text(), "cell.tsv - 2 Rows, 1 Cols");
    click(form_->PlayButton);
    ASSERT_EQ(boxes_->boxes().size(), 1u);
    const ShownBox& box = boxes_->boxes()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text.toStdString(), "'" + std::string(398, 'x') + "\u2026" +
                                          std::string(33, 'x') +
                                          "' is not a valid floating point value\n"
                                          "Line 2, column 1 of cell.tsv.");
    EXPECT_TRUE(calls("DACOutputProcess").empty());
    EXPECT_EQ(form_->PlayReportLabel->text(), "");

    // pellorin-play names the cell's place and quotes its first 80 characters.
    const auto run = hardening::RunPlay({"cell.tsv", "--dry-run"}, dir_.path().toStdString());
    ASSERT_TRUE(run);
    EXPECT_EQ(run->exitCode, 1);
    EXPECT_EQ(run->out, "cell.tsv - 2 Rows, 1 Cols\n");
    EXPECT_EQ(run->err, "cell.tsv:2:1: '" + std::string(80, 'x') +
                            "\u2026' is not a valid floating point value\n");
}
