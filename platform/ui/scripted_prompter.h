#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompter.h"

namespace orv::ui {

// A Prompter for tests: records every call in order and plays back queued
// answers. Each kind of call has its own queue, consumed front first.
//
// A call that finds its queue empty gets the default answer and is marked
// unscripted, so a test can assert that every box it caused was expected
// (EXPECT_EQ(p.unscriptedCount(), 0)). Defaults:
//   message box   -> the default button's answer
//   input box     -> cancelled (empty text)
//   file dialog   -> cancelled
//   colour dialog -> cancelled
// Help, launch and end requests need no answer: they are recorded and never
// count as unscripted (a launch reports success unless setLaunchResult(false)).
//
//   ScriptedPrompter p;
//   ScopedPrompter use(p);
//   p.answerMessage(Answer::No);
//   window.deleteCatalogue();
//   EXPECT_EQ(p.lastMessage().text, "Delete lamps.mdb from catalogue");
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Input, File, Colour, Help, Launch, EndProgram };

    // One recorded call: the request (only the member of its kind is set)
    // and what was answered.
    struct Call {
        Kind kind = Kind::Message;
        bool scripted = true;       // false: no queued answer, the default was used

        MessageRequest message;     // Kind::Message
        Answer answer = Answer::OK;

        InputRequest input;         // Kind::Input
        InputResult inputResult;

        FileRequest file;           // Kind::File
        std::optional<FileResult> fileResult;  // nothing: cancelled

        ColourRequest colour;       // Kind::Colour
        std::optional<std::int32_t> colourResult;

        HelpRequest help;           // Kind::Help
        LaunchRequest launch;       // Kind::Launch
        int exitCode = 0;           // Kind::EndProgram
    };

    // ---- Queueing answers -------------------------------------------------
    void answerMessage(Answer answer);
    void answerMessages(std::initializer_list<Answer> answers);
    void answerInput(std::string text);
    void cancelInput();
    // A chosen file: fileTitle is the last component of the path, the filter
    // index that of the request.
    void answerFile(std::string fullPath);
    void answerFile(FileResult result);
    void cancelFile();
    void answerColour(std::int32_t bgr);
    void cancelColour();
    void setLaunchResult(bool started);
    // Hands each help request, once recorded, on to a real help viewer
    // (ui::showHelpPage), whose boxes come back here like any other; nothing
    // (the default): only recorded.
    void passHelpTo(std::function<void(const HelpRequest&)> viewer);

    // Called with each call after it is recorded and answered, before the
    // answer returns to the code under test (to look at window state while
    // the box is "open").
    void onCall(std::function<void(const Call&)> hook);

    // A check that every scripted prompter of the process runs on each box,
    // input box, file or colour dialog it is asked to show, before the hook
    // above (help, launch and end requests wait on nobody and are not
    // checked). The test programs install one that fails the running test
    // when a box comes up while this process holds a database's write lock.
    // Returns the previous check.
    using BoxCheck = std::function<void(const Call&)>;
    static BoxCheck setBoxCheck(BoxCheck check);

    // ---- Reading what happened --------------------------------------------
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(Kind kind) const;
    std::vector<MessageRequest> messages() const;
    std::vector<std::string> messageTexts() const;
    std::vector<InputRequest> inputs() const;
    std::vector<FileRequest> fileDialogs() const;
    std::vector<HelpRequest> helpRequests() const;
    std::vector<LaunchRequest> launches() const;
    // The last request of a kind; throws std::logic_error when there is none.
    const MessageRequest& lastMessage() const;
    const InputRequest& lastInput() const;
    const FileRequest& lastFileDialog() const;
    const HelpRequest& lastHelp() const;
    const LaunchRequest& lastLaunch() const;

    // Calls that found no queued answer.
    std::vector<Call> unscripted() const;
    std::size_t unscriptedCount() const;
    // Queued answers not consumed yet (all kinds together).
    std::size_t pendingAnswers() const;

    bool endRequested() const { return exitCode_.has_value(); }
    // The exit code of the last end request; throws std::logic_error when the
    // program was not asked to end.
    int exitCode() const;

    // Forgets the calls and the queued answers.
    void clear();

    // A one-line description of a call, for failure messages
    // ("Message [YesNo, Critical, default 2] \"Lost database\": Delete x").
    static std::string describe(const Call& call);
    // All calls, one per line.
    std::string transcript() const;

    // ---- Prompter -----------------------------------------------------------
    Answer message(const MessageRequest& request) override;
    InputResult input(const InputRequest& request) override;
    std::optional<FileResult> file(const FileRequest& request) override;
    std::optional<std::int32_t> colour(const ColourRequest& request) override;
    void help(const HelpRequest& request) override;
    bool launch(const LaunchRequest& request) override;
    void endProgram(int exitCode) override;

private:
    const Call& record(Call call);
    const Call& lastOf(Kind kind) const;

    std::vector<Call> calls_;
    std::deque<Answer> messageAnswers_;
    std::deque<InputResult> inputAnswers_;
    std::deque<std::optional<FileResult>> fileAnswers_;
    std::deque<std::optional<std::int32_t>> colourAnswers_;
    bool launchResult_ = true;
    std::optional<int> exitCode_;
    std::function<void(const Call&)> hook_;
    std::function<void(const HelpRequest&)> helpViewer_;
};

}  // namespace orv::ui
