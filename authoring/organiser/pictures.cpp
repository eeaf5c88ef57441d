/*
 * Draws the organiser's pictures in memory. The tree icons start from the application style's
 * folder icon: TreeIcon picks the case, and the cut and excluded variants are painted from that
 * folder. Pixmaps are built anew on each call with no cache, and a QApplication must exist before
 * one is asked for.
 */
#include "authoring/organiser/pictures.h"

#include <QApplication>
#include <QPainter>
#include <QToolButton>

#include "authoring/core/controlbuild.h"
#include "platform/ui/units.h"

namespace orv::organiser {

namespace {

constexpr int TreeIconSize = 16;

QPixmap folder(bool open)
{
    return QApplication::style()
        ->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon)
        .pixmap(TreeIconSize, TreeIconSize);
}

// A folder struck through in red: its items are left out of the set.
QPixmap excluded(bool open)
{
    QPixmap picture = folder(open);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 0, 0), 2));
    // With TreeIconSize 16 the two strokes run from (3, 3) to (13, 13) and from (3, 13) to (13,
    // 3).
    painter.drawLine(3, 3, TreeIconSize - 3, TreeIconSize - 3);
    painter.drawLine(3, TreeIconSize - 3, TreeIconSize - 3, 3);
    return picture;
}

// A faded folder, as a cut file looks in a file manager.
QPixmap marked()
{
    QPixmap picture(TreeIconSize, TreeIconSize);
    // A new pixmap has undefined contents, so it is cleared before the folder is blended onto it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setOpacity(0.4);
    painter.drawPixmap(0, 0, folder(false));
    return picture;
}

}  // namespace

QPixmap CreateColourPicture(int Width, int Height, std::int32_t Colour)
{
    QPixmap picture(Width, Height);
    // The mask drops the top byte: 0x7F0000FF becomes 0x0000FF, plain red.
    picture.fill(ui::colorFromBgr(Colour & 0xFFFFFF));
    return picture;
}

QPixmap PlaceholderPicture()
{
    constexpr int Size = 50;
    QPixmap picture(Size, Size);
    picture.fill(QColor(245, 245, 245));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 150), 1));
    // A one-pixel outline covers one pixel more than the given size, so 49 reaches the last pixel.
    painter.drawRect(0, 0, Size - 1, Size - 1);
    // A mountain and a sun: the sign of a picture that is not there.
    painter.setBrush(QColor(200, 200, 200));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({QPoint(8, 40), QPoint(20, 22), QPoint(28, 32), QPoint(34, 26), QPoint(42, 40)}));
    painter.drawEllipse(QPoint(35, 14), 5, 5);
    return picture;
}

QPixmap TreeIcon(int index)
{
    switch (index) {
    case 1:
        return folder(false);
    case 2:
        return folder(true);
    case 3:
        return marked();
    case 4:
        return excluded(false);
    case 5:
        return excluded(true);
    // A number outside 1 to 5 gives a null pixmap, not an error.
    default:
        return {};
    }
}

QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* tip)
{
    auto* b = core::named(new QToolButton(parent), name, tip);
    b->setIcon(parent->style()->standardIcon(picture));
    b->setAccessibleName(QString::fromUtf8(tip));
    return b;
}

}  // namespace orv::organiser
