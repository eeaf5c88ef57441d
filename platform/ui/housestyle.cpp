/*
 * Wraps the application's style in a proxy that changes one thing, the width of push buttons with
 * a caption.
 */
#include "platform/ui/housestyle.h"

#include <algorithm>

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace orv::ui {

namespace {

class HouseStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        // The base style's answer stands for everything else, and its height is kept for captioned
        // buttons too.
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type != CT_PushButton || button == nullptr || button->text.isEmpty())
            return size;
        int width = contents.width() + pixelMetric(PM_ButtonMargin, option, widget) +
                    2 * pixelMetric(PM_DefaultFrameWidth, option, widget);
        if (button->features & QStyleOptionButton::AutoDefaultButton)
            width += 2 * pixelMetric(PM_ButtonDefaultIndicator, option, widget);
        // With contents 12, margin 6 and frame 2 the width is 12 + 6 + 4 = 22; at a height of 24
        // it becomes 24.
        size.setWidth(std::max(width, size.height()));
        return size;
    }
};

}  // namespace

void useHouseStyle()
{
    // A second call would otherwise wrap the house style in another one.
    if (dynamic_cast<HouseStyle*>(QApplication::style()) != nullptr)
        return;
    // Passing the name gives the proxy a base style of its own; setStyle deletes the style it
    // replaces.
    QApplication::setStyle(new HouseStyle(QApplication::style()->name()));
}

}  // namespace orv::ui
