#pragma once

// Pictures the image tests make for themselves: JPEG files of any size with
// four coloured quarters, so that a turn or a mirror shows where each corner
// went, and the few other files a loader must refuse.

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

// A 1 by 1 GIF.
inline std::string tinyGif()
{
    static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff,
                                        0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,
                                        2, 2, 'D', 1, 0, ';'};
    return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

// The JPEG with an EXIF block right after its start marker that gives the
// orientation (6: the camera was turned a quarter to the right).
inline std::string withExifOrientation(const std::string& jpeg, int orientation)
{
    const std::string tiff = std::string("MM\0*\0\0\0\x08", 8)             // big-endian header, IFD at 8
                             + std::string("\0\x01", 2)                    // one entry
                             + std::string("\x01\x12\0\x03\0\0\0\x01", 8)  // Orientation, SHORT, 1
                             + std::string("\0", 1) + char(orientation) + std::string("\0\0", 2)
                             + std::string("\0\0\0\0", 4);                 // no next IFD
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    const std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + payload;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace orv::image::testing
