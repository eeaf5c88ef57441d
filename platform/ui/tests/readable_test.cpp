/*
 * Builds one small window of Qt controls and asks readable() about it, first as laid out and
 * shown, then with one thing spoiled at a time. The fixture's constructor makes the widgets but
 * leaves the window hidden, so a case can set sizes before calling show() or change them
 * afterwards. Failures are matched by pieces of the message that report() returns, which name
 * controls by the path of their object names. The last case uses no fixture and measures the size
 * hints of buttons under the house style.
 */
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/testsupport/readable.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/units.h"

namespace orv::testing {
namespace {

// A small window laid out as windows are; each case spoils one thing.
class Readable : public ::testing::Test {
public:
    Readable()
    {
        // Object names are part of what is tested: a report spells a control as window, group box,
        // control, as in frmSample/grpDefaults/cmdUpdate. Renaming one here breaks the expected
        // strings below.
        window.setObjectName("frmSample");
        // The window is a plain member and the other widgets hang below it as children, so Qt
        // deletes them with it and the raw pointers hold for the life of the fixture.
        panel = new QGroupBox(QStringLiteral("Defaults"), &window);
        panel->setObjectName("grpDefaults");
        price = new QLineEdit(panel);
        price->setObjectName("txtPrice");
        update = new QPushButton(QStringLiteral("Update"), panel);
        update->setObjectName("cmdUpdate");
        caption = new QLabel(QStringLiteral("attached file(s) for download"), panel);
        caption->setObjectName("lblDownloads");
        tabs = new QTabBar(&window);
        tabs->setObjectName("TabStrip1");
        for (const char* t : {"Categry. Kwds", "Size | Date", "Component Kwds"})
            tabs->addTab(QString::fromUtf8(t));
        // Giving a layout its widget in the constructor installs it there, so no setLayout() call
        // follows.
        auto* row = new QHBoxLayout(panel);
        row->addWidget(caption);
        row->addWidget(price);
        row->addWidget(update);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(tabs);
        column->addWidget(panel);
    }

    void show()
    {
        // Showing only starts the layout work; the pending events must run before the controls
        // have sizes worth checking.
        window.show();
        QApplication::processEvents();
    }

    // Runs the check again on each call, so it describes the window as it is now. Call it before
    // undoing whatever was spoiled.
    std::string report() { return readable(window).message(); }

    QWidget window;
    QGroupBox* panel = nullptr;
    QLineEdit* price = nullptr;
    QPushButton* update = nullptr;
    QLabel* caption = nullptr;
    QTabBar* tabs = nullptr;
};

TEST_F(Readable, ALaidOutWindowPasses)
{
    show();
    EXPECT_TRUE(readable(window));
}

TEST_F(Readable, AWindowNotShownFails)
{
    EXPECT_FALSE(readable(window));
    EXPECT_NE(report().find("frmSample is not shown"), std::string::npos) << report();
}

TEST_F(Readable, AFixedWindowSquashingItsControlsIsReported)
{
    // Fixed before showing, because a layout does not raise the minimum size of a window that
    // already has one of its own. The row of three controls then has to share less than 120
    // pixels.
    window.setFixedSize(120, 60);
    show();
    EXPECT_FALSE(readable(window));
    const std::string r = report();
    EXPECT_NE(r.find("frmSample/grpDefaults/cmdUpdate: "), std::string::npos) << r;
    EXPECT_NE(r.find("is below its minimum size hint"), std::string::npos) << r;
    EXPECT_NE(r.find("(caption \"Update\" cut)"), std::string::npos) << r;
    EXPECT_NE(r.find("frmSample/TabStrip1: tab captions \"Categry. Kwds\", \"Size | Date\", \"Component Kwds\" cut"),
              std::string::npos)
        << r;
}

TEST_F(Readable, ControlsBelowTheirHintAndCutCaptionsAreNamed)
{
    show();
    struct Row {
        const char* what;
        // Takes the fixture as an argument, so the lambdas in the table need no captures.
        std::function<void(Readable&)> spoil;
        const char* wanted;
    };
    const Row rows[] = {
        {"a text box 7 pixels high", [](Readable& t) { t.price->setFixedHeight(7); },
         "frmSample/grpDefaults/txtPrice: "},
        {"a button narrower than its caption", [](Readable& t) { t.update->setFixedWidth(12); },
         "(caption \"Update\" cut)"},
        {"a label narrower than its caption", [](Readable& t) { t.caption->setFixedWidth(20); },
         "frmSample/grpDefaults/lblDownloads: "},
        {"a wrapped label lower than its lines",
         [](Readable& t) {
             // At 40 pixels wide the wrapped caption needs several lines, and 12 pixels of height
             // cannot hold them. This covers a cut by height, where the row before covers one by
             // width.
             t.caption->setWordWrap(true);
             t.caption->setFixedSize(40, 12);
         },
         "caption \"attached file(s) for download\" cut"},
        {"a group box narrower than its title",
         [](Readable& t) {
             t.panel->setTitle(QStringLiteral("a title far wider than the whole window could ever be"));
             // The window is held at 200 pixels so that the layout cannot widen it to suit the
             // long title.
             t.window.setFixedWidth(200);
         },
         "frmSample/grpDefaults: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Readable& self = *this;
        r.spoil(self);
        // Lets the layout respond to the new limits before the window is judged.
        QApplication::processEvents();
        EXPECT_FALSE(readable(window));
        EXPECT_NE(report().find(r.wanted), std::string::npos) << report();
        // Undo: a fresh fixture per row would rebuild the same window.
        price->setMinimumSize(0, 0);
        // setFixedHeight() and its kin set both the minimum and the maximum, so both go back to
        // Qt's defaults, 0 and QWIDGETSIZE_MAX.
        price->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        update->setMinimumSize(0, 0);
        update->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        caption->setWordWrap(false);
        caption->setMinimumSize(0, 0);
        caption->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        panel->setTitle(QStringLiteral("Defaults"));
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.adjustSize();
        QApplication::processEvents();
        // Proves that the undo was complete, so a failure in the next row comes from that row's
        // own change. A new row that spoils another property must be undone above as well.
        EXPECT_TRUE(readable(window));
    }
}

TEST_F(Readable, OverlappingSiblingsAreReportedUnlessStackedOnPurpose)
{
    // A child of the window that belongs to no layout, so nothing moves it from where the test
    // puts it.
    auto* over = new QLineEdit(&window);
    over->setObjectName("txtNewName");
    show();
    // Read after show(), since the panel has its real geometry only once the layout has run. Four
    // pixels in from each edge puts the box wholly inside the panel.
    over->setGeometry(panel->geometry().adjusted(4, 4, -4, -4));
    over->show();
    QApplication::processEvents();
    EXPECT_FALSE(readable(window));
    EXPECT_NE(report().find("frmSample/grpDefaults and frmSample/txtNewName overlap"), std::string::npos)
        << report();
    // Nothing but the mark changes here, so the pass below comes from the mark and not from a
    // move.
    ui::markStacked(*over);
    EXPECT_TRUE(readable(window));
}

TEST(HouseStyle, AButtonIsAsWideAsItsCaptionNeeds)
{
    ui::useHouseStyle();
    QPushButton plus(QStringLiteral("+"));
    QPushButton longer(QStringLiteral("Delete references"));
    EXPECT_EQ(plus.minimumSizeHint().width(), plus.minimumSizeHint().height());
    // The hint must exceed the bare width of the text, which leaves something for the button's
    // frame and padding.
    EXPECT_GT(longer.minimumSizeHint().width(), plus.fontMetrics().horizontalAdvance(longer.text()));
    EXPECT_LT(plus.minimumSizeHint().width(), 40);
}

}  // namespace
}  // namespace orv::testing
