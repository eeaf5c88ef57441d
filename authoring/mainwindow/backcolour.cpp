/*
 * Reads and sets widget background colours through the widget's own palette, converting between
 * &HBBGGRR numbers and QColor; boxes use the Base role and panels the Window role.
 */
#include "authoring/mainwindow/backcolour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "platform/ui/units.h"

namespace orv::mainwindow {

namespace {

void setRole(QWidget& w, QPalette::ColorRole role, const QColor& colour)
{
    // The palette is copied, changed in one role and set back whole, so the widget's other colours
    // stay as they were.
    QPalette palette = w.palette();
    palette.setColor(role, colour);
    w.setPalette(palette);
}

}  // namespace

void setBackColour(QWidget& box, std::int32_t bgr)
{
    setRole(box, QPalette::Base, ui::colorFromBgr(bgr));
}

void setWindowBackColour(QWidget& box)
{
    setRole(box, QPalette::Base, QApplication::palette(&box).color(QPalette::Base));
}

std::int32_t backColour(const QWidget& box)
{
    return ui::bgrFromColor(box.palette().color(QPalette::Base));
}

void setPanelColour(QWidget& panel, std::int32_t bgr)
{
    setRole(panel, QPalette::Window, ui::colorFromBgr(bgr));
    // Without this Qt does not fill a plain child widget with its Window colour.
    panel.setAutoFillBackground(true);
}

void setSystemPanelColour(QWidget& panel)
{
    setRole(panel, QPalette::Window, QApplication::palette(&panel).color(QPalette::Window));
}

std::int32_t panelColour(const QWidget& panel)
{
    return ui::bgrFromColor(panel.palette().color(QPalette::Window));
}

}  // namespace orv::mainwindow
