// The e-mail layout editor: activation reads the file, the boxes' checks,
// the exclusion matrix and the save checks.

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include "authoring/core/forms.h"
#include "authoring/core/frmsystemutils.h"
#include "authoring/keywords/tests/catalogue.h"
#include "authoring/settings/frmsetupemailcontrol.h"
#include "authoring/settings/tests/utilitiesfixture.h"
#include "platform/testsupport/readable.h"

namespace orv::utilities {
namespace {

using testing::leave;
using testing::settle;
using testing::Texts;

// Fixture for the editor window, with the catalogue database and the scripted prompter of its
// base. Both forms are unloaded at the end because core::Form keeps an instance and closing only
// hides it; edits of one test would otherwise still be in the boxes of the next.
class EmailEditor : public orv::testing::CatalogueDbTest {
protected:
    ~EmailEditor() override
    {
        core::UnloadForm<FrmSetUpEmailControl>();
        core::UnloadForm<core::FrmSystemUtils>();
    }
    // DatabasePath has to be set before show(), because activation reads emailcontrol.txt from
    // that folder. Tests that need a certain file write it before calling this.
    FrmSetUpEmailControl& shown()
    {
        FrmSetUpEmailControl& w = core::Form<FrmSetUpEmailControl>();
        w.DatabasePath = "C:\\Cat\\";
        w.show();
        settle();
        return w;
    }
    std::string file() { return paths::readFile("C:\\Cat\\emailcontrol.txt"); }
    // Fails when the window asked something that the test had not scripted, and prints the whole
    // exchange.
    void noUnscripted() { EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript(); }
};

TEST_F(EmailEditor, ShowsTheDefaultsAndSavesTheDefaultFile)
{
    FrmSetUpEmailControl& w = shown();
    EXPECT_EQ(w.windowTitle(), "Email settings");
    // With no file in the folder the editor shows the defaults and says nothing; a missing file is
    // not a damaged one.
    EXPECT_TRUE(prompter.messages().empty());
    EXPECT_EQ(w.AddressTitle[4]->text(), "Address3:");
    EXPECT_EQ(w.txtSubject->text(), "From O|V Catalogue");
    EXPECT_TRUE(w.optOrderOPtion[0]->isChecked());
    EXPECT_FALSE(w.grpUserAddress->isHidden());
    EXPECT_TRUE(w.grpEmailBody->isHidden());
    orv::testing::expectReadable(w, "user address");
    w.TabEmailSetUp->setCurrentIndex(1);
    orv::testing::expectReadable(w, "email body, in line");
    // The two layouts swap controls: blocks hide the "option at start" box and show the header for
    // items without options, and in-line does the reverse. Switching back proves that neither
    // change sticks.
    w.optionsInBlocks->setChecked(true);
    EXPECT_TRUE(w.chkOptionAtStart->isHidden());
    EXPECT_FALSE(w.grpNoOptionsHeader->isHidden());
    orv::testing::expectReadable(w, "email body, blocks");
    w.OptionsInLine->setChecked(true);
    EXPECT_FALSE(w.chkOptionAtStart->isHidden());
    EXPECT_TRUE(w.grpNoOptionsHeader->isHidden());

    w.cmdSave->click();
    const std::string saved = file();
    EXPECT_EQ(saved.substr(0, 15), "EMAIL CONTROL\r\n");
    // 26 lines: the heading, 12 address lines, 2 for the subject, 2 for the layout and order, 4
    // for the two options, and 5 from LINEDATA to NOTEFIRST.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 26);
    noUnscripted();
}

TEST_F(EmailEditor, ActivationTellsADamagedFile)
{
    // Fifteen address lines are more than a layout takes, so the file is refused as a whole.
    // "Name:" in the first box below shows that none of the "A" lines was kept.
    std::string fifteen = "EMAIL CONTROL\r\n";
    for (int i = 0; i < 15; ++i)
        fifteen += "\"A\",\"B\"\r\n";
    paths::writeFileAtomically("C:\\Cat\\emailcontrol.txt", fifteen);
    FrmSetUpEmailControl& w = shown();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Invalid Control File");
    EXPECT_EQ(prompter.lastMessage().title, "Email control");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_EQ(w.AddressTitle[0]->text(), "Name:");

    // Unsaved edits go at the next activation; what the file lacks stays.
    w.txtSubject->setText("Changed");
    // The window is hidden first so that the following show() activates it again and rereads the
    // file.
    w.hide();
    prompter.clear();
    paths::writeFileAtomically("C:\\Cat\\emailcontrol.txt", "EMAIL CONTROL\r\n\"Who:\",\"W\"\r\n");
    w.show();
    settle();
    EXPECT_EQ(prompter.messageTexts(), Texts{"Unexpected end of file"});
    // The short file gives one title and then ends: box 0 takes "Who:", while box 1 and the
    // subject keep what the window already held.
    EXPECT_EQ(w.AddressTitle[0]->text(), "Who:");
    EXPECT_EQ(w.AddressTitle[1]->text(), "Company:");
    EXPECT_EQ(w.txtSubject->text(), "Changed");
}

TEST_F(EmailEditor, BoxChecksAndTheExclusionMatrix)
{
    FrmSetUpEmailControl& w = shown();
    w.txtColHeaders[2]->setText("Orders");
    // A column header is a single character and the last one wins, so "Orders" leaves "s".
    EXPECT_EQ(w.txtColHeaders[2]->text(), "s");

    w.AddressPrefix[0]->setText("Ref:");
    // Leaving the box runs its check. The ':' brings a warning but the text stays, and the same
    // "Ref:" in a title box further down passes without one.
    leave(*w.AddressPrefix[0]);
    EXPECT_EQ(prompter.messageTexts(),
              Texts{"a ':' as part of a tag causes problems with the SMTP mail system\r\n"
                    "Do not use as part of tags to identify data in the email"});
    EXPECT_EQ(w.AddressPrefix[0]->text(), "Ref:");
    prompter.clear();
    w.AddressTitle[0]->setText("Ref:");
    leave(*w.AddressTitle[0]);
    w.txtOptionPrompt[0]->setText(" A  \"long\"   prompt ");
    leave(*w.txtOptionPrompt[0]);
    // Quotes are dropped, the ends trimmed and runs of spaces reduced to one. The file puts the
    // prompt between quotes, so a quote inside it would end the text early.
    EXPECT_EQ(w.txtOptionPrompt[0]->text(), "A long prompt");
    EXPECT_TRUE(prompter.messages().empty());
    w.txtSubject->setText(QString(128, QLatin1Char('s')));
    leave(*w.txtSubject);
    // One character over the limit: 128 is refused and the message names both numbers.
    EXPECT_EQ(prompter.messageTexts(), Texts{"Entry Too Long at 128 ; Max Length = 127 chars"});

    // Row 2 column 4 is box 5; its mirror, row 4 column 2, is box 10.
    w.chkOptExclude[5]->setChecked(true);
    // A row has three boxes, since an option has none for itself. Row 2 owns boxes 3 to 5 for
    // columns 1, 3 and 4; row 4 owns boxes 9 to 11 for columns 1, 2 and 3.
    EXPECT_TRUE(w.chkOptExclude[10]->isChecked());
    w.chkOptExclude[10]->setChecked(false);
    EXPECT_FALSE(w.chkOptExclude[5]->isChecked());
    // Mirroring twice must lead back to the same box; otherwise ticking one of a pair could not
    // keep the other in step.
    for (int box = 0; box < 12; ++box)
        EXPECT_EQ(FrmSetUpEmailControl::excludeMirror(FrmSetUpEmailControl::excludeMirror(box)), box);

    // An exclusion listed under one slot only shows both ways.
    paths::writeFileAtomically("C:\\Cat\\emailcontrol.txt",
                               "EMAIL CONTROL\r\nOPTINLINE\r\nE,1\r\nOPT2\r\nI,\"Info\",\"INFO\",4\r\nLINEDATA\r\n"
                               "CATNAME\r\nMATNONE\r\nNOTEFIRST\r\n");
    w.hide();
    w.show();
    settle();
    // The file lists 4 under OPT2 and has no OPT4 section, yet both boxes of the pair are ticked.
    EXPECT_TRUE(w.chkOptExclude[5]->isChecked());
    EXPECT_TRUE(w.chkOptExclude[10]->isChecked());
}

TEST_F(EmailEditor, SaveChecksSendTheFocusToTheBox)
{
    FrmSetUpEmailControl& w = shown();
    // Starts on the second tab so that the failed check has to switch back to the first before it
    // can give the focus to the address box.
    w.TabEmailSetUp->setCurrentIndex(1);
    w.AddressTitle[4]->clear();
    w.cmdSave->click();
    EXPECT_EQ(prompter.lastMessage().text, "First 12 Address lines are required");
    EXPECT_EQ(prompter.lastMessage().title, "Email control");
    EXPECT_EQ(w.TabEmailSetUp->currentIndex(), 0);
    EXPECT_FALSE(w.grpUserAddress->isHidden());
    EXPECT_TRUE(w.AddressTitle[4]->hasFocus());
    EXPECT_FALSE(paths::exists("C:\\Cat\\emailcontrol.txt"));

    w.AddressTitle[4]->setText("Address3:");
    w.txtOptionPrompt[2]->setText("Quote");
    w.cmdSave->click();
    EXPECT_EQ(prompter.lastMessage().text, "Options require Col. Hdr and Email data");
    EXPECT_EQ(w.TabEmailSetUp->currentIndex(), 1);
    // The missing parts are asked for one at a time, first the column header and then the e-mail
    // data.
    EXPECT_TRUE(w.txtColHeaders[2]->hasFocus());
    w.txtColHeaders[2]->setText("Q");
    w.cmdSave->click();
    EXPECT_TRUE(w.txtEmailOption[2]->hasFocus());
    w.txtEmailOption[2]->setText("QUOTE");

    w.chkCatRef->setChecked(false);
    w.chkShortDesc->setChecked(false);
    w.cmdSave->click();
    EXPECT_EQ(prompter.lastMessage().text, "Select at least one include option");
    // None of the refused saves so far has written a file, not even a partial one.
    EXPECT_FALSE(paths::exists("C:\\Cat\\emailcontrol.txt"));

    w.chkShortDesc->setChecked(true);
    prompter.clear();
    w.cmdSave->click();
    EXPECT_TRUE(prompter.messages().empty());
    // With its three texts filled, the third slot is written as OPT3. Nothing follows the last
    // comma because it excludes no other option.
    EXPECT_NE(file().find("OPT3\r\nQ,\"Quote\",\"QUOTE\",\r\n"), std::string::npos);
}

TEST_F(EmailEditor, AFailedSaveTellsItsErrorAndTheCloseBoxGoesBack)
{
    FrmSetUpEmailControl& w = shown();
    w.DatabasePath = "C:\\Nowhere\\";
    w.cmdSave->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    // The message starts with the error number, 76 for a path that is not found. The window stays
    // open, so the edits are not lost.
    EXPECT_EQ(prompter.lastMessage().text.substr(0, 3), "76 ");
    EXPECT_TRUE(w.isVisible());

    // Closing hides the editor and shows the system utilities again; the form stays loaded.
    w.close();
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(core::Form<core::FrmSystemUtils>().isVisible());
    EXPECT_NE(core::LoadedForm<FrmSetUpEmailControl>(), nullptr);
}

}  // namespace
}  // namespace orv::utilities
