#pragma once
// Building a window's controls at their design places.
//
// The large windows place every control by a rectangle in twips, as their
// layout tables give it; the pixels follow the window scale
// (ui::windowPixels). The design rectangle is kept on the control, so a
// window that widens or moves a control later starts from the design, not
// from pixels already rounded. Each builder names the control (objectName)
// and gives it its tool tip.
#include <QRect>
#include <QString>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orv::core {

// Puts a control at its design rectangle (twips) and remembers it.
void placeTwips(QWidget& w, const QRect& twips);
// The design rectangle placeTwips gave; an empty one for others.
QRect designTwips(const QWidget& w);

template <class W>
W* at(W* w, int left, int top, int width, int height)
{
    placeTwips(*w, QRect(left, top, width, height));
    return w;
}

void nameControl(QWidget& w, const char* name, const char* tip);

template <class W>
W* named(W* w, const char* name, const char* tip = nullptr)
{
    nameControl(*w, name, tip);
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr);
QRadioButton* option(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr);
QCheckBox* check(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr);
QGroupBox* group(QWidget* parent, const char* name, const char* caption = "");
// A plain panel with a styled frame.
QFrame* panel(QWidget* parent, const char* name);
// An unnamed panel with a styled, raised frame.
QFrame* raisedPanel(QWidget* parent);
QLineEdit* box(QWidget* parent, const char* name, const char* tip = nullptr);
QListWidget* list(QWidget* parent, const char* name, const char* tip = nullptr);
QLabel* label(QWidget* parent, const char* name, const char* caption = "", const char* tip = nullptr);

}  // namespace orv::core
