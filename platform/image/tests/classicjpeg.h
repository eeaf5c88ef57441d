#pragma once

// JPEG files written through libjpeg's classic interface, for the tests,
// benchmarks and seed corpora that need what TurboJPEG does not write
// (plain CMYK, CMYK without Adobe's marker, progressive scans). Header
// only; the user links libjpeg.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <jpeglib.h>

namespace orv::image::testing {

struct ClassicJpegShape {
    int width = 0;
    int height = 0;
    int components = 3;              // samples a pixel, as `input` has them
    J_COLOR_SPACE input = JCS_RGB;   // JCS_GRAYSCALE, JCS_RGB or JCS_CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's; JCS_UNKNOWN: libjpeg's default for the input
    bool adobeMarker = true;         // four components: Adobe's marker (inks stored inverted)
    bool progressive = false;
    int quality = 95;
};

// The file; `fill(y, row)` writes row y's samples.
inline std::string writeClassicJpeg(const ClassicJpegShape& shape, const std::function<void(int, JSAMPLE*)>& fill)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = [](j_common_ptr c) {
        // A fault of the test's own making; no exception may cross the library.
        char text[JMSG_LENGTH_MAX];
        (*c->err->format_message)(c, text);
        std::fprintf(stderr, "writeClassicJpeg: %s\n", text);
        std::abort();
    };
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(shape.width);
    cinfo.image_height = static_cast<JDIMENSION>(shape.height);
    cinfo.input_components = shape.components;
    cinfo.in_color_space = shape.input;
    jpeg_set_defaults(&cinfo);
    if (shape.stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&cinfo, shape.stored);
    if (shape.components == 4)
        cinfo.write_Adobe_marker = shape.adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, shape.quality, TRUE);
    if (shape.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::basic_string<JSAMPLE> row(static_cast<std::size_t>(shape.width * shape.components), 0);
    for (int y = 0; y < shape.height; ++y) {
        fill(y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

}  // namespace orv::image::testing
