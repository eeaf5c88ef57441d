// Fuzz target: bytes as a JPEG file through the viewer's loader, with a
// prompter that answers every box silently. Besides crashes and sanitizer
// reports, a picture the loader accepts must be a sound picture block
// (header fields, block size), and it then goes through the image pane's
// fit modes, zoom, pan and band in a small area, whose arithmetic divides
// by the picture's sizes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzzenv.h"
#include "platform/paths/paths.h"
#include "platform/ui/scripted_prompter.h"
#include "viewer/imaging/jpegloader.h"
#include "viewer/panes/imagepane.h"

using namespace orv;
using namespace orv::viewer;

namespace {

class NoCanvas : public PaneCanvas {
public:
    void stretchPicture(const BITMAPINFO&, const void*, std::uint64_t, int, int, int, int, int, int, int,
                        int) override
    {
    }
    void fillRect(const RECT&, COLORREF) override {}
    void drawTextLine(const RECT&, const char*, COLORREF, const QFont*) override {}
    void drawEtchedEdge(const RECT&) override {}
    void drawBand(const RECT&, SIZE) override {}
};

void checkBlock(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (h.biSize != 40 || h.biBitCount != 24 || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight <= 0 ||
        std::int64_t(h.biWidth) * h.biHeight > CJpegLoader::MaxPixels ||
        h.biSizeImage != bitmapStride(h.biWidth) * h.biHeight)
        std::abort();
}

void showInPane(BITMAPINFO* info, void* bits)
{
    NoCanvas canvas;
    CImagePane pane;
    pane.m_bOwnsImage = false;
    pane.SetArea(2, 3, 97, 61);
    for (int mode = 1; mode <= 5; ++mode) {
        pane.SetImage(info, bits, mode);
        pane.Paint(canvas);
        (void)pane.HitTest(40, 30);
    }
    pane.ZoomBy(-25);
    pane.ZoomAt(-25, 90, 5);
    pane.Pan(-7, 13);
    pane.BeginRubberBand(10, 50);
    pane.TrackRubberBand(60, 12);
    pane.Paint(canvas);
    pane.ZoomToRubberBand();
    pane.ZoomAt(25, 3, 60);
    pane.SetArea(0, 0, 13, 200);
    pane.ZoomAll();
    pane.ZoomPrevious();
    pane.Paint(canvas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ui::ScriptedPrompter silent;
    static const ui::ScopedPrompter use(silent);
    static const std::string native = fuzz::scratchFolder() + "/input.jpg";
    static const std::string path = paths::fromNative(native);
    static CJpegLoader loader;  // one decoder for every input, as in the program

    {
        std::ofstream out(native, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    const short result = loader.Load(path, info, bits);
    silent.clear();
    if (result == CJpegLoader::Loaded) {
        if (!info || !bits)
            std::abort();
        checkBlock(*info);
        showInPane(info, bits);
    } else if (result != CJpegLoader::DecoderError && result != CJpegLoader::NoMemory) {
        std::abort();  // the file is there
    }
    std::free(info);
    std::free(bits);
    return 0;
}
