#pragma once

#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

namespace orv::core {

// Windows of ovmaker that live on between uses (the splash, System Settings,
// the main window) exist once and are created on first use. Form<T>() gives
// the instance, creating it when it does not exist; UnloadForm<T>() destroys
// it, so the next use creates it afresh. Modal dialogs that are unloaded
// when they close (About, the first catalogue settings, the rebuild window)
// are simply made, shown with exec() and destroyed by their caller.
template <class T>
QPointer<T>& formSlot()
{
    static QPointer<T> instance;
    return instance;
}

template <class T>
T& Form()
{
    QPointer<T>& slot = formSlot<T>();
    if (!slot)
        slot = new T();
    return *slot;
}

// The instance, or nullptr when the window is not loaded.
template <class T>
T* LoadedForm()
{
    return formSlot<T>().data();
}

template <class T>
void UnloadForm()
{
    delete formSlot<T>().data();
}

// What the rest of ovmaker needs of the main window Frm_Select_a_Range,
// which lives in a library above this one. The program installs a factory
// that creates the window; MainWindow() calls it on first use and then runs
// the window's load routine, as any reference to the window creates and
// loads it.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The window itself.
    virtual QWidget& window() = 0;
    // Makes the window visible, not modal. Does nothing once its load
    // routine has ended the program.
    virtual void ShowWindow() = 0;
    // The load routine; it runs when the window is created and runs again
    // when the registered database has changed.
    virtual void Form_Load() = 0;
    // True once the load routine has found the system database open.
    virtual bool DbOpen() const = 0;
    // Stores a catalogue title in the current catalogue and shows it.
    // Database errors are thrown.
    virtual void SetUpCatlogueTitle(const std::string& Title) = 0;
    // Refills the catalogue list from the master catalogue.
    virtual void SetUpManuList() = 0;
    // Start-up has run again and made the system database the current
    // catalogue once more: the window shows that catalogue.
    virtual void ShowStartUpCatalogue() = 0;
    // Before the window is loaded again on another catalogue: "Save
    // Changes" for each edit typed and not stored; false when the author
    // chose to stay or an edit answered Yes was not stored.
    virtual bool PendingEditsAnswered() { return true; }
    // Parks the window's keyword check walk so that it can resume: the item
    // editor is left while the walk has it showing a failing item.
    virtual void SetKwdCheck() = 0;
    // Cancels the window's check walk: the item editor's cancel of an image
    // or keyword check that the walk showed ends the whole walk.
    virtual void DoCancelChecks() = 0;
    // The publishing check walk's counters: one more item looked at, and the
    // number of items of the stage starting now (the counter back to 0).
    virtual void DictCheckProgress() {}
    virtual void DictCheckTotal(int Total) { (void)Total; }
    // Resumes the document and download check walk after a repair.
    virtual void DoChecksOfDocs() {}
    // Rows under a gone owner were removed (System Settings): what the
    // window shows of them (a build's count of the rows it skipped) is no
    // longer so.
    virtual void OrphanRowsRemoved() {}
};

// Creates the main window without loading it. The window is a top-level
// widget; UnloadMainWindow() destroys it.
using MainWindowFactory = std::function<MainWindowLink*()>;

// Installs the factory (the program does this before Main runs).
void setMainWindowFactory(MainWindowFactory factory);

// The main window, created and loaded on first use (the window counts as
// loaded from before its load routine runs). Errors of the load routine are
// thrown; the window then stays loaded. Throws std::logic_error when no
// factory is installed.
MainWindowLink& MainWindow();

// The main window when it is loaded, else nullptr.
MainWindowLink* LoadedMainWindow();

// Destroys the main window (the next use creates and loads it again).
void UnloadMainWindow();

// What the windows a check walk shows ask of the main window when it is
// loaded; nothing when it is not: hide it, show it again, cancel its walk.
void HideLoadedMainWindow();
void ShowLoadedMainWindow();
void CancelMainWindowChecks();

}  // namespace orv::core
