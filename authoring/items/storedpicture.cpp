/*
 * Loads picture files into labels and reports their height. Everything that can fail is checked
 * before the label is touched, so a failed load leaves the old picture showing.
 */
#include "authoring/items/storedpicture.h"

#include <stdexcept>
#include <string>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "platform/paths/paths.h"

namespace orv::items {

void LoadPicture(QLabel& image, std::string_view path)
{
    // Read through the file itself: given a name, the reader would also try
    // that name with picture extensions added.
    QFile file(QString::fromStdString(paths::toNative(path)));
    if (!paths::isFile(path) || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error("File not found " + std::string(path));
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format().toLower();
    // Checked before decoding, because Qt can read further formats through its plugins and those
    // are refused here.
    if (format != "jpeg" && format != "jpg" && format != "gif" && format != "bmp")
        throw std::runtime_error("Invalid picture " + std::string(path));
    const QImage picture = reader.read();
    // A file can have a recognised format and still fail to decode, for instance when its data is
    // damaged.
    if (picture.isNull())
        throw std::runtime_error("Invalid picture " + std::string(path));
    image.setPixmap(QPixmap::fromImage(picture));
}

void ClearPicture(QLabel& image)
{
    image.setPixmap(QPixmap());
}

int PictureHeight(const QLabel& image)
{
    const QPixmap pixmap = image.pixmap();
    return pixmap.isNull() ? 0 : pixmap.height();
}

}  // namespace orv::items
