/*
 * Shows help pages in one window per program, or a box saying why a page cannot be shown. A
 * request becomes a page path, helpPageProblem tests it, and only a page without a problem goes on
 * to showIn, which finds or makes the window and loads the page. A clicked link to a local file
 * passes the same test in follow; other addresses go to the desktop. The window deletes itself
 * when closed, and the shared QPointer then turns null, so the next request makes a new one.
 */
#include "platform/ui/helpwindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/ui/qt_prompter.h"
#include "platform/ui/units.h"

namespace orv::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }


// The box of a page that cannot be shown.
void sayNotShown(const std::string& headline, const std::string& page, const std::string& problem,
                 const std::string& after = {})
{
    std::string text = headline + "\r\nFile: " + paths::shownPath(page) + "\r\nCause: " + problem;
    if (!after.empty())
        text += "\r\n" + after;
    msgBox(text, mb::Exclamation, "Help");
}

class HelpWindow : public QWidget {
public:
    // Qt::Window makes it a window of its own although it has a parent; the parent still owns it
    // and deletes it when it goes.
    explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
    {
        setObjectName(QStringLiteral("frmHelp"));
        setAttribute(Qt::WA_DeleteOnClose);
        // Help left open never keeps the program running.
        setAttribute(Qt::WA_QuitOnClose, false);
        // Like the prompter's boxes, leaving it is no activation of the
        // window that asked for help (help was another program once).
        setProperty(PrompterDialogProperty, true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page_ = new QTextBrowser(this);
        page_->setObjectName(QStringLiteral("txtHelpPage"));
        // Every link goes through follow(), so that a page that is not
        // there is said, not shown as an empty page.
        page_->setOpenLinks(false);
        layout->addWidget(page_);
        // With link opening turned off the browser still reports the click, so this connection is
        // what makes links work at all.
        connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url); });
        const QFontMetrics metrics = fontMetrics();
        // About 90 average characters by 36 lines of the current font, each side cut down to the
        // room on the screen.
        resize(QSize(metrics.averageCharWidth() * 90, metrics.height() * 36).boundedTo(screenRoom(*this)));
        keepOnScreen(*this);
    }

    void showPage(const std::string& native) { load(QUrl::fromLocalFile(qs(native))); }

private:
    void load(const QUrl& url)
    {
        // setSource loads the page before it returns, so the title read next belongs to the new
        // page.
        page_->setSource(url);
        const QString title = page_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : QStringLiteral("Help - ") + title);
    }

    void follow(const QUrl& link)
    {
        // Links are relative to the page shown: "13.htm#size" clicked in "12.htm" leads to
        // "13.htm" in the same folder.
        const QUrl target = page_->source().resolved(link);
        if (!target.isLocalFile()) {
            const process::Result opened = process::openAddress(target.toString().toStdString());
            if (!opened)
                msgBox(opened.message, mb::Exclamation, "Help");
            return;
        }
        QUrl file = target;
        // The anchor is no part of the file to test. target keeps it, so the page still opens at
        // the right place.
        file.setFragment({});
        const std::string native = file.toLocalFile().toStdString();
        // helpPageProblem and the box expect the program's own path form. When the native path
        // cannot be turned into it, the native text is used as it is.
        std::string page = native;
        try {
            page = paths::fromNative(native);
        } catch (const paths::PathError&) {
        }
        if (const std::string problem = helpPageProblem(page); !problem.empty()) {
            sayNotShown("The help page cannot be shown.", page, problem);
            return;
        }
        load(target);
    }

    QTextBrowser* page_ = nullptr;
};

// Null before the first request and again once the window is deleted, so callers test it instead
// of tracking the window's life.
QPointer<HelpWindow>& current()
{
    static QPointer<HelpWindow> window;
    return window;
}

// The help window, belonging to the window that asks for help now.
HelpWindow& windowFor(QWidget* owner)
{
    QPointer<HelpWindow>& window = current();
    // When help is asked for from inside the help window, its present owner is kept. Otherwise the
    // window would be deleted below and its replacement given the deleted widget as parent.
    if (window && owner && (owner == window || window->isAncestorOf(owner)))
        owner = window->parentWidget();
    // A window with another owner is replaced, not moved. Deleting it empties the QPointer, which
    // makes the next test create the new one.
    if (window && window->parentWidget() != owner)
        delete window.data();
    if (!window)
        window = new HelpWindow(owner);
    return *window;
}

void showIn(const std::string& page)
{
    HelpWindow& window = windowFor(dialogOwner());
    // The page is loaded before the window is shown, so a new window does not come up empty.
    window.showPage(paths::toNative(page));
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

// Tests from the general to the particular, and the first failure gives the text. An empty result
// means the page could be opened.
std::string helpPageProblem(const std::string& page)
{
    std::string native;
    try {
        native = paths::toNative(page);
    } catch (const paths::PathError& e) {
        return e.what();
    }
    const QFileInfo info(qs(native));
    if (!info.exists())
        return "the file does not exist";
    if (info.isDir())
        return "it is a folder, not a page";
    QFile file(qs(native));
    // Only opening the file shows that it may be read; existing is not enough. The file closes
    // itself when the function returns.
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString().toStdString();
    return {};
}

QWidget* helpWindow()
{
    return current().data();
}

void showHelpPage(const HelpRequest& request)
{
    // Quit comes first because it has no page: helpPageFor returns an empty path for it. With no
    // window open there is nothing to close.
    if (request.command == HelpCommand::Quit) {
        if (QWidget* window = helpWindow())
            window->close();
        return;
    }
    const std::string page = helpPageFor(request);
    const std::string problem = helpPageProblem(page);
    if (problem.empty()) {
        showIn(page);
        return;
    }
    // Only a missing topic can fall back to the contents page; here the contents page itself is
    // what failed.
    if (request.command != HelpCommand::Context) {
        sayNotShown("The help contents cannot be shown.", page, problem);
        return;
    }
    const std::string headline = "The help page for this topic (" + std::to_string(request.context) + ") cannot be shown.";
    // The contents page instead, when it is there.
    const std::string contents = helpPageFor({request.helpFile, HelpCommand::Finder, 0});
    // With both pages unavailable, the box names the topic's page and its cause, not those of the
    // contents page.
    if (!helpPageProblem(contents).empty()) {
        sayNotShown(headline, page, problem);
        return;
    }
    sayNotShown(headline, page, problem, "The contents page opens instead.");
    showIn(contents);
}

}  // namespace orv::ui
