#include "viewer/imaging/jpegloader.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <sys/stat.h>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image/jpeg.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::viewer {

namespace {

// The library's error manager with the way back into Load and room for the
// message of the error that ended a load.
struct ErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer is ours
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

ErrorManager& errorManagerOf(j_common_ptr cinfo)
{
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

}  // namespace

// The error exit: keeps the library's message and returns to Load's setjmp.
// Never returns to the library.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    ErrorManager& e = errorManagerOf(cinfo);
    (*cinfo->err->format_message)(cinfo, e.text);
    std::longjmp(e.jump, 1);
}

namespace {

// Warnings: a file that ends before its picture does is an error (the
// library would otherwise fill the rest grey and call the picture good);
// the other warnings (corrupt data the library steps over) are counted and
// not shown. Trace messages are dropped.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        JpegErrorExit(cinfo);
    ++cinfo->err->num_warnings;
}

// A regular file opened for binary reading; null when there is none.
std::FILE* openPicture(std::string_view path)
{
    std::string native;
    try {
        native = paths::toNative(path);
    } catch (const std::exception&) {
        return nullptr;
    }
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return nullptr;
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Four-component rows (YCCK comes out of the library as CMYK), converted as
// everywhere in the suite (image::inkToRgb).
void cmykRowToBgr(const JSAMPLE* in, unsigned char* out, std::size_t width, bool inverted)
{
    for (std::size_t j = 0; j < width; ++j, in += 4, out += 3) {
        const image::Rgb8 c = image::inkToRgb(in[0], in[1], in[2], in[3], inverted);
        out[0] = c.blue;
        out[1] = c.green;
        out[2] = c.red;
    }
}

}  // namespace

struct CJpegLoader::Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;

    Decoder()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        cinfo.err = jpeg_std_error(&err.pub);
        err.text[0] = '\0';
        jpeg_create_decompress(&cinfo);
        err.pub.error_exit = JpegErrorExit;
        err.pub.emit_message = emitMessage;
    }
    ~Decoder() { jpeg_destroy_decompress(&cinfo); }

    short decode(std::FILE* file, BITMAPINFO*& info, void*& bits);
};

// The part of a load that the library's error exit may leave. Between the
// setjmp and the library's calls lives nothing with a destructor, and
// nothing the error branch reads is changed after the setjmp.
short CJpegLoader::Decoder::decode(std::FILE* file, BITMAPINFO*& info, void*& bits)
{
    info = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
    if (!info)
        return NoMemory;

    if (setjmp(err.jump)) {
        jpeg_abort_decompress(&cinfo);
        return DecoderError;
    }

    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);

    // One- and three-component pictures come out as three components, in
    // the bitmap's order (blue first), so each decoded row lands in the
    // block as it is; the library refuses other component counts with its
    // own message. Four-component pictures come out as CMYK into one row
    // buffer and are converted from there.
    const bool fourComponents = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = fourComponents ? JCS_CMYK : JCS_EXT_BGR;

    const std::int64_t width = cinfo.image_width;
    const std::int64_t height = cinfo.image_height;
    if (width <= 0 || height <= 0 || width * height > MaxPixels) {
        jpeg_abort_decompress(&cinfo);
        return NoMemory;
    }
    const std::int64_t stride = bitmapStride(width);
    const std::int64_t size = stride * height;
    bits = std::malloc(static_cast<std::size_t>(size));
    if (!bits) {
        jpeg_abort_decompress(&cinfo);
        return NoMemory;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = static_cast<std::int32_t>(width);
    h.biHeight = static_cast<std::int32_t>(height);
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = 0;
    h.biSizeImage = static_cast<std::uint32_t>(size);

    jpeg_start_decompress(&cinfo);
    assert(cinfo.output_width == width && cinfo.output_height == height);
    assert(cinfo.output_components == (fourComponents ? 4 : 3));
    JSAMPARRAY sample = nullptr;
    if (fourComponents) {
        sample = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                            cinfo.output_width * cinfo.output_components, 1);
        if (!sample) {
            jpeg_abort_decompress(&cinfo);
            return NoMemory;
        }
    }

    // Top to bottom, the first row decoded is the block's last.
    const std::size_t pixels = static_cast<std::size_t>(width);
    const std::size_t padding = static_cast<std::size_t>(stride) - 3 * pixels;
    const bool inverted = cinfo.saw_Adobe_marker;
    unsigned char* row = static_cast<unsigned char*>(bits) + (height - 1) * stride;
    for (std::int64_t i = 0; i < height; ++i, row -= stride) {
        if (fourComponents) {
            jpeg_read_scanlines(&cinfo, sample, 1);
            cmykRowToBgr(sample[0], row, pixels, inverted);
        } else {
            JSAMPROW into = row;
            jpeg_read_scanlines(&cinfo, &into, 1);
        }
        std::memset(row + 3 * pixels, 0, padding);
    }

    jpeg_finish_decompress(&cinfo);
    return Loaded;
}

CJpegLoader::CJpegLoader() : decoder_(std::make_unique<Decoder>()) {}

CJpegLoader::~CJpegLoader() = default;

short CJpegLoader::Load(std::string_view path, BITMAPINFO*& info, void*& bits)
{
    std::FILE* file = openPicture(path);
    if (!file)
        return CannotOpen;
    const short result = decoder_->decode(file, info, bits);
    std::fclose(file);
    if (result == DecoderError)
        ui::msgBox(decoder_->err.text, ui::mb::OKOnly);
    return result;
}

}  // namespace orv::viewer
