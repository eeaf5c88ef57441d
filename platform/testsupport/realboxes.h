#pragma once

// The program's real message boxes (ui::QtPrompter, "msgBox") at a real
// display, answered as the author answers them: a click of the real mouse
// on one of the box's buttons, once the box is on the screen and active.

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>

class QWidget;

namespace orv::testing {

// A box as the author saw it.
struct SeenBox {
    bool came = false;
    std::string text, title;
    std::vector<std::string> buttons;  // their objectNames, "btnYes" ...
    std::string defaultButton;
    bool fits = false;  // wholly on the screen
};

// Watches for the program's next message box; once it is shown and active,
// takes a picture of the screen (shot(), `shotName`) and clicks its
// `button` ("btnYes", "btnNo", "btnCancel" ...). The watch belongs to
// `owner`; the result is filled when the box was there.
std::shared_ptr<SeenBox> answerNextBox(QObject& owner, const std::string& button, const std::string& shotName);

// The point of the window manager's close button of `window` (a top-level
// widget that is shown), in screen coordinates: the right end of its title
// bar. Waits (the event loop running) until the window manager has told
// the frame.
QPoint closeButtonOf(const QWidget& window);

// A click of the real mouse at a point of the screen.
void clickAt(QPoint global);

}  // namespace orv::testing
