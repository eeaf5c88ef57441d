/*
 * Checks that ScriptedPrompter answers boxes and dialogs from queues filled beforehand and records
 * the calls in order with their answers. A call that needs an answer and finds its queue empty
 * gets a default and is listed as unscripted. The first case goes through the free functions, such
 * as msgBox(), with a ScopedPrompter in place; the others call the prompter's methods directly.
 * Hooks belong to one prompter, while the box check is shared by the whole process and has to be
 * put back after use.
 */
#include <gtest/gtest.h>

#include "platform/ui/scripted_prompter.h"

namespace orv::ui {
namespace {

using Kind = ScriptedPrompter::Kind;

TEST(ScriptedPrompter, RecordsEveryCallExactlyAndInOrder)
{
    ScriptedPrompter p;
    // Directs the free functions below to p, and must stay in scope while they are called.
    ScopedPrompter use(p);
    // Taken in order, one for each message box: No goes to the first msgBox() and OK to the one
    // near the end, whatever other calls come between.
    p.answerMessages({Answer::No, Answer::OK});
    p.answerInput("Lamps");
    p.answerFile("Z:\\tmp\\a.mdb");
    p.answerColour(0x00FF00);

    const std::string text = "Another user has exclusive use of the database.\r\nTry again later.";
    // The box offers only an OK button, yet the queued No comes back: an answer is handed out as
    // scripted, without being matched to the buttons.
    EXPECT_EQ(msgBox(text, mb::Critical, "Opendatabase"), Answer::No);
    EXPECT_EQ(inputBox("Prompt", "Title", "Default"), "Lamps");
    FileRequest request;
    request.filter = "Database Files (*.mdb)|*.mdb";
    request.flags = fd::ShareAware;
    EXPECT_EQ(openFileDialog(request).fullPath, "Z:\\tmp\\a.mdb");
    EXPECT_EQ(chooseColour(0x0000FF), 0x00FF00);
    showHelp("C:\\h\\x.hlp", 888);
    EXPECT_TRUE(launchProgram("C:\\Cat\\OvView_Pm.Exe"));
    EXPECT_EQ(msgBox("Entry Too Long at 12 ; Max Length = 10 chars"), Answer::OK);
    // Recorded like the other calls; it returns here, so the checks below still run.
    endProgram(3);

    const auto& calls = p.calls();
    // Must stop the test on a mismatch, because the loop below runs to calls.size() and would read
    // past the table of eight kinds if there were more.
    ASSERT_EQ(calls.size(), 8u) << p.transcript();
    const Kind kinds[] = {Kind::Message, Kind::Input, Kind::File, Kind::Colour,
                          Kind::Help,    Kind::Launch, Kind::Message, Kind::EndProgram};
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].kind, kinds[i]) << i;

    // The style mb::Critical alone unpacks to an OK button, the critical icon and the first button
    // as default.
    EXPECT_EQ(calls[0].message, (MessageRequest{text, "Opendatabase", Buttons::OK, Icon::Critical, 1}));
    EXPECT_EQ(calls[0].answer, Answer::No);
    EXPECT_EQ(calls[1].input, (InputRequest{"Prompt", "Title", "Default"}));
    EXPECT_EQ(calls[2].file.filter, "Database Files (*.mdb)|*.mdb");
    EXPECT_EQ(calls[2].file.flags, fd::ShareAware);
    EXPECT_EQ(calls[3].colour.initial, 0x0000FF);
    EXPECT_EQ(calls[4].help, (HelpRequest{"C:\\h\\x.hlp", HelpCommand::Context, 888}));
    EXPECT_EQ(p.lastLaunch(), (LaunchRequest{"C:\\Cat\\OvView_Pm.Exe", {}}));
    EXPECT_EQ(p.lastMessage().text, "Entry Too Long at 12 ; Max Length = 10 chars");
    EXPECT_EQ(p.lastMessage().title, "");  // the program's title
    EXPECT_TRUE(p.endRequested());
    EXPECT_EQ(p.exitCode(), 3);

    // Help, launch and end of program had nothing queued and still do not count as unscripted.
    EXPECT_EQ(p.unscriptedCount(), 0u) << p.transcript();
    EXPECT_EQ(p.pendingAnswers(), 0u);
    EXPECT_EQ(p.messageTexts(), (std::vector<std::string>{text, "Entry Too Long at 12 ; Max Length = 10 chars"}));
}

TEST(ScriptedPrompter, UnscriptedCallsGetDefaultsAndAreReported)
{
    ScriptedPrompter p;
    // One answer for two boxes: the first takes Yes, and the second falls back on its default
    // button, the second of Yes and No, which gives No.
    p.answerMessage(Answer::Yes);

    EXPECT_EQ(p.message(MessageRequest::fromStyle("first", mb::YesNo | mb::DefaultButton2)), Answer::Yes);
    EXPECT_EQ(p.message(MessageRequest::fromStyle("second", mb::YesNo | mb::DefaultButton2)), Answer::No);
    EXPECT_EQ(p.input({"name", "", "typed before"}), (InputResult{"", true}));
    EXPECT_EQ(p.file({}), std::nullopt);
    EXPECT_EQ(p.colour({}), std::nullopt);
    p.help({"C:\\h.hlp", HelpCommand::Quit, 0});  // needs no answer

    const auto missing = p.unscripted();
    // Four of the six calls count: the second message, the input, the file and the colour. The
    // first message had its answer and help needs none.
    ASSERT_EQ(missing.size(), 4u) << p.transcript();
    EXPECT_EQ(missing[0].message.text, "second");
    EXPECT_EQ(missing[1].kind, Kind::Input);
    EXPECT_EQ(missing[2].kind, Kind::File);
    EXPECT_EQ(missing[3].kind, Kind::Colour);
    EXPECT_NE(p.transcript().find("second -> No (unscripted)"), std::string::npos) << p.transcript();
}

TEST(ScriptedPrompter, QueuesOfEachKindAreIndependent)
{
    ScriptedPrompter p;
    // A cancel is an entry in the file queue like any other, so the file calls below give nullopt
    // first and the file second. An unscripted file call gives nullopt too; only unscriptedCount()
    // tells the two apart.
    p.cancelFile();
    p.answerMessage(Answer::Retry);
    p.answerFile(FileResult{"Z:\\x\\b.jpg", "b.jpg", 3});

    EXPECT_EQ(p.message({}), Answer::Retry);
    EXPECT_EQ(p.file({}), std::nullopt);
    EXPECT_EQ(p.file({}), (FileResult{"Z:\\x\\b.jpg", "b.jpg", 3}));
    EXPECT_EQ(p.unscriptedCount(), 0u);
}

TEST(ScriptedPrompter, HookSeesTheCallBeforeTheAnswerReturns)
{
    ScriptedPrompter p;
    std::vector<std::string> seen;
    // The answer for a box is settled before the hook runs. Were it taken afterwards, "first"
    // would use up the Cancel queued here and "second" would be left with its default, OK.
    p.onCall([&](const ScriptedPrompter::Call& c) {
        seen.push_back(c.message.text);
        if (c.message.text == "first")
            p.answerMessage(Answer::Cancel);  // the hook may script the next box
    });
    p.message(MessageRequest::fromStyle("first", mb::OKOnly));
    EXPECT_EQ(p.message(MessageRequest::fromStyle("second", mb::OKCancel)), Answer::Cancel);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

// The process-wide check sees the boxes and dialogs of every scripted
// prompter, before the prompter's own hook; requests that wait on nobody
// pass it by.
TEST(ScriptedPrompter, BoxCheckSeesEveryBoxOfEveryPrompter)
{
    std::vector<std::string> seen;
    // setBoxCheck() returns the check it replaces, kept here to be restored at the end.
    const ScriptedPrompter::BoxCheck before = ScriptedPrompter::setBoxCheck(
        [&](const ScriptedPrompter::Call& c) { seen.push_back("check " + ScriptedPrompter::describe(c)); });
    ScriptedPrompter one;
    ScriptedPrompter two;
    // Only this prompter has a hook, so calls on the other one can show up only through the check.
    two.onCall([&](const ScriptedPrompter::Call& c) { seen.push_back("hook " + ScriptedPrompter::describe(c)); });
    one.message(MessageRequest::fromStyle("asked", mb::YesNo));
    two.input({"typed?", "", ""});
    one.file({});
    two.colour({});
    one.help({"C:\\h\\x.hlp", HelpCommand::Context, 5});
    two.launch({"ls", {}});
    one.endProgram(0);
    // The check holds a reference to the local list, so it must be taken off before the test
    // returns.
    ScriptedPrompter::setBoxCheck(before);
    // The message and file calls on the first prompter give a check line only; the input and
    // colour calls on the second give check, then hook. The launch reaches the hook but not the
    // check, and help and the end of the program, made on the prompter without a hook, leave no
    // line.
    const std::vector<std::string> want = {"check Message", "check Input", "hook Input", "check File",
                                           "check Colour", "hook Colour", "hook Launch"};
    ASSERT_EQ(seen.size(), want.size());
    // rfind() from position 0 matches only at the start, so each line is compared by its prefix
    // and may go on with further details of the call.
    for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(seen[k].rfind(want[k], 0), 0u) << seen[k];
}

TEST(ScriptedPrompter, LastOfAKindThatNeverHappenedIsALogicError)
{
    ScriptedPrompter p;
    // With no call of that kind recorded there is nothing to return, so these throw instead of
    // giving an empty request or a zero exit code.
    EXPECT_THROW(p.lastMessage(), std::logic_error);
    EXPECT_THROW(p.exitCode(), std::logic_error);
    p.answerMessage(Answer::OK);
    p.message(MessageRequest::fromStyle("x", mb::OKOnly));
    p.clear();
    EXPECT_TRUE(p.calls().empty());
    EXPECT_EQ(p.pendingAnswers(), 0u);
}

}  // namespace
}  // namespace orv::ui
