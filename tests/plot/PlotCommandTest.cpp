// pellorin-play --plot: the picture of what would play, written without a
// display, and the warnings on stderr.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Result of one pellorin-play run: its exit status, then stdout and stderr decoded from the local
// 8-bit encoding.
struct Outcome {
    int status;
    QString out, err;
};

// Starts pellorin-play from the directory in PELLORIN_BIN, working in dir and given no display,
// and waits for it to end. The wait gives up after 60 s and its result is not checked, so a hung
// run shows up as whatever status and output QProcess holds then.
Outcome PellorinPlay(const QStringList& args, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables are dropped so that --plot has to draw its picture without opening a
    // window.
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must do without
    env.remove(QStringLiteral("DISPLAY"));
    // The simulator records the scans it plays in capture.tsv inside the test directory, which
    // lets a test check that a plot run played nothing.
    env.insert(QStringLiteral("TALVEX_SIM_CAPTURE"), dir + QStringLiteral("/capture.tsv"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QString::fromLocal8Bit(qgetenv("PELLORIN_BIN")) + QStringLiteral("/pellorin-play"),
            args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

class PlotCommand : public testing::Test {
protected:
    // Each test gets a fresh step.tsv: a "Time\tVolts" header, then 400 rows whose first cell is
    // the row number and whose second is -1 for rows 0-199 and 5 for rows 200-399.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath(QStringLiteral("step.tsv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Time\tVolts\n");
        // Row 250, for example, is written as "250\t5".
        for (int r = 0; r < 400; ++r)
            f.write(QByteArray::number(r) + "\t" + (r < 200 ? "-1" : "5") + "\n");
    }
    QTemporaryDir dir_;
};

TEST_F(PlotCommand, WritesAPngOfTheAskedSizeAndPlaysNothing) {
    const Outcome run = PellorinPlay(
        {QStringLiteral("step.tsv"), QStringLiteral("--channels"), QStringLiteral("2"),
         QStringLiteral("--plot"), QStringLiteral("out.png"), QStringLiteral("--width"),
         QStringLiteral("640"), QStringLiteral("--height"), QStringLiteral("240")},
        dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // 401 rows means the header line plus the 400 data rows. In the expected warnings, 389 is the
    // time values 11 through 399, the ones above 10 V. The 200 are rows 0-199 at -1 V.
    EXPECT_EQ(run.out, "step.tsv - 401 Rows, 2 Cols\n");
    // The time column reaches 399 V on 0-10V; the step's low half is -1 V.
    EXPECT_EQ(run.err.toStdString(),
              "step.tsv: hint: line 1 is a header and column 1 is time in s (no unit named); try "
              "--skip-lines 1 --columns 2-\n"
              "step.tsv: warning: column 1 rises like a time axis, 1 s a row = 1 Hz; it plays as "
              "Ch 1\n"
              "step.tsv: warning: Ch 1: 389 samples above 10 V, clipped\n"
              "step.tsv: warning: Ch 2: 200 samples below 0 V, clipped\n"
              "step.tsv: warning: line 1 holds no number: it plays as 0 V on every channel; "
              "--skip-lines 1 leaves it out\n");
    // The format is named outright, so the image is null when out.png is missing or is not a PNG.
    const QImage image(dir_.filePath(QStringLiteral("out.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 240));
    // Two traces were drawn: both channel colours are in the picture.
    int blue = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The colours must match exactly, so only pixels drawn in a trace's own colour are
            // counted. The threshold of 100 makes sure a whole trace was drawn, not a stray pixel.
            blue += image.pixel(x, y) == qRgb(0x1f, 0x77, 0xb4);
            red += image.pixel(x, y) == qRgb(0xd6, 0x27, 0x28);
        }
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 100);
    // The simulator writes every scan played to its capture: none.
    QFile capture(dir_.filePath(QStringLiteral("capture.tsv")));
    // A missing capture file passes the check. When the file exists, only blank lines and lines
    // starting with '#' may appear in it.
    if (capture.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : capture.readAll().split('\n')) {
            EXPECT_TRUE(line.isEmpty() || line.startsWith('#')) << line.toStdString();
        }
    }
}

// Pixels of a colour below the picture's legend line.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    // Scanning starts at y = 20 to skip the legend band at the top, whose colour swatches would
    // otherwise be counted.
    for (int y = 20; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST_F(PlotCommand, DrawsTheChannelsAndRowsAsked) {
    const QRgb blue = qRgb(0x1f, 0x77, 0xb4), red = qRgb(0xd6, 0x27, 0x28);
    // Each call writes o.png again, so the lambda loads the picture before returning. A later call
    // then cannot change an image that was already taken.
    const auto draw = [&](QStringList more) {
        QStringList args{QStringLiteral("step.tsv"),   QStringLiteral("-q"),
                         QStringLiteral("--channels"), QStringLiteral("2"),
                         QStringLiteral("--plot"),     QStringLiteral("o.png")};
        const Outcome run = PellorinPlay(args + more, dir_.path());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(dir_.filePath(QStringLiteral("o.png")), "PNG");
    };
    // --show 2 keeps only the second channel, so no pixel of the first channel's colour may
    // appear.
    const QImage onlySecond = draw({QStringLiteral("--show"), QStringLiteral("2")});
    EXPECT_EQ(Count(onlySecond, blue), 0);
    EXPECT_GT(Count(onlySecond, red), 100);
    // Rows 300 to 400 of channel 2 stand at 5 V: one flat line across.
    const QImage late =
        draw({QStringLiteral("--show"), QStringLiteral("2"), QStringLiteral("--from"),
              QStringLiteral("300"), QStringLiteral("--to"), QStringLiteral("400")});
    // A flat trace at 5 V has to occupy exactly one pixel row below the legend.
    std::set<int> rows;
    for (int y = 20; y < late.height(); ++y)
        for (int x = 0; x < late.width(); ++x)
            if (late.pixel(x, y) == red) rows.insert(y);
    EXPECT_EQ(rows.size(), 1u);
    // In lanes each channel keeps to its half.
    const QImage lanes = draw({QStringLiteral("--lanes")});
    // blueBottom is the lowest row where the first channel was drawn and redTop the highest row
    // where the second was drawn. If the first lies wholly above the second, the lanes do not
    // overlap.
    int blueBottom = 0, redTop = lanes.height();
    for (int y = 20; y < lanes.height(); ++y)
        for (int x = 0; x < lanes.width(); ++x) {
            if (lanes.pixel(x, y) == blue) blueBottom = std::max(blueBottom, y);
            if (lanes.pixel(x, y) == red) redTop = std::min(redTop, y);
        }
    EXPECT_LT(blueBottom, redTop);

    const Outcome past =
        PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--plot"), QStringLiteral("p.png"),
                      QStringLiteral("--from"), QStringLiteral("500")},
                     dir_.path());
    // The table has 401 rows, so a start at row 500 is refused before any picture is drawn
    // (checked at 175).
    EXPECT_EQ(past.status, 1); // the table is too short for the command line
    EXPECT_TRUE(past.err.contains(QStringLiteral("--from 500: the table plays 401 rows")))
        << past.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("p.png"))));
}

// --quiet silences stderr entirely yet still writes the picture. --dry-run, with no plot, prints
// the same header-line warning.
TEST_F(PlotCommand, QuietKeepsWarningsOffAndPlayPrintsThemToo) {
    const Outcome quiet = PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--quiet"),
                                        QStringLiteral("--plot"), QStringLiteral("q.png")},
                                       dir_.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("q.png"))));

    const Outcome dry =
        PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--dry-run")}, dir_.path());
    EXPECT_EQ(dry.status, 0);
    EXPECT_TRUE(dry.err.contains(
        QStringLiteral("step.tsv: warning: line 1 holds no number: it plays as 0 V on every "
                       "channel; --skip-lines 1 leaves it out\n")))
        << dry.err.toStdString();
}

TEST_F(PlotCommand, ReplacesAnotherExistingFile) {
    QFile old(dir_.filePath(QStringLiteral("old.png")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The picture replaces this file: it must be truncated, not overwritten in place.
    old.write(QByteArray(100000, 'x')); // longer than the picture: nothing of it may stay
    old.close();
    const Outcome run = PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--quiet"),
                                      QStringLiteral("--plot"), QStringLiteral("old.png")},
                                     dir_.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image(dir_.filePath(QStringLiteral("old.png")), "PNG");
    // No --width or --height was given, so the picture has the default size of 1200 by 400.
    EXPECT_EQ(image.size(), QSize(1200, 400));
    // The same QFile object is reopened after being closed, so it reads the file as the run left
    // it.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_FALSE(old.readAll().contains("xxxx"));
}

TEST_F(PlotCommand, UnwritablePictureFails) {
    const Outcome run = PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--plot"),
                                      QStringLiteral("no/such/dir/out.png")},
                                     dir_.path());
    // The parent directory does not exist. The run fails with status 1, and the last stderr line
    // names the path and gives the system's error text.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral(
        "no/such/dir/out.png: cannot write the picture: No such file or directory\n")))
        << run.err.toStdString();
}

} // namespace
