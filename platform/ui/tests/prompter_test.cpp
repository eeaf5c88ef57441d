/*
 * Checks the plain conversions behind the prompter (message styles, file filters, help page paths)
 * and the functions that callers use to open boxes and dialogs. Those functions go to the current
 * prompter, so the tests install a ScriptedPrompter with ScopedPrompter, queue answers, make the
 * call and then compare the recorded request and the result. The last two tests cover the prompter
 * used when none is installed and the holding back of notices. Both touch state shared by the
 * whole process, so they clear it or compare against a starting count.
 */
#include <gtest/gtest.h>

#include "platform/ui/prompter.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::ui {
namespace {

TEST(MessageStyle, SplitsButtonsIconAndDefault)
{
    struct Case {
        int style;
        Buttons buttons;
        Icon icon;
        int defaultButton;
    };
    // A style is the sum of a button set, an icon and a default button. A style that names no
    // default button gives 1, so button numbers start at 1.
    const Case cases[] = {
        {0, Buttons::OK, Icon::None, 1},
        {mb::Critical, Buttons::OK, Icon::Critical, 1},
        {mb::YesNo | mb::Critical | mb::DefaultButton2, Buttons::YesNo, Icon::Critical, 2},
        {mb::YesNo | mb::Exclamation | mb::DefaultButton2, Buttons::YesNo, Icon::Exclamation, 2},
        {mb::YesNoCancel | mb::Question | mb::DefaultButton3, Buttons::YesNoCancel, Icon::Question, 3},
        {mb::AbortRetryIgnore | mb::Information, Buttons::AbortRetryIgnore, Icon::Information, 1},
        {mb::RetryCancel, Buttons::RetryCancel, Icon::None, 1},
        {48, Buttons::OK, Icon::Exclamation, 1},
        {292, Buttons::YesNo, Icon::Question, 2},  // 4 + 32 + 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const auto r = MessageRequest::fromStyle("t", c.style, "x");
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        // Putting the parts together again must give the number that was split, so no part may be
        // lost or normalised.
        EXPECT_EQ(r.style(), c.style);
    }
}

TEST(MessageStyle, DefaultAnswerIsTheDefaultButtonOrElseTheFirst)
{
    struct Case {
        int style;
        Answer expected;
    };
    // The default button counts by position: the second of Abort, Retry, Ignore is Retry. A
    // position past the last button, such as the third of Retry and Cancel, falls back to the
    // first.
    const Case cases[] = {
        {mb::OKOnly, Answer::OK},
        {mb::OKCancel | mb::DefaultButton2, Answer::Cancel},
        {mb::YesNo, Answer::Yes},
        {mb::YesNo | mb::DefaultButton2, Answer::No},
        {mb::YesNoCancel | mb::DefaultButton3, Answer::Cancel},
        {mb::AbortRetryIgnore | mb::DefaultButton2, Answer::Retry},
        {mb::RetryCancel | mb::DefaultButton3, Answer::Retry},  // no third button
        {mb::OKOnly | mb::DefaultButton2, Answer::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(defaultAnswer(MessageRequest::fromStyle("", c.style)), c.expected);
    }
}

TEST(Filter, SplitsPairsAndPatterns)
{
    using E = FilterEntry;
    struct Case {
        const char* filter;
        std::vector<FilterEntry> expected;
    };
    // Parts alternate between description and patterns, and a semicolon separates patterns.
    // Descriptions keep their blanks ("Missing file a.jpg " ends in one), a trailing empty pair
    // adds no entry, and a description without patterns still makes an entry.
    const Case cases[] = {
        {"", {}},
        {"Database Files (*.mdb)|*.mdb", {E{"Database Files (*.mdb)", {"*.mdb"}}}},
        {"Pictures (*.jpg)|*.jpg|All Files (*.*)|*.*",
         {E{"Pictures (*.jpg)", {"*.jpg"}}, E{"All Files (*.*)", {"*.*"}}}},
        // Blanks around patterns and an empty last pattern are dropped.
        {"HTML FILES (*.HTM,*.HTML) IMAGES (*.JPG)| *.HTM;*.HTML;*.JPG;|SOUNDS(*.WAV)|*.WAV",
         {E{"HTML FILES (*.HTM,*.HTML) IMAGES (*.JPG)", {"*.HTM", "*.HTML", "*.JPG"}}, E{"SOUNDS(*.WAV)", {"*.WAV"}}}},
        {"Missing file a.jpg | *.jpg", {E{"Missing file a.jpg ", {"*.jpg"}}}},
        {"Text|*.txt||", {E{"Text", {"*.txt"}}}},
        {"Lonely", {E{"Lonely", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(parseFilter(c.filter), c.expected);
    }
}

TEST(Help, MapsTopicsToPagesBesideTheHelpFile)
{
    const std::string file = "C:\\Cat\\_HlvHelp_\\ov_hlv.hlp";
    // The file name after the last backslash is replaced by the topic number or by index. Quit
    // shows no page and so gives an empty path.
    EXPECT_EQ(helpPageFor({file, HelpCommand::Context, 600000050}), "C:\\Cat\\_HlvHelp_\\600000050.htm");
    EXPECT_EQ(helpPageFor({file, HelpCommand::Finder, 0}), "C:\\Cat\\_HlvHelp_\\index.htm");
    EXPECT_EQ(helpPageFor({file, HelpCommand::Quit, 0}), "");
}

FileRequest filtered(std::string filter, int index = 1)
{
    FileRequest r;
    r.filter = std::move(filter);
    r.filterIndex = index;
    return r;
}

class CallerFunctions : public ::testing::Test {
protected:
    ScriptedPrompter p;
    // Must follow p, so that it is destroyed before the prompter it refers to.
    ScopedPrompter use{p};
};

TEST_F(CallerFunctions, CancelledDialogsRaiseError32755)
{
    p.cancelFile();
    try {
        openFileDialog(filtered("Database Files (*.mdb)|*.mdb"));
        // Reached when the call returns normally; a cancel has to arrive as an exception.
        FAIL() << "no CancelError";
    } catch (const CancelError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
    EXPECT_EQ(p.lastFileDialog().kind, FileDialogKind::Open);

    EXPECT_THROW(saveFileDialog({}), CancelError);  // unscripted: cancel
    EXPECT_THROW(chooseColour(), CancelError);
    // The colour dialog asked for in between is recorded under its own kind, so the last file
    // dialog is still the save.
    EXPECT_EQ(p.lastFileDialog().kind, FileDialogKind::Save);
}

TEST_F(CallerFunctions, ChosenFileCarriesPathTitleAndFilterIndex)
{
    p.answerFile("Z:\\home\\ann\\cat\\Lamps.mdb");
    const auto r = openFileDialog(filtered("A|*.a|B|*.b", 2));
    // The title is the part after the last backslash, and the index 2 comes from the request,
    // since answerFile was given a path alone.
    EXPECT_EQ(r, (FileResult{"Z:\\home\\ann\\cat\\Lamps.mdb", "Lamps.mdb", 2}));

    p.answerFile("Z:\\home\\ann\\cat");
    EXPECT_EQ(folderDialog({}).fileTitle, "cat");
    EXPECT_EQ(p.lastFileDialog().kind, FileDialogKind::Folder);
}

TEST_F(CallerFunctions, InputBoxGivesEmptyTextOnCancel)
{
    p.answerInput("Lamps");
    p.cancelInput();
    p.cancelInput();
    // Answers are used up in the order queued: the text first, then the two cancels.
    EXPECT_EQ(inputBox("Name", "New catalogue", "x"), "Lamps");
    EXPECT_EQ(inputBox("Name", "New catalogue", "x"), "");
    // inputBox returns the same empty text for a cancel and for an empty entry; askInput keeps
    // them apart with its flag.
    EXPECT_EQ(askInput({"Name", "", "x"}), (InputResult{"", true}));
    EXPECT_EQ(p.lastInput(), (InputRequest{"Name", "", "x"}));
}

TEST_F(CallerFunctions, MsgBoxPassesTheStyleThrough)
{
    p.answerMessage(Answer::Yes);
    EXPECT_EQ(msgBox("Delete x", mb::YesNo | mb::Critical | mb::DefaultButton2, "Lost database"), Answer::Yes);
    EXPECT_EQ(p.lastMessage(), (MessageRequest{"Delete x", "Lost database", Buttons::YesNo, Icon::Critical, 2}));
}

TEST(CurrentPrompter, FallbackAnswersWithDefaultsAndRecordsThemAsUnscripted)
{
    setPrompter(nullptr);
    // The reference cast throws if the fallback is not a ScriptedPrompter, which ends the test at
    // once.
    auto& fallback = dynamic_cast<ScriptedPrompter&>(prompter());
    // The fallback outlives single tests, so calls recorded earlier would upset the count below.
    fallback.clear();
    EXPECT_EQ(msgBox("x", mb::YesNo | mb::DefaultButton2), Answer::No);
    EXPECT_THROW(openFileDialog({}), CancelError);
    EXPECT_EQ(fallback.unscriptedCount(), 2u);

    ScriptedPrompter mine;
    {
        ScopedPrompter use(mine);
        EXPECT_EQ(&prompter(), &mine);
    }
    EXPECT_EQ(&prompter(), &fallback);
}

// Notices raised while a hold is alive show when the outermost hold goes,
// in order; a question still shows at once and is counted.
TEST(HoldNotices, NoticesWaitQuestionsAreCounted)
{
    ScriptedPrompter p;
    ScopedPrompter use(p);
    // The counter runs on across tests, so the check at the end uses the difference.
    const std::size_t questionsBefore = questionsInsideHold();
    {
        HoldNotices outer;
        EXPECT_TRUE(noticesHeld());
        // A held notice returns its answer at once, before anything has been shown.
        EXPECT_EQ(msgBox("first"), Answer::OK);
        {
            HoldNotices inner;
            msgBox("second", mb::Exclamation);
        }
        // The end of the inner hold released nothing, because the outer one is still alive.
        EXPECT_TRUE(p.messages().empty());
        p.answerMessage(Answer::Yes);
        EXPECT_EQ(msgBox("asked", mb::YesNo), Answer::Yes);
        EXPECT_EQ(p.messages().size(), 1u);
    }
    EXPECT_FALSE(noticesHeld());
    std::vector<std::string> texts;
    for (const MessageRequest& m : p.messages())
        texts.push_back(m.text);
    // The question overtook both notices, which followed in the order they were raised.
    EXPECT_EQ(texts, (std::vector<std::string>{"asked", "first", "second"}));
    EXPECT_EQ(p.messages().back().icon, Icon::Exclamation);
    EXPECT_EQ(questionsInsideHold(), questionsBefore + 1);
    msgBox("after");
    EXPECT_EQ(p.messages().back().text, "after");
    // "first", "second" and "after" found no queued answer; "asked" used the queued Yes.
    EXPECT_EQ(p.unscriptedCount(), 3u);  // the three notices took their default
}

}  // namespace
}  // namespace orv::ui
