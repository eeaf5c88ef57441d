/*
 * Answers boxes, dialogs, help, launches and program end from queues a test fills beforehand, and
 * keeps a log of what was asked. A box or dialog method takes the front of its own queue, or a
 * fixed fallback when that queue is empty, stores request and answer in one Call, and passes it to
 * record(). record() appends it to calls_, then runs the process-wide box check and the instance's
 * hook. The readers further down filter calls_, which stays in call order, and transcript()
 * renders it as text. Answers must be queued before the code under test asks, or from a hook that
 * runs earlier.
 */
#include "platform/ui/scripted_prompter.h"

#include <stdexcept>

#include "platform/paths/paths.h"

namespace orv::ui {

namespace {

// The views point at string literals, so they stay valid for good. A value outside the enum gives
// "?". Both describe() and the error text of lastOf() use these words.
std::string_view kindName(ScriptedPrompter::Kind kind)
{
    using Kind = ScriptedPrompter::Kind;
    switch (kind) {
    case Kind::Message: return "Message";
    case Kind::Input: return "Input";
    case Kind::File: return "File";
    case Kind::Colour: return "Colour";
    case Kind::Help: return "Help";
    case Kind::Launch: return "Launch";
    case Kind::EndProgram: return "EndProgram";
    }
    return "?";
}

std::string_view fileKindName(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::Open: return "Open";
    case FileDialogKind::Save: return "Save";
    case FileDialogKind::Folder: return "Folder";
    }
    return "?";
}

// Line breaks shown as \r and \n so that a transcript stays one line per call.
std::string visible(std::string_view text)
{
    // A CR LF pair comes out as the four characters \r\n. Backslashes already in the text are left
    // single.
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// One check shared by every ScriptedPrompter in the process, built on first use. It is returned by
// reference so that setBoxCheck() can replace it in place.
ScriptedPrompter::BoxCheck& boxCheck()
{
    static ScriptedPrompter::BoxCheck check;
    return check;
}

// Nothing means the queue was empty. For files and colours the element is itself an optional, so a
// queued cancel comes back as a filled outer optional holding an empty inner one; callers must
// test the outer one to tell "cancel was scripted" from "nothing was scripted".
template <typename T>
std::optional<T> takeFront(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

// ---- Queueing answers ------------------------------------------------------

void ScriptedPrompter::answerMessage(Answer answer) { messageAnswers_.push_back(answer); }

// Appends after answers already queued, so the boxes get them in the order listed.
void ScriptedPrompter::answerMessages(std::initializer_list<Answer> answers)
{
    messageAnswers_.insert(messageAnswers_.end(), answers.begin(), answers.end());
}

void ScriptedPrompter::answerInput(std::string text) { inputAnswers_.push_back({std::move(text), false}); }

void ScriptedPrompter::cancelInput() { inputAnswers_.push_back({{}, true}); }

void ScriptedPrompter::answerFile(std::string fullPath)
{
    FileResult r;
    // The title is taken before the path is moved from on the next line.
    r.fileTitle = paths::fileName(fullPath);
    r.fullPath = std::move(fullPath);
    r.filterIndex = 0;  // 0: take the request's index when answered
    fileAnswers_.push_back(std::move(r));
}

void ScriptedPrompter::answerFile(FileResult result) { fileAnswers_.push_back(std::move(result)); }

void ScriptedPrompter::cancelFile() { fileAnswers_.push_back(std::nullopt); }

void ScriptedPrompter::answerColour(std::int32_t bgr) { colourAnswers_.push_back(bgr); }

void ScriptedPrompter::cancelColour() { colourAnswers_.push_back(std::nullopt); }

void ScriptedPrompter::setLaunchResult(bool started) { launchResult_ = started; }

void ScriptedPrompter::onCall(std::function<void(const Call&)> hook) { hook_ = std::move(hook); }

// Hands back the check that was installed, so a caller can put it back later; an empty function
// turns checking off.
ScriptedPrompter::BoxCheck ScriptedPrompter::setBoxCheck(BoxCheck check)
{
    BoxCheck previous = std::move(boxCheck());
    boxCheck() = std::move(check);
    return previous;
}

// ---- Prompter --------------------------------------------------------------

const ScriptedPrompter::Call& ScriptedPrompter::record(Call call)
{
    // The call is logged before the check and the hook run, so both can already find it through
    // the readers. If the check throws, the call stays in the log and the hook is not run.
    calls_.push_back(std::move(call));
    const Kind kind = calls_.back().kind;
    // Only the kinds that put a box or dialog before the user are checked; Help, Launch and
    // EndProgram pass by.
    if (boxCheck() && (kind == Kind::Message || kind == Kind::Input || kind == Kind::File || kind == Kind::Colour)) {
        const Call copy = calls_.back();
        boxCheck()(copy);
    }
    // Copy for the hook: it may queue answers or record further calls.
    if (hook_) {
        const Call copy = calls_.back();
        hook_(copy);
    }
    return calls_.back();
}

Answer ScriptedPrompter::message(const MessageRequest& request)
{
    Call c;
    c.kind = Kind::Message;
    c.message = request;
    // The answer is taken before record() runs, so one queued by the hook serves the next box, not
    // this one.
    if (auto a = takeFront(messageAnswers_)) {
        c.answer = *a;
    } else {
        // With nothing queued the default button answers: a YesNo box with defaultButton 2 gives
        // No.
        c.answer = defaultAnswer(request);
        c.scripted = false;
    }
    // Copied out first, because c is moved into the log on the next line.
    const Answer answer = c.answer;
    record(std::move(c));
    return answer;
}

InputResult ScriptedPrompter::input(const InputRequest& request)
{
    Call c;
    c.kind = Kind::Input;
    c.input = request;
    if (auto a = takeFront(inputAnswers_)) {
        c.inputResult = *a;
    } else {
        // With nothing queued the input box counts as cancelled; the request's defaultText is not
        // returned.
        c.inputResult = {{}, true};
        c.scripted = false;
    }
    InputResult result = c.inputResult;
    record(std::move(c));
    return result;
}

std::optional<FileResult> ScriptedPrompter::file(const FileRequest& request)
{
    Call c;
    c.kind = Kind::File;
    c.file = request;
    if (auto a = takeFront(fileAnswers_)) {
        c.fileResult = *a;
        // An index of 0 is replaced by the one the dialog opened with: a request with filterIndex
        // 2 gets 2 back. A queued cancel has no result to adjust, and any other index is kept.
        if (c.fileResult && c.fileResult->filterIndex == 0)
            c.fileResult->filterIndex = request.filterIndex;
    } else {
        // fileResult stays empty here, which the caller sees as a cancel.
        c.scripted = false;
    }
    auto result = c.fileResult;
    record(std::move(c));
    return result;
}

std::optional<std::int32_t> ScriptedPrompter::colour(const ColourRequest& request)
{
    Call c;
    c.kind = Kind::Colour;
    c.colour = request;
    if (auto a = takeFront(colourAnswers_))
        c.colourResult = *a;
    else
        c.scripted = false;
    auto result = c.colourResult;
    record(std::move(c));
    return result;
}

void ScriptedPrompter::help(const HelpRequest& request)
{
    Call c;
    c.kind = Kind::Help;
    c.help = request;
    record(std::move(c));
    // The viewer runs after the call is logged and after the hook. Without one, help is only
    // recorded.
    if (helpViewer_)
        helpViewer_(request);
}

void ScriptedPrompter::passHelpTo(std::function<void(const HelpRequest&)> viewer)
{
    helpViewer_ = std::move(viewer);
}

bool ScriptedPrompter::launch(const LaunchRequest& request)
{
    Call c;
    c.kind = Kind::Launch;
    c.launch = request;
    // The result is a standing setting, not a queue, so it serves launch after launch until
    // changed. It is read before record(), so a hook that changes it affects only later launches.
    const bool started = launchResult_;
    record(std::move(c));
    return started;
}

void ScriptedPrompter::endProgram(int exitCode)
{
    Call c;
    c.kind = Kind::EndProgram;
    c.exitCode = exitCode;
    // Set before record(), so the hook can already read exitCode(). The process goes on running
    // and control returns to the caller; a later call overwrites the code.
    exitCode_ = exitCode;
    record(std::move(c));
}

// ---- Reading what happened -----------------------------------------------

std::vector<ScriptedPrompter::Call> ScriptedPrompter::callsOf(Kind kind) const
{
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

// Returns copies, oldest first, with scripted and unscripted boxes alike, so the result outlives
// clear().
std::vector<MessageRequest> ScriptedPrompter::messages() const
{
    std::vector<MessageRequest> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Message)
            out.push_back(c.message);
    return out;
}

std::vector<std::string> ScriptedPrompter::messageTexts() const
{
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Message)
            out.push_back(c.message.text);
    return out;
}

std::vector<InputRequest> ScriptedPrompter::inputs() const
{
    std::vector<InputRequest> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Input)
            out.push_back(c.input);
    return out;
}

std::vector<FileRequest> ScriptedPrompter::fileDialogs() const
{
    std::vector<FileRequest> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::File)
            out.push_back(c.file);
    return out;
}

std::vector<HelpRequest> ScriptedPrompter::helpRequests() const
{
    std::vector<HelpRequest> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Help)
            out.push_back(c.help);
    return out;
}

std::vector<LaunchRequest> ScriptedPrompter::launches() const
{
    std::vector<LaunchRequest> out;
    for (const auto& c : calls_)
        if (c.kind == Kind::Launch)
            out.push_back(c.launch);
    return out;
}

// Searches backwards for the newest call of the kind and throws std::logic_error when there is
// none. The reference points into calls_, so clear() ends its validity; the last...() shortcuts
// below share both rules.
const ScriptedPrompter::Call& ScriptedPrompter::lastOf(Kind kind) const
{
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->kind == kind)
            return *it;
    throw std::logic_error("no " + std::string(kindName(kind)) + " call was made");
}

const MessageRequest& ScriptedPrompter::lastMessage() const { return lastOf(Kind::Message).message; }
const InputRequest& ScriptedPrompter::lastInput() const { return lastOf(Kind::Input).input; }
const FileRequest& ScriptedPrompter::lastFileDialog() const { return lastOf(Kind::File).file; }
const HelpRequest& ScriptedPrompter::lastHelp() const { return lastOf(Kind::Help).help; }
const LaunchRequest& ScriptedPrompter::lastLaunch() const { return lastOf(Kind::Launch).launch; }

// A call is marked unscripted only when a message, input, file or colour queue was empty, so help,
// launches and program end are not listed for lack of an answer.
std::vector<ScriptedPrompter::Call> ScriptedPrompter::unscripted() const
{
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (!c.scripted)
            out.push_back(c);
    return out;
}

std::size_t ScriptedPrompter::unscriptedCount() const
{
    std::size_t n = 0;
    for (const auto& c : calls_)
        if (!c.scripted)
            ++n;
    return n;
}

// Queued cancels count too. A value above zero at the end of a test means fewer boxes appeared
// than were scripted.
std::size_t ScriptedPrompter::pendingAnswers() const
{
    return messageAnswers_.size() + inputAnswers_.size() + fileAnswers_.size() + colourAnswers_.size();
}

int ScriptedPrompter::exitCode() const
{
    if (!exitCode_)
        throw std::logic_error("the program was not asked to end");
    return *exitCode_;
}

// Drops the log, the queued answers and the exit code. The launch result, the hook, the help
// viewer and the process-wide box check stay in force.
void ScriptedPrompter::clear()
{
    calls_.clear();
    messageAnswers_.clear();
    inputAnswers_.clear();
    fileAnswers_.clear();
    colourAnswers_.clear();
    exitCode_.reset();
}

// Gives one line such as: Message [YesNo, Critical, default 2] "Lost": Delete x -> No. The title
// is the request's own, so an empty one shows as "" and not as the program's title.
std::string ScriptedPrompter::describe(const Call& c)
{
    std::string s(kindName(c.kind));
    switch (c.kind) {
    case Kind::Message:
        s += " [" + std::string(buttonsName(c.message.buttons)) + ", " + std::string(iconName(c.message.icon)) +
             ", default " + std::to_string(c.message.defaultButton) + "] \"" + visible(c.message.title) +
             "\": " + visible(c.message.text) + " -> " + std::string(answerName(c.answer));
        break;
    case Kind::Input:
        s += " \"" + visible(c.input.title) + "\": " + visible(c.input.prompt) + " -> " +
             (c.inputResult.cancelled ? std::string("cancelled") : "\"" + visible(c.inputResult.text) + "\"");
        break;
    case Kind::File:
        s += " " + std::string(fileKindName(c.file.kind)) + " \"" + visible(c.file.title) + "\" filter \"" +
             visible(c.file.filter) + "\" -> " + (c.fileResult ? c.fileResult->fullPath : std::string("cancelled"));
        break;
    case Kind::Colour:
        // The colour is printed in decimal, so &H0000FF (red) reads 255.
        s += " -> " + (c.colourResult ? std::to_string(*c.colourResult) : std::string("cancelled"));
        break;
    case Kind::Help:
        s += " " + c.help.helpFile + " command " + std::to_string(static_cast<int>(c.help.command)) + " context " +
             std::to_string(c.help.context);
        break;
    case Kind::Launch:
        s += " " + c.launch.program;
        for (const auto& a : c.launch.arguments)
            s += " \"" + a + "\"";
        break;
    case Kind::EndProgram:
        s += " " + std::to_string(c.exitCode);
        break;
    }
    if (!c.scripted)
        s += " (unscripted)";
    return s;
}

std::string ScriptedPrompter::transcript() const
{
    std::string out;
    for (const auto& c : calls_)
        out += describe(c) + "\n";
    return out;
}

}  // namespace orv::ui
