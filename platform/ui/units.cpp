#include "platform/ui/units.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

namespace orv::ui {

int twipsToPixels(double twips)
{
    // nearbyint rounds halves to the even neighbour in the default mode.
    return static_cast<int>(std::nearbyint(twips / TwipsPerPixel));
}

int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

double fontScale(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    const int widthUnit = (letters / 26 + 1) / 2;
    const int heightUnit = metrics.height();
    return std::max(static_cast<double>(widthUnit) / ReferenceWidthUnit,
                    static_cast<double>(heightUnit) / ReferenceHeightUnit);
}

double windowScale()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return 1.0;
    return fontScale(QGuiApplication::font());
}

int windowPixels(double twips)
{
    return static_cast<int>(std::nearbyint(twips * windowScale() / TwipsPerPixel));
}

QSize windowPixels(double widthTwips, double heightTwips)
{
    return {windowPixels(widthTwips), windowPixels(heightTwips)};
}

namespace {

// A shown window partly off its screen's available area moves into it.
void moveOntoScreen(QWidget& window)
{
    if (!window.isVisible() || window.windowHandle() == nullptr)
        return;
    QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return;
    QPoint to = frame.topLeft();
    to.setX(std::clamp(to.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    to.setY(std::clamp(to.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    window.move(to);
}

// Moves a window back onto its screen whenever it is shown or resized. A
// window manager frames a window only after it is shown, and the move it
// makes then (the frame placed where the window was asked to be) is what
// tells the frame's size: the moves after a showing count too, until the
// frame is known, so that the whole frame comes onto the screen. Later moves
// (the author dragging the window) are left alone.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_)
            return false;
        if (event->type() == QEvent::Show)
            placing_ = true;
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
            (event->type() == QEvent::Move && placing_))
            QMetaObject::invokeMethod(this, [this] { keep(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void keep()
    {
        if (window_.isVisible() && window_.frameGeometry().size() != window_.size())
            placing_ = false;
        moveOntoScreen(window_);
    }

    QWidget& window_;
    bool placing_ = false;
};

// Keeps a window at its design size, or fitted to its screen (see
// keepFixedSize), every time its layout asks to be laid out again.
class FixedSizeKeeper : public QObject {
public:
    FixedSizeKeeper(QWidget& window, QSize design) : QObject(&window), window_(window), design_(design)
    {
        window.installEventFilter(this);
        fit();
    }

    void setDesign(QSize design)
    {
        design_ = design;
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            switch (event->type()) {
            case QEvent::Show:
                showing_ = true;
                fit();
                showing_ = false;
                break;
            case QEvent::LayoutRequest:
            case QEvent::ScreenChangeInternal:
                fit();
                break;
            case QEvent::Resize:
                if (area_)
                    area_->setGeometry(window_.rect());
                break;
            case QEvent::ChildAdded:
                if (area_)
                    adoptLater(static_cast<QChildEvent*>(event)->child());
                break;
            default:
                break;
            }
        } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
            fit();
        }
        return false;
    }

private:
    static void fix(QWidget& w, QSize size)
    {
        if (w.minimumSize() != size || w.maximumSize() != size)
            w.setFixedSize(size);
    }

    void fit()
    {
        if (fitting_)
            return;
        fitting_ = true;
        QWidget& holder = content_ ? *content_ : window_;
        QSize want = design_;
        if (QLayout* layout = holder.layout()) {
            layout->activate();
            want = want.expandedTo(layout->totalMinimumSize());
        }
        const QSize room = screenRoom(window_);
        const bool fits = want.width() <= room.width() && want.height() <= room.height();
        // The controls move only once they are all built: when the window
        // is shown, or later while it is up.
        if (!content_ && !fits && (showing_ || window_.isVisible()))
            wrap();
        if (!content_) {
            fix(window_, want);
            keepOnScreen();
        } else {
            fix(*content_, want);
            const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
            fix(window_, scrolledSize(want, room, bar));
            area_->setGeometry(window_.rect());
            keepOnScreen();
        }
        fitting_ = false;
    }

    // Moves the window's controls (and its layout) into a scroll area that
    // fills it. A control that has the focus keeps it, and no control sees
    // a focus event on the way: a move hides a control for a moment, which
    // would otherwise pass the focus on and run "lost focus" checks.
    void wrap()
    {
        const QPointer<QWidget> focused = window_.focusWidget();
        const QuietFocus quiet(window_);
        area_ = new QScrollArea(&window_);
        area_->setObjectName(QString::fromLatin1(ScreenFitAreaName));
        area_->setFrameShape(QFrame::NoFrame);
        // Tabbing through the controls scrolls the area; it takes no focus
        // itself.
        area_->setFocusPolicy(Qt::NoFocus);
        // The area shows the window's own background.
        area_->viewport()->setBackgroundRole(QPalette::Window);
        area_->viewport()->setAutoFillBackground(window_.autoFillBackground());
        content_ = new QWidget;
        content_->setObjectName(QString::fromLatin1(ScreenFitContentName));
        if (QLayout* layout = window_.layout())
            content_->setLayout(layout);  // takes it from the window
        const QObjectList children = window_.children();
        for (QObject* child : children) {
            if (auto* w = qobject_cast<QWidget*>(child))
                adopt(*w);
        }
        area_->setWidget(content_);
        content_->installEventFilter(this);
        area_->setGeometry(window_.rect());
        area_->show();
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
    }

    // Holds back the focus events of a window's widgets while it lives.
    class QuietFocus : public QObject {
    public:
        explicit QuietFocus(QWidget& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
        ~QuietFocus() override { QCoreApplication::instance()->removeEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut &&
                event->type() != QEvent::FocusAboutToChange)
                return false;
            auto* w = qobject_cast<QWidget*>(watched);
            return w != nullptr && (w == &window_ || window_.isAncestorOf(w));
        }

    private:
        QWidget& window_;
    };

    void adopt(QWidget& w)
    {
        if (&w == area_ || w.isWindow() || w.parentWidget() != &window_)
            return;
        const bool hidden = w.isHidden();
        const QRect at = w.geometry();
        w.setParent(content_);
        w.setGeometry(at);
        if (!hidden)
            w.show();
    }

    // A child made on the window after the move joins the others once it
    // is built.
    void adoptLater(QObject* child)
    {
        if (!child->isWidgetType() || child == area_)
            return;
        QPointer<QWidget> w(static_cast<QWidget*>(child));
        QMetaObject::invokeMethod(
            this,
            [this, w] {
                if (w)
                    adopt(*w);
            },
            Qt::QueuedConnection);
    }

    void keepOnScreen() { moveOntoScreen(window_); }

    QWidget& window_;
    QSize design_;
    QScrollArea* area_ = nullptr;
    QWidget* content_ = nullptr;
    bool showing_ = false;
    bool fitting_ = false;
};

FixedSizeKeeper* keeperOf(QWidget& window)
{
    for (QObject* child : window.children()) {
        if (auto* keeper = dynamic_cast<FixedSizeKeeper*>(child))
            return keeper;
    }
    return nullptr;
}

QColor systemColor(int index)
{
    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    // Indexed by the system colour number.
    static constexpr Entry table[] = {
        {QPalette::Active, QPalette::Button},           // 0 scroll bar
        {QPalette::Active, QPalette::Window},           // 1 desktop
        {QPalette::Active, QPalette::Highlight},        // 2 active caption
        {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
        {QPalette::Active, QPalette::Window},           // 4 menu bar / panels
        {QPalette::Active, QPalette::Base},             // 5 window (text box) background
        {QPalette::Active, QPalette::Shadow},           // 6 window frame
        {QPalette::Active, QPalette::WindowText},       // 7 menu text
        {QPalette::Active, QPalette::Text},             // 8 window text
        {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
        {QPalette::Active, QPalette::Window},           // 10 active border
        {QPalette::Inactive, QPalette::Window},         // 11 inactive border
        {QPalette::Active, QPalette::Dark},             // 12 application workspace
        {QPalette::Active, QPalette::Highlight},        // 13 selection
        {QPalette::Active, QPalette::HighlightedText},  // 14 selected text
        {QPalette::Active, QPalette::Button},           // 15 button face
        {QPalette::Active, QPalette::Dark},             // 16 button shadow
        {QPalette::Disabled, QPalette::Text},           // 17 grey (disabled) text
        {QPalette::Active, QPalette::ButtonText},       // 18 button text
        {QPalette::Inactive, QPalette::Text},           // 19 inactive caption text
        {QPalette::Active, QPalette::Light},            // 20 button highlight
        {QPalette::Active, QPalette::Shadow},           // 21 dark 3-D shadow
        {QPalette::Active, QPalette::Midlight},         // 22 3-D light
        {QPalette::Active, QPalette::ToolTipText},      // 23 tool tip text
        {QPalette::Active, QPalette::ToolTipBase},      // 24 tool tip background
    };
    const QPalette palette = QGuiApplication::palette();
    if (index < 0 || index >= static_cast<int>(std::size(table)))
        return palette.color(QPalette::Active, QPalette::Window);
    return palette.color(table[index].group, table[index].role);
}

}  // namespace

void keepFixedSize(QWidget& window, int widthTwips, int heightTwips)
{
    keepFixedPixelSize(window, windowPixels(widthTwips, heightTwips));
}

void keepFixedPixelSize(QWidget& window, QSize pixels)
{
    if (FixedSizeKeeper* keeper = keeperOf(window))
        keeper->setDesign(pixels);
    else
        new FixedSizeKeeper(window, pixels);
}

void keepOnScreen(QWidget& window)
{
    for (QObject* child : window.children()) {
        if (dynamic_cast<ScreenKeeper*>(child))
            return;
    }
    new ScreenKeeper(window);
}

QSize screenRoom(const QWidget& window)
{
    QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QSize frame(FrameAllowanceWidth, FrameAllowanceHeight);
    if (window.isVisible())
        frame = frame.expandedTo(window.frameGeometry().size() - window.size());
    return screen->availableGeometry().size() - frame;
}

QSize scrolledSize(QSize content, QSize room, int barExtent)
{
    bool across = content.width() > room.width();
    bool down = content.height() > room.height();
    if (down && content.width() + barExtent > room.width())
        across = true;
    if (across && content.height() + barExtent > room.height())
        down = true;
    return {std::min(content.width() + (down ? barExtent : 0), room.width()),
            std::min(content.height() + (across ? barExtent : 0), room.height())};
}

void markStacked(QWidget& widget)
{
    widget.setProperty(StackedProperty, true);
}

QColor colorFromBgr(std::int32_t bgr)
{
    const auto value = static_cast<std::uint32_t>(bgr);
    if (value & 0x80000000u)
        return systemColor(static_cast<int>(value & 0xFFFFu));
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::int32_t bgrFromColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(c.blue()) << 16) |
                                     (static_cast<std::uint32_t>(c.green()) << 8) |
                                     static_cast<std::uint32_t>(c.red()));
}

}  // namespace orv::ui
