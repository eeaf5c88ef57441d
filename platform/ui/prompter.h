#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ui {

// Every message box, input box, file dialog, colour dialog, help request,
// program launch and "end the program" goes through the process-wide
// Prompter, so that tests can script the answers and read exactly what was
// shown. Programs install a QtPrompter at start (qt_prompter.h); tests install
// a ScriptedPrompter (scripted_prompter.h).
//
// Code normally calls the free functions at the end of this header
// (msgBox, inputBox, fileDialog, chooseColour, showHelp, launchProgram,
// endProgram); they use prompter().

// ---- Message boxes -------------------------------------------------------

// The button sets, icons and answers keep their classic numbers, so a style
// can be written the classic way (48 is the exclamation icon) and an answer
// compared with a stored number.
enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Style bits for msgBox(): one button set | one icon | one default button.
//   msgBox("Delete x", mb::YesNo | mb::Critical | mb::DefaultButton2, "Lost database")
namespace mb {
inline constexpr int OKOnly = 0;
inline constexpr int OKCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;     // the critical-stop icon
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton1 = 0;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
}  // namespace mb

struct MessageRequest {
    std::string text;         // UTF-8, line breaks (CR LF) exactly as written
    std::string title{};      // empty: the program's title (programTitle())
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int defaultButton = 1;    // 1, 2 or 3: the position among the buttons

    // Splits a classic style value (buttons + icon + default button). Unknown
    // bits are ignored; an unknown button set or icon counts as OK / none.
    static MessageRequest fromStyle(std::string text, int style, std::string title = {});
    // The style value of this request (the inverse of fromStyle).
    int style() const;

    bool operator==(const MessageRequest&) const = default;
};

// The answers of the buttons, in the order they are numbered
// (YesNoCancel -> Yes, No, Cancel).
std::vector<Answer> buttonAnswers(Buttons buttons);
// The answer of the default button. A default position past the last button
// falls back to the first button.
Answer defaultAnswer(const MessageRequest& request);

std::string_view answerName(Answer answer);   // "OK", "Cancel", "Yes", ...
std::string_view buttonsName(Buttons buttons); // "OK", "OKCancel", "YesNo", ...
std::string_view iconName(Icon icon);          // "None", "Critical", ...

// ---- Input box -----------------------------------------------------------

struct InputRequest {
    std::string prompt;
    std::string title;        // empty: the program's title
    std::string defaultText;
    bool operator==(const InputRequest&) const = default;
};

struct InputResult {
    std::string text;         // what was typed; empty after Cancel
    bool cancelled = false;
    bool operator==(const InputResult&) const = default;
};

// ---- File dialogs --------------------------------------------------------

enum class FileDialogKind { Open, Save, Folder };

// Classic dialog flags the Qt dialog honours; other bits are kept in the
// request (tests can read them) and otherwise ignored.
namespace fd {
inline constexpr int OverwritePrompt = 0x2;   // Save: confirm replacing an existing file
inline constexpr int FileMustExist = 0x1000;  // Open: only existing files (always so)
inline constexpr int ShareAware = 0x4000;     // files other programs hold open may be chosen (always so)
}  // namespace fd

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;        // empty: the dialog's own title ("Open", "Save As", ...)
    std::string initialDir;   // Windows form; empty: the dialog's current folder
    std::string fileName;     // initial file name (or path, Windows form)
    // "description|pattern|description|pattern...", patterns separated by ';'
    // ("Pictures (*.jpg)|*.jpg|All Files (*.*)|*.*"). Empty: all files.
    std::string filter;
    int filterIndex = 1;      // 1-based: the filter pair shown first
    int flags = 0;            // fd:: bits
    bool operator==(const FileRequest&) const = default;
};

struct FileResult {
    std::string fullPath;     // Windows form ("Z:\home\ann\cat\lamps.mdb")
    std::string fileTitle;    // the name alone ("lamps.mdb"); for a folder its last component
    int filterIndex = 1;      // 1-based: the filter pair in use when the dialog closed
    bool operator==(const FileResult&) const = default;
};

// One filter pair of a filter text.
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;  // trimmed, empty ones dropped ("*.htm", "*.html")
    bool operator==(const FilterEntry&) const = default;
};
// Splits a filter text into its pairs. Blanks around patterns are dropped; a
// final description without a pattern gets none.
std::vector<FilterEntry> parseFilter(std::string_view filter);

// A cancelled file or colour dialog, reported as the dialog error 32755.
// Callers catch it and return quietly; any other error is a real failure.
class CancelError : public std::runtime_error {
public:
    static constexpr int Number = 32755;
    CancelError() : std::runtime_error("Cancel was selected.") {}
    int number() const { return Number; }
    // The error's description ("Cancel was selected.").
    std::string description() const { return what(); }
};

// ---- Colour dialog -------------------------------------------------------

struct ColourRequest {
    // &HBBGGRR. Nothing: the dialog opens with the colour it last had.
    std::optional<std::int32_t> initial;
    bool operator==(const ColourRequest&) const = default;
};

// ---- Help ----------------------------------------------------------------

enum class HelpCommand {
    Context = 1,   // show the topic with the context number
    Quit = 2,      // close the help of this help file
    Finder = 11,   // the help file's contents and index
};

struct HelpRequest {
    std::string helpFile;     // Windows form, e.g. "C:\Cat\_HlvHelp_\ov_hlv.hlp"
    HelpCommand command = HelpCommand::Context;
    std::int32_t context = 0;
    bool operator==(const HelpRequest&) const = default;
};

// The help pages live beside the help file, one HTML page per topic:
// context n -> "<help file's folder>\<n>.htm", the contents and index ->
// "<help file's folder>\index.htm". Returns the Windows-form page path, or
// an empty text for Quit.
std::string helpPageFor(const HelpRequest& request);

// ---- Program launch ------------------------------------------------------

struct LaunchRequest {
    std::string program;              // Windows form
    std::vector<std::string> arguments;
    bool operator==(const LaunchRequest&) const = default;
};

// ---- The interface -------------------------------------------------------

class Prompter {
public:
    virtual ~Prompter() = default;

    // Shows a message box and returns the button chosen.
    virtual Answer message(const MessageRequest& request) = 0;
    // Shows an input box.
    virtual InputResult input(const InputRequest& request) = 0;
    // Shows a file dialog; nothing when the user cancelled. (Callers use
    // fileDialog() below, which turns a cancel into CancelError.)
    virtual std::optional<FileResult> file(const FileRequest& request) = 0;
    // Shows the colour dialog; the chosen &HBBGGRR, nothing on cancel.
    virtual std::optional<std::int32_t> colour(const ColourRequest& request) = 0;
    // Shows help. What the help shows for an unknown topic is its own
    // affair; nothing is reported.
    virtual void help(const HelpRequest& request) = 0;
    // Starts a program (argument vector, never a shell); true when started.
    virtual bool launch(const LaunchRequest& request) = 0;
    // Asks the program to end with the exit code. It may return: the caller
    // returns right after it, doing nothing more.
    virtual void endProgram(int exitCode) = 0;
};

// The process-wide prompter. Until a program or test installs one, a
// ScriptedPrompter of the library answers (every box takes its default
// button, every dialog is cancelled), so no code path can ever block on a
// dialog nobody installed.
Prompter& prompter();
// Installs a prompter (not owned; it must outlive its use) and returns the
// previous one, nullptr meaning the built-in fallback. nullptr reinstalls the
// fallback.
Prompter* setPrompter(Prompter* prompter);

// Installs a prompter for a scope and restores the previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& p) : previous_(setPrompter(&p)) {}
    ~ScopedPrompter() { setPrompter(previous_); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* previous_;
};

// The title of boxes whose title is empty. Set by each program at start.
std::string programTitle();
void setProgramTitle(std::string title);

// ---- Notices held while the database is written -----------------------------

// No box waits on a person while a write transaction is open: the catalogue
// would stay locked for every other process as long as the author reads it.
// Questions are asked before the transaction begins. Notices (OK-only
// message boxes) that the writing code raises are held by a HoldNotices
// declared before the transaction, so that it ends after it; the held boxes
// are shown then, in the order raised, each answered OK at once to the code
// that raised it. Holds nest; the outermost shows them. Any other box, input
// box or dialog raised inside a hold still shows (it cannot be answered
// otherwise) and is counted, so tests can assert there are none.
class HoldNotices {
public:
    HoldNotices();
    ~HoldNotices();
    HoldNotices(const HoldNotices&) = delete;
    HoldNotices& operator=(const HoldNotices&) = delete;
};
// True while a HoldNotices is alive.
bool noticesHeld();
// The boxes and dialogs that asked a question inside a hold, since the
// process started.
std::size_t questionsInsideHold();

// ---- What callers use ------------------------------------------------------

// A message box from a classic style value.
Answer msgBox(std::string_view text, int style = mb::OKOnly, std::string_view title = {});
Answer msgBox(const MessageRequest& request);

// An input box: the typed text, empty after Cancel.
std::string inputBox(std::string_view prompt, std::string_view title = {}, std::string_view defaultText = {});
// The same with the cancel visible.
InputResult askInput(const InputRequest& request);

// A file dialog of the request's kind. Throws CancelError on cancel.
FileResult fileDialog(const FileRequest& request);
// Shortcuts that set the kind. Throw CancelError on cancel.
FileResult openFileDialog(FileRequest request);
FileResult saveFileDialog(FileRequest request);
FileResult folderDialog(FileRequest request);

// The colour dialog: the chosen &HBBGGRR. Throws CancelError on cancel.
std::int32_t chooseColour(std::optional<std::int32_t> initial = std::nullopt);

// Help: a topic of a help file (or another command).
void showHelp(std::string_view helpFile, std::int32_t context, HelpCommand command = HelpCommand::Context);

// Starts a program; true when it started.
bool launchProgram(std::string_view program, const std::vector<std::string>& arguments = {});

// Ends the program (see Prompter::endProgram).
void endProgram(int exitCode = 0);

}  // namespace orv::ui
