/*
 * Decouples the main window from the windows it opens. Each namespace keeps an installed callback
 * and the values handed over in function-local statics, given out by reference, so a caller writes
 * the values first and then calls Show(). Show() runs the callback if there is one; otherwise
 * returnTo brings the opening window, or the main window, back to the front.
 */
#include "authoring/mainwindow/otherwindows.h"

#include <QTimer>

#include "authoring/core/appstate.h"
#include "authoring/core/forms.h"

namespace orv::mainwindow {

namespace {

// The author leaves the window at once: the window to return to is shown
// again once the current event has been handled.
void returnTo(QWidget* window)
{
    // The pointer turns null if the window is destroyed before the timer fires; the loaded main
    // window is then shown instead, as it is for a null argument.
    QPointer<QWidget> target(window);
    // The zero timer fires only after the caller's handler has returned to the event loop, so a
    // hide() in that handler cannot undo the show().
    QTimer::singleShot(0, [target] {
        if (core::globals().ProgramEnding)
            return;
        if (target) {
            target->show();
            target->raise();
            target->activateWindow();
        } else if (core::MainWindowLink* main = core::LoadedMainWindow()) {
            main->ShowWindow();
        }
    });
}

QWidget* mainWindowWidget()
{
    core::MainWindowLink* main = core::LoadedMainWindow();
    return main ? &main->window() : nullptr;
}

}  // namespace

namespace frmProductAddEdit {

namespace {
Window& installed()
{
    static Window window;
    return window;
}
}  // namespace

void Install(Window window)
{
    // An empty Window clears both functions. They are tested one by one before use, because
    // calling an empty std::function throws.
    installed() = std::move(window);
}

void SetUpKinds()
{
    if (installed().SetUpKinds)
        installed().SetUpKinds();
}

std::int32_t& SelItem()
{
    static std::int32_t item = 0;
    return item;
}

void Show()
{
    if (installed().Show) {
        const std::int32_t item = SelItem();
        // Reset before the call, so a Show() made from inside the editor does not reuse the item:
        // with 17 stored, the editor gets 17 and SelItem is already 0. Without an installed editor
        // the value stays.
        SelItem() = 0;
        installed().Show(item);
        return;
    }
    returnTo(mainWindowWidget());
}

}  // namespace frmProductAddEdit

namespace frmComponentsAndMaterials {

namespace {
std::function<void(QWidget*)>& installed()
{
    static std::function<void(QWidget*)> show;
    return show;
}
}  // namespace

void Install(std::function<void(QWidget* CallingForm)> show)
{
    installed() = std::move(show);
}

QPointer<QWidget>& CallingForm()
{
    static QPointer<QWidget> form;
    return form;
}

void Show()
{
    // Null if the calling window was never set or has been destroyed since; the main window takes
    // its place below.
    QWidget* caller = CallingForm().data();
    if (installed()) {
        installed()(caller);
        return;
    }
    returnTo(caller ? caller : mainWindowWidget());
}

}  // namespace frmComponentsAndMaterials

namespace FrmMoveItems {

namespace {
std::function<void()>& installed()
{
    static std::function<void()> show;
    return show;
}
}  // namespace

void Install(std::function<void()> show)
{
    installed() = std::move(show);
}

dao::Database& Db()
{
    static dao::Database db;
    return db;
}

void Show()
{
    if (installed()) {
        installed()();
        return;
    }
    returnTo(mainWindowWidget());
}

}  // namespace FrmMoveItems

namespace frmFileTransfer {

namespace {
std::function<void()>& installed()
{
    static std::function<void()> show;
    return show;
}
}  // namespace

void Install(std::function<void()> show)
{
    installed() = std::move(show);
}

QPointer<QWidget>& Caller()
{
    static QPointer<QWidget> caller;
    return caller;
}

// Handed out by reference so that the opener can assign its own handle before Show(), as
// cmdFtpCopy_Click does with catDb().
dao::Database& theDb()
{
    static dao::Database db;
    return db;
}

std::int32_t& PubSetId()
{
    static std::int32_t id = 0;
    return id;
}

std::string& SelectionSetName()
{
    static std::string name;
    return name;
}

std::string& CatDataSourceDir()
{
    static std::string dir;
    return dir;
}

void Show()
{
    if (installed()) {
        installed()();
        return;
    }
    QWidget* caller = Caller().data();
    returnTo(caller ? caller : mainWindowWidget());
}

}  // namespace frmFileTransfer

}  // namespace orv::mainwindow
