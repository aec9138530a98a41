// history writing a picture: the format by the name's end, a failed write reported, and the
// pictures of several channels and of one against another.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>

#include "RunCli.h"
#include "TempFolderTest.h"
#include "graphs/HistoryPlot.h"

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::RunCli;

class HistoryPicture : public testing::TempFolderTest {
protected:
    // An archive of the sample pass.
    std::string archiveOfThePass() {
        // EXPECT rather than ASSERT: a failed add is reported, but the archive path is still
        // returned to the caller.
        const std::string archive = pathOf("archive.sqlite");
        const std::string file =
            write("a.txt", ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.txt"));
        const testing::CliRun run =
            RunCli({"archive", "add", file, "--archive", archive, "--time", "2026-03-01"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return archive;
    }

    // Runs kestrova-cli history with the arguments and the archive; returns the picture
    // it wrote.
    QImage draw(const std::string& archivePath, std::vector<std::string> args) {
        const std::string out = pathOf("picture.png");
        // The call becomes history ARGS OUT --archive ARCHIVE; {"battery_voltage_V"} runs history
        // battery_voltage_V <dir>/picture.png --archive <archive>. Every call writes the same
        // picture.png, so each draw replaces the last.
        args.insert(args.begin(), "history");
        args.insert(args.end(), {out, "--archive", archivePath});
        const testing::CliRun run = RunCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A successful draw must print nothing at all on standard error.
        EXPECT_EQ(run.err, "");
        // QImage finds the format from the file itself; a picture that was never written gives a
        // null image, whose size then fails the callers' checks.
        return QImage(QString::fromStdString(out));
    }
};

// Scans every pixel and stops at the first match; only the low 24 bits are compared, so alpha
// never decides a match.
bool holdsColour(const QImage& image, Rgb colour) {
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) return true;
        }
    }
    return false;
}

TEST_F(HistoryPicture, WritesPngOrBmpByTheNamesEnd) {
    const std::string archive = pathOf("archive.sqlite");
    const std::string a =
        write("a.txt", ReadFileBytes(std::string(KESTROVA_FIXTURES) + "/sample12.txt"));
    ASSERT_EQ(RunCli({"archive", "add", a, "--archive", archive, "--time", "2026-03-01"}).exitCode,
              0);

    // The upper-case .PNG still selects PNG. The eight bytes checked are the PNG file signature,
    // and the size check keeps substr from reading a short file.
    const std::string png = pathOf("voltage.PNG");
    testing::CliRun run = RunCli({"history", "battery_voltage_V", png, "--archive", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string pngBytes = ReadFileBytes(png);
    ASSERT_GE(pngBytes.size(), 24u);
    EXPECT_EQ(pngBytes.substr(0, 8), "\x89PNG\r\n\x1a\n");

    const std::string bmp = pathOf("voltage.bmp");
    // A .bmp name gives a bitmap, whose first two bytes are BM; the --from option may stand
    // between the channel and the output name.
    run =
        RunCli({"history", "battery_voltage_V", "--from", "2026-01-01", bmp, "--archive", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(bmp).substr(0, 2), "BM");

    // A folder that does not exist cannot be written: exit code 73 and a message containing
    // "cannot write".
    run = RunCli(
        {"history", "battery_voltage_V", pathOf("no/such/folder.png"), "--archive", archive});
    EXPECT_EQ(run.exitCode, 73);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

TEST_F(HistoryPicture, DrawsSeveralChannelsInAPanelPerUnit) {
    const std::string archive = archiveOfThePass();
    const QImage one = draw(archive, {"battery_voltage_V"});
    // One channel fills one panel: a 1000 x 500 picture drawn only in the first series colour.
    EXPECT_EQ(one.size(), QSize(1000, 500));
    EXPECT_TRUE(holdsColour(one, SeriesColour(0)));
    EXPECT_FALSE(holdsColour(one, SeriesColour(1)));

    // Two temperatures share a panel, the voltage has its own: one panel more.
    const QImage three =
        draw(archive, {"structure_temp_1_C", "structure_temp_2_C", "battery_voltage_V"});
    // Two panels make the picture 200 pixels taller than one, 700 against 500, and the first three
    // series colours all appear.
    EXPECT_EQ(three.size(), QSize(1000, 700));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(holdsColour(three, SeriesColour(i))) << i;
}

TEST_F(HistoryPicture, DrawsOneChannelAgainstAnother) {
    const std::string archive = archiveOfThePass();
    const QImage pairs = draw(archive, {"battery_voltage_V", "--against", "solar_current_mA"});
    // A channel plotted against another gives a 1000 x 700 picture whose dots take a time colour,
    // not the first series colour.
    EXPECT_EQ(pairs.size(), QSize(1000, 700));
    // One pass: every dot at the newest time.
    EXPECT_TRUE(holdsColour(pairs, TimeColour(1)));
    EXPECT_FALSE(holdsColour(pairs, SeriesColour(0)));
}

}  // namespace
}  // namespace kestrova
