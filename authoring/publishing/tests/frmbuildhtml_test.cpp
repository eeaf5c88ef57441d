/*
 * Drives the Build HTML page window through its controls and click handlers and checks what it
 * leaves behind: the page in the release folder, the settings row and the messages shown. open()
 * sets the caller's fields and shows the window, a test then fills the boxes and runs
 * cmdDoIt_Click, and the result is read with paths::readFile and stored(). A ScriptedPrompter
 * takes the place of message boxes, so an answer has to be queued before the click that asks. The
 * window is one shared instance and is unloaded after each test.
 */
#include "authoring/publishing/frmbuildhtml.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"
#include "authoring/publishing/tests/expectedpage.h"
#include "authoring/publishing/tests/releasefixture.h"
#include "authoring/publishing/webpage.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/readable.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::publishing::testing {
namespace {

using ui::Answer;

// The questions' style: Yes and No, question icon, No the default.
constexpr int YesNoNo = ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2;

const char* const FileNameRules =
    "File and directory names should only contain \r\n"
    "a to z A to Z 0 to 9 and \\ / - _ . \r\n"
    "Spaces not allowed in names as they cause troubles on some servers";

class BuildHtmlWindow : public ReleaseTest {
protected:
    // The destructor body runs before the members go, so the form is unloaded while the scripted
    // prompter is still in place. The next test then starts with a new window.
    ~BuildHtmlWindow() override { core::UnloadForm<FrmBuildHTML>(); }

    static void settle()
    {
        // Handling one event can post others, such as those that follow a show, so a few rounds
        // are run.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // Shows the window as a caller does, with its activation.
    FrmBuildHTML& open(bool forWeb, std::string cgiPath = {}, std::string relPath = {})
    {
        FrmBuildHTML& w = window();
        // A window already on view would get no new activation from show(), so it is hidden first.
        // The three fields are set before show() because the activation fills the boxes from them.
        // Leaving out the paths passes empty ones and so clears those of an earlier call.
        w.hide();
        settle();
        w.ForWeb = forWeb;
        w.CgiPath = std::move(cgiPath);
        w.RelPath = std::move(relPath);
        w.show();
        settle();
        return w;
    }
    FrmBuildHTML& window() { return core::Form<FrmBuildHTML>(); }

    template <class W = QLineEdit>
    W& child(const char* name)
    {
        // Looks for name and type together, so a control of another class under the same name
        // counts as missing. The throw ends the test with the name in its message, where using a
        // null pointer would crash it.
        W* w = window().findChild<W*>(name);
        if (w == nullptr)
            throw std::logic_error(std::string("no control ") + name);
        return *w;
    }
    void type(const char* box, const std::string& text) { child(box).setText(QString::fromStdString(text)); }
    std::string field(const char* box) { return child(box).text().toStdString(); }
    void fill(const std::string& name, const std::string& title, const std::string& javaTitle)
    {
        type("txFileName", name);
        type("txtPageTitle", title);
        type("txtJavaTitle", javaTitle);
    }

    static std::string cd(const std::string& name) { return "C:\\Cat\\_Release_\\CD\\" + name; }
    static std::string web(const std::string& name) { return "C:\\Cat\\_Release_\\Web\\" + name; }
    // Empty while no row has been saved for the set. It reads the catalogue's database, not the
    // master's.
    std::optional<HtmlParams> stored(std::int16_t set) { return LoadHtmlParams(db, set); }
    void expectAllAnswered() { EXPECT_EQ(prompter.unscriptedCount(), 0u) << prompter.transcript(); }

    ui::ScriptedPrompter prompter;
    // Declared after prompter because it refers to it: members are built in this order and
    // destroyed in reverse.
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(BuildHtmlWindow, ReadableInEachMode)
{
    FrmBuildHTML& w = open(false);
    EXPECT_EQ(w.windowTitle(), "Build HTML page");
    EXPECT_TRUE(child<QGroupBox>("grpCGIPath").isHidden());
    EXPECT_TRUE(child<QPushButton>("OptMaster").isHidden());
    orv::testing::expectReadable(w, "catalogue CD page");
    w.grab().save("/tmp/frmbuildhtml_cd.png");

    open(true, "http://x/cgi-bin/", "..\\cgi-bin");
    EXPECT_FALSE(child<QGroupBox>("grpCGIPath").isHidden());
    EXPECT_FALSE(child<QGroupBox>("grpRelPath").isHidden());
    orv::testing::expectReadable(w, "web page with the CGI panels");
    w.grab().save("/tmp/frmbuildhtml_web.png");

    w.OptMaster_Click();
    EXPECT_EQ(child<QGroupBox>("grpTopBar").title(), "Build Master Web Page");
    EXPECT_EQ(child<QLabel>("ldbPrompt").text(),
              "enter parameters below to allow the automatic creation of the web page that calls your catalogues.");
    orv::testing::expectReadable(w, "master web page");
    w.grab().save("/tmp/frmbuildhtml_master.png");
}

TEST_F(BuildHtmlWindow, CdPageIsTheFixedPageWithoutTheCgiLines)
{
    FrmBuildHTML& w = open(false);
    // No row yet: the catalogue's name in both titles.
    EXPECT_EQ(field("txFileName"), "");
    EXPECT_EQ(field("txtPageTitle"), "Lamps");
    EXPECT_EQ(field("txtJavaTitle"), "Lamps");

    fill("catalogue", "Lamps", "Lamps Catalogue");
    // Text is put in the CGI boxes on purpose: in CD mode it must reach neither the page nor the
    // row.
    type("txtCGIpath", "http://x/cgi-bin");
    type("txtRelDirPath", "../cgi-bin");
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(paths::readFile(cd("catalogue.htm")), pageWithout({47, 48, 49}));
    // The first save made the table; a CD row keeps empty CGI fields.
    EXPECT_EQ(stored(CdSet), (HtmlParams{"catalogue.htm", "Lamps", "Lamps Catalogue", "", ""}));

    // Shown again, the window holds what was stored; a name with a point
    // keeps its ending.
    open(false);
    EXPECT_EQ(field("txFileName"), "catalogue.htm");
    EXPECT_EQ(field("txtJavaTitle"), "Lamps Catalogue");
    EXPECT_EQ(w.OrigHtmlName, "catalogue.htm");
    type("txFileName", "catalogue.html");
    // "catalogue.html" differs from the stored "catalogue.htm", so the window asks. Yes writes the
    // new page and removes the old one.
    prompter.answerMessage(Answer::Yes);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_TRUE(paths::isFile(cd("catalogue.html")));
    EXPECT_FALSE(paths::exists(cd("catalogue.htm")));
}

TEST_F(BuildHtmlWindow, WebPageTakesTheCallersPathsInWebForm)
{
    FrmBuildHTML& w = open(true, "http://x/cgi-bin/", "..\\cgi-bin");
    EXPECT_EQ(field("txtCGIpath"), "http://x/cgi-bin/");
    EXPECT_EQ(field("txtRelDirPath"), "..\\cgi-bin");
    fill("catalogue", "Lamps", "Lamps Catalogue");
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(paths::readFile(web("catalogue.htm")), pageWithout({49}));
    EXPECT_EQ(stored(WebSet), (HtmlParams{"catalogue.htm", "Lamps", "Lamps Catalogue", "http://x/cgi-bin", "../cgi-bin"}));

    // The caller's paths win over the stored ones at the next showing.
    open(true, "http://y/cgi", "cgi");
    EXPECT_EQ(field("txtCGIpath"), "http://y/cgi");
    EXPECT_EQ(field("txtRelDirPath"), "cgi");
    // The paths for y were shown but never built, so the row still holds those for x.
    open(true);
    EXPECT_EQ(field("txtCGIpath"), "http://x/cgi-bin");
}

TEST_F(BuildHtmlWindow, MasterPageGoesToTheMasterCatalogue)
{
    FrmBuildHTML& w = open(true, "http://x/cgi-bin", "../cgi-bin");
    w.OptMaster_Click();
    EXPECT_TRUE(w.ForMaster);
    // The master has no row yet and, unlike a catalogue, offers no name as a title; the caller's
    // CGI path stays.
    EXPECT_EQ(field("txFileName"), "");
    EXPECT_EQ(field("txtPageTitle"), "");
    EXPECT_EQ(field("txtCGIpath"), "http://x/cgi-bin");
    EXPECT_EQ(child<QLabel>("lblRelDirPath").text(),
              "Relative path on your Internet Server between the directory that holds the web page with the "
              "catalogues and your cgi-bin. ");
    fill("all", "Lamps", "Lamps Catalogue");
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(paths::readFile("C:\\Master\\_Release_\\Web\\all.htm"), pageWithout({}));
    // Master settings are kept under the same set number as a catalogue's web page, so it is the
    // separate database that keeps the two apart.
    EXPECT_EQ(LoadHtmlParams(core::appState().MasterDb, WebSet)->FileName, "all.htm");
    EXPECT_FALSE(stored(WebSet));

    // Back in catalogue mode: the catalogue's own (missing) settings.
    open(true);
    w.OptMaster_Click();
    EXPECT_EQ(field("txFileName"), "all.htm");
    w.OptCatlogue_Click();
    EXPECT_FALSE(w.ForMaster);
    EXPECT_EQ(child<QGroupBox>("grpTopBar").title(), "Build Catalogue Web Page");
    EXPECT_EQ(field("txFileName"), "");
    EXPECT_EQ(field("txtPageTitle"), "Lamps");
    // Every activation starts in catalogue mode.
    w.OptMaster_Click();
    open(true);
    EXPECT_FALSE(w.ForMaster);
}

TEST_F(BuildHtmlWindow, WebPageWithoutCgiPathOnlyWhenTheAuthorSaysSo)
{
    FrmBuildHTML& w = open(true);
    fill("catalogue", "Lamps", "Lamps Catalogue");
    prompter.answerMessage(Answer::No);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(prompter.lastMessage(),
              ui::MessageRequest::fromStyle("Setup web page for NON searchable catalogue", YesNoNo, "Build HTML page"));
    EXPECT_EQ(w.focusWidget(), &child("txtCGIpath"));
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Release_"));
    EXPECT_FALSE(stored(WebSet));

    prompter.answerMessage(Answer::Yes);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(paths::readFile(web("catalogue.htm")), pageWithout({47, 48, 49}));
    EXPECT_EQ(stored(WebSet)->CGIpath, "");
}

TEST_F(BuildHtmlWindow, EmptyFieldsAreReportedAndNothingIsWritten)
{
    struct Row {
        const char* what;
        bool forWeb;
        const char* emptied;
    };
    // The CGI path has no row here because leaving it empty leads to a question instead of this
    // message.
    const Row rows[] = {
        {"file name", false, "txFileName"},
        {"page title", false, "txtPageTitle"},
        {"applet title", false, "txtJavaTitle"},
        {"relative path of a web page with a CGI path", true, "txtRelDirPath"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FrmBuildHTML& w = open(r.forWeb, "http://x/cgi-bin", "../cgi-bin");
        // Restores the box emptied in the row before, so the message can be put down to the box
        // under test.
        fill("catalogue", "Lamps", "Lamps Catalogue");
        type(r.emptied, "");
        // Drops the messages of the row before, so the size check below counts this row's alone.
        prompter.clear();
        prompter.answerMessage(Answer::OK);
        w.cmdDoIt_Click();
        expectAllAnswered();
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.lastMessage(), ui::MessageRequest::fromStyle("All fields need to be filled in",
                                                                        ui::mb::Critical, "Set Up HTML file"));
        EXPECT_EQ(w.focusWidget(), &child(r.emptied));
        EXPECT_FALSE(w.isHidden());
        EXPECT_FALSE(paths::exists("C:\\Cat\\_Release_"));
        EXPECT_FALSE(stored(htmlParamSet(r.forWeb)));
    }
}

TEST_F(BuildHtmlWindow, AnotherNameAsksBeforeTheEarlierPageGoes)
{
    FrmBuildHTML& w = open(false);
    fill("old", "Lamps", "Lamps Catalogue");
    w.cmdDoIt_Click();
    ASSERT_TRUE(paths::isFile(cd("old.htm")));

    open(false);
    // Just the name is typed, as the titles come back from the stored row. The ending is added
    // before the question is put, which is why it speaks of new.htm.
    type("txFileName", "new");
    prompter.answerMessage(Answer::No);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(prompter.lastMessage(),
              ui::MessageRequest::fromStyle("A HTML file old.htm already exists\r\ndo you want to replace it with new.htm",
                                            YesNoNo, "Create HTML file"));
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(paths::exists(cd("new.htm")));
    EXPECT_TRUE(paths::isFile(cd("old.htm")));
    EXPECT_EQ(stored(CdSet)->FileName, "old.htm");

    prompter.answerMessage(Answer::Yes);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(paths::exists(cd("old.htm")));
    EXPECT_TRUE(paths::isFile(cd("new.htm")));
    EXPECT_EQ(stored(CdSet)->FileName, "new.htm");
}

TEST_F(BuildHtmlWindow, TypedMarkupIsEscapedAndNamesOutsideTheFolderAreRefused)
{
    FrmBuildHTML& w = open(false);
    // Dots and backslashes are allowed characters, yet here they lead out of the release folder,
    // so the name is refused with the same rules message. That _Release_ does not exist afterwards
    // shows the check comes before the folder is made.
    fill("..\\x.htm", "Lamps", "Lamps");
    prompter.answerMessage(Answer::OK);
    w.cmdDoIt_Click();
    expectAllAnswered();
    EXPECT_EQ(prompter.lastMessage(),
              ui::MessageRequest::fromStyle(FileNameRules, ui::mb::Critical, "Check for Valid File and Directory Name"));
    EXPECT_EQ(w.focusWidget(), &child("txFileName"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Release_"));
    EXPECT_FALSE(paths::exists("C:\\Cat\\x.htm"));

    fill("catalogue", R"(<b>Lamps & "Co")", "Lamps");
    w.cmdDoIt_Click();
    // The page holds the escaped title and the row the title as typed. The quotes get this far
    // because txtPageTitle_LostFocus, which would remove them, is not run on this path.
    const std::string page = paths::readFile(cd("catalogue.htm"));
    EXPECT_NE(page.find("\r\n<title>&lt;b&gt;Lamps &amp; &quot;Co&quot;</title>\r\n"), std::string::npos);
    EXPECT_EQ(stored(CdSet)->PageTitle, R"(<b>Lamps & "Co")");
}

TEST_F(BuildHtmlWindow, TitlesAreCleanedWhenLeftAndHelpAndCancel)
{
    FrmBuildHTML& w = open(false);
    type("txtPageTitle", "  Lamps  \"and\"\tmore ");
    // Called directly, since setText() does not move the focus. Quotes go, outer blanks are
    // trimmed, and a run of blanks or a tab becomes one blank.
    w.txtPageTitle_LostFocus();
    EXPECT_EQ(field("txtPageTitle"), "Lamps and more");
    type("txtJavaTitle", " \"Lamps\" ");
    w.txtJavaTitle_LostFocus();
    EXPECT_EQ(field("txtJavaTitle"), "Lamps");

    child<QToolButton>("cmdHTMLHelp").click();
    EXPECT_EQ(prompter.lastHelp().context, 700000026);

    type("txFileName", "catalogue");
    child<QToolButton>("cmdCancel").click();
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(paths::exists("C:\\Cat\\_Release_"));
    EXPECT_FALSE(stored(CdSet));
    expectAllAnswered();
}

TEST_F(BuildHtmlWindow, FailuresAreShownAndTheSettingsFollowThePage)
{
    // The release folder cannot be made: nothing is stored, the window stays.
    temp.write("Cat/_Release_", "a file");
    FrmBuildHTML& w = open(false);
    fill("catalogue", "Lamps", "Lamps Catalogue");
    prompter.answerMessage(Answer::OK);
    w.cmdDoIt_Click();
    expectAllAnswered();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text, "Path not found");
    EXPECT_FALSE(w.isHidden());
    EXPECT_FALSE(stored(CdSet));

    // A title too long for its column: the page is written, the store fails
    // with its number and the window closes.
    std::filesystem::remove(temp.path() / "Cat" / "_Release_");
    // The window is still open from the first failure, so the name and the applet title are still
    // in their boxes. The page is written before the row, which is why the file exists here
    // without stored settings.
    type("txtPageTitle", std::string(255, 'a'));
    prompter.clear();
    prompter.answerMessage(Answer::OK);
    w.cmdDoIt_Click();
    expectAllAnswered();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.lastMessage().text.rfind("3163 ", 0), 0u) << prompter.transcript();
    EXPECT_TRUE(paths::isFile(cd("catalogue.htm")));
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(stored(CdSet));
}

TEST_F(BuildHtmlWindow, ShownModallyUntilDone)
{
    FrmBuildHTML& w = window();
    w.ForWeb = false;
    // ShowModal() does not return until the window is done, so the steps are queued beforehand and
    // run inside its event loop. open() would not do here because it shows the window without
    // waiting.
    QTimer::singleShot(0, &w, [&] {
        // Lets the activation fill the boxes first; otherwise it could overwrite what fill()
        // types.
        settle();
        EXPECT_EQ(field("txtPageTitle"), "Lamps");
        fill("catalogue", "Lamps", "Lamps Catalogue");
        child<QToolButton>("cmdDoIt").click();
    });
    w.ShowModal();
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(paths::readFile(cd("catalogue.htm")), pageWithout({47, 48, 49}));
    expectAllAnswered();
}

}  // namespace
}  // namespace orv::publishing::testing
