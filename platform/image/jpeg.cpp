#include "platform/image/jpeg.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <turbojpeg.h>

namespace orv::image {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A fresh handle for each call: a handle that failed part way keeps state
// (a warning flag among it) that would spoil the next call.

// The TurboJPEG pixel format whose bytes lie in memory as QImage's RGB32
// (0xffRRGGBB words).
constexpr int Rgb32Format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRA : TJPF_ARGB;

const unsigned char* bytesOf(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The header of `bytes` read by `tj`; false when they do not begin a JPEG
// stream.
bool readHeader(tjhandle tj, std::string_view bytes, int& width, int& height)
{
    int subsampling = 0;
    int colourspace = 0;
    if (!tj || bytes.empty() ||
        tjDecompressHeader3(tj, bytesOf(bytes), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colourspace) != 0)
        return false;
    return width > 0 && height > 0;
}

}  // namespace

bool jpegSize(std::string_view bytes, int& width, int& height)
{
    const Handle tj(tjInitDecompress());
    return readHeader(tj.get(), bytes, width, height);
}

QImage decodeJpeg(std::string_view bytes)
{
    QImage image;
    decodeJpegInto(bytes, image);
    return image;
}

bool decodeJpegInto(std::string_view bytes, QImage& image)
{
    return decodeJpegScaled(bytes, QSize(INT_MAX, INT_MAX), image);
}

bool decodeJpegScaled(std::string_view bytes, QSize minimum, QImage& image)
{
    // One handle reads the header and decodes.
    const Handle tj(tjInitDecompress());
    int width = 0;
    int height = 0;
    if (!readHeader(tj.get(), bytes, width, height)) {
        image = QImage();
        return false;
    }
    // The smallest scale that still covers the minimum.
    int factors = 0;
    const tjscalingfactor* factor = tjGetScalingFactors(&factors);
    int scaledWidth = width;
    int scaledHeight = height;
    for (int i = 0; factor != nullptr && i < factors; ++i) {
        const int w = TJSCALED(width, factor[i]);
        const int h = TJSCALED(height, factor[i]);
        // Only the halvings have the decoder's fast reduced transforms; the
        // other eighths decode slower than the full size does.
        const bool halving = factor[i].num == 1 && (factor[i].denom == 1 || factor[i].denom == 2 ||
                                                    factor[i].denom == 4 || factor[i].denom == 8);
        if (!halving || w < minimum.width() || h < minimum.height())
            continue;
        if (w < scaledWidth) {
            scaledWidth = w;
            scaledHeight = h;
        }
    }
    width = scaledWidth;
    height = scaledHeight;
    if (image.size() != QSize(width, height) || image.format() != QImage::Format_RGB32)
        image = QImage(width, height, QImage::Format_RGB32);
    // A warning also makes the call fail (-1), so a truncated stream is
    // refused rather than held with a grey tail.
    if (image.isNull() ||
        tjDecompress2(tj.get(), bytesOf(bytes), static_cast<unsigned long>(bytes.size()), image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, Rgb32Format, 0) != 0) {
        image = QImage();
        return false;
    }
    return true;
}

std::string encodeJpeg(const QImage& source, int quality)
{
    if (source.isNull())
        return {};
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const Handle tj(tjInitCompress());
    if (!tj)
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(tj.get(), image.constBits(), image.width(), static_cast<int>(image.bytesPerLine()),
                                   image.height(), Rgb32Format, &out, &size, TJSAMP_420,
                                   std::clamp(quality, 1, 100), 0);
    std::string bytes;
    if (result == 0)
        bytes.assign(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return bytes;
}

}  // namespace orv::image
