#include "platform/testsupport/realboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/testsupport/realinput.h"
#include "platform/testsupport/xdisplay.h"

namespace orv::testing {

std::shared_ptr<SeenBox> answerNextBox(QObject& owner, const std::string& button, const std::string& shotName)
{
    auto seen = std::make_shared<SeenBox>();
    auto* poll = new QTimer(&owner);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != "msgBox" || !box->isVisible() || !box->isActiveWindow() ||
            !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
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

QPoint closeButtonOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    const int title = inside.top() - frame.top();
    return {frame.right() - title / 2, frame.top() + title / 2};
}

void clickAt(QPoint global)
{
    ASSERT_TRUE(runXTool("xdotool", {"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}).ok);
    ASSERT_TRUE(runXTool("xdotool", {"click", "1"}).ok);
}

}  // namespace orv::testing
