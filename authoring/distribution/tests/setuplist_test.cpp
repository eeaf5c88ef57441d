/*
 * Checks how a distribution folder's Setup.lst is rebuilt from its own old text, used as the
 * template, and the system's set-up list. The fixture maps temporary folders to D:, S: and C:,
 * fills them with small files of known size and date, and queues answers in a scripted prompter
 * before a run. Tests then compare the finished list, the progress texts and the questions asked.
 * Later tests call the helpers for required files, icons, menu lines and derived names directly.
 */
#include "authoring/distribution/setuplist.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/paths/paths.h"
#include "platform/testsupport/tempdir.h"
#include "platform/text/lines.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::distribution {
namespace {

using ui::Answer;

// A distribution folder on D:, the system set-up files on S: and the
// installed uninstaller on C:, every file dated 25 Mar 1998 09:05:00.
class SetUpListTest : public ::testing::Test {
protected:
    // Must match the time that put() stamps on files, since line() builds the expected entries
    // from this text.
    static constexpr const char* Date = "3/25/1998 09:05:00";

    // Also called by hand between the rows of NamesThatAreNotPlainStopTheRun, so it has to be
    // repeatable: it rewrites its own files but removes none that a test added.
    void SetUp() override
    {
        paths::setDriveRoot('D', dist.path().string());
        paths::setDriveRoot('S', system.path().string());
        paths::setDriveRoot('C', windows.path().string());
        places.DistDir = "D:\\";
        places.SetUpFilesDir = "S:\\SetUpfiles";
        // The first two sections are expected in the result, the [Files] section is not. The sizes
        // 6 and 4 in the entries agree with the bytes written for the two files below.
        put(system, "SetUpfiles/Setup.lst",
            "[Bootstrap]\r\nSetupTitle=Install\r\n"
            "File1=1,,vbrun.dl_,vbrun.dll,$(WinSysPath),,,1/1/1998 10:00:00,6,5.0.0.1,\"\",\"\",\"\"\r\n"
            "[Bootstrap Files]\r\n"
            "File1=1,,olea.dl_,olea.dll,$(WinSysPath),,,1/1/1998 10:00:00,4,2.0.0.0,\"\",\"\",\"\"\r\n"
            "[Files]\r\nFile1=1,,Lamps.exe,Lamps.exe\r\n");
        put(system, "SetUpfiles/vbrun.dl_", "123456");
        put(system, "SetUpfiles/olea.dl_", "1234");
        put(system, "SetUpfiles/Setup.exe", "12345678");
        // The packed uninstaller has 3 bytes and the installed one 10, so the size in the list
        // shows which of the two was measured.
        put(system, "SetUpfiles/st5unst.ex_", "123");
        put(windows, "winnt/st5unst.exe", "1234567890");
        // The template mixes lines to replace with near misses to keep: a second title, a key with
        // a blank before the equals sign, comments, and a DbName under [setup] instead of
        // [INSTALL_DATA]. Blank lines and padded headings are there to be tidied, and the junk
        // entries must not survive.
        put(dist, "Setup.lst",
            "  [Bootstrap]  \r\nSetupTitle=Old\r\n[setup]\r\nTitle=old\r\n   DefaultDir=old\r\n\r\n   \r\n"
            "title=keep\r\nAppExe =keep\r\n\t; tabbed\r\n; comment\r\nDbName=old\r\n"
            "[INSTALL_DATA]\r\nDbName=old\r\nACADINSTALL=x\r\nUELA=\r\n"
            "[Files]\r\nFile1=junk\r\n[AppFiles]\r\nFile1=junk\r\n[Acad_Buttons]\r\nFile1=junk\r\n"
            "[SetupExe]\r\nFile1=junk\r\n[DummyFile]\r\nFile1=junk\r\n[Other]\r\nKey=value\r\n");
        put(dist, "ABCvb.exe", "12345");
        put(dist, "ABC.hlp", "123");
        put(dist, "ABC.cnt", "123");
        put(dist, "noimage.bmp", "1234567");
        put(dist, "_splash.jpg", "123456789");
        put(dist, "TPL_EULA.txt", "1234");
        for (const char* name : {"Aec13Msg.txt", "Aec14Msg.txt", "R13Msg.txt", "R14Msg.txt", "cancel.txt",
                                 "Select.txt", "InstMsg.txt", "MnuAcad.mns"})
            put(dist, name, "ab");
        data.ProgTitle = "Lamps Library";
        data.DbName = "ABCDEF";
        data.RegKey = "TVK_Part_Library\\XYZ";
        // Derives the file names from DbName, so it has to come after DbName and RegKey are set.
        cmdFileSet(data);
    }

    // Runs before the fixture's members are destroyed, so no drive letter is left pointing at a
    // deleted temporary folder.
    void TearDown() override
    {
        for (char drive : {'C', 'D', 'S'})
            paths::removeDriveRoot(drive);
    }

    // Sets the date after writing, as writing would give the file the current time and the
    // expected entries could not be fixed in advance.
    static void put(const orv::testing::TempDir& dir, const std::string& name, const std::string& bytes)
    {
        orv::testing::setLocalModificationTime(dir.write(name, bytes), 1998, 3, 25, 9, 5, 0);
    }

    std::vector<std::string> listLines() const { return text::decodeTextFile(paths::readFile("D:\\Setup.lst")); }

    // Builds an expected entry; `where` brings its own commas on both sides. For example, line(2,
    // "ABC.hlp", 3) gives File2=1,,ABC.hlp,ABC.hlp,$(AppPath),,,3/25/1998 09:05:00,3,,"","",""
    // with the version field left empty.
    static std::string line(int n, const std::string& name, int size, const std::string& where = ",$(AppPath),,,",
                            const std::string& quoted = "\"\",\"\",\"\"")
    {
        return "File" + std::to_string(n) + "=1,," + name + "," + name + where + Date + "," + std::to_string(size) +
               ",," + quoted;
    }

    // Collects the progress texts in order, so a test can read the outcome from the last one:
    // Finished or Abandoned.
    bool run()
    {
        return cmdSetUpListUp(places, data, [this](const std::string& text) { prompts.push_back(text); });
    }

    orv::testing::TempDir dist, system, windows;
    SetUpPlaces places;
    SetUpData data;
    std::vector<std::string> prompts;
    ui::ScriptedPrompter prompter;
    // Declared after `prompter` because it is built from it; members are destroyed in reverse
    // order, so it also goes first.
    ui::ScopedPrompter usePrompter{prompter};
};

TEST_F(SetUpListTest, BuildsTheListFromTemplateAndSystemList)
{
    ASSERT_TRUE(run());
    // [Bootstrap] comes from the system list and replaces the template's, as SetupTitle=Install
    // shows. [AppFiles], [SetupExe] and [DummyFile] are filled anew and numbered from 1, [Files]
    // and [Acad_Buttons] drop out, and the unknown section [Other] passes through unchanged.
    const std::vector<std::string> want = {
        "",
        "[Bootstrap]",
        "SetupTitle=Install",
        "File1=1,,vbrun.dl_,vbrun.dll,$(WinSysPath),,,1/1/1998 10:00:00,6,5.0.0.1,\"\",\"\",\"\"",
        "",
        "[Bootstrap Files]",
        "File1=1,,olea.dl_,olea.dll,$(WinSysPath),,,1/1/1998 10:00:00,4,2.0.0.0,\"\",\"\",\"\"",
        "[setup]",
        "Title=Lamps Library",
        "DefaultDir=c:\\ABC",
        "title=keep",
        "AppExe =keep",
        "\t; tabbed",
        "; comment",
        "DbName=old",
        "[INSTALL_DATA]",
        "DbName=ABCDEF",
        "ACADINSTALL=false",
        "UELA=tpl_eula.txt",
        "[AppFiles]",
        line(1, "ABCvb.exe", 5, ",$(AppPath),$(EXESelfRegister),,", "\"\",\"Lamps Library\",\"ABCvb.exe\""),
        line(2, "ABC.hlp", 3),
        line(3, "ABC.cnt", 3),
        line(4, "noimage.bmp", 7),
        line(5, "_splash.jpg", 9, ",$(AppPath),,,", "\"\",,"),
        "",
        "[SetupExe]",
        line(1, "setup.exe", 8),
        "File2=1,,st5unst.ex_,st5unst.exe,$(AppPath),,," + std::string(Date) + ",10,,\"\",\"\",\"\"",
        line(3, "TPL_EULA.txt", 4),
        line(4, "Aec13Msg.txt", 2),
        line(5, "Aec14Msg.txt", 2),
        line(6, "R13Msg.txt", 2),
        line(7, "R14Msg.txt", 2),
        line(8, "cancel.txt", 2),
        line(9, "Select.txt", 2),
        line(10, "InstMsg.txt", 2),
        line(11, "MnuAcad.mns", 2),
        "",
        "[DummyFile]",
        // 6 + 4 copied, 5 + 3 + 3 + 7 + 9 program files, 8 + 10 + 4 + 8 * 2 set-up files.
        "File1=1,,Dummy.sze,Dummy.sze,$(AppPath),,,1/12/1998 12:12:12,75,,\"\",\"\",\"\"",
        "",
        "[Other]",
        "Key=value",
    };
    EXPECT_EQ(listLines(), want);
    // The files named by the system list must be in the distribution folder too, not just listed.
    EXPECT_EQ(paths::readFile("D:\\vbrun.dl_"), "123456");
    EXPECT_TRUE(paths::isFile("D:\\st5unst.ex_"));
    EXPECT_FALSE(paths::exists("D:\\Setup.New"));
    // Stops here if nothing was reported, since front() and back() need a non-empty vector.
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front(), "Copying vbrun.dl_");
    EXPECT_EQ(prompts.back(), "Finished");
    // With every required file in place the run must not open a dialog or a message box.
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(SetUpListTest, AMissingMessageFileAbandonsAndKeepsTheOldList)
{
    // Read before the run, so the comparison below proves that an abandoned run leaves the old
    // list byte for byte.
    const std::string before = paths::readFile("D:\\Setup.lst");
    paths::deleteFile("D:\\Select.txt");
    EXPECT_FALSE(run());
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Select.txt is a required file"});
    EXPECT_EQ(prompts.back(), "Abandoned");
    EXPECT_EQ(paths::readFile("D:\\Setup.lst"), before);
    EXPECT_FALSE(paths::exists("D:\\Setup.New"));
}

// Setup.lst is input as well as output: without it there is no template, so the run stops with a
// message and leaves no Setup.New behind.
TEST_F(SetUpListTest, WithoutTemplateNothingIsWritten)
{
    paths::deleteFile("D:\\Setup.lst");
    EXPECT_FALSE(run());
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Couldn't Find Setup.lst"});
    EXPECT_FALSE(paths::exists("D:\\Setup.New"));
}

TEST_F(SetUpListTest, AGivenUpSplashImageIsLeftOut)
{
    paths::deleteFile("D:\\_splash.jpg");
    // The dialog is cancelled first and the question about going on is then answered Yes. Both
    // answers are queued before the run because it asks for them while it works.
    prompter.cancelFile();
    prompter.answerMessage(Answer::Yes);
    ASSERT_TRUE(run());
    EXPECT_EQ(prompter.lastFileDialog().filter, "_splash.jpg (*.jpg)|*.jpg");
    EXPECT_EQ(prompter.lastMessage().text, "Build with no extra splash image");
    EXPECT_EQ(prompter.lastMessage().title, "Set Up Utilities");
    const auto lines = listLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("_splash.jpg") != std::string::npos; }),
              0);
    EXPECT_EQ(prompts.back(), "Finished");
}

TEST_F(SetUpListTest, AutocadTickAddsModulesAndIconLines)
{
    data.AutoCad = true;
    put(dist, "ABCR13.arx", "1");
    put(dist, "ABCR14.arx", "1");
    // Button 1 names two images, while button 2 has ICON_16_BLANK in place of its small one, so
    // three image files are expected from four names.
    put(dist, "MnuAcad.mns",
        "**ABC\r\nID__1 [_Button(\"Lamps\", small1.bmp, large1.bmp)]^C^Clamps\r\n"
        "ID__2 [_Button(\"Units\", ICON_16_BLANK, large2.bmp)]^C^Cunits\r\n");
    put(dist, "small1.bmp", "1");
    put(dist, "large2.bmp", "1");
    put(system, "picked.bmp", "12");
    // Index 0 belongs to the first button. Its large1.bmp is absent from the folder, and the
    // picked file of 2 bytes has to arrive under that name.
    data.File32[0] = "S:\\picked.bmp";
    ASSERT_TRUE(run());
    const auto lines = listLines();
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has(line(1, "ABCvb.exe", 5, ",$(AppPath),$(EXESelfRegister),$(Shared),",
                         "\"\",\"Lamps Library\",\"ABCvb.exe\"")));
    // The two modules take places 2 and 3 behind the program, which moves the help file from 2 to
    // 4 and the splash image from 5 to 7.
    EXPECT_TRUE(has(line(2, "ABCR13.arx", 1)));
    EXPECT_TRUE(has(line(4, "ABC.hlp", 3)));
    EXPECT_TRUE(has(line(7, "_splash.jpg", 9, ",$(AppPath),,,", "\"\",,")));
    EXPECT_TRUE(has("ACADINSTALL=true"));
    EXPECT_TRUE(has(line(1, "small1.bmp", 1, ",$(AcadMenuDir),,,")));
    EXPECT_TRUE(has(line(2, "large1.bmp", 2, ",$(AcadMenuDir),,,")));  // copied from the pick
    EXPECT_TRUE(has(line(3, "large2.bmp", 1, ",$(AcadMenuDir),,,")));
    // The images are listed a second time after the 11 fixed set-up files, so small1.bmp is 12,
    // large1.bmp 13 and large2.bmp 14.
    EXPECT_TRUE(has(line(12, "small1.bmp", 1)));
    EXPECT_TRUE(has(line(14, "large2.bmp", 1)));
    // Had the blank icon used up a number, large2.bmp would have become File4 instead of File3.
    EXPECT_FALSE(has(line(4, "large2.bmp", 1, ",$(AcadMenuDir),,,")));
}

// File names reach the run from the system list, the menu file and the form's data. Each row
// spoils one of these sources and expects the same refusal.
TEST_F(SetUpListTest, NamesThatAreNotPlainStopTheRun)
{
    struct Row {
        const char* name;
        const char* setUp;
    };
    const Row rows[] = {
        {"system list climbs out", "systemlist"},
        {"menu names a path", "menu"},
        {"exe name with a folder", "exe"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A copy for each row, so the AutoCad tick or the bad program name does not carry over to
        // the next one.
        SetUpData d = data;
        const std::string setUp = r.setUp;
        if (setUp == "systemlist")
            put(system, "SetUpfiles/Setup.lst", "[Bootstrap]\r\nFile1=1,,..\\evil.dl_,x,,,,,1,,\r\n");
        if (setUp == "menu") {
            d.AutoCad = true;
            // Both modules are present so that the menu's bad name, not a missing module, is what
            // stops the run.
            put(dist, "ABCR13.arx", "1");
            put(dist, "ABCR14.arx", "1");
            put(dist, "MnuAcad.mns", "ID__1 [_Button(\"x\", ..\\evil.bmp, ICON_32_BLANK)]\r\n");
        }
        if (setUp == "exe")
            d.ExeName = "bin\\ABCvb.exe";
        ui::ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        std::vector<std::string> said;
        EXPECT_FALSE(cmdSetUpListUp(places, d, [&](const std::string& t) { said.push_back(t); }));
        ASSERT_FALSE(p.messageTexts().empty());
        EXPECT_NE(p.messageTexts().back().find("Not a plain file name"), std::string::npos) << p.messageTexts().back();
        EXPECT_EQ(said.back(), "Abandoned");
        // From the distribution folder, ..\evil.dl_ would land one level up, so that is where a
        // stray copy is looked for.
        EXPECT_FALSE(std::filesystem::exists(dist.path().parent_path() / "evil.dl_"));
        // Puts back the system list and the menu file that this row may have overwritten.
        SetUp();
    }
}

// Goes through the talk about a missing file. The result is -1 when the file ends up in place and
// 0 when the build is given up; `questions` lists the message boxes in the order they must appear.
TEST_F(SetUpListTest, RequiredFileQuestions)
{
    put(system, "Other.hlp", "12");
    struct Row {
        const char* name;
        std::vector<std::string> files;  // empty path: cancelled dialog
        std::vector<Answer> answers;
        int want;
        std::vector<std::string> questions;
    };
    const Row rows[] = {
        {"right name is taken", {"S:\\abc.HLP"}, {}, -1, {}},
        {"other name renamed in copy", {"S:\\Other.hlp"}, {Answer::Yes}, -1, {"Rename In Copy"}},
        {"refused rename then cancel", {"S:\\Other.hlp"}, {Answer::No, Answer::Yes}, 0,
         {"Rename In Copy", "Cancel Build"}},
        {"cancelled dialog, asked again", {"", "S:\\Other.hlp"}, {Answer::No, Answer::Yes}, -1,
         {"Cancel Build", "Rename In Copy"}},
    };
    // Differs from ABC.hlp in case alone, which must count as the right name and raise no rename
    // question.
    put(system, "abc.HLP", "123");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A copy made by the row before would satisfy the check at once, and no dialog would open.
        if (paths::exists("D:\\ABC.hlp"))
            paths::deleteFile("D:\\ABC.hlp");
        ui::ScriptedPrompter p;
        ui::ScopedPrompter use(p);
        for (const std::string& f : r.files)
            f.empty() ? p.cancelFile() : p.answerFile(f);
        for (Answer a : r.answers)
            p.answerMessage(a);
        EXPECT_EQ(EnsureRequiredFile("D:\\ABC.hlp", "ABC.hlp"), r.want);
        EXPECT_EQ(p.messageTexts(), r.questions);
        EXPECT_EQ(p.lastFileDialog().filter, "ABC.hlp (*.hlp)|*.hlp");
        EXPECT_EQ(paths::exists("D:\\ABC.hlp"), r.want == -1);
        // Catches questions that the row did not foresee.
        EXPECT_TRUE(p.unscripted().empty());
    }
}

TEST_F(SetUpListTest, FilterTakesTheFileNamesExtension)
{
    places.DistDir = "D:\\";
    // The folder name has a dot of its own: cutting the path at its first dot would give
    // 2\large.bmp as the extension instead of bmp.
    paths::createDirectory("D:\\v1.2");
    prompter.cancelFile();
    prompter.answerMessage(Answer::Yes);
    EXPECT_EQ(EnsureIconFile("D:\\v1.2\\large.bmp", "large.bmp", ""), 0);
    EXPECT_EQ(prompter.lastFileDialog().filter, "large.bmp (*.bmp)|*.bmp");
    EXPECT_EQ(prompter.lastMessage().text, "Cancel Build");
}

TEST_F(SetUpListTest, MenuIconNames)
{
    // The icon names have blanks around them that must be trimmed, and a second line for ID__1
    // checks that the first one wins.
    put(dist, "MnuAcad.mns", "**ABC\r\nID__1 [_Button(\"a\",  s1.bmp , l1.bmp )]^C\r\nID__1 second, x, y)\r\n");
    EXPECT_EQ(GetMenuIconName("D:\\", 1, 1), "s1.bmp");
    EXPECT_EQ(GetMenuIconName("D:\\", 1, 2), "l1.bmp");
    EXPECT_EQ(GetMenuIconName("D:\\", 3, 1), "");
    EXPECT_EQ(GetMenuButtonLine("D:\\", 1), "ID__1 [_Button(\"a\",  s1.bmp , l1.bmp )]^C");
    paths::deleteFile("D:\\MnuAcad.mns");
    EXPECT_EQ(GetMenuButtonLine("D:\\", 1), "");
    EXPECT_EQ(GetMenuIconName("D:\\", 1, 1), "");
    // Two lookups follow the deletion but one message is expected, so only one of them may report
    // the missing file.
    EXPECT_EQ(prompter.messageTexts(), std::vector<std::string>{"Couldn't find MnuAcad.mns"});
}

TEST(SetUpListNames, FileSetAndPaths)
{
    SetUpData d;
    d.DbName = "ABCDEF";
    d.RegKey = "TVK_Part_Library\\XYZ\\old";
    // The names start with the first three letters of DbName, so ABCDEF gives ABC. In RegKey the
    // part up to the first backslash stays and all the rest, here XYZ\old, is replaced by ABC.
    cmdFileSet(d);
    EXPECT_EQ(d.HelpFile, "ABC.hlp");
    EXPECT_EQ(d.ExeName, "ABCvb.exe");
    EXPECT_EQ(d.R13Arx, "ABCR13.arx");
    EXPECT_EQ(d.R14Arx, "ABCR14.arx");
    EXPECT_EQ(d.SectMark, "**ABC");
    EXPECT_EQ(d.BackDir, "ABCBACK");
    EXPECT_EQ(d.RegKey, "TVK_Part_Library\\ABC");
    EXPECT_EQ(d.InstallDir, "c:\\ABC");
    // The separator is added only where the folder does not already end in one.
    EXPECT_EQ(DistFile("C:\\", "Setup.lst"), "C:\\Setup.lst");
    EXPECT_EQ(DistFile("C:\\Dist", "Setup.lst"), "C:\\Dist\\Setup.lst");
}

}  // namespace
}  // namespace orv::distribution
