#pragma once

#include <cstdint>

#include <QPixmap>
#include <QStyle>

class QToolButton;
class QWidget;

namespace orv::organiser {

// The pictures of the organiser's windows.

// A picture of one solid colour, Width x Height pixels; Colour is a value
// &HBBGGRR (red in the low byte).
QPixmap CreateColourPicture(int Width, int Height, std::int32_t Colour);

// The list's placeholder: the picture of an item without one of its own
// (50 x 50 pixels).
QPixmap PlaceholderPicture();

// The tree's five icons, numbered from 1: 1 a category, 2 a selected
// category, 3 a category marked for moving, 4 and 5 a category excluded from
// the chosen publishing set (normal, selected).
QPixmap TreeIcon(int index);

// A picture button; the tool tip says what it does.
QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* tip);

}  // namespace orv::organiser
