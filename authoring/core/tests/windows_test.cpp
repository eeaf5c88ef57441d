#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "authoring/core/appstate.h"
#include "authoring/core/frmabout.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/frmsplash.h"
#include "corefixture.h"
#include "platform/testsupport/readable.h"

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

class CatalogueSettingsTest : public CoreTest {
protected:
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
        dialog.reset();
        db.close();
        CoreTest::TearDown();
    }
    void enter(const std::string& title, const std::string& symbol)
    {
        dialog->txtManuTitle->setPlainText(QString::fromStdString(title));
        dialog->txtCurrencySymbol->setText(QString::fromStdString(symbol));
        dialog->cmdExit->click();
    }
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
    dialog->reject();
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CatalogueSettingsTest, SymbolWithoutTitleIsStoredAndTheTitleAskedFor)
{
    enter("", "$");
    EXPECT_EQ(currencySymbol(), "$");
    EXPECT_TRUE(titlesStored().empty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Enter catalogue title");
    EXPECT_EQ(prompter.lastMessage().title, "Catalogue settings");
    EXPECT_EQ(prompter.lastMessage().icon, ui::Icon::Critical);
    EXPECT_TRUE(dialog->isVisible());

    enter("  Lamps  and\r\nLights ", "\u20AC");
    EXPECT_EQ(currencySymbol(), "\u20AC");
    EXPECT_EQ(titlesStored(), std::vector<std::string>{"Lamps and Lights"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CatalogueSettingsTest, TooLongTextsStoreNothing)
{
    enter(std::string(51, 'T'), "$");
    enter("Lamps", std::string(11, '$'));
    EXPECT_EQ(currencySymbol(), std::nullopt);
    EXPECT_TRUE(titlesStored().empty());
    EXPECT_EQ(prompter.messages().size(), 2u);
    EXPECT_TRUE(dialog->isVisible());

    enter(std::string(50, 'T'), "");
    EXPECT_EQ(titlesStored(), std::vector<std::string>{std::string(50, 'T')});
    EXPECT_EQ(currencySymbol(), std::nullopt);
}

}  // namespace
}  // namespace orv::core::testing
