/*
 * Drives the program's windows as a user would, by filling boxes and clicking buttons, then checks
 * what is shown, recorded or stored. The first tests cover the splash, About and help windows,
 * including how help affects activation counting. The CatalogueSettingsTest fixture adds a
 * catalogue database and an open settings dialog, whose results are read back from tblParams and
 * from the main window's titles.
 */
#include <filesystem>

#include <QApplication>
#include <QLabel>
#include <QTextBrowser>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "authoring/core/activation.h"
#include "authoring/core/appstate.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsplash.h"
#include "authoring/core/helpviewer.h"
#include "corefixture.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/helpwindow.h"

namespace orv::core::testing {
namespace {

using WindowsTest = CoreTest;

TEST_F(WindowsTest, SplashAndAboutShowTheVersion)
{
    FrmSplash splash;
    EXPECT_EQ(splash.lblVersion->text(), "Orvanta Halvern");
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    splash.show();
    orv::testing::expectReadable(splash, "splash");

    FrmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Orvanta");
    EXPECT_EQ(about.grpAboutTitle->text(), "Orvanta Halvern");
    about.show();
    orv::testing::expectReadable(about, "about");
    about.cmdHelpAbout->click();
    ASSERT_EQ(prompter.helpRequests().size(), 1u);
    EXPECT_EQ(prompter.lastHelp().context, 888);
    about.cmdBack->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
}

// The "?" of the About window through the program's help: the shipped page
// in the help window, or a box naming the page's file and why it is not shown.
TEST_F(WindowsTest, AboutHelpShowsThePageOrNamesItsFile)
{
    namespace fs = std::filesystem;
    fs::create_directories(temp.path() / "_HlvHelp_");
    fs::copy_file(fs::path(ORV_MAKER_HELP_PAGES) / "888.htm", temp.path() / "_HlvHelp_" / "888.htm");
    // The page is looked up as 888.htm in the folder of this path, so the folder is what matters
    // here.
    globals().HelpFile = temp.windowsPath() + "\\_HlvHelp_\\ov_hlv.hlp";
    // Passes requests on to the real help window; the test above only needs them recorded.
    prompter.passHelpTo(ui::showHelpPage);
    FrmAbout about;
    about.show();

    about.cmdHelpAbout->click();
    QWidget* help = ui::helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle().left(7), "Help - ");
    EXPECT_FALSE(help->findChild<QTextBrowser*>("txtHelpPage")->toPlainText().isEmpty());
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    orv::testing::expectReadable(*help, "help page");
    if (qEnvironmentVariableIsSet("ORV_SHOTS"))
        help->grab().save(qEnvironmentVariable("ORV_SHOTS") + QStringLiteral("/help_ovmaker.png"));
    help->close();

    // With the page gone, the same button must lead to the message box. Its answer is queued
    // before the click because the click does not return until the box is answered.
    fs::remove(temp.path() / "_HlvHelp_" / "888.htm");
    prompter.answerMessage(ui::Answer::OK);
    about.cmdHelpAbout->click();
    ASSERT_EQ(prompter.messages().size(), 1u) << prompter.transcript();
    EXPECT_EQ(prompter.lastMessage().text, "The help page for this topic (888) cannot be shown.\r\nFile: " +
                                               (temp.path() / "_HlvHelp_" / "888.htm").string() +
                                               "\r\nCause: the file does not exist");
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
    globals().HelpFile.clear();
}

// Coming back to a window from the help window is no activation of it (help
// was another program once), coming from another window of the program is.
TEST_F(WindowsTest, LeavingTheHelpWindowIsNoActivation)
{
    temp.write("_HlvHelp_/888.htm", "<html><body>About</body></html>");
    globals().HelpFile = temp.windowsPath() + "\\_HlvHelp_\\ov_hlv.hlp";
    prompter.passHelpTo(ui::showHelpPage);
    QWidget window, other;
    int activations = 0;
    new ActivationTracker(window, [&] { ++activations; });
    window.show();
    other.show();
    // The events are processed at once so that the activation has reached the tracker before the
    // count is read.
    const auto activate = [](QWidget& w) {
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
    };
    activate(other);
    // Showing the windows may already have counted an activation, so the test measures from here,
    // with the other window active.
    const int before = activations;
    activate(window);
    EXPECT_EQ(activations, before + 1) << "from another window";

    ShowHelpTopic(888);
    QWidget* help = ui::helpWindow();
    ASSERT_NE(help, nullptr);
    activate(*help);
    activate(window);
    // Unchanged since the first return: neither leaving for the help window nor coming back from
    // it adds to the count.
    EXPECT_EQ(activations, before + 1) << "back from help";
    help->close();
    globals().HelpFile.clear();
    EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript();
}

class CatalogueSettingsTest : public CoreTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base must be called by hand, and first.
    // The dialog gets its database before it is shown.
    void SetUp() override
    {
        CoreTest::SetUp();
        makeCatalogueDatabase(temp.windowsPath() + "\\cat.mdb");
        db = open(temp.windowsPath() + "\\cat.mdb");
        dialog = std::make_unique<FrmSetUpCatalogueData>();
        dialog->Db = db;
        dialog->show();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the dialog holds the database it was given, so it goes before
        // the database is closed.
        dialog.reset();
        db.close();
        CoreTest::TearDown();
    }
    // The click runs the dialog's checks and saving before it returns, so tests can look at the
    // results straight away.
    void enter(const std::string& title, const std::string& symbol)
    {
        dialog->txtManuTitle->setPlainText(QString::fromStdString(title));
        dialog->txtCurrencySymbol->setText(QString::fromStdString(symbol));
        dialog->cmdExit->click();
    }
    // No value means that there is no row at all, as distinct from a row holding an empty text.
    std::optional<std::string> currencySymbol()
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = 'CurrencySymbol'");
        if (rs.eof())
            return std::nullopt;
        return rs.field("StrVal").toText();
    }
    std::vector<std::string> titlesStored() { return mainWindow() ? mainWindow()->titles : std::vector<std::string>{}; }

    dao::Database db;
    std::unique_ptr<FrmSetUpCatalogueData> dialog;
};

TEST_F(CatalogueSettingsTest, StartsEmptyAndCannotBeClosedWithoutATitle)
{
    EXPECT_EQ(dialog->windowTitle(), "Catlogue Settings");
    EXPECT_TRUE(dialog->txtManuTitle->toPlainText().isEmpty());
    EXPECT_TRUE(dialog->txtCurrencySymbol->text().isEmpty());
    orv::testing::expectReadable(*dialog, "empty");
    // Neither way of dismissing the dialog may work while the title is missing.
    dialog->reject();
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CatalogueSettingsTest, SymbolWithoutTitleIsStoredAndTheTitleAskedFor)
{
    // A missing title does not hold back the symbol: it is stored, and the dialog stays open to
    // ask for the title.
    enter("", "$");
    EXPECT_EQ(currencySymbol(), "$");
    EXPECT_TRUE(titlesStored().empty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Enter catalogue title");
    EXPECT_EQ(prompter.lastMessage().title, "Catalogue settings");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(dialog->isVisible());

    // The title is stored cleaned, with the line break as one blank, and the new symbol replaces
    // the "$" saved before.
    enter("  Lamps  and\r\nLights ", "\u20AC");
    EXPECT_EQ(currencySymbol(), "\u20AC");
    EXPECT_EQ(titlesStored(), std::vector<std::string>{"Lamps and Lights"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CatalogueSettingsTest, TooLongTextsStoreNothing)
{
    // Unlike a missing title, an overlong text blocks both values: the good "$" is not stored
    // beside a title of 51 characters, nor "Lamps" beside a symbol of 11. Each attempt gives one
    // message.
    enter(std::string(51, 'T'), "$");
    enter("Lamps", std::string(11, '$'));
    EXPECT_EQ(currencySymbol(), std::nullopt);
    EXPECT_TRUE(titlesStored().empty());
    EXPECT_EQ(prompter.messages().size(), 2u);
    EXPECT_TRUE(dialog->isVisible());

    // 50 characters are just allowed, and an empty symbol creates no row.
    enter(std::string(50, 'T'), "");
    EXPECT_EQ(titlesStored(), std::vector<std::string>{std::string(50, 'T')});
    EXPECT_EQ(currencySymbol(), std::nullopt);
}

}  // namespace
}  // namespace orv::core::testing
