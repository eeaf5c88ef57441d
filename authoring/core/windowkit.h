#pragma once

#include <QPixmap>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace orv::core {

// Small pieces the windows of the application core share.

// Fixes a window's size, given in twips, at the window scale; larger where
// its layout needs more (ui::keepFixedSize).
void setFixedSizeTwips(QWidget& window, int widthTwips, int heightTwips);

// Centres a top-level window on the screen it is on (the primary screen when
// it is not on one yet).
void centreOnScreen(QWidget& window);

// Centres a window on another one (on the screen when owner is null).
void centreOnWindow(QWidget& window, const QWidget* owner);

// The character code a key press stands for, as key preview handlers read
// it: 27 for Escape, the code of a single typed character, 0 for keys
// without one.
inline constexpr int EscapeKey = 27;
int keyAscii(const QKeyEvent& key);

// Key preview: the character code of a key press aimed at the window or a
// control in it, for the window's KeyPress handler; 0 for any other event
// or key.
int previewedKey(const QWidget& window, QObject* watched, QEvent& event);

// True for a focus-out that leaves a control for another control (a
// LostFocus), not the window losing the focus to a message box, a popup or
// another application.
bool isLostFocus(QEvent& event);

// The program's emblem, a square picture of the given size in pixels.
QPixmap orvantaEmblem(int sizePixels);

}  // namespace orv::core
