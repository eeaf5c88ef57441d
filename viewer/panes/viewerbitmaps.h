#pragma once

// The viewer's own pictures, drawn once on first use: the program icon,
// the built-in splash picture (480 x 300), the About box's logo (32 x 32)
// and the shared button pictures.

#include <QIcon>
#include <QPixmap>

class QToolButton;
class QWidget;

namespace orv::viewer {

enum class SharedBitmap {
    Page = 133,      // a category's or item's documents
    Eye = 134,       // a category's items
    Grid = 171,      // background of the picture panes
    Emblem = 177,    // the About button
    Downloads = 183, // two boxes and an arrow
    Loudspeaker,     // an item's sounds
};

const QPixmap& sharedBitmap(SharedBitmap which);
const QPixmap& builtInSplash();
const QPixmap& aboutLogo();
const QIcon& programIcon();

// A 20 x 20 button showing one of the shared pictures, named `name`.
QToolButton* pictureButton(QWidget* parent, const char* name, SharedBitmap picture);

}  // namespace orv::viewer
