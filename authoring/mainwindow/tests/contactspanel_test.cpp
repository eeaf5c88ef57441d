// The Contacts tab of the main window: companies and their contact persons,
// driven on the real window.

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/mainwindow/contactspanel.h"
#include "authoring/mainwindow/levelbox.h"
#include "authoring/mainwindow/tests/panelfixture.h"
#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/sqlitetool.h"
#include "platform/ui/units.h"

namespace orv::mainwindow::testing {
namespace {

using ui::Answer;

// Drives the Contacts tab through its own buttons and boxes and checks the rows in
// tblManufacturer, what the tab then shows and the prompts the scripted prompter recorded.
// Companies and their persons share that one table: a person's CompanyID holds the ManufacturerID
// of its company, while a company has 0 there. A test enters the tab, opens an edit with an Add or
// Edit button, sets the boxes and ends it with Update, Cancel or Delete; the window's
// ContactsEdit, NewContact and EscapeAction tell which edit is open. Several tests change or
// delete rows behind the tab's back, to see what Update does with a row that is no longer as it
// was shown.
class ContactsPanelTest : public PanelTest {
protected:
    // The base set-up has to come first, since the panel is taken from the window it prepares. The
    // pointer is borrowed from the window and is not deleted here.
    void SetUp() override
    {
        PanelTest::SetUp();
        panel = window().Contacts;
    }

    // Enters the tab as the tab strip does.
    void enterTab() { panel->ShowContactsPanel(db); }
    // Adds a company through the tab: name, town and phone.
    void addCompany(const char* name, const char* town = "", const char* phone = "")
    {
        // setText moves no focus, so the name check that runs on leaving the box is called by
        // hand. It must come before the town and phone: a name already stored switches the tab to
        // editing that company and fills the boxes from its row, which would replace values set
        // earlier.
        panel->cmdAddContact->click();
        panel->txtNewConact->setText(name);
        panel->txtNewConact_LostFocus();
        panel->txtTown->setText(town);
        panel->txtPhone->setText(phone);
        panel->cmdUpdateContact->click();
    }
    std::string field(std::int32_t id, const char* column)
    {
        // Opens the row afresh at each call, so it reads what is stored and not what the tab
        // shows. A missing row, a NULL and an empty text all come back as "", so an expectation of
        // "" could not tell them apart.
        auto rs = db.openRecordset("SELECT * FROM tblManufacturer WHERE ManufacturerID = ?", {dao::Value(id)});
        if (rs.eof() || rs.field(column).isNull())
            return {};
        return rs.field(column).toText();
    }
    std::int32_t idOf(const char* name)
    {
        // Finds persons as well as companies, because both are rows of this table. It gives 0 when
        // no row has the name, which the tests use to show that something was not stored or is
        // gone.
        auto rs = db.openRecordset("SELECT * FROM tblManufacturer WHERE Name = ?", {dao::Value(name)});
        return rs.eof() ? 0 : rs.field("ManufacturerID").toInt();
    }
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::Window); }

    ContactsPanel* panel = nullptr;
};

TEST_F(ContactsPanelTest, TheFirstCompanyIsFlaggedAndASecondSpellingSwitchesToEdit)
{
    Frm_Select_a_Range& w = window();
    enterTab();
    EXPECT_EQ(panel->cmbSupplierNames->count(), 0);

    // Adding a company swaps the list of names for a text box and sets EscapeAction to 2. Later
    // tests meet 3 for editing a company and 4 for adding a person, so the number must follow the
    // kind of edit that is open.
    panel->cmdAddContact->click();
    EXPECT_TRUE(w.ContactsEdit);
    EXPECT_TRUE(w.NewContact);
    EXPECT_EQ(w.EscapeAction, 2);
    EXPECT_TRUE(panel->cmbSupplierNames->isHidden());
    EXPECT_FALSE(panel->txtNewConact->isHidden());
    // The argument has blue in its high byte: 0xC0FFFF is red 255, green 255, blue 192, a pale
    // yellow that marks the label while the edit is open. After Update it is 0xFFFFFF, white,
    // again.
    EXPECT_EQ(colour(panel->lblCompany), ui::colorFromBgr(0xC0FFFF));
    panel->txtNewConact->setText("ACME");
    panel->txtTown->setText("Leeds");
    panel->cmdUpdateContact->click();

    const std::int32_t acme = idOf("ACME");
    // Only the first company stored gets the flag 1. Bolt, added below to a table that already
    // holds ACME, must get 0.
    EXPECT_EQ(field(acme, "ManuFlags"), "1");
    EXPECT_EQ(field(acme, "CompanyID"), "0");
    EXPECT_EQ(field(acme, "Town"), "Leeds");
    EXPECT_FALSE(w.ContactsEdit);
    EXPECT_FALSE(w.KeyPreview);
    EXPECT_EQ(panel->cmbSupplierNames->currentText(), "ACME");
    EXPECT_EQ(colour(panel->lblCompany), ui::colorFromBgr(0xFFFFFF));

    addCompany("Bolt");
    EXPECT_EQ(field(idOf("Bolt"), "ManuFlags"), "0");

    // "acme" is ACME: the tab switches to editing it and adds nothing.
    panel->cmdAddContact->click();
    panel->txtNewConact->setText("acme");
    // The lookup ignores case, so "acme" finds ACME. The boxes then take the stored spelling and
    // town, and EscapeAction goes from adding (2) to editing (3), so the Update that follows
    // writes to the row already there.
    panel->txtNewConact_LostFocus();
    EXPECT_EQ(prompter.lastMessage().text, " Name Exists; Switching To Edit");
    EXPECT_EQ(w.EscapeAction, 3);
    EXPECT_FALSE(w.NewContact);
    EXPECT_EQ(panel->txtNewConact->text(), "ACME");
    EXPECT_EQ(panel->txtTown->text(), "Leeds");
    panel->cmdUpdateContact->click();
    // ACME and Bolt are the two rows; a third would mean that the Update after the switch had
    // still added "acme". The message count of 1 shows that the switch was the only thing said in
    // the whole test.
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer"), 2);
    EXPECT_EQ(prompter.messages().size(), 1u);
}

TEST_F(ContactsPanelTest, APersonTakesTheCompanysAddressAsItStood)
{
    Frm_Select_a_Range& w = window();
    enterTab();
    addCompany("ACME", "Leeds", "0113");
    panel->cmdAddPerson->click();
    EXPECT_EQ(w.EscapeAction, 4);
    // A new person takes the address of the company, so the address boxes are locked, while the
    // telephone stays open because a person may have their own.
    EXPECT_FALSE(panel->txtTown->isEnabled());
    EXPECT_FALSE(panel->lblTown->isEnabled());
    EXPECT_TRUE(panel->txtPhone->isEnabled());
    // Update with an empty person name is refused before anything is stored, and the edit stays
    // open so that the name can be filled in and Update clicked again.
    panel->cmdUpdateContact->click();
    EXPECT_EQ(prompter.lastMessage().text, "Need A Name");
    EXPECT_TRUE(w.ContactsEdit);

    panel->txtContact->setText("Ann");
    panel->txtPosition->setText("Buyer");
    panel->txtPhone->setText("0777");
    panel->cmdUpdateContact->click();
    const std::int32_t ann = idOf("Ann");
    // The link to the company is its ManufacturerID, and the position typed in txtPosition is kept
    // in the column Relationhip. Town was never typed for Ann: Leeds is copied from ACME when she
    // is stored.
    EXPECT_EQ(field(ann, "CompanyID"), std::to_string(idOf("ACME")));
    EXPECT_EQ(field(ann, "Town"), "Leeds");
    EXPECT_EQ(field(ann, "Relationhip"), "Buyer");
    EXPECT_EQ(field(ann, "ManuFlags"), "0");
    // The company, then the new person, are selected and shown.
    EXPECT_EQ(panel->cmbSupplierNames->currentText(), "ACME");
    EXPECT_EQ(panel->cmbContacts->currentText(), "Ann");
    EXPECT_EQ(panel->txtPosition->text(), "Buyer");
    EXPECT_EQ(panel->txtPhone->text(), "0777");
    EXPECT_FALSE(w.EditCompany);

    // The company moves; its person keeps the address it was given.
    panel->cmdEditName->click();
    panel->txtTown->setText("York");
    panel->cmdUpdateContact->click();
    EXPECT_EQ(field(idOf("ACME"), "Town"), "York");
    // The address is a copy and not a link, so moving ACME to York leaves Ann in Leeds. ACME's
    // telephone must still be 0113: Ann's 0777 stood in the same txtPhone box before the company
    // was opened for editing.
    EXPECT_EQ(field(ann, "Town"), "Leeds");
    EXPECT_EQ(field(idOf("ACME"), "Phone"), "0113");
}

// The sqlite3 tool changes a shown company or person; the author's Update
// writes only what the author changed, and the tab shows the stored row.
TEST_F(ContactsPanelTest, UpdateKeepsWhatTheSqliteToolChanged)
{
    enterTab();
    addCompany("ACME", "Leeds", "0113");
    panel->cmdAddPerson->click();
    panel->txtContact->setText("Ann");
    panel->txtPosition->setText("Buyer");
    panel->txtPhone->setText("0777");
    panel->cmdUpdateContact->click();
    const std::int32_t acme = idOf("ACME");
    const std::int32_t ann = idOf("Ann");
    // The tool is given the database by its file path, in the platform's native form, and so
    // changes rows without the tab being told.
    const std::string file = paths::toNative(DatabasePath);

    // The company: the author opens it, the tool changes its telephone, the
    // author its town.
    enterTab();
    panel->cmdEditName->click();
    // Entering the tab again shows the company instead of Ann, whose 0777 was the last telephone
    // shown. The assertion makes sure that the box holds the old 0113 before the tool stores 0114.
    ASSERT_EQ(panel->txtPhone->text(), "0113");
    ASSERT_TRUE(orv::testing::sqliteTool(file, "UPDATE tblManufacturer SET Phone = '0114', Fax = '0115' "
                                               "WHERE ManufacturerID = " + std::to_string(acme) + ";",
                                         ORVTEXT_EXTENSION));
    // Town is the only box that differs from what was shown when the edit opened. The txtPhone box
    // still holds 0113, and writing every box back would undo the tool's 0114.
    panel->txtTown->setText("York");
    panel->cmdUpdateContact->click();
    EXPECT_EQ(field(acme, "Town"), "York");
    EXPECT_EQ(field(acme, "Phone"), "0114");
    EXPECT_EQ(field(acme, "Fax"), "0115");
    // After the Update the tab reads the row again, so the telephone shown moves from 0113 to 0114
    // although the author never touched it.
    EXPECT_EQ(panel->txtPhone->text(), "0114");

    // The person: the tool changes her mobile, the author her position.
    panel->cmbContacts->setCurrentIndex(panel->cmbContacts->findText("Ann"));
    ASSERT_EQ(panel->txtPosition->text(), "Buyer");
    // Here the tool runs while Ann is shown but before Edit is clicked, the other order from the
    // company above. Her Mobile and Phone must survive an Update that changes only the position.
    ASSERT_TRUE(orv::testing::sqliteTool(file, "UPDATE tblManufacturer SET Mobile = '0788', Phone = '0799' "
                                               "WHERE ManufacturerID = " + std::to_string(ann) + ";",
                                         ORVTEXT_EXTENSION));
    panel->cmdEditPerson->click();
    panel->txtPosition->setText("Head buyer");
    panel->cmdUpdateContact->click();
    EXPECT_EQ(field(ann, "Relationhip"), "Head buyer");
    EXPECT_EQ(field(ann, "Mobile"), "0788");
    EXPECT_EQ(field(ann, "Phone"), "0799");
    EXPECT_EQ(field(ann, "Name"), "Ann");
    EXPECT_EQ(panel->txtPosition->text(), "Head buyer");
    EXPECT_EQ(panel->txtPhone->text(), "0799");
    // The two sides changed different fields, so there is nothing to ask about: no prompt may have
    // come up without a scripted answer.
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

// The sqlite3 tool changes the telephone the author changes too: the Update
// asks first. No stores nothing, shows the stored row and puts the
// author's value on the clipboard; Yes stores the author's over it. Edit
// starts from the row as stored.
TEST_F(ContactsPanelTest, ATelephoneChangedByTheToolAndTheAuthorIsAskedAbout)
{
    enterTab();
    addCompany("ACME", "Leeds", "0113");
    const std::int32_t acme = idOf("ACME");
    const std::string file = paths::toNative(DatabasePath);
    // An ASSERT inside a lambda returns from the lambda only, so if the tool failed the test would
    // run on to the expectations below. The number is pasted into the SQL between single quotes
    // and must not contain one.
    const auto tool = [&](const char* phone) {
        ASSERT_TRUE(orv::testing::sqliteTool(file,
                                             "UPDATE tblManufacturer SET Phone = '" + std::string(phone) +
                                                 "' WHERE ManufacturerID = " + std::to_string(acme) + ";",
                                             ORVTEXT_EXTENSION));
    };
    // Only Phone is listed, though the author changes Town as well: a field counts as a conflict
    // when both sides changed it. Phone was 0113 when the edit opened, is 0114 in the table and
    // 0200 in the box.
    const std::string question =
        "This record has been changed by another user since you started editing it: the contact \"ACME\".\r\n"
        "\r\nPhone: stored now 0114, yours 0200\r\n\r\nStore yours over it?\r\n"
        "No shows the stored values and puts yours on the clipboard, to paste.";

    enterTab();
    panel->cmdEditName->click();
    // The tool must run after Edit, which reads the row again. Run before it, 0114 would be the
    // value the author starts from and there would be no conflict.
    tool("0114");
    panel->txtPhone->setText("0200");
    panel->txtTown->setText("York");
    // Emptied first, so that text left there earlier cannot satisfy the clipboard check at the
    // end.
    QGuiApplication::clipboard()->clear();
    prompter.answerMessage(Answer::No);
    panel->cmdUpdateContact->click();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{question}) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().defaultButton, 2);
    EXPECT_EQ(field(acme, "Phone"), "0114");
    // No drops the whole Update, not just the field in conflict: York is not stored either, and
    // the box goes back to Leeds. Only the conflicting Phone is put on the clipboard.
    EXPECT_EQ(field(acme, "Town"), "Leeds");
    EXPECT_EQ(panel->txtPhone->text(), "0114");
    EXPECT_EQ(panel->txtTown->text(), "Leeds");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Phone: 0200");

    panel->cmdEditName->click();
    panel->txtPhone->setText("0200");
    // This edit began from the stored 0114, so a further change to 0115 is needed to raise the
    // question again. The message must quote 0115, the value in the table at the time of the
    // Update.
    tool("0115");
    prompter.answerMessage(Answer::Yes);
    panel->cmdUpdateContact->click();
    // The prompter is not cleared between the two rounds, so the count of 2 is the earlier
    // question and this one.
    ASSERT_EQ(prompter.messages().size(), 2u) << prompter.transcript();
    EXPECT_NE(prompter.lastMessage().text.find("Phone: stored now 0115, yours 0200"), std::string::npos);
    EXPECT_EQ(field(acme, "Phone"), "0200");
    EXPECT_EQ(panel->txtPhone->text(), "0200");

    // A person: the tool's mobile shows at Edit.
    panel->cmdAddPerson->click();
    panel->txtContact->setText("Ann");
    panel->txtMobile->setText("0777");
    panel->cmdUpdateContact->click();
    const std::int32_t ann = idOf("Ann");
    panel->cmbContacts->setCurrentIndex(panel->cmbContacts->findText("Ann"));
    ASSERT_EQ(panel->txtMobile->text(), "0777");
    ASSERT_TRUE(orv::testing::sqliteTool(
        file, "UPDATE tblManufacturer SET Mobile = '0788' WHERE ManufacturerID = " + std::to_string(ann) + ";",
        ORVTEXT_EXTENSION));
    panel->cmdEditPerson->click();
    EXPECT_EQ(panel->txtMobile->text(), "0788");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ContactsPanelTest, DeletingACompanyAsksFirstAndTakesItsPersons)
{
    enterTab();
    addCompany("ACME");
    panel->cmdAddPerson->click();
    panel->txtContact->setText("Ann");
    panel->cmdUpdateContact->click();
    addCompany("Bolt");
    // Bolt was added last, so ACME has to be chosen again before it can be edited and deleted. It
    // is found by its text, which does not depend on the order of the list.
    panel->cmbSupplierNames->setCurrentIndex(panel->cmbSupplierNames->findText("ACME"));

    panel->cmdEditName->click();
    EXPECT_TRUE(panel->cmdDelCompany->isEnabled());
    prompter.answerMessage(Answer::No);
    panel->cmdDelCompany->click();
    const ui::MessageRequest& ask = prompter.lastMessage();
    EXPECT_EQ(ask.text, "Delete ACME");
    EXPECT_EQ(ask.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(ask.icon, ui::Icon::Critical);
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    EXPECT_EQ(ask.defaultButton, 2);
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer"), 3);

    prompter.answerMessage(Answer::Yes);
    // A No leaves the edit open, which is why the button can be clicked again without another
    // Edit. Of the three rows ACME, Ann and Bolt, this removes ACME and Ann and leaves one.
    panel->cmdDelCompany->click();
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer"), 1);
    EXPECT_EQ(idOf("Ann"), 0);
    EXPECT_EQ(panel->cmbSupplierNames->count(), 1);
    EXPECT_FALSE(window().ContactsEdit);
}

TEST_F(ContactsPanelTest, EnteringTheTabShowsTheCatalogueCompanyAndCancelReadsItAgain)
{
    enterTab();
    addCompany("ACME", "Leeds");  // ManufacturerID 1
    addCompany("Bolt", "Hull");
    panel->cmbSupplierNames->setCurrentIndex(panel->cmbSupplierNames->findText("Bolt"));
    panel->cmdAddPerson->click();
    panel->txtContact->setText("Cy");
    panel->cmdUpdateContact->click();

    enterTab();
    // Bolt was the company selected when the tab was entered again. Seeing ACME shows that entry
    // chooses the company itself instead of keeping the last selection.
    EXPECT_EQ(panel->cmbSupplierNames->currentText(), "ACME");
    EXPECT_EQ(panel->txtTown->text(), "Leeds");

    // Cancel after starting to add a company: the selected company again.
    panel->cmbSupplierNames->setCurrentIndex(panel->cmbSupplierNames->findText("Bolt"));
    panel->cmdAddContact->click();
    // A company being added has no persons yet, so the list of contacts is emptied even though
    // Bolt, selected until now, has one.
    EXPECT_EQ(panel->cmbContacts->count(), 0);
    panel->txtTown->setText("typed");
    panel->cmdCancelContact->click();
    // Cancel throws away "typed" and reads Bolt from the table again: its town Hull and its one
    // person, Cy.
    EXPECT_EQ(panel->txtTown->text(), "Hull");
    EXPECT_EQ(panel->cmbContacts->count(), 1);
    EXPECT_FALSE(panel->cmbSupplierNames->isHidden());
    EXPECT_TRUE(panel->txtNewConact->isHidden());
}

TEST_F(ContactsPanelTest, AnEditWhoseRowWentIsRefusedAndStaysOpen)
{
    Frm_Select_a_Range& w = window();
    enterTab();
    addCompany("ACME");
    panel->cmdEditName->click();
    auto rs = db.openRecordset("tblManufacturer");
    // The recordset covers the whole table and stands on its first row, which is ACME because it
    // is the only one.
    rs.deleteRecord();
    rs.close();
    panel->cmdUpdateContact->click();
    EXPECT_EQ(prompter.lastMessage().text, "Lost Record");
    // The edit stays open after the refusal, and the row is not created anew from the boxes.
    EXPECT_TRUE(w.ContactsEdit);
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer"), 0);
}

// Another author deletes the company while the tab adds a person to it: the
// person is refused with the item editor's words, after the write has
// ended; nothing is stored and what was typed stays in the open edit.
TEST_F(ContactsPanelTest, APersonOfACompanyAnotherAuthorDeletedIsRefused)
{
    Frm_Select_a_Range& w = window();
    enterTab();
    addCompany("ACME", "Leeds");
    panel->cmdAddPerson->click();
    panel->txtContact->setText("Ann");
    panel->txtPosition->setText("Buyer");
    {
        // The inner block ends the recordset's life before Update is clicked, so the test holds
        // nothing open on the table while the person is being stored.
        auto gone = db.openRecordset("SELECT * FROM tblManufacturer WHERE Name = ?", {dao::Value("ACME")});
        gone.deleteRecord();
    }
    std::vector<bool> writing;
    // Notes at each prompt whether a write transaction is open. A box shown inside one would keep
    // other writers out for as long as the author takes to answer; the single false expected below
    // means one prompt, shown after the write had ended.
    prompter.onCall([&](const ui::ScriptedPrompter::Call&) { writing.push_back(dao::writeTransactionOpen()); });
    prompter.clear();
    prompter.answerMessage(Answer::OK);
    panel->cmdUpdateContact->click();
    EXPECT_EQ(prompter.messageTexts(),
              std::vector<std::string>{"The company \"ACME\" has been deleted by another author or program; the "
                                       "contact is not stored.\r\nWhat you typed stays in the window for you to "
                                       "copy."})
        << prompter.transcript();
    EXPECT_EQ(writing, std::vector<bool>{false});
    EXPECT_EQ(rows("SELECT * FROM tblManufacturer"), 0);
    EXPECT_TRUE(w.ContactsEdit);
    EXPECT_EQ(panel->txtContact->text(), "Ann");
    EXPECT_EQ(panel->txtPosition->text(), "Buyer");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

TEST_F(ContactsPanelTest, WithoutAnOpenCatalogueTheMasterRecordShowsAndUpdateWritesNothing)
{
    {
        auto row = db.openRecordset("tblManufacturer");
        row.addNew();
        // The new id can be read as soon as addNew has run, before update stores the row. The
        // catalogue row below needs it to point at this company.
        const std::int32_t id = row.field("ManufacturerID").toInt();
        row.setField("Name", "Lamps Catalogue");
        row.setField("CompanyID", 0);
        row.setField("Ident", "LC");
        row.setField("Town", "Leeds");
        row.update();
        auto list = db.openRecordset("tblCatlogueData");
        list.addNew();
        list.setField("ManufacturerID", id);
        list.setField("CatalogueName", "Lamps Catalogue");
        list.update();
    }
    Frm_Select_a_Range& w = window();
    // The list of catalogues is filled from the tables, so both rows have to be stored before this
    // call.
    w.SetUpManuList();
    {
        // With its signals blocked the combo box changes its index without running the handlers
        // tied to it, so the catalogue is chosen but not opened. The block ends the blocker, and
        // later changes signal again.
        const QSignalBlocker chooseWithoutOpening(w.cmbCompany);
        w.cmbCompany->setCurrentIndex(0);
    }
    enterTab();
    EXPECT_TRUE(panel->cmbSupplierNames->isHidden());
    EXPECT_FALSE(panel->txtNewConact->isHidden());
    EXPECT_EQ(panel->txtNewConact->text(), "Lamps Catalogue");
    EXPECT_EQ(panel->txtTown->text(), "Leeds");
    EXPECT_TRUE(panel->cmdAddContact->isHidden());
    EXPECT_EQ(w.txtIDENT->text(), "LC");
    EXPECT_EQ(w.txtDirectory->text(), "C:\\Cat\\");

    // The handler is called directly because click() does nothing on a disabled button; the test
    // then does not depend on the button's state.
    panel->cmdEditName_Click();
    EXPECT_TRUE(panel->txtNewConact->isEnabled());
    panel->txtNewConact->setText("Renamed");
    panel->cmdUpdateContact->click();
    // Without an open catalogue the Update ends the edit but stores no new name. The company list
    // stays empty too, although tblManufacturer holds a row.
    EXPECT_EQ(idOf("Renamed"), 0);
    EXPECT_TRUE(panel->txtNewConact->isHidden());
    EXPECT_FALSE(panel->txtNewConact->isEnabled());
    EXPECT_EQ(panel->cmbSupplierNames->count(), 0);
    EXPECT_FALSE(w.ContactsEdit);

    // No catalogue chosen either: the failure is told as the list's.
    {
        const QSignalBlocker quiet(w.cmbCompany);
        // Index -1 means no selection at all. FillContacts must then report the failure in a
        // prompt that carries its own name.
        w.cmbCompany->setCurrentIndex(-1);
    }
    panel->FillContacts(db);
    EXPECT_EQ(prompter.lastMessage().text, "FillContacts 381 Invalid property array index");
}

}  // namespace
}  // namespace orv::mainwindow::testing
