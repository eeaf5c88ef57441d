/*
 * Produces the sample catalogue's pictures, film and credits page as byte strings in memory;
 * writeSampleFile is the one function here that touches the disk. Pictures are painted on a QImage
 * and encoded as JPEG. The film is a row of such JPEGs, which motionJpegAvi wraps into an AVI file
 * built from the inside out, because a chunk can state its length only once its body is complete.
 * The logo, splash and film need a running QGuiApplication and check for it first.
 */
#include "authoring/app/sample/sampleassets.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "platform/image/jpeg.h"

namespace orv::app::sample {

namespace {

// Qt's fonts depend on the application object. Checking here gives the caller an exception to
// catch instead of a crash inside Qt.
void needGui()
{
    if (!QGuiApplication::instance())
        throw std::runtime_error("the sample's pictures are drawn with a QGuiApplication running");
}

QFont boldFont(int pixels)
{
    // Where this family is not installed Qt picks another, so text widths can vary. The size is in
    // pixels, which keeps the layout independent of the screen's resolution.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// A lamp's outline: a shade on a stem and a foot, in `box`.
void drawLampMark(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // All parts are fractions of the box. In the logo's box, 40 by 50 at (28, 6), the shade runs
    // from y 6 to 26, the stem to 48.5 and the foot to 56, just where the initials begin. The
    // painter's pen and brush stay changed, so callers set their pen afterwards.
    const double w = box.width(), h = box.height();
    QPolygonF shade;
    shade << QPointF(box.left() + w * 0.3, box.top()) << QPointF(box.left() + w * 0.7, box.top())
          << QPointF(box.left() + w * 0.9, box.top() + h * 0.4) << QPointF(box.left() + w * 0.1, box.top() + h * 0.4);
    p.drawPolygon(shade);
    p.drawRect(QRectF(box.left() + w * 0.46, box.top() + h * 0.4, w * 0.08, h * 0.45));
    p.drawRoundedRect(QRectF(box.left() + w * 0.25, box.top() + h * 0.85, w * 0.5, h * 0.15), 3, 3);
}

// Lowest byte first, as RIFF files store numbers: 0x10 becomes 10 00 00 00.
void putU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putU16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// A chunk: its code, its length and its bytes, padded to an even length.
std::string chunk(const char* code, const std::string& body)
{
    // Takes exactly four characters, so the code must have at least that many.
    std::string out(code, 4);
    // The length leaves out the padding byte: a body of 5 bytes is stated as 5 but takes up 14
    // with code, length and padding.
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2)
        out.push_back('\0');
    return out;
}

std::string list(const char* type, const std::string& body)
{
    // The list's type is part of its body, so it counts 4 bytes towards the length.
    return chunk("LIST", std::string(type, 4) + body);
}

}  // namespace

std::string drawItemPicture(int colour, int size)
{
    static constexpr QSize sizes[3] = {{48, 36}, {160, 120}, {320, 240}};
    // Spreads the colours evenly round the hue circle; a number equal to ItemPictureColours starts
    // again at hue 0. Multiplying before dividing keeps the integer division from losing the
    // fraction.
    const int hue = (colour % ItemPictureColours) * 360 / ItemPictureColours;
    // A size outside 0 to 2 is brought to the nearest one: 7 gives 320 by 240.
    QImage image(sizes[std::clamp(size, 0, 2)], QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 160, 220));
    // A darker band, so that the pictures are not flat.
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv(hue, 200, 120));
    return image::encodeJpeg(image, 80);
}

void writeSampleFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends and picture bytes exactly as they are given.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open or write leaves the stream in a failed state, and the flush brings out errors
    // that buffering would hide, so this single test covers them all.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string drawLogo(int which)
{
    needGui();
    // Square, as the viewer's logo places are: a lamp over the initials.
    QImage image(96, 96, QImage::Format_RGB32);
    // Only 1 gives the maker's logo; any other number gives the second one.
    const bool maker = which == 1;
    image.fill(maker ? QColor(0x1f, 0x3a, 0x5f) : QColor(0xf4, 0xee, 0xe0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawLampMark(p, QRectF(28, 6, 40, 50), maker ? QColor(0xf2, 0xb1, 0x34) : QColor(0x8a, 0x5a, 0x2b));
    p.setPen(maker ? Qt::white : QColor(0x3b, 0x2a, 0x1a));
    p.setFont(boldFont(28));
    p.drawText(QRectF(0, 56, 96, 38), Qt::AlignCenter, maker ? QStringLiteral("OW") : QStringLiteral("H&L"));
    p.end();
    return image::encodeJpeg(image, 90);
}

std::string drawSplash()
{
    needGui();
    QImage image(400, 260, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0x6d, 0x8f, 0xb8));
    // Paints over the whole image first, since the pixels of a new QImage are undefined.
    p.fillRect(image.rect(), sky);
    // Warm light under the lamp.
    QRadialGradient glow(QPointF(320, 150), 110);
    // The light fades to nothing at 110 pixels from its centre. Beyond that the gradient goes on
    // with its last, transparent colour, so filling the whole picture leaves the rest unchanged.
    glow.setColorAt(0, QColor(0xff, 0xe0, 0x9a, 160));
    glow.setColorAt(1, QColor(0xff, 0xe0, 0x9a, 0));
    p.fillRect(image.rect(), glow);
    drawLampMark(p, QRectF(280, 70, 80, 120), QColor(0xf2, 0xb1, 0x34));
    p.setPen(Qt::white);
    p.setFont(boldFont(28));
    p.drawText(QRectF(24, 36, 250, 130), Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("Orvanta Sample Catalogue"));
    QFont small = boldFont(14);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRectF(24, 180, 250, 50), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Lamps, chairs, tables and shelves for every room"));
    p.end();
    return image::encodeJpeg(image, 90);
}

std::string creditsPage()
{
    return "<HTML>\r\n<HEAD><META charset=\"utf-8\"><TITLE>Credits</TITLE></HEAD>\r\n"
           "<BODY>\r\n<H1>Orvanta Sample Catalogue</H1>\r\n"
           "<P>Made by Orvanta Sample Works, 1 Mill Lane, Brackley.</P>\r\n"
           "<P>Pictures, film and pages: the sample generator.</P>\r\n"
           "<P>Every item, price and address in this catalogue is invented.</P>\r\n"
           "</BODY>\r\n</HTML>\r\n";
}

std::string drawFilm(int frames)
{
    needGui();
    constexpr int Width = 160, Height = 120;
    std::vector<std::string> jpegs;
    // The light's opacity climbs from 40 to 240: five frames give 40, 90, 140, 190 and 240. The
    // max keeps a film of one frame from dividing by zero; that frame gets 40.
    for (int f = 0; f < frames; ++f) {
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(QColor(0x1f, 0x3a, 0x5f));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The lamp comes on: its light grows frame by frame.
        const int glow = 40 + 200 * f / std::max(1, frames - 1);
        QRadialGradient light(QPointF(80, 70), 70);
        light.setColorAt(0, QColor(0xff, 0xe0, 0x9a, glow));
        light.setColorAt(1, QColor(0xff, 0xe0, 0x9a, 0));
        p.fillRect(image.rect(), light);
        drawLampMark(p, QRectF(55, 20, 50, 80), QColor(0xf2, 0xb1, 0x34));
        p.end();
        jpegs.push_back(image::encodeJpeg(image, 80));
    }
    // Twelve frames a second, so 24 frames play for two seconds.
    return motionJpegAvi(jpegs, Width, Height, 12);
}

// The sizes are written as given and not checked against the JPEGs, so they must match the
// pictures. The rate must be above 0, as it is a divisor.
std::string motionJpegAvi(const std::vector<std::string>& jpegFrames, int width, int height, int rate)
{
    const auto frames = static_cast<std::uint32_t>(jpegFrames.size());
    std::uint32_t largest = 0;
    // Players take the largest frame as the buffer size to set aside; it also gives the peak data
    // rate.
    for (const std::string& f : jpegFrames)
        largest = std::max(largest, static_cast<std::uint32_t>(f.size()));
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);

    std::string avih;
    putU32(avih, 1000000u / static_cast<std::uint32_t>(rate));  // microseconds a frame
    putU32(avih, largest * static_cast<std::uint32_t>(rate));    // bytes a second at most
    putU32(avih, 0);                                             // padding granularity
    putU32(avih, 0x10);                                          // has an index
    putU32(avih, frames);
    putU32(avih, 0);  // initial frames
    putU32(avih, 1);  // streams
    putU32(avih, largest);
    putU32(avih, w);
    putU32(avih, h);
    // Four reserved words bring the header to its fixed 56 bytes.
    for (int i = 0; i < 4; ++i)
        putU32(avih, 0);

    std::string strh = "vidsMJPG";
    putU32(strh, 0);  // flags
    putU16(strh, 0);  // priority
    putU16(strh, 0);  // language
    putU32(strh, 0);  // initial frames
    putU32(strh, 1);  // scale
    // Rate over scale is the frame rate, here rate / 1.
    putU32(strh, static_cast<std::uint32_t>(rate));
    putU32(strh, 0);  // start
    putU32(strh, frames);
    putU32(strh, largest);
    putU32(strh, 0xFFFFFFFFu);  // quality: the default
    putU32(strh, 0);            // sample size: frames vary
    // The last four values are the picture's rectangle: left, top, right and bottom.
    putU16(strh, 0);
    putU16(strh, 0);
    putU16(strh, static_cast<std::uint16_t>(width));
    putU16(strh, static_cast<std::uint16_t>(height));

    std::string strf;
    // The size of this header itself, counting the four zero words at its end.
    putU32(strf, 40);
    putU32(strf, w);
    putU32(strf, h);
    putU16(strf, 1);   // planes
    putU16(strf, 24);  // bits a pixel
    strf += "MJPG";
    // The size of one unpacked frame at 3 bytes a pixel: 160 by 120 gives 57600.
    putU32(strf, w * h * 3);
    for (int i = 0; i < 4; ++i)
        putU32(strf, 0);

    std::string movi, index;
    for (const std::string& f : jpegFrames) {
        index += "00dc";
        putU32(index, 0x10);  // a key frame
        // Has to be taken before the frame is appended. The first frame is at 4, after the "movi"
        // code; if it has 1001 bytes its chunk fills 1010, and the second is at 1014.
        putU32(index, static_cast<std::uint32_t>(4 + movi.size()));  // from the "movi" code
        putU32(index, static_cast<std::uint32_t>(f.size()));
        movi += chunk("00dc", f);
    }
    // The index comes after the frames it points to, and its offsets hold only while "movi"
    // contains nothing but the chunks added above.
    const std::string body = "AVI " +
                             list("hdrl", chunk("avih", avih) +
                                              list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                             list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

}  // namespace orv::app::sample
