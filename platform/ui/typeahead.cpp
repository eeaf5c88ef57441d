/*
 * Decides for each key press and release whether an open box may have it, and swallows those that
 * come too early. Under xcb a native filter reads key events from the X stream; otherwise an
 * application-wide Qt event filter looks at keys bound for the box's window. Both paths end in
 * dropPress and dropRelease, which ask one TypeAheadRule. The box's first paint or activation
 * starts that rule, and until then it takes nothing. Showing time and key times must come from the
 * same clock, so now() follows whichever path is active.
 */
#include "platform/ui/typeahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

namespace orv::ui {

namespace {

// One count for the whole process, never reset, so a reader compares two readings.
std::atomic<std::uint64_t> dropped{0};

// a - b as a signed difference of wrapping 32-bit times.
std::int32_t after(std::uint32_t a, std::uint32_t b)
{
    // The subtraction wraps, so the order survives an overflow: 0x10 against 0xFFFFFF00 gives
    // 0x110, 272 ms later. It holds only for times less than 2^31 ms (about 24 days) apart.
    return static_cast<std::int32_t>(a - b);
}

bool onXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

std::uint32_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// ---------------------------------------------------------------------------
// The rule

void TypeAheadRule::shownAt(std::uint32_t time)
{
    openNoSoonerThan(time + QuietMs);
    shown_ = true;
}

void TypeAheadRule::openNoSoonerThan(std::uint32_t time)
{
    // The opening time only moves later. set_ is needed because 0 is a valid time on a wrapping
    // clock.
    if (!set_ || after(time, openFrom_) > 0)
        openFrom_ = time;
    set_ = true;
}

bool TypeAheadRule::open(std::uint32_t time) const
{
    return shown_ && after(time, openFrom_) >= 0;
}

bool TypeAheadRule::takesPress(std::uint32_t time)
{
    if (open(time))
        return true;
    // With the box shown at 1000 it opens at 1500; a press at 1499 is refused and moves the
    // opening to 1999.
    openNoSoonerThan(time + QuietMs);
    return false;
}

bool TypeAheadRule::takesRelease(std::uint32_t time) const
{
    return open(time);
}

// ---------------------------------------------------------------------------
// The guard

// The keys of the X event stream, before Qt hands them to any window (one
// under a modal box would drop them without a word).
class TypeAheadGuard::NativeFilter : public QAbstractNativeEventFilter {
public:
    NativeFilter(TypeAheadGuard& guard, xcb_connection_t* connection) : guard_(guard)
    {
        // The keycodes the server maps to modifiers: Shift and the like
        // typed ahead are dropped without a beep.
        xcb_get_modifier_mapping_reply_t* reply =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        // Without a reply the list stays empty: early modifier presses are still dropped, but they
        // beep and count like other keys.
        if (reply) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
            modifiers_.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply));
            std::free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const bool modifier = std::find(modifiers_.begin(), modifiers_.end(), key->detail) != modifiers_.end();
            return guard_.dropPress(key->time, modifier);
        }
        case XCB_KEY_RELEASE:
            return guard_.dropRelease(reinterpret_cast<const xcb_key_release_event_t*>(event)->time);
        default:
            return false;
        }
    }

private:
    TypeAheadGuard& guard_;
    std::vector<xcb_keycode_t> modifiers_;
};

TypeAheadGuard::TypeAheadGuard(QWidget& box) : box_(&box)
{
    box.installEventFilter(this);
    if (onXcb()) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            native_ = new NativeFilter(*this, x11->connection());
            QCoreApplication::instance()->installNativeEventFilter(native_);
        }
    }
    // A filter on the box alone would miss keys delivered straight to its buttons.
    if (!native_)
        QCoreApplication::instance()->installEventFilter(this);
}

TypeAheadGuard::~TypeAheadGuard()
{
    if (native_) {
        // The filter holds a reference to this guard, so it must be gone before the guard is.
        QCoreApplication::instance()->removeNativeEventFilter(native_);
        delete native_;
    }
}

std::uint32_t TypeAheadGuard::now() const
{
    if (native_) {
        // The X server's time now (a round trip): the clock of its events.
        QScreen* screen = box_ && box_->screen() ? box_->screen() : QGuiApplication::primaryScreen();
        if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface())
            return static_cast<std::uint32_t>(
                reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), screen)));
    }
    return steadyMs();
}

bool TypeAheadGuard::dropPress(std::uint32_t time, bool modifier)
{
    // A refused press restarts the quiet inside this call, modifiers included, so ask once per
    // early press.
    if (rule_.takesPress(time))
        return false;
    if (!modifier) {
        ++dropped;
        QApplication::beep();
    }
    return true;
}

bool TypeAheadGuard::dropRelease(std::uint32_t time) const
{
    return !rule_.takesRelease(time);
}

bool TypeAheadGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == box_ && (type == QEvent::Paint || type == QEvent::WindowActivate)) {
        // On the screen: painted, or made the active window.
        if (!shown_) {
            // Only the first paint or activation counts; a later repaint would push the opening
            // time back and shut out keys again.
            shown_ = true;
            rule_.shownAt(now());
        }
        return false;
    }
    // With the native filter in place keys were already judged on the server's clock, and
    // steadyMs() is not comparable with it.
    if (native_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!box_ || !w || w->window() != box_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const std::uint32_t time = steadyMs();
    if (type == QEvent::KeyPress)
        return dropPress(time, isModifierKey(key->key()));
    return dropRelease(time);
}

std::uint64_t typedAheadKeys()
{
    return dropped.load();
}

}  // namespace orv::ui
