/*
 * Places and sizes windows, draws the emblem and turns Qt key and focus events into the simpler
 * answers the windows' handlers work with. The placing functions measure the outer frame, so title
 * bar and borders count. previewedKey filters an event by type and target and leaves the character
 * code to keyAscii.
 */
#include "authoring/core/windowkit.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/ui/units.h"

namespace orv::core {

void setFixedSizeTwips(QWidget& window, int widthTwips, int heightTwips)
{
    ui::keepFixedSize(window, widthTwips, heightTwips);
}

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars and panels. With 1920 x 1040 at (0, 0) the centre is
    // (959, 519), and a 400 x 300 window goes to (759, 369).
    const QRect area = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void centreOnWindow(QWidget& window, const QWidget* owner)
{
    if (!owner) {
        centreOnScreen(window);
        return;
    }
    const QRect outer = owner->frameGeometry();
    const QSize size = window.frameGeometry().size();
    window.move(outer.center() - QPoint(size.width() / 2, size.height() / 2));
}

QPixmap orvantaEmblem(int sizePixels)
{
    QPixmap pixmap(sizePixels, sizePixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At 40 pixels the pen is 4: the disc spans 2 to 38 and the ring's stroke 6 to 10 from the
    // left edge. The minimum of 2 keeps the ring visible at small sizes.
    const qreal pen = qMax<qreal>(2.0, sizePixels / 10.0);
    const QRectF ring(pen, pen, sizePixels - 2 * pen, sizePixels - 2 * pen);
    p.setBrush(QColor(0x1f, 0x5f, 0x8f));
    p.setPen(Qt::NoPen);
    p.drawEllipse(ring.adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf2, 0xb1, 0x34), pen));
    p.drawEllipse(ring.adjusted(pen, pen, -pen, -pen));
    return pixmap;
}

int keyAscii(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape)
        return EscapeKey;
    const QString text = key.text();
    // Keys without text, such as arrows, give 0, and so does a character that needs two UTF-16
    // units.
    return text.size() == 1 ? text.at(0).unicode() : 0;
}

int previewedKey(const QWidget& window, QObject* watched, QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return 0;
    auto* target = qobject_cast<QWidget*>(watched);
    // isAncestorOf stops at window borders, so keys typed in a dialog owned by this window are not
    // taken.
    if (target == nullptr || (target != &window && !window.isAncestorOf(target)))
        return 0;
    return keyAscii(static_cast<QKeyEvent&>(event));
}

bool isLostFocus(QEvent& event)
{
    if (event.type() != QEvent::FocusOut)
        return false;
    const auto reason = static_cast<QFocusEvent&>(event).reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace orv::core
