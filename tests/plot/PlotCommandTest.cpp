// pellorin-play --plot: the picture of what would play, written without a
// display, and the warnings on stderr.
#include "cli/PlotOptions.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ArgCase {
    std::vector<std::string_view> args;
    bool plot;
    std::string file;
    int width, height;
    std::vector<std::string_view> rest; // what the play options see
    std::string error;
};

const ArgCase kArgs[] = {
    {{"t.tsv", "--channels", "2"}, false, "", 0, 0, {"t.tsv", "--channels", "2"}, ""},
    {{"t.tsv", "--plot", "o.png"}, true, "o.png", 1200, 400, {"t.tsv"}, ""},
    {{"--plot=o.png", "t.tsv", "--width", "800", "--height=300", "--rate", "2000"},
     true,
     "o.png",
     800,
     300,
     {"t.tsv", "--rate", "2000"},
     ""},
    {{"t.tsv", "--", "--plot"}, false, "", 0, 0, {"t.tsv", "--", "--plot"}, ""},
    {{"t.tsv", "--plot"}, false, "", 0, 0, {}, "--plot needs a value"},
    {{"t.tsv", "--plot", "o.png", "--width", "99"},
     false,
     "",
     0,
     0,
     {},
     "--width must be a whole number of pixels from 100 to 10000, not '99'"},
    {{"t.tsv", "--height", "300"},
     false,
     "",
     0,
     0,
     {},
     "--width and --height size the picture of --plot, which is missing"},
};

TEST(PlotArguments, AreTakenOutOfTheCommandLine) {
    for (const ArgCase& c : kArgs) {
        std::vector<std::string_view> args = c.args;
        const cli::PlotArguments got = cli::TakePlotArguments(args);
        EXPECT_EQ(got.error, c.error) << c.args.size();
        if (!c.error.empty()) continue;
        EXPECT_EQ(args, c.rest);
        ASSERT_EQ(got.plot.has_value(), c.plot);
        if (!c.plot) continue;
        EXPECT_EQ(got.plot->file, c.file);
        EXPECT_EQ(got.plot->width, c.width);
        EXPECT_EQ(got.plot->height, c.height);
    }
}

struct Outcome {
    int status;
    QString out, err;
};

Outcome PellorinPlay(const QStringList& args, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must do without
    env.remove(QStringLiteral("DISPLAY"));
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
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile f(dir_.filePath(QStringLiteral("step.tsv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Time\tVolts\n");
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
    EXPECT_EQ(run.out, "step.tsv - 401 Rows, 2 Cols\n");
    // The time column reaches 399 V on 0-10V; the step's low half is -1 V.
    EXPECT_EQ(run.err.toStdString(),
              "step.tsv: warning: Ch 1: 389 samples above 10 V, clipped\n"
              "step.tsv: warning: Ch 2: 200 samples below 0 V, clipped\n"
              "step.tsv: warning: line 1 holds no number: it plays as repeated codes\n");
    const QImage image(dir_.filePath(QStringLiteral("out.png")), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 240));
    // Two traces were drawn: both channel colours are in the picture.
    int blue = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            blue += image.pixel(x, y) == qRgb(0x1f, 0x77, 0xb4);
            red += image.pixel(x, y) == qRgb(0xd6, 0x27, 0x28);
        }
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 100);
    // The simulator writes every scan played to its capture: none.
    QFile capture(dir_.filePath(QStringLiteral("capture.tsv")));
    if (capture.open(QIODevice::ReadOnly))
        for (const QByteArray& line : capture.readAll().split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.startsWith('#')) << line.toStdString();
}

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
        QStringLiteral("step.tsv: warning: line 1 holds no number: it plays as repeated codes\n")))
        << dry.err.toStdString();
}

TEST_F(PlotCommand, UnwritablePictureFails) {
    const Outcome run = PellorinPlay({QStringLiteral("step.tsv"), QStringLiteral("--plot"),
                                      QStringLiteral("no/such/dir/out.png")},
                                     dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("no/such/dir/out.png: cannot write the picture\n")))
        << run.err.toStdString();
}

} // namespace
