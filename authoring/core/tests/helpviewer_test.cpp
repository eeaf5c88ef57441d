/*
 * Tests the parts of the core that work around an open catalogue: starting and placing the viewer,
 * choosing the help file, turning a currency symbol into a keyword, and loading and saving image
 * settings. The tests share one fixture, which makes a new catalogue database in the temp folder.
 * They set process-wide state such as appState() or globals(), call the function, then compare the
 * rows in the database or the boxes, launches and help requests that the prompter recorded. The
 * installed viewer and installed help pages are process-wide too, so the tests that set them clear
 * them before they end.
 */
#include "authoring/core/helpviewer.h"

#include <filesystem>

#include "authoring/core/appstate.h"
#include "authoring/core/imageparams.h"
#include "authoring/core/viewerplace.h"
#include "corefixture.h"
#include "platform/paths/paths.h"

namespace orv::core::testing {
namespace {

// Gives each test its own open cat.mdb. The aliases further down, such as LaunchViewerTest, are
// this same class, so their tests get the same set-up and differ in group name alone.
class CatalogueTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        makeCatalogueDatabase(temp.windowsPath() + "\\cat.mdb");
        db = open(temp.windowsPath() + "\\cat.mdb");
    }
    void TearDown() override
    {
        // The handle is closed before the base tear-down, the reverse of the order in SetUp().
        db.close();
        CoreTest::TearDown();
    }
    // Puts a row straight into tblKeyword without touching the WordID counter in tblParams, so a
    // test can have words that the counter knows nothing of.
    void addKeyword(int wordId, const std::string& word, int flags, int wordNum)
    {
        dao::Recordset rs = db.openRecordset("tblKeyword");
        rs.addNew();
        rs.setField("WordID", wordId);
        rs.setField("KeyWord", word);
        rs.setField("Flags", flags);
        rs.setField("WordNum", wordNum);
        rs.update();
    }
    struct Word {
        int wordId;
        std::string keyWord;
        int flags;
        int wordNum;
        // Member-wise equality lets a test compare the whole table with one EXPECT_EQ on vectors.
        bool operator==(const Word&) const = default;
    };
    std::vector<Word> keywords()
    {
        // The rows are sorted by WordID, so the result does not depend on the order in which they
        // were added.
        std::vector<Word> words;
        for (dao::Recordset rs = db.openRecordset("SELECT * FROM tblKeyword ORDER BY WordID"); !rs.eof(); rs.moveNext())
            words.push_back({rs.field("WordID").toInt(), rs.field("KeyWord").toText(), rs.field("Flags").toInt(),
                             rs.field("WordNum").toInt()});
        return words;
    }
    // Gives the value as text, taking IntVal where StrVal is null: a row with IntVal 120 and no
    // StrVal gives "120". A missing or repeated row gives a marker in angle brackets instead, so a
    // plain comparison with the wanted value also fails when the row was never written or was
    // written twice.
    std::string param(const std::string& name)
    {
        dao::Recordset rs = db.openRecordset("SELECT * FROM tblParams WHERE Parameter = ?", {dao::Value(name)});
        if (rs.eof())
            return "<missing>";
        if (rs.recordCount() != 1)
            return "<" + std::to_string(rs.recordCount()) + " rows>";
        return rs.field("StrVal").isNull() ? std::to_string(rs.field("IntVal").toInt()) : rs.field("StrVal").toText();
    }

    dao::Database db;
};

using CurrencySymbolTest = CatalogueTest;

TEST_F(CurrencySymbolTest, SymbolBecomesAPriceWordOnce)
{
    SetCurrencySymbol(db, "$");
    // The repeat has to find the word already there: it must neither add a second row nor move the
    // counter on.
    SetCurrencySymbol(db, "$");
    EXPECT_EQ(param("CurrencySymbol"), "$");
    // WordID from the counter, which did not exist: 1, and the counter then holds 2.
    EXPECT_EQ(keywords(), (std::vector<Word>{{1, "$", 32, 23}}));
    EXPECT_EQ(param("WordID"), "2");

    // A second symbol replaces the setting and takes the counter's 2 as its WordID, while the
    // keyword of the first symbol stays in the table.
    SetCurrencySymbol(db, "\u20AC");
    EXPECT_EQ(param("CurrencySymbol"), "\u20AC");
    EXPECT_EQ(keywords(), (std::vector<Word>{{1, "$", 32, 23}, {2, "\u20AC", 32, 23}}));
}

// The setting changes each time but the keyword table does not. "EUR" counts as present because of
// the row "eur", although that row has flags 2 and word number 150 rather than the 32 and 23 a new
// symbol gets.
TEST_F(CurrencySymbolTest, ExistingWordOfAnySpellingCaseOrTypeIsLeftAlone)
{
    addKeyword(7, "\u00A3", 32, 23);
    addKeyword(8, "eur", 2, 150);
    const std::vector<Word> before = keywords();
    for (const char* symbol : {"\u00A3", "EUR"}) {
        SetCurrencySymbol(db, symbol);
        EXPECT_EQ(param("CurrencySymbol"), symbol);
        EXPECT_EQ(keywords(), before);
    }
}

using LaunchViewerTest = CatalogueTest;

TEST_F(LaunchViewerTest, StartsTheViewerOfTheCatalogueFolderInAnyLetterCase)
{
    CatalogueState& c = appState().CurrentCatalogue;
    c.CatDrive = "Z";
    // The state keeps drive and folder apart, so the first three characters go: "Z:\tmp\x" becomes
    // "tmp\x".
    c.CatDir = temp.windowsPath().substr(3) + "\\Lamps";

    // No installed viewer to place: the box says where Preview looked and
    // how to put the viewer there.
    const std::string told = "Couldn't find Viewer Application\r\n\r\nLooked for " +
                             (temp.path() / "Lamps" / "ovview").string() +
                             "\r\nCopy the viewer program ovview into that folder (it is built beside ovmaker).";
    LaunchViewer();  // no folder
    temp.write("Lamps/readme.txt", "");
    LaunchViewer();  // no viewer
    // A folder that does not exist and a folder without the viewer each give one box, with the
    // same text.
    ASSERT_EQ(prompter.messages().size(), 2u);
    EXPECT_EQ(prompter.messages().front().text, told);
    EXPECT_EQ(prompter.lastMessage().text, told);
    EXPECT_EQ(prompter.lastMessage().buttons, ui::Buttons::OK);
    EXPECT_EQ(prompter.lastMessage().title, "");
    EXPECT_TRUE(prompter.launches().empty());
    // A Preview that failed must not leave an ovview entry behind.
    EXPECT_FALSE(paths::exists(c.CatDrive + ":\\" + c.CatDir + "\\ovview"));

    // The file is written as "Ovview" but the launch names "ovview": the search ignores letter
    // case, and the program is named in the fixed spelling, not as it stands on disk.
    temp.write("Lamps/Ovview", "");
    LaunchViewer();
    ASSERT_EQ(prompter.launches().size(), 1u);
    EXPECT_EQ(prompter.lastLaunch().program, "Z:/" + c.CatDir + "/ovview");
    EXPECT_TRUE(prompter.lastLaunch().arguments.empty());
    // The count is still the two boxes from before, so the successful start showed none.
    EXPECT_EQ(prompter.messages().size(), 2u);
}

// Without a HelpFile the path is built from RegDbDrive and RegDbPath at each request, so the
// change between the first two calls shows at once. Drive D with path Cats gives
// D:\Cats\_HlvHelp_, and an empty path gives D:\_HlvHelp_ with no doubled backslash.
TEST_F(CatalogueTest, HelpTopicsComeFromTheHelpFileBesideTheSystemDatabase)
{
    appState().RegPaths.RegDbDrive = "D";
    appState().RegPaths.RegDbPath = "Cats";
    ShowHelpTopic(888);
    appState().RegPaths.RegDbPath.clear();
    ShowHelpTopic(600000000);
    // Once set, HelpFile is used as it is and the registered drive and path no longer matter.
    globals().HelpFile = "E:\\Set\\_HlvHelp_\\ov_hlv.hlp";
    ShowHelpTopic(1);

    const std::vector<ui::HelpRequest> shown = prompter.helpRequests();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], (ui::HelpRequest{"D:\\Cats\\_HlvHelp_\\ov_hlv.hlp", ui::HelpCommand::Context, 888}));
    EXPECT_EQ(shown[1], (ui::HelpRequest{"D:\\_HlvHelp_\\ov_hlv.hlp", ui::HelpCommand::Context, 600000000}));
    EXPECT_EQ(shown[2], (ui::HelpRequest{"E:\\Set\\_HlvHelp_\\ov_hlv.hlp", ui::HelpCommand::Context, 1}));
}

// A help folder that lacks a page (a catalogue chosen with Browse for
// Database) shows the installed page; a page the folder has is shown as it
// is, whatever the installed pages hold; where neither has it, the folder's
// page is the one named. Nothing is written into the folder.
TEST_F(CatalogueTest, PagesTheHelpFolderLacksComeFromTheInstalledPages)
{
    namespace fs = std::filesystem;
    temp.write("installed/600000000.htm", "installed settings");
    temp.write("installed/888.htm", "installed about");
    temp.write("installed/index.htm", "installed contents");
    temp.write("shared/_HlvHelp_/888.htm", "the author's own about");
    // The link exists as a directory entry but leads nowhere, so the contents page has to count as
    // lacking.
    fs::create_symlink(temp.path() / "nowhere.htm", temp.path() / "shared" / "_HlvHelp_" / "index.htm");
    globals().HelpFile = temp.windowsPath() + "\\shared\\_HlvHelp_\\ov_hlv.hlp";
    const std::string installed = temp.windowsPath() + "\\installed\\ov_hlv.hlp";
    // The folder is given in native form, while the help file that comes back is expected in
    // Windows form.
    setInstalledHelpPages((temp.path() / "installed").string());

    struct Row {
        const char* what;
        ui::HelpCommand command;
        std::int32_t context;
        std::string file;
    };
    // A Context request looks for the page named by its number, so 888 means 888.htm, and Finder
    // looks for index.htm. The answer is not the page but the ov_hlv.hlp path in the folder whose
    // page is to be shown; no such file has to exist, as none is written here.
    const Row rows[] = {
        {"missing in the folder", ui::HelpCommand::Context, 600000000, installed},
        {"the author's own page", ui::HelpCommand::Context, 888, globals().HelpFile},
        {"in neither", ui::HelpCommand::Context, 42, globals().HelpFile},
        {"contents behind a broken link", ui::HelpCommand::Finder, 0, installed},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HelpFileFor(r.command, r.context), r.file) << r.what;

    // The same choice must reach the prompter through the two calls that show help, not just
    // through HelpFileFor().
    ShowHelpTopic(600000000);
    ShowHelpContents();
    ASSERT_EQ(prompter.helpRequests().size(), 2u);
    EXPECT_EQ(prompter.helpRequests()[0], (ui::HelpRequest{installed, ui::HelpCommand::Context, 600000000}));
    EXPECT_EQ(prompter.helpRequests()[1], (ui::HelpRequest{installed, ui::HelpCommand::Finder, 0}));
    std::size_t inFolder = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp.path() / "shared" / "_HlvHelp_"))
        ++inFolder;
    // The two entries are 888.htm and the broken link, which the iterator counts without following
    // it.
    EXPECT_EQ(inFolder, 2u) << "the folder is left as it was";

    // No installed pages known: the folder's page, as before.
    setInstalledHelpPages({});
    EXPECT_EQ(HelpFileFor(ui::HelpCommand::Context, 600000000), globals().HelpFile);
    globals().HelpFile.clear();
}

// The viewer beside a catalogue: a link to the installed program (and its
// help folder), which Preview then starts; a viewer that is there stays.
TEST_F(CatalogueTest, PlacedViewerIsTheOnePreviewStarts)
{
    const std::filesystem::path installed = temp.write("build/viewer/ovview", "#!/bin/sh\n");
    temp.write("build/viewer/_ovview_/index.htm", "viewer help");
    temp.write("Lamps/lamps.mdb", "");
    const std::string lamps = temp.windowsPath() + "\\Lamps";

    // An empty path and a path to a file that does not exist are both answered with NoViewer, and
    // neither may stop the later call from linking.
    EXPECT_EQ(PlaceViewer(lamps, ""), ViewerPlaced::NoViewer);
    EXPECT_EQ(PlaceViewer(lamps, (temp.path() / "none").string()), ViewerPlaced::NoViewer);
    EXPECT_EQ(PlaceViewer(lamps, installed.string()), ViewerPlaced::Linked);
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "Lamps" / "ovview"));
    // The page is read through the catalogue's own folder, which shows that the help folder was
    // placed along with the program.
    EXPECT_EQ(paths::readFile(lamps + "\\_ovview_\\index.htm"), "viewer help");
    // The second call meets the link made by the first and reports it as Present instead of
    // linking again.
    EXPECT_EQ(PlaceViewer(lamps, installed.string()), ViewerPlaced::Present);

    CatalogueState& c = appState().CurrentCatalogue;
    c.CatDrive = lamps.substr(0, 1);
    c.CatDir = lamps.substr(3);
    LaunchViewer();
    ASSERT_EQ(prompter.launches().size(), 1u) << prompter.transcript();
    // The launch holds a Windows-form path, so it is made native first; equivalent() then follows
    // the link and compares the files themselves.
    EXPECT_TRUE(std::filesystem::equivalent(paths::toNative(prompter.lastLaunch().program), installed));

    // An own viewer in another letter case is kept.
    temp.write("Shelves/OVVIEW", "own");
    // A file system that heeds letter case would accept an ovview beside OVVIEW, so the placing
    // has to look for the name in any case before it links.
    EXPECT_EQ(PlaceViewer(temp.windowsPath() + "\\Shelves", installed.string()), ViewerPlaced::Present);
    EXPECT_EQ(paths::readFile(temp.windowsPath() + "\\Shelves\\OVVIEW"), "own");
}

// A catalogue in a folder that never had the viewer (one opened through
// Browse for Database) gets the installed viewer at its first Preview, which
// then starts it; with an installed viewer known the box names it.
TEST_F(CatalogueTest, PreviewPlacesTheInstalledViewerInAFolderWithoutOne)
{
    const std::filesystem::path installed = temp.write("build/viewer/ovview", "#!/bin/sh\n");
    temp.write("Elsewhere/cat.mdb", "");
    CatalogueState& c = appState().CurrentCatalogue;
    c.CatDrive = "Z";
    c.CatDir = temp.windowsPath().substr(3) + "\\Elsewhere";
    // With this set, LaunchViewer() can place the viewer itself; the launch test above leaves it
    // unset and gets the box.
    setInstalledViewer(installed.string());

    LaunchViewer();
    EXPECT_TRUE(prompter.messages().empty()) << prompter.transcript();
    ASSERT_EQ(prompter.launches().size(), 1u);
    // The program is named by its place beside the catalogue, not by the installed path, though
    // both lead to the same file.
    EXPECT_EQ(prompter.lastLaunch().program, "Z:/" + c.CatDir + "/ovview");
    EXPECT_TRUE(std::filesystem::equivalent(temp.path() / "Elsewhere" / "ovview", installed));

    // A folder that is gone: nothing to place into; the box names the
    // installed viewer to link to.
    c.CatDir = temp.windowsPath().substr(3) + "\\Gone";
    LaunchViewer();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Couldn't find Viewer Application\r\n\r\nLooked for " +
                                               (temp.path() / "Gone" / "ovview").string() +
                                               "\r\nCopy the viewer program ovview into that folder, or make a "
                                               "link there to " + installed.string() + ".");
    // Still the one launch from the first Preview: the failed one started nothing.
    EXPECT_EQ(prompter.launches().size(), 1u);
    setInstalledViewer({});
}

using ImageParamsTest = CatalogueTest;

TEST_F(ImageParamsTest, MissingRowsGiveDefaultsAndSavedRowsReadBack)
{
    // A value that differs from the default, so the comparison fails if reading leaves settings
    // without a row untouched.
    imageSettings().SmallJpgX = 1;
    ReadImageParams(db);
    EXPECT_EQ(imageSettings(), ImageSettings{});

    {
        // The inner scope lets go of the recordset before the table is read again.
        dao::Recordset rs = db.openRecordset("tblParams");
        rs.addNew();
        rs.setField("Parameter", "jpgmatthumbqual");  // names compare without regard to case
        rs.setField("IntVal", 33);
        rs.update();
    }
    ReadImageParams(db);
    EXPECT_EQ(imageSettings().MatThumbJpgQuality, 33);

    ImageSettings chosen;
    chosen.SmallJpgX = 120;
    chosen.ExtraLargeJpgQuality = 90;
    chosen.MatThumbJpgQuality = 40;
    imageSettings() = chosen;
    SaveImageParams(db);
    // Going back to the defaults between saving and reading proves that the chosen values came out
    // of the table.
    imageSettings() = ImageSettings{};
    ReadImageParams(db);
    EXPECT_EQ(imageSettings(), chosen);
    // The row was added as "jpgmatthumbqual". Had saving added another under its own spelling,
    // param() would give "<2 rows>" here.
    EXPECT_EQ(param("jpgMatThumbQual"), "40");  // edited, not added twice
    EXPECT_EQ(param("JpgSmallX"), "120");
}

// Reading takes each row that is there and the default for the others; it
// adds nothing.
TEST_F(ImageParamsTest, ARowAloneChangesOnlyItsSetting)
{
    const auto paramRows = [this] { return db.openRecordset("SELECT * FROM tblParams").recordCount(); };
    {
        dao::Recordset rs = db.openRecordset("tblParams");
        rs.addNew();
        rs.setField("Parameter", "JpgSmallX");
        rs.setField("IntVal", 120);
        rs.update();
    }
    const auto before = paramRows();
    ReadImageParams(db);
    ImageSettings want;
    want.SmallJpgX = 120;
    EXPECT_EQ(imageSettings(), want);
    // The struct want is built from the same defaults as the settings, so the default height of 90
    // is also checked as a plain number.
    EXPECT_EQ(imageSettings().SmallJpgY, 90);
    EXPECT_EQ(paramRows(), before);
}

// X is the answer for a landscape picture that fits the class at full width, and Y for the others.
// 1000 by 500 at width 800 would be 400 high, over the 300 allowed, so Y wins. The tolerance
// widens both bounds: 800 by 300 with 10 allows 810 by 310, which a picture of that size just
// meets, while 311 high gives Y. The result is the plain X or Y without the tolerance.
TEST(ClassTargetSizeTest, Cases)
{
    struct Row { const char* what; std::int32_t w, h, X, Y, t, want; };
    const Row rows[] = {
        {"landscape takes X", 1600, 1200, 480, 480, 10, 480},
        {"portrait takes Y", 1200, 1600, 480, 480, 10, 480},
        {"portrait into a wide class takes Y", 1200, 1600, 480, 300, 10, 300},
        {"too high for the bounds takes Y", 1000, 500, 800, 300, 10, 300},
        {"exactly on the limit takes X", 810, 310, 800, 300, 10, 800},
        {"one pixel over the limit takes Y", 810, 311, 800, 300, 10, 300},
        {"tolerance only in the test", 95, 100, 90, 90, 5, 90},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ClassTargetSize(r.w, r.h, r.X, r.Y, r.t), r.want);
    }
    // A width of 0 has no ratio of height to width to test.
    EXPECT_THROW(ClassTargetSize(0, 100, 480, 480, 10), std::domain_error);
    // 32760 plus the tolerance of 10 is 32770, past the 16-bit limit of 32767, although the
    // parameters are 32 bits wide.
    EXPECT_THROW(ClassTargetSize(100, 100, 32760, 480, 10), std::overflow_error);
    // Here X with the tolerance is 30010 and stays below 32767, but 100000 times 30000 is
    // 3,000,000,000, past the signed 32-bit limit of 2,147,483,647.
    EXPECT_THROW(ClassTargetSize(100, 100000, 30000, 480, 10), std::overflow_error);
}

}  // namespace
}  // namespace orv::core::testing
