/*
 * Repaints a widget from a cached picture: a change in the engine or a resize only marks the cache
 * stale, and the next paint or shownImage call derives it again, so several changes before a paint
 * cost one scaling.
 */
#include "platform/image/photrimview.h"

#include <QPainter>

namespace orv::image {

PhotrimView::PhotrimView(QWidget* parent) : QWidget(parent) {}

const QImage& PhotrimView::shownImage()
{
    if (stale_) {
        shown_ = displayImage(size());
        stale_ = false;
    }
    return shown_;
}

void PhotrimView::imageChanged()
{
    stale_ = true;
    update();
}

void PhotrimView::resizeEvent(QResizeEvent* event)
{
    stale_ = true;
    QWidget::resizeEvent(event);
}

void PhotrimView::paintEvent(QPaintEvent*)
{
    const QImage& image = shownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
}

}  // namespace orv::image
