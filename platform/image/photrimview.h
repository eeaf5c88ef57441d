#pragma once

#include <QImage>
#include <QWidget>

#include "platform/image/photrim.h"

namespace orv::image {

// A Photrim engine on a window: shows the held picture, turned as it will
// be saved, fitted into the widget and centred; nothing when none is held.
// The engine's operations are called on the widget itself.
class PhotrimView : public QWidget, public Photrim {
    Q_OBJECT
public:
    explicit PhotrimView(QWidget* parent = nullptr);

    // What is shown now (tests look at it).
    const QImage& shownImage();

protected:
    void imageChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage shown_;
    bool stale_ = true;
};

}  // namespace orv::image
