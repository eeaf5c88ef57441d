/*
 * Reports each pick in a combo box once, although Qt may raise two signals for it. A change of
 * index emits clicked at once and sets changed_; the activation that follows emits only if the
 * flag is clear. Opening the list, a key or the wheel clears the flag first, so an earlier change
 * by code cannot hide a new pick.
 */
#include "authoring/mainwindow/levelbox.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace orv::mainwindow {

LevelBox::LevelBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setToolTip(QStringLiteral("select category from list"));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        changed_ = true;
        emit clicked(index);
    });
    // A pick of the entry already selected changes nothing, yet it is a
    // click all the same.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!changed_)
            emit clicked(index);
        changed_ = false;
    });
}

void LevelBox::showPopup()
{
    changed_ = false;
    QComboBox::showPopup();
}

void LevelBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        // Accepting the event keeps the key from travelling on to the parent widget.
        event->accept();
        return;
    }
    changed_ = false;
    QComboBox::keyPressEvent(event);
}

void LevelBox::wheelEvent(QWheelEvent* event)
{
    changed_ = false;
    QComboBox::wheelEvent(event);
}

}  // namespace orv::mainwindow
