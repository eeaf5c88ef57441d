#pragma once

#include <optional>
#include <string>

#include <QSize>

class QLabel;
class QWidget;

namespace orv::core {

// Fitting a picture into the frame that shows it. Control sizes are in twips
// (15 to the pixel, orv::ui::TwipsPerPixel), picture sizes in pixels.

struct PictureFitRequest {
    double frameWidth = 0;   // twips
    double frameHeight = 0;  // twips
    int pictureWidth = 0;    // pixels; 0 = no picture
    int pictureHeight = 0;   // pixels
    double imageWidth = 0;   // twips: the image control's size before the fit
    double imageHeight = 0;
    bool fit = true;         // false: always show the picture at its own size
};

struct PictureFit {
    std::string caption;          // "Size = 640 * 480"; empty without a picture
    std::optional<bool> stretch;  // scale the picture to the control; nothing = left as it is
    double imageWidth = 0;        // twips: the image control's new size
    double imageHeight = 0;
    double imageLeft = 0;         // twips: centres the control across the frame
};

// The room inside the frame is its size in pixels less 6 (width) and 25
// (height) pixels for border and caption. A picture larger than the room in
// either direction is shrunk to it with its proportions kept (when fit is
// set); any other picture keeps its own size and is never enlarged.
PictureFit FitPicture(const PictureFitRequest& request);

// The same on a frame (the title of a group box receives the caption; a
// plain panel has none) and the label that shows the picture: the label is
// resized, told whether to scale its pixmap, and centred across the frame;
// its top edge is kept.
void FitPicture(QWidget& frame, QLabel& image, bool fit);
// The same for a label that shows a reduced copy of a picture of
// `pictureSize` pixels: the caption and the fit go by the picture's own size.
void FitPicture(QWidget& frame, QLabel& image, bool fit, QSize pictureSize);

}  // namespace orv::core
