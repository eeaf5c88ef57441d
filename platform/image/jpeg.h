#pragma once

#include <string>
#include <string_view>

#include <QImage>

namespace orv::image {

// JPEG bytes to pixels and back through libjpeg-turbo, the one codec of this
// folder.

// The pixels of a whole JPEG stream as a QImage::Format_RGB32 image. A null
// image when the bytes are no JPEG or the stream is damaged: the decoder's
// warnings (a truncated file, a corrupt segment) count as failures, so a
// picture is never held half decoded. Markers the decoder does not need
// (EXIF among them) are skipped.
QImage decodeJpeg(std::string_view bytes);
// The same into `image`, whose memory is reused when it already has the
// stream's size (a run of photographs of one camera decodes without fresh
// memory). False, with `image` null, on failure.
bool decodeJpegInto(std::string_view bytes, QImage& image);

// The stream decoded at the smallest of the decoder's fast scales (1/8,
// 1/4, 1/2, 1) that gives at least `minimum` pixels each way (the full size
// when none does), into `image` as decodeJpegInto does. The whole stream is read
// at every scale, so a damaged stream fails at the smallest as well.
bool decodeJpegScaled(std::string_view bytes, QSize minimum, QImage& image);

// The width and height a JPEG stream declares, read from its header only;
// false when the bytes do not begin a JPEG stream.
bool jpegSize(std::string_view bytes, int& width, int& height);

// A baseline JPEG of the image at a quality of 1 to 100 (clamped), 4:2:0
// chroma subsampling. Empty on failure (a null image).
std::string encodeJpeg(const QImage& image, int quality);

}  // namespace orv::image
