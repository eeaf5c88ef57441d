#pragma once

// The viewer's own pictures, drawn once on first use: the program icon,
// the built-in splash picture (480 x 300), the About box's logo (32 x 32)
// and the shared button pictures.

#include <QIcon>
#include <QPixmap>

namespace orv::viewer {

enum class SharedBitmap {
    Page = 133,      // a category's or item's documents
    Eye = 134,       // a category's items
    Speaker = 171,   // an item's sounds
    Emblem = 177,    // the About button
    Downloads = 183, // two boxes and an arrow
};

const QPixmap& sharedBitmap(SharedBitmap which);
const QPixmap& builtInSplash();
const QPixmap& aboutLogo();
const QIcon& programIcon();

}  // namespace orv::viewer
