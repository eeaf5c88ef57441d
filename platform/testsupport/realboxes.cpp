/*
 * Answers message boxes and finds title-bar close buttons on a real X display. answerNextBox only
 * arms a timer and returns; the timer fires while an event loop runs, such as the box's own, so it
 * has to be called before the code that blocks on the box. The caller reads the shared SeenBox
 * afterwards. closeButtonOf asks xwininfo for the window and its frame until both are known, and
 * gives a point that clickAt can use.
 */
#include "platform/testsupport/realboxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/realinput.h"
#include "platform/testsupport/xdisplay.h"

namespace orv::testing {

std::shared_ptr<SeenBox> answerNextBox(QObject& owner, const std::string& button, const std::string& shotName)
{
    auto seen = std::make_shared<SeenBox>();
    auto* poll = new QTimer(&owner);
    // Everything is captured by value because the call has long returned when the box comes up.
    // The timer is a child of `owner`, so the watch ends with it.
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The picture and the click both work on the real screen, so the box must be exposed and
        // active, not merely created.
        if (!box || box->objectName() != "msgBox" || !box->isVisible() || !box->isActiveWindow() ||
            !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        // Stopped before anything below can process events, which could otherwise fire the timer
        // again for the same box. It is deleted later because this code runs inside its own
        // signal.
        poll->stop();
        poll->deleteLater();
        seen->came = true;
        seen->text = box->text().toStdString();
        seen->title = box->windowTitle().toStdString();
        for (QAbstractButton* b : box->buttons())
            seen->buttons.push_back(b->objectName().toStdString());
        if (QPushButton* d = box->defaultButton())
            seen->defaultButton = d->objectName().toStdString();
        seen->fits = QApplication::primaryScreen()->geometry().contains(box->frameGeometry());
        shot(shotName);
        if (auto* b = box->findChild<QPushButton*>(QString::fromStdString(button)))
            click(*b);
        else
            ADD_FAILURE() << "no " << button << " on the box " << seen->text;
    });
    poll->start(20);
    return seen;
}

namespace {

// A number after `label` in a tool's output; nothing when it is not there.
std::optional<long> numberAfter(const std::string& text, const std::string& label, int base = 10)
{
    // stol skips blanks and stops at the first character that is no digit, so "Width: 640"
    // followed by more lines gives 640. In base 16 it also takes a 0x prefix.
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    try {
        return std::stol(text.substr(at + label.size()), nullptr, base);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct XRect {
    long x = 0, y = 0, width = 0;
};

std::optional<XRect> absoluteGeometry(long id)
{
    const ToolResult info = runXTool("xwininfo", {"-id", std::to_string(id)});
    const auto x = numberAfter(info.output, "Absolute upper-left X:");
    const auto y = numberAfter(info.output, "Absolute upper-left Y:");
    const auto width = numberAfter(info.output, "Width:");
    if (!info.ok || !x || !y || !width)
        return std::nullopt;
    return XRect{*x, *y, *width};
}

// The window the window manager framed `id` in: the child of the root that
// holds it; nothing while it holds none.
std::optional<long> frameOf(long id)
{
    long window = id;
    // Climbs one parent a round, at most eight. If the window lies in 9 and 9 lies in the root,
    // the second round returns 9; a window directly under the root has no frame yet.
    for (int depth = 0; depth < 8; ++depth) {
        const ToolResult tree = runXTool("xwininfo", {"-tree", "-id", std::to_string(window)});
        const auto root = numberAfter(tree.output, "Root window id: ", 16);
        const auto parent = numberAfter(tree.output, "Parent window id: ", 16);
        if (!tree.ok || !root || !parent)
            return std::nullopt;
        if (*parent == *root)
            return window == id ? std::nullopt : std::optional<long>(window);
        window = *parent;
    }
    return std::nullopt;
}

}  // namespace

QPoint closeButtonOf(const QWidget& window)
{
    // The frame as the X server has it: what Qt learns of the window
    // manager's frame may come late, or not at all.
    const long id = static_cast<long>(window.winId());
    std::optional<XRect> frame, inside;
    const bool framed = waitFor([&] {
        const std::optional<long> f = frameOf(id);
        frame = f ? absoluteGeometry(*f) : std::nullopt;
        inside = absoluteGeometry(id);
        // The window's top must lie below the frame's top, otherwise there is no title bar to aim
        // at.
        return frame && inside && inside->y > frame->y;
    });
    EXPECT_TRUE(framed) << "no frame around " << window.objectName().toStdString();
    // EXPECT_TRUE does not leave the function, so a point is still needed: the top right corner of
    // the window as Qt knows it.
    if (!framed)
        return window.mapToGlobal(QPoint(window.width() - 1, 0));
    // Takes the button to be as wide as the bar is high. A frame at (100,50), 400 wide, with the
    // window's top at 74, has a bar of 24 and gives (488,62).
    const long title = inside->y - frame->y;
    return {static_cast<int>(frame->x + frame->width - title / 2), static_cast<int>(frame->y + title / 2)};
}

void clickAt(QPoint global)
{
    ASSERT_TRUE(runXTool("xdotool", {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}).ok);
    ASSERT_TRUE(runXTool("xdotool", {"click", "1"}).ok);
}

}  // namespace orv::testing
