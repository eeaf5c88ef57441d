#pragma once

// Keys typed before a box was on the screen are no answer to it. An author
// who clicks into the next field and types on while a box comes up (a text
// too long in the field just left) has not read the box: a blank or Enter
// among the keys would close it, and the keys after it would land in the
// field the box hands the focus back to. So a box takes keys only once it
// has been on the screen for a moment with the keyboard quiet; every key
// typed before is dropped with a beep (the author hears that it went
// nowhere), and nothing of it reaches a field.
//
// Invariants:
//  (1) A key pressed before the box was shown, or less than QuietMs after
//      it was shown or after the last dropped key, is dropped: it reaches no
//      control of the program (neither the box nor a window under it).
//  (2) Each dropped key that is no modifier (Shift, Ctrl, ...) beeps once
//      and is counted (typedAheadKeys).
//  (3) Times are the window system's own event times (the X server's on
//      xcb, 32-bit milliseconds that wrap), compared by difference.

#include <cstdint>

#include <QObject>
#include <QPointer>

class QWidget;

namespace orv::ui {

// The rule on event times alone.
class TypeAheadRule {
public:
    static constexpr std::uint32_t QuietMs = 500;

    // The box came on the screen at `time`.
    void shownAt(std::uint32_t time);
    // A key pressed at `time`: true when the box may take it; false when it
    // was typed ahead (the quiet then starts again from it).
    bool takesPress(std::uint32_t time);
    // A key released at `time`: true when it may pass (releases restart
    // nothing).
    bool takesRelease(std::uint32_t time) const;

private:
    bool open(std::uint32_t time) const;
    void openNoSoonerThan(std::uint32_t time);

    bool shown_ = false;
    bool set_ = false;            // openFrom_ holds a time
    std::uint32_t openFrom_ = 0;  // the first time keys are taken, once shown
};

// The rule applied to a box while it exists: install it before the box's
// exec(). On xcb the keys are taken from the X event stream before any
// window sees them; elsewhere from the events of the box's controls.
class TypeAheadGuard : public QObject {
    Q_OBJECT
public:
    explicit TypeAheadGuard(QWidget& box);
    ~TypeAheadGuard() override;

    // Called by the native filter and the event filter: whether to drop it.
    bool dropPress(std::uint32_t time, bool modifier);
    bool dropRelease(std::uint32_t time) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class NativeFilter;
    std::uint32_t now() const;

    QPointer<QWidget> box_;
    TypeAheadRule rule_;
    bool shown_ = false;
    NativeFilter* native_ = nullptr;  // xcb only
};

// Keys dropped with a beep so far in this process (for the tests).
std::uint64_t typedAheadKeys();

}  // namespace orv::ui
