/*
 * Paints the viewer's pictures in code with QPainter. One helper prepares a transparent,
 * antialiased pixmap and runs a drawing function on it, and one emblem routine serves the button
 * picture, the splash, the About logo and the window icon at different sizes. The finished
 * pictures stay in function-local statics and are handed out by reference, so later calls return
 * the same object without painting again. QPixmap needs a running GUI application, so these
 * functions can be called only after QApplication exists.
 */
#include "viewer/panes/viewerbitmaps.h"

#include <map>

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "viewer/panes/panekit.h"

namespace orv::viewer {

namespace {

QPixmap drawn(int width, int height, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(width, height);
    // A new QPixmap has undefined pixels; without this fill the parts no drawing touches would
    // show rubbish instead of being see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

// The product's mark: a navy disc with a yellow "o|v".
void drawEmblem(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(selectionColour());
    // The half-pixel inset keeps the 1-pixel outline inside the box: in a 16 x 16 box the ellipse
    // runs from 0.5 to 15.5, and the pen covers 0 to 16.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(selectionTextColour());
    // The letters follow the box height but never drop below 6: a height of 16 gives 7, 32 gives
    // 14, and the splash's 120 gives 54.
    QFont font = paneFont(std::max(6, int(box.height() * 0.45)), 700);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("o|v"));
}

QPixmap drawBitmap(SharedBitmap which)
{
    switch (which) {
    case SharedBitmap::Page:
        return drawn(16, 16, [](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(3, 1, 10, 14);
            for (int y = 4; y <= 12; y += 2)
                p.drawLine(5, y, 11, y);
        });
    case SharedBitmap::Eye:
        return drawn(16, 16, [](QPainter& p) {
            QPainterPath eye;
            eye.moveTo(1, 8);
            eye.quadTo(8, 1, 15, 8);
            eye.quadTo(8, 15, 1, 8);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawPath(eye);
            p.setBrush(selectionColour());
            p.drawEllipse(QPointF(8, 8), 3, 3);
        });
    case SharedBitmap::Grid:
        return drawn(16, 16, [](QPainter& p) {
            p.fillRect(0, 0, 16, 16, QColor(230, 236, 245));
            p.setPen(QColor(170, 185, 210));
            p.drawLine(0, 15, 15, 15);
            p.drawLine(15, 0, 15, 15);
        });
    case SharedBitmap::Emblem:
        return drawn(16, 16, [](QPainter& p) { drawEmblem(p, QRectF(0, 0, 16, 16)); });
    case SharedBitmap::Downloads:
        return drawn(16, 16, [](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(QColor(200, 160, 90));
            p.drawRect(1, 9, 6, 6);
            p.drawRect(8, 9, 6, 6);
            p.setBrush(QColor(0, 128, 0));
            QPolygonF arrow;
            arrow << QPointF(6, 1) << QPointF(10, 1) << QPointF(10, 4) << QPointF(12, 4) << QPointF(8, 8)
                  << QPointF(4, 4) << QPointF(6, 4);
            p.drawPolygon(arrow);
        });
    case SharedBitmap::Loudspeaker:
        return drawn(16, 16, [](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(QColor(90, 90, 90));
            QPolygonF speaker;
            speaker << QPointF(2, 6) << QPointF(5, 6) << QPointF(9, 2) << QPointF(9, 14) << QPointF(5, 10)
                    << QPointF(2, 10);
            p.drawPolygon(speaker);
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree from three o'clock, so starting at
            // -60 and spanning 120 makes each wave bulge to the right.
            p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 3, 8, 10), -60 * 16, 120 * 16);
        });
    }
    return {};
}

}  // namespace

const QPixmap& sharedBitmap(SharedBitmap which)
{
    // Adding to a std::map does not move its entries, so references returned earlier stay valid as
    // more pictures are made.
    static std::map<SharedBitmap, QPixmap> made;
    auto it = made.find(which);
    if (it == made.end())
        it = made.emplace(which, drawBitmap(which)).first;
    return it->second;
}

const QPixmap& builtInSplash()
{
    static const QPixmap picture = drawn(480, 300, [](QPainter& p) {
        p.fillRect(0, 0, 480, 300, QColor(240, 244, 250));
        p.setPen(QColor(190, 205, 225));
        for (int x = 0; x < 480; x += 20)
            p.drawLine(x, 0, x, 299);
        for (int y = 0; y < 300; y += 20)
            p.drawLine(0, y, 479, y);
        drawEmblem(p, QRectF(40, 70, 120, 120));
        p.setPen(selectionColour());
        p.setFont(paneFont(40, 700));
        p.drawText(QRect(180, 80, 290, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
        p.setFont(paneFont(22));
        p.drawText(QRect(180, 140, 290, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("catalogue viewer"));
        p.setPen(Qt::black);
        p.setFont(paneFont(12));
        // Only the part of string 164 before its first carriage return is drawn; a text without
        // one is drawn whole.
        p.drawText(QRect(0, 260, 480, 24), Qt::AlignCenter, viewerText(164).section(QLatin1Char('\r'), 0, 0));
    });
    return picture;
}

const QPixmap& aboutLogo()
{
    static const QPixmap logo = drawn(32, 32, [](QPainter& p) { drawEmblem(p, QRectF(0, 0, 32, 32)); });
    return logo;
}

const QIcon& programIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        // Each size is painted separately, so the letters are fitted to it instead of being scaled
        // from one pixmap.
        for (int size : {16, 32, 48})
            i.addPixmap(drawn(size, size, [size](QPainter& p) { drawEmblem(p, QRectF(0, 0, size, size)); }));
        return i;
    }();
    return icon;
}

QToolButton* pictureButton(QWidget* parent, const char* name, SharedBitmap picture)
{
    // The button starts at (0, 0), so the caller has to move it into place.
    auto* button = placed<QToolButton>(parent, name, 0, 0, 20, 20);
    button->setIcon(QIcon(sharedBitmap(picture)));
    button->setIconSize(QSize(12, 12));
    return button;
}

}  // namespace orv::viewer
