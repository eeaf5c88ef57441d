/*
 * Writes small JPEG files to a temporary folder, loads them with one CJpegLoader and checks the
 * result code, the header, the pixel block and the message box. The fixture gives a test its own
 * folder, scripted prompter and loader, so the state carried from one load to the next within a
 * test is the loader's decoder. Expected pixels come from the painters in testjpeg.h, which count
 * y from the top, while the block starts with the bottom row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/imaging/jpegloader.h"
#include "viewer/imaging/tests/testjpeg.h"

namespace orv::viewer {
namespace {

using testing::JpegKind;

// One load's blocks, freed as every caller frees them.
struct Blocks {
    // Load asks for both pointers to be null beforehand, and the CannotOpen check below relies on
    // them still being null afterwards.
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    // The loader takes its blocks from calloc and malloc, so they go back through free; a pointer
    // left null by a failed load is harmless here.
    ~Blocks()
    {
        std::free(info);
        std::free(bits);
    }
    const std::uint8_t* pixels() const { return static_cast<const std::uint8_t*>(bits); }
    // Blue, green, red of the picture's pixel (x, y), y counted from the top.
    testing::Rgb bgr(int x, int y) const
    {
        // Turns the row over: in a picture 16 high, y = 0 reads block row 15 and y = 15 reads
        // block row 0. Valid after a successful load, since it follows both pointers.
        const BITMAPINFOHEADER& h = info->bmiHeader;
        const std::int64_t row = h.biHeight - 1 - y;
        const std::uint8_t* p = pixels() + row * bitmapStride(h.biWidth) + 3 * x;
        return {p[0], p[1], p[2]};
    }
};

// JPEG is lossy, so a channel may differ from the painted value by up to 24. Both colours must be
// given in the same channel order.
bool near(testing::Rgb got, testing::Rgb want)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 24)
            return false;
    return true;
}

class JpegLoaderTest : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& bytes)
    {
        return orv::testing::windowsForm(dir.write(name, bytes));
    }

    orv::testing::TempDir dir;
    // Declared before the ScopedPrompter that refers to it, so it is built first and destroyed
    // last.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter use{prompter};
    CJpegLoader loader;
};

TEST_F(JpegLoaderTest, HeaderAndRowLayout)
{
    struct Row {
        const char* what;
        JpegKind kind;
        int width, height;
        // Written out rather than computed, so bitmapStride is tested too: width 37 needs 111
        // bytes and pads to 112, width 30 needs 90 and pads to 92.
        std::int64_t stride;
    };
    const Row rows[] = {
        {"width 1 pads to 4", JpegKind::Colour, 1, 5, 4},
        {"width 4 needs no padding", JpegKind::Colour, 4, 3, 12},
        {"odd size", JpegKind::Colour, 37, 21, 112},
        {"grey", JpegKind::Grey, 30, 20, 92},
        {"progressive", JpegKind::Progressive, 40, 24, 120},
        {"CMYK", JpegKind::Cmyk, 32, 16, 96},
        {"YCCK", JpegKind::Ycck, 32, 16, 96},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path =
            file("p.jpg", testing::makeJpeg(r.width, r.height, r.kind, testing::quarters(r.width, r.height)));
        Blocks b;
        ASSERT_EQ(loader.Load(path, b.info, b.bits), CJpegLoader::Loaded);
        const BITMAPINFOHEADER& h = b.info->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, r.width);
        EXPECT_EQ(h.biHeight, r.height);  // positive: bottom-up rows
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(bitmapStride(r.width), r.stride);
        EXPECT_EQ(h.biSizeImage, std::uint32_t(r.stride * r.height));
        // Looks at the block's first row, the picture's bottom one. Width 37 has one padding byte,
        // number 111; width 4 has none and the loop does not run.
        for (int i = 3 * r.width; i < r.stride; ++i)
            EXPECT_EQ(b.pixels()[i], 0) << "padding byte " << i;
    }
}

TEST_F(JpegLoaderTest, PixelsBottomUpBlueFirst)
{
    struct Row {
        const char* what;
        JpegKind kind;
    };
    const Row rows[] = {{"colour", JpegKind::Colour}, {"progressive", JpegKind::Progressive},
                        {"CMYK", JpegKind::Cmyk}, {"YCCK", JpegKind::Ycck}};
    // The quarters meet at x = 16 and y = 8, so the corner pixels tested below lie as far as
    // possible from the edges where compression mixes colours.
    const int w = 32, h = 16;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = file("q.jpg", testing::makeJpeg(w, h, r.kind, testing::quarters(w, h)));
        Blocks b;
        ASSERT_EQ(loader.Load(path, b.info, b.bits), CJpegLoader::Loaded);
        // The top-left pixel (red) opens the last row of the block, blue first.
        const std::uint8_t* topLeft = b.pixels() + (h - 1) * bitmapStride(w);
        EXPECT_TRUE(near({topLeft[0], topLeft[1], topLeft[2]}, {0, 0, 255}))
            << int(topLeft[0]) << " " << int(topLeft[1]) << " " << int(topLeft[2]);
        EXPECT_TRUE(near(b.bgr(w - 1, 0), {0, 255, 0}));        // green
        EXPECT_TRUE(near(b.bgr(0, h - 1), {255, 0, 0}));        // blue, at the block's start
        EXPECT_TRUE(near(b.bgr(w - 1, h - 1), {0, 255, 255}));  // yellow
    }
}

TEST_F(JpegLoaderTest, GreyGivesEqualChannels)
{
    const int w = 29, h = 17;
    const std::string path = file("grey.jpg", testing::makeJpeg(w, h, JpegKind::Grey, testing::photograph(w, h)));
    Blocks b;
    ASSERT_EQ(loader.Load(path, b.info, b.bits), CJpegLoader::Loaded);
    // Equal channels alone would also pass for a block that is entirely black or white. The
    // painted red channel runs from 0 to 246 across the width, so a mid shade must turn up.
    bool someShade = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const testing::Rgb p = b.bgr(x, y);
            ASSERT_EQ(p[0], p[1]) << x << "," << y;
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            someShade = someShade || (p[0] > 20 && p[0] < 235);
        }
    EXPECT_TRUE(someShade);
}

// The order of loads matters here: each failure must leave the one decoder
// ready for the next file.
TEST_F(JpegLoaderTest, FailuresAndRecovery)
{
    const std::string good = testing::makeJpeg(64, 48, JpegKind::Colour, testing::quarters(64, 48));
    const std::string progressive = testing::makeJpeg(64, 48, JpegKind::Progressive, testing::quarters(64, 48));
    const std::string text = file("x.jpg", "Just a text file\r\nnamed like a picture\r\n");
    const std::string goodPath = file("good.jpg", good);

    struct Row {
        const char* what;
        std::string path;
        short want;
        const char* message;  // nullptr: no box
    };
    // The good file comes back after failures at different stages: a wrong signature, files that
    // cannot be opened, data that ends early and sizes that are refused. 0x4a 0x75 are the letters
    // "Ju" that open the text file. The claimed 10001 x 10000 is 100,010,000 pixels, just above
    // MaxPixels.
    const Row rows[] = {
        {"text file", text, CJpegLoader::DecoderError, "Not a JPEG file: starts with 0x4a 0x75"},
        {"good file after it", goodPath, CJpegLoader::Loaded, nullptr},
        {"missing file", orv::testing::windowsForm(dir.path() / "none.jpg"), CJpegLoader::CannotOpen, nullptr},
        {"folder", orv::testing::windowsForm(dir.path()), CJpegLoader::CannotOpen, nullptr},
        {"path without a drive", "nowhere.jpg", CJpegLoader::CannotOpen, nullptr},
        {"cut in half", file("half.jpg", testing::cutShort(good)), CJpegLoader::DecoderError,
         "Premature end of JPEG file"},
        {"good file again", goodPath, CJpegLoader::Loaded, nullptr},
        {"progressive cut in half", file("halfp.jpg", testing::cutShort(progressive)), CJpegLoader::DecoderError,
         "Premature end of JPEG file"},
        {"header only", file("head.jpg", good.substr(0, 20)), CJpegLoader::DecoderError,
         "Premature end of JPEG file"},
        {"empty file", file("empty.jpg", ""), CJpegLoader::DecoderError, "Empty input file"},
        {"65500 x 65500 header", file("huge.jpg", testing::claimingSize(good, 65500, 65500)), CJpegLoader::NoMemory,
         nullptr},
        {"just over 100 megapixels", file("over.jpg", testing::claimingSize(good, 10001, 10000)),
         CJpegLoader::NoMemory, nullptr},
        {"good file last", goodPath, CJpegLoader::Loaded, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // One prompter serves the whole table, so the box from an earlier row must not count
        // towards this one.
        prompter.clear();
        Blocks b;
        EXPECT_EQ(loader.Load(r.path, b.info, b.bits), r.want);
        if (r.message) {
            ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
            const ui::MessageRequest& m = prompter.lastMessage();
            EXPECT_EQ(m.text, r.message);
            EXPECT_EQ(m.buttons, ui::Buttons::OK);
            EXPECT_EQ(m.icon, ui::Icon::None);
        } else {
            EXPECT_TRUE(prompter.calls().empty()) << prompter.transcript();
        }
        if (r.want == CJpegLoader::Loaded) {
            ASSERT_NE(b.info, nullptr);
            ASSERT_NE(b.bits, nullptr);
            EXPECT_EQ(b.info->bmiHeader.biWidth, 64);
        }
        // Load returns before the decoder allocates anything here. After DecoderError or NoMemory
        // a block may remain, which is why those rows make no such check and leave the freeing to
        // Blocks.
        if (r.want == CJpegLoader::CannotOpen) {
            EXPECT_EQ(b.info, nullptr);
            EXPECT_EQ(b.bits, nullptr);
        }
    }
}

}  // namespace
}  // namespace orv::viewer
