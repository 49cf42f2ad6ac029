// Opening a table the usual ways: Enter in the name box, a file dropped on the
// window, and the file named on the command line.
#include "WindowFixture.h"

#include "ui/CommandLine.h"
#include "ui/LineView.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

const std::string kTable = "Time\tLeft\tRight\n0\t1\t2\n0.001\t3\t4\n";

// Drags data over widget and drops it there, as a file manager would; true if the drop was taken.
bool DragAndDrop(QWidget* widget, const QMimeData& data) {
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    // File managers offer the paths as text as well, which a text box would paste.
    QStringList text;
    for (const QUrl& url : urls)
        text << url.toString();
    data->setText(text.join(u'\n'));
    return data;
}

} // namespace

TEST_F(WindowTest, EnterInTheNameBoxLoadsAsLoadDoes) {
    writeFile("wave.tsv", kTable);
    form_->MainFileEdit->setFocus();
    form_->MainFileEdit->clear();
    QTest::keyClicks(form_->MainFileEdit, "wave.tsv");
    QTest::keyClick(form_->MainFileEdit, Qt::Key_Return);
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), "wave.tsv - 3 Rows, 3 Cols");
    EXPECT_TRUE(form_->PlayButton->isEnabled());

    // A failure says why, as Load does; the mask alone keeps the table.
    form_->MainFileEdit->clear();
    QTest::keyClicks(form_->MainFileEdit, "missing.tsv");
    QTest::keyClick(form_->MainFileEdit, Qt::Key_Enter);
    waitForLoad();
    EXPECT_TRUE(form_->FileLabel->text().startsWith("missing.tsv - "));
    EXPECT_EQ(form_->fileRows(), nullptr);
    writeFile("wave.tsv", kTable);
    chooseAndLoad("wave.tsv");
    form_->MainFileEdit->setText("*.tsv");
    QTest::keyClick(form_->MainFileEdit, Qt::Key_Return);
    waitForLoad();
    EXPECT_NE(form_->fileRows(), nullptr);
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST_F(WindowTest, AFileDroppedAnywhereOnTheWindowLoadsAndItsFolderIsChosen) {
    QDir().mkdir("elsewhere");
    writeFile("elsewhere/drop.tsv", kTable);
    const QString other = QDir(dir_.path()).filePath("elsewhere");
    // The name box takes the drop too, instead of pasting the path into itself.
    for (QWidget* target : {static_cast<QWidget*>(form_->CountDataMemo->viewport()),
                            static_cast<QWidget*>(form_->MainFileEdit),
                            static_cast<QWidget*>(form_->MainFileList->viewport())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        form_->OpenFile(QStringLiteral("nothing-here.tsv"));
        waitForLoad();
        ASSERT_EQ(form_->fileRows(), nullptr);
        ASSERT_TRUE(DragAndDrop(target, *Urls({QUrl::fromLocalFile(other + "/drop.tsv")})));
        waitForLoad();
        EXPECT_EQ(form_->FileLabel->text(), "drop.tsv - 3 Rows, 3 Cols");
        EXPECT_EQ(QDir::currentPath(), other);
        EXPECT_EQ(form_->MainFileEdit->text(), "drop.tsv");
        ASSERT_NE(form_->MainFileList->currentItem(), nullptr);
        EXPECT_EQ(form_->MainFileList->currentItem()->text(), "drop.tsv");
    }
}

TEST_F(WindowTest, OnlyLocalFilesAreTakenFromADrop) {
    writeFile("wave.tsv", kTable);
    const QString wave = QDir::current().filePath("wave.tsv");
    QMimeData text;
    text.setText(wave);
    EXPECT_FALSE(DragAndDrop(form_->GroupBox2, text));
    EXPECT_FALSE(DragAndDrop(form_->GroupBox2, *Urls({QUrl("https://example.org/wave.tsv")})));
    // Never a name that a NUL byte would cut short, and so name another file.
    EXPECT_FALSE(DragAndDrop(form_->GroupBox2, *Urls({QUrl("file://" + wave + "%00.other")})));
    EXPECT_EQ(form_->FileLabel->text(), "");
    EXPECT_EQ(form_->fileRows(), nullptr);

    // Of several items the first local file is loaded.
    ASSERT_TRUE(DragAndDrop(form_->GroupBox2,
                            *Urls({QUrl("https://example.org/x.tsv"), QUrl::fromLocalFile(wave),
                                   QUrl::fromLocalFile(wave + ".other")})));
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), "wave.tsv - 3 Rows, 3 Cols");
}

TEST_F(WindowTest, TheCommandLineFileLoadsAndItsFolderBecomesTheChoosers) {
    QDir().mkdir("data");
    writeFile("data/wave.tsv", kTable);
    writeFile("data/ramp.csv", "0,1\n1,2\n");
    struct Case {
        QString path; // as given on the command line, from dir_
        QString folder;
        QString label;
        QString edit;
    };
    const QString data = QDir(dir_.path()).filePath("data");
    const Case cases[] = {
        {"data/wave.tsv", data, "wave.tsv - 3 Rows, 3 Cols", "wave.tsv"},
        {data + "/wave.tsv", data, "wave.tsv - 3 Rows, 3 Cols", "wave.tsv"},
        // Not listed under the chooser's mask, which stays; loaded all the same.
        {"data/ramp.csv", data, "ramp.csv - 2 Rows, 2 Cols", "ramp.csv"},
        {"data/missing.tsv", data, "missing.tsv - cannot open: No such file or directory",
         "missing.tsv"},
        // A folder that does not exist stays where the chooser was; the box holds the whole path.
        {"nowhere/wave.tsv", dir_.path(), "wave.tsv - cannot open: No such file or directory",
         QDir(dir_.path()).filePath("nowhere/wave.tsv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        form_->OpenFile(c.path);
        waitForLoad();
        EXPECT_EQ(QDir::currentPath(), c.folder);
        EXPECT_EQ(form_->FileLabel->text(), c.label);
        EXPECT_EQ(form_->MainFileEdit->text(), c.edit);
        EXPECT_EQ(form_->PlayButton->isEnabled(), form_->fileRows() != nullptr);
        QStringList listed;
        for (int i = 0; i < form_->MainFileList->count(); ++i)
            listed << form_->MainFileList->item(i)->text();
        EXPECT_FALSE(listed.contains("ramp.csv"));
    }
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST(CommandLine, ReadsTheFileHelpAndVersion) {
    using A = TCommandLine::Action;
    struct Case {
        std::vector<std::string_view> args;
        A action;
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {{}, A::Run, "", ""},
        {{"wave.tsv"}, A::Run, "wave.tsv", ""},
        {{"--", "-odd.tsv"}, A::Run, "-odd.tsv", ""},
        {{"--help"}, A::Help, "", ""},
        {{"wave.tsv", "-h"}, A::Help, "", ""},
        {{"--version"}, A::Version, "", ""},
        {{"--version", "--help"}, A::Help, "", ""},
        // Before Qt has taken its own options out, they must not hide --help or --version.
        {{"-platform", "offscreen", "--version"}, A::Version, "", ""},
        {{"--fast", "wave.tsv"}, A::Refuse, "", "unknown option '--fast'"},
        {{"a.tsv", "b.tsv"}, A::Refuse, "", "one table file at a time: got 'a.tsv' and 'b.tsv'"},
        {{""}, A::Refuse, "", "the table file name is empty"},
        {{"--", "--help"}, A::Run, "--help", ""},
        // The toolkit's options, with their values, are passed over.
        {{"-platform", "offscreen", "wave.tsv"}, A::Run, "wave.tsv", ""},
        {{"--style", "fusion", "-reverse", "wave.tsv", "-stylesheet=s.qss"},
         A::Run,
         "wave.tsv",
         ""},
        {{"-qwindowgeometry", "800x600", "-session", "x"}, A::Run, "", ""},
        {{"wave.tsv", "-platform"}, A::Refuse, "", "option '-platform' needs a value"},
        {{"-reverse=1"}, A::Refuse, "", "unknown option '-reverse=1'"},
        {{"-platformx", "offscreen"}, A::Refuse, "", "unknown option '-platformx'"},
        {{"-platform", "offscreen", "--bogus", "wave.tsv"},
         A::Refuse,
         "",
         "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const TCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.file, c.file) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, c.error) << testing::PrintToString(c.args);
    }
}

// A name that is no valid UTF-8 (here Latin-1 "café" and a stray 0xFF byte):
// listed with replacement characters, chosen, loaded and played; opened from
// the command line and from a drop as well.
TEST_F(WindowTest, ANameThatIsNoUtf8IsListedLoadedAndPlayed) {
    const std::string raw = "caf\xe9 \xff.tsv";
    const QString shown = QStringLiteral("caf\ufffd \ufffd.tsv");
    const std::string folder = dir_.path().toStdString();
    {
        std::ofstream out(folder + "/" + raw, std::ios::binary);
        out << "0\t5\n10\t2.5\n";
    }
    writeFile("plain.tsv", kTable); // lists the folder again
    QStringList listed;
    for (int i = 0; i < form_->MainFileList->count(); ++i)
        listed << form_->MainFileList->item(i)->text();
    EXPECT_EQ(listed, (QStringList{shown, "plain.tsv"}));

    chooseAndLoad(shown);
    EXPECT_EQ(form_->FileLabel->text(), shown + " - 2 Rows, 2 Cols");
    ASSERT_TRUE(form_->PlayButton->isEnabled());
    form_->cbNumDACs->setCurrentIndex(1); // 2 channels
    click(form_->PlayButton);
    const auto blocks = calls("DACOutputProcess");
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_GE(blocks[0].samples.size(), 4u);
    EXPECT_EQ(blocks[0].samples[0], 0x0000u); // 0 V on 0-10V
    EXPECT_EQ(blocks[0].samples[1], 0x8000u); // 5 V
    EXPECT_EQ(blocks[0].samples[2], 0xFFFFu); // 10 V
    EXPECT_TRUE(boxes_->boxes().empty());

    // From the command line, by its bytes, from another folder.
    QDir().mkdir("elsewhere");
    form_->OpenFile(folder + "/elsewhere/../" + raw);
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), shown + " - 2 Rows, 2 Cols");
    EXPECT_EQ(form_->MainFileEdit->text(), shown);
    ASSERT_NE(form_->MainFileList->currentItem(), nullptr);
    EXPECT_EQ(form_->MainFileList->currentItem()->text(), shown);

    // A file manager's drop carries the bytes percent-encoded.
    form_->OpenFile(QStringLiteral("plain.tsv"));
    waitForLoad();
    ASSERT_EQ(form_->FileLabel->text(), "plain.tsv - 3 Rows, 3 Cols");
    const QUrl url = QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(folder).toPercentEncoding("/") + "/caf%E9%20%FF.tsv");
    ASSERT_TRUE(DragAndDrop(form_->GroupBox2, *Urls({url})));
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), shown + " - 2 Rows, 2 Cols");

    // A missing name of that kind is said readably.
    form_->OpenFile(folder + "/gone\xfe.tsv");
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(),
              QStringLiteral("gone\ufffd.tsv - cannot open: No such file or directory"));
}
