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

void setPanelColour(QWidget& panel, std::int32_t bgr)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(bgr));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
}

void setSystemPanelColour(QWidget& panel)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QApplication::palette(&panel).color(QPalette::Window));
    panel.setPalette(palette);
}

std::int32_t panelColour(const QWidget& panel)
{
    return ui::bgrFromColor(panel.palette().color(QPalette::Window));
}

}  // namespace orv::mainwindow
