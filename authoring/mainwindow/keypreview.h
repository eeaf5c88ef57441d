#pragma once

#include <QObject>

namespace orv::mainwindow {

class Frm_Select_a_Range;

// The main window's key preview: while the window's KeyPreview is true, a
// key pressed in any control of the window goes to the window's
// Form_KeyPress first; a key that Form_KeyPress clears (sets to 0) never
// reaches the control. Created by the window, which owns it.
class KeyPreviewFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyPreviewFilter(Frm_Select_a_Range& window);
    ~KeyPreviewFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Frm_Select_a_Range& window_;
};

// The edit mode the window's EscapeAction names is cancelled: each code's
// cancel action, a question first for the company, person and check modes
// (No keeps the mode as it is); "Escape called " and the code for a code
// that has no cancel of its own.
void DoEscapeAction(Frm_Select_a_Range& window);

}  // namespace orv::mainwindow
