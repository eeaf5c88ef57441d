/*
 * Drives the set-up window through its real widgets, from the button in the Utilities window to
 * the files it leaves on disk. The fixture maps a temporary distribution folder to D:, registers
 * the window as an in-house tool and removes both again afterwards. Each test opens the window the
 * same way, switches tabs to bring up panels, and compares boxes, labels and saved files.
 * Questions go to a scripted prompter, so no dialog waits for a person.
 */
#include "authoring/distribution/frm_setuputils.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "authoring/settings/tests/utilitiesfixture.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::distribution {
namespace {

using orv::testing::expectReadable;
using utilities::FrmUtilities;
using utilities::testing::settle;

// The window reached from the Utilities window's in-house button, over a
// distribution folder on D:.
class SetUpUtilsWindowTest : public utilities::testing::UtilitiesTest {
protected:
    SetUpUtilsWindowTest()
    {
        paths::setDriveRoot('D', dist.path().string());
        // The blank lines at the top and the blank line inside the text are treated differently on
        // loading, so both are needed here.
        dist.write("InstMsg.txt", "\r\n\r\nWelcome to &\r\n\r\nsecond\r\n");
        dist.write("R13Msg.txt", "Load &1 menu\r\n");
        dist.write("Setup.lst", "[Setup]\r\nTitle=Lamps Library\r\nDefaultDir=c:\\LAM\r\nAppExe=LAMvb.exe\r\n"
                                "[Install_Data]\r\nDbName=LAMPS1\r\nHelpFile=LAM.hlp\r\nCdTitle=Lamps CD\r\n");
        // A real bitmap rather than placeholder bytes, because the icon checks need an image that
        // Qt can decode.
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        small.save(QString::fromStdString((dist.path() / "lamp16.bmp").string()), "BMP");
        dist.write("MnuAcad.mns", "**LAM\r\nID__1 [_Button(\"Lamps\", lamp16.bmp, ICON_32_BLANK)]^C^Clamps\r\n");
        // Only the first tool is given; it is the one behind the cmdSetUpFiles button that
        // openFromUtilities() clicks.
        FrmUtilities::InstallInHouseTools({ShowSetUpUtils, {}, {}, {}, {}});
    }
    ~SetUpUtilsWindowTest() override
    {
        // Unloads the form while D: is still mapped, so it neither outlives its folder nor carries
        // its state into the next test.
        core::UnloadForm<Frm_SetUpUtils>();
        FrmUtilities::InstallInHouseTools({});
        paths::removeDriveRoot('D');
    }

    Frm_SetUpUtils& openFromUtilities()
    {
        FrmUtilities& u = shownWindow();
        u.cmdSetUpFiles->click();
        settle();
        Frm_SetUpUtils& w = core::Form<Frm_SetUpUtils>();
        // The folder is set once the window is open; the tests' files on D: are found through it.
        w.setDistDir("D:\\");
        settle();
        return w;
    }

    orv::testing::TempDir dist;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(SetUpUtilsWindowTest, HandOverAndBackToUtilities)
{
    Frm_SetUpUtils& w = openFromUtilities();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(core::Form<FrmUtilities>().isVisible());
    EXPECT_EQ(w.windowTitle(), "Set Up For Distribution");
    EXPECT_TRUE(w.grpIntro->isVisible());
    EXPECT_TRUE(w.txtSetUpInfo->toPlainText().startsWith("Use Set Up Wizard"));
    expectReadable(w, "notes");

    QCloseEvent close;
    // sendEvent delivers at once, so `close` already holds the window's answer. The event must
    // come back refused: the window hides itself and shows Utilities again instead of closing.
    QApplication::sendEvent(&w, &close);
    settle();
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(core::Form<FrmUtilities>().isVisible());
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(SetUpUtilsWindowTest, MessageFilesLoadAndSave)
{
    Frm_SetUpUtils& w = openFromUtilities();
    // The title and database name are filled in first because the marker button further down takes
    // its replacements from them.
    w.txtProgTitle->setText("Lamps Library");
    w.txtDbName->setText("LAMPS1");
    w.tabMsgs->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(w.grpWelcome->isVisible());
    EXPECT_EQ(w.txtWelcome->toPlainText(), "Welcome to &\n\nsecond");
    expectReadable(w, "welcome");
    w.cmdUpWelcome->click();
    // Saving writes the box as shown: the leading blank lines are gone, line ends are CR LF again
    // and the text closes with exactly one.
    EXPECT_EQ(paths::readFile("D:\\InstMsg.txt"), "Welcome to &\r\n\r\nsecond\r\n");

    w.tabMsgs->setCurrentIndex(3);
    settle();
    EXPECT_EQ(w.tabCadPrompt->currentIndex(), 0);
    EXPECT_TRUE(w.grpSelCadPack->isVisible());
    w.tabCadPrompt->setCurrentIndex(1);
    settle();
    auto& r13 = w.menuRows[0];
    EXPECT_EQ(r13.text->toPlainText(), "Load &1 menu");
    r13.markers->click();
    // &1 stands for the first three letters of the database name, so LAMPS1 gives LAM.
    EXPECT_EQ(r13.text->toPlainText(), "Load LAM menu");
    expectReadable(w, "cad menus");
    // Pictures are written only when ORV_SHOTS is set in the environment; an ordinary run leaves
    // none.
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/dist58-setuputils-menus.png");
    r13.save->click();
    EXPECT_EQ(paths::readFile("D:\\R13Msg.txt"), "Load LAM menu\r\n");

    // A missing file is said and the box keeps its text.
    w.tabCadPrompt->setCurrentIndex(2);
    settle();
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Couldn't Find First Message R14Msg.txt"});
    EXPECT_EQ(w.menuRows[1].text->toPlainText(), "Text1");

    // Every panel of both tab strips reads whole; the MenuLines panel's
    // "Set Up Menu Commands From Db Name" is the longest button caption.
    for (int tab = 0; tab < 7; ++tab) {
        w.tabCadPrompt->setCurrentIndex(tab);
        settle();
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid throughout the call.
        expectReadable(w, ("cad menus, tab " + std::to_string(tab)).c_str());
    }
    for (int tab = 0; tab < 6; ++tab) {
        w.tabMsgs->setCurrentIndex(tab);
        settle();
        expectReadable(w, ("messages, tab " + std::to_string(tab)).c_str());
    }
}

TEST_F(SetUpUtilsWindowTest, SetUpDataAndIcons)
{
    Frm_SetUpUtils& w = openFromUtilities();
    w.tabMsgs->setCurrentIndex(5);
    settle();
    // These boxes are filled from Setup.lst without a click, whereas title, database name and help
    // file are checked only after cmdGetFromIni.
    EXPECT_EQ(w.txtInstallDir->text(), "c:\\LAM");
    EXPECT_EQ(w.txtExeName->text(), "LAMvb.exe");
    EXPECT_EQ(w.txtCdTitle->text(), "Lamps CD");
    EXPECT_EQ(w.txtRegKey->text(), "");  // missing key: empty
    w.cmdGetFromIni->click();
    EXPECT_EQ(w.txtProgTitle->text(), "Lamps Library");
    EXPECT_EQ(w.txtDbName->text(), "LAMPS1");
    EXPECT_EQ(w.txtHelpFile->text(), "LAM.hlp");
    // cmdFileSet keeps the part before the backslash, so the box needs a full key first; XYZ then
    // becomes LAM.
    w.txtRegKey->setText("TVK_Part_Library\\XYZ");
    w.cmdFileSet->click();
    EXPECT_EQ(w.txtRegKey->text(), "TVK_Part_Library\\LAM");
    EXPECT_EQ(w.txtSectMark->text(), "**LAM");
    expectReadable(w, "set-up data");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/dist58-setuputils-data.png");

    // The run reports on the prompt label and fills the template's keys.
    w.cmdSetUpListUp->click();
    EXPECT_EQ(w.lblPrompt->text(), "Finished");
    EXPECT_NE(paths::readFile("D:\\Setup.lst").find("DefaultDir=c:\\LAM\r\n"), std::string::npos);
    EXPECT_FALSE(paths::exists("D:\\Setup.New"));

    w.tabMsgs->setCurrentIndex(4);
    settle();
    EXPECT_EQ(w.lblAcadLine[0]->text().toStdString(),
              "ID__1 [_Button(\"Lamps\", lamp16.bmp, ICON_32_BLANK)]^C^Clamps");
    EXPECT_FALSE(w.cmdIco16[0]->icon().isNull());
    // ICON_32_BLANK names no image file, so the large button must stay without an icon.
    EXPECT_TRUE(w.cmdico32[0]->icon().isNull());
    // Queued before the click, because the browse button asks for its file while the click is
    // being handled.
    prompter.answerFile("D:\\lamp16.bmp");
    w.cmdBrowseIcon32[2]->click();
    EXPECT_EQ(prompter.lastFileDialog().filter, "Icon32 | *.bmp");
    EXPECT_EQ(w.txtFile32[2]->text(), "D:\\lamp16.bmp");
    EXPECT_FALSE(w.cmdico32[2]->icon().isNull());
    expectReadable(w, "icons");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        w.grab().save("/tmp/dist58-setuputils-icons.png");
}

}  // namespace
}  // namespace orv::distribution
