/*
 * Routes message boxes, input, file and colour dialogs, help and program launches to one
 * exchangeable Prompter. Boxes and dialogs first call dao::finishBatchesThatGiveWay; help,
 * launching and ending go straight to the prompter. While a HoldNotices object lives, boxes with
 * only an OK button are queued and shown when the outermost hold ends, whereas questions are still
 * asked at once and counted. The installed prompter, the title and the hold are state shared by
 * the whole process.
 */
#include "platform/ui/prompter.h"

#include "platform/dao/writelock.h"
#include "platform/paths/paths.h"
#include "platform/ui/scripted_prompter.h"

namespace orv::ui {

namespace {

// A style number packs three choices, one per hexadecimal digit. 0x124 splits into buttons 4, icon
// 0x20 (32, the question mark) and default-button bits 0x100.
constexpr int ButtonsMask = 0x0F;
constexpr int IconMask = 0xF0;
constexpr int DefaultMask = 0xF00;

// Null until one is installed. The pointer is only borrowed: nothing here deletes it, so the
// prompter must outlive its installation.
Prompter* g_installed = nullptr;

// Answers while no prompter is installed. It is made on first use, so requests work without any
// setup.
ScriptedPrompter& fallback()
{
    static ScriptedPrompter instance;
    return instance;
}

std::string& titleStore()
{
    static std::string title;
    return title;
}

// The result is a view into the text passed in and lives no longer than that text. Blanks alone
// give an empty view.
std::string_view trimBlanks(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

// ---- MessageRequest ------------------------------------------------------

MessageRequest MessageRequest::fromStyle(std::string text, int style, std::string title)
{
    MessageRequest r;
    r.text = std::move(text);
    r.title = std::move(title);
    const int buttons = style & ButtonsMask;
    // Six button sets are known, 0 to 5. A larger number, such as 6, becomes a plain OK box rather
    // than an invalid enumerator.
    r.buttons = buttons <= 5 ? static_cast<Buttons>(buttons) : Buttons::OK;
    switch (style & IconMask) {
    case 16: r.icon = Icon::Critical; break;
    case 32: r.icon = Icon::Question; break;
    case 48: r.icon = Icon::Exclamation; break;
    case 64: r.icon = Icon::Information; break;
    default: r.icon = Icon::None; break;
    }
    switch (style & DefaultMask) {
    case mb::DefaultButton2: r.defaultButton = 2; break;
    case mb::DefaultButton3: r.defaultButton = 3; break;
    default: r.defaultButton = 1; break;
    }
    return r;
}

// The way back from fromStyle. The enumerators are combined as they are, so Buttons and Icon must
// keep the numbers used in a style. The first button adds no bits, and any position other than 2
// or 3 is written the same way.
int MessageRequest::style() const
{
    int s = static_cast<int>(buttons) | static_cast<int>(icon);
    if (defaultButton == 2)
        s |= mb::DefaultButton2;
    else if (defaultButton == 3)
        s |= mb::DefaultButton3;
    return s;
}

// The order matters: defaultAnswer uses a button's position in this list to find its answer.
std::vector<Answer> buttonAnswers(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}

Answer defaultAnswer(const MessageRequest& request)
{
    const auto answers = buttonAnswers(request.buttons);
    const int pos = request.defaultButton;
    // Positions count from 1. A third button asked of a Yes/No box does not exist, so the first
    // answer, Yes, is taken.
    if (pos >= 1 && pos <= static_cast<int>(answers.size()))
        return answers[pos - 1];
    return answers.front();
}

std::string_view answerName(Answer answer)
{
    switch (answer) {
    case Answer::OK: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    }
    // Reached only by a number outside the enumeration. The switch has no default, so a compiler
    // can warn when a new enumerator is left out.
    return "?";
}

std::string_view buttonsName(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return "OK";
    case Buttons::OKCancel: return "OKCancel";
    case Buttons::AbortRetryIgnore: return "AbortRetryIgnore";
    case Buttons::YesNoCancel: return "YesNoCancel";
    case Buttons::YesNo: return "YesNo";
    case Buttons::RetryCancel: return "RetryCancel";
    }
    return "?";
}

std::string_view iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return "None";
    case Icon::Critical: return "Critical";
    case Icon::Question: return "Question";
    case Icon::Exclamation: return "Exclamation";
    case Icon::Information: return "Information";
    }
    return "?";
}

// ---- Filters -------------------------------------------------------------

std::vector<FilterEntry> parseFilter(std::string_view filter)
{
    // Splits at each bar first and pairs the parts afterwards: "Text|*.txt; *.log|All|*.*" gives
    // four parts and two entries, the first with the patterns "*.txt" and "*.log".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Equality is allowed so that a bar at the very end still yields its empty last part. An empty
    // filter yields one empty part, which is dropped below, leaving no entries.
    while (start <= filter.size()) {
        const auto bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // A trailing "|" (or "||") ends the list without another pair.
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();

    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        FilterEntry e;
        e.description = std::string(parts[i]);
        // With an odd number of parts the last description stands alone and gets no patterns.
        if (i + 1 < parts.size()) {
            std::string_view patterns = parts[i + 1];
            std::size_t p = 0;
            while (p <= patterns.size()) {
                auto semi = patterns.find(';', p);
                if (semi == std::string_view::npos)
                    semi = patterns.size();
                const auto one = trimBlanks(patterns.substr(p, semi - p));
                if (!one.empty())
                    e.patterns.emplace_back(one);
                // After the last pattern this passes the end of the text and stops the loop. Empty
                // pieces, as in "*.a;;*.b", were skipped above.
                p = semi + 1;
            }
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// ---- Help ----------------------------------------------------------------

std::string helpPageFor(const HelpRequest& request)
{
    // Only the folder of the help file is used, not its name: context 12 leads to "12.htm" beside
    // it.
    const std::string folder = paths::parentPath(request.helpFile);
    switch (request.command) {
    case HelpCommand::Context: return paths::join(folder, std::to_string(request.context) + ".htm");
    case HelpCommand::Finder: return paths::join(folder, "index.htm");
    case HelpCommand::Quit: return {};
    }
    return {};
}

// ---- The current prompter --------------------------------------------------

Prompter& prompter()
{
    return g_installed ? *g_installed : fallback();
}

// Returns the one before, so a caller can put it back later. Null brings the fallback into use
// again.
Prompter* setPrompter(Prompter* p)
{
    Prompter* previous = g_installed;
    g_installed = p;
    return previous;
}

std::string programTitle()
{
    return titleStore();
}

void setProgramTitle(std::string title)
{
    titleStore() = std::move(title);
}

// ---- Notices held while the database is written -----------------------------

namespace {

// depth counts the holds open inside one another, and notices keeps the order in which they were
// raised. questions runs on: the end of a hold does not set it back, so a caller interested in one
// stretch has to compare two readings.
struct Held {
    int depth = 0;
    std::vector<MessageRequest> notices;
    std::size_t questions = 0;
};

Held& held()
{
    static Held h;
    return h;
}

// A question raised inside a hold is counted (it is still asked).
void noteQuestion()
{
    // Outside a hold nothing is counted.
    if (held().depth > 0)
        ++held().questions;
}

}  // namespace

HoldNotices::HoldNotices()
{
    ++held().depth;
}

HoldNotices::~HoldNotices()
{
    // Only the outermost hold shows the notices; an inner one that ends leaves them queued.
    if (--held().depth > 0)
        return;
    std::vector<MessageRequest> notices;
    // The list is emptied before the first box appears. The hold is already over, so code run by a
    // box may open a new one and queue notices without disturbing this loop.
    notices.swap(held().notices);
    for (const MessageRequest& notice : notices) {
        // Inside the loop, so that one box that fails does not cost the notices after it. An
        // exception leaving a destructor would end the program.
        try {
            dao::finishBatchesThatGiveWay();
            prompter().message(notice);
        } catch (...) {
            // A box that cannot be shown is not worth ending the program for.
        }
    }
}

bool noticesHeld()
{
    return held().depth > 0;
}

// The count since the program started, not that of the current hold.
std::size_t questionsInsideHold()
{
    return held().questions;
}

// ---- What callers use ------------------------------------------------------

Answer msgBox(std::string_view text, int style, std::string_view title)
{
    return msgBox(MessageRequest::fromStyle(std::string(text), style, std::string(title)));
}

Answer msgBox(const MessageRequest& request)
{
    if (held().depth > 0) {
        // An OK box has one possible answer, so the caller can be given it now and the box shown
        // later. Any other set needs a real answer and cannot wait.
        if (request.buttons == Buttons::OK) {
            held().notices.push_back(request);
            return Answer::OK;
        }
        ++held().questions;
    }
    dao::finishBatchesThatGiveWay();
    return prompter().message(request);
}

// A cancelled box and an empty entry both give an empty text here; askInput tells them apart.
std::string inputBox(std::string_view prompt, std::string_view title, std::string_view defaultText)
{
    return askInput({std::string(prompt), std::string(title), std::string(defaultText)}).text;
}

InputResult askInput(const InputRequest& request)
{
    noteQuestion();
    dao::finishBatchesThatGiveWay();
    InputResult r = prompter().input(request);
    // A prompter may hand back text along with a cancel; clearing it keeps callers that read only
    // the text from taking it as an entry.
    if (r.cancelled)
        r.text.clear();
    return r;
}

FileResult fileDialog(const FileRequest& request)
{
    noteQuestion();
    dao::finishBatchesThatGiveWay();
    auto r = prompter().file(request);
    // Cancelling is an exception, so a returned result is always a choice made. Callers that go on
    // after a cancel must catch CancelError.
    if (!r)
        throw CancelError();
    return *r;
}

FileResult openFileDialog(FileRequest request)
{
    // The kind set here replaces whatever the caller put in; the request is a copy, so the
    // caller's own stays as it was.
    request.kind = FileDialogKind::Open;
    return fileDialog(request);
}

FileResult saveFileDialog(FileRequest request)
{
    request.kind = FileDialogKind::Save;
    return fileDialog(request);
}

FileResult folderDialog(FileRequest request)
{
    request.kind = FileDialogKind::Folder;
    return fileDialog(request);
}

std::int32_t chooseColour(std::optional<std::int32_t> initial)
{
    noteQuestion();
    dao::finishBatchesThatGiveWay();
    auto c = prompter().colour(ColourRequest{initial});
    // A cancelled choice throws instead of returning a number that could be taken for a colour.
    if (!c)
        throw CancelError();
    return *c;
}

void showHelp(std::string_view helpFile, std::int32_t context, HelpCommand command)
{
    // Help is neither counted as a question nor delayed by a hold.
    prompter().help(HelpRequest{std::string(helpFile), command, context});
}

bool launchProgram(std::string_view program, const std::vector<std::string>& arguments)
{
    return prompter().launch(LaunchRequest{std::string(program), arguments});
}

void endProgram(int exitCode)
{
    // Ending the program, like launching another, is left wholly to the prompter, so installing a
    // different one changes what both do.
    prompter().endProgram(exitCode);
}

}  // namespace orv::ui
