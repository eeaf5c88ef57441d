#include "authoring/publishing/webpage.h"

#include <functional>

#include <gtest/gtest.h>

#include "authoring/publishing/tests/expectedpage.h"
#include "authoring/publishing/tests/releasefixture.h"
#include "platform/dao/error.h"
#include "platform/paths/paths.h"
#include "platform/text/lines.h"

namespace orv::publishing::testing {
namespace {

class WebPageTest : public ReleaseTest {
protected:
    // Answers the replace question and remembers it.
    struct Answers : PageQuestions {
        // Refuses by default, so a test that expects a replacement has to set it to true first.
        bool answer = false;
        // One pair of old and new name for each question, in the order asked.
        std::vector<std::pair<std::string, std::string>> asked;
        bool replacePage(const std::string& oldName, const std::string& newName) override
        {
            asked.emplace_back(oldName, newName);
            return answer;
        }
    };

    // Both mode flags are off, so unchanged this is a CD page of the current catalogue. The CGI
    // path is filled in all the same, which lets the tests show that a CD page leaves it out.
    static WebPage lamps()
    {
        return WebPage{"Lamps", "Lamps Catalogue", "http://x/cgi-bin", "../cgi-bin", false, false};
    }

    Answers ask;
};

TEST_F(WebPageTest, PageLinesFollowTheModes)
{
    struct Row {
        const char* what;
        bool forWeb;
        bool forMaster;
        std::string cgi;
        // Line numbers counted from one: 47 is cgipath, 48 is reldir and 49 is MultiDataBase. The
        // vectors indexed in the next test count from zero, so there cgipath is lines[46].
        std::set<int> without;
    };
    const Row rows[] = {
        {"CD page, CGI path typed", false, false, "http://x/cgi-bin", {47, 48, 49}},
        {"web page with a CGI path", true, false, "http://x/cgi-bin", {49}},
        {"web page without a CGI path", true, false, "", {47, 48, 49}},
        {"master CD page", false, true, "http://x/cgi-bin", {47, 48}},
        {"master web page", true, true, "http://x/cgi-bin", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WebPage page = lamps();
        page.forWeb = r.forWeb;
        page.forMaster = r.forMaster;
        page.cgiPath = r.cgi;
        EXPECT_EQ(text::joinCrLf(webPageLines(page)), pageWithout(r.without));
    }
}

TEST_F(WebPageTest, TypedTextsAreWrittenAsCharacterReferences)
{
    // Text without special characters, blanks included, comes through unchanged.
    EXPECT_EQ(htmlAttributeText("Lamps Catalogue 2"), "Lamps Catalogue 2");
    WebPage page = lamps();
    page.forWeb = true;
    page.pageTitle = R"(<b>Lamps & "Co")";
    // Written as it stands, the quote and bracket would end the value attribute and start a tag of
    // their own.
    page.javaTitle = R"(x"><script>)";
    page.cgiPath = "http://x/cgi?a=1&b=2";
    page.relPath = "../\"cgi\"";
    const std::vector<std::string> lines = webPageLines(page);
    // The full page has 53 lines, and a page that is not the master's lacks the MultiDataBase
    // line. The ASSERT guards the indexing below.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[12], "<title>&lt;b&gt;Lamps &amp; &quot;Co&quot;</title>");
    EXPECT_EQ(lines[45], R"(                <param name = "ManufacturersName" value = "x&quot;&gt;&lt;script&gt;">)");
    EXPECT_EQ(lines[46], R"(                <param name = "cgipath" value = "http://x/cgi?a=1&amp;b=2">)");
    EXPECT_EQ(lines[47], R"(                <param name = "reldir" value = "../&quot;cgi&quot;">)");
}

TEST_F(WebPageTest, NamesAndPathsAsTheyAreWritten)
{
    struct Row {
        const char* typed;
        PageNameProblem problem;
    };
    // The names expected as LeavesFolder must first pass the character check, since that one runs
    // first and would otherwise report Characters.
    const Row names[] = {
        {"catalogue", PageNameProblem::None},
        {"catalogue.html", PageNameProblem::None},
        {"my page.htm", PageNameProblem::Characters},
        {"..\\x.htm", PageNameProblem::LeavesFolder},
        {"web/x.htm", PageNameProblem::LeavesFolder},
        {"..", PageNameProblem::LeavesFolder},
    };
    for (const Row& r : names)
        EXPECT_EQ(checkPageFileName(r.typed), r.problem) << r.typed;

    EXPECT_EQ(pageFileName("catalogue"), "catalogue.htm");
    EXPECT_EQ(pageFileName("catalogue.html"), "catalogue.html");
    // Any dot counts as an ending, so .htm is not added here.
    EXPECT_EQ(pageFileName("cat.x"), "cat.x");

    EXPECT_EQ(webCgiPath("http://x/cgi-bin/"), "http://x/cgi-bin");
    // The closing backslash is dropped first, then the others are turned into slashes.
    EXPECT_EQ(webCgiPath("x:\\cgi\\bin\\"), "x:/cgi/bin");
    EXPECT_EQ(webCgiPath("http://x/cgi-bin//"), "http://x/cgi-bin/");  // one character only
    EXPECT_EQ(webRelPath("..\\cgi-bin"), "../cgi-bin");
}

TEST_F(WebPageTest, FirstSaveCreatesTheTableAndEachSetKeepsItsRow)
{
    // The fixture makes the database without tblHTMLparams, so this reads as no settings instead
    // of an error.
    EXPECT_FALSE(LoadHtmlParams(db, CdSet));  // no table yet

    // A CD row never stores the CGI fields: they read back empty.
    SaveHtmlParams(db, CdSet, {"catalogue.htm", "Lamps", "Lamps Catalogue", "http://x", "../cgi"}, false);
    EXPECT_EQ(LoadHtmlParams(db, CdSet), (HtmlParams{"catalogue.htm", "Lamps", "Lamps Catalogue", "", ""}));
    // The table exists now, but it has no row for the web set.
    EXPECT_FALSE(LoadHtmlParams(db, WebSet));

    SaveHtmlParams(db, WebSet, {"web.htm", "W", "WC", "http://x/cgi-bin", "../cgi-bin"}, true);
    SaveHtmlParams(db, CdSet, {"cd.htm", "L2", "LC2", "", ""}, false);
    // The second CD save replaced the first one's values, and the web save in between did not
    // touch them.
    EXPECT_EQ(LoadHtmlParams(db, CdSet), (HtmlParams{"cd.htm", "L2", "LC2", "", ""}));
    EXPECT_EQ(LoadHtmlParams(db, WebSet), (HtmlParams{"web.htm", "W", "WC", "http://x/cgi-bin", "../cgi-bin"}));
    auto rs = db.openRecordset("SELECT * FROM tblHTMLparams", dao::RecordsetType::Snapshot);
    int rows = 0;
    for (; !rs.eof(); rs.moveNext())
        ++rows;
    // Three saves leave two rows, because the second CD save edits the row that is there.
    EXPECT_EQ(rows, 2);

    // A title longer than the column is refused as a whole.
    EXPECT_THROW(SaveHtmlParams(db, CdSet, {"cd.htm", std::string(255, 'a'), "x", "", ""}, false), dao::Error);
    // The row still holds the title of the last good save.
    EXPECT_EQ(LoadHtmlParams(db, CdSet)->PageTitle, "L2");
}

TEST_F(WebPageTest, CdPageLandsInTheReleaseFolderInUtf8)
{
    WebPage page = lamps();
    ASSERT_TRUE(WriteCatalogueWebPage(page, "catalogue.htm", "", ask));
    // Compares the whole file, line ends included, with the expected page less its CGI and master
    // lines.
    EXPECT_EQ(paths::readFile("C:\\Cat\\_Release_\\CD\\catalogue.htm"), pageWithout({47, 48, 49}));
    EXPECT_TRUE(ask.asked.empty());

    page.pageTitle = "Lämps €";
    page.forMaster = true;
    page.forWeb = true;
    ASSERT_TRUE(WriteCatalogueWebPage(page, "all.htm", "", ask));
    // The two flags choose the folder between them: forMaster the catalogue directory, forWeb the
    // last part of the path. ä must be stored as C3 A4 and € as E2 82 AC.
    const std::string bytes = paths::readFile("C:\\Master\\_Release_\\Web\\all.htm");
    EXPECT_NE(bytes.find("<title>L\xC3\xA4mps \xE2\x82\xAC</title>\r\n"), std::string::npos);
}

TEST_F(WebPageTest, EarlierPageOfAnotherNameIsReplacedOnlyWhenTheAuthorAgrees)
{
    const std::string folder = "C:\\Cat\\_Release_\\CD\\";
    // With no earlier name given, the page is written without a question.
    ASSERT_TRUE(WriteCatalogueWebPage(lamps(), "old.htm", "", ask));

    ask.answer = false;
    // A refusal comes back as false, with the old page still in place and no new one written.
    EXPECT_FALSE(WriteCatalogueWebPage(lamps(), "new.htm", "old.htm", ask));
    ASSERT_EQ(ask.asked.size(), 1u);
    EXPECT_EQ(ask.asked[0], (std::pair<std::string, std::string>{"old.htm", "new.htm"}));
    EXPECT_TRUE(paths::isFile(folder + "old.htm"));
    EXPECT_FALSE(paths::exists(folder + "new.htm"));

    ask.answer = true;
    EXPECT_TRUE(WriteCatalogueWebPage(lamps(), "new.htm", "old.htm", ask));
    EXPECT_FALSE(paths::exists(folder + "old.htm"));
    EXPECT_TRUE(paths::isFile(folder + "new.htm"));

    // The same page under its own name (letter case aside) is rewritten, not
    // deleted.
    EXPECT_TRUE(WriteCatalogueWebPage(lamps(), "new.htm", "NEW.htm", ask));
    // Deleting the earlier page after the write would have removed the page just written, as both
    // names mean one file.
    EXPECT_TRUE(paths::isFile(folder + "new.htm"));

    // A stored name that would leave the folder names no page of it.
    temp.write("Cat/_Release_/x.htm", "keep");
    // Forgets the questions from the steps above, so the check below speaks for the next call
    // alone.
    ask.asked.clear();
    // Seen from the CD folder, ..\x.htm would be the file just put into _Release_. It must be
    // neither asked about nor deleted.
    EXPECT_TRUE(WriteCatalogueWebPage(lamps(), "new.htm", "..\\x.htm", ask));
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(temp.read("Cat/_Release_/x.htm"), "keep");
}

TEST_F(WebPageTest, FailuresWriteNothing)
{
    EXPECT_THROW(WriteCatalogueWebPage(lamps(), "..\\x.htm", "", ask), paths::PathError);
    EXPECT_THROW(WriteCatalogueWebPage(lamps(), "", "", ask), paths::PathError);
    // The name is checked before the folder is made, so a refused name leaves not even an empty
    // release folder.
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Release_"));

    // A file where the release folder belongs.
    temp.write("Cat/_Release_/Web", "a file");
    // The name is good this time; the failure comes from the file standing where the Web folder
    // should be, and that file must survive.
    WebPage web = lamps();
    web.forWeb = true;
    EXPECT_THROW(WriteCatalogueWebPage(web, "new.htm", "", ask), paths::PathError);
    EXPECT_EQ(temp.read("Cat/_Release_/Web"), "a file");
}

}  // namespace
}  // namespace orv::publishing::testing
