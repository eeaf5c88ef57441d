#include "authoring/mainwindow/backcolour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "platform/ui/units.h"

namespace orv::mainwindow {

void setBackColour(QWidget& box, std::int32_t bgr)
{
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, ui::colorFromBgr(bgr));
    box.setPalette(palette);
}

void setWindowBackColour(QWidget& box)
{
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, QApplication::palette(&box).color(QPalette::Base));
    box.setPalette(palette);
}

std::int32_t backColour(const QWidget& box)
{
    return ui::bgrFromColor(box.palette().color(QPalette::Base));
}

}  // namespace orv::mainwindow
