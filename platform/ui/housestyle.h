#pragma once

namespace orv::ui {

// The widget style of every program with windows, installed once right
// after the QApplication is made (the test main installs it too, so window
// tests see what the author sees).
//
// It is the platform's own style with one change: a push button is as wide
// as its caption needs (and at least as wide as it is tall), without the
// 80-pixel floor some styles give captioned buttons. Window designs place
// small buttons ("+", "OK", "X") side by side; with the floor their minimum
// size could not fit the window at any scale.
void useHouseStyle();

}  // namespace orv::ui
