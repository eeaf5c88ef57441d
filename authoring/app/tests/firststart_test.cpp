// A new user's first session on a fresh installation, offscreen, with the
// real start-up, main window and item editor: the first start asks for the
// currency, a priced item is saved, Preview finds the viewer, Help answers
// and a map material reaches the CAD map folder.

#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTextBrowser>
#include <QUrl>
#include <QToolButton>

#include "authoring/app/installation.h"
#include "authoring/app/tests/nowaitclock.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/components/cadmaterial.h"
#include "authoring/core/appstate.h"
#include "authoring/core/databaselocation.h"
#include "authoring/core/listfill.h"
#include "authoring/core/forms.h"
#include "authoring/core/frmsetupcataloguedata.h"
#include "authoring/core/helpviewer.h"
#include "authoring/core/startup.h"
#include "authoring/core/viewerplace.h"
#include "authoring/items/frmproductaddedit.h"
#include "authoring/mainwindow/frm_select_a_range.h"
#include "authoring/mainwindow/otherwindows.h"
#include "authoring/schema/params.h"
#include "authoring/settings/frmutilities.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings.h"
#include "platform/testsupport/readable.h"
#include "platform/testsupport/rows.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::app {
namespace {

namespace fs = std::filesystem;

using testing::NoWaitClock;

// Each test runs against its own installation in a temporary folder, but settings, application
// state, start-up clock, forms and prompter are shared by the whole process. SetUp therefore
// replaces them and TearDown puts them back or clears them, so the tests can run in any order.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings can outlast a test, so both keys go before the installation is prepared; a
        // leftover value could lead the start to another test's folder.
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
        data = temp.path() / "orvanta";
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // prepared folder.
        ASSERT_EQ(PrepareInstallation(data.string(), {ORV_VIEWER_PROGRAM, ORV_HELP_PAGES}),
                  PrepareResult::Prepared);
        // The clock is a member and dies with the fixture, so the earlier pointer is kept for
        // TearDown to put back.
        previousClock = core::setStartUpClock(&clock);
        core::resetAppState();
        // Start-up gets its main window from this factory; the cast in mainWindow() relies on it
        // making this type.
        core::setMainWindowFactory([] { return new mainwindow::Frm_Select_a_Range(); });
        mainwindow::frmProductAddEdit::Install({
            [] { core::Form<items::frmProductAddEdit>().SetUpKinds(); },
            [](std::int32_t) {},
        });
    }
    void TearDown() override
    {
        // The windows go first, while the application state and the hooks they may use are still
        // in place.
        core::UnloadForm<items::frmProductAddEdit>();
        core::UnloadMainWindow();
        // Windows still open are only hidden, not deleted, so they do not show in the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        mainwindow::frmProductAddEdit::Install({});
        core::resetAppState();
        core::setStartUpClock(previousClock);
        settings::removeKey(settings::DataEntryKey);
        settings::removeKey(paths::DrivesKey);
    }

    // The ordinary start; the author answers the catalogue settings dialog
    // with `currency` when it comes. Returns the title it showed, or
    // "<not asked>".
    std::string start(const QString& currency)
    {
        // Stays as it is when the dialog never comes, which lets a test tell "not asked" from any
        // title shown.
        std::string shownTitle = "<not asked>";
        QTimer author;
        // The dialog is modal and holds up core::Main, so it has to be answered from inside its
        // own event loop. The captured locals are safe to refer to because the timer ends with
        // this function.
        QObject::connect(&author, &QTimer::timeout, [&] {
            // Gives null when no modal window is up or it is another one; the next timeout simply
            // looks again.
            auto* dialog = qobject_cast<core::FrmSetUpCatalogueData*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownTitle = dialog->txtManuTitle->toPlainText().toStdString();
            orv::testing::expectReadable(*dialog, "title filled in");
            dialog->txtCurrencySymbol->setText(currency);
            dialog->cmdExit->click();
        });
        // A zero interval fires whenever the event loop is idle. The timer must be running before
        // core::Main, which would otherwise wait for an answer.
        author.start(0);
        core::Main(core::StartMode::Ordinary);
        author.stop();
        return shownTitle;
    }

    // Valid only while a main window is loaded, that is after start() and before
    // UnloadMainWindow(); the cast result is not checked.
    mainwindow::Frm_Select_a_Range& mainWindow()
    {
        return *dynamic_cast<mainwindow::Frm_Select_a_Range*>(core::LoadedMainWindow());
    }

    orv::testing::TempDir temp;
    fs::path data;
    NoWaitClock clock;
    core::StartUpClock* previousClock = nullptr;
    // Declared before the object that installs it: members are destroyed in reverse order, so the
    // prompter is uninstalled before it goes.
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
};

TEST_F(FirstStart, AsksForTheCurrencyOnceAndSavesAnItemPricedInEach)
{
    // The title is read before the dialog is closed, so this shows that it came up already filled
    // in.
    EXPECT_EQ(start(QStringLiteral("\u20AC")), MasterTitle);
    dao::Database& db = core::catDb();
    EXPECT_EQ(schema::Params(db).read(schema::params::CurrencySymbol), "\u20AC");
    EXPECT_EQ(schema::Params(db).read(schema::params::CatalogueTitle), MasterTitle);
    EXPECT_FALSE(settings::value(settings::DataEntryKey, "AskCatalogueSettings"));
    EXPECT_EQ(mainWindow().windowTitle().toStdString(), MasterTitle);

    // A category and, in the item editor, a picture item priced in "each".
    const categories::NewCategory lamps =
        categories::CreateCategory(db, "00", 0, "C:\\Catalogues\\Lamps", "", "Lamps");
    ASSERT_TRUE(lamps.created);
    // The current category is set by hand instead of being picked in the main window; the new one
    // serves as both current and top range.
    categories::CurrentRange().CurrentRangePath = "C:\\Catalogues\\Lamps";
    categories::CurrentRange().CurrentRangeID = lamps.rangeId;
    categories::CurrentRange().TopRangeID = lamps.rangeId;
    items::frmProductAddEdit& editor = core::Form<items::frmProductAddEdit>();
    editor.SetUpKinds();
    EXPECT_EQ(editor.lblCurrency->text().toStdString(), "\u20AC");
    // The kind is found by its item data, 6, not by its position in the list.
    editor.cmbKindSelect->setCurrentIndex(core::findItemData(*editor.cmbKindSelect, 6));
    editor.chkNew->setChecked(true);
    editor.txtProductID->setText(QStringLiteral("reading lamp"));
    editor.txtShort->setText(QStringLiteral("a reading lamp"));
    editor.txtPrice->setText(QStringLiteral("19.99"));
    editor.Lst_Units->setCurrentIndex(editor.Lst_Units->findText(QStringLiteral("each")));
    // findText gives -1 for a missing unit and would leave nothing selected, so the test stops
    // here before saving.
    ASSERT_GE(editor.Lst_Units->currentIndex(), 0);
    editor.cmdUpdate->click();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();

    // The inner join drops a price whose UnitsID matches no unit, so an empty result means either
    // no price or no valid unit.
    dao::Recordset price = db.openRecordset(
        "SELECT tblPoductPrice.Price, tblUnitsForPriceing.UnitsDescription FROM tblPoductPrice "
        "INNER JOIN tblUnitsForPriceing ON tblPoductPrice.UnitsID = tblUnitsForPriceing.UnitsID",
        dao::RecordsetType::Snapshot);
    ASSERT_FALSE(price.eof());
    // 19.99 has no exact binary form; anything within 0.0001 of it passes.
    EXPECT_NEAR(price.field("Price").toDouble(), 19.99, 1e-4);
    EXPECT_EQ(price.field("UnitsDescription").toText(), "each");
    price.close();

    // Read back in the editor: the item picked again shows its price and unit.
    editor.lstProductID->setCurrentRow(-1);
    // Row 0 may already be current, and choosing it again would signal no change; going through -1
    // forces the editor to reload the item.
    editor.lstProductID->setCurrentRow(0);
    EXPECT_EQ(editor.txtPrice->text().toStdString(), "19.99");
    EXPECT_EQ(editor.Lst_Units->currentText().toStdString(), "each");

    // The next start does not ask again.
    core::UnloadForm<items::frmProductAddEdit>();
    core::UnloadMainWindow();
    core::resetAppState();
    // "$" would be typed only if the dialog came up, so the returned text alone proves that it did
    // not.
    EXPECT_EQ(start(QStringLiteral("$")), "<not asked>");
}

TEST_F(FirstStart, PreviewStartsTheInstalledViewerFromTheCatalogueFolder)
{
    start(QStringLiteral("\u00A3"));
    mainWindow().findChild<QPushButton*>("cmdRunViewer")->click();
    ASSERT_EQ(prompter.launches().size(), 1u) << prompter.transcript();
    const ui::LaunchRequest& launched = prompter.lastLaunch();
    EXPECT_TRUE(launched.arguments.empty());
    // The program found lies in the catalogue folder and is the viewer.
    const fs::path program = paths::toNative(launched.program);
    EXPECT_TRUE(fs::equivalent(program.parent_path(), data / "Catalogues"));
    // equivalent() compares the files themselves, not their paths. With the check above, the
    // program lies in the catalogue folder and yet is the very same file as the built viewer: a
    // link, not a copy.
    EXPECT_TRUE(fs::equivalent(program, ORV_VIEWER_PROGRAM));
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
}

// A catalogue chosen in a folder of its own (as System Settings' Browse for
// Database chooses one) has no viewer beside it until Preview puts the
// installed one there and starts it.
TEST_F(FirstStart, PreviewOfACatalogueChosenInAnotherFolder)
{
    core::setInstalledViewer(ORV_VIEWER_PROGRAM);  // as the program does at start
    start(QStringLiteral("\u00A3"));
    const fs::path catalogue = paths::toNative(core::appState().CurrentCatalogue.CatDbFullPath);
    const fs::path elsewhere = temp.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(catalogue, elsewhere / catalogue.filename());
    // The first start served only to learn the catalogue's path. Window and state are dropped so
    // that the next start reads the location written below.
    core::UnloadMainWindow();
    core::resetAppState();
    core::writeDatabaseLocation(core::splitDatabasePath(paths::fromNative((elsewhere / catalogue.filename()).string())));
    start(QStringLiteral("\u00A3"));
    // Without this the test could pass on the original catalogue, which already has a viewer
    // beside it.
    ASSERT_TRUE(fs::equivalent(paths::toNative(core::appState().CurrentCatalogue.CatDbFullPath),
                               elsewhere / catalogue.filename()));
    // Shows that the viewer found later was put there by the click and not by the start.
    ASSERT_FALSE(fs::exists(elsewhere / "ovview"));

    mainWindow().findChild<QPushButton*>("cmdRunViewer")->click();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    ASSERT_EQ(prompter.launches().size(), 1u) << prompter.transcript();
    const fs::path program = paths::toNative(prompter.lastLaunch().program);
    EXPECT_TRUE(fs::equivalent(program.parent_path(), elsewhere));
    EXPECT_TRUE(fs::equivalent(program, ORV_VIEWER_PROGRAM));
    // This setting is process-wide too and TearDown does not touch it, so the test clears it
    // itself.
    core::setInstalledViewer({});
}

// The real help viewer: pages show in the help window, its boxes are
// recorded.
class HelpViewer final : public ui::QtPrompter {
public:
    // Records the request and answers OK at once, since a real box would wait for a click;
    // everything else stays as in QtPrompter.
    ui::Answer message(const ui::MessageRequest& request) override
    {
        said.push_back(request);
        return ui::Answer::OK;
    }
    std::vector<ui::MessageRequest> said;
};

// The file of the page the help window shows; empty when none is up.
std::string shownHelpPage()
{
    QWidget* window = ui::helpWindow();
    // A hidden window counts as none, because TearDown hides windows without deleting them.
    if (!window || !window->isVisible())
        return {};
    const QUrl source = window->findChild<QTextBrowser*>("txtHelpPage")->source();
    return fs::path(source.toLocalFile().toStdString()).filename().string();
}

TEST_F(FirstStart, HelpShowsItsPagesAndAMissingPageSaysSo)
{
    start(QStringLiteral("\u00A3"));
    HelpViewer viewer;
    {
        // Takes the place of the fixture's scripted prompter until the block ends, before the
        // viewer is destroyed.
        ui::ScopedPrompter real(viewer);
        std::vector<std::string> shown;
        mainWindow().findChild<QPushButton*>("cmdHelp")->click();
        shown.push_back(shownHelpPage());
        // Every context number the windows pass has its page.
        const std::int32_t topics[] = {888,        600000000,  600000050,  103030200,  103030300,  104000000,
                                       105000000,  1100010050, 1100010150, 1100010250, 1100010350, 1100010360,
                                       1100010380, 1100010450, 3520,       5100,       5200,       5250,
                                       5300,       5400,       5500,       5810,       3515,       700000000,
                                       700000026,  500000000,  1100005000};
        std::vector<std::string> want{"index.htm"};
        for (std::int32_t topic : topics) {
            // A page is named after its number, so 3520 must show 3520.htm. The lists are compared
            // once at the end, so a failure shows every topic that went wrong.
            core::ShowHelpTopic(topic);
            shown.push_back(shownHelpPage());
            want.push_back(std::to_string(topic) + ".htm");
        }
        EXPECT_EQ(shown, want);
        EXPECT_TRUE(viewer.said.empty());

        // A page that is missing: the author is told which, and why.
        fs::remove(data / "Catalogues" / "_HlvHelp_" / "888.htm");
        core::ShowHelpTopic(888);
        ASSERT_EQ(viewer.said.size(), 1u);
        EXPECT_EQ(viewer.said[0].title, "Help");
        EXPECT_EQ(viewer.said[0].text, "The help page for this topic (888) cannot be shown.\r\n"
                                       "File: " + (data / "Catalogues" / "_HlvHelp_" / "888.htm").string() +
                                       "\r\nCause: the file does not exist\r\n"
                                       "The contents page opens instead.");
        // After the message the contents page takes the missing page's place, so Help never ends
        // on an empty window.
        EXPECT_EQ(shownHelpPage(), "index.htm");
        // TearDown would only hide the help window, so it is deleted here.
        delete ui::helpWindow();
    }
}

TEST_F(FirstStart, AMapMaterialIsCopiedIntoTheMapFolder)
{
    start(QStringLiteral("\u00A3"));
    EXPECT_EQ(core::globals().CadMapDir, "C:\\CadMaps");
    // The Utilities window shows it.
    {
        auto& utilities = core::Form<utilities::FrmUtilities>();
        utilities.show();
        // Lets the events of showing the window run before its field is read.
        QApplication::processEvents();
        EXPECT_EQ(utilities.txtMapPath->text().toStdString(), "C:\\CadMaps");
        utilities.cmdExit->click();
        core::UnloadForm<utilities::FrmUtilities>();
    }
    dao::Database& db = core::catDb();
    // FileName has no extension; with FileType 3 the material is expected to lead to oak.jpg, the
    // file written below.
    orv::testing::addRow(db, "tblMaterialPart",
                         {{"MaterialID", 7}, {"MapType", 1}, {"FileName", "oak"}, {"FileType", 3},
                          {"ImgX", 100.0}, {"ImgY", 50.0}});
    const std::string maps = core::appState().CurrentCatalogue.CatMapsPath;
    paths::createDirectories(maps);
    // The content is plain text, not a picture, so the test holds only while the file is copied
    // without being decoded.
    paths::writeFileAtomically(paths::join(maps, "oak.jpg"), "a map");

    components::LoadMaterialForCad(7);
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    EXPECT_EQ(paths::readFile("C:\\CadMaps\\oak.jpg"), "a map");
    // The same file seen by its native path, which shows that C:\CadMaps stands for the CadMaps
    // folder inside the installation.
    EXPECT_TRUE(fs::is_regular_file(data / "CadMaps" / "oak.jpg"));
}

}  // namespace
}  // namespace orv::app

