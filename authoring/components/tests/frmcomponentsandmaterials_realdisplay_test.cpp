// The components and materials window on a real X server (Xvfb with
// openbox, platform/testsupport/xdisplay.h), driven by real mouse clicks:
// which material the author has chosen in the list of all materials depends
// on what a click on a row's check box or on its text does to the list's
// tick, highlight and current row, which only real input shows.

#include <algorithm>
#include <ostream>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>

#include "authoring/components/tests/componentswindow.h"
#include "authoring/core/activation.h"
#include "platform/testsupport/eventwait.h"
#include "platform/testsupport/realboxes.h"
#include "platform/testsupport/realinput.h"
#include "platform/ui/qt_prompter.h"

namespace orv::components {
namespace {

using namespace windowtest;
using orv::testing::checkBoxOfRow;
using orv::testing::click;
using orv::testing::shot;
using orv::testing::textOfRow;
using orv::testing::waitFor;

// The rows of a list that show as chosen: "ticked", "highlighted" and
// "current" each name the rows so marked.
struct Chosen {
    Texts ticked, highlighted;
    std::string current;
    bool operator==(const Chosen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Chosen& c)
{
    auto join = [](const Texts& t) {
        std::string s;
        for (const std::string& x : t)
            s += (s.empty() ? "" : ", ") + x;
        return s;
    };
    return out << "ticked {" << join(c.ticked) << "} highlighted {" << join(c.highlighted) << "} current \""
               << c.current << "\"";
}
Chosen chosenIn(const QListWidget& list)
{
    Chosen c;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        if (item->checkState() == Qt::Checked)
            c.ticked.push_back(item->text().toStdString());
        if (item->isSelected())
            c.highlighted.push_back(item->text().toStdString());
    }
    if (const QListWidgetItem* item = list.currentItem())
        c.current = item->text().toStdString();
    return c;
}

using ComponentsAtADisplay = ComponentChoicesWindow;

// A component just made (no offers yet) is clicked and ticked; ticking
// "Polished brass" and pressing the arrow offers Polished brass, and the
// list shows it alone as chosen; clicking the name "Charcoal" moves the
// tick, the highlight and the current row to it, and the arrow offers it;
// the material on show stays the one added.
TEST_F(ComponentsAtADisplay, TheArrowAddsTheMaterialTheAuthorChose)
{
    component(top, 1, "Lampshade");
    const char* finishes[] = {"Natural oak", "Dark walnut", "Brushed steel", "Polished brass", "Chalk white",
                              "Charcoal"};
    for (int i = 0; i < 6; ++i)
        colourMaterial(40 + i, "00_000" + std::to_string(i + 1), finishes[i], 40 * i, 30 * i, 20 * i);
    open();
    ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));

    QListWidget& components = *list("lst_Available_Components");
    QListWidget& all = *list("lstDescription");
    QListWidget& offered = *list("lst_Materials_for_Component");
    auto& arrow = *c<QToolButton>("Cmd_AddToList");
    ASSERT_EQ(rowsOf("lst_Available_Components"), Texts{"Lampshade"});
    ASSERT_EQ(rowsOf("lstDescription"), Texts(std::begin(finishes), std::end(finishes)));

    click(*components.viewport(), textOfRow(components, 0));
    ASSERT_TRUE(waitFor([&] { return components.currentRow() == 0; }));
    click(*components.viewport(), checkBoxOfRow(components, 0));
    ASSERT_TRUE(waitFor([&] { return components.item(0)->checkState() == Qt::Checked; }));
    ASSERT_TRUE(waitFor([&] { return arrow.isEnabled(); }));

    // The check box of Polished brass.
    click(*all.viewport(), checkBoxOfRow(all, 3));
    ASSERT_TRUE(waitFor([&] { return all.item(3)->checkState() == Qt::Checked; })) << chosenIn(all);
    QApplication::processEvents();
    EXPECT_EQ(chosenIn(all), (Chosen{{"Polished brass"}, {"Polished brass"}, "Polished brass"}));
    click(arrow);
    ASSERT_TRUE(waitFor([&] { return offered.count() == 1; })) << chosenIn(all);
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), Texts{"Polished brass"});
    EXPECT_EQ(offers(), Texts{"1/43:0"});
    EXPECT_EQ(chosenIn(all), (Chosen{{"Polished brass"}, {"Polished brass"}, "Polished brass"}));

    // The name of Charcoal.
    click(*all.viewport(), textOfRow(all, 5));
    ASSERT_TRUE(waitFor([&] { return all.currentRow() == 5; })) << chosenIn(all);
    QApplication::processEvents();
    EXPECT_EQ(chosenIn(all), (Chosen{{"Charcoal"}, {"Charcoal"}, "Charcoal"}));
    click(arrow);
    ASSERT_TRUE(waitFor([&] { return offered.count() == 2; })) << chosenIn(all);
    EXPECT_EQ(rowsOf("lst_Materials_for_Component"), (Texts{"Polished brass", "Charcoal"}));
    EXPECT_EQ(offers(), (Texts{"1/43:0", "1/45:0"}));
    EXPECT_EQ(chosenIn(all), (Chosen{{"Charcoal"}, {"Charcoal"}, "Charcoal"}));
    EXPECT_EQ(box("txt_Short_Desc")->text().toStdString(), "Charcoal");
    shot("components-window-after-adding-materials");
    expectAllScripted();
}


// The window left through Back and opened again works as at its first
// opening: the components are listed, and ticking Lampshade (a click on its
// check box, the row not clicked before) shows its keywords and is the
// component the keyword button acts on.
TEST_F(ComponentsAtADisplay, SecondOpeningWorksAsTheFirst)
{
    component(top, 1, "Lampshade");
    component(top, 2, "Stand");
    word(9001, "shade", 4);
    word(9002, "brass", 8);
    addRow("tblComponentKeywords", {{"EntityID", top}, {"ComponentID", 1}, {"WordID", 9001}});
    addRow("tblComponentKeywords", {{"EntityID", top}, {"ComponentID", 1}, {"WordID", 9002}});
    QWidget caller;
    caller.setObjectName("caller");
    caller.resize(300, 200);
    w = std::make_unique<frmComponentsAndMaterials>();
    w->CallingForm = &caller;

    for (const char* opening : {"first", "second"}) {
        SCOPED_TRACE(opening);
        caller.hide();
        w->Show();
        ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));
        QApplication::processEvents();
        QListWidget& components = *list("lst_Available_Components");
        EXPECT_EQ(rowsOf("lst_Available_Components"), (Texts{"Lampshade", "Stand"}));
        EXPECT_EQ(c<QComboBox>("cmbMatList")->count(), 2);
        shot(std::string("components-window-") + opening + "-opening");

        click(*components.viewport(), checkBoxOfRow(components, 0));
        ASSERT_TRUE(waitFor([&] { return components.item(0)->checkState() == Qt::Checked; }));
        QApplication::processEvents();
        EXPECT_EQ(rowsOf("lstCmpntKwds"), Texts{"shade"});
        EXPECT_EQ(rowsOf("lstCmpntStyleKwds"), Texts{"brass"});
        EXPECT_EQ(components.currentRow(), 0);
        shot(std::string("components-window-") + opening + "-opening-ticked");

        if (std::string(opening) == "second")
            break;
        // Back, and the caller is shown again.
        click(*c<QWidget>("cmdexit"));
        ASSERT_TRUE(waitFor([&] { return w->isHidden() && caller.isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return caller.isActiveWindow(); }));
    }
    // The keyword button edits the words of the ticked Lampshade.
    press("cmdKeywords");
    auto* dialog = core::LoadedForm<keywords::Frm_Keywords_Assign>();
    ASSERT_NE(dialog, nullptr) << prompter.transcript();
    EXPECT_EQ(dialog->Component, 1);
    EXPECT_EQ(dialog->ThisID, top);
    expectAllScripted();
}


// A new component's name typed on the keyboard and not added, and the
// window manager's close button clicked with the mouse: the real box asks
// "Save Changes". Yes adds the component (to this category, as the first Add
// button does, under its name rule: "Lid 1" is stored "Lid_1") and the
// window closes, back to its caller; No drops the name and the window goes
// back to its caller; Cancel keeps the window with the name typed.
TEST_F(ComponentsAtADisplay, ANewComponentTypedIsAskedAboutAtTheCloseButton)
{
    struct Row {
        const char* button;
        bool stored;
        bool stays;
    };
    const Row rows_[] = {{"btnYes", true, false}, {"btnNo", false, false}, {"btnCancel", false, true}};
    ui::QtPrompter real;
    ui::ScopedPrompter useReal(real);
    QObject watches;
    QWidget caller;
    caller.setObjectName("caller");
    caller.resize(300, 200);
    w = std::make_unique<frmComponentsAndMaterials>();
    w->CallingForm = &caller;
    int n = 0;
    for (const Row& r : rows_) {
        SCOPED_TRACE(r.button);
        const std::string name = "Lid " + std::to_string(++n);
        const std::string storedName = "Lid_" + std::to_string(n);
        caller.hide();
        // The rows before closed the window (Cancel, which keeps it, is last).
        ASSERT_TRUE(w->isHidden());
        auto* activation = w->findChild<core::ActivationTracker*>();
        ASSERT_NE(activation, nullptr);
        const int activations = activation->runs();
        w->Show();
        // Active, and its activation's set-up done.
        ASSERT_TRUE(waitFor([&] { return w->isActiveWindow() && activation->runs() > activations; }));
        QApplication::processEvents();
        click(*c<QWidget>("cmdAddComponent"));
        QLineEdit& typed = *box("txt_Add_a_New_Component");
        ASSERT_TRUE(waitFor([&] { return typed.isVisible() && typed.hasFocus(); }));
        orv::testing::type(name);
        ASSERT_TRUE(waitFor([&] { return typed.text().toStdString() == name; }));
        ASSERT_TRUE(enabled("cmd_Add_Component_To_Range"));

        auto seen = orv::testing::answerNextBox(watches, r.button, std::string("components-close-button-") + r.button);
        orv::testing::clickAt(orv::testing::closeButtonOf(*w));
        ASSERT_TRUE(waitFor([&] {
            return seen->came && qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) == nullptr;
        })) << "no box came";
        EXPECT_EQ(seen->text, "Save Changes");
        EXPECT_EQ(seen->title, "Component Edit");
        std::sort(seen->buttons.begin(), seen->buttons.end());
        EXPECT_EQ(seen->buttons, (Texts{"btnCancel", "btnNo", "btnYes"}));
        EXPECT_EQ(seen->defaultButton, "btnCancel");
        EXPECT_TRUE(seen->fits);
        if (r.stays) {
            ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));
            EXPECT_EQ(typed.text().toStdString(), name);
            EXPECT_TRUE(enabled("cmd_Add_Component_To_Range"));
            expectLaidOut(*w, "a new component's name typed");
            shot("components-close-button-cancel-stays");
        } else {
            // Closed: the caller is back, and no keyword step came up. The
            // caller is active before the next row leaves it: a window left
            // before its activation came has the program take that late
            // activation for the window hidden by then, and not for the one
            // shown instead, which the X server has given the focus.
            ASSERT_TRUE(waitFor([&] { return w->isHidden() && caller.isVisible() && caller.isActiveWindow(); }));
            auto* step = core::LoadedForm<keywords::Frm_Keywords_Assign>();
            EXPECT_FALSE(step != nullptr && step->isVisible());
            if (r.stored)
                shot("components-close-button-yes-closed");
        }
        EXPECT_EQ(rows("SELECT * FROM tblComponentRange WHERE RangeID = ? AND Description = ?",
                       {dao::Value(top), dao::Value(storedName)}),
                  r.stored ? 1 : 0);
        EXPECT_EQ(rows("SELECT * FROM tblComponentRange WHERE Description = ?", {dao::Value(name)}), 0);
    }
    w->hide();
}

}  // namespace
}  // namespace orv::components
