#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/ui/prompter.h"

class QWidget;

namespace orv::ui {

// The real Prompter: Qt dialogs, owned by the active window.
//
// Each dialog gets an objectName, so a test can find it (with a deferred
// QTimer::singleShot and QApplication::topLevelWidgets()) and drive it:
//   message box "msgBox" (its buttons "btnOK", "btnCancel", "btnAbort",
//   "btnRetry", "btnIgnore", "btnYes", "btnNo"), input box "inputBox", file
//   dialog "fileDialog", colour dialog "colourDialog".
// Every dialog also carries the dynamic property "orvPrompterDialog" = true
// (PrompterDialogProperty), so window code can tell that an activation came
// back from one of these; so does the help window (helpwindow.h).
//
// Help: the page that helpPageFor() names shows in the program's help
// window, or a box says which file could not be shown and why
// (showHelpPage, helpwindow.h).
//
// File dialogs: the chosen native path comes back in Windows form through
// paths::fromNative (throws paths::PathError when no drive covers it). A
// dialog the request gives no start folder starts where the last one of
// this prompter ended, the first one in the user's documents folder
// (userFolder()).
//
// Launch: through the launcher set with setLauncher(); without one, the
// launch fails (returns false).
//
// End: closes every top-level window and leaves all event loops with the
// exit code; when no event loop runs yet it exits the process at once.
class QtPrompter : public Prompter {
public:
    using Launcher = std::function<bool(const LaunchRequest&)>;

    QtPrompter();
    ~QtPrompter() override;

    void setLauncher(Launcher launcher);

    Answer message(const MessageRequest& request) override;
    InputResult input(const InputRequest& request) override;
    std::optional<FileResult> file(const FileRequest& request) override;
    std::optional<std::int32_t> colour(const ColourRequest& request) override;
    void help(const HelpRequest& request) override;
    bool launch(const LaunchRequest& request) override;
    void endProgram(int exitCode) override;

private:
    Launcher launcher_;
    std::int32_t lastColour_ = 0;  // black, as a fresh colour dialog
    QString lastFolder_;           // where the last file dialog ended; empty: none yet
};

inline constexpr const char* PrompterDialogProperty = "orvPrompterDialog";

// The owner of a dialog: the active modal widget, else the active window
// (may be null).
QWidget* dialogOwner();

// The user's documents folder where it exists, else the home folder.
QString userFolder();

// The title a box shows: its own, or the program's title when empty, or the
// application's display name when no program title was set.
QString shownTitle(std::string_view title);

// Qt name filters of a filter text ("Pictures (*.jpg)|*.jpg|All (*.*)|*.*").
// Each pair becomes "<description> (<patterns>)"; the patterns match without
// regard to case, and "*.*" matches every file, as Windows wildcards do. The
// dialog shows only the descriptions. An empty filter gives one entry that
// matches every file.
QStringList qtNameFilters(std::string_view filter);
// The 1-based filter index of a name filter in such a list: the filter
// itself, or the description the dialog shows of it (which is what the
// dialog reports as selected when it hides the patterns). 1 when absent.
int filterIndexOf(const QStringList& nameFilters, const QString& selected);

}  // namespace orv::ui
