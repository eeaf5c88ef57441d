#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orv::core {

// The text without any blank (U+0020); tabs and line breaks stay.
std::string StripSpaces(std::string_view text);

// Free bytes on the drive of a path: the drive of its first character when
// that is a letter ("c:\x" asks C:), otherwise the drive this process works
// on (an empty path, "\\server\share"). 0 when the drive cannot be queried.
// The count is 64-bit, so a drive with more than 2 GB free reports its real
// free space.
std::int64_t GetDiskFreeBytes(std::string_view path);

// Where a window of the given outer size stands when it fills the
// bottom-right corner of a screen.
QPoint CornerPosition(const QRect& screen, const QSize& windowSize);
// Moves a window into the bottom-right corner of its screen.
void MoveFormToCorner(QWidget& window);

}  // namespace orv::core
