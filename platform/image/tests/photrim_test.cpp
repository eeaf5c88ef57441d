// The JPEG engine on files the tests make: orientation codes, refused
// files, output sizes, and a failed write beside an older file.

#include "platform/image/photrim.h"

#include <csignal>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "platform/image/jpeg.h"
#include "platform/image/tests/cmykjpeg.h"
#include "platform/image/tests/testimages.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"

namespace orv::image {
namespace {

using testing::cornerColours;
using testing::quartersJpeg;

class PhotrimTest : public ::testing::Test {
protected:
    // Writes a file in the temporary folder; its Windows-form path.
    std::string file(const std::string& name, const std::string& bytes)
    {
        temp.write(name, bytes);
        return path(name);
    }
    std::string path(const std::string& name) const { return temp.windowsPath() + "\\" + name; }
    QImage saved(const std::string& name) const { return decodeJpeg(temp.read(name)); }

    orv::testing::TempDir temp;
    Photrim photrim;
};

// Each code turns first and mirrors second; the saved picture keeps its
// longer side and shows each quarter where the code puts it.
TEST_F(PhotrimTest, OrientationCodesTurnThenMirror)
{
    const std::string source = file("q.jpg", quartersJpeg(40, 20));
    struct Row { int code; int width, height; const char* corners; };
    const Row rows[] = {
        {0, 40, 20, "RGBY"},  {1, 40, 20, "BYRG"},  {2, 40, 20, "GRYB"},  {3, 40, 20, "YBGR"},
        {4, 20, 40, "GYRB"},  {5, 20, 40, "RBGY"},  {6, 20, 40, "YGBR"},  {7, 20, 40, "BRYG"},
        {8, 20, 40, "BRYG"},  {9, 20, 40, "YGBR"},  {10, 20, 40, "RBGY"}, {11, 20, 40, "GYRB"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code));
        ASSERT_EQ(photrim.LoadFromJpg(source), 0);
        photrim.SetRotation(r.code);
        EXPECT_EQ(photrim.GetRotations(), r.code);
        EXPECT_EQ(photrim.GetOrigX(), r.width);
        EXPECT_EQ(photrim.GetOrigY(), r.height);
        const std::string name = "out" + std::to_string(r.code) + ".jpg";
        ASSERT_EQ(photrim.SaveToJpg(95, 40, path(name)), 0);
        const QImage out = saved(name);
        EXPECT_EQ(out.size(), QSize(r.width, r.height));
        EXPECT_EQ(cornerColours(out), r.corners);
        EXPECT_EQ(cornerColours(photrim.displayImage(QSize(400, 400))), r.corners);
    }
    for (const auto& [a, b] : {std::pair{7, 8}, {11, 4}, {5, 10}, {6, 9}}) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        EXPECT_EQ(saved("out" + std::to_string(a) + ".jpg"), saved("out" + std::to_string(b) + ".jpg"));
    }
}

// A load starts unturned; a code outside 0-11 leaves the one in effect.
TEST_F(PhotrimTest, LoadStartsUnturnedAndOddCodesChangeNothing)
{
    const std::string source = file("q.jpg", quartersJpeg(40, 20));
    ASSERT_EQ(photrim.LoadFromJpg(source), 0);
    photrim.SetRotation(8);
    for (int odd : {12, -1, 15})
        photrim.SetRotation(odd);
    EXPECT_EQ(photrim.GetRotations(), 8);
    EXPECT_EQ(photrim.GetOrigX(), 20);
    ASSERT_EQ(photrim.LoadFromJpg(source), 0);
    EXPECT_EQ(photrim.GetRotations(), 0);
    EXPECT_EQ(photrim.GetOrigX(), 40);
    EXPECT_EQ(photrim.GetOrigY(), 20);
}

// Only a whole JPEG stream loads; whatever fails leaves nothing held, also
// when a picture was held before.
TEST_F(PhotrimTest, AnythingButAWholeJpegIsRefused)
{
    const std::string good = file("good.jpg", quartersJpeg(64, 48));
    const std::string jpeg = quartersJpeg(64, 48);
    struct Row { const char* what; std::string bytes; };
    const Row rows[] = {
        {"PNG", testing::pngOf(testing::quarters(64, 48))},
        {"GIF", testing::tinyGif()},
        {"empty file", ""},
        {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(photrim.LoadFromJpg(good), 0);
        EXPECT_NE(photrim.LoadFromJpg(file("bad.jpg", r.bytes)), 0);
        EXPECT_FALSE(photrim.holdsImage());
        EXPECT_EQ(photrim.GetOrigX(), 0);
        EXPECT_EQ(photrim.GetOrigY(), 0);
        EXPECT_NE(photrim.SaveToJpg(50, 10, path("never.jpg")), 0);
        EXPECT_TRUE(photrim.displayImage(QSize(100, 100)).isNull());
    }
    EXPECT_NE(photrim.LoadFromJpg(path("missing.jpg")), 0);
    EXPECT_FALSE(paths::exists(path("never.jpg")));
}

// A photograph is held upright by its EXIF orientation tag, whichever byte
// order its TIFF data has: sizes, saves and display as photo tools show it;
// the author's code (still 0 after the load) turns the upright picture.
TEST_F(PhotrimTest, ExifOrientationHoldsThePhotographUpright)
{
    // The quarters stored 40 x 20, as each tag shows them.
    struct Row { int tag; int width, height; const char* corners; };
    const Row rows[] = {
        {1, 40, 20, "RGBY"}, {2, 40, 20, "GRYB"}, {3, 40, 20, "YBGR"}, {4, 40, 20, "BYRG"},
        {5, 20, 40, "RBGY"}, {6, 20, 40, "BRYG"}, {7, 20, 40, "YGBR"}, {8, 20, 40, "GYRB"},
    };
    for (const bool bigEndian : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + " endian, tag " + std::to_string(r.tag));
            const std::string bytes = testing::withExifOrientation(quartersJpeg(40, 20), r.tag, bigEndian);
            EXPECT_EQ(readJpegMarkers(bytes).exifOrientation, r.tag);
            ASSERT_EQ(photrim.LoadFromJpg(file("exif.jpg", bytes)), 0);
            EXPECT_EQ(photrim.exifOrientation(), r.tag);
            EXPECT_EQ(photrim.GetRotations(), 0);
            EXPECT_EQ(photrim.turned(), r.tag != 1);
            EXPECT_EQ(photrim.GetOrigX(), r.width);
            EXPECT_EQ(photrim.GetOrigY(), r.height);
            ASSERT_EQ(photrim.SaveToJpg(95, 40, path("out.jpg")), 0);
            EXPECT_EQ(saved("out.jpg").size(), QSize(r.width, r.height));
            EXPECT_EQ(cornerColours(saved("out.jpg")), r.corners);
            EXPECT_EQ(cornerColours(photrim.displayImage(QSize(400, 400))), r.corners);
        }
    }
    // Tag 6 (stored lying on its left side) turned back left by the author:
    // the stored picture again, nothing turned.
    ASSERT_EQ(photrim.LoadFromJpg(file("exif.jpg", testing::withExifOrientation(quartersJpeg(40, 20), 6))), 0);
    photrim.SetRotation(4);
    EXPECT_FALSE(photrim.turned());
    EXPECT_EQ(photrim.GetOrigX(), 40);
    ASSERT_EQ(photrim.SaveToJpg(95, 40, path("back.jpg")), 0);
    EXPECT_EQ(cornerColours(saved("back.jpg")), "RGBY");
    // Tag 8 and a half turn by the author: as tag 6 shows it.
    ASSERT_EQ(photrim.LoadFromJpg(file("exif.jpg", testing::withExifOrientation(quartersJpeg(40, 20), 8))), 0);
    photrim.SetRotation(3);
    ASSERT_EQ(photrim.SaveToJpg(95, 40, path("half.jpg")), 0);
    EXPECT_EQ(cornerColours(saved("half.jpg")), "BRYG");
}

// A tag that is out of range or malformed, or no EXIF block at all, holds
// the picture as stored.
TEST_F(PhotrimTest, MalformedExifLeavesThePictureAsStored)
{
    const std::string jpeg = quartersJpeg(40, 20);
    // The first directory said to lie beyond the end of the block.
    std::string outside = testing::withExifOrientation(jpeg, 6);
    outside[outside.find("Exif") + 6 + 6] = '\x01';
    struct Row { const char* what; std::string bytes; };
    const Row rows[] = {
        {"no EXIF block", jpeg},
        {"tag 0", testing::withExifOrientation(jpeg, 0)},
        {"tag 9", testing::withExifOrientation(jpeg, 9, false)},
        {"tag of type LONG", testing::withExifOrientation(jpeg, 6, true, 4)},
        {"tag with two values", testing::withExifOrientation(jpeg, 6, false, 3, 2)},
        {"directory outside its block", outside},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(photrim.LoadFromJpg(file("odd.jpg", r.bytes)), 0);
        EXPECT_EQ(photrim.exifOrientation(), 1);
        EXPECT_FALSE(photrim.turned());
        ASSERT_EQ(photrim.SaveToJpg(95, 40, path("out.jpg")), 0);
        EXPECT_EQ(cornerColours(saved("out.jpg")), "RGBY");
    }
}

// CMYK and YCCK photographs load and save as RGB, with Adobe's marker
// (inverted inks) and without it, at full size and through the decoder's
// reduced scales.
TEST_F(PhotrimTest, FourComponentPicturesSaveAsRgb)
{
    struct Row { const char* what; testing::InkFile kind; bool adobe; };
    const Row rows[] = {
        {"YCCK by TurboJPEG", testing::InkFile::Ycck, true},
        {"CMYK behind Adobe's marker", testing::InkFile::AdobeCmyk, true},
        {"CMYK without the marker", testing::InkFile::PlainCmyk, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string bytes = testing::quartersInkJpeg(800, 600, r.kind);
        EXPECT_EQ(readJpegMarkers(bytes).adobe, r.adobe);
        EXPECT_EQ(cornerColours(decodeJpeg(bytes)), "RGBY");
        ASSERT_EQ(photrim.LoadFromJpg(file("ink.jpg", bytes)), 0);
        for (const auto& [size, want] : {std::pair{90, QSize(90, 68)}, {480, QSize(480, 360)}, {800, QSize(800, 600)}}) {
            SCOPED_TRACE(size);
            ASSERT_EQ(photrim.SaveToJpg(90, size, path("out.jpg")), 0) << photrim.failure();
            EXPECT_EQ(saved("out.jpg").size(), want);
            EXPECT_EQ(cornerColours(saved("out.jpg")), "RGBY");
        }
    }
    // A CMYK photograph with an EXIF tag: upright and in colour.
    const std::string tagged = testing::withExifOrientation(testing::quartersInkJpeg(400, 300, testing::InkFile::Ycck), 8);
    ASSERT_EQ(photrim.LoadFromJpg(file("ink.jpg", tagged)), 0);
    ASSERT_EQ(photrim.SaveToJpg(90, 400, path("out.jpg")), 0);
    EXPECT_EQ(saved("out.jpg").size(), QSize(300, 400));
    EXPECT_EQ(cornerColours(saved("out.jpg")), "GYRB");
}

// What cannot be read is named with its cause: a load that fails, and a
// stream whose header is whole but whose picture data is not (it loads,
// and its first save fails, writing nothing).
TEST_F(PhotrimTest, FailuresNameTheFileAndTheCause)
{
    EXPECT_NE(photrim.LoadFromJpg(file("text.jpg", "no picture")), 0);
    EXPECT_EQ(photrim.failure(), path("text.jpg") + ": not a JPEG picture");
    const std::string whole = quartersJpeg(400, 300);
    EXPECT_NE(photrim.LoadFromJpg(file("cut.jpg", whole.substr(0, whole.size() / 2))), 0);
    EXPECT_EQ(photrim.failure(), path("cut.jpg") + ": the JPEG picture is cut short");
    EXPECT_EQ(photrim.LoadFromJpg(file("scan.jpg", testing::twelveBitJpeg(64, 48))), Photrim::NotJpeg);
    EXPECT_EQ(photrim.failure(), path("scan.jpg") + ": 12-bit JPEG pictures are not supported");

    const std::string source = file("damaged.jpg", testing::damagedInside(quartersJpeg(400, 300)));
    ASSERT_EQ(photrim.LoadFromJpg(source), 0);
    EXPECT_EQ(photrim.failure(), "");
    EXPECT_EQ(photrim.SaveToJpg(50, 90, path("out.jpg")), Photrim::WriteFailed);
    EXPECT_FALSE(paths::exists(path("out.jpg")));
    const std::string failure = photrim.failure();
    EXPECT_EQ(failure.rfind(source + ": ", 0), 0u) << failure;
    EXPECT_GT(failure.size(), source.size() + 8) << "a cause after the file: " << failure;
}

// The longer side becomes exactly the size; the shorter is rounded and at
// least one pixel. Several saves come from one load, smaller or larger.
TEST_F(PhotrimTest, SavedSizes)
{
    struct Row { const char* what; int width, height; int size; QSize want; };
    const Row rows[] = {
        {"landscape reduced", 1600, 1200, 480, {480, 360}},
        {"portrait reduced", 1200, 1600, 480, {360, 480}},
        {"size of the longer side kept", 640, 427, 640, {640, 427}},
        {"enlarged", 100, 50, 300, {300, 150}},
        {"shorter side at least 1", 1000, 4, 90, {90, 1}},
        {"shorter side rounded", 1000, 333, 90, {90, 30}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(photrim.LoadFromJpg(file("in.jpg", quartersJpeg(r.width, r.height))), 0);
        ASSERT_EQ(photrim.SaveToJpg(50, r.size, path("out.jpg")), 0);
        EXPECT_EQ(saved("out.jpg").size(), r.want);
    }

    ASSERT_EQ(photrim.LoadFromJpg(file("in.jpg", quartersJpeg(2000, 1500))), 0);
    photrim.SetRotation(8);
    for (const auto& [size, want] : {std::pair{1024, QSize(768, 1024)}, {90, QSize(68, 90)}, {480, QSize(360, 480)}}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(photrim.SaveToJpg(75, size, path("chain.jpg")), 0);
        const QImage out = saved("chain.jpg");
        EXPECT_EQ(out.size(), want);
        EXPECT_EQ(cornerColours(out), "BRYG");
    }
    EXPECT_EQ(photrim.SaveToJpg(75, 0, path("zero.jpg")), Photrim::BadSize);
}

// Announced saves change what is decoded, never what is written: a turned
// picture saved small first and large last keeps its sizes and corners,
// also when more than the stored size is announced; the next load forgets
// the announcement.
TEST_F(PhotrimTest, ExpectedSavesKeepTheOutputs)
{
    const std::string source = file("in.jpg", quartersJpeg(1600, 1200));
    for (const int expected : {1024, 5000}) {
        SCOPED_TRACE(expected);
        ASSERT_EQ(photrim.LoadFromJpg(source), 0);
        photrim.SetRotation(8);
        photrim.expectSaves(expected);
        EXPECT_EQ(cornerColours(photrim.displayImage(QSize(40, 40))), "BRYG");
        for (const auto& [size, want] : {std::pair{90, QSize(68, 90)}, {480, QSize(360, 480)}, {1024, QSize(768, 1024)}}) {
            SCOPED_TRACE(size);
            ASSERT_EQ(photrim.SaveToJpg(75, size, path("out.jpg")), 0);
            const QImage out = saved("out.jpg");
            EXPECT_EQ(out.size(), want);
            EXPECT_EQ(cornerColours(out), "BRYG");
        }
    }
    ASSERT_EQ(photrim.LoadFromJpg(source), 0);
    ASSERT_EQ(photrim.SaveToJpg(75, 200, path("out.jpg")), 0);
    EXPECT_EQ(saved("out.jpg").size(), QSize(200, 150));
}

// A reduction averages: a smooth gradient stays the same gradient at a
// fraction of its size (within the coder's error).
TEST_F(PhotrimTest, ReductionKeepsAGradient)
{
    QImage gradient(1600, 600, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 1599, 255 - x * 255 / 1599, y * 255 / 599));
    ASSERT_EQ(photrim.LoadFromJpg(file("gradient.jpg", encodeJpeg(gradient, 95))), 0);
    ASSERT_EQ(photrim.SaveToJpg(95, 200, path("small.jpg")), 0);
    const QImage out = saved("small.jpg");
    ASSERT_EQ(out.size(), QSize(200, 75));
    for (const auto& [x, y] : {std::pair{10, 10}, {100, 37}, {190, 64}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const QColor c = out.pixelColor(x, y);
        const double across = (x + 0.5) / 200.0, down = (y + 0.5) / 75.0;
        EXPECT_NEAR(c.red(), 255 * across, 8);
        EXPECT_NEAR(c.green(), 255 * (1 - across), 8);
        EXPECT_NEAR(c.blue(), 255 * down, 8);
    }
}

// Quality is clamped: 0 and 500 still write a picture.
TEST_F(PhotrimTest, QualityIsClamped)
{
    ASSERT_EQ(photrim.LoadFromJpg(file("in.jpg", quartersJpeg(80, 60))), 0);
    ASSERT_EQ(photrim.SaveToJpg(0, 80, path("low.jpg")), 0);
    ASSERT_EQ(photrim.SaveToJpg(500, 80, path("high.jpg")), 0);
    EXPECT_EQ(saved("low.jpg").size(), QSize(80, 60));
    EXPECT_LT(temp.read("low.jpg").size(), temp.read("high.jpg").size());
}

// A write that the file system refuses part way (here the process's file
// size limit) fails the save and leaves the older file as it was.
TEST_F(PhotrimTest, FailedWriteKeepsTheOlderFile)
{
    const std::string older = file("out.jpg", "older picture");
    ASSERT_EQ(photrim.LoadFromJpg(file("in.jpg", quartersJpeg(400, 300))), 0);

    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = photrim.SaveToJpg(90, 400, older);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(result, Photrim::WriteFailed);
    EXPECT_EQ(temp.read("out.jpg"), "older picture");
    EXPECT_EQ(paths::listDirectory(temp.windowsPath()).size(), 2u);  // no temporary left behind
    EXPECT_EQ(photrim.SaveToJpg(90, 400, path("missing folder\\out.jpg")), Photrim::WriteFailed);
}

TEST_F(PhotrimTest, ClearImageDropsThePicture)
{
    ASSERT_EQ(photrim.LoadFromJpg(file("in.jpg", quartersJpeg(40, 20))), 0);
    photrim.SetRotation(4);
    photrim.ClearImage();
    EXPECT_FALSE(photrim.holdsImage());
    EXPECT_EQ(photrim.GetRotations(), 0);
    EXPECT_EQ(photrim.SaveToJpg(50, 40, path("out.jpg")), Photrim::NothingHeld);
}

}  // namespace
}  // namespace orv::image
