/*
 * Creates controls and places them from unscaled design rectangles. The builders, except
 * raisedPanel, pass the new widget through named and return the same pointer, so a call can be
 * nested in `at`, which ends in placeTwips. The design rectangle travels with the widget as a
 * dynamic property, which designTwips reads back.
 */
#include "authoring/core/controlbuild.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include "platform/ui/units.h"

namespace orv::core {
namespace {

// placeTwips and designTwips must share this key; as a dynamic property it needs no widget
// subclass.
constexpr const char* DesignTwips = "orvDesignTwips";

}  // namespace

void placeTwips(QWidget& w, const QRect& twips)
{
    w.setProperty(DesignTwips, twips);
    w.setGeometry(QRect(QPoint(ui::windowPixels(twips.left()), ui::windowPixels(twips.top())),
                        ui::windowPixels(twips.width(), twips.height())));
}

QRect designTwips(const QWidget& w)
{
    // An unset property gives an invalid QVariant, whose toRect() is a null rectangle.
    return w.property(DesignTwips).toRect();
}

void nameControl(QWidget& w, const char* name, const char* tip)
{
    w.setObjectName(QString::fromUtf8(name));
    // A null tip leaves the widget's tool tip alone; an empty string would set an empty one.
    if (tip)
        w.setToolTip(QString::fromUtf8(tip));
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    // The Qt parent owns the button; with a null parent the caller does.
    return named(new QPushButton(QString::fromUtf8(caption), parent), name, tip);
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    return named(new QRadioButton(QString::fromUtf8(caption), parent), name, tip);
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    return named(new QCheckBox(QString::fromUtf8(caption), parent), name, tip);
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption)
{
    return named(new QGroupBox(QString::fromUtf8(caption), parent), name);
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

QFrame* raisedPanel(QWidget* parent)
{
    // Skips named, so objectName stays empty and a lookup by name cannot find this frame.
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

QLineEdit* box(QWidget* parent, const char* name, const char* tip)
{
    return named(new QLineEdit(parent), name, tip);
}

QListWidget* list(QWidget* parent, const char* name, const char* tip)
{
    return named(new QListWidget(parent), name, tip);
}

QLabel* label(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    return named(new QLabel(QString::fromUtf8(caption), parent), name, tip);
}

}  // namespace orv::core
