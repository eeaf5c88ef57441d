// ovview, the catalogue viewer: shows the catalogue published in its own
// directory (the folder of the path it was started by, so that a link to the
// program in a catalogue folder shows that catalogue). "ovview -Automation" (or "/Embedding") ends at once.

#include <string>
#include <vector>

#include <QApplication>
#include <QDir>

#include "platform/process/commandline.h"
#include "platform/ui/housestyle.h"
#include "platform/ui/mediabackend.h"
#include "platform/ui/qt_prompter.h"
#include "viewer/app/programfolder.h"
#include "viewer/panes/viewerbitmaps.h"
#include "viewer/panes/viewerrun.h"

int main(int argc, char** argv)
{
    static const orv::process::ProgramUsage usage{
        .name = "ovview",
        .text = "usage: ovview [Qt options such as -platform NAME]\n"
                "Shows the catalogue published in the folder this program lies in\n"
                "(the folder of the path it was started by).\n"
                "  -Automation, /Embedding  ends at once (started as an automation server)\n"
                "  --help                   shows this text\n",
        .ownOption = [](std::string_view a) { return orv::viewer::IsAutomationSwitch(a); },
        .qtOptions = true,
        .maxPlain = 0};
    if (const auto end = orv::process::checkCommandLine(argc, argv, usage))
        return *end;
    // The windows are drawn in the designs' pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    orv::ui::chooseMediaBackend();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovview"));
    orv::ui::useHouseStyle();
    QApplication::setWindowIcon(orv::viewer::programIcon());

    orv::ui::QtPrompter prompter;
    orv::ui::setPrompter(&prompter);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const std::string folder =
        orv::viewer::ProgramFolder(argc > 0 ? argv[0] : "", QDir::currentPath().toStdString(),
                                   QCoreApplication::applicationDirPath().toStdString());
    return orv::viewer::RunViewer(folder, arguments);
}
