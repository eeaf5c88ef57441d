// Keys typed ahead of a box: the rule on event times, and a box of the Qt
// prompter offscreen (keys sent to its button as the window system would).

#include "platform/ui/typeahead.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/qt_prompter.h"

namespace orv::ui {
namespace {

constexpr std::uint32_t Quiet = TypeAheadRule::QuietMs;

// Keys at times relative to the box's showing: each press is taken or
// dropped, and every dropped one starts the quiet again.
TEST(TypeAhead, KeysAreTakenOnlyOnceTheBoxHasBeenUpWithTheKeyboardQuiet)
{
    struct Key {
        bool press;
        std::int64_t at;  // ms from the showing; negative: before it
        bool taken;
    };
    struct Case {
        const char* what;
        std::uint32_t shown;  // the showing's time on the window system's clock
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"typed before the box came up", 1000, {{true, -50, false}, {true, -10, false}, {true, Quiet - 10, false},
                                                {true, 2 * Quiet, true}}},
        {"typed on while it came up", 1000, {{true, 100, false}, {true, 100 + Quiet - 1, false},
                                             {true, 100 + 2 * Quiet - 1, true}}},
        {"a quiet start", 1000, {{true, Quiet, true}, {true, Quiet + 1, true}}},
        {"a release passes only once the box is open", 1000, {{false, 10, false}, {false, Quiet, true}}},
        {"releases restart nothing", 1000, {{false, 10, false}, {true, Quiet, true}}},
        {"the clock wraps", 0xFFFFFF00u, {{true, 0x10, false}, {true, 0x10 + Quiet, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeAheadRule rule;
        bool shown = false;
        for (const Key& k : c.keys) {
            if (!shown && k.at >= 0) {
                rule.shownAt(c.shown);
                shown = true;
            }
            const auto time = static_cast<std::uint32_t>(c.shown + static_cast<std::uint32_t>(k.at));
            EXPECT_EQ(k.press ? rule.takesPress(time) : rule.takesRelease(time), k.taken) << k.at;
        }
    }
}

void press(QWidget* to, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &up);
}

// A box of the Qt prompter: a blank and Enter typed as it comes up are
// dropped, each counted with a beep, and the box stays; Enter typed once it
// has been up with the keyboard quiet answers it.
TEST(TypeAhead, APrompterBoxTakesNoKeyTypedAsItCameUp)
{
    QtPrompter qt;
    ScopedPrompter use(qt);
    const std::uint64_t before = typedAheadKeys();
    bool stillUpAfterTypedKeys = false;
    QObject during;
    QTimer::singleShot(0, &during, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QWidget* ok = box->findChild<QPushButton*>("btnOK");
        // On the screen now, whatever the order of the first events: the
        // quiet ends half a second after the keys below at the latest.
        box->repaint();
        press(ok, Qt::Key_Space, " ");
        press(ok, Qt::Key_Return, "\r");
        QApplication::processEvents();
        stillUpAfterTypedKeys = QApplication::activeModalWidget() == box;
        QTimer::singleShot(static_cast<int>(Quiet) + 200, &during, [ok] { press(ok, Qt::Key_Return, "\r"); });
        // A hang guard: the box is closed by its button, and the test fails.
        QTimer::singleShot(10000, &during, [box] {
            if (QApplication::activeModalWidget() == box) {
                ADD_FAILURE() << "Enter did not answer the box";
                box->findChild<QPushButton*>("btnOK")->click();
            }
        });
    });
    EXPECT_EQ(msgBox("Entry Too Long at 44 ; Max Length = 15 chars"), Answer::OK);
    EXPECT_TRUE(stillUpAfterTypedKeys);
    EXPECT_EQ(typedAheadKeys() - before, 2u);
}

}  // namespace
}  // namespace orv::ui
