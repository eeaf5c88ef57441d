#pragma once

// A window scroll bar of the viewer's panes: never takes the focus or the
// wheel (the panes do not scroll by wheel), has no menu of its own, and
// reports the release of every click so that its pane can end the
// scrolling there.

#include <functional>

#include <QMouseEvent>
#include <QScrollBar>

namespace orv::viewer {

class PaneScrollBar : public QScrollBar {
public:
    PaneScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setContextMenuPolicy(Qt::NoContextMenu);
        setTracking(true);
    }
    std::function<void(bool thumbDragged)> onReleased;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const bool dragged = isSliderDown();
        QScrollBar::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onReleased)
            onReleased(dragged);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace orv::viewer
