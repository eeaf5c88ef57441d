#include "platform/ui/units.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPalette>
#include <QPointer>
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

// Refits a window whenever its layout asks to be laid out again.
class FixedSizeKeeper : public QObject {
public:
    FixedSizeKeeper(QWidget& window, QSize design) : QObject(&window), window_(window), design_(design)
    {
        window.installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit()
    {
        QSize want = design_;
        if (QLayout* layout = window_.layout()) {
            layout->activate();
            want = want.expandedTo(layout->totalMinimumSize());
        }
        if (window_.minimumSize() != want || window_.maximumSize() != want)
            window_.setFixedSize(want);
    }

    QWidget& window_;
    QSize design_;
};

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
    for (QObject* child : window.children()) {
        if (auto* old = dynamic_cast<FixedSizeKeeper*>(child))
            delete old;
    }
    new FixedSizeKeeper(window, windowPixels(widthTwips, heightTwips));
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
