// Typing into the item editor at a real X server (Xvfb with openbox, started
// by the test program, platform/testsupport/xdisplay.h) with the program's
// real message boxes: a box that comes up while the author types on takes
// none of the keys typed before it was on the screen, and none of them
// lands in a field the author did not choose.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include "authoring/core/forms.h"
#include "authoring/core/listfill.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/items/tests/itemcatalogue.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/realinput.h"
#include "platform/testsupport/xdisplay.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/typeahead.h"

namespace orv::items {
namespace {

using orv::testing::click;
using orv::testing::key;
using orv::testing::shot;
using orv::testing::type;
using orv::testing::waitFor;

class TypingAtTheEditor : public orv::testing::ItemCatalogueTest {
protected:
    TypingAtTheEditor() : ItemCatalogueTest(0) { makeLampsCurrent(); }
    ~TypingAtTheEditor() override
    {
        // Hidden first: a window destroyed while shown on a real display is
        // closed by the window system half way through its destruction.
        // A name too long would bring its box up again as the focus
        // leaves it.
        frmProductAddEdit& w = core::Form<frmProductAddEdit>();
        w.txtProductID->clear();
        if (QWidget* active = QApplication::activeWindow())
            active->hide();
        w.hide();
        QApplication::processEvents();
        core::UnloadForm<frmProductAddEdit>();
    }

    // Runs the event loop for `ms` while nobody types.
    static void idle(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static QMessageBox* boxUp()
    {
        return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    }

    ui::QtPrompter real;
    ui::ScopedPrompter useReal{real};
};

// New, Images, a 44-character name under Item, a click on Caption and
// "Desk lamp" typed at once: the box that the name's length brings keeps its
// words and stays up; the keys typed before it was on the screen are
// dropped, each with a beep, and reach neither Caption nor Item; the box is
// answered by a key typed once it was there, and the focus goes back to
// Item.
TEST_F(TypingAtTheEditor, KeysTypedBeforeABoxWasOnTheScreenAnswerNothing)
{
    frmProductAddEdit& w = core::Form<frmProductAddEdit>();
    w.SetUpKinds();
    w.Show();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
    w.chkNew->setChecked(true);
    // New opens the kind list; Images is picked in it.
    waitFor([&] { return QApplication::activePopupWidget() != nullptr; });
    w.cmbKindSelect->setCurrentIndex(core::findItemData(*w.cmbKindSelect, 6));
    w.cmbKindSelect->hidePopup();
    ASSERT_EQ(w.TypeSel, 6);

    const std::string name = "Brass desk lamp with a green glass shade 40W";
    ASSERT_EQ(name.size(), 44u);
    click(*w.txtProductID);
    ASSERT_TRUE(waitFor([&] { return w.txtProductID->hasFocus(); }));
    type(name);
    ASSERT_TRUE(waitFor([&] { return w.txtProductID->text().toStdString() == name; }))
        << w.txtProductID->text().toStdString();
    shot("typing-01-long-name");

    // The pointer onto Caption, then the click and the keys in one go.
    const QPoint caption = w.txtShort->mapToGlobal(w.txtShort->rect().center());
    ASSERT_TRUE(orv::testing::runXTool("xdotool", {"mousemove", "--sync", std::to_string(caption.x()),
                                                   std::to_string(caption.y())})
                    .ok);
    const std::uint64_t droppedBefore = ui::typedAheadKeys();
    // The box runs its own event loop inside the click's handling: what is
    // seen while it is up is looked at from there.
    struct Seen {
        bool up = false;
        std::string text, item, caption;
        std::uint64_t dropped = 0;
        bool returnIgnored = false;
    } seen;
    bool typed = false;
    QObject during;  // the timers below end with the test
    std::function<void()> watch = [&] {
        QMessageBox* box = boxUp();
        if (!typed || box == nullptr) {
            QTimer::singleShot(20, &during, watch);
            return;
        }
        // Once every key typed has been handled: dropped, or taken by a
        // field or the box (which the checks below then show).
        auto allHandled = [&] {
            return ui::typedAheadKeys() - droppedBefore >= 9 || boxUp() == nullptr ||
                   w.txtProductID->text().toStdString() != name || !w.txtShort->text().isEmpty();
        };
        if (!allHandled()) {
            QTimer::singleShot(20, &during, watch);
            return;
        }
        QTimer::singleShot(0, &during, [&] {
            QMessageBox* shown = boxUp();
            seen.up = shown != nullptr;
            if (shown)
                seen.text = shown->text().toStdString();
            seen.item = w.txtProductID->text().toStdString();
            seen.caption = w.txtShort->text().toStdString();
            seen.dropped = ui::typedAheadKeys() - droppedBefore;
            shot("typing-02-box-up");
            // A key typed once the box was there answers it: once the quiet
            // the rule asks for has passed since the last key it dropped (the
            // X server's clock runs no faster than this one, so a busy
            // machine only makes the quiet longer).
            QTimer::singleShot(static_cast<int>(ui::TypeAheadRule::QuietMs) + 200, &during, [&] {
                key("Return");
                // A hang guard: a box that Return did not answer is closed
                // by its button, and the test fails.
                QTimer::singleShot(10000, &during, [&] {
                    if (QMessageBox* still = boxUp()) {
                        seen.returnIgnored = true;
                        if (auto* ok = still->findChild<QAbstractButton*>("btnOK"))
                            ok->click();
                    }
                });
            });
        });
    };
    QTimer::singleShot(0, &during, watch);
    QProcess tool;
    QObject::connect(&tool, &QProcess::finished, [&] { typed = true; });
    tool.start(QStringLiteral("xdotool"), {"click", "1", "type", "--delay", "12", "Desk lamp"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return typed; }));
    ASSERT_TRUE(waitFor([] { return boxUp() == nullptr; }));
    EXPECT_TRUE(seen.up) << "the box stays up: no key typed before it answered it";
    EXPECT_EQ(seen.text, "Entry Too Long at 44 ; Max Length = 15 chars");
    EXPECT_EQ(seen.item, name) << "nothing typed lands in Item";
    EXPECT_EQ(seen.caption, "") << "nor in Caption, behind the box";
    // "Desk lamp": nine keys, each dropped with a beep (Shift for the
    // capital is dropped without one).
    EXPECT_EQ(seen.dropped, 9u);
    EXPECT_FALSE(seen.returnIgnored) << "Return answered the box";

    EXPECT_TRUE(waitFor([&] { return w.txtProductID->hasFocus(); })) << "the focus goes back to Item";
    EXPECT_EQ(w.txtProductID->text().toStdString(), name);
    EXPECT_EQ(w.txtShort->text().toStdString(), "");
    shot("typing-03-after-the-box");

    // And the author types on where the focus is now.
    type("x");
    EXPECT_TRUE(waitFor([&] { return w.txtProductID->text().toStdString() == name + "x"; }));
}

}  // namespace
}  // namespace orv::items
