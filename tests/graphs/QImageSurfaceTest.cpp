#include "graphs/QImageSurface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "graphs/Oresen.h"
#include "graphs/PictureFile.h"

namespace kestrova {
namespace {

class QImageSurfaceTest : public ::testing::Test {
protected:
    // Fonts need a running QGuiApplication.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "graphs_qt_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { app_.reset(); }

    static std::unique_ptr<QGuiApplication> app_;
};

std::unique_ptr<QGuiApplication> QImageSurfaceTest::app_;

// Two groups of Battery Voltage, the second holding the maximum, drawn as the window
// draws after loading, at devicePixelRatio.
QImage drawnLineGraph(double devicePixelRatio = 1) {
    TelemetryStore store;
    store.LastGroup = 1;
    store.TlmValue(7, GroupRow(0, 1)).setRight("14.0");
    store.TlmValue(7, GroupRow(1, 1)).setRight("28.0");
    store.MaxData[4] = "    28.0";
    QImageSurface surface(QSize(kOresenWidthPx, kOresenHeightPx), kOresenFontPt, devicePixelRatio);
    DrawOresenAxes(surface, store);
    DrawOresenTrace(surface, store, *FindOresenChannelByTitle("Battery Voltage"));
    return surface.image();
}

// x runs from -0.1 to 1.1 over 651 pixels, y from 1.1 down to -0.2 over 442.
TEST_F(QImageSurfaceTest, DotsSitWhereTheGroupsRatiosBelong) {
    const QImage image = drawnLineGraph();

    ASSERT_EQ(image.size(), QSize(651, 442));
    EXPECT_EQ(image.pixelColor(597, 34), QColor(255, 0, 0));  // group 2 at ratio 1
    // The dot's radius, 0.01 x units, is 5.4 pixels up and down as well as across.
    EXPECT_EQ(image.pixelColor(597, 30), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(597, 38), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(597, 27), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(54, 204), QColor(255, 0, 0));  // group 1 at ratio 0.5
    EXPECT_EQ(image.pixelColor(300, 374), QColor(0, 0, 0));   // horizontal axis
    EXPECT_EQ(image.pixelColor(300, 300), QColor(255, 255, 255));
}

// On a screen at 200 % every pixel of the drawing is two by two device pixels.
TEST_F(QImageSurfaceTest, DrawsAtTwiceThePixelsForARatioOfTwo) {
    const QImage image = drawnLineGraph(2);

    ASSERT_EQ(image.size(), QSize(1302, 884));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(651, 442));
    EXPECT_EQ(image.pixelColor(1194, 68), QColor(255, 0, 0));  // group 2 at ratio 1
    EXPECT_EQ(image.pixelColor(1194, 60), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1194, 54), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(108, 408), QColor(255, 0, 0));  // group 1 at ratio 0.5
    // The horizontal axis: a pen of one window pixel is two device pixels thick.
    EXPECT_EQ(image.pixelColor(600, 746), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(600, 747), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(600, 748), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(600, 749), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(600, 600), QColor(255, 255, 255));
}

TEST_F(QImageSurfaceTest, TextHangsBelowAndRightOfItsPosition) {
    QImageSurface surface(QSize(100, 100), kOresenFontPt);
    surface.setScale(0, 0, 100, 100);
    surface.setTextPosition(20, 40);
    surface.printText("H");

    int top = 100;
    int left = 100;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (surface.image().pixelColor(x, y) != QColor(255, 255, 255)) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
        }
    }
    EXPECT_GE(top, 40);
    EXPECT_LT(top, 46);
    EXPECT_GE(left, 20);
    EXPECT_LT(left, 24);
}

TEST_F(QImageSurfaceTest, ClearPaintsTheBackgroundAgain) {
    QImageSurface surface(QSize(100, 100), kOresenFontPt);
    surface.setScale(0, 1, 1, 0);
    surface.drawCircle(0.5, 0.5, 0.2);
    ASSERT_EQ(surface.image().pixelColor(50, 50), QColor(255, 0, 0));

    surface.clear();
    EXPECT_EQ(surface.image().pixelColor(50, 50), QColor(255, 255, 255));
}

TEST_F(QImageSurfaceTest, SavesAReadableBmpUnderExactlyTheGivenName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("graph");
    QString error;

    ASSERT_TRUE(SaveBmpFile(drawnLineGraph(), path, error)) << error.toStdString();
    QImage read;
    ASSERT_TRUE(read.load(path, "BMP"));
    EXPECT_EQ(read.size(), QSize(651, 442));
    EXPECT_EQ(read.pixelColor(597, 34), QColor(255, 0, 0));
}

TEST_F(QImageSurfaceTest, FailedSaveReportsWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing folder", dir.filePath("missing/graph.bmp")},
        {"name of a folder", dir.filePath("taken")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(SaveBmpFile(drawnLineGraph(), c.path, error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

}  // namespace
}  // namespace kestrova
