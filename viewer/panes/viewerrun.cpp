#include "viewer/panes/viewerrun.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include "platform/text/collate.h"
#include "platform/ui/popupclicks.h"
#include "viewer/app/viewerapp.h"
#include "viewer/panes/sendemaildlg.h"
#include "viewer/panes/sheetprinter.h"
#include "viewer/panes/viewerdialogs.h"
#include "viewer/panes/viewerdlg.h"

namespace orv::viewer {

namespace {

constexpr std::int64_t SplashSeconds = 3;

}  // namespace

SplashClock SplashClock::system()
{
    return {[] {
                return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count());
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }};
}

bool IsAutomationSwitch(std::string_view argument)
{
    if (argument.empty() || (argument.front() != '/' && argument.front() != '-'))
        return false;
    argument.remove_prefix(1);
    return text::equalNoCase(argument, "Embedding") || text::equalNoCase(argument, "Automation");
}

int RunViewer(const std::string& programDirectory, const std::vector<std::string>& arguments,
              const ViewerRunHooks& hooks)
{
    // Started as an automation server the viewer has nothing to serve.
    for (const std::string& a : arguments)
        if (IsAutomationSwitch(a))
            return 0;

    // The first category list drops down by itself: a click elsewhere
    // closes it and still counts.
    ui::passClicksThroughPopups();
    CViewerApp app(programDirectory);
    app.StartUp();

    CSplashDlg splash;
    if (PictureBlocks picture = app.decode(app.RootDirectory() + "_splash.jpg")) {
        auto [info, bits] = picture.release();
        splash.SetPicture(info, bits);
    }
    splash.show();
    splash.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const std::int64_t splashStart = hooks.clock.seconds();

    const auto waitForSplash = [&] {
        while (hooks.clock.seconds() - splashStart < SplashSeconds) {
            // Repaints only: input waits until the main window runs.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            hooks.clock.pause();
        }
        splash.hide();
    };
    CViewerDlg window(app, waitForSplash);
    // The print dialog belongs to the main window; the Send Email dialog to
    // the application, which keeps it until the end of the run.
    QtSheetPrinter printer(&window);
    app.SetSheetPrinter(&printer);
    app.SetEmailForms([] { return std::make_unique<CSendEmailDlg>(); });
    window.OnInitDialog();
    if (hooks.whenShown)
        QTimer::singleShot(0, &window, [&window, &hooks] { hooks.whenShown(window); });
    window.exec();
    // The catalogue tree, the component list and the logos go with the
    // application object, after the window.
    return 0;
}

}  // namespace orv::viewer
