#pragma once

// Real mouse and keyboard input for the tests on a real X server
// (xdisplay.h): sent through the X server's test extension (xdotool) to
// whatever lies under the pointer or has the X input focus, as a person's
// mouse and keyboard would. Each call fails the test (gtest assertion) when
// the tool could not run.

#include <string>

#include <QPoint>

class QListWidget;
class QWidget;

namespace orv::testing {

// The pointer to `at` (widget coordinates; the centre when not given) and a
// click of the left button there. A control below the screen's edge is
// scrolled into view first, as the author would scroll to it.
void click(QWidget& w, QPoint at = {-1, -1});

// The point of a list row's check box, and of its text, in the coordinates of
// the list's viewport (the row scrolled into view first).
QPoint checkBoxOfRow(QListWidget& list, int row);
QPoint textOfRow(QListWidget& list, int row);

// A picture of the whole screen, saved as <name>.png in the folder that
// ORV_SHOTS names (nothing when it names none): for a person to look at.
void shot(const std::string& name);

// Typed on the keyboard into whatever has the X input focus.
void type(const std::string& text);
void key(const std::string& name);

}  // namespace orv::testing
