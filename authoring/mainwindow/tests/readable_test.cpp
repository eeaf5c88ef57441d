// The main window is readable in every tab, sub-tab and edit state: no
// control squashed below its minimum size, no caption cut, no unintended
// overlap; and the Escape key closes one open edit at a time.

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "authoring/categories/companies.h"
#include "authoring/categories/currentrange.h"
#include "authoring/core/forms.h"
#include "authoring/mainwindow/contactspanel.h"
#include "authoring/mainwindow/defaultspanel.h"
#include "authoring/mainwindow/tabstrip.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "authoring/settings/frmutilities.h"
#include "platform/testsupport/readable.h"

namespace orv::mainwindow::testing {
namespace {

using orv::testing::expectReadable;
using orv::testing::readable;

// Lamps > Desk, Chairs; a unit for prices; a company with one contact.
class ReadableWindowTest : public PanelTest {
protected:
    // The base set-up comes first because the steps here already work on the fixture's db. Lamps
    // must be stored before its address is passed as the parent of Desk.
    void SetUp() override
    {
        PanelTest::SetUp();
        lamps = add("Lamps");
        desk = add("Desk", &lamps);
        addItem(desk.id);
        add("Chairs");
        auto units = db.openRecordset("tblUnitsForPriceing");
        units.addNew();
        units.setField("UnitsID", 76);
        units.setField("UnitsDescription", "each");
        units.update();
        // The returned id ties the person to the company. The contacts test selects index 0 in
        // both lists, so it relies on these two rows being there.
        const std::int32_t acme =
            categories::AddCompany(db, {.Name = "Acme Lighting Ltd", .Relationhip = "Supplier", .address = {}, .phones = {}});
        categories::AddPerson(db, acme, {.Name = "Ada Lovelace", .Relationhip = "Buyer", .address = {}, .phones = {}});
    }

    // Whether the catalogue has 3D items (the sub-tabs of TabStrip1) or not
    // (TabStrip3); set before the window is shown.
    void setThreeD(bool with)
    {
        // Existing rows go first in either case, so true leaves exactly one row and false leaves
        // none, whatever an earlier call did.
        for (auto rs = db.openRecordset("SELECT * FROM tblSetOfKinds WHERE KindID = 1"); !rs.eof(); rs.moveNext())
            rs.deleteRecord();
        if (with) {
            auto rs = db.openRecordset("tblSetOfKinds");
            rs.addNew();
            rs.setField("KindID", 1);
            rs.update();
        }
    }

    // The window made and shown afresh, nothing selected.
    Frm_Select_a_Range& fresh()
    {
        // The current category is kept outside the window and would outlive it, so it is reset as
        // well; otherwise the new window could start from the last test row's selection.
        core::UnloadMainWindow();
        categories::CurrentRange() = {};
        return shown();
    }

    // Picks whichever strip is not hidden. The result belongs to the present window, so it has to
    // be asked for again after fresh().
    TabStrip& subTabs()
    {
        Frm_Select_a_Range& w = window();
        return w.TabStrip1->isHidden() ? *w.TabStrip3 : *w.TabStrip1;
    }

    // Desk is a child of Lamps, so level 0 has to be picked before level 1.
    void selectDesk()
    {
        pick(0, "Lamps");
        pick(1, "Desk");
        settle();
    }

    // Inserts one character at a time so that the box's change handlers run for each, as they do
    // when somebody types: "12.50" gives five changes where setText would give one. The cursor is
    // moved to the end before every insert because a handler may have rewritten the text and left
    // it elsewhere.
    static void typeAtEnd(QLineEdit* box, const QString& text)
    {
        for (const QChar c : text) {
            box->end(false);
            box->insert(QString(c));
        }
        settle();
    }

    Added lamps;
    Added desk;
};

TEST_F(ReadableWindowTest, EveryTabAndSubTabWithAndWithout3DItems)
{
    for (bool threeD : {true, false}) {
        SCOPED_TRACE(threeD ? "3D items" : "no 3D items");
        setThreeD(threeD);
        Frm_Select_a_Range& w = fresh();
        expectReadable(w, "catalogue level");
        pick(0, "Lamps");
        settle();
        expectReadable(w, "a top-level category");
        selectDesk();
        TabStrip& tabs = subTabs();
        // Also confirms that subTabs() found the strip that belongs to the setting: three tabs
        // with 3D items, two without.
        EXPECT_EQ(tabs.count(), threeD ? 3 : 2);
        for (int tab = 1; tab <= tabs.count(); ++tab) {
            tabs.selectTab(tab);
            settle();
            // selectTab counts from 1 but tabText from 0, so tab 1 is labelled by tabText(0).
            expectReadable(w, qPrintable(QStringLiteral("sub-tab \"%1\"").arg(tabs.tabText(tab - 1))));
        }
        // Tab 1 comes last so that the round ends back on the categories, where it began.
        for (int tab : {2, 3, 1}) {
            w.TabStrip2->selectTab(tab);
            settle();
            expectReadable(w, qPrintable(QStringLiteral("tab \"%1\"").arg(w.TabStrip2->tabText(tab - 1))));
        }
    }
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

TEST_F(ReadableWindowTest, EveryEditStateOfTheCategoriesTab)
{
    // Each row pairs a label for failure messages with the steps that lead into one state. The
    // steps receive the window as an argument because it is made anew for every row, and a
    // reference captured earlier would be stale.
    struct Row {
        const char* what;
        std::function<void(Frm_Select_a_Range&)> enter;
    };
    const Row rows[] = {
        {"adding a top-level category",
         [](Frm_Select_a_Range& w) {
             // Index 0 in these control arrays is the top level and index 1 the sub-category
             // level.
             w.CmdAddRange[0]->click();
             w.txtNewName[0]->setText(QStringLiteral("Kitchen units"));
         }},
        {"the directory of a new top-level category typed",
         [](Frm_Select_a_Range& w) {
             w.CmdAddRange[0]->click();
             w.txtNewName[0]->setText(QStringLiteral("Kitchen units"));
             // Confirming the name moves on to the directory step, where TxtRangeName takes the
             // input. The 29-character name puts the width of that row to the test.
             w.cmdRangeCreate[0]->click();
             w.TxtRangeName->setText(QStringLiteral("Kitchen_units_and_their_doors"));
         }},
        {"adding a sub-category",
         [this](Frm_Select_a_Range& w) {
             pick(0, "Lamps");
             w.CmdAddRange[1]->click();
             w.txtNewName[1]->setText(QStringLiteral("Floor"));
         }},
        {"renaming a sub-category",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             // The level 1 box gets the focus, and settle() lets its handlers run, before the
             // rename button is clicked, so that the rename is for Desk and not for Lamps.
             w.cmbRange[1]->setFocus();
             settle();
             w.cmdEditRangeName->click();
         }},
        {"a directory name typed",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             w.cmdEditDir->click();
             w.TxtRangeName->setText(QStringLiteral("Desk_lamps_for_reading"));
         }},
        {"a price typed",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             subTabs().selectTab(2);
             // Typed rather than set, so the layout is checked in the state that the box's own
             // handlers produce key by key.
             typeAtEnd(w.Defaults->txtPrice, QStringLiteral("12.50"));
         }},
        {"a size typed",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             subTabs().selectTab(2);
             typeAtEnd(w.txtX, QStringLiteral("1200"));
         }},
        {"the date and copyright rows",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             subTabs().selectTab(2);
             w.Defaults->lblDate->setText(QStringLiteral("(1990s)"));
             w.Defaults->txtCopyRight->setText(QStringLiteral("Acme Lighting Ltd"));
         }},
        {"attached files for download",
         [this](Frm_Select_a_Range& w) {
             selectDesk();
             // This state is put together by hand: the list entry is added and the two buttons are
             // shown directly, so no file has to be attached for the layout to be checked.
             w.cmbDownLoadList->addItem(QStringLiteral("assembly.pdf"));
             w.txtDownLoadDescription->setPlainText(QStringLiteral("Assembly instructions"));
             w.cmdUpdateDownloadDescription->show();
             w.cmdCancelDownloadDescription->show();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new window for every row keeps an edit left open by one state from leaking into the
        // next.
        Frm_Select_a_Range& w = fresh();
        r.enter(w);
        settle();
        expectReadable(w, r.what);
    }
}

TEST_F(ReadableWindowTest, EveryEditStateOfTheContactsTab)
{
    struct Row {
        const char* what;
        std::function<void(ContactsPanel&)> enter;
    };
    const Row rows[] = {
        {"adding a company",
         [](ContactsPanel& p) {
             p.cmdAddContact->click();
             p.txtNewConact->setText(QStringLiteral("Acme Lighting Ltd"));
         }},
        {"editing a company",
         [](ContactsPanel& p) {
             p.cmbSupplierNames->setCurrentIndex(0);
             p.cmdEditName->click();
         }},
        {"adding a person",
         [](ContactsPanel& p) {
             // A person is added to the selected company, so the selection has to come before the
             // click.
             p.cmbSupplierNames->setCurrentIndex(0);
             p.cmdAddPerson->click();
             p.txtContact->setText(QStringLiteral("Grace Hopper"));
         }},
        {"editing a person",
         [](ContactsPanel& p) {
             p.cmbSupplierNames->setCurrentIndex(0);
             // The person belongs to the company chosen just above; reversing the two selections
             // would leave nothing dependable at index 0.
             p.cmbContacts->setCurrentIndex(0);
             p.cmdEditPerson->click();
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Frm_Select_a_Range& w = fresh();
        w.TabStrip2->selectTab(2);
        settle();
        // Checked once before the edit starts, so a layout fault of the plain tab is reported as
        // such and not blamed on the edit state.
        expectReadable(w, "the tab entered");
        r.enter(*w.Contacts);
        settle();
        expectReadable(w, r.what);
        // A caption never stands without its box.
        EXPECT_EQ(w.Contacts->lblPosition->isHidden(), w.Contacts->txtPosition->isHidden());
    }
}

TEST_F(ReadableWindowTest, EachEscapeClosesOneEditWithItsButtons)
{
    Frm_Select_a_Range& w = shown();
    selectDesk();
    w.cmbRange[1]->setFocus();
    settle();
    w.cmdEditRangeName->click();
    ASSERT_FALSE(w.txtNewName[1]->isHidden());
    // Opened while the rename is still open, which gives two nested edits for the Escapes to
    // unwind, latest first.
    w.cmdEditDir->click();
    ASSERT_FALSE(w.cmdDirNameUpdate->isHidden());

    // The first Escape closes the directory edit; the rename box keeps its
    // OK and X and the window stays locked.
    press(*w.TxtRangeName, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.cmdDirNameUpdate->isHidden());
    EXPECT_TRUE(w.cmdDirNameCancel->isHidden());
    // The button that opens the directory edit returns once its update and cancel buttons are
    // gone.
    EXPECT_FALSE(w.cmdEditDir->isHidden());
    EXPECT_FALSE(w.txtNewName[1]->isHidden());
    EXPECT_FALSE(w.cmdRangeCreate[1]->isHidden());
    EXPECT_FALSE(w.cmdCanRange[1]->isHidden());
    EXPECT_TRUE(w.CmdAddRange[1]->isHidden());
    // KeyPreview stays on and the tab strip stays off as long as any edit is open, so both must
    // survive the first Escape and change only with the second.
    EXPECT_TRUE(w.KeyPreview);
    EXPECT_FALSE(w.TabStrip2->isEnabled());
    expectReadable(w, "rename box after the first Escape");

    // The second closes the rename: back to browsing.
    press(*w.txtNewName[1], Qt::Key_Escape);
    settle();
    EXPECT_TRUE(w.txtNewName[1]->isHidden());
    EXPECT_TRUE(w.cmdRangeCreate[1]->isHidden());
    EXPECT_TRUE(w.cmdCanRange[1]->isHidden());
    EXPECT_FALSE(w.KeyPreview);
    // Both levels are checked, since leaving the rename must give back the parent's list as well
    // as the one that was being edited.
    for (int level : {0, 1}) {
        EXPECT_FALSE(w.cmbRange[level]->isHidden()) << level;
        EXPECT_TRUE(w.cmbRange[level]->isEnabled()) << level;
    }
    EXPECT_TRUE(w.TabStrip2->isEnabled());
    expectReadable(w, "browsing after the second Escape");
    // A real selection shows that browsing works again, beyond the state of the controls: the
    // shared current category has to follow the pick.
    pick(0, "Chairs");
    EXPECT_EQ(categories::CurrentRange().CurrentRangeName, "Chairs");

    // The X of the rename box closes a directory edit opened over it too.
    pick(0, "Lamps");
    pick(1, "Desk");
    w.cmbRange[1]->setFocus();
    settle();
    w.cmdEditRangeName->click();
    w.cmdEditDir->click();
    // Unlike Escape, which takes one step at a time, this single click has to end both edits.
    w.cmdCanRange[1]->click();
    settle();
    EXPECT_TRUE(w.cmdDirNameUpdate->isHidden());
    EXPECT_TRUE(w.txtNewName[1]->isHidden());
    EXPECT_FALSE(w.KeyPreview);
    // Back at 0 once no edit is open, so nothing is left over for a later Escape.
    EXPECT_EQ(w.EscapeBehind, 0);
    EXPECT_EQ(prompter.unscriptedCount(), 0) << prompter.transcript();
}

TEST_F(ReadableWindowTest, TheUtilitiesWindowIsLeftByEscapeAndByItsCloseBox)
{
    Frm_Select_a_Range& w = shown();
    // Both ways out run against the same main window, so the second round also shows that the
    // utilities can be opened again after being left.
    for (const char* how : {"Escape", "close box"}) {
        SCOPED_TRACE(how);
        w.cmdUtilities->click();
        settle();
        auto* utilities = core::LoadedForm<utilities::FrmUtilities>();
        ASSERT_NE(utilities, nullptr);
        // The two windows take turns: the main one is hidden while the utilities are up and must
        // come back when they are left.
        ASSERT_TRUE(w.isHidden());
        expectReadable(*utilities, "shown");
        // Converted to a string because comparing two char pointers with == would compare
        // addresses, not text.
        if (std::string(how) == "Escape")
            press(*utilities->TabStrip1, Qt::Key_Escape);
        else
            utilities->close();
        settle();
        // The pointer is still used after leaving, so the form must only be hidden by then and not
        // destroyed.
        EXPECT_TRUE(utilities->isHidden());
        EXPECT_FALSE(w.isHidden());
    }
    // Leaving only hides the form, so it is unloaded here to keep it from outliving the test.
    core::UnloadForm<utilities::FrmUtilities>();
}

TEST_F(ReadableWindowTest, TipsAndCaptionsOfTheCatalogueRow)
{
    // Tips and captions can be read without showing the window, so window() is enough here.
    Frm_Select_a_Range& w = window();
    struct Row { const char* what; QString got; const char* want; };
    const Row rows[] = {
        {"txtIDENT", w.txtIDENT->toolTip(), "unique catalog ID"},
        {"txtDirectory", w.txtDirectory->toolTip(), "path to catalogue directory"},
        {"cmdHelpContacts", w.cmdHelpContacts->toolTip(), "help on adding contacts"},
        {"chkManuForEmail", w.chkManuForEmail->text(), "Default Address for Emails"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got.toStdString(), r.want) << r.what;
}

}  // namespace
}  // namespace orv::mainwindow::testing
