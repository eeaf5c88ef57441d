#include "platform/image/jpeg.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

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
bool readHeader(tjhandle tj, std::string_view bytes, int& width, int& height, int* colourspace = nullptr)
{
    int subsampling = 0;
    int space = 0;
    if (!tj || bytes.empty() ||
        tjDecompressHeader3(tj, bytesOf(bytes), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &space) != 0)
        return false;
    if (colourspace)
        *colourspace = space;
    return width > 0 && height > 0;
}

void setCause(std::string* cause, tjhandle tj, const char* otherwise)
{
    if (!cause)
        return;
    const char* text = tj ? tjGetErrorStr2(tj) : nullptr;
    *cause = text && *text && std::string_view(text) != "No error" ? text : otherwise;
}

// Big- or little-endian unsigned values of a TIFF block.
struct TiffReader {
    std::string_view bytes;
    bool bigEndian;
    bool fits(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    unsigned u16(std::size_t at) const
    {
        const auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0;
    }
    std::uint32_t u32(std::size_t at) const
    {
        return bigEndian ? (std::uint32_t(u16(at)) << 16) | u16(at + 2) : (std::uint32_t(u16(at + 2)) << 16) | u16(at);
    }
};

// The orientation tag of the first directory of an EXIF block's TIFF data;
// 1 when there is none or the block is malformed.
int exifOrientationOf(std::string_view tiff)
{
    if (tiff.size() < 8 || (tiff.substr(0, 2) != "MM" && tiff.substr(0, 2) != "II"))
        return 1;
    const TiffReader r{tiff, tiff[0] == 'M'};
    if (r.u16(2) != 42)
        return 1;
    const std::uint32_t directory = r.u32(4);
    if (!r.fits(directory, 2))
        return 1;
    const unsigned entries = r.u16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + std::size_t(i) * 12;
        if (!r.fits(entry, 12))
            return 1;
        constexpr unsigned OrientationTag = 0x0112, ShortType = 3;
        if (r.u16(entry) != OrientationTag)
            continue;
        if (r.u16(entry + 2) != ShortType || r.u32(entry + 4) != 1)
            return 1;
        const unsigned value = r.u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace

JpegMarkers readJpegMarkers(std::string_view bytes)
{
    JpegMarkers markers;
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return markers;
    bool exifSeen = false;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(at) != 0xFF)
            break;  // not a marker where one must be: nothing more is trusted
        const unsigned marker = byteAt(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)  // start of scan, end of image
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        const std::size_t length = (std::size_t(byteAt(at + 2)) << 8) | byteAt(at + 3);
        if (length < 2 || at + 2 + length > bytes.size())
            break;
        const std::string_view payload = bytes.substr(at + 4, length - 2);
        if (marker == 0xE1 && !exifSeen && payload.substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            // The first EXIF block holds the picture's own tags.
            exifSeen = true;
            markers.exifOrientation = exifOrientationOf(payload.substr(6));
        } else if (marker == 0xEE && payload.substr(0, 5) == "Adobe") {
            markers.adobe = true;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
                   !payload.empty()) {
            // A start of frame (not DHT, JPG or DAC, which share the range):
            // its first byte is the sample precision.
            markers.precision = static_cast<unsigned char>(payload[0]);
        }
        at += 2 + length;
    }
    return markers;
}

std::optional<std::string> unsupportedJpeg(std::string_view bytes)
{
    const int precision = readJpegMarkers(bytes).precision;
    if (precision == 0 || precision == 8)
        return std::nullopt;
    return std::to_string(precision) + "-bit JPEG pictures are not supported";
}

int orientationCodeOfExif(int exifOrientation)
{
    // 2 mirrored left to right, 3 a half turn, 4 mirrored top to bottom,
    // 5 mirrored about the falling diagonal, 6 stored a quarter turn left
    // (turned right to show), 7 mirrored about the rising diagonal, 8 stored
    // a quarter turn right.
    static constexpr int Codes[9] = {0, 0, 2, 3, 1, 5, 8, 6, 4};
    return exifOrientation >= 1 && exifOrientation <= 8 ? Codes[exifOrientation] : 0;
}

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

bool decodeJpegInto(std::string_view bytes, QImage& image, std::string* cause)
{
    return decodeJpegScaled(bytes, QSize(INT_MAX, INT_MAX), image, cause);
}

bool decodeJpegScaled(std::string_view bytes, QSize minimum, QImage& image, std::string* cause)
{
    // One handle reads the header and decodes.
    const Handle tj(tjInitDecompress());
    int width = 0;
    int height = 0;
    int colourspace = 0;
    if (!readHeader(tj.get(), bytes, width, height, &colourspace)) {
        if (const std::optional<std::string> why = unsupportedJpeg(bytes); why && cause)
            *cause = *why;
        else
            setCause(cause, tj.get(), "no JPEG picture");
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
    if (image.isNull()) {
        if (cause)
            *cause = "no memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels";
        return false;
    }
    // Four components come out as the inks, four bytes a pixel like RGB32,
    // and are turned into RGB in place.
    const bool inks = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    // A warning also makes the call fail (-1), so a truncated stream is
    // refused rather than held with a grey tail.
    if (tjDecompress2(tj.get(), bytesOf(bytes), static_cast<unsigned long>(bytes.size()), image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, inks ? TJPF_CMYK : Rgb32Format, 0) != 0) {
        setCause(cause, tj.get(), "the picture data cannot be decoded");
        image = QImage();
        return false;
    }
    if (inks) {
        // Every YCCK file carries the marker; it decodes to inverted inks.
        const bool inverted = colourspace == TJCS_YCCK || readJpegMarkers(bytes).adobe;
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* ink = reinterpret_cast<const unsigned char*>(line);
            for (int x = 0; x < width; ++x, ink += 4) {
                const Rgb8 c = inkToRgb(ink[0], ink[1], ink[2], ink[3], inverted);
                line[x] = qRgb(c.red, c.green, c.blue);
            }
        }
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
