/*
 * Drives the real pointer and keyboard through xdotool, with Qt supplying the points to aim at.
 * click maps widget coordinates to the screen, while the row helpers answer in viewport
 * coordinates, so their points go with the list's viewport. The tool only hands the input to the X
 * server; the test must let its event loop run before it looks for the effect.
 */
#include "platform/testsupport/realinput.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "platform/testsupport/xdisplay.h"

namespace orv::testing {

void click(QWidget& w, QPoint at)
{
    // A negative x is the mark for "not given".
    if (at.x() < 0)
        at = w.rect().center();
    const QRect screen = QApplication::primaryScreen()->geometry();
    if (!screen.contains(w.mapToGlobal(at)))
        for (QWidget* p = w.parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(&w);
                // The scrolled contents must have settled before the point is mapped again below,
                // or the click would go to the old place.
                QApplication::processEvents();
                break;
            }
    const QPoint g = w.mapToGlobal(at);
    // --sync waits until the pointer has arrived, and a failed assertion returns here, so no click
    // lands at the wrong spot.
    ASSERT_TRUE(runXTool("xdotool", {"mousemove", "--sync", std::to_string(g.x()), std::to_string(g.y())}).ok);
    ASSERT_TRUE(runXTool("xdotool", {"click", "1"}).ok);
}

namespace {

// The row's rectangle and the check box inside it as the list's style
// draws them.
QRect checkRect(QListWidget& list, int row, QRect& whole)
{
    // `row` must exist, as the item is used unchecked.
    QListWidgetItem* item = list.item(row);
    list.scrollToItem(item);
    QApplication::processEvents();
    whole = list.visualItemRect(item);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = whole;
    // Without the check indicator feature the style reserves no room for a box.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list);
}

}  // namespace

QPoint checkBoxOfRow(QListWidget& list, int row)
{
    QRect whole;
    return checkRect(list, row, whole).center();
}

QPoint textOfRow(QListWidget& list, int row)
{
    QRect whole;
    // A box ending at 20 in a row ending at 200 gives x 110.
    const QRect box = checkRect(list, row, whole);
    // Half way between the check box and the row's right end.
    return {(box.right() + whole.right()) / 2, whole.center().y()};
}

void shot(const std::string& name)
{
    const char* folder = std::getenv("ORV_SHOTS");
    if (!folder || !*folder)
        return;
    // What the program changed last is painted and on the server first.
    QApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    QApplication::processEvents();
    if (QScreen* screen = QApplication::primaryScreen())
        screen->grabWindow(0).save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

void type(const std::string& text)
{
    ASSERT_TRUE(runXTool("xdotool", {"type", "--delay", "30", text}).ok);
}

void key(const std::string& name)
{
    ASSERT_TRUE(runXTool("xdotool", {"key", name}).ok);
}

}  // namespace orv::testing
