// The end of the program with a default price typed and not stored, on a
// real X server (Xvfb with openbox, platform/testsupport/xdisplay.h), with
// the program's real message boxes: the price typed on the keyboard, the
// window manager's close button or Exit clicked with the mouse, "Save
// Changes" answered with the mouse. Yes stores the price and the program
// ends; No ends it with the old price; Cancel keeps the window and what was
// typed. A browse in System Settings for a catalogue another program holds
// for its sole use is refused with a box that names it; the program goes
// on, the price still typed.

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/realboxes.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/realinput.h"
#include "platform/ui/qt_prompter.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::click;
using orv::testing::waitFor;

// The real boxes; the end of the program is counted, the windows hidden as
// the program's end hides them, and the test goes on. A file dialog is
// answered with the next path queued (the dialog of the platform is not the
// program's own window).
class RealBoxes final : public ui::QtPrompter {
public:
    void endProgram(int) override
    {
        ++ends;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }
    std::optional<ui::FileResult> file(const ui::FileRequest& request) override
    {
        if (files.empty())
            return QtPrompter::file(request);
        const std::string path = files.front();
        files.pop_front();
        return ui::FileResult{path, paths::fileName(path), 1};
    }
    int ends = 0;
    std::deque<std::string> files;
};

class ClosingAtADisplay : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        lamps = add("Lamps");
        addRow("tblUnitsForPriceing", {{"UnitsID", 76}, {"UnitsDescription", "each"}});
        addRow("tblRangePrice", {{"RangeID", lamps.id}, {"UnitsID", 76}, {"Price", 12.5}});
        Frm_Select_a_Range& w = window();
        w.SetUpPricingUnits();
        w.ResetTopRangeCombo();
        panel = w.Defaults;
        scoped.emplace(real);
        watches.emplace();
    }
    void TearDown() override
    {
        watches.reset();
        scoped.reset();
        PanelTest::TearDown();
    }

    double storedPrice()
    {
        auto rs = db.openRecordset("SELECT Price FROM tblRangePrice WHERE RangeID = ?", {dao::Value(lamps.id)});
        return rs.eof() ? -1 : rs.field("Price").toDouble();
    }
    void storePrice(double price)
    {
        auto rs = db.openRecordset("SELECT * FROM tblRangePrice WHERE RangeID = ?", {dao::Value(lamps.id)});
        rs.edit();
        rs.setField("Price", price);
        rs.update();
    }

    Added lamps;
    DefaultsPanel* panel = nullptr;
    RealBoxes real;
    std::optional<ui::ScopedPrompter> scoped;
    std::optional<QObject> watches;
};

TEST_F(ClosingAtADisplay, ThePriceTypedIsAskedAboutAtTheCloseButtonAndAtExit)
{
    struct Row {
        const char* name;
        bool closeButton;  // false: Exit
        const char* button;
        double stored;
        bool ends;
    };
    const Row rows_[] = {
        {"close-button-yes", true, "btnYes", 99.99, true},
        {"close-button-no", true, "btnNo", 12.5, true},
        {"close-button-cancel", true, "btnCancel", 12.5, false},
        {"exit-yes", false, "btnYes", 99.99, true},
        {"exit-no", false, "btnNo", 12.5, true},
        {"exit-cancel", false, "btnCancel", 12.5, false},
    };
    Frm_Select_a_Range& w = window();
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.name);
        storePrice(12.5);
        core::globals().ProgramEnding = false;
        const int endsBefore = real.ends;
        w.ShowWindow();
        ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
        pick(0, "Lamps");
        w.TabStrip1->selectTab(2);  // the defaults
        ASSERT_TRUE(waitFor([&] { return panel->txtPrice->isVisible() && panel->txtPrice->text() == "12.50"; }))
            << panel->txtPrice->text().toStdString();

        click(*panel->txtPrice);
        ASSERT_TRUE(waitFor([&] { return panel->txtPrice->hasFocus(); }));
        orv::testing::key("ctrl+a");
        orv::testing::type("99.99");
        ASSERT_TRUE(waitFor([&] { return panel->txtPrice->text() == "99.99"; })) << panel->txtPrice->text().toStdString();
        ASSERT_TRUE(panel->cmdUpdateRangePrice->isEnabled());

        auto seen = orv::testing::answerNextBox(*watches, r.button, std::string("main-window-") + r.name);
        if (r.closeButton)
            orv::testing::clickAt(orv::testing::closeButtonOf(w));
        else
            click(*w.cmdExit);
        ASSERT_TRUE(waitFor([&] { return seen->came && QApplication::activeModalWidget() == nullptr; }))
            << "no box came";
        EXPECT_EQ(seen->text, "Save Changes");
        EXPECT_EQ(seen->title, "Default price setup");
        std::sort(seen->buttons.begin(), seen->buttons.end());
        EXPECT_EQ(seen->buttons, (std::vector<std::string>{"btnCancel", "btnNo", "btnYes"}));
        EXPECT_EQ(seen->defaultButton, "btnCancel");
        EXPECT_TRUE(seen->fits);

        if (r.ends) {
            ASSERT_TRUE(waitFor([&] { return real.ends == endsBefore + 1; }));
            EXPECT_TRUE(w.isHidden());
        } else {
            ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
            EXPECT_EQ(real.ends, endsBefore);
            EXPECT_EQ(panel->txtPrice->text(), "99.99");
            EXPECT_TRUE(panel->cmdUpdateRangePrice->isEnabled());
            orv::testing::expectReadable(w, "the price still typed");
            orv::testing::shot(std::string("main-window-") + r.name + "-stays");
            // Left with the price as stored, for the next row.
            panel->cmdRangePriceCancel_Click();
        }
        EXPECT_FLOAT_EQ(storedPrice(), r.stored);
    }
}


// The price typed on the keyboard; System Settings opened with the mouse;
// Browse for Database at a catalogue another program holds for its sole
// use. The refusal names the holder, OK is clicked; System Settings is still
// up on the catalogue in use, the program running. Back to the main window:
// the price still typed; Exit asks "Save Changes", Yes stores it and ends.
TEST_F(ClosingAtADisplay, ABrowseForAHeldCatalogueIsRefusedAndThePriceTypedStays)
{
    dao::Database::create(otherUserPath(temp, "held.mdb"), dao::defaultConnect()).close();
    OtherUser holder(otherUserPath(temp, "held.mdb"), true);
    ASSERT_TRUE(holder.holds()) << holder.error();

    Frm_Select_a_Range& w = window();
    w.ShowWindow();
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
    pick(0, "Lamps");
    w.TabStrip1->selectTab(2);  // the defaults
    ASSERT_TRUE(waitFor([&] { return panel->txtPrice->isVisible() && panel->txtPrice->text() == "12.50"; }));
    click(*panel->txtPrice);
    ASSERT_TRUE(waitFor([&] { return panel->txtPrice->hasFocus(); }));
    orv::testing::key("ctrl+a");
    orv::testing::type("99.99");
    ASSERT_TRUE(waitFor([&] { return panel->txtPrice->text() == "99.99"; })) << panel->txtPrice->text().toStdString();

    click(*w.cmdSystemUtils);
    auto& settingsWindow = core::Form<core::FrmSystemUtils>();
    ASSERT_TRUE(waitFor([&] { return settingsWindow.isActiveWindow(); }));
    const QString registered = settingsWindow.txtDbPathAndName->text();
    real.files.push_back(otherUserPath(temp, "held.mdb"));
    auto refusal = orv::testing::answerNextBox(*watches, "btnOK", "browse-for-a-held-catalogue-refused");
    click(*settingsWindow.cmdBrowseDatabase);
    ASSERT_TRUE(waitFor([&] { return refusal->came && QApplication::activeModalWidget() == nullptr; }))
        << "no box came";
    EXPECT_EQ(refusal->title, "Opendatabase");
    EXPECT_TRUE(refusal->text.starts_with("Another user has exclusive use of the database.")) << refusal->text;
    EXPECT_NE(refusal->text.find("(process " + std::to_string(holder.pid()) + ")"), std::string::npos)
        << refusal->text;
    EXPECT_TRUE(refusal->fits);
    ASSERT_TRUE(waitFor([&] { return settingsWindow.isActiveWindow(); }));
    EXPECT_EQ(real.ends, 0);
    EXPECT_FALSE(core::globals().ProgramEnding);
    EXPECT_EQ(settingsWindow.txtDbPathAndName->text(), registered);
    EXPECT_FALSE(settingsWindow.cmdUpdateRegistry->isEnabled());
    EXPECT_EQ(core::appState().CurrentCatalogue.CatDb.name(), DatabasePath);
    orv::testing::expectReadable(settingsWindow, "after the refusal");
    orv::testing::shot("system-settings-after-the-refusal");

    click(*settingsWindow.cmdReturnToRangeSelect);
    ASSERT_TRUE(waitFor([&] { return w.isActiveWindow() && !settingsWindow.isVisible(); }));
    EXPECT_EQ(panel->txtPrice->text(), "99.99");
    EXPECT_TRUE(panel->cmdUpdateRangePrice->isEnabled());
    EXPECT_FLOAT_EQ(storedPrice(), 12.5);
    orv::testing::shot("main-window-the-price-still-typed");

    auto seen = orv::testing::answerNextBox(*watches, "btnYes", "exit-after-the-refusal");
    click(*w.cmdExit);
    ASSERT_TRUE(waitFor([&] { return seen->came && QApplication::activeModalWidget() == nullptr; }))
        << "no box came";
    EXPECT_EQ(seen->text, "Save Changes");
    EXPECT_EQ(seen->title, "Default price setup");
    ASSERT_TRUE(waitFor([&] { return real.ends == 1; }));
    EXPECT_FLOAT_EQ(storedPrice(), 99.99);
}

}  // namespace
}  // namespace orv::mainwindow::testing
