#pragma once

#include <string_view>

class QLabel;

namespace orv::items {

// Reads a JPEG, GIF or BMP file (a Windows-form path, found in any letter
// case) into an image control at its own size, ignoring any EXIF
// orientation. Throws std::runtime_error naming the file when it cannot be
// read; the control then keeps its picture.
void LoadPicture(QLabel& image, std::string_view path);

// Empties an image control: its picture then has height 0.
void ClearPicture(QLabel& image);

// The height of the control's picture in pixels; 0 for no picture.
int PictureHeight(const QLabel& image);

}  // namespace orv::items
