/*
 * Turns the bytes of a picture file into its stored size and a decoding fit for a control. Bytes
 * that begin as a JPEG go through the project's own decoder, which can decode at a reduced scale;
 * everything else goes through QImageReader. Both ways take the size from the header first, so
 * that too large a picture is refused before its pixels are allocated, and both report a refusal
 * as an empty result with a cause.
 */
#include "platform/image/picturefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/image/jpeg.h"

namespace orv::image {

namespace {

constexpr qint64 Mega = 1000 * 1000;

// The start-of-image marker and the 0xFF that opens the next marker; the casts matter because char
// may be signed, and 0xFF would then compare as -1.
bool isJpeg(std::string_view bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

qint64 pixelsOf(QSize size)
{
    // Widened before the multiplication: 60000 by 60000 is 3.6 thousand million, more than an int
    // holds.
    return static_cast<qint64>(size.width()) * size.height();
}

std::string tooLarge(QSize size)
{
    return "larger than " + std::to_string(MaxDecodedMegapixels) + " megapixels (" + std::to_string(size.width()) +
           " by " + std::to_string(size.height()) + " pixels)";
}

// The picture's size fitted into the bound, never enlarged.
QSize fitted(QSize size, QSize bound)
{
    if (bound.isEmpty() || (size.width() <= bound.width() && size.height() <= bound.height()))
        return size;
    // A long thin picture can lose its short side to rounding down: 1000 by 4 in 90 by 90 scales
    // to 90 by 0, which becomes 90 by 1.
    return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

std::optional<ShownPicture> readJpeg(std::string_view bytes, QSize bound, std::string& cause)
{
    int width = 0;
    int height = 0;
    if (!jpegSize(bytes, width, height)) {
        // A cause from unsupportedJpeg goes before the general one, so a sound file of an
        // unsupported kind is not called damaged.
        cause = unsupportedJpeg(bytes).value_or("a damaged JPEG picture (its header cannot be read)");
        return std::nullopt;
    }
    ShownPicture picture;
    picture.size = QSize(width, height);
    // The decoder's scales go down to an eighth: the decoding holds at
    // least that much of the picture.
    const QSize need = fitted(picture.size, bound);
    // Rounded up. A picture of 30000 by 20000 for a small control counts as 3750 by 2500, about
    // 9.4 megapixels, and passes; one of 60000 by 60000 counts as 7500 by 7500, 56.25 megapixels,
    // and is refused.
    const QSize least((width + 7) / 8, (height + 7) / 8);
    if (pixelsOf(need.expandedTo(least)) > MaxDecodedMegapixels * Mega) {
        cause = tooLarge(picture.size);
        return std::nullopt;
    }
    std::string why;
    if (!decodeJpegScaled(bytes, need, picture.image, &why)) {
        cause = "a damaged JPEG picture (" + why + ")";
        return std::nullopt;
    }
    return picture;
}

}  // namespace

std::optional<ShownPicture> readShownPicture(std::string_view bytes, QSize bound, std::string& cause)
{
    cause.clear();
    if (isJpeg(bytes))
        return readJpeg(bytes, bound, cause);

    // Wraps the caller's bytes without copying them, so they must stay in place until the reader
    // is done, which is before this function returns.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Without this an orientation stored in the file could turn the pixels, and the image would no
    // longer match the size read from the header.
    reader.setAutoTransform(false);
    if (bytes.empty() || reader.format().isEmpty()) {
        cause = "not a picture";
        return std::nullopt;
    }
    const QString kind = QString::fromLatin1(reader.format()).toUpper();
    ShownPicture picture;
    picture.size = reader.size();
    if (picture.size.isValid()) {
        if (reader.supportsOption(QImageIOHandler::ScaledSize) && fitted(picture.size, bound) != picture.size)
            reader.setScaledSize(fitted(picture.size, bound));
        else if (pixelsOf(picture.size) > MaxDecodedMegapixels * Mega) {
            cause = tooLarge(picture.size);
            return std::nullopt;
        }
    }
    // The reader's own limit would refuse a picture this side's limit takes.
    reader.setAllocationLimit(static_cast<int>(MaxDecodedMegapixels * 4 + 16));
    picture.image = reader.read();
    if (picture.image.isNull()) {
        cause = reader.error() == QImageReader::UnsupportedFormatError
                    ? std::string("not a picture")
                    : "a damaged " + kind.toStdString() + " picture (" + reader.errorString().toStdString() + ")";
        return std::nullopt;
    }
    // Some formats tell no size before decoding; these skipped the pixel check above, and their
    // size comes from the decoded image.
    if (!picture.size.isValid())
        picture.size = picture.image.size();
    return picture;
}

}  // namespace orv::image
