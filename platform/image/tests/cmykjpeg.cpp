#include "platform/image/tests/cmykjpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QImage>

#include <jpeglib.h>
#include <turbojpeg.h>

#include "platform/image/tests/testimages.h"

namespace orv::image::testing {

namespace {

// The quarters in inks, four bytes a pixel: cyan, magenta, yellow, black;
// inverted (255 no ink) or plain (0 no ink).
std::vector<unsigned char> inks(int width, int height, bool inverted)
{
    const QImage picture = quarters(width, height);
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = picture.pixel(x, y);
            // Full colours only: no black ink is needed.
            const unsigned char ink[4] = {static_cast<unsigned char>(255 - qRed(c)),
                                          static_cast<unsigned char>(255 - qGreen(c)),
                                          static_cast<unsigned char>(255 - qBlue(c)), 0};
            for (unsigned char v : ink)
                out.push_back(inverted ? static_cast<unsigned char>(255 - v) : v);
        }
    return out;
}

std::string turboYcck(int width, int height, int quality)
{
    const std::vector<unsigned char> pixels = inks(width, height, true);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj, pixels.data(), width, width * 4, height, TJPF_CMYK, &out, &size, TJSAMP_444, quality, 0) != 0) {
        std::fprintf(stderr, "quartersInkJpeg: %s\n", tjGetErrorStr2(tj));
        std::abort();
    }
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

std::string classicCmyk(int width, int height, bool adobe, int quality)
{
    const std::vector<unsigned char> pixels = inks(width, height, adobe);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr c) {
        // A fault of the test's own making; no exception may cross the library.
        char text[JMSG_LENGTH_MAX];
        (*c->err->format_message)(c, text);
        std::fprintf(stderr, "quartersInkJpeg: %s\n", text);
        std::abort();
    };
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row[1] = {const_cast<JSAMPLE*>(&pixels[static_cast<std::size_t>(y) * width * 4])};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

}  // namespace

std::string quartersInkJpeg(int width, int height, InkFile kind, int quality)
{
    switch (kind) {
    case InkFile::Ycck: return turboYcck(width, height, quality);
    case InkFile::AdobeCmyk: return classicCmyk(width, height, true, quality);
    case InkFile::PlainCmyk: return classicCmyk(width, height, false, quality);
    }
    return {};
}

}  // namespace orv::image::testing
