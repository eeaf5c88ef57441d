#pragma once

// Pictures the image tests make for themselves: JPEG files of any size with
// four coloured quarters, so that a turn or a mirror shows where each corner
// went, and the few other files a loader must refuse.

#include <cstdint>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include "platform/image/jpeg.h"

namespace orv::image::testing {

// Top left red, top right green, bottom left blue, bottom right yellow.
inline QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = width / 2;
    const int h = height / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, width - w, h, Qt::green);
    p.fillRect(0, h, w, height - h, Qt::blue);
    p.fillRect(w, h, width - w, height - h, Qt::yellow);
    return image;
}

inline std::string quartersJpeg(int width, int height, int quality = 95)
{
    return encodeJpeg(quarters(width, height), quality);
}

// The colour letter (R, G, B, Y; "?" for anything else) nearest the pixel.
inline char colourAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    const bool r = c.red() > 160, g = c.green() > 160, b = c.blue() > 160;
    if (r && g && !b)
        return 'Y';
    if (r && !g && !b)
        return 'R';
    if (!r && g && !b)
        return 'G';
    if (!r && !g && b)
        return 'B';
    return '?';
}

// The colours at the middle of the four quarters: top left, top right,
// bottom left, bottom right ("RGBY" for an unturned picture).
inline std::string cornerColours(const QImage& image)
{
    const int w = image.width(), h = image.height();
    return {colourAt(image, w / 4, h / 4), colourAt(image, 3 * w / 4, h / 4), colourAt(image, w / 4, 3 * h / 4),
            colourAt(image, 3 * w / 4, 3 * h / 4)};
}

inline std::string pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The quarters picture with a frame header that declares 12-bit samples, as
// the extended JPEG files of medical and scientific cameras have; codecs
// that read 8-bit samples refuse it at the header, as they refuse every
// such file.
inline std::string twelveBitJpeg(int width, int height)
{
    std::string bytes = quartersJpeg(width, height);
    std::size_t at = 2;
    while (at + 4 < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xC0) {
            bytes[at + 1] = static_cast<char>(0xC1);  // extended sequential
            bytes[at + 4] = 12;
            break;
        }
        at += 2 + ((std::size_t(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                   static_cast<unsigned char>(bytes[at + 3]));
    }
    return bytes;
}

// A 1 by 1 GIF.
inline std::string tinyGif()
{
    static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff,
                                        0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                        2, 2, 'D', 1, 0, ';'};
    return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

// The JPEG with an EXIF block, as a camera writes it, that gives the
// orientation (6: the camera was held turned a quarter to the right, so the
// stored picture lies on its left side). The block goes after the stream's
// first segment (its JFIF marker), its TIFF data in either byte order, the
// orientation tag after two other tags of the first directory. `type` and
// `count` of the tag can be spoilt to make a malformed block.
inline std::string withExifOrientation(const std::string& jpeg, int orientation, bool bigEndian = true,
                                       int type = 3, int count = 1)
{
    const auto u16 = [bigEndian](unsigned v) {
        const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xff);
        return bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    const auto u32 = [&](std::uint32_t v) {
        return bigEndian ? u16(v >> 16) + u16(v & 0xffff) : u16(v & 0xffff) + u16(v >> 16);
    };
    // A SHORT value sits in the first two bytes of the entry's value field.
    const auto entry = [&](unsigned tag, unsigned entryType, std::uint32_t entryCount, unsigned value) {
        return u16(tag) + u16(entryType) + u32(entryCount) + u16(value) + u16(0);
    };
    const std::string tiff = std::string(bigEndian ? "MM" : "II") + u16(42) + u32(8)  // header, IFD at 8
                             + u16(3)                                                  // three entries
                             + entry(0x010f, 2, 1, 0)                                  // Make (empty)
                             + entry(0x0110, 2, 1, 0)                                  // Model (empty)
                             + entry(0x0112, static_cast<unsigned>(type), static_cast<std::uint32_t>(count),
                                     static_cast<unsigned>(orientation))
                             + u32(0);  // no next IFD
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    const std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    // After the start marker and the first segment behind it.
    const std::size_t first = 4 + ((std::size_t(static_cast<unsigned char>(jpeg[4])) << 8) |
                                   static_cast<unsigned char>(jpeg[5]));
    return jpeg.substr(0, first) + segment + jpeg.substr(first);
}

// The stream with part of its picture data spoilt (markers where none
// belong) while its header and end stay whole: it loads, and fails to
// decode.
inline std::string damagedInside(std::string jpeg)
{
    const std::size_t scan = jpeg.find("\xff\xda");
    for (std::size_t i = scan + (jpeg.size() - scan) / 3; i + 1 < jpeg.size() - 4 && i < scan + (jpeg.size() - scan) / 2;
         i += 2) {
        jpeg[i] = '\xff';
        jpeg[i + 1] = '\xd5';
    }
    return jpeg;
}

}  // namespace orv::image::testing
