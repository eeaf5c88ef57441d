#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QImage>

namespace orv::image {

// JPEG bytes to pixels and back through libjpeg-turbo, the one codec of this
// folder.

// The pixels of a whole JPEG stream as a QImage::Format_RGB32 image. A null
// image when the bytes are no JPEG or the stream is damaged: the decoder's
// warnings (a truncated file, a corrupt segment) count as failures, so a
// picture is never held half decoded. Four-component pictures (CMYK and
// YCCK, as print work keeps photographs) come out as RGB (inkToRgb). The
// pixels are decoded as stored: the EXIF orientation is the caller's
// (readJpegMarkers).
QImage decodeJpeg(std::string_view bytes);
// The same into `image`, whose memory is reused when it already has the
// stream's size (a run of photographs of one camera decodes without fresh
// memory). False, with `image` null, on failure, and the decoder's own
// message in `cause` when one is given.
bool decodeJpegInto(std::string_view bytes, QImage& image, std::string* cause = nullptr);

// The stream decoded at the smallest of the decoder's fast scales (1/8,
// 1/4, 1/2, 1) that gives at least `minimum` pixels each way (the full size
// when none does), into `image` as decodeJpegInto does. The whole stream is read
// at every scale, so a damaged stream fails at the smallest as well.
bool decodeJpegScaled(std::string_view bytes, QSize minimum, QImage& image, std::string* cause = nullptr);

// What the markers ahead of a stream's picture data say beyond its size:
// read from the header bytes only (up to the start of the scan), never
// decoding anything. A marker that is missing or malformed counts as absent.
struct JpegMarkers {
    // The EXIF orientation tag (1-8): how the camera was held. 1 (stored
    // upright) when there is no EXIF block or no valid tag in its first
    // directory.
    int exifOrientation = 1;
    // Adobe's APP14 marker: the four-component inks are stored inverted
    // (255 is no ink).
    bool adobe = false;
    // The bits of a sample as the frame header declares them: 8 in the
    // pictures cameras and editors write, 12 (or 16 in lossless files) in
    // some medical and scientific ones; 0 when no frame header was read.
    int precision = 0;
};
JpegMarkers readJpegMarkers(std::string_view bytes);

// Why the codec will not read a JPEG stream whose header it refused, when
// the cause is one the author can act on: a frame of other than 8-bit
// samples ("12-bit JPEG pictures are not supported"), which the codec does
// not decode. Nothing for any other stream (no JPEG, a damaged header).
std::optional<std::string> unsupportedJpeg(std::string_view bytes);

// The orientation code (turn, then mirror: see photrim.h) that shows a
// picture of that EXIF orientation upright; 0 for 1 and for values out of
// range.
int orientationCodeOfExif(int exifOrientation);

// One four-component pixel as red, green and blue, the inks taken as stored
// inverted when the file carries Adobe's marker (as the programs that write
// CMYK JPEG files do, and as every YCCK file is) and plain otherwise. The
// one conversion of the suite: the viewer's loader uses it too.
struct Rgb8 {
    unsigned char red, green, blue;
};
inline Rgb8 inkToRgb(unsigned c, unsigned m, unsigned y, unsigned k, bool adobeInverted)
{
    if (!adobeInverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    const auto times = [](unsigned a, unsigned b) { return static_cast<unsigned char>((a * b + 127) / 255); };
    return {times(c, k), times(m, k), times(y, k)};
}

// The width and height a JPEG stream declares, read from its header only;
// false when the bytes do not begin a JPEG stream.
bool jpegSize(std::string_view bytes, int& width, int& height);

// A baseline JPEG of the image at a quality of 1 to 100 (clamped), 4:2:0
// chroma subsampling. Empty on failure (a null image).
std::string encodeJpeg(const QImage& image, int quality);

}  // namespace orv::image
