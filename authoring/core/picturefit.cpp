/*
 * Sizes and centres a picture within its frame. The request overload is pure arithmetic; the
 * widget overloads convert pixels to twips, call it and apply the result to the label and the
 * group box title. The picture's size may be given apart from the label's pixmap, so a reduced
 * copy is still fitted and captioned by the original's measures.
 */
#include "authoring/core/picturefit.h"

#include "platform/text/numbers.h"
#include "platform/ui/units.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

namespace orv::core {

using ui::TwipsPerPixel;

PictureFit FitPicture(const PictureFitRequest& request)
{
    PictureFit result;
    // Without a picture the control keeps this size, and just its left edge is worked out anew.
    result.imageWidth = request.imageWidth;
    result.imageHeight = request.imageHeight;

    // A frame 3000 twips wide is 200 pixels, which leaves 194 for the picture.
    const int roomWidth = text::roundToInt32(request.frameWidth / TwipsPerPixel - 6);
    const int roomHeight = text::roundToInt32(request.frameHeight / TwipsPerPixel - 25);
    const int pictureWidth = request.pictureWidth;
    const int pictureHeight = request.pictureHeight;

    if (pictureWidth != 0) {
        result.caption = "Size = " + std::to_string(pictureWidth) + " * " + std::to_string(pictureHeight);
        if (!request.fit || (pictureWidth <= roomWidth && pictureHeight <= roomHeight)) {
            result.stretch = false;
            result.imageWidth = static_cast<double>(pictureWidth) * TwipsPerPixel;
            result.imageHeight = static_cast<double>(pictureHeight) * TwipsPerPixel;
        } else {
            result.stretch = true;
            // Shapes are width as a percentage of height, so the smaller number is the narrower
            // shape. An 800 * 400 picture has 200; a room of 194 * 175 has 111.
            const int pictureShape = text::roundToInt32(pictureWidth * 100.0 / pictureHeight);
            const int roomShape = text::roundToInt32(roomWidth * 100.0 / roomHeight);
            double newWidth = 0;
            double newHeight = 0;
            if (roomShape < pictureShape) {
                // The width is the tighter limit: 800 * 400 in a room of 194 * 175 becomes 194 *
                // 97.
                newWidth = roomWidth;
                newHeight = static_cast<double>(roomWidth) * pictureHeight / pictureWidth;
            } else {
                // The height is the tighter limit, or the shapes are equal: 400 * 800 in the same
                // room becomes 87.5 * 175.
                newHeight = roomHeight;
                newWidth = static_cast<double>(roomHeight) * pictureWidth / pictureHeight;
            }
            result.imageHeight = newHeight * TwipsPerPixel;
            result.imageWidth = newWidth * TwipsPerPixel;
        }
    }
    // Negative when a picture shown at its own size is wider than the frame, so both sides
    // overhang equally.
    result.imageLeft = (request.frameWidth - result.imageWidth) / 2;
    return result;
}

void FitPicture(QWidget& frame, QLabel& image, bool fit)
{
    const QPixmap pixmap = image.pixmap();
    // A default QSize is invalid, which the overload below turns into a width of 0, meaning no
    // picture.
    FitPicture(frame, image, fit, pixmap.isNull() ? QSize() : pixmap.size());
}

void FitPicture(QWidget& frame, QLabel& image, bool fit, QSize pictureSize)
{
    PictureFitRequest request;
    request.frameWidth = static_cast<double>(frame.width()) * TwipsPerPixel;
    request.frameHeight = static_cast<double>(frame.height()) * TwipsPerPixel;
    request.pictureWidth = pictureSize.isValid() ? pictureSize.width() : 0;
    request.pictureHeight = pictureSize.isValid() ? pictureSize.height() : 0;
    request.imageWidth = static_cast<double>(image.width()) * TwipsPerPixel;
    request.imageHeight = static_cast<double>(image.height()) * TwipsPerPixel;
    request.fit = fit;

    const PictureFit result = FitPicture(request);
    if (auto* box = qobject_cast<QGroupBox*>(&frame))
        box->setTitle(QString::fromStdString(result.caption));
    // Tests whether a choice was made, not its value: false is passed on too, and without a
    // picture the label's setting stays.
    if (result.stretch)
        image.setScaledContents(*result.stretch);
    image.resize(ui::twipsToPixels(result.imageWidth), ui::twipsToPixels(result.imageHeight));
    image.move(ui::twipsToPixels(result.imageLeft), image.y());
}

}  // namespace orv::core
